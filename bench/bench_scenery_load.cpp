// Scenery loading against tokenizing the same generated files: tracks, triangle nodes and memory cells over nine files.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"
#include "gfx/null_renderer.h"
#include "scene/rail_profiles.h"
#include "scene/world_region.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"

namespace {

constexpr int include_count = 8;
constexpr std::size_t bytes_per_include = 3600u << 10; // with the main file about 30 MB in all

// Chained tracks along z, every fourth one curved, each named once; the chain starts at x.
void append_tracks(std::string &text, int file, int &serial, int count, double x, double &z)
{
    char line[512];
    for (int n = 0; n < count; ++n) {
        auto const i = serial++;
        bool const curved = i % 4 == 3;
        std::snprintf(line, sizeof line,
                      "node 1500 0 f%d_t%d track normal 100 1.435 0.15 25 20 0 flat vis rail 4 trackbed 0.2 1.8 0.9\n"
                      "  %.1f 0 %.1f 0  0 0 %s  0 0 %s  %.1f 0 %.1f 0 0\nendtrack\n",
                      file, i, x, z, curved ? "30" : "0", curved ? "-30" : "0", x, z + 100.0);
        text += line;
        z += 100.0;
    }
}

// One triangle list of 64 to 256 corners (whole triangles) scattered around a point.
void append_triangles(std::string &text, std::mt19937 &engine, double x, double z)
{
    auto const corners = 66 + 3 * static_cast<int>(engine() % 64);
    text += "node 1000 0 none triangles grass\n";
    char line[160];
    for (int i = 0; i < corners; ++i) {
        auto const dx = static_cast<double>(engine() % 2000) / 100.0;
        auto const dz = static_cast<double>(engine() % 2000) / 100.0;
        std::snprintf(line, sizeof line, "%.2f 0 %.2f 0 1 0 %.2f %.2f %s\n", x + dx, z + dz, dx / 20.0, dz / 20.0,
                      i + 1 == corners ? "endtri" : "end");
        text += line;
    }
}

void append_cell(std::string &text, int file, int index, double x, double z)
{
    char line[200];
    std::snprintf(line, sizeof line, "node -1 0 f%d_c%d memcell %.1f 0 %.1f text_%d 1 2 none endmemcell\n", file, index,
                  x, z, index);
    text += line;
}

std::string include_text(int file)
{
    std::mt19937 engine(static_cast<unsigned>(file) + 1);
    std::string text = "// generated scenery part " + std::to_string(file) + "\n";
    text.reserve(bytes_per_include + 8192);
    auto const x = -100000.0 + file * 25000.0;
    double z = -100000.0;
    int serial = 0;
    for (int block = 0; text.size() < bytes_per_include; ++block) {
        append_tracks(text, file, serial, 20, x, z);
        append_triangles(text, engine, x + 50.0, z - 1000.0);
        append_cell(text, file, block, x + 5.0, z);
        // the chain restarts before it leaves the region
        if (z > 200000.0) {
            z = -100000.0;
        }
    }
    return text;
}

// The generated tree in a temporary directory that is the working directory while the run lasts.
class generated_scenery {
public:
    generated_scenery()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "zq41-bench-scenery-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        std::filesystem::create_directories(root / "scenery/bench");
        std::string main = "// generated scenario\n";
        for (int file = 0; file < include_count; ++file) {
            auto const text = include_text(file);
            write("scenery/bench/part" + std::to_string(file) + ".inc", text);
            main += "include bench/part" + std::to_string(file) + ".inc end\n";
            bytes += text.size();
        }
        for (int i = 0; i < 1000; ++i) {
            append_cell(main, 99, i, 10.0 * i, 0.0);
        }
        write("scenery/bench.scn", main);
        bytes += main.size();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root);
        clear_file_resolver_cache();
    }
    ~generated_scenery()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    std::size_t bytes = 0;

private:
    void write(std::string const &relative, std::string const &text) const
    {
        std::ofstream output(root / relative, std::ios::binary);
        output << text;
    }

    std::filesystem::path root;
    std::filesystem::path previous;
};

generated_scenery &scenery()
{
    static generated_scenery generated;
    return generated;
}

void prepare_settings()
{
    static bool const prepared = [] {
        global_renderer() = std::make_unique<null_renderer>();
        return true;
    }();
    (void)prepared;
    auto &settings = global_settings();
    settings.debuglog = 0;
    settings.file_binary_terrain = false; // otherwise the second iteration reads the cache
    settings.loadtraction = true;
}

void tear_down_world()
{
    simulation::destroy_world_state();
    global_rail_profiles() = rail_profile_list{};
}

double tokenize_seconds = 0.0; // per iteration, from the first row

void BM_tokenize_scenery(benchmark::State &state)
{
    auto const &generated = scenery();
    prepare_settings();
    std::size_t tokens = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        cParser parser("bench.scn", cParser::source_kind::file, "scenery/", true);
        for (auto token = parser.next_token(); !token.empty(); token = parser.next_token()) {
            ++tokens;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    tokenize_seconds = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * generated.bytes));
    state.counters["tokens"] = static_cast<double>(tokens / state.iterations());
}

void BM_load_scenery(benchmark::State &state)
{
    auto const &generated = scenery();
    prepare_settings();
    auto &controller = simulation::global_state();
    controller.serializer.progress = [](float, float) {};
    double seconds = 0.0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        auto loading = controller.load_begin("bench.scn");
        while (controller.load_continue(loading)) {
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        loading.reset();
        tear_down_world();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * generated.bytes));
    if (tokenize_seconds > 0.0) {
        state.counters["load_over_tokenize"] = seconds / static_cast<double>(state.iterations()) / tokenize_seconds;
    }
}

} // namespace

BENCHMARK(BM_tokenize_scenery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_load_scenery)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
