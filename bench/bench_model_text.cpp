// Text model parsing (reading, smoothing, merging, tangents) against cParser tokenising the same file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "resources/model3d.h"

namespace {

// A rolling terrain of width x depth quads, two triangles each, all in one smoothing group.
std::string terrain_text(int triangles) {
    int const width = 250;
    // Two triangles per quad make 500 per row: 50000 gives 100 rows, 100000 gives 200. A count
    // that is no multiple of 500 rounds down and would fail the index check in read_text_model.
    int const depth = triangles / (2 * width);
    std::string text = "parent: none type: mesh name: terrain anim: false ambient: 255 255 255 diffuse: 255 255 255 "
                       "specular: 0 0 0 selfillum: false wire: false wirewidth: 1 opacity: 100 map: none "
                       "maxdistance: 1000 mindistance: 0 transform: 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                       "numverts: " +
                       std::to_string(width * depth * 6) + "\n";
    // For the sizes used a triangle's line takes at most 77 characters, two plus three corners of
    // up to 25, so 90 leaves room for the header and the appends don't reallocate.
    text.reserve(static_cast<std::size_t>(triangles) * 90);
    // The height depends on the grid point alone, so triangles that share a corner write the same
    // position for it. Point (1, 1) gives 20 % 17 = 3, so 0.15.
    auto height = [](int x, int y) { return static_cast<double>((x * 7 + y * 13) % 17) * 0.05; };
    char line[160];
    auto corner = [&](int x, int y) {
        std::snprintf(line, sizeof line, " %d %d %.2f %.3f %.3f", x, y, height(x, y), x / 250.0, y / 250.0);
        text += line;
    };
    for (int y = 0; y < depth; ++y) {
        for (int x = 0; x < width; ++x) {
            text += "1";
            corner(x, y), corner(x + 1, y), corner(x + 1, y + 1);
            text += "\n1";
            corner(x, y), corner(x + 1, y + 1), corner(x, y + 1);
            text += "\n";
        }
    }
    return text;
}

// The generated files live in a scratch directory that is the working directory.
class bench_files {
public:
    bench_files() {
        // mkdtemp replaces the X's in place, so the path must be a mutable string and is stored
        // only afterwards. The files go by bare name, hence the abort if the directory can't be
        // entered.
        auto pattern = (std::filesystem::temp_directory_path() / "zq41-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
            std::abort();
        }
        directory = pattern;
        clear_file_resolver_cache();
        global_settings().debuglog = 0;
        global_renderer() = renderer_registry::make_renderer("null");
        for (int triangles : {50000, 100000}) {
            std::ofstream(name(triangles), std::ios::binary) << terrain_text(triangles);
        }
    }
    ~bench_files() {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    static std::string name(int triangles) { return "terrain" + std::to_string(triangles) + ".t3d"; }

private:
    std::string directory;
};

// Built on the first call, which both benchmarks make before their timed loop, so writing the
// files isn't measured.
bench_files &files() {
    static bench_files instance;
    return instance;
}

void tokenise_only(benchmark::State &state) {
    files();
    auto const name = bench_files::name(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        cParser parser(name);
        std::size_t tokens = 0;
        while (parser.fetch_tokens(1, false)) {
            std::string token;
            parser.pop_string(token);
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
}

void read_text_model(benchmark::State &state) {
    files();
    auto const name = bench_files::name(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TModel3d model;
        model.ReadTextModel(name, false);
        benchmark::DoNotOptimize(model.total_vertex_count);
        // Three indices per triangle: 50000 must give 150000. Indices are checked because merging
        // can lower the vertex count.
        if (model.total_index_count != state.range(0) * 3) {
            state.SkipWithError("the terrain lost triangles");
        }
    }
}

} // namespace

// The argument picks the file by name, so it must be a size that the bench_files constructor
// writes.
BENCHMARK(tokenise_only)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(read_text_model)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
