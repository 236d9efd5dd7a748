// The triple-valve, relay and charging stages shared by TEStED and TNESt3 (inline: they are
// the hot part of both steps).
#pragma once

#include <array>

#include "physics/brake.h"
#include "physics/pneumatics.h"

// The parts of a valve with an intermediate chamber and an impulse chamber.
struct ed_valve_parts {
    TBrake &valve;
    TReservoir &control;
    TReservoir &intermediate;
    TReservoir &impulse;
    const std::array<double, 11> &orifices;
    double ratio;
    bool &quick_block;
    bool &closing;
};

// Pressures at the start of a step (V is re-read after a quick-service discharge).
struct ed_pressures {
    double aux;
    double valve;
    double control;
    double impulse;
    double intermediate;
    double cylinder;
    double g; // 1 with the G delay, else 0
    // flows into the intermediate chamber from C and from A, found by the triple valve and
    // taken up again (with the other sign) by the charging
    double from_control = 0.0;
    double from_aux = 0.0;
};

namespace ed_detail {

// orifice_flow, skipping the work for a closed orifice (the flow is 0 either way).
inline double flow(double p1, double p2, double s)
{
    return s == 0.0 ? 0.0 : orifice_flow(p1, p2, s);
}

// The orifice between intermediate chamber and control reservoir.
inline double control_orifice(const std::array<double, 11> &n, double m, double c)
{
    if (m > c - 0.08)
        return n[5];
    if (m >= c - 0.17)
        return n[6];
    return 0.0;
}

inline double aux_orifice(const std::array<double, 11> &n, double g)
{
    return (1.0 - g) * n[9] + g * n[10];
}

inline void update_state(ed_valve_parts &parts, const ed_pressures &p)
{
    int &status = parts.valve.Status;
    const double c = p.control - 0.05;
    const double t = p.impulse / parts.ratio;
    const double u = (p.impulse - 0.1) / parts.ratio;
    if (c > p.valve + 0.002 + t && parts.closing)
        status |= brake_status::braking | brake_status::filling;
    else if (c < p.valve - 0.002 + u)
        status &= ~(brake_status::braking | brake_status::filling);
    else if (c < t + p.valve)
        status &= ~brake_status::filling;
    else if (p.impulse > 0.25)
        status |= brake_status::braking;
}

} // namespace ed_detail

// The orifice sizes of the EStED stages, N0 to N10.
inline std::array<double, 11> ed_orifice_table()
{
    return {0.000424631001298, 0.000646106467978, 7.0685775e-05,   0.000157536199839,
            0.0430083671,      0.000950330975,    0.000636171975,  0.022061815775,
            0.004908734375,    0.041624810864,    0.006881338736};
}

inline ed_pressures ed_read(const ed_valve_parts &parts)
{
    const TBrake &v = parts.valve;
    return {v.AuxReservoir->Pressure(),
            v.ValveChamber->Pressure(),
            parts.control.Pressure(),
            parts.impulse.Pressure(),
            parts.intermediate.Pressure(),
            v.Cylinder->Pressure(),
            (v.DelayMode & brake_delay::G) ? 1.0 : 0.0};
}

// State, quick service, quick block, releaser, impulse chamber and intermediate chamber.
inline void ed_triple_valve(ed_valve_parts &parts, ed_pressures &p, double dt)
{
    TBrake &v = parts.valve;
    const std::array<double, 11> &n = parts.orifices;
    const double g = p.g;
    const double b = p.impulse;
    const double m = p.intermediate;

    if (b < 0.25 && p.control < p.valve + 0.08)
        parts.closing = false;
    ed_detail::update_state(parts, p);

    if (p.control > p.valve + 0.1 && b < 0.25 && !parts.closing) {
        // quick service: part of the valve chamber goes at once
        v.ValveChamber->Amount = p.valve * 0.75 * v.ValveChamber->Capacity;
        v.ValveChamber->Apply();
        p.valve = v.ValveChamber->Pressure();
        v.SoundFlags |= brake_sound::quick_service;
        parts.closing = true;
    }

    if (b > 0.5)
        parts.quick_block = true;
    else if (m > p.valve - 0.6)
        parts.quick_block = false;

    if (v.Status & brake_status::releaser)
        parts.control.AddFlow(orifice_flow(p.control, b, 0.024) * dt);

    if (!(v.Status & brake_status::braking))
        parts.impulse.AddFlow(-orifice_flow(0.0, b, (1.0 - g) * n[1] + g * n[3]) * dt);
    if ((v.Status & brake_status::filling) && b < v.MaxBP) {
        const double k = b < 0.8 ? 2.0 : 0.0;
        const double d = orifice_flow(p.aux, b, (k + g) * n[2] + (1.0 - g) * n[0]) * dt;
        parts.impulse.AddFlow(-d);
        v.AuxReservoir->AddFlow(d);
    }

    double s1 = 0.0;
    if (m < p.control - 0.3)
        s1 = n[4];
    else if (b < 0.5)
        s1 = parts.quick_block ? n[8] : n[7];
    p.from_control = ed_detail::flow(m, p.control, ed_detail::control_orifice(n, m, p.control));
    p.from_aux =
        p.aux < m - 0.05 ? orifice_flow(m - 0.05, p.aux, ed_detail::aux_orifice(n, g)) : 0.0;
    // the flow is proportional to the size, so both paths to V are one orifice
    const double to_valve = ed_detail::flow(m, p.valve, s1 + (p.valve < m ? 0.02 : 0.0));
    const double q = to_valve + p.from_control + p.from_aux;
    parts.intermediate.AddFlow(q * dt * 0.15); // the other side is not debited
}

// Vents the cylinder to target (vent scale m), or fills it unless fill_blocked.
inline void ed_cylinder_relay(ed_valve_parts &parts, const ed_pressures &p, double target,
                              double m, bool fill_blocked, double dt)
{
    TBrake &v = parts.valve;
    if (p.cylinder > target) {
        v.Cylinder->AddFlow(
            -vent_flow_to_limit(p.cylinder, 0.0, 0.05 * v.CylinderOrifice * m, target, 0.1) * dt);
    } else if (p.cylinder < target && !fill_blocked) {
        const double d =
            fill_flow_to_limit(p.aux, p.cylinder, 0.05 * v.CylinderOrifice, target, 0.1) * dt;
        v.Cylinder->AddFlow(d);
        v.AuxReservoir->AddFlow(-d);
    }
}

// Control and auxiliary charging from the intermediate chamber and the pipe flow; returns the
// flow into the pipe.
inline double ed_charging(ed_valve_parts &parts, const ed_pressures &p, double pipe, double dt)
{
    TBrake &v = parts.valve;
    // the same orifices as the intermediate chamber's exchanges, seen from the other side
    double d = -p.from_control * dt;
    parts.control.AddFlow(d);
    v.ValveChamber->AddFlow(-0.02 * d);
    double z = 0.98 * d;

    d = -p.from_aux * dt;
    v.AuxReservoir->AddFlow(d);
    v.ValveChamber->AddFlow(-0.02 * d);
    z += 0.98 * d;

    const double flow = orifice_flow(pipe, p.valve, 0.005) * dt;
    v.ValveChamber->AddFlow(-flow);
    return flow - z;
}

inline void ed_apply(ed_valve_parts &parts)
{
    TBrake &v = parts.valve;
    v.ValveChamber->Apply();
    v.Cylinder->Apply();
    v.AuxReservoir->Apply();
    parts.control.Apply();
    parts.intermediate.Apply();
    parts.impulse.Apply();
}
