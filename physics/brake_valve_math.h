// Small guarded formulas shared by the distributor valves.
#pragma once

#include <algorithm>

#include "physics/brake.h"
#include "physics/friction_materials.h"
#include "physics/pneumatics.h"

// MaxBP / (high - low) with the denominator at least 0.1 bar; never below 0.01, so that a
// pressure divided by it stays finite even for a valve without a maximum pressure.
inline double valve_pressure_ratio(double max_bp, double high, double low)
{
    return std::max(max_bp / std::max(high - low, 0.1), 0.01);
}

// The maximum pressure at mass m, interpolated between tare and loaded, as a share of max_bp.
inline double valve_load_factor(double max_bp, double tare_mass, double loaded_mass,
                                double tare_pressure, double mass)
{
    if (mass >= loaded_mass || loaded_mass <= tare_mass || max_bp <= 0.0)
        return 1.0;
    return ((max_bp - tare_pressure) * (mass - tare_mass) / (loaded_mass - tare_mass) +
            tare_pressure) / max_bp;
}

// Empties a reservoir: no air, nothing pending.
inline void empty_reservoir(TReservoir &reservoir)
{
    reservoir.Amount = 0.0;
    reservoir.PendingFlow = 0.0;
}

// Charges an auxiliary reservoir from the main (feed) pipe; returns the pipe's share (<= 0).
inline double charge_from_main_pipe(TReservoir &aux, double main_pipe, double dt)
{
    const double d = std::min(0.0, orifice_flow(main_pipe, aux.Pressure(), 0.01) * dt);
    aux.AddFlow(-d);
    return d;
}

// The common start of the control-reservoir valves: valve chamber and auxiliary reservoir at
// the pipe, the cylinder as given, the control reservoir at the main pipe, released.
inline void init_control_valve(TBrake &valve, TReservoir &control, double control_capacity,
                               double pipe, double main_pipe, double cylinder, int delay_mode)
{
    valve.ValveChamber->SetPressure(pipe);
    valve.Cylinder->SetPressure(cylinder);
    valve.AuxReservoir->SetPressure(pipe);
    control.SetCapacity(control_capacity);
    control.SetPressure(main_pipe);
    valve.Status = 0;
    valve.DelayMode = delay_mode;
}

// Air d moved into a reservoir through the valve chamber: 4% is drawn from the chamber, the
// rest from the pipe; returns the pipe's share.
inline double flow_through_valve_chamber(TReservoir &reservoir, TReservoir &valve_chamber,
                                         double d)
{
    reservoir.AddFlow(d);
    valve_chamber.AddFlow(-0.04 * d);
    return 0.96 * d;
}

// Applies the step's flows of the valve chamber, cylinder, auxiliary and control reservoirs.
inline void apply_valve_flows(TBrake &valve, TReservoir &control)
{
    valve.ValveChamber->Apply();
    valve.Cylinder->Apply();
    valve.AuxReservoir->Apply();
    control.Apply();
}

// One step of an EP valve's local pressure under a demand in -1 .. 1: filled from source when
// positive, vented when negative; it stands still once local x demand reaches limit.
inline double ep_local_pressure_step(double local, double demand, double source, double limit,
                                     double s, double dt)
{
    const double from = demand > 0.0 ? source : 0.0;
    const double k = limit > local * demand ? 1.0 : 0.0;
    return local - orifice_flow(from, local, s) * dt * demand * demand * k;
}

// Disc brakes switch some valves' rapid stage at any speed.
inline bool is_disc_material(const TFricMat *material)
{
    return dynamic_cast<const TDisk1 *>(material) || dynamic_cast<const TDisk2 *>(material);
}
