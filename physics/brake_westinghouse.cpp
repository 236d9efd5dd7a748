// The Westinghouse triple valve TWest.
#include "physics/brake_westinghouse.h"

#include <algorithm>

#include "physics/brake_valve_math.h"
#include "physics/pneumatics.h"

namespace {

// Moves air between the pipe, valve chamber, auxiliary reservoir and cylinder once per GetPipeFlow
// call. The setters store demands and limits for the next step, and GetMainPipeFlow reports the
// direct-path flow of the last one, so it belongs after the step. DirectValveOpen selects the
// direct path fed at LocalPressure, until filling from the auxiliary reservoir closes it.
constexpr int braking = brake_status::braking;
constexpr int filling = brake_status::filling;

} // namespace

void TWest::InitPressures(double pipe, double main_pipe, double low_pipe, double cylinder,
                          int delay_mode)
{
    DelayMode = delay_mode;
    ValveChamber->SetPressure(pipe);
    Cylinder->SetPressure(cylinder);
    AuxReservoir->SetPressure((pipe + main_pipe) / 2.0);
}

double TWest::GetPipeFlow(double pipe, double dt, double speed)
{
    const double a = AuxReservoir->Pressure();
    const double v = ValveChamber->Pressure();
    const double y = Cylinder->Pressure();

    // The thresholds differ to give a stable lap position. With the auxiliary reservoir at 5.0,
    // braking starts below 4.75 in the chamber, filling stops above 5.0 and release needs more
    // than 5.1.
    if (!(Status & braking)) {
        if (a > v + 0.25)
            Status |= braking | filling;
    } else if (a > v + 0.03) {
        Status |= filling;
    } else if (v > a + 0.1) {
        Status &= ~(braking | filling);
    } else if (v > a) {
        Status &= ~filling;
    }

    if (!(Status & braking) && !DirectValveOpen)
        Cylinder->AddFlow(-orifice_flow(0.0, y, 0.0068 * CylinderOrifice) * dt);
    if (y > LocalPressure + 0.01 && DirectValveOpen)
        Cylinder->AddFlow(-orifice_flow(0.0, y, 0.1 * CylinderOrifice) * dt);
    if (Status & brake_status::releaser)
        Cylinder->AddFlow(-orifice_flow(0.0, y, 0.1 * CylinderOrifice) * dt);

    // With demand 0 nothing changes here, so a pressure from SetLocalBrakePressure is kept.
    LocalPressure =
        ep_local_pressure_step(LocalPressure, EPDemand, a, LoadFactor * MaxBP, 0.0015, dt);

    if ((Status & filling) && (TarePressure < 0.1 || y < LoadFactor * MaxBP) &&
        a > LocalPressure) {
        DirectValveOpen = false; // the triple valve takes over
        const double d = orifice_flow(a, y, 0.017 * CylinderOrifice) * dt;
        AuxReservoir->AddFlow(d);
        Cylinder->AddFlow(-d);
    }

    LocalBrakeFlow = 0.0;
    if (DirectValveOpen) {
        const double d = orifice_flow(LocalPressure, y, 0.01 * CylinderOrifice) * dt;
        Cylinder->AddFlow(-d);
        LocalBrakeFlow = std::min(d, 0.0); // only air taken from the main pipe is reported
    }

    double d = 0.0;
    if (!(Status & braking))
        d = orifice_flow(a, v, 0.0011 * AuxOrifice) * dt;
    AuxReservoir->AddFlow(d);
    // Of a charge of 0.2, the chamber gives 0.01 and the pipe 0.19.
    ValveChamber->AddFlow(-0.05 * d);
    const double z = 0.95 * d;

    const double p = orifice_flow(pipe, v, 0.01 * AuxOrifice) * dt;
    ValveChamber->AddFlow(-p);

    ValveChamber->Apply();
    Cylinder->Apply();
    AuxReservoir->Apply();
    // A positive result returns air to the pipe; charging makes it negative.
    return p - z;
}

double TWest::GetMainPipeFlow(double main_pipe, double dt)
{
    return LocalBrakeFlow;
}

void TWest::SetEPInput(double demand)
{
    if (demand > 0.0) {
        DirectValveOpen = true;
        EPDemand = demand;
    } else if (demand == 0.0 && EPDemand != 0.0) {
        // When the EP demand ends, the direct path holds what the cylinder has reached; a small
        // remainder below 0.15 is dropped.
        if (LocalPressure > 0.4)
            LocalPressure = Cylinder->Pressure();
        EPDemand = 0.0;
        if (LocalPressure < 0.15)
            LocalPressure = 0.0;
    } else {
        EPDemand = demand;
    }
}

void TWest::SetLoadData(double tare_mass, double loaded_mass, double tare_pressure)
{
    TareMass = tare_mass;
    LoadedMass = loaded_mass;
    TarePressure = tare_pressure;
}

void TWest::SetLocalBrakePressure(double pressure)
{
    LocalPressure = pressure;
    // This only opens the direct valve. A lower demand leaves it as it is.
    if (Cylinder->Pressure() < pressure)
        DirectValveOpen = true;
}

void TWest::SetLoadMass(double mass)
{
    LoadFactor = valve_load_factor(MaxBP, TareMass, LoadedMass, TarePressure, mass);
}
