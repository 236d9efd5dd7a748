// Binary model loading from memory (packed and full vertices) against copying the same bytes, into warm memory
// and into fresh storage of the vertex and index chunks' sizes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "resources/e3d_chunks.h"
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

// The data of every chunk with the given kind, after the main chunk's header.
std::vector<std::span<std::byte const>> chunks_of(std::vector<std::byte> const &bytes, std::uint32_t kind) {
    std::vector<std::span<std::byte const>> found;
    std::size_t at = e3d::header_size;
    while (bytes.size() - at >= e3d::header_size) {
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        std::memcpy(&id, bytes.data() + at, 4);
        std::memcpy(&length, bytes.data() + at + 4, 4);
        if (length < e3d::header_size || length > bytes.size() - at) {
            break;
        }
        if (e3d::kind_of(id) == kind) {
            found.emplace_back(bytes.data() + at + e3d::header_size, length - e3d::header_size);
        }
        at += length;
    }
    return found;
}

// Second argument 1 (an extra row): freed memory stays in the heap, so each load writes into warm pages;
// 0: the allocator as it is, every load faulting in fresh pages (a vertex list is 48 MB).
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

// What a load cannot avoid: fresh storage of the vertex and index lists' sizes in memory, every page of
// it faulted in by copying the file's chunk bytes into it (repeated where the chunk is the shorter, as a
// packed vertex chunk is).
void copy_fresh_baseline(benchmark::State &state) {
    auto const &bytes = file_of(static_cast<int>(state.range(0)));
    auto const vertices = chunks_of(bytes, e3d::vnt).front();
    auto const indices = chunks_of(bytes, e3d::idx).front();
    struct target {
        std::span<std::byte const> source;
        std::size_t size;
    };
    target const targets[] = {{vertices, vertex_count * sizeof(gfx::mesh_vertex)},
                              {indices, index_count * sizeof(std::uint32_t)}};
    for (auto _ : state) {
        for (auto const &[source, size] : targets) {
            auto storage = std::make_unique_for_overwrite<std::byte[]>(size);
            for (std::size_t at = 0; at < size; at += source.size()) {
                std::memcpy(storage.get() + at, source.data(), std::min(source.size(), size - at));
            }
            benchmark::DoNotOptimize(storage.get());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// Read each load row against copy_fresh_baseline of the same form.
BENCHMARK(read_chunks)->ArgsProduct({{0, 8}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(copy_baseline)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(copy_fresh_baseline)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
