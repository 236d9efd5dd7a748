// Free-end search of the region against a baseline that only locates the same points' sections and cells.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "scene/track.h"
#include "scene/world_region.h"

namespace {

// The lines run from x = -6250 to -6250 + 249 * 50 = 6200, and each covers z from -10000 to 10000.
constexpr int line_count = 250;
constexpr int pieces_per_line = 200; // 50,000 pieces of 100 m
constexpr double line_spacing = 50.0;
constexpr double piece_length = 100.0;

// Parallel lines of plain straights, every end registered in the region and none joined.
struct network {
    scene::world_region region;
    std::vector<std::unique_ptr<TTrack>> pieces;
    std::vector<glm::dvec3> end_points;

    network()
    {
        pieces.reserve(static_cast<std::size_t>(line_count) * pieces_per_line);
        for (int line = 0; line < line_count; ++line) {
            double const x = -6250.0 + line * line_spacing;
            for (int index = 0; index < pieces_per_line; ++index) {
                glm::dvec3 const start(x, 0.0, -10000.0 + index * piece_length);
                glm::dvec3 const end(x, 0.0, start.z + piece_length);
                scene::node_header header;
                header.type = "track";
                auto piece = std::make_unique<TTrack>(header);
                // Comes first because the next line initialises the Segment through its pointer.
                piece->CreateSegments();
                piece->Segment->InitStraight(start, end, 10.0, 0.0, 0.0);
                // The midpoint, set before the piece is registered: the first piece runs from z =
                // -10000 to -9900 and gets -9950.
                piece->location = (start + end) * 0.5;
                // The region gets a raw pointer while pieces keeps ownership. Moving the
                // unique_ptr into the vector below does not move the track, so the pointer stays
                // valid.
                region.add_track(piece.get());
                // Both ends are kept, 100,000 points in all. An inner joint appears twice: z =
                // -9900 ends the first piece of a line and starts the second.
                end_points.push_back(start);
                end_points.push_back(end);
                pieces.push_back(std::move(piece));
            }
        }
    }
};

network &shared_network()
{
    // Built on the first call, which both rows make before their loops, so registering 50,000
    // pieces is not timed.
    static network instance;
    return instance;
}

void find_track_end_at_every_end(benchmark::State &state)
{
    auto &net = shared_network();
    for (auto _ : state) {
        for (auto const &point : net.end_points) {
            auto const found = net.region.find_track_end(point, nullptr);
            benchmark::DoNotOptimize(found);
        }
    }
    // Counts points, not passes, so both rows report a rate per point and can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(net.end_points.size()));
}

// Baseline: the bounds test, the section index and the cell of each point, nothing more.
void locate_cell_of_every_end(benchmark::State &state)
{
    auto &net = shared_network();
    for (auto _ : state) {
        for (auto const &point : net.end_points) {
            bool const inside = scene::world_region::contains_point(point);
            auto const index = scene::world_region::section_index(point);
            auto *section = net.region.find_section(index);
            // The section is looked up even for a point outside, but a cell is taken only if the
            // point is inside and its section exists.
            auto *cell = (inside && section != nullptr) ? &section->cell_at(point) : nullptr;
            benchmark::DoNotOptimize(cell);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(net.end_points.size()));
}

} // namespace

BENCHMARK(locate_cell_of_every_end)->Unit(benchmark::kMillisecond);
BENCHMARK(find_track_end_at_every_end)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
