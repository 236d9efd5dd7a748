// The heaviest texture read: a 4096 x 4096 32-bit run-length TGA halved twice, against a memcpy of its pixels.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "resources/texture_readers.h"

namespace {

constexpr int side = 4096;
constexpr std::size_t decoded_bytes = std::size_t{side} * side * 4;

void put_u16(std::string &out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Top-left origin, so the rows are reversed too. Each row alternates a run packet of 16 equal
// pixels with a literal packet of 16 varied ones, like a photo with flat areas.
std::string run_length_tga() {
    std::string file;
    file.reserve(decoded_bytes / 2);
    file += std::string("\0\0\x0A", 3) + std::string(9, '\0');
    put_u16(file, side);
    put_u16(file, side);
    file.push_back(32);
    file.push_back(0x28);
    std::uint32_t seed = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; x += 32) {
            file.push_back(static_cast<char>(0x80 | 15));
            file.append(4, static_cast<char>((x + y) & 0xFF));
            file.push_back(15);
            for (int i = 0; i < 16 * 4; ++i) {
                seed = seed * 1664525u + 1013904223u;
                file.push_back(static_cast<char>(seed >> 24));
            }
        }
    }
    return file;
}

void read_run_length_tga_at_1024(benchmark::State &state) {
    global_settings().debuglog = 0;
    auto const file = run_length_tga();
    for (auto _ : state) {
        memory_byte_source source(file.data(), file.size());
        texture_data data;
        read_texture_data("bench", ".tga", source, 1024, data);
        benchmark::DoNotOptimize(data.pixels.data());
        if (data.width != 1024) {
            state.SkipWithError("the picture was not halved to 1024");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(decoded_bytes));
}

void baseline_memcpy_of_decoded_picture(benchmark::State &state) {
    std::vector<std::uint8_t> from(decoded_bytes, 0x40);
    std::vector<std::uint8_t> to(decoded_bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), decoded_bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(decoded_bytes));
}

} // namespace

BENCHMARK(baseline_memcpy_of_decoded_picture)->Unit(benchmark::kMillisecond);
BENCHMARK(read_run_length_tga_at_1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
