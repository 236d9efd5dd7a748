// Region load of a generated terrain: parsing and placing its text, loading its ".sbt" cache, and (baseline)
// reading the cache file's bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "core/file_resolver.h"
#include "core/parser.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "scene/scene_node.h"
#include "scene/shape_node.h"
#include "scene/world_region.h"
#include "scene/scratch_data.h"

namespace {

// 500 * 100 = 50,000 triangles, or 150,000 vertices, to parse in each iteration.
constexpr int node_count = 500;
constexpr int triangles_per_node = 100;
constexpr double extent = 4000.0;

// 500 triangle nodes of 100 triangles over 4 x 4 km, alternating two materials.
std::string terrain_text()
{
    std::ostringstream text;
    // The classic locale writes 0.5 with a point and no digit grouping, whatever the global locale
    // is, so the parser can read the numbers back.
    text.imbue(std::locale::classic());
    // A fixed seed gives the same terrain in every run, which keeps results comparable.
    std::uint32_t seed = 12345;
    auto const next = [&seed] {
        // The unsigned product wraps modulo 2^32 by design. The upper 24 bits divided by 2^24 then
        // give a value from 0 up to, but not including, 1.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int node = 0; node < node_count; ++node) {
        // A patch is 10 steps of 4 m = 40 m wide. Taking 40 off the range keeps its origin below
        // 1960, so its far edge stays inside 2000.
        double const x = -extent / 2 + next() * (extent - 40.0);
        double const z = -extent / 2 + next() * (extent - 40.0);
        text << "node 1000 0 none triangles " << (node % 2 == 0 ? "grass" : "gravel") << "\n";
        for (int t = 0; t < triangles_per_node; ++t) {
            // Lays the triangles out in a 10 x 10 grid: t = 37 is column 7, row 3, so it starts at
            // x + 28, z + 12.
            double const tx = x + (t % 10) * 4.0;
            double const tz = z + (t / 10) * 4.0;
            // Each vertex is position, normal and texture coordinates. "end" separates vertices
            // and triangles, and "endtri" closes the node after its last triangle.
            text << tx << " 0 " << tz << " 0 1 0 0 0 end " << tx + 4.0 << " 0.5 " << tz << " 0 1 0 1 0 end " << tx
                 << " 0.25 " << tz + 4.0 << " 0 1 0 0 1" << (t + 1 == triangles_per_node ? " endtri\n" : " end\n");
        }
    }
    return text.str();
}

struct environment {
    // The order matters: the working directory is set before the resolver's cache is cleared and
    // before any relative name is used, and a renderer is in place before shapes are added. The
    // closing save writes the file that the other two rows read.
    environment()
    {
        directory = std::filesystem::temp_directory_path() / "zq41-bench-region-cache";
        std::filesystem::create_directories(directory / "scenery");
        std::filesystem::current_path(directory);
        clear_file_resolver_cache();
        global_renderer() = std::make_unique<null_renderer>();
        text = terrain_text();
        scene::world_region region;
        place_text(region);
        region.save_binary_cache("bench.scn");
    }
    ~environment()
    {
        // With an error code, a failed removal is ignored instead of throwing out of a destructor
        // at exit.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    // Reads words until the parser returns an empty one. For "node 1000 0 none triangles grass"
    // the header takes 1000 and 0 as ranges, then the name and type; read_text continues from the
    // material.
    void place_text(scene::world_region &region) const
    {
        cParser parser(text, cParser::source_kind::text);
        scene::scratch_data scratch;
        for (auto word = parser.next_token(); !word.empty(); word = parser.next_token()) {
            if (word != "node") {
                continue;
            }
            scene::node_header header;
            header.range_max = parser.take_double();
            header.range_min = parser.take_double();
            header.name = parser.next_token();
            header.type = parser.next_token();
            region.add_shape(scene::shape_node::read_text(parser, header), scratch, true);
        }
    }

    std::filesystem::path directory;
    std::string text;
};

environment &shared()
{
    // Built by whichever row runs first, so the rows can run alone or in any order.
    static environment instance;
    return instance;
}

void parse_and_place_text(benchmark::State &state)
{
    auto &env = shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto region = std::make_unique<scene::world_region>();
        state.ResumeTiming();
        env.place_text(*region);
        benchmark::DoNotOptimize(region.get());
        state.PauseTiming();
        // Released while the clock is paused, so tearing down the region is not charged to
        // parsing.
        region.reset();
        state.ResumeTiming();
    }
}

void load_binary_cache(benchmark::State &state)
{
    // Called only for its side effects: the working directory and the saved cache.
    shared();
    for (auto _ : state) {
        // the fresh region and its later release are not part of the load
        state.PauseTiming();
        auto region = std::make_unique<scene::world_region>();
        state.ResumeTiming();
        bool const loaded = region->load_binary_cache("bench.scn");
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        region.reset();
        state.ResumeTiming();
    }
}

void read_cache_bytes(benchmark::State &state)
{
    shared();
    for (auto _ : state) {
        // Opening, sizing, allocating and reading are all inside the loop, so the row gives the
        // cost of getting the bytes before any of them is interpreted.
        std::ifstream file("scenery/bench.sbt", std::ios::binary);
        file.seekg(0, std::ios::end);
        std::string bytes(static_cast<std::size_t>(file.tellg()), '\0');
        file.seekg(0, std::ios::beg);
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}

} // namespace

BENCHMARK(parse_and_place_text)->Unit(benchmark::kMillisecond);
BENCHMARK(load_binary_cache)->Unit(benchmark::kMillisecond);
BENCHMARK(read_cache_bytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
