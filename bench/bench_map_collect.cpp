// The map's list gathering of one frame (view volume, the 250,000 section slots with their switch branches, the
// occupied paths over the track registry) on a region of 4,000 outlined sections and 40,000 chained 100 m
// tracks, 400 of them occupied; against a bare loop over the same slots and registry.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "bench/track_line.h"
#include "core/settings.h"
#include "ui/map_drawing.h"
#include "ui/map_view.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int columns = 50; // sections per row, each crossed by ten tracks
constexpr int rows = 80;
constexpr int tracks_per_section = 10;
constexpr int occupied_every = 100; // 400 of 40,000

bool holds_tracks(scene::region_section const &section) {
    for (auto const &cell : section.cells) {
        if (!cell.tracks.empty()) {
            return true;
        }
    }
    return false;
}

struct map_world {
    bench_track::network net;
    TDynamicObject vehicle; // only its presence on a track is read
    glm::mat4 view{1.f};
    std::vector<std::pair<TTrack *, bool>> highlights;

    map_world() {
        global_settings().map_highlightdistance = 3000.f;
        std::uint32_t chunk = 1;
        for (int row = 0; row < rows; ++row) {
            double const z = (row - rows / 2) * 1000.0 + 500.0;
            for (int piece = 0; piece < columns * tracks_per_section; ++piece) {
                double const x = (piece - columns * tracks_per_section / 2) * 100.0;
                auto *track = net.add("r" + std::to_string(row) + "_" + std::to_string(piece),
                                      "normal " + bench_track::body_head +
                                          bench_track::path_text({x, 0.0, z}, {}, {}, {x + 100.0, 0.0, z}, 0.0));
                track->MapGeometry = {1, chunk++}; // a handle is all the gathering reads
            }
        }
        net.bind();
        for (std::size_t index = 0; index < net.pieces.size(); index += occupied_every) {
            net.pieces[index]->VehicleList.push_back(&vehicle);
        }
        // Only sections holding tracks get an outline, as after loading: a row's last end makes one
        // more, empty section past the row.
        for (auto &section : net.region.sections) {
            if (section && holds_tracks(*section)) {
                section->map_outline = {2, chunk++};
            }
        }
        ui::map_view whole;
        whole.zoom = 1.f / 40000.f; // 80 km across the square picture
        view = whole.matrix(1024, 1024, ui::north);
    }
    ~map_world() {
        for (auto *track : net.pieces) {
            track->VehicleList.clear();
        }
    }
};

map_world &shared() {
    static map_world world;
    return world;
}

double bare_seconds = 0.0;

void bare_slots_and_registry(benchmark::State &state) {
    auto &world = shared();
    auto const start = bench::clock::now();
    for (auto _ : state) {
        std::size_t counted = 0;
        for (auto const &section : world.net.region.sections) {
            counted += section ? 1 : 0;
        }
        for (std::size_t index = 0; index < simulation::track_registry.size(); ++index) {
            auto const *track = simulation::track_registry.at(index);
            counted += track != nullptr && !track->VehicleList.empty() ? 1 : 0;
        }
        benchmark::DoNotOptimize(counted);
    }
    bare_seconds = bench::seconds_per_iteration(start, state);
}

void map_collect(benchmark::State &state) {
    auto &world = shared();
    ui::map_chunk_lists lists;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        ui::collect_map_chunks(lists, world.view, world.net.region, simulation::track_registry, world.highlights);
        benchmark::DoNotOptimize(lists.paths.data());
    }
    double const seconds = bench::seconds_per_iteration(start, state);
    state.counters["sections"] = static_cast<double>(lists.sections.size());
    state.counters["occupied"] = static_cast<double>(lists.occupied.size());
    state.counters["paths"] = static_cast<double>(lists.paths.size());
    if (bare_seconds > 0.0) {
        state.counters["collect_over_bare"] = seconds / bare_seconds;
    }
}

} // namespace

BENCHMARK(bare_slots_and_registry)->Unit(benchmark::kMicrosecond);
BENCHMARK(map_collect)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
