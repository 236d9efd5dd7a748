// The CV1 distributor valve TCV1 and its relay form TCV1L_TR.
#include "physics/brake_cv1.h"

#include <algorithm>

#include "physics/brake_valve_math.h"
#include "physics/pneumatics.h"

namespace {

// Works as a step-by-step simulation of a valve that fills or vents a brake cylinder according to
// the difference between a reference reservoir and the pipe side. In each step UpdateStatus first
// sets the braking and filling bits of Status, TripleValveFlows then adds the flows those bits
// allow, and the reservoirs are applied last. TCV1 works straight on the cylinder; TCV1L_TR hands
// over its impulse chamber instead and lets a relay bring the cylinder after it. InitPressures
// must run before the first step, because UpdateStatus divides by the ratio it sets.
constexpr int braking = brake_status::braking;
constexpr int filling = brake_status::filling;
// the pipe air that goes at once when braking starts from release
constexpr double quick_service_air = 1.25;

} // namespace

TCV1::TCV1(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
           int material_code, int n_axles, int n_blocks_per_axle)
    : TBrake(max_bp, bcr, bcd, bvv, bcn, brake_delays, material_code, n_axles, n_blocks_per_axle),
      ControlRes(std::make_shared<TReservoir>(1.0))
{
}

void TCV1::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                         int delay_mode)
{
    init_control_valve(*this, *ControlRes, 15.0, pipe, main_pipe, cylinder, delay_mode);
    CylinderRatio = valve_pressure_ratio(MaxBP, main_pipe, low_pipe);
}

double TCV1::UpdateStatus(double b)
{
    const double c = ControlRes->Pressure();
    // Valve chamber pressure counts only up to 0.05 above the auxiliary reservoir: with 4.5 in the
    // reservoir and 5.0 in the chamber, vv is 4.55.
    const double vv = std::min(ValveChamber->Pressure(), AuxReservoir->Pressure() + 0.05);
    const double t = b / CylinderRatio;
    double extra = 0.0;
    if ((Status & brake_status::releaser) && c < vv)
        Status &= ~brake_status::releaser;
    // The balance point is c = vv + t, with a narrow band around it against chatter. With c 5.0,
    // vv 4.5 and a ratio of 2, filling starts below b = 0.994, stops above 1.0, and the brake
    // releases above 1.006.
    if (Status & braking) {
        if (c > vv + 0.003 + t)
            Status |= filling;
        else if (c < vv - 0.003 + t)
            Status &= ~(braking | filling);
        else if (c < t + vv)
            Status &= ~filling;
    } else if (c > vv + 0.1 && b < 0.1) {
        // Setting braking here sends the next step into the branch above, so the extra air is
        // taken once per application.
        Status |= braking | filling;
        extra = quick_service_air;
    } else if (c > t + vv && b > 0.25) {
        Status |= braking;
    }
    return extra;
}

double TCV1::TripleValveFlows(double pipe, double dt, double b, double extra, TReservoir &side,
                              double vent_scale, double fill_scale, bool fill_limited)
{
    const double a = AuxReservoir->Pressure();
    const double v = ValveChamber->Pressure();
    const double c = ControlRes->Pressure();
    const bool g = DelayMode == brake_delay::G;

    // With pressure on the brake side this orifice is shut, so the control reservoir keeps its
    // reference while the pipe is low.
    double d = orifice_flow(c, v, 0.0015 * (b > 0.05 ? 0.0 : 0.23)) * dt;
    double z = extra - flow_through_valve_chamber(*ControlRes, *ValveChamber, d);

    if (!(Status & braking))
        side.AddFlow(-orifice_flow(0.0, b, (1.37 - (g ? 1.0 : 0.0)) * vent_scale) * dt);
    if ((Status & filling) && (!fill_limited || b < MaxBP)) {
        // With the G delay the fill starts fast and then crawls: the factor is 2.26 below 0.58,
        // 1.13 up to 0.6 and 0.13 above. Otherwise it stays 1.13.
        const double k = b < 0.58 && g ? 2.0 : 1.0;
        const double m = b > 0.6 && g ? 1.0 : 0.0;
        d = orifice_flow(a, b, (1.13 - m) * k * fill_scale) * dt;
        AuxReservoir->AddFlow(d);
        side.AddFlow(-d);
    }

    // The first match wins, so a badly drained auxiliary reservoir gets the full orifice even
    // while the brake is on.
    double factor = 0.3;
    if (a < c - 0.1)
        factor = 1.0;
    else if (b > 0.05)
        factor = 0.0;
    else if (v < a)
        factor = 0.1;
    d = a < v + 0.05 ? orifice_flow(a, v, 0.02 * AuxOrifice * factor / 1.87) * dt : 0.0;
    z += flow_through_valve_chamber(*AuxReservoir, *ValveChamber, d);

    // A positive p is air moving from the valve chamber into the pipe.
    const double p = orifice_flow(pipe, v, 0.01) * dt;
    ValveChamber->AddFlow(-p);
    return p - z;
}

double TCV1::GetPipeFlow(double pipe, double dt, double speed)
{
    const double y = Cylinder->Pressure();
    const double extra = UpdateStatus(y);
    const double flow = TripleValveFlows(pipe, dt, y, extra, *Cylinder, 0.0042 * CylinderOrifice,
                                         0.017 * CylinderOrifice, false);
    apply_valve_flows(*this, *ControlRes);
    return flow;
}

double TCV1::GetControlReservoirPressure()
{
    return ControlRes->Pressure();
}

void TCV1::EmptyReservoirs()
{
    TBrake::EmptyReservoirs();
    empty_reservoir(*ControlRes);
}

TCV1L_TR::TCV1L_TR(double max_bp, double bcr, double bcd, double bvv, int bcn, int brake_delays,
                   int material_code, int n_axles, int n_blocks_per_axle)
    : TCV1(max_bp, bcr, bcd, bvv, bcn, brake_delays, material_code, n_axles, n_blocks_per_axle),
      ImpulseChamber(std::make_shared<TReservoir>(1.0))
{
}

void TCV1L_TR::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                             int delay_mode)
{
    TCV1::InitPressures(pipe, main_pipe, low_pipe, cylinder, delay_mode);
    ImpulseChamber->SetCapacity(2.5);
    ImpulseChamber->SetPressure(cylinder);
}

double TCV1L_TR::GetPipeFlow(double pipe, double dt, double speed)
{
    const double b = ImpulseChamber->Pressure();
    const double y = Cylinder->Pressure();
    const double a = AuxReservoir->Pressure();
    const double extra = UpdateStatus(b);
    const double flow = TripleValveFlows(pipe, dt, b, extra, *ImpulseChamber, 0.000425, 0.002, true);

    const double target = std::max(b, LocalPressure);
    // The factor 8 lets a small independent pressure pass the thresholds below: 0.04 gives 0.32
    // and may fill, while 0.03 gives 0.24 and vents the cylinder.
    const double control = std::max(b, 8.0 * LocalPressure);
    if (y > target + 0.005 || control < 0.25)
        Cylinder->AddFlow(-orifice_flow(0.0, y, 0.015 * CylinderOrifice) * dt);
    if (y < target - 0.005 && control > 0.3 && target < MaxBP) {
        const double d = orifice_flow(a, y, 0.02 * CylinderOrifice) * dt;
        AuxReservoir->AddFlow(d);
        Cylinder->AddFlow(-d);
    }

    // The call below receives the control reservoir but not this chamber, which therefore needs
    // its own Apply.
    ImpulseChamber->Apply();
    apply_valve_flows(*this, *ControlRes);
    return flow;
}

double TCV1L_TR::GetMainPipeFlow(double main_pipe, double dt)
{
    return charge_from_main_pipe(*AuxReservoir, main_pipe, dt);
}

void TCV1L_TR::SetLocalBrakePressure(double pressure)
{
    LocalPressure = pressure;
}
