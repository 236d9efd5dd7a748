// Vehicle physics file reader against tokenising the same file into lines, on the demo
// locomotive and on a file with every section and full tables.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"
#include "physics/vehicle_physics.h"

namespace {

// The project tree: the first directory above the executable that holds the demo content.
std::filesystem::path source_tree() {
    auto directory = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (; !directory.empty() && directory != directory.root_path(); directory = directory.parent_path()) {
        if (std::filesystem::exists(directory / "content/dynamic/demo/demo_loco.fiz")) {
            return directory;
        }
    }
    std::abort();
}

// Both files under "dynamic/bench/" in a temporary working directory; log files off.
class bench_files {
public:
    bench_files() {
        auto const tree = source_tree();
        auto pattern = (std::filesystem::temp_directory_path() / "zq41-bench-fiz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        std::filesystem::create_directories(root_ / "dynamic/bench");
        std::filesystem::copy_file(tree / "content/dynamic/demo/demo_loco.fiz", root_ / "dynamic/bench/demo_loco.fiz");
        std::filesystem::copy_file(tree / "tests/physics/fixtures/full.fiz", root_ / "dynamic/bench/full.fiz");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        clear_file_resolver_cache();
        global_settings().debuglog = 0;
    }
    ~bench_files() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

bench_files &files() {
    static bench_files prepared;
    return prepared;
}

std::size_t tokenise_lines(std::string const &name) {
    cParser input(name, cParser::source_kind::file, "dynamic/bench/", true, {});
    std::size_t lines = 0;
    std::string line;
    while (input.fetch_tokens(1, false, "\n\r")) {
        input.pop_string(line);
        ++lines;
    }
    return lines;
}

template <typename Work>
double seconds(Work &&work) {
    auto const start = bench::clock::now();
    work();
    return bench::seconds_since(start);
}

// Rows (a) tokenising, (b) a fresh vehicle, (c) a fresh vehicle reading the file, each timed by
// its fastest run: on a shared machine the fastest is the least disturbed.
void fiz_file(benchmark::State &state, char const *type) {
    files();
    std::string const name = std::string(type) + ".fiz";
    double tokenise = std::numeric_limits<double>::infinity();
    double construct = tokenise;
    double read = tokenise;
    for (auto _ : state) {
        tokenise = std::min(tokenise, seconds([&] { benchmark::DoNotOptimize(tokenise_lines(name)); }));
        construct = std::min(construct, seconds([&] {
            auto vehicle = std::make_unique<TVehiclePhysics>(0.0, type, "bench", 1);
            benchmark::DoNotOptimize(vehicle.get());
        }));
        read = std::min(read, seconds([&] {
            auto vehicle = std::make_unique<TVehiclePhysics>(0.0, type, "bench", 1);
            if (!vehicle->ReadFizFile("dynamic/bench/")) {
                state.SkipWithError("the file did not open");
            }
            benchmark::DoNotOptimize(vehicle.get());
        }));
    }
    state.counters["tokenise_us"] = tokenise * 1e6;
    state.counters["vehicle_us"] = construct * 1e6;
    state.counters["read_us"] = read * 1e6;
    // target: at most 5
    state.counters["ratio"] = (read - construct) / tokenise;
}

BENCHMARK_CAPTURE(fiz_file, demo_loco, "demo_loco")->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK_CAPTURE(fiz_file, full, "full")->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
