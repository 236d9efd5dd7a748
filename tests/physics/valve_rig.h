// The valve rig: one distributor valve on a prescribed brake-pipe pressure, stepped as the
// vehicle steps it, and the valve classes it can build by name.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "physics/brake.h"
#include "physics/brake_cv1.h"
#include "physics/brake_est.h"
#include "physics/brake_ke.h"
#include "physics/brake_nest3.h"
#include "physics/brake_westinghouse.h"
#include "physics/friction_materials.h"
#include "physics/pneumatics.h"

namespace valve_test {

constexpr double dt = 0.01;
constexpr double feed_pressure = 8.0;

// The reference valve: MaxBP 3.8, BCR 0.2, BCD 0.1, BCN 2, BVV from the parameter check's
// formula, material P10-Bg, delays G|P|R.
struct reference_valve {
    double max_bp = 3.8;
    double bcr = 0.2;
    double bcd = 0.1;
    int bcn = 2;
    double bvv = 0.2 * 0.2 * 0.1 * 2 * std::numbers::pi * (3.8 / (5.0 - 3.8)) * 1000.0;
    int delays = brake_delay::G | brake_delay::P | brake_delay::R;
    int material = friction_material::p10_bg;
    int n_axles = 4;
    int blocks_per_axle = 2;
};

template <class Valve>
std::unique_ptr<TBrake> construct(const reference_valve &r)
{
    return std::make_unique<Valve>(r.max_bp, r.bcr, r.bcd, r.bvv, r.bcn, r.delays, r.material,
                                   r.n_axles, r.blocks_per_axle);
}

// One valve class of the rig: how to build it and where its control (C) and impulse or
// reference (B) chambers are.
struct valve_kind {
    std::string name;      // also the golden file's stem
    bool reads_g;          // the step reads the G bit, so G gets its own trace
    bool feed_charged;     // the auxiliary is charged from the feed pipe (to 8 bar)
    std::function<std::unique_ptr<TBrake>(const reference_valve &)> make;
    std::function<const TReservoir *(const TBrake &)> control;
    std::function<const TReservoir *(const TBrake &)> impulse;
};

template <class Valve>
const TReservoir *control_of(const TBrake &valve)
{
    return static_cast<const Valve &>(valve).ControlRes.get();
}

template <class Valve>
const TReservoir *impulse_of(const TBrake &valve)
{
    return static_cast<const Valve &>(valve).ImpulseChamber.get();
}

inline const TReservoir *none(const TBrake &)
{
    return nullptr;
}

inline std::unique_ptr<TBrake> make_nest3(const reference_valve &r)
{
    auto valve = std::make_unique<TNESt3>(r.max_bp, r.bcr, r.bcd, r.bvv, r.bcn, r.delays,
                                          r.material, r.n_axles, r.blocks_per_axle);
    valve->SetUpFromType(0, "ESt3");
    return valve;
}

inline const std::vector<valve_kind> &valve_kinds()
{
    static const std::vector<valve_kind> kinds = {
        {"tbrake", false, false, construct<TBrake>, none, none},
        {"test", false, false, construct<TESt>, control_of<TESt>, none},
        {"test4r", false, false, construct<TESt4R>, control_of<TESt4R>, impulse_of<TESt4R>},
        {"tlst", true, true, construct<TLSt>, control_of<TLSt>, impulse_of<TLSt>},
        {"tested", true, true, construct<TEStED>, control_of<TEStED>, impulse_of<TEStED>},
        {"testep1", false, true, construct<TEStEP1>, control_of<TEStEP1>, impulse_of<TEStEP1>},
        {"testep2", false, true, construct<TEStEP2>, control_of<TEStEP2>, impulse_of<TEStEP2>},
        {"twest", false, false, construct<TWest>, none, none},
        {"tcv1", true, false, construct<TCV1>, control_of<TCV1>, none},
        {"tcv1l_tr", true, true, construct<TCV1L_TR>, control_of<TCV1L_TR>,
         impulse_of<TCV1L_TR>},
        {"tke", true, true, construct<TKE>, control_of<TKE>, impulse_of<TKE>},
        {"tnest3", true, false, make_nest3, control_of<TNESt3>, impulse_of<TNESt3>},
    };
    return kinds;
}

inline const valve_kind &kind_named(const std::string &name)
{
    for (const valve_kind &kind : valve_kinds())
        if (kind.name == name)
            return kind;
    throw std::invalid_argument("no valve kind " + name);
}

// The parameter check's set-up of a valve, then its initial pressures.
inline void set_up(TBrake &valve, const reference_valve &r, int mode, double cylinder = 0.0)
{
    valve.SetLoadData(0.0, r.max_bp, 0.0);
    valve.SetRapidFactor(1.0);
    valve.SetAntiSlipPressure(0.0);
    valve.SetRapidThreshold(55.0);
    valve.InitPressures(5.0, 5.0, 3.5, cylinder, mode);
}

// One valve stepped against a pipe held at a prescribed pressure (an infinite source or sink)
// and a feed pipe held at 8 bar.
struct valve_rig {
    std::unique_ptr<TBrake> valve;
    reference_valve ref;
    double speed = 0.0;
    long steps = 0;
    double pipe_flow = 0.0; // the returned flows summed since the last take_flow
    double main_flow = 0.0; // the feed pipe's flows summed

    valve_rig(const valve_kind &kind, int mode, const reference_valve &r = {})
        : valve(kind.make(r)), ref(r)
    {
        set_up(*valve, ref, mode);
    }

    double step(double pipe)
    {
        valve->SetLocalBrakePressure(0.0);
        valve->SetLoadMass(ref.max_bp);
        const double flow = valve->GetPipeFlow(pipe, dt, speed);
        main_flow += valve->GetMainPipeFlow(feed_pressure, dt);
        pipe_flow += flow;
        ++steps;
        return flow;
    }

    double take_flow()
    {
        const double flow = pipe_flow;
        pipe_flow = 0.0;
        return flow;
    }

    double time() const { return steps * dt; }
    double cylinder() const { return valve->BrakeCylinderPressure(); }
    double aux() const { return valve->AuxiliaryReservoirPressure(); }
};

// Pipe pressure programmes, as functions of the time since their start.
inline double ramp(double t, double t0, double t1, double p0, double p1)
{
    if (t <= t0)
        return p0;
    if (t >= t1)
        return p1;
    return p0 + (p1 - p0) * (t - t0) / (t1 - t0);
}

// 10 s at 5.0, service 5.0 -> 3.5 in 4 s held to 70 s, release -> 5.0 in 2 s, held 118 s.
inline double service_programme(double t)
{
    if (t < 70.0)
        return ramp(t, 10.0, 14.0, 5.0, 3.5);
    return ramp(t, 70.0, 72.0, 3.5, 5.0);
}
constexpr double service_length = 190.0;
constexpr double charge_length = 600.0;

// Steps of a duration, without the rounding drift of summing dt.
inline int steps_of(double seconds)
{
    return static_cast<int>(std::lround(seconds / dt));
}

} // namespace valve_test
