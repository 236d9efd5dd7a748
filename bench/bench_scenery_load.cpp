// Scenery loading against tokenizing the same generated files: tracks, triangle nodes and memory cells over nine files.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "bench/bench_world.h"
#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"
#include "gfx/null_renderer.h"
#include "scene/rail_profiles.h"
#include "scene/world_region.h"
#include "simulation/state_controller.h"
#include "simulation/world_teardown.h"
#include "tests/support/generated_scenery.h"

namespace {

constexpr std::size_t scenery_bytes = 8 * (3600u << 10); // with the main file about 30 MB in all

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
        bytes = test_support::write_generated_scenery(root, "bench", scenery_bytes);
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

// The fastest iteration of the first row. Both rows compare their fastest iterations: on a shared
// machine other work only ever adds time, so the fastest is the least disturbed.
double tokenize_seconds = 0.0;

std::size_t tokenize_once()
{
    std::size_t tokens = 0;
    cParser parser("bench.scn", cParser::source_kind::file, "scenery/", true);
    for (auto token = parser.next_token(); !token.empty(); token = parser.next_token()) {
        ++tokens;
    }
    return tokens;
}

void BM_tokenize_scenery(benchmark::State &state)
{
    auto const &generated = scenery();
    prepare_settings();
    // one pass first, untimed: the files were just written and their pages may still be settling
    benchmark::DoNotOptimize(tokenize_once());
    std::size_t tokens = 0;
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        auto const start = bench::clock::now();
        tokens += tokenize_once();
        fastest = std::min(fastest, bench::seconds_since(start));
    }
    tokenize_seconds = fastest;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * generated.bytes));
    state.counters["tokens"] = static_cast<double>(tokens / state.iterations());
}

void BM_load_scenery(benchmark::State &state)
{
    auto const &generated = scenery();
    prepare_settings();
    auto &controller = simulation::global_state();
    controller.serializer.progress = [](float, float) {};
    // Argument 1: the heap keeps what a teardown freed, as a process that has run for a while does,
    // so that the load is not timed with the kernel handing out fresh pages.
    bool const warm = state.range(0) != 0;
    if (warm) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    double fastest = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        auto const start = bench::clock::now();
        auto loading = controller.load_begin("bench.scn");
        while (controller.load_continue(loading)) {
        }
        fastest = std::min(fastest, bench::seconds_since(start));
        state.PauseTiming();
        loading.reset();
        bench::tear_down_world();
        state.ResumeTiming();
    }
    if (warm) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * generated.bytes));
    if (tokenize_seconds > 0.0) {
        state.counters["load_over_tokenize"] = fastest / tokenize_seconds;
    }
}

} // namespace

BENCHMARK(BM_tokenize_scenery)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_load_scenery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

BENCHMARK_MAIN();
