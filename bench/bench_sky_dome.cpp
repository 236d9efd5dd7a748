// Sky colours of the 770-vertex dome for a sun that moves every iteration, against a baseline that only
// normalises each vertex and evaluates the three sky distributions once.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

#include "bench/bench_timing.h"
#include "simulation/sky_dome.h"

namespace {

double distribution_seconds = 0.0; // per iteration of the baseline

// The sun 30 degrees up, its heading moved on by a small step every call.
glm::vec3 moving_sun(int step)
{
    float const heading = 0.001f * static_cast<float>(step);
    float const elevation = 0.5235988f;
    return {std::cos(elevation) * std::sin(heading), std::sin(elevation), -std::cos(elevation) * std::cos(heading)};
}

// One Perez distribution with turbidity-3 coefficients.
struct distribution {
    float a, b, c, d, e;
    float operator()(float cos_theta, float gamma) const
    {
        float const cos_gamma = std::cos(gamma);
        return (1.f + a * std::exp(b / cos_theta)) * (1.f + c * std::exp(d * gamma) + e * cos_gamma * cos_gamma);
    }
};

constexpr distribution luminance{-0.92687f, -0.43871f, 5.25707f, -2.21513f, 0.16939f};
constexpr distribution chroma_x{-0.31697f, -0.19872f, 0.21124f, -1.09114f, 0.03542f};
constexpr distribution chroma_y{-0.31085f, -0.27564f, 0.18647f, -1.78584f, 0.02015f};

void distribution_baseline(benchmark::State &state)
{
    sky_dome const dome(54);
    auto const &vertices = dome.vertices();
    std::vector<glm::vec3> values(vertices.size());
    int step = 0;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        glm::vec3 const sun = moving_sun(step++);
        for (std::size_t index = 0; index < vertices.size(); ++index) {
            glm::vec3 const d = glm::normalize(vertices[index]);
            float const gamma = std::acos(glm::clamp(glm::dot(d, sun), -1.f, 1.f));
            float const cos_theta = d.y < 0.05f ? 0.075f : d.y;
            values[index] = {luminance(cos_theta, gamma), chroma_x(cos_theta, gamma), chroma_y(cos_theta, gamma)};
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    distribution_seconds =
        bench::seconds_per_iteration(start, state);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vertices.size()));
}

void sky_colours(benchmark::State &state)
{
    sky_dome dome(54);
    int step = 0;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        dome.update(moving_sun(step++));
        benchmark::DoNotOptimize(dome.colours().data());
        benchmark::ClobberMemory();
    }
    double const seconds =
        bench::seconds_per_iteration(start, state);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dome.vertices().size()));
    if (distribution_seconds > 0.0) {
        state.counters["colours_over_distribution"] = seconds / distribution_seconds;
    }
}

} // namespace

BENCHMARK(distribution_baseline);
BENCHMARK(sky_colours);

BENCHMARK_MAIN();
