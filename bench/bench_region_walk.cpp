// The per-frame walk of the region: the sound pass near the camera over 7 x 7 created sections, against a bare
// loop doing the same sphere test on the same 49 x 16 cells.
#include <vector>

#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "scene/world_region.h"

namespace {

constexpr float walk_radius = 2750.f;

struct walk_world {
    scene::world_region region;
    std::vector<scene::section_cell const *> cells;

    walk_world()
    {
        // The camera in the middle of section (250, 250): 2750 m spans 7 x 7 sections around it.
        global_settings().camera.position = {500.0, 2.0, 500.0};
        for (int row = -3; row <= 3; ++row) {
            for (int column = -3; column <= 3; ++column) {
                auto &section = region.section_at({500.0 + column * 1000.0, 0.0, 500.0 + row * 1000.0});
                for (auto const &cell : section.cells) {
                    cells.push_back(&cell);
                }
            }
        }
    }
};

walk_world &shared()
{
    static walk_world instance;
    return instance;
}

void sound_pass_near_camera(benchmark::State &state)
{
    auto &world = shared();
    for (auto _ : state) {
        world.region.refresh_sounds_near_camera();
        benchmark::DoNotOptimize(world.region.scratch_sections.data());
    }
}

void bare_cell_sphere_test(benchmark::State &state)
{
    auto &world = shared();
    auto const camera = global_settings().camera.position;
    for (auto _ : state) {
        int reached = 0;
        for (auto const *cell : world.cells) {
            glm::dvec3 const offset{cell->centre.x - camera.x, -camera.y, cell->centre.z - camera.z};
            auto const reach = static_cast<double>(walk_radius) + static_cast<double>(cell->radius);
            reached += reach * reach > offset.x * offset.x + offset.y * offset.y + offset.z * offset.z ? 1 : 0;
        }
        benchmark::DoNotOptimize(reached);
    }
}

} // namespace

BENCHMARK(sound_pass_near_camera);
BENCHMARK(bare_cell_sphere_test);

BENCHMARK_MAIN();
