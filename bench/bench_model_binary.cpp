// Binary model loading from memory (packed and full vertices) against a memcpy of the same bytes.
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "resources/model3d.h"

namespace {

constexpr std::size_t vertex_count = 1'000'000;
constexpr std::size_t index_count = 1'500'000;

// One mesh of a million vertices, written by the model writer with the given options.
std::vector<std::byte> generated_file(int options) {
    auto &settings = global_settings();
    settings.debuglog = 0;
    settings.convertmodels = options;
    global_renderer() = renderer_registry::make_renderer("null");

    gfx::vertex_list vertices(vertex_count);
    for (std::size_t i = 0; i < vertex_count; ++i) {
        auto const f = static_cast<float>(i);
        vertices[i].position = {f * 0.001f, f * 0.002f, 1.f - f * 0.0005f};
        vertices[i].normal = {0.f, 0.6f, 0.8f};
        vertices[i].texture = {f * 0.01f, 1.f - f * 0.01f};
        vertices[i].tangent = {1.f, 0.f, 0.f, 1.f};
    }
    gfx::index_list indices(index_count);
    for (std::size_t i = 0; i < index_count; ++i) {
        indices[i] = static_cast<std::uint32_t>((i * 7919) % vertex_count);
    }
    auto const path = std::filesystem::temp_directory_path() /
                      ("zq41-bench-model-" + std::to_string(::getpid()) + "-" + std::to_string(options) + ".e3d");
    {
        TModel3d model;
        model.AddSubModelFromMesh("mesh", "none", vertices, indices);
        model.PrepareForUse();
        model.WriteBinaryModel(path.string());
    }
    std::ifstream file(path, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    std::vector<std::byte> result(bytes.size());
    std::memcpy(result.data(), bytes.data(), bytes.size());
    return result;
}

std::vector<std::byte> const &file_of(int options) {
    static std::vector<std::byte> const packed = generated_file(0);
    static std::vector<std::byte> const full = generated_file(8);
    return options == 8 ? full : packed;
}

// Second argument 1: freed memory stays in the heap, so each load writes into warm pages as the
// baseline does; 0: every load maps and faults in fresh pages (a vertex list is 48 MB).
void read_chunks(benchmark::State &state) {
    auto const &bytes = file_of(static_cast<int>(state.range(0)));
    std::span<std::byte const> const payload(bytes.data() + 8, bytes.size() - 8);
    bool const warm = state.range(1) != 0;
    if (warm) {
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // a fresh renderer each round, so that stored geometry doesn't pile up
        global_renderer() = renderer_registry::make_renderer("null");
        auto model = std::make_unique<TModel3d>();
        state.ResumeTiming();
        model->ReadE3dChunks(payload, false);
        benchmark::DoNotOptimize(model->root);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    if (warm) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    }
}

void copy_baseline(benchmark::State &state) {
    auto const &bytes = file_of(static_cast<int>(state.range(0)));
    std::vector<std::byte> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// First argument: the "convertmodels" option the file was written with (0: VNT1, 8: VNT2).
BENCHMARK(read_chunks)->ArgsProduct({{0, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(copy_baseline)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
