// The automatic driver's cost: the vehicle registry's step with and without the drivers of 100
// cruising trains, and one driver update without a decision against a bare loop of its clocks.
//
// Registry rows: 100 trains of the demo locomotive and two demo wagons on parallel straight tracks,
// started at 40 km/h through the real loader (not timed); one iteration is 10 s of simulated time in
// 0.01 s sub-steps. The baseline runs with every driver taken off its vehicle, the measured row
// with the drivers back on and driving under Obey_train; physics log and sound are off.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "application/application.h"
#include "bench/bench_timing.h"
#include "bench/bench_world.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "scene/rail_profiles.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "simulation/world_teardown.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int train_count = 100;
constexpr double sub_step = 0.01;
constexpr int steps_per_run = 1000; // 10 s

std::filesystem::path source_tree()
{
    auto directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (; !directory.empty() && directory != directory.root_path(); directory = directory.parent_path()) {
        if (std::filesystem::exists(directory / "content/dynamic/demo/demo_loco.fiz")) {
            return directory;
        }
    }
    std::abort();
}

// 100 straight tracks 5 m apart, each with one train at 40 km/h.
std::string parallel_lines()
{
    std::string text;
    for (int i = 0; i < train_count; ++i) {
        auto const x = std::to_string(5 * i);
        auto const track = "bench" + std::to_string(i);
        text += "node -1 0 " + track + " track normal 3000 1.435 0.15 25 20 0 flat vis rail 4 trackbed 0.2 1.8 0.9\n" +
                x + " 0 0 0  0 0 0  0 0 0  " + x + " 0 3000 0 0\nendtrack\n";
        text += "trainset t" + std::to_string(i) + " " + track + " 300 40\n";
        text += "node -1 0 loco" + std::to_string(i) + " dynamic demo demo_loco demo_loco 0 headdriver 39 0 enddynamic\n";
        for (int w = 0; w < 2; ++w) {
            text += "node -1 0 wagon" + std::to_string(i) + "_" + std::to_string(w) +
                    " dynamic demo demo_loco demo_wagon 0 nobody " + (w == 0 ? "39" : "0") + " 0 enddynamic\n";
        }
        text += "endtrainset\n";
    }
    return text;
}

class bench_tree {
public:
    bench_tree()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "zq41-bench-driver-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        auto const content = source_tree() / "content";
        for (auto const *folder : {"dynamic", "models", "sounds", "textures", "data"}) {
            std::filesystem::create_directory_symlink(content / folder, root / folder);
        }
        std::filesystem::create_directories(root / "scenery");
        std::ofstream(root / "scenery" / "bench_drivers.scn") << "time 12:00 endtime\n" << parallel_lines();
        std::filesystem::current_path(root);
        clear_file_resolver_cache();
    }
    ~bench_tree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

private:
    std::filesystem::path root;
};

void load_world()
{
    static bench_tree tree;
    global_settings().debuglog = 0;
    global_settings().file_binary_terrain = false;
    global_settings().soundenabled = false;
    physics_log = false;
    global_renderer() = std::make_unique<null_renderer>();
    bench::load_scenery("bench_drivers.scn");
    simulation_started = true;
}

void tear_down_world()
{
    simulation_started = false;
    bench::tear_down_world();
}

std::vector<TDynamicObject *> driven_vehicles()
{
    std::vector<TDynamicObject *> found;
    auto const &registry = simulation::vehicles();
    for (std::size_t i = 0; i < registry.size(); ++i) {
        if (auto *vehicle = registry.at(i); vehicle != nullptr && vehicle->Driver != nullptr) {
            found.push_back(vehicle);
        }
    }
    return found;
}

using bench::thread_seconds;

// Seconds of the fastest run of 10 simulated seconds, in the thread's own time.
double fastest_runs(benchmark::State &state)
{
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        auto const start = thread_seconds();
        for (int step = 0; step < steps_per_run; ++step) {
            simulation::vehicles().update(sub_step, 1);
        }
        fastest = std::min(fastest, thread_seconds() - start);
    }
    return fastest;
}

double baseline_seconds = 0.0;

void BM_driver_detached_registry(benchmark::State &state)
{
    load_world();
    std::vector<std::unique_ptr<TAutoDriver>> detached;
    for (auto *vehicle : driven_vehicles()) {
        detached.push_back(std::move(vehicle->Driver));
    }
    baseline_seconds = fastest_runs(state);
    state.counters["seconds_per_run"] = baseline_seconds;
    tear_down_world();
}

void BM_driver_attached_registry(benchmark::State &state)
{
    load_world();
    auto const vehicles = driven_vehicles();
    for (auto *vehicle : vehicles) {
        auto &driver = *vehicle->Driver;
        driver.HandleCommand("Obey_train", 0.0, 0.0, nullptr, 8);
        driver.HandleCommand("SetVelocity", 40.0, 40.0, nullptr, 8);
    }
    double const measured = fastest_runs(state);
    state.counters["seconds_per_run"] = measured;
    state.counters["drivers"] = static_cast<double>(vehicles.size());
    if (baseline_seconds > 0.0) {
        state.counters["driver_over_physics"] = (measured - baseline_seconds) / baseline_seconds;
    }
    tear_down_world();
}

// One update call that takes no decision: the reaction clock never gets there.
void BM_driver_update_without_decision(benchmark::State &state)
{
    TAutoDriver driver{true, nullptr, true};
    simulation_started = true;
    for (auto _ : state) {
        driver.reaction_clock = 0.0;
        driver.Update(0.01);
        benchmark::DoNotOptimize(driver.run_time);
    }
    simulation_started = false;
}

// Baseline: the clocks an update advances, as a bare loop.
void BM_driver_update_bare_clocks(benchmark::State &state)
{
    std::array<double, 12> clocks{};
    for (auto _ : state) {
        for (auto &clock : clocks) {
            clock += 0.01;
        }
        benchmark::DoNotOptimize(clocks.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_driver_detached_registry)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_driver_attached_registry)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_driver_update_without_decision);
BENCHMARK(BM_driver_update_bare_clocks);

BENCHMARK_MAIN();
