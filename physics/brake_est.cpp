// The ESt family of distributor valves.
#include "physics/brake_est.h"

#include <algorithm>
#include <cmath>

#include "physics/brake_ed_core.h"
#include "physics/brake_valve_math.h"
#include "physics/pneumatics.h"

namespace {

// Simulates a family of brake valves that share one step pattern: read the pressures, update the
// braking and filling bits in Status, add flows between reservoirs, apply them, and return the net
// pipe flow. TESt feeds the cylinder directly, while the later valves build a pressure in an
// impulse chamber and let a relay bring the cylinder to a target derived from it. Their
// InitPressures methods call the base first and then overwrite some of its settings, so the order
// of those lines matters. TEStED leaves its pneumatic stages to the shared ed_ functions, and the
// EP valves add an electrically controlled LocalPressure that competes with the impulse chamber.
constexpr int braking = brake_status::braking;
constexpr int filling = brake_status::filling;

} // namespace

// ---- TESt

TESt::TESt(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
           int material_code, int n_axles, int n_blocks_per_axle)
    : TBrake(max_bp, bcr, bcd, bvv, bcn, brake_delays, material_code, n_axles, n_blocks_per_axle),
      ControlRes(std::make_shared<TReservoir>(1.0))
{
}

void TESt::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                         int delay_mode)
{
    init_control_valve(*this, *ControlRes, 15.0, pipe, main_pipe, cylinder, delay_mode);
    // UpdateStatus divides by this ratio, so it must be set before the first step.
    CylinderRatio = valve_pressure_ratio(MaxBP, main_pipe, low_pipe);
}

// Balances the control reservoir against the valve chamber plus b / r. With c 5.0, v 4.5 and r 2,
// filling starts below b = 0.994 and stops above 1.0, but the release waits until b exceeds 1.106.
// The 0.1 taken off b makes that gap, so a slight overshoot ends the filling without releasing the
// brake.
void TESt::UpdateStatus(double b)
{
    const double c = ControlRes->Pressure();
    const double v = ValveChamber->Pressure();
    const double r = CylinderRatio;
    if (b > 0.25) {
        if (Status & braking) {
            if (c > v + 0.003 + b / r) {
                Status |= filling;
            } else {
                if (v + b / r > c)
                    Status &= ~filling;
                if ((b - 0.1) / r + v - 0.003 > c)
                    Status &= ~(braking | filling);
            }
        } else if (c > b / r + v && (c - v) * r > 0.25) {
            // Only braking is set here; the next step decides about filling from the branch above.
            Status |= braking;
        }
    } else if (c > v + 0.1) {
        // Tested before the bit is set below, so the discharge and its sound come once per
        // application.
        if (!(Status & braking)) {
            // quick service: the valve chamber is discharged at once
            ValveChamber->Amount = v * 0.02 * ValveChamber->Capacity;
            SoundFlags |= brake_sound::quick_service;
        }
        Status |= braking | filling;
    }
}

// Drains the control reservoir until it drops below both the valve chamber and the auxiliary
// reservoir plus 0.05, then clears its own bit. With 4.6 in the auxiliary reservoir and 4.7 in the
// valve chamber, draining ends below 4.65. The lowered reference is what makes UpdateStatus
// release the brake.
void TESt::ApplyReleaser(double dt)
{
    if (!(Status & brake_status::releaser))
        return;
    const double c = ControlRes->Pressure();
    if (c >= std::min(AuxReservoir->Pressure() + 0.05, ValveChamber->Pressure()))
        ControlRes->AddFlow(orifice_flow(c, 0.0, 0.1) * dt);
    else
        Status &= ~brake_status::releaser;
}

// Keeps the reference steady during braking and lets it follow the pipe otherwise. For c = 5.0 the
// orifice is shut once v is under 4.88, a is under 4.7 or b is over 0.4. Up to v = 5.4 it is fully
// open if a is above 4.9, else 0.3. Beyond that, at most 0.23 remains, so an overcharged pipe
// raises the reference only slowly.
double TESt::ControlOrificeFactor(double b) const
{
    const double a = AuxReservoir->Pressure();
    const double v = ValveChamber->Pressure();
    const double c = ControlRes->Pressure();
    if (v < c - 0.12 || a < c - 0.3 || b > 0.4)
        return 0.0;
    if (v <= c + 0.4)
        return a > c - 0.1 ? 1.0 : 0.3;
    return a > c + 0.2 ? 0.23 : 0.05;
}

double TESt::AuxOrificeFactor(double b) const
{
    const double a = AuxReservoir->Pressure();
    const double c = ControlRes->Pressure();
    // Comes before the test of b, so a reservoir drained by more than 0.3 is recharged even with
    // the brake applied.
    if (a < c - 0.3)
        return 0.6;
    if (b >= 0.5)
        return 0.0;
    if (ValveChamber->Pressure() > c + 0.4)
        return 0.1;
    return 0.3;
}

double TESt::GetPipeFlow(double pipe, double dt, double speed)
{
    const double b = Cylinder->Pressure();
    UpdateStatus(b);
    ApplyReleaser(dt);

    const double a = AuxReservoir->Pressure();
    const double v = ValveChamber->Pressure();
    const double c = ControlRes->Pressure();

    double d = orifice_flow(c, v, 0.0015 * ControlOrificeFactor(b)) * dt;
    double z = -flow_through_valve_chamber(*ControlRes, *ValveChamber, d);

    if (!(Status & braking))
        Cylinder->AddFlow(-orifice_flow(0.0, b, 0.0058 * CylinderOrifice) * dt);
    if (Status & filling) {
        // orifice_flow is positive when air moves from its second pressure to its first. With a
        // above b the result is negative, so the reservoir loses what the cylinder gains.
        d = orifice_flow(a, b, 0.016 * CylinderOrifice) * dt;
        AuxReservoir->AddFlow(d);
        Cylinder->AddFlow(-d);
    }

    const double k = AuxOrificeFactor(b);
    // The orifice opens only when the valve chamber is more than 0.05 higher, so a falling pipe
    // cannot draw air back out of the auxiliary reservoir.
    d = v - 0.05 > a ? orifice_flow(a, v, 0.02 * AuxOrifice * k / 1.87) * dt : 0.0;
    z += flow_through_valve_chamber(*AuxReservoir, *ValveChamber, d);

    const double p = orifice_flow(pipe, v, 0.01) * dt;
    ValveChamber->AddFlow(-p);

    apply_valve_flows(*this, *ControlRes);
    return p - z;
}

double TESt::GetControlReservoirPressure()
{
    return ControlRes->Pressure();
}

// The control reservoir belongs to this class, so it is emptied in addition to what the base
// handles.
void TESt::EmptyReservoirs()
{
    TBrake::EmptyReservoirs();
    empty_reservoir(*ControlRes);
}

// ---- TESt4R

TESt4R::TESt4R(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
               int material_code, int n_axles, int n_blocks_per_axle)
    : TESt(max_bp, bcr, bcd, bvv, bcn, brake_delays, material_code, n_axles, n_blocks_per_axle),
      ImpulseChamber(std::make_shared<TReservoir>(1.0))
{
}

void TESt4R::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                           int delay_mode)
{
    TESt::InitPressures(pipe, main_pipe, low_pipe, cylinder, delay_mode);
    ImpulseChamber->SetCapacity(1.0);
    ImpulseChamber->SetPressure(cylinder);
    DelayMode = brake_delay::R; // this valve always works in R
}

double TESt4R::GetPipeFlow(double pipe, double dt, double speed)
{
    const double b = ImpulseChamber->Pressure();
    UpdateStatus(b);
    ApplyReleaser(dt);

    const double a = AuxReservoir->Pressure();
    const double v = ValveChamber->Pressure();
    const double c = ControlRes->Pressure();
    const double y = Cylinder->Pressure();

    double d = orifice_flow(c, v, 0.0015 * ControlOrificeFactor(b) / 1.8) * dt;
    double z = -flow_through_valve_chamber(*ControlRes, *ValveChamber, d);

    if (!(Status & braking))
        ImpulseChamber->AddFlow(-orifice_flow(0.0, b, 0.000333) * dt);
    if (Status & filling)
        ImpulseChamber->AddFlow(-orifice_flow(a, b, 0.0014) * dt);

    const double k = AuxOrificeFactor(b);
    d = v - 0.05 > a ? orifice_flow(a, v, 0.02 * AuxOrifice * k / 1.87) * dt : 0.0;
    z += flow_through_valve_chamber(*AuxReservoir, *ValveChamber, d);

    const double p = orifice_flow(pipe, v, 0.01 * AuxOrifice) * dt;
    ValveChamber->AddFlow(-p);

    // Switches on above 70 and stays on until the speed is down to 55, so the brake does not hunt
    // between its two levels.
    RapidOn = DelayMode == brake_delay::R && (speed > 70.0 || (speed > 55.0 && RapidOn));
    // Closes half of the remaining gap per unit of dt: a step of 0.1 moves the value by 5 percent,
    // from 0 to 0.045. The divisor r thus glides from 1.9 to 1.0, and an impulse pressure of 3.8
    // means 2.0 in the cylinder at low speed and nearly 3.8 once the rapid stage has settled.
    RapidLag += ((RapidOn ? 0.9 : 0.0) - RapidLag) * dt * 0.5;
    const bool antislip = (Status & brake_status::antislip_vent) != 0;
    // Dividing by 1000 brings the target close to zero, so the relay empties the cylinder through
    // the fourfold orifice below while the impulse chamber keeps its pressure for the time after
    // the slip.
    const double r = antislip ? 1000.0 : 1.9 - RapidLag;

    const double target = b / r;
    if (y * r > b + 0.005 || b < 0.25) {
        const double s = 0.115 * CylinderOrifice * (antislip ? 4.0 : 1.0);
        Cylinder->AddFlow(-vent_flow_to_limit(y, 0.0, s, target, 0.1) * dt);
    }
    if (y * r < b - 0.005 && b > 0.3) {
        // fill_flow_to_limit counts air going into the cylinder as positive, so the signs below
        // are the reverse of those used with orifice_flow.
        d = fill_flow_to_limit(a, y, 0.6 * CylinderOrifice, target, 0.1) * dt;
        AuxReservoir->AddFlow(-d);
        Cylinder->AddFlow(d);
    }

    ImpulseChamber->Apply();
    apply_valve_flows(*this, *ControlRes);
    return p - z;
}

// ---- TLSt

void TLSt::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                         int delay_mode)
{
    TESt4R::InitPressures(pipe, main_pipe, low_pipe, cylinder, delay_mode);
    ValveChamber->SetCapacity(1.0);
    ImpulseChamber->SetCapacity(8.0);
    // Replaces the cylinder pressure set by the base. In this valve the chamber follows the pipe
    // side, and the brake demand is its drop below the control reservoir times the ratio.
    ImpulseChamber->SetPressure(pipe);
    AuxReservoir->SetPressure(8.0);
    ValveChamber->SetPressure(pipe);
    DynamicShare = 0.0;
    // The base call forces R, so the requested mode has to be stored again after it.
    DelayMode = delay_mode;
}

double TLSt::GetPipeFlow(double pipe, double dt, double speed)
{
    const double a = AuxReservoir->Pressure();
    const double v = ValveChamber->Pressure();
    const double c = ControlRes->Pressure();
    const double b = ImpulseChamber->Pressure();
    const double y = Cylinder->Pressure();
    const double r = CylinderRatio;

    if ((Status & braking) && b > 0.25) {
        if (c > v + 0.003 + b / r)
            Status |= filling;
        else if ((b - 0.1) / r + v - 0.003 > c)
            Status &= ~(braking | filling);
        else if (b / r + v > c)
            Status &= ~filling;
    } else if (c > v + 0.1 && b < 0.25) {
        if (!(Status & braking))
            SoundFlags |= brake_sound::quick_service;
        Status |= braking | filling;
    } else if (c > (b - 0.1) / r + v && (c - v) * r > 0.25 && b > 0.25) {
        Status |= braking;
    }

    // Lowers the control reservoir towards the impulse chamber. As the demand is (c - b) * r, it
    // fades to zero.
    if ((Status & brake_status::releaser) || (UniversalFunctions & 1))
        ControlRes->AddFlow(orifice_flow_plain(c, b, 0.024) * dt);

    // Shut once the demand passes 0.5, which protects the reference during braking.
    const double s = (c - b) * r > 0.5 ? 0.0 : 0.5;
    double d = orifice_flow_plain(c, v, s * 0.0015 / 1.8 * 0.5) * dt;
    const double z = -flow_through_valve_chamber(*ControlRes, *ValveChamber, d);

    const double g = ((c - b) * r > 1.0 && DelayMode == brake_delay::G) ? 1.0 : 0.0;
    // Refilling is possible at any time, but the chamber stops emptying once it is 1.5 below the
    // control reservoir. That caps the demand: with c 5.0 and r 2, b stays near 3.5 and the demand
    // near 3.0.
    if (v > b)
        d = orifice_flow(v, b, (1.5 - g) * 0.00043, 0.1) * dt;
    else if (c - b < 1.5)
        d = orifice_flow(v, b, (1.36 - g) * 0.001472, 0.1) * dt;
    else
        d = 0.0;
    ImpulseChamber->AddFlow(-d);
    ValveChamber->AddFlow(d);

    const double p = orifice_flow(pipe, v, 0.01, 0.1) * dt;
    ValveChamber->AddFlow(-p);

    const bool on = speed > 55.0 && DelayMode == brake_delay::R;
    RapidLag += ((on ? RapidDrop : 0.0) - RapidLag) * dt * 0.5;
    // a rapid factor of 0 or less would make the ratio vanish
    const double ratio = DynamicShare > 0.2 ? 10000.0 : std::max(1.0 - RapidLag, 0.001);

    // The extra pressure is added before the division by ratio, so a large DynamicShare suppresses
    // it too. LocalPressure is compared after the division and stays effective.
    const bool add = (UniversalFunctions & 0x10) || (Status & brake_status::antislip_add);
    const double e = add ? MaxASBP : 0.0;
    const double target = std::max(((c - b) * r + e) / ratio, LocalPressure);

    // A target below 0.28 empties the cylinder completely, and filling needs more than 0.29; the
    // gap keeps the relay from switching back and forth at the threshold.
    if (y > target + 0.005 || target < 0.28)
        Cylinder->AddFlow(
            -vent_flow_to_limit(y, 0.0, 0.035 * CylinderOrifice, target, 0.1) * dt);
    if (target - 0.005 > y && target > 0.29) {
        d = fill_flow_to_limit(a, y, 0.028 * CylinderOrifice, target, 0.1) * dt;
        AuxReservoir->AddFlow(-d);
        Cylinder->AddFlow(d);
    }

    ImpulseChamber->Apply();
    apply_valve_flows(*this, *ControlRes);
    return p - z;
}

double TLSt::GetMainPipeFlow(double main_pipe, double dt)
{
    return charge_from_main_pipe(*AuxReservoir, main_pipe, dt);
}

double TLSt::GetDynamicBrakePressure()
{
    // This is the plain pneumatic demand, before the speed stage, the dynamic share and the local
    // brake. With 5.0 in the control reservoir, 4.5 in the chamber and a ratio of 2 it is 1.0.
    return (ControlRes->Pressure() - ImpulseChamber->Pressure()) * CylinderRatio;
}

void TLSt::SetRapidFactor(double rm)
{
    // Stored as the drop of the divisor: rm = 0.5 gives 0.5, and once RapidLag has settled at high
    // speed in R, a demand of 1.5 becomes a target of 3.0.
    RapidDrop = 1.0 - rm;
}

void TLSt::SetLocalBrakePressure(double pressure)
{
    LocalPressure = pressure;
}

void TLSt::SetDynamicShare(double share)
{
    DynamicShare = share;
}

// ---- TEStED

TEStED::TEStED(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
               int material_code, int n_axles, int n_blocks_per_axle)
    : TLSt(max_bp, bcr, bcd, bvv, bcn, brake_delays, material_code, n_axles, n_blocks_per_axle),
      IntermediateChamber(std::make_shared<TReservoir>(5.0))
{
}

void TEStED::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                           int delay_mode)
{
    TLSt::InitPressures(pipe, main_pipe, low_pipe, cylinder, delay_mode);
    ValveChamber->SetPressure(pipe);
    Cylinder->SetPressure(cylinder);
    // Assigns the whole word, so bits left from earlier running are dropped too.
    Status = cylinder > 1.0 ? braking : 0;
    IntermediateChamber->SetCapacity(5.0);
    IntermediateChamber->SetPressure(pipe);
    // The base left pipe pressure here. This valve uses the chamber as a brake pressure again, so
    // it starts level with the cylinder.
    ImpulseChamber->SetCapacity(1.0);
    ImpulseChamber->SetPressure(cylinder);
    Orifices = ed_orifice_table();
    DelayMode = delay_mode;
    // The 0.05 matches the offset that the shared triple-valve stage takes off the control
    // pressure.
    CylinderRatio = valve_pressure_ratio(MaxBP, main_pipe - 0.05, low_pipe);
    QuickBlock = false;
    DynamicShare = 0.0;
}

double TEStED::GetPipeFlow(double pipe, double dt, double speed)
{
    // Apart from the ratio, the parts are references, so the stages change the reservoirs and both
    // flags of this object directly.
    ed_valve_parts parts{*this,        *ControlRes, *IntermediateChamber, *ImpulseChamber,
                         Orifices,     CylinderRatio, QuickBlock,         Closing};
    ed_pressures p = ed_read(parts);
    // Must run before ed_charging: it leaves in p the flows that the charging books on the other
    // side, and refreshes p.valve after a quick-service discharge.
    ed_triple_valve(parts, p, dt);

    const bool on = speed > RV && DelayMode == brake_delay::R;
    RapidLag += ((on ? RapidDrop : 0.0) - RapidLag) * dt * 0.5;
    const double r = std::max(1.0 - RapidLag, 0.001);

    const double share = std::clamp(1.0 - DynamicShare, 0.0, 1.0);
    // The dynamic brake takes its share only from the pneumatic part. An impulse pressure of 3.0
    // with DynamicShare 0.4 and both other factors at 1 gives 1.8, while LocalPressure is not
    // reduced.
    double target = std::max(share * p.impulse * LoadFactor / r, LocalPressure);
    if (UniversalFunctions & 0x10)
        target = std::max(target, MaxASBP);
    double m = 1.0;
    // With practically no MaxASBP set, this bit means release: the target drops to 0, even against
    // the local brake, and the vent is three times as large.
    if (MaxASBP < 0.1 && (Status & brake_status::antislip_add)) {
        m = 3.0;
        target = 0.0;
    }
    // The antislip_vent bit only blocks filling here; the relay can still lower the cylinder
    // pressure.
    ed_cylinder_relay(parts, p, target, m, (Status & brake_status::antislip_vent) != 0, dt);

    const double flow = ed_charging(parts, p, pipe, dt);
    ed_apply(parts);
    return flow;
}

double TEStED::GetDynamicBrakePressure()
{
    return ImpulseChamber->Pressure() * LoadFactor;
}

void TEStED::SetLoadData(double tare_mass, double loaded_mass, double tare_pressure)
{
    TareMass = tare_mass;
    LoadedMass = loaded_mass;
    TarePressure = tare_pressure;
}

void TEStED::SetLoadMass(double mass)
{
    // Uses the values stored by SetLoadData, which must therefore come first. Changing them later
    // has no effect on the factor until this method is called again.
    LoadFactor = valve_load_factor(MaxBP, TareMass, LoadedMass, TarePressure, mass);
}

// ---- TEStEP2, TEStEP1

void TEStEP2::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                            int delay_mode)
{
    TLSt::InitPressures(pipe, main_pipe, low_pipe, cylinder, delay_mode);
    // The base fills this chamber to pipe pressure for its own scheme; here it carries the brake
    // pressure again.
    ImpulseChamber->SetCapacity(1.0);
    ImpulseChamber->SetPressure(cylinder);
    AuxReservoir->SetPressure(pipe);
    DelayMode = brake_delay::P;
    AllowedDelayModes = brake_delay::P;
}

double TEStEP2::GetPipeFlow(double pipe, double dt, double speed)
{
    const double b = ImpulseChamber->Pressure();
    ApplyReleaser(dt);

    const double a = AuxReservoir->Pressure();
    const double v = ValveChamber->Pressure();
    const double c = ControlRes->Pressure();
    const double y = Cylinder->Pressure();
    const double r = CylinderRatio;

    // The offset makes the valve less sensitive to small pipe drops: with c 5.0 and no brake
    // applied, braking starts only when v falls below 4.78.
    const double cs = c - 0.12;
    const double t = b / r;
    if ((Status & braking) && b > 0.25) {
        if (cs > v + 0.003 + t)
            Status |= filling;
        else if (cs < v - 0.003 + t)
            Status &= ~(braking | filling);
        else if (cs < t + v)
            Status &= ~filling;
    } else if (cs > v + 0.1 && b < 0.25) {
        Status |= braking | filling;
    } else if (cs > t + v && b > 0.25) {
        Status |= braking;
    }

    double s = 0.0;
    // Any bit in Status, not just braking, keeps the control reservoir closed off.
    if (!(a < c - 0.2 || Status != 0 || b > 0.25))
        s = v > c + 0.4 ? 0.1 : 0.5;
    double d = orifice_flow(c, v, s * 0.0015 / 1.8) * dt;
    const double z = -flow_through_valve_chamber(*ControlRes, *ValveChamber, d);

    // Updates LocalPressure, so it has to run before the relay target is formed.
    EPValveStep(dt);

    const double limit = LoadFactor * MaxBP;
    if (!(Status & braking))
        ImpulseChamber->AddFlow(-orifice_flow(0.0, b, 0.00083) * dt);
    if ((Status & filling) && b < limit) {
        d = orifice_flow(a, b, 0.0006) * dt;
        AuxReservoir->AddFlow(d);
        ImpulseChamber->AddFlow(-d);
    }

    const double p = orifice_flow(pipe, v, 0.01 * AuxOrifice) * dt;
    ValveChamber->AddFlow(-p);

    // Taken before the reset below, so the target does not fall away in the very step in which the
    // pneumatic brake takes over.
    const double target = std::max(b, LocalPressure);
    if (ImpulseChamber->Pressure() > LocalPressure + 0.01)
        LocalPressure = 0.0; // the pneumatic brake takes over
    const double control = std::max(ImpulseChamber->Pressure(), 8.0 * LocalPressure);
    if (y > target + 0.005 || control < 0.05) {
        // the orifice shrinks to nothing as the cylinder nears its target, never below it
        const double vs = std::max(0.25 * CylinderOrifice * (y - target + 0.01), 0.0);
        Cylinder->AddFlow(-orifice_flow(0.0, y, vs) * dt);
    }
    if (y < target - 0.005 && control > 0.1 && std::max(b, LocalPressure) < limit) {
        // The opening grows with the distance to the target: 0.1 below it gives 0.35 * 0.11 =
        // 0.0385 times CylinderOrifice. The condition above keeps the bracket at more than 0.015,
        // so the size stays positive.
        d = orifice_flow(a, y, 0.35 * CylinderOrifice * (0.01 - (y - target))) * dt;
        AuxReservoir->AddFlow(d);
        Cylinder->AddFlow(-d);
    }

    ImpulseChamber->Apply();
    apply_valve_flows(*this, *ControlRes);
    return p - z;
}

void TEStEP2::SetEPInput(double demand)
{
    EPDemand = demand;
    // Starts the EP brake from the pressure already in the cylinder, so a new demand builds on it
    // rather than beginning from a lower value.
    if (demand > 0.0 && Cylinder->Pressure() > LocalPressure + 0.01)
        LocalPressure = Cylinder->Pressure();
}

void TEStEP2::SetLoadData(double tare_mass, double loaded_mass, double tare_pressure)
{
    TareMass = tare_mass;
    LoadedMass = loaded_mass;
    TarePressure = tare_pressure;
}

void TEStEP2::SetLoadMass(double mass)
{
    LoadFactor = valve_load_factor(MaxBP, TareMass, LoadedMass, TarePressure, mass);
}

void TEStEP2::EPValveStep(double dt)
{
    // A negative demand gets the larger orifice, 0.00113 against 0.00053.
    const double s = EPDemand < 0.0 ? 0.0006 + 0.00053 : 0.00053;
    LocalPressure = ep_local_pressure_step(LocalPressure, EPDemand, AuxReservoir->Pressure(),
                                           LoadFactor * MaxBP, s, dt);
}

void TEStEP1::SetEPInput(double demand)
{
    EPDemand = demand;
}

void TEStEP1::EPValveStep(double dt)
{
    const double a = AuxReservoir->Pressure();
    // Only the fractional part counts: 2.75 asks for 0.75 of the load-dependent maximum, while a
    // whole number asks for nothing.
    const double share = EPDemand - std::floor(EPDemand);
    const double demanded = std::min(share * LoadFactor * MaxBP, a);
    // Scales the error to between -1 and 1, and the orifice below with it. A gap of 0.05 opens it
    // halfway and 0.1 or more fully, so the pressure eases into the demanded value.
    const double e = std::clamp(demanded - LocalPressure, -0.1, 0.1) * 10.0;
    const double s = std::abs(e) * (e < 0.0 ? 0.0006 + 0.00053 : 0.00053);
    // The source is the auxiliary reservoir when rising and zero pressure when falling.
    // orifice_flow is negative while LocalPressure is below the source, hence the subtraction.
    LocalPressure -= orifice_flow(e > 0.0 ? a : 0.0, LocalPressure, s) * dt;
}
