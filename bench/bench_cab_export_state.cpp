// The cab's screen state of the demo locomotive with 19 wagons, against copying a value set that holds the same keys and values.
#include <benchmark/benchmark.h>

#include "bench/bench_cab_export_fixture.h"
#include "bench/bench_timing.h"
#include "scripting/python_value_set.h"

namespace {

using bench_cab::fixture;

double baseline_seconds = 0.0; // per iteration, from the baseline row

void export_state_baseline(benchmark::State &state) {
    auto &world = fixture();
    python_value_set source;
    if (world.cab->ExportState(source) == nullptr) {
        std::abort();
    }
    auto const start = bench::clock::now();
    for (auto _ : state) {
        python_value_set copy(source);
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
    baseline_seconds = bench::seconds_per_iteration(start, state);
    state.counters["keys"] = static_cast<double>(source.floats.size() + source.ints.size() + source.bools.size() +
                                                 source.texts.size());
}

void export_state(benchmark::State &state) {
    auto &world = fixture();
    auto const start = bench::clock::now();
    for (auto _ : state) {
        python_value_set values;
        benchmark::DoNotOptimize(world.cab->ExportState(values));
        benchmark::ClobberMemory();
    }
    double const seconds = bench::seconds_per_iteration(start, state);
    if (baseline_seconds > 0.0) {
        state.counters["export_over_copy"] = seconds / baseline_seconds;
    }
}

} // namespace

// the baseline first: the export's row divides by its time
BENCHMARK(export_state_baseline)->Name("export_state_baseline");
BENCHMARK(export_state)->Name("export_state");

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench_cab::free_fixture();
    return 0;
}
