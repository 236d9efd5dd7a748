// The vehicle registry's step and the scenery models' frame pass, each against a bare loop of the
// same work in the same run.
//
// Registry rows: generated rings (R 400), each with the demo locomotive and nine demo coaches at
// 80 km/h and two parked coaches 30 m apart. A row loads its own copy of the world through the real
// loader (not timed), so the registry and the bare loop of the physics and motion calls start from
// the same state.
//
// Scenery-model rows: 5,000 three-lamp signals blinking "lights 0.5 2.4 1", one frame number per
// pass, against one phase add and one fmod per lamp over 15,000 floats.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "bench/bench_world.h"
#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "scene/rail_profiles.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "simulation/world_teardown.h"
#include "tests/support/generated_rings.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int signal_count = 5000;
constexpr int lamps_per_signal = 3;
constexpr double frame_step = 0.02;

// A lamp pair of empty nodes.
std::string lamp_nodes(int index)
{
    std::string text;
    for (auto const *kind : {"Light_On0", "Light_Off0"}) {
        text += std::string("parent: none\ntype: transform\nname: ") + kind + std::to_string(index) +
                "\nanim: false\ndiffuse: 255 255 255\nselfillum: false\nmaxdistance: 1000\nmindistance: 0\n"
                "transform:\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n";
    }
    return text;
}

// The signals, read as the scenery reads a model node, in a scratch directory of their own.
std::vector<std::unique_ptr<TAnimModel>> &signals()
{
    static std::vector<std::unique_ptr<TAnimModel>> made = [] {
        auto const directory = std::filesystem::temp_directory_path() / "zq41-bench-signals";
        std::filesystem::create_directories(directory / "models");
        std::filesystem::current_path(directory);
        {
            std::ofstream model("models/bench_signal.t3d", std::ios::binary);
            for (int lamp = 0; lamp < lamps_per_signal; ++lamp) {
                model << lamp_nodes(lamp);
            }
        }
        clear_file_resolver_cache();
        global_settings().debuglog = 0;
        global_renderer() = std::make_unique<null_renderer>();
        std::vector<std::unique_ptr<TAnimModel>> list;
        for (int i = 0; i < signal_count; ++i) {
            scene::node_header header;
            header.name = "signal" + std::to_string(i);
            header.type = "model";
            auto model = std::make_unique<TAnimModel>(header);
            cParser parser("bench_signal.t3d none lights 0.5 2.4 1 endmodel", cParser::source_kind::text);
            model->Load(parser);
            if (model->LightsInUse != lamps_per_signal) {
                std::abort();
            }
            list.push_back(std::move(model));
        }
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(directory);
        return list;
    }();
    return made;
}

void BM_AnimModelAnimate(benchmark::State &state)
{
    auto &models = signals();
    timer_set_delta_override(frame_step);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (auto &model : models) {
            model->Animate(frame);
        }
        benchmark::ClobberMemory();
    }
    timer_set_delta_override(frame_clock::no_override);
    state.SetItemsProcessed(state.iterations() * signal_count * lamps_per_signal);
}
BENCHMARK(BM_AnimModelAnimate)->Unit(benchmark::kMicrosecond);

// Baseline: the blink phase alone, one add and one fmod per lamp.
void BM_AnimModelAnimateBareLoop(benchmark::State &state)
{
    std::vector<float> phases(static_cast<std::size_t>(signal_count * lamps_per_signal), 0.f);
    auto const step = static_cast<float>(frame_step);
    for (auto _ : state) {
        for (auto &phase : phases) {
            phase = std::fmod(phase + step, 2.5f);
        }
        benchmark::DoNotOptimize(phases.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * signal_count * lamps_per_signal);
}
BENCHMARK(BM_AnimModelAnimateBareLoop)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

constexpr double sub_step = 0.01;
constexpr int sub_steps = 2;

// The project tree: the first directory above the executable that holds the demo content.
std::filesystem::path source_tree()
{
    auto directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (; !directory.empty() && directory != directory.root_path(); directory = directory.parent_path()) {
        if (std::filesystem::exists(directory / "content/dynamic/demo/demo_coach.fiz")) {
            return directory;
        }
    }
    std::abort();
}

// A temporary data tree: the demo's vehicles, models and sounds linked in, the rings written per
// size; the working directory while the benchmark runs.
class ring_tree {
public:
    ring_tree()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "zq41-bench-rings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        auto const content = source_tree() / "content";
        for (auto const *folder : {"dynamic", "models", "sounds", "textures", "data"}) {
            std::filesystem::create_directory_symlink(content / folder, root / folder);
        }
        std::filesystem::current_path(root);
        clear_file_resolver_cache();
    }
    ~ring_tree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string scenery(int rings)
    {
        std::filesystem::current_path(root);
        clear_file_resolver_cache();
        auto const name = "rings" + std::to_string(rings);
        if (!std::filesystem::exists(root / "scenery" / (name + ".scn"))) {
            test_support::write_ring_scenery(root, name, rings);
        }
        return name + ".scn";
    }

private:
    std::filesystem::path root;
};

ring_tree &tree()
{
    static ring_tree made;
    return made;
}

void load_world(int rings)
{
    auto const file = tree().scenery(rings);
    global_settings().debuglog = 0;
    global_settings().file_binary_terrain = false;
    global_renderer() = std::make_unique<null_renderer>();
    bench::load_scenery(file);
}

std::vector<TDynamicObject *> world_vehicles()
{
    std::vector<TDynamicObject *> found;
    auto const &registry = simulation::vehicles();
    for (std::size_t i = 0; i < registry.size(); ++i) {
        if (auto *vehicle = registry.at(i); vehicle != nullptr && vehicle->Physics != nullptr) {
            found.push_back(vehicle);
        }
    }
    return found;
}

// The physics and motion of one step without the registry and the vehicle layer.
void bare_step(std::vector<TDynamicObject *> const &vehicles)
{
    for (auto *vehicle : vehicles) {
        auto &physics = *vehicle->Physics;
        glm::dvec3 const position{-vehicle->Position.x, vehicle->Position.z, vehicle->Position.y};
        glm::dvec3 const rotation{0.0, 0.0, vehicle->Heading};
        physics.ComputeResistanceCoefficients();
        for (int n = 1; n < sub_steps; ++n) {
            physics.EvaluateForces(sub_step);
            physics.StepMotionShort(sub_step, vehicle->TrackShape, vehicle->TrackParams, position, rotation);
        }
        physics.EvaluateForces(sub_step);
        auto const moved = physics.StepMotion(sub_step, sub_step, vehicle->TrackShape, vehicle->TrackParams,
                                              physics.WireParams, position, rotation);
        vehicle->Move(moved);
    }
}

// Nanoseconds per vehicle-step of the bare loop, by ring count, for the registry rows' ratio.
std::map<int, double> bare_ns;
// Nanoseconds per vehicle-step of the registry, by ring count.
std::map<int, double> registry_ns;

using bench::thread_seconds;

// Nanoseconds per vehicle-step of the fastest step, in the thread's own time: on a shared machine
// other work only ever adds time, so the fastest step is the least disturbed.
template <typename Step>
double timed_steps(benchmark::State &state, std::vector<TDynamicObject *> const &vehicles, Step const &step)
{
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        auto const start = thread_seconds();
        step();
        fastest = std::min(fastest, thread_seconds() - start);
    }
    auto const count = static_cast<double>(vehicles.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * count));
    auto const ns = count > 0.0 ? fastest * 1e9 / count : 0.0;
    state.counters["vehicles"] = count;
    state.counters["ns_per_vehicle_step"] = ns;
    // the world is what it should be: the trains still running at the end
    auto const running = std::count_if(vehicles.begin(), vehicles.end(), [](TDynamicObject const *vehicle) {
        return vehicle->OnTrack && std::abs(vehicle->Physics->Velocity) > 10.0;
    });
    state.counters["running"] = static_cast<double>(running);
    return ns;
}

void BM_bare_physics_loop(benchmark::State &state)
{
    auto const rings = static_cast<int>(state.range(0));
    load_world(rings);
    auto const vehicles = world_vehicles();
    // one step of the registry first, untimed: the track shape and parameters the physics reads
    simulation::vehicles().update(sub_step, sub_steps);
    bare_ns[rings] = timed_steps(state, vehicles, [&vehicles] { bare_step(vehicles); });
    bench::tear_down_world();
}

void BM_registry_update(benchmark::State &state)
{
    auto const rings = static_cast<int>(state.range(0));
    load_world(rings);
    auto const vehicles = world_vehicles();
    auto const ns = timed_steps(state, vehicles, [] { simulation::vehicles().update(sub_step, sub_steps); });
    registry_ns[rings] = ns;
    if (auto const bare = bare_ns.find(rings); bare != bare_ns.end() && bare->second > 0.0) {
        state.counters["registry_over_bare"] = ns / bare->second;
    }
    if (auto const smallest = registry_ns.find(25); smallest != registry_ns.end() && smallest->second > 0.0) {
        state.counters["per_vehicle_over_25_rings"] = ns / smallest->second;
    }
    bench::tear_down_world();
}

} // namespace

// About 300, 600 and 1200 vehicles; the bare rows run first, so each registry row has its baseline.
BENCHMARK(BM_bare_physics_loop)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_registry_update)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(200);

BENCHMARK_MAIN();
