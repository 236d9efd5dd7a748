// The cab's screen state of the demo locomotive with 19 wagons, against copying a value set that holds the same keys and values.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "cab/driver_cab.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "scripting/python_value_set.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"
#include "bench/track_line.h"

namespace {

constexpr int wagon_count = 19;
constexpr char const *demo_vehicles = "content/dynamic/demo";
constexpr int every_coupling = coupling::mechanical | coupling::pneumatic | coupling::control | coupling::power_line;

// The project tree: the first directory above the executable that holds the demo content.
std::filesystem::path source_tree() {
    auto directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (; !directory.empty() && directory != directory.root_path(); directory = directory.parent_path()) {
        if (std::filesystem::exists(directory / demo_vehicles / "demo_loco.fiz")) {
            return directory;
        }
    }
    std::abort();
}

struct bench_train {
    bench_track::network track;
    std::unique_ptr<TDriverCab> cab;
};
bench_train *made_world = nullptr; // the cab goes before the vehicles, the vehicles before the track

TDynamicObject *place(std::string const &name, std::string const &type, double offset, std::string const &driver) {
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    auto *raw = vehicle.get();
    if (!(raw->Init(name, "demo", "none", type, simulation::track_registry.find("line"), offset, driver, 0.0, "", 0.f,
                    "", false, "") > 0.0)) {
        std::abort();
    }
    simulation::vehicles().insert(std::move(vehicle), name);
    return raw;
}

bench_train &fixture() {
    static bench_train *made = [] {
        std::filesystem::current_path(source_tree() / "content");
        clear_file_resolver_cache();
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.soundenabled = false;
        global_renderer() = std::make_unique<null_renderer>();
        auto *world = made_world = new bench_train;
        world->track.add("line", "normal " + bench_track::body_head +
                                     bench_track::path_text({0.0, 0.0, 0.0}, {}, {}, {0.0, 0.0, 1000.0}, 0.0));
        world->track.bind();
        auto *loco = place("loco", "demo_loco", 600.0, "1");
        double offset = 600.0 - loco->Physics->L;
        TDynamicObject *last = loco;
        for (int n = 1; n <= wagon_count; ++n) {
            auto *wagon = place("wagon" + std::to_string(n), "demo_wagon", offset, "nobody");
            offset -= wagon->Physics->L;
            last->Couple(wagon, every_coupling);
            last = wagon;
        }
        loco->Physics->Battery = true;
        world->cab = std::make_unique<TDriverCab>();
        world->cab->BindVehicle(loco);
        world->cab->active_cab = 1;
        world->cab->UpdateInstruments(0.0);
        return world;
    }();
    return *made;
}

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
    if (made_world != nullptr) {
        made_world->cab.reset();
        simulation::vehicles().clear();
        delete made_world;
    }
    return 0;
}
