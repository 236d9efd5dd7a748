// GetPipeFlow of every distributor-valve class through a service application and release,
// against eight orifice_flow calls on the same pressures.
#include <array>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "physics/brake.h"
#include "physics/brake_cv1.h"
#include "physics/brake_est.h"
#include "physics/brake_ke.h"
#include "physics/brake_nest3.h"
#include "physics/brake_westinghouse.h"
#include "physics/pneumatics.h"

namespace {

// Measures one GetPipeFlow step for each valve class while the pipe pressure runs through a
// braking cycle. The factories in the class table build the valves, ready charges them, and the
// benchmark argument is an index into that table. For comparison, a second benchmark makes eight
// orifice_flow calls on pressures recorded beforehand from one valve over the same cycle.
constexpr double dt = 0.01;
constexpr double max_bp = 3.8;
// Comes to about 79.6; the formula needs max_bp below 5.0. The 0.2 and 0.1 are the same values the
// factories pass to the constructors.
const double bvv = 0.2 * 0.2 * 0.1 * 2 * std::numbers::pi * (max_bp / (5.0 - max_bp)) * 1000.0;

template <class Valve>
std::unique_ptr<TBrake> make()
{
    return std::make_unique<Valve>(max_bp, 0.2, 0.1, bvv, 2, 7, 2, 4, 2);
}

// Needs its own factory, because this class is also set up from a type name after construction.
std::unique_ptr<TBrake> make_nest3()
{
    auto valve = std::make_unique<TNESt3>(max_bp, 0.2, 0.1, bvv, 2, 7, 2, 4, 2);
    valve->SetUpFromType(0, "ESt3AL2");
    return valve;
}

// The position matters: it is the benchmark argument, and recorded() takes entry 1, so a new row
// above that one would change the reference pressures.
const std::vector<std::pair<std::string, std::function<std::unique_ptr<TBrake>()>>> classes = {
    {"TBrake", make<TBrake>},  {"TESt", make<TESt>},     {"TESt4R", make<TESt4R>},
    {"TLSt", make<TLSt>},      {"TEStED", make<TEStED>}, {"TEStEP1", make<TEStEP1>},
    {"TEStEP2", make<TEStEP2>}, {"TWest", make<TWest>},  {"TCV1", make<TCV1>},
    {"TCV1L_TR", make<TCV1L_TR>}, {"TKE", make<TKE>},    {"TNESt3", make_nest3},
};

// The pipe pressures of a 190 s cycle: 10 s charged, a 1.5 bar service, release.
const std::vector<double> &pipe_cycle()
{
    static const std::vector<double> cycle = [] {
        std::vector<double> p;
        // 19000 steps of 0.01 s. The ramps are linear: at 12 s the pressure is 5.0 - 1.5 * 2 / 4 =
        // 4.25, and at 71 s it is back at 3.5 + 1.5 * 1 / 2 = 4.25.
        for (int i = 0; i < 19000; ++i) {
            const double t = i * dt;
            if (t < 10.0)
                p.push_back(5.0);
            else if (t < 14.0)
                p.push_back(5.0 - 1.5 * (t - 10.0) / 4.0);
            else if (t < 70.0)
                p.push_back(3.5);
            else if (t < 72.0)
                p.push_back(3.5 + 1.5 * (t - 70.0) / 2.0);
            else
                p.push_back(5.0);
        }
        return p;
    }();
    return cycle;
}

// Returns a new valve each time, so no run inherits the pressures of another.
std::unique_ptr<TBrake> ready(std::size_t index)
{
    std::unique_ptr<TBrake> valve = classes[index].second();
    valve->SetLoadData(0.0, max_bp, 0.0);
    valve->SetRapidFactor(1.0);
    valve->SetRapidThreshold(55.0);
    valve->InitPressures(5.0, 5.0, 3.5, 0.0, 2);
    return valve;
}

void BM_GetPipeFlow(benchmark::State &state)
{
    const auto index = static_cast<std::size_t>(state.range(0));
    std::unique_ptr<TBrake> valve = ready(index);
    const std::vector<double> &pipe = pipe_cycle();
    std::size_t i = 0;
    for (auto _ : state) {
        // Set before each step and therefore part of the measured time.
        valve->SetLoadMass(max_bp);
        benchmark::DoNotOptimize(valve->GetPipeFlow(pipe[i], dt, 0.0));
        // The valve keeps its state when the cycle starts over; the pipe ends and begins at 5.0,
        // so the wrap adds no pressure jump.
        if (++i == pipe.size())
            i = 0;
    }
    state.SetLabel(classes[index].first);
}

// The pressures a valve meets in the same cycle, recorded once.
struct pressures {
    double pipe, valve, aux, cylinder;
};

const std::vector<pressures> &recorded()
{
    static const std::vector<pressures> record = [] {
        std::unique_ptr<TBrake> valve = ready(1);
        std::vector<pressures> r;
        for (double pp : pipe_cycle()) {
            valve->GetPipeFlow(pp, dt, 0.0);
            // Taken after the step, so each record pairs a pipe pressure with the chambers'
            // response to it.
            r.push_back({pp, valve->ValveChamberPressure(), valve->AuxiliaryReservoirPressure(),
                         valve->BrakeCylinderPressure()});
        }
        return r;
    }();
    return record;
}

void BM_EightOrificeFlows(benchmark::State &state)
{
    // Fetched before the loop, which keeps the recording run out of the measurement.
    const std::vector<pressures> &r = recorded();
    std::size_t i = 0;
    for (auto _ : state) {
        const pressures &p = r[i];
        // Every result goes into the sum handed to DoNotOptimize, so none of the eight calls can
        // be dropped as unused.
        double sum = orifice_flow(p.pipe, p.valve, 0.01);
        sum += orifice_flow(p.aux, p.valve, 0.02);
        sum += orifice_flow(p.valve, p.aux, 0.0015);
        sum += orifice_flow(p.aux, p.cylinder, 0.016);
        sum += orifice_flow(0.0, p.cylinder, 0.0058);
        sum += orifice_flow(p.cylinder, p.valve, 0.001);
        sum += orifice_flow(p.pipe, p.aux, 0.005);
        sum += orifice_flow(p.valve, 0.0, 0.1);
        benchmark::DoNotOptimize(sum);
        if (++i == r.size())
            i = 0;
    }
}

BENCHMARK(BM_EightOrificeFlows);
// DenseRange includes its last value, hence the minus one. The table is defined above in this same
// file and so is already filled when this registration runs.
BENCHMARK(BM_GetPipeFlow)->DenseRange(0, static_cast<int>(classes.size()) - 1);

} // namespace

BENCHMARK_MAIN();
