// The induction-motor drive of TVehiclePhysics: supply check, inverters, force ramp, cruise
// targets, ED brake blending and the motor quantities kept in EIMVars.
#include "physics/tractive_effort_induction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/brake.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"

namespace {

// 2 pi rounded to single precision: the power limit is defined with it.
constexpr double two_pi_single = 6.2831854820251465;
// Full precision, used for the mechanical power in motor_quantities; the power limit in limits
// keeps to two_pi_single, so the two are not interchangeable.
constexpr double two_pi = 2.0 * std::numbers::pi;
constexpr double over_voltage_margin = 200.0; // V above the collector's maximum
constexpr double cruise_step_kmh = 10.0;
// This works for a SpeedCtrlDelay below 10 s, because step_preselection acts once the timer has
// passed the delay.
constexpr double cruise_timer_held = 10.0; // s: the next period starts at once
constexpr double share_step = 0.05;

// 0 for zero: a car at a stand has no direction to brake against.
double signum(double value) {
    return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0);
}

// a / b, or 0 for a zero divisor
double quotient(double a, double b) {
    return b != 0.0 ? a / b : 0.0;
}

double valve_ed_demand(TVehiclePhysics const &vehicle) {
    return vehicle.Brake != nullptr ? vehicle.Brake->GetDynamicBrakePressure() : 0.0;
}

void set_valve_share(TVehiclePhysics &vehicle, double share) {
    if (vehicle.Brake != nullptr) {
        vehicle.Brake->SetDynamicShare(share);
    }
}

// With Sifa fitted, holding the button below AwareMinSpeed counts as off, just as an open line
// breaker does.
bool drive_off(TVehiclePhysics const &vehicle) {
    auto const &safety = vehicle.SafetySystem;
    return !vehicle.LineBreakerClosed
        || (safety.Sifa && safety.Speed < safety.AwareMinSpeed && safety.ButtonPressed);
}

// Clears what a later step would read back, above all EIMRamp and the slip_share, force_limit and
// actual_force entries of EIMVars. The Working flags go too, so in the first step after switching
// on working_share is 0 and the ramp stays at zero until step_inverters has set them again. Failed
// and the cruise targets are kept.
void switch_off(TVehiclePhysics &vehicle) {
    for (auto &inverter : vehicle.Inverters) {
        inverter.Output = 0.0;
        inverter.Working = false;
    }
    vehicle.MotorCurrent = 0.0;
    vehicle.MotorTorque = 0.0;
    vehicle.AxleTorque = 0.0;
    vehicle.AxleForce = 0.0;
    vehicle.DisplayCurrent = 0.0;
    vehicle.EIMRamp = 0.0;
    vehicle.TractionPowerDrawn = 0.0;
    vehicle.EIMVars.fill(0.0);
    vehicle.EIMFfValue = 0.0;
    set_valve_share(vehicle, 0.0);
}

// The divisor is InvNo, not the size of the list: 3 working inverters with InvNo 4 give 0.75. The
// braking code treats anything below 1 as no ED brake.
double working_share(TVehiclePhysics const &vehicle) {
    if (vehicle.InvNo <= 0) {
        return 0.0;
    }
    auto const working = std::count_if(
        vehicle.Inverters.begin(), vehicle.Inverters.end(), [](TInverter const &i) { return i.Working; });
    return static_cast<double>(working) / vehicle.InvNo;
}

// ---------------------------------------------------------------- cruise targets

// Each period of SpeedCtrlDelay moves the preselected target by one step.
void step_preselection(TVehiclePhysics &vehicle, double step, double dt) {
    // The timer is tested before dt is added, so the step falls in the call after the delay was
    // passed.
    if (vehicle.SpeedCtrlTimer <= vehicle.SpeedCtrlDelay) {
        vehicle.SpeedCtrlTimer += dt;
        return;
    }
    vehicle.SpeedCtrlTimer = 0.0;
    // A step up that would pass Vmax is dropped, while a step down below zero ends at zero. With
    // Vmax 125, 120 stays 120 on the way up, and 5 becomes 0 on the way down.
    double const next = vehicle.SpeedCtrlStepTarget + step;
    if (next >= 0.0 && next <= vehicle.Vmax) {
        vehicle.SpeedCtrlStepTarget = next;
    } else if (step < 0.0) {
        vehicle.SpeedCtrlStepTarget = 0.0;
    }
}

// With four secondary positions the controller is a command switch for the set speed.
void command_set_speed(TVehiclePhysics &vehicle, double dt) {
    switch (vehicle.ScndCtrlPos) {
    case 0:
        vehicle.SpeedCtrlStepTarget = 0.0;
        vehicle.SpeedCtrlValue = 0.0;
        vehicle.SpeedCtrlTimer = cruise_timer_held;
        break;
    case 1:
        step_preselection(vehicle, -cruise_step_kmh, dt);
        break;
    case 2:
        // Positions 1 and 3 move the preselection alone; the drive's set speed changes when it is
        // copied here.
        vehicle.SpeedCtrlValue = vehicle.SpeedCtrlStepTarget;
        vehicle.SpeedCtrlTimer = cruise_timer_held;
        break;
    case 3:
        step_preselection(vehicle, cruise_step_kmh, dt);
        break;
    case 4:
        vehicle.SpeedCtrlStepTarget = vehicle.Vmax;
        vehicle.SpeedCtrlValue = vehicle.Vmax;
        vehicle.SpeedCtrlTimer = cruise_timer_held;
        break;
    default:
        break;
    }
}

// Otherwise the secondary position, held for SpeedCtrlDelay, selects its share of Vmax.
void select_set_speed(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.ScndCtrlPos != vehicle.SpeedCtrlLastPos) {
        vehicle.SpeedCtrlLastPos = vehicle.ScndCtrlPos;
        vehicle.SpeedCtrlTimer = 0.0;
    }
    double const before = vehicle.SpeedCtrlTimer;
    vehicle.SpeedCtrlTimer += dt;
    // True in the one call in which the timer crosses the delay, so a set speed written later, for
    // example by the "SpeedCntrl" command, is not overwritten while the position stays the same.
    if (before <= vehicle.SpeedCtrlDelay && vehicle.SpeedCtrlTimer > vehicle.SpeedCtrlDelay) {
        // The cast avoids an integer division: position 3 of 8 with Vmax 125 gives 46.875,
        // truncated to 46.
        vehicle.SpeedCtrlValue = std::trunc(static_cast<double>(vehicle.ScndCtrlPos) / vehicle.SCPN * vehicle.Vmax);
    }
}

void step_cruise_targets(TVehiclePhysics &vehicle, double dt) {
    if (vehicle.SCPN < 2) {
        return;
    }
    if (vehicle.SCPN == 4 && vehicle.SpeedCtrlEnabled) {
        command_set_speed(vehicle, dt);
        // Keeps the last position current, so that a later change to select_set_speed does not
        // mistake the present position for a new one.
        vehicle.SpeedCtrlLastPos = vehicle.ScndCtrlPos;
    } else {
        select_set_speed(vehicle, dt);
    }
    vehicle.SpeedCtrlActive = vehicle.SpeedCtrlValue > 0.0;
}

// ---------------------------------------------------------------- braking mode and targets

bool doors_open(TVehiclePhysics const &vehicle) {
    auto const &d = vehicle.Doors;
    return !d[0].IsClosed || !d[1].IsClosed || (vehicle.DoorNeedPermit && (d[0].Permit || d[1].Permit));
}

// Braking mode has hysteresis: when neither the release nor the apply condition holds, the former
// mode stays. Without shunt mode, a blended demand of 0.015 with the other demands at zero changes
// nothing, 0.005 releases and 0.03 applies. Open doors come first and force braking whatever the
// demands are.
void update_braking_mode(TVehiclePhysics &vehicle, double valve_demand) {
    double const local = vehicle.LocalBrakeDemand();
    double const blended = vehicle.BlendedEDDemand;
    if (doors_open(vehicle)) {
        vehicle.DynamicBrakeActive = true;
    } else if (valve_demand < 0.25
               && ((std::abs(blended) < 0.01 && !(local > 0.25)) || (vehicle.ShuntModeAllowed && local < 0.01))) {
        vehicle.DynamicBrakeActive = false;
    } else if ((vehicle.BrakeCylinderPressure > 0.25 && valve_demand > 0.25) || local > 0.25 || blended > 0.02) {
        vehicle.DynamicBrakeActive = true;
    }
}

// The valve is told the motors' share of the braking in steps of 0.05, 10 % less below full.
double quantised_share(double share) {
    // the small term rounds decimal halves such as 0.175 up, which binary fractions miss
    double q = std::floor(share / share_step + 0.5 + 1e-9) * share_step;
    // 0.975 lies midway between the steps 0.95 and 1, so it separates full braking from the rest
    // despite rounding. A share of 0.175 becomes 0.2 and then 0.18.
    if (q < 0.975) {
        q *= 0.9;
    }
    return std::clamp(q, 0.0, 1.0);
}

double blending_share(TVehiclePhysics const &vehicle, double valve_demand) {
    double const demand_force = std::max(valve_demand * vehicle.abed, std::max(0.01, valve_demand)) * vehicle.Fh;
    double const full = quotient(demand_force, vehicle.MaxLBP);
    // The ramp and the force below are those of the preceding step, as this runs before step_ramp
    // and rim_force. A ramp at or above zero means that the motors do not brake yet.
    if (vehicle.EIMRamp >= 0.0 || full <= 0.0) {
        return 0.0;
    }
    // Positive when the motor force acts against the motion; a force that pushes the car along
    // counts as no braking. With 40 kN opposing and a full value of 80 the share is 0.5.
    double const opposing =
        -signum(vehicle.Velocity) * vehicle.TravelDirection * vehicle.EIMVars[eim_var::actual_force];
    return std::clamp(opposing / full, 0.0, 1.0);
}

// The goal of the ramp, negative for braking and positive for driving, and the rate factor
// step_ramp uses while AutoSandOn is set.
struct force_target {
    double value = 0.0;
    double rate = 0.0;
};

force_target braking_target(TVehiclePhysics &vehicle, double valve_demand) {
    set_valve_share(vehicle, quantised_share(blending_share(vehicle, valve_demand)));
    double const valve_share = quotient(valve_demand * vehicle.abed, vehicle.MaxLBP);
    vehicle.EIMVars[eim_var::demand] = -std::min(std::max(valve_share, vehicle.LocalBrakeDemand()), 1.0);
    // ED braking needs every inverter: a single one out brings the target to zero, and
    // braking_force applies the same rule to the force.
    if ((valve_demand > 0.25 && vehicle.abed < 0.001) || vehicle.InverterShare < 1.0) {
        return {0.0, 5.0};
    }
    // The ED brake fades out towards a stand. With Vh0 5 and Vh1 15 the factor is 0.5 at 10 km/h
    // and 1 from 15 km/h up; below 5 km/h it is negative, which the next line turns into 0.
    double const fade = std::min(quotient(vehicle.SpeedKmh - vehicle.Vh0, vehicle.Vh1 - vehicle.Vh0), 1.0);
    double const target = -std::max(std::min(valve_share, 1.0), vehicle.BlendedEDDemand) * std::max(fade, 0.0);
    return {target, 5.0};
}

force_target driving_target(TVehiclePhysics &vehicle) {
    double target = std::max(vehicle.EimDemand, 0.0);
    vehicle.EIMVars[eim_var::demand] = target;
    // The limit comes from the preceding step, because driving_force computes the new one after
    // the target is set.
    double const previous = vehicle.EIMVars[eim_var::force_limit];
    if (vehicle.Flat && vehicle.F0 * previous > 0.0) {
        // a flat characteristic: the demand sets the force, not the share of the limit
        target = std::min(vehicle.F0 * target / previous, 1.0);
    }
    set_valve_share(vehicle, 0.0);
    return {target, 4.0};
}

void step_ramp(TVehiclePhysics &vehicle, force_target const &target, double dt) {
    // Starting again from zero lets the force build up gradually once an inverter works again.
    if (vehicle.InverterShare <= 0.0) {
        vehicle.EIMRamp = 0.0;
        return;
    }
    double const rate = vehicle.AutoSandOn ? target.rate : 10.0;
    // Far from the target the ramp moves at a constant speed: 0.02 * 12 * 10 = 2.4 per second, or
    // 0.96 at the driving rate of 4. Within 0.02 of the target the change shrinks with the
    // remaining difference.
    vehicle.EIMRamp += std::clamp(target.value - vehicle.EIMRamp, -0.02, 0.02) * 12.0 * rate * dt;
}

// ---------------------------------------------------------------- force limits

// The ramp shaped to the soft start of "eimclf": log (4 r + 1) / log 5, odd in r so that a
// ramp crossing zero stays finite.
double shaped_ramp(double ramp) {
    // Zero and one map to themselves, and 0.5 gives log 3 / log 5, about 0.68.
    return signum(ramp) * std::log(4.0 * std::abs(ramp) + 1.0) / std::log(5.0);
}

// kN at the rims from the torque of the largest slip
double slip_force(TVehiclePhysics const &vehicle, double flux_ratio) {
    double const per_torque =
        vehicle.D > 0.f ? 0.001 * vehicle.TransRatio * vehicle.NPoweredAxles * 2.0 / vehicle.D : 0.0;
    // The flux ratio enters squared because motor_quantities applies the voltage share twice, once
    // to the current and once to the torque.
    return vehicle.dfmax * vehicle.dfic * vehicle.cim * flux_ratio * flux_ratio * per_torque;
}

// Expects a ramp at or below zero and returns a magnitude; braking_sign supplies the direction.
// The factor 3.6 turns kW and km/h into kN: 2000 kW at 72 km/h allow 100 kN.
double braking_magnitude(TVehiclePhysics const &vehicle, double ramp, double slip) {
    double const kmh = vehicle.SpeedKmh != 0.0 ? vehicle.SpeedKmh : 0.001;
    return std::min({slip, -vehicle.Fh * ramp, vehicle.Ph * 3.6 / kmh});
}

// Braking opposes the motion seen from the reverser.
double braking_sign(TVehiclePhysics const &vehicle) {
    return vehicle.Velocity * vehicle.TravelDirection >= 0.0 ? -1.0 : 1.0;
}

// The electrical state of one step: limits fills everything except force, which braking_force or
// driving_force adds before motor_quantities reads it.
struct drive_state {
    double u = 0.0;                // V, the inverters' supply
    double frequency_factor = 0.0; // V/Hz
    double power_limit = 0.0;      // kW
    double flux_ratio = 0.0;
    double slip_force = 0.0;       // kN
    double force = 0.0;            // kN, asked of the motors
};

drive_state limits(TVehiclePhysics const &vehicle, bool braking) {
    auto const &e = vehicle.EIMVars;
    drive_state s;
    s.u = std::max(std::min(vehicle.SupplyVoltage - vehicle.DU, braking ? vehicle.Uzh : vehicle.Uzmax), 0.0);
    s.frequency_factor = quotient(s.u, braking ? vehicle.fcfuH : vehicle.fcfu);
    double const motor_limit = quotient(quotient((vehicle.Imax - vehicle.I0) * vehicle.SupplyVoltage * 0.001
                                                     * two_pi_single * vehicle.cim,
                                            vehicle.p),
        vehicle.cfu);
    s.power_limit = braking ? vehicle.Ph : std::min(vehicle.Pmax, motor_limit);
    // slip_share is still the value of the preceding step here; motor_quantities overwrites it
    // later.
    double const f = std::abs(vehicle.EngineSpeed) * vehicle.p + vehicle.dfmax * e[eim_var::slip_share];
    // The share of the needed voltage that the supply covers. With 2000 V and 40 V/Hz it is 1 up
    // to 50 Hz and 0.625 at 80 Hz. The floor of dfmax keeps the divisor from vanishing at a stand.
    double const covered = std::min(quotient(s.u, s.frequency_factor * std::max(f, vehicle.dfmax)), 1.0);
    s.flux_ratio = quotient(covered * s.frequency_factor, vehicle.cfu);
    s.slip_force = slip_force(vehicle, s.flux_ratio);
    return s;
}

void braking_force(TVehiclePhysics &vehicle, drive_state &s) {
    // After driving, the ramp may still be positive; the braking force stays zero until it has
    // crossed zero.
    double ramp = std::min(vehicle.EIMRamp, 0.0);
    if (vehicle.eimclf) {
        ramp = -std::log(1.0 - 4.0 * ramp) / std::log(5.0);
    }
    bool const all_working = vehicle.InverterShare >= 1.0;
    s.force = all_working ? braking_sign(vehicle) * braking_magnitude(vehicle, ramp, s.slip_force) : 0.0;
    // While braking this entry holds the force itself, whereas driving_force stores the limit
    // before the ramp is applied.
    vehicle.EIMVars[eim_var::force_limit] = s.force;
}

void driving_force(TVehiclePhysics &vehicle, drive_state &s) {
    double const kmh = vehicle.SpeedKmh;
    // The smallest of the power hyperbola, the falling line from F0 and the slip force. With 4000
    // kW, F0 300 and a1 1 at 72 km/h these are 200, 228 and the slip force.
    double const limit =
        std::min({s.power_limit * 3.6 / std::max(kmh, 1.0), vehicle.F0 - kmh * vehicle.a1, s.slip_force});
    double const ramp = vehicle.eimclf ? shaped_ramp(vehicle.EIMRamp) : vehicle.EIMRamp;
    s.force = limit * ramp;
    vehicle.EIMVars[eim_var::force_limit] = limit;
}

// What the motors could brake with at full demand, for the unit's blending.
double full_braking_force(TVehiclePhysics const &vehicle, bool braking, drive_state const &s) {
    if (vehicle.InverterShare < 1.0) {
        return 0.0;
    }
    // The state of a driving step was made with the driving voltage cap and frequency factor, so
    // the braking slip force is worked out afresh.
    double const slip = braking ? s.slip_force : limits(vehicle, true).slip_force;
    return braking_sign(vehicle) * braking_magnitude(vehicle, -1.0, slip);
}

void step_inverters(TVehiclePhysics &vehicle) {
    for (auto &inverter : vehicle.Inverters) {
        // The order matters: the output uses the old Working flag, a failure needs that output,
        // and the new flag follows from the failure. Failed is never cleared here, and
        // working_share sees the change in the next step.
        inverter.Output = inverter.Working ? vehicle.EIMRamp : 0.0;
        inverter.Failed = inverter.Failed || (inverter.FailsWhenRunning && inverter.Output != 0.0);
        inverter.Working = !inverter.CutOut && !inverter.Failed;
    }
}

// ---------------------------------------------------------------- motor quantities

struct motor_state {
    double stator_frequency = 0.0;
    double flux_current = 0.0;
    double torque = 0.0;        // N m, one motor
    double line_current = 0.0;  // A
    double motor_voltage = 0.0; // V at the stator
};

motor_state motor_quantities(TVehiclePhysics &vehicle, drive_state const &s) {
    auto &e = vehicle.EIMVars;
    motor_state m;
    // Slip is taken as proportional to force: 100 kN of a possible 250 kN give a share of 0.4 and
    // a slip frequency of 0.4 dfmax.
    double const share = quotient(s.force, s.slip_force);
    double const slip_frequency = share * vehicle.dfmax;
    m.stator_frequency = slip_frequency + vehicle.TravelDirection * vehicle.EngineSpeed * vehicle.p;
    double const f = std::abs(m.stator_frequency);
    bool const voltage_covers = s.frequency_factor * f <= s.u;
    // Up to the supply voltage the stator voltage grows with frequency; beyond it the share falls
    // as 1 / f, which holds motor_voltage at s.u.
    double const voltage_share = voltage_covers ? quotient(s.frequency_factor, vehicle.cfu)
                                                : quotient(quotient(s.u, vehicle.cfu), f);
    m.motor_voltage = voltage_share * vehicle.cfu * f;
    m.flux_current = slip_frequency * vehicle.dfic * voltage_share;
    vehicle.MotorCurrent = m.flux_current * vehicle.icif;
    m.torque = m.flux_current * voltage_share * vehicle.cim;
    // Negative while the motors feed back more than I0; step_field_weakening takes that sign as
    // regeneration.
    m.line_current = quotient(vehicle.NPoweredAxles * m.flux_current * vehicle.InverterShare * m.motor_voltage,
                         vehicle.SupplyVoltage - vehicle.DU)
        + vehicle.I0;
    double const mechanical = vehicle.ReverserPos * m.torque * vehicle.NPoweredAxles * vehicle.InverterShare
        * vehicle.EngineSpeed * two_pi / 1000.0;
    double const electric = m.line_current * vehicle.SupplyVoltage / 1000.0;

    e[eim_var::slip_force] = s.slip_force;
    e[eim_var::slip_share] = share;
    e[eim_var::slip_frequency] = slip_frequency;
    e[eim_var::stator_frequency] = m.stator_frequency;
    e[eim_var::voltage_share] = voltage_share;
    e[eim_var::flux_ratio] = s.flux_ratio;
    e[eim_var::flux_current] = m.flux_current;
    e[eim_var::motor_current] = vehicle.MotorCurrent;
    e[eim_var::torque] = m.torque;
    e[eim_var::line_current] = m.line_current;
    e[eim_var::mechanical_power] = mechanical;
    e[eim_var::electric_power] = electric;
    e[eim_var::efficiency] = quotient(mechanical, electric);
    e[eim_var::frequency_factor] = s.frequency_factor;
    e[eim_var::voltage] = s.u;
    e[eim_var::power_limit] = s.power_limit;
    e[eim_var::current_limit] = vehicle.Imax;
    return m;
}

// The field-weakening value rises only while regeneration lifts the line above the collector's
// maximum, and decays otherwise.
void step_field_weakening(TVehiclePhysics &vehicle, double line_current, double dt) {
    double &value = vehicle.Vadd;
    if (line_current >= 0.0) {
        value *= 1.0 - 2.0 * dt;
        return;
    }
    double const maximum = vehicle.EnginePowerSource.CollectorParameters.MaxVoltage;
    double const voltage = std::abs(vehicle.SupplyVoltage);
    if (maximum > voltage) {
        value *= 1.0 - dt;
    } else {
        // At the collector's maximum the value is raised to at least 100 * 0.007 = 0.7, and the
        // slow decay of 0.2 per second keeps it up while the line stays high.
        value = std::max((voltage - (maximum - 100.0)) * 0.007, value * (1.0 - 0.2 * dt));
    }
}

// The "ffList:" value at the stator frequency.
double ff_value(TVehiclePhysics const &vehicle, double frequency) {
    int const rows = std::clamp(vehicle.RListSize, 0, static_cast<int>(vehicle.WWList.size()));
    if (rows <= 0 || std::abs(vehicle.MotorCurrent) <= 1.0 || frequency <= 0.0001) {
        return 0.0;
    }
    if (rows == 1) {
        return vehicle.WWList[0].W1;
    }
    int upper = 1;
    // Finds the segment around the frequency, assuming rows in ascending W0. Outside the table the
    // first or last segment is extended; rows less than 1 apart are divided by 1, so duplicates do
    // no harm.
    while (upper < rows - 1 && vehicle.WWList[upper].W0 < frequency) {
        ++upper;
    }
    auto const &a = vehicle.WWList[upper - 1];
    auto const &b = vehicle.WWList[upper];
    return a.W1 + (b.W1 - a.W1) * (frequency - a.W0) / std::max(b.W0 - a.W0, 1.0);
}

// TravelDirection turns the torque from the reverser's view into the vehicle's, and the second use
// turns the force back for actual_force, which blending_share reads in the next step.
double rim_force(TVehiclePhysics &vehicle, double torque) {
    vehicle.MotorTorque = vehicle.TravelDirection * torque;
    vehicle.AxleTorque = vehicle.MotorTorque * vehicle.TransRatio * vehicle.TransEff;
    vehicle.AxleForce = vehicle.D > 0.f ? 2.0 * vehicle.AxleTorque / vehicle.D : 0.0;
    double const force = vehicle.NPoweredAxles * vehicle.AxleForce * vehicle.InverterShare;
    vehicle.EIMVars[eim_var::actual_force] = vehicle.TravelDirection * force / 1000.0;
    return force;
}

} // namespace

void check_induction_motor_supply(TVehiclePhysics &vehicle) {
    if (!vehicle.LineBreakerClosed
        || vehicle.EnginePowerSource.SourceType != power_source_kind::current_collector) {
        return;
    }
    auto const &collector = vehicle.EnginePowerSource.CollectorParameters;
    double const voltage = vehicle.TractionVoltage();
    if (voltage < collector.MinV || voltage > collector.MaxVoltage + over_voltage_margin) {
        int const range = vehicle.Type == train_type::ezt ? 1 : 0;
        // VoltageTripped is set only when the switch call reports success.
        if (vehicle.SetMainSwitch(false, range)) {
            vehicle.VoltageTripped = true;
        }
    }
}

double induction_motor_force(TVehiclePhysics &vehicle, double dt) {
    if (drive_off(vehicle)) {
        switch_off(vehicle);
        return 0.0;
    }
    // Comes first because the targets, the ramp, the forces and the motor quantities all depend on
    // this share.
    vehicle.InverterShare = working_share(vehicle);
    if (vehicle.PmaxList.size() > 1) {
        vehicle.Pmax = interpolate_map(vehicle.PmaxList, vehicle.SpeedKmh);
    }
    step_cruise_targets(vehicle, dt);
    double const valve_demand = valve_ed_demand(vehicle);
    update_braking_mode(vehicle, valve_demand);
    // Taken once after the update, so that target, limits and force of one step agree on the mode.
    bool const braking = vehicle.DynamicBrakeActive;
    force_target const target = braking ? braking_target(vehicle, valve_demand) : driving_target(vehicle);
    vehicle.SetSanding(vehicle.AutoSandAllowed && vehicle.WheelSlip, 1);
    step_ramp(vehicle, target, dt);

    drive_state s = limits(vehicle, braking);
    if (braking) {
        braking_force(vehicle, s);
    } else {
        driving_force(vehicle, s);
    }
    vehicle.EIMVars[eim_var::full_force] = full_braking_force(vehicle, braking, s);
    step_inverters(vehicle);
    motor_state const m = motor_quantities(vehicle, s);
    step_field_weakening(vehicle, m.line_current, dt);
    vehicle.TractionPowerDrawn = std::abs(m.motor_voltage * m.flux_current * vehicle.NPoweredAxles) / 1000.0;
    // A field-weakening value of 0 shows the full line current, and 0.7 shows 0.3 of it.
    vehicle.DisplayCurrent = (std::min(0.99 - vehicle.Vadd, 0.99) + 0.01) * m.line_current;
    vehicle.EIMFfValue = ff_value(vehicle, m.stator_frequency);
    return rim_force(vehicle, m.torque);
}
