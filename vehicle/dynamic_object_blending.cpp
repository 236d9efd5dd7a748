// TDynamicObject: the unit's electrodynamic brake blending and its brake log.
#include "vehicle/dynamic_object.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <vector>

#include "core/utilities.h"
#include "driver/auto_driver.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/induction_drive_types.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"

namespace {

// Bit of CouplingBits that must be set for the walk to pass to the next vehicle; the same value is
// handed to ConsistEnd and SendToNeighbour.
constexpr int control_coupling = 4;
// Bounds the walk, so couplings that form a ring cannot keep it running forever.
constexpr std::size_t walk_limit = 300;
constexpr double ed_blend_time_limit = 7.0; // s of MED_EPVC after the ED force went
constexpr double log_idle_limit = 5.0;      // s
constexpr int handle_type_en57 = 15;
constexpr int ed_allowed_op_mode = 8;

// The vehicles of the unit in blending order, from the consist end on the occupied cab's side.
std::vector<TDynamicObject *> unit_vehicles(TDynamicObject &self)
{
    std::vector<TDynamicObject *> unit;
    int const cab = self.Physics->OccupiedCab;
    auto *vehicle = self.ConsistEnd(cab < 0 ? 1 : 0, control_coupling);
    // s turns a vehicle's Direction into the end by which the walk leaves it. With cab 1 and
    // Direction 1 the product is 1, s is 0 and the end is 1; with cab 1 and Direction 0 the
    // product is -1, s is 1 and the end is again 1. A vehicle further on with the opposite
    // Direction is left by its other end, so the walk keeps its heading through turned vehicles.
    int const s = (2 * self.Direction - 1) * cab < 1 ? 1 : 0;
    while (vehicle != nullptr && vehicle->Physics != nullptr && unit.size() < walk_limit) {
        unit.push_back(vehicle);
        int const end = vehicle->Direction ^ s;
        if ((vehicle->Physics->Couplers[end].CouplingBits & control_coupling) == 0) {
            break;
        }
        vehicle = vehicle->Physics->Neighbours[end].Vehicle;
    }
    return unit;
}

// The most force one vehicle's pneumatic brake can give, before friction.
double pneumatic_force_limit(TVehiclePhysics const &p)
{
    // The result is in kN; callers multiply it by 1000 before they mix it with forces in N.
    return ((p.PistonAreaFactor * p.MaxLBP - p.BCS) * p.BCM - p.BSA) * p.BCN * p.BRE;
}

double friction(TVehiclePhysics const &p, double speed)
{
    // Without a brake the friction is 0, so the vehicle adds nothing to max_pneumatic and
    // pneumatic_demand gives 0 for it.
    if (p.Brake == nullptr) {
        return 0.0;
    }
    double const blocks = static_cast<double>(p.NBpA) * p.NAxles;
    double const per_block = blocks > 0.0 ? pneumatic_force_limit(p) / blocks : 0.0;
    return p.Brake->FrictionCoefficient(speed, per_block);
}

double ed_force_limit(TVehiclePhysics const &p)
{
    // All conditions must hold, or the vehicle counts as having no ED brake at all. The last one
    // leaves out vehicles without powered axles.
    bool const ready = p.LineBreakerClosed && p.ReverserPos != 0 && p.InverterShare == 1.0 && p.NPoweredAxles * p.Fh > 0.0;
    return ready ? p.Fh * 1000.0 : 0.0;
}

struct unit_sums {
    double brake_mass = 0.0;  // kg
    double max_pneumatic = 0.0; // N
    double max_ed = 0.0;        // N
    double full_ed = 0.0;       // N, of the last vehicle
    double actual_ed = 0.0;     // N, positive while braking
    double mass = 0.0;          // kg
    double axles = 0.0;
};

unit_sums sum_unit(std::vector<TDynamicObject *> const &unit, double reference_speed)
{
    unit_sums sums;
    for (auto const *vehicle : unit) {
        auto const &p = *vehicle->Physics;
        // A vehicle with no real brake mass (1 kg or less) counts with M instead: MaxBPMass 0, M
        // 40000 and Mred 2000 give 42000. deceleration_target divides by this sum.
        sums.brake_mass += p.MaxBPMass + p.Mred + (p.MaxBPMass <= 1.0 ? p.M : 0.0);
        sums.max_pneumatic += friction(p, reference_speed) * pneumatic_force_limit(p) * 1000.0;
        sums.max_ed += ed_force_limit(p);
        sums.full_ed = 1000.0 * std::min(p.EIMVars[eim_var::full_force], 0.0);
        // actual_force is in kN and negative while braking: -50 adds 50000 N. The min drops
        // traction, so a pulling vehicle does not cancel another one's braking.
        sums.actual_ed += -1000.0 * std::min(p.EIMVars[eim_var::actual_force], 0.0);
        sums.mass += p.TotalMass;
        sums.axles += p.NAxles;
    }
    return sums;
}

bool doors_open(TVehiclePhysics const &p)
{
    bool open = false;
    for (auto const &door : p.Doors) {
        // A door that needs a permit counts as open as soon as the permit is given, before it
        // moves.
        open = open || !door.IsClosed || (p.DoorNeedPermit && door.Permit);
    }
    return open && !(p.ReleaseParkingBySpringBrakeWhenDoorIsOpen && p.SpringBrakeActive);
}

// HoldBrakeEngaged is a latch with hysteresis: it sets below 0.5 km/h and clears above 1 km/h with
// the doors closed, and between the two speeds it keeps its state. The clearing block comes last,
// so above 1 km/h its HoldBrakeActive value replaces the one set just before.
void update_holding_brake(TVehiclePhysics &p, double w, double demand, bool open)
{
    double const share = p.Brake != nullptr ? p.Brake->GetDynamicBrakePressure() : 0.0;
    if (p.SpeedKmh < 0.5 && (w < 0.0 || open || share != 0.0)) {
        p.HoldBrakeEngaged = true;
    }
    if (p.HoldBrakeEngaged) {
        p.HoldBrakeActive = !open && demand < 0.01;
    }
    if (p.SpeedKmh > 1.0 && !open) {
        p.HoldBrakeEngaged = false;
        p.HoldBrakeActive = p.BrakeCylinderPressure > 0.2 && demand < 0.01;
    }
}

bool emergency_position(TVehiclePhysics const &p)
{
    return p.TrainHandle != nullptr && p.BrakeHandlePos == p.TrainHandle->PositionTable(handle_position::emergency);
}

// Copies the controlling vehicle's power demand into a trailer.
void follow_controlling_vehicle(TDynamicObject &self)
{
    auto &p = *self.Physics;
    if (p.PWR >= 1.0 || self.ControllingDriver == nullptr || self.ControllingDriver->Vehicle == nullptr ||
        self.ControllingDriver->Vehicle->Physics == nullptr) {
        return;
    }
    auto const &c = *self.ControllingDriver->Vehicle->Physics;
    // Scales the position to this vehicle's own range: 5 of 10 becomes 3 where MCPN is 6. The max
    // avoids a division by zero when the controlling vehicle has no positions.
    p.MainCtrlPos = p.MCPN * c.MainCtrlPos / std::max(c.MCPN, 1);
    p.SpeedCtrlValue = c.SpeedCtrlValue;
    p.SpeedCtrlEnabled = c.SpeedCtrlEnabled;
}

// The ED demand N: a rising one waits the first or second delay, a falling one follows at once.
double ed_demand(TVehiclePhysics &p, double wanted, double previous, double actual_ed, double dt)
{
    double demand = wanted;
    if (wanted > previous) {
        // A positive timer means the last delay has run out, so a new rise arms the next one by
        // setting the timer to minus the delay. It then climbs by dt and the old demand is held
        // until it passes 0. A steadily rising demand therefore goes up in steps, one per delay.
        // The delay is the second one if the ED brake is already giving force.
        if (p.EDDelayTimer > 0.0) {
            demand = previous;
            p.EDDelayTimer = actual_ed > 0.0 ? -p.MED_ScndDelayED : -p.MED_FirstDelayED;
        } else {
            p.EDDelayTimer += dt;
            demand = p.EDDelayTimer > 0.0 ? wanted : previous;
        }
    }
    // Applied after the delay logic, so it overrides a held demand too; the force is then left to
    // the pneumatic brakes.
    if (emergency_position(p) && p.abed < 0.001) {
        demand = 0.0;
    }
    return demand;
}

// Caps every share above what the vehicle's brakes and own ED force allow and hands the excess
// to the others, as long as a pass caps anyone; the capped count.
int cap_shares(std::vector<TDynamicObject *> const &unit, std::vector<double> &shares)
{
    std::vector<bool> capped(unit.size(), false);
    int count = 0;
    bool changed = true;
    while (changed) {
        changed = false;
        double moved = 0.0;
        for (std::size_t i = 0; i < unit.size(); ++i) {
            auto const &p = *unit[i]->Physics;
            double const own_ed = 1000.0 * std::min(p.EIMVars[eim_var::actual_force], 0.0);
            if (capped[i] || shares[i] <= 0.01 || shares[i] <= p.edep * p.TotalMass + own_ed) {
                continue;
            }
            // own_ed is zero or negative, so subtracting it adds the ED force already acting. With
            // edep 1, 40000 kg and 10 kN of ED the limit is 30000 N; a share of 35000 N gives x =
            // 5040 and leaves 29960 N, just below it. The outer min keeps x within the share when
            // the ED force alone exceeds the limit.
            double const x = std::min(shares[i] - own_ed - 0.999 * p.edep * p.TotalMass, shares[i]);
            shares[i] = std::max(shares[i] - x, 0.0);
            capped[i] = true;
            moved += x;
            ++count;
            changed = true;
        }
        auto const free = static_cast<int>(unit.size()) - count;
        if (free <= 0) {
            break; // nobody is left to take the rest
        }
        for (std::size_t i = 0; i < unit.size(); ++i) {
            if (!capped[i]) {
                shares[i] += moved / free;
            }
        }
    }
    return count;
}

double pneumatic_demand(TVehiclePhysics const &p, double share, double speed)
{
    double const denominator = friction(p, speed) * pneumatic_force_limit(p) * 1000.0;
    // The share as a fraction of the vehicle's full friction force; a zero denominator gives no
    // demand.
    auto demand = static_cast<float>(denominator > 0.0 ? share / denominator : 0.0);
    double const area = p.PistonAreaFactor * p.BCM * p.MaxLBP;
    if (demand > 0.009f && area != 0.0) {
        // b is the fraction of MaxLBP at which pneumatic_force_limit's formula would just reach
        // zero force. The demand is mapped from 0..1 onto b..1, because pressure below b brakes
        // nothing: with b = 0.1 a demand of 0.5 becomes 0.55. The area check keeps the divisors
        // from being zero.
        double const b = (p.BSA / p.BCM + p.BCS) / (p.MaxLBP * p.PistonAreaFactor);
        demand = static_cast<float>((1.0 - b) * demand + b);
    } else if (demand <= 0.009f) {
        // Tiny and negative demands, as when the ED force exceeds the need, release the brake
        // instead of being lifted to b.
        demand = 0.f;
    }
    return demand;
}

// Fzad, N: the unit's braking force for the demand, the emergency brake's whole force, the second
// mode's ED force, and no more than the holding brake's while it holds or doors are open.
double braking_force_demand(TVehiclePhysics const &p, unit_sums const &sums, double target, double demand, double w,
                            bool open)
{
    // For example 0.8 m/s2, demand 0.5 and 100000 kg give 40000 N.
    double force = target * demand * sums.mass;
    if ((emergency_position(p) && p.abed < 0.001) || p.EmergencyVentFlow > 0.0) {
        force = target * sums.mass;
    }
    if (p.ScndS && p.SpeedKmh > p.Vh1 && sums.max_ed > 0.0) {
        force = std::min(demand * sums.max_ed, sums.full_ed);
    }
    if ((p.HoldBrakeEngaged && w <= 0.0) || open) {
        double const k = p.SpringBrakeActive && p.ReleaseParkingBySpringBrake ? 0.0 : p.SBD;
        force = std::min(force, k * sums.mass);
    }
    return force;
}

double deceleration_target(TVehiclePhysics const &p, unit_sums const &sums)
{
    if (sums.brake_mass <= 0.0) {
        return 0.0;
    }
    bool const rapid = (p.BrakeDelays & 2) != 0 && (p.BrakeDelays & 4) != 0 && (p.BrakeDelayMode & 2) != 0;
    // MED_amax caps the value before RM is applied, so in the rapid setting the result may exceed
    // MED_amax when RM is above 1.
    return std::min(sums.max_pneumatic / sums.brake_mass, p.MED_amax) * (rapid ? p.RM : 1.0);
}

// Steps the unit's power demand and passes it along the control line; -1 .. 1, negative braking.
double unit_power_demand(TDynamicObject &self, double dt)
{
    auto &p = *self.Physics;
    // Has to precede the two steps below, so that they run with the copied controller position and
    // cruise settings.
    follow_controlling_vehicle(self);
    p.StepInductionMotorDemand(dt);
    p.StepCruiseControl(dt);
    // The lower value wins, so cruise control can hold the driver's demand back but not raise it.
    double w = std::min(p.EimDemand, p.SpeedCtrlPower);
    p.EimicPosition = w;
    if (p.EIMCtrlType == 2 && p.MainCtrlPos == 0) {
        w = -1.0;
    }
    // Only the traction part goes down the line; braking reaches the other vehicles through the
    // demands that BlendElectrodynamicBrake writes into them.
    p.SendToNeighbour("EIMIC", std::max(0.0, w), p.ActiveCab, control_coupling);
    return w;
}

// Each vehicle's pneumatic demand for its share; the friction speed follows the train while the
// ED brake acted within the last seconds (MED_EPVC), else it is the reference speed.
void apply_pneumatic_demands(TVehiclePhysics const &p, std::vector<TDynamicObject *> const &unit,
                             std::vector<double> const &shares, bool ed_acting, double local, double dt)
{
    for (std::size_t i = 0; i < unit.size(); ++i) {
        auto &v = *unit[i]->Physics;
        // Kept per vehicle but driven by the ED force of the whole unit, so an unpowered vehicle
        // follows the blending as well.
        v.NoEDTime = ed_acting ? 0.0 : v.NoEDTime + dt;
        double const speed = p.MED_EPVC && v.NoEDTime < ed_blend_time_limit
                                 ? std::max(p.MED_Vmin, std::min(v.SpeedKmh, p.MED_Vmax))
                                 : p.MED_Vref;
        v.BlendedPNDemand = pneumatic_demand(v, shares[i], speed);
        if (v.LocalBrakeTraxx) {
            v.EimLocalBrake = local;
            // The local brake can only raise the blended demand, never lower it.
            v.BlendedPNDemand = std::max(local, v.BlendedPNDemand);
        }
    }
}

struct blend_result {
    unit_sums sums;
    double force_demand = 0.0; // Fzad, N
    double ed = 0.0;           // N, N
    double pneumatic = 0.0;    // FzadPN, N
};

void open_brake_log(TDynamicObject &self, std::size_t count)
{
    ++self.MedLogCount;
    self.MedLog.close();
    // Closing a stream that is not open sets its fail bit, so the state is cleared before the file
    // is opened.
    self.MedLog.clear();
    auto const name = "MEDLOGS/" + make_safe_file_name(self.Name) + "_" + std::to_string(self.MedLogCount) + ".csv";
    self.MedLog.open(name, std::ios::out | std::ios::trunc);
    // Keeps the decimal point a dot whatever the program's locale.
    self.MedLog.imbue(std::locale::classic());
    self.MedLog << "t\tVel\tMasa\tOsie\tFmaxPN\tFmaxED\tFfulED\tFrED\tFzad\tFzadED\tFzadPN";
    for (std::size_t i = 1; i <= count; ++i) {
        self.MedLog << "\tBP" << i;
    }
    self.MedLog << "\n";
    self.MedLog.flush();
    self.MedLogTime = 0.0;
    self.MedLogIdleTime = 0.0;
}

void write_brake_log_row(TDynamicObject &self, std::vector<TDynamicObject *> const &unit, blend_result const &r,
                         double dt)
{
    auto &log = self.MedLog;
    auto const &p = *self.Physics;
    auto const &s = r.sums;
    // The order must match the header in open_brake_log. Mass is written in tonnes and forces in
    // kN.
    log << self.MedLogTime << "\t" << p.SpeedKmh << "\t" << 0.001 * s.mass << "\t" << s.axles << "\t"
        << 0.001 * s.max_pneumatic << "\t" << 0.001 * s.max_ed << "\t" << 0.001 * s.full_ed << "\t"
        << 0.001 * s.actual_ed << "\t" << 0.001 * r.force_demand << "\t" << 0.001 * r.ed << "\t"
        << 0.001 * r.pneumatic;
    for (auto const *vehicle : unit) {
        log << "\t" << vehicle->Physics->BrakeCylinderPressure;
    }
    log << "\n";
    // Flushes when the log time crosses a whole second, for example from 0.95 to 1.05, rather than
    // on every row.
    if (std::floor(self.MedLogTime + dt) > std::floor(self.MedLogTime)) {
        log.flush();
    }
    self.MedLogTime += dt;
    // Standing or applying power counts as idle. Once that has lasted over 5 s without a break the
    // log closes, and the next braking above 1 km/h starts a new file.
    if (p.SpeedKmh < 0.1 || p.MainCtrlPowerPosition() > 0) {
        self.MedLogIdleTime += dt;
        if (self.MedLogIdleTime > log_idle_limit) {
            log.flush();
            log.close();
        }
    } else {
        self.MedLogIdleTime = 0.0;
    }
}

} // namespace

// One vehicle, the one with the primary driver, works out the braking for its whole unit. The
// power demand gives a braking demand, which becomes a force for the unit's mass; the ED brake is
// asked for what it can give and the pneumatic brakes get the rest, split by axles and capped per
// vehicle. The results are written straight into each vehicle's Physics. PrevEDDemand and the
// delay timer carry over between calls, so dt must be the time since the last one.
void TDynamicObject::BlendElectrodynamicBrake(double dt)
{
    if (Physics == nullptr || Driver == nullptr || !Driver->Primary() ||
        Physics->EngineType != engine_type::electric_induction_motor) {
        return;
    }
    auto &p = *Physics;
    double const w = unit_power_demand(*this, dt);
    double const demand = std::max(-w, 0.0);
    double const local = Driver->AIControlled || !p.LocalBrakeTraxx ? 0.0 : p.EimLocalBrake;

    auto const unit = unit_vehicles(*this);
    blend_result r;
    r.sums = sum_unit(unit, p.MED_Vref);
    auto const &sums = r.sums;
    double const target = deceleration_target(p, sums);
    Driver->BrakeDeceleration = target;

    bool const open = doors_open(p);
    // Must run before braking_force_demand, which reads HoldBrakeEngaged.
    update_holding_brake(p, w, demand, open);

    r.force_demand = braking_force_demand(p, sums, target, demand, w, open);
    if (r.force_demand > 1.0 && !MedLog.is_open() && p.SpeedKmh > 1.0) {
        open_brake_log(*this, unit.size());
    }

    bool const allowed = p.BrakeHandle == handle_type_en57 ? (p.BrakeOpMode & ed_allowed_op_mode) != 0 : p.EDBrakeEnabled;
    double const wanted = demand > p.MED_MinBrakeReqED && allowed ? std::min(sums.max_ed, r.force_demand) : 0.0;
    r.ed = ed_demand(p, wanted, PrevEDDemand, sums.actual_ed, dt);
    // Uses the ED force really acting, not the one asked for, so the pneumatic brakes cover the ED
    // delay and any shortfall: 100 kN needed with 60 kN acting and a factor of 1 leaves 40 kN. The
    // result can be negative.
    r.pneumatic = r.force_demand - sums.actual_ed * p.MED_FrEDFactor;

    double const ed_share = sums.max_ed > 0.0 ? r.ed / sums.max_ed : 0.0;
    std::vector<double> shares(unit.size(), 0.0);
    for (std::size_t i = 0; i < unit.size(); ++i) {
        auto &v = *unit[i]->Physics;
        v.BlendedEDDemand = p.ScndS ? demand : ed_share;
        // Split by axle count: of 40 kN, a vehicle with 4 of the unit's 8 axles gets 20 kN.
        shares[i] = sums.axles > 0.0 ? v.NAxles * r.pneumatic / sums.axles : 0.0;
        v.HoldBrakeEngaged = p.HoldBrakeEngaged;
        v.HoldBrakeActive = p.HoldBrakeActive;
    }
    // Needs the complete list of shares, since the excess moves between vehicles.
    int const capped = cap_shares(unit, shares);

    apply_pneumatic_demands(p, unit, shares, sums.actual_ed > 0.1, local, dt);
    BlendSummary = {0.001 * sums.mass, target, 0.001 * r.force_demand, 0.001 * sums.max_pneumatic,
                    0.001 * sums.max_ed, 0.001 * sums.actual_ed, 0.001 * r.pneumatic, static_cast<double>(capped)};
    if (MedLog.is_open()) {
        write_brake_log_row(*this, unit, r, dt);
    }
    // Stores the delayed demand rather than the wanted one, so ed_demand still sees a rise on the
    // next call while it waits.
    PrevEDDemand = r.ed;
}
