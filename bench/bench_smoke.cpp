// The particle registry's frame over 100 saturated smoke sources of 500 particles, against a bare position loop.
#include <algorithm>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "core/settings.h"
#include "core/timer.h"
#include "simulation/particle_registry.h"

namespace {

// Times one update of the global particle registry against simply moving the same particles by
// velocity times frame time. Each row refills the registry with the same setup before its timed
// loop, so neither inherits what the other changed. The baseline leaves its fastest iteration in a
// shared variable that the update row divides by, so it has to run first.
constexpr int source_count = 100;
constexpr double frame = 1.0 / 60.0;

// Stays 0 until the baseline row has run; the update row then leaves out its ratio.
double bare_seconds = 0.0;

// Sources at their maximum count (spawn rate 250, opacity step -0.1: 500 each), so that every
// frame renews the faintest particles through the sort.
void fill_registry()
{
    auto &settings = global_settings();
    settings = sim_settings{};
    settings.debuglog = 0;
    settings.cosmetic_random_engine.seed(11u);
    auto &registry = simulation::particle_registry;
    registry.clear();
    smoke_source definition;
    definition.spawn_rate = 250.f;
    definition.initializer.max_inclination = 20.f;
    // The pointer leads into the global settings object, which the assignment above overwrites in
    // place, so it stays valid across refills.
    definition.opacity_change = {-0.1f, 0.f, 1.f, &settings.gfx_smoke_fidelity};
    definition.size_change = {0.2f, 0.5f, 4.f, nullptr};
    definition.max_particles = smoke_particle_limit(definition.spawn_rate, definition.opacity_change, 1.f);
    for (int index = 0; index < source_count; ++index) {
        auto &source = registry.sources().emplace_back(definition);
        // Integer division picks the row of a 10 by 10 grid: index 37 lands at x 140, z 60.
        source.offset = glm::dvec3(index % 10 * 20.0, 0.0, index / 10 * 20.0);
        // Every source starts at its limit, so the first timed frame already carries the full
        // load.
        source.particles.resize(source.max_particles);
        for (auto &particle : source.particles) {
            source.spawn(particle);
        }
    }
    timer_set_delta_override(frame);
}

void bare_position_loop(benchmark::State &state)
{
    fill_registry();
    auto &sources = simulation::particle_registry.sources();
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        auto const start = bench::clock::now();
        for (auto &source : sources) {
            for (auto &particle : source.particles) {
                particle.position += frame * glm::dvec3(particle.velocity);
            }
            benchmark::DoNotOptimize(source.particles.data());
        }
        benchmark::ClobberMemory();
        fastest = std::min(fastest, bench::seconds_since(start));
    }
    bare_seconds = fastest;
}

void registry_update(benchmark::State &state)
{
    fill_registry();
    double fastest = std::numeric_limits<double>::infinity();
    std::size_t particles = 0;
    for (auto _ : state) {
        auto const start = bench::clock::now();
        simulation::particle_registry.update();
        fastest = std::min(fastest, bench::seconds_since(start));
        // Reset each time, so the counter reports the last frame's particles and not a sum over
        // frames. Counting follows the time measurement and stays out of the ratio.
        particles = 0;
        for (auto const &source : simulation::particle_registry.sources()) {
            particles += source.particles.size();
        }
    }
    state.counters["particles"] = static_cast<double>(particles);
    if (bare_seconds > 0.0) {
        state.counters["update_over_bare"] = fastest / bare_seconds;
    }
    simulation::particle_registry.clear();
}

} // namespace

BENCHMARK(bare_position_loop)->Unit(benchmark::kMicrosecond);
BENCHMARK(registry_update)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
