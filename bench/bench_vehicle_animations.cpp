// The vehicle animation step before drawing against the same sub-model setter and keyframe sampling
// calls made directly in a flat loop: 100 demo locomotives with wheels, doors, mirrors, pantographs
// and two keyframe entries each.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <benchmark/benchmark.h>

#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/anim2.h"
#include "resources/submodel.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

// The private step that runs the animations before drawing.
struct vehicle_animation_access {
    static void run(TDynamicObject &vehicle, double squared_distance) { vehicle.UpdateAnimations(squared_distance); }
};

namespace {

constexpr int vehicle_count = 100;

// The project tree: the first directory above the executable that holds the demo content.
std::filesystem::path source_tree()
{
    // On Linux this link names the running binary, so the search does not depend on the directory
    // the benchmark was started from. The loop below stops at the filesystem root without testing
    // it.
    auto directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (; !directory.empty() && directory != directory.root_path(); directory = directory.parent_path()) {
        if (std::filesystem::exists(directory / "content/dynamic/demo/demo_loco.mmd")) {
            return directory;
        }
    }
    std::abort();
}

// The demo locomotive read as vehicle creation does, with its keyframe entry doubled.
std::vector<std::unique_ptr<TDynamicObject>> &fleet()
{
    // Built on the first call and then shared by both benchmarks, which call this before their
    // timed loops, so loading is never measured. Each vehicle is held by pointer, so its address
    // stays the same while the list grows.
    static std::vector<std::unique_ptr<TDynamicObject>> vehicles = [] {
        // Relative names such as dynamic/demo/ resolve under content from here on, so this has to
        // come before LoadAppearance. The directory is not restored afterwards.
        std::filesystem::current_path(source_tree() / "content");
        clear_file_resolver_cache();
        global_settings().debuglog = 0;
        global_renderer() = std::make_unique<null_renderer>();
        std::vector<std::unique_ptr<TDynamicObject>> made;
        for (int i = 0; i < vehicle_count; ++i) {
            auto vehicle = std::make_unique<TDynamicObject>();
            vehicle->Name = "bench" + std::to_string(i);
            vehicle->BaseDir = "dynamic/demo/";
            vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "demo_loco", vehicle->Name, 1);
            auto &physics = *vehicle->Physics;
            physics.Category = 1;
            physics.L = 16.5;
            physics.H = 4.3;
            physics.W = 3.0;
            physics.DoorOpenMethod = 1;
            physics.Doors[0].Position = 0.3f;
            physics.Doors[1].Position = 0.6f;
            physics.OccupiedCab = 1;
            vehicle->LoadAppearance("demo_loco", "none");
            // Pins the amount of work per vehicle: ten animation records and one keyframe entry.
            // If the demo content changes, the run aborts instead of timing a different load.
            if (vehicle->KeyframeAnimations.size() != 1 || vehicle->Animations.size() != 10) {
                std::abort();
            }
            // Appending a vector's own element is allowed even when the vector reallocates. The
            // copy names the same sub-model and animation, so each vehicle samples the same
            // keyframes for two entries.
            vehicle->KeyframeAnimations.push_back(vehicle->KeyframeAnimations.front());
            vehicle->WheelAngles = {30.0, 40.0, 50.0};
            vehicle->WheelAngleRates = {3.0, 4.0, 5.0};
            vehicle->MirrorPositions = {0.5, 0.5};
            made.push_back(std::move(vehicle));
        }
        return made;
    }();
    return vehicles;
}

void animation_step(benchmark::State &state)
{
    auto &vehicles = fleet();
    for (auto _ : state) {
        for (auto &vehicle : vehicles) {
            vehicle_animation_access::run(*vehicle, 0.0);
        }
        // Makes the compiler treat the pass's writes to memory as observed, so it cannot drop them
        // as unused.
        benchmark::ClobberMemory();
    }
}

// The same calls, gathered once: each record's sub-models with the values its updater would pass.
struct flat_call {
    TSubModel *submodel;
    int kind; // 0 axis rotation with an extra transform, 1 offset, 2 axis rotation
    glm::vec3 axis;
    float value;
};

void flat_baseline(benchmark::State &state)
{
    auto &vehicles = fleet();
    std::vector<flat_call> calls;
    std::vector<TKeyframeAnimation const *> keyframes;
    for (auto &vehicle : vehicles) {
        for (auto const &record : vehicle->Animations) {
            // The updater's address tells what kind of record this is. A record with an updater
            // other than these four adds nothing to the baseline.
            if (record.Updater == &TDynamicObject::UpdateAxle) {
                calls.push_back({record.Submodel, 0, {1.f, 0.f, 0.f}, 40.f});
            } else if (record.Updater == &TDynamicObject::UpdateDoorSlide) {
                calls.push_back({record.Submodel, 1, {0.f, 0.f, 1.f}, 0.3f});
            } else if (record.Updater == &TDynamicObject::UpdateMirror) {
                calls.push_back({record.Submodel, 2, {0.f, 1.f, 0.f}, 45.f});
            } else if (record.Updater == &TDynamicObject::UpdatePantograph) {
                // A pantograph record spans several sub-models, so it can add one call per slot.
                // Empty slots are left out here, which spares the timed loop a null test.
                for (int slot = 0; slot < record.SlotCount(); ++slot) {
                    if (record.Slots[slot] != nullptr) {
                        calls.push_back({record.Slots[slot], 2, {-1.f, 0.f, 0.f}, 0.f});
                    }
                }
            }
        }
        for (auto const &entry : vehicle->KeyframeAnimations) {
            // These point into the vehicles' own vectors, so no keyframe entry may be added or
            // removed while the baseline runs.
            keyframes.push_back(&entry);
        }
    }
    for (auto _ : state) {
        // The address of the call list serves as one owner mark for the whole pass; it is the same
        // in every pass.
        global_settings().current_animation_owner = &calls;
        for (auto const &call : calls) {
            if (call.kind == 1) {
                // The axis scaled by the value gives the offset: (0, 0, 1) times 0.3 is (0, 0,
                // 0.3). An offset call then skips the rotation below.
                call.submodel->SetOffsetDouble(glm::dvec3(call.axis) * static_cast<double>(call.value));
                continue;
            }
            call.submodel->SetAxisRotation(call.axis, call.value);
            if (call.kind == 0) {
                // A new matrix is allocated for each axle call in each pass and replaces the
                // previous one, so the baseline's time includes that allocation.
                call.submodel->extra_transform = std::make_shared<glm::mat4>(
                    glm::rotate(glm::mat4(1.f), glm::radians(4.f), glm::vec3(1.f, 0.f, 0.f)));
            }
        }
        float const input[1]{0.3f};
        for (auto const *entry : keyframes) {
            // Sampled once here and again for the extra transform, so 100 vehicles with two
            // entries each make 400 samples per pass.
            entry->Submodel->SetMatrixAnimation(entry->Animation->Sample(input, 1));
            entry->Submodel->extra_transform = std::make_shared<glm::mat4>(entry->Animation->Sample(input, 1));
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(animation_step)->Name("vehicle_animations");
BENCHMARK(flat_baseline)->Name("vehicle_animations_baseline");

} // namespace

BENCHMARK_MAIN();
