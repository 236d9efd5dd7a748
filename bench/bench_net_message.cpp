// Network framing: encoding and decoding a frame against a memcpy of the same bytes, in one run.
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_timing.h"
#include "core/settings.h"
#include "network/byte_streams.h"
#include "network/message.h"

namespace {

// Frames handled in each timed phase of one iteration, which spreads the cost of the two clock
// reads over 2000 frames.
constexpr int rounds = 2000;

// Spreads the commands over three recipient lists: 50 commands give lists of 17, 17 and 16, and
// five of them (0, 10, 20, 30, 40) carry a payload. With 0 commands the frame holds just its three
// times.
network::frame_info make_frame(int commands) {
    network::frame_info frame;
    frame.real_delta = 1.0 / 60.0;
    frame.delta = 0.01;
    frame.sync = 1234.5;
    for (int index = 0; index < commands; ++index) {
        command_packet packet;
        packet.command = 20 + index % 7;
        packet.action = 1;
        packet.param1 = index;
        packet.location = {1.f, 2.f, 3.f};
        if (index % 10 == 0) {
            packet.payload = "twenty-byte-payload!";
        }
        frame.commands[recipient_kind::vehicle | static_cast<command_recipient>(1 + index % 3)].push_back(packet);
    }
    return frame;
}

void run(benchmark::State &state, int commands) {
    global_settings().debuglog = 0;
    auto const frame = make_frame(commands);
    network::output_bytes encoder;
    network::write_frame(frame, encoder);
    // A copy of its own, because the encode phase clears and refills the encoder while decoding
    // and copying still need these bytes.
    std::vector<char> const bytes(encoder.bytes().begin(), encoder.bytes().end());
    std::vector<char> copy(bytes.size());
    network::frame_decoder decoder;
    double encode_s = 0.0, decode_s = 0.0, copy_s = 0.0;
    for (auto _ : state) {
        auto start = bench::clock::now();
        for (int round = 0; round < rounds; ++round) {
            // Without this each round would append to the frames before it.
            encoder.clear_bytes();
            network::write_frame(frame, encoder);
            benchmark::DoNotOptimize(encoder.bytes().data());
        }
        encode_s += bench::seconds_since(start);

        start = bench::clock::now();
        for (int round = 0; round < rounds; ++round) {
            // The header comes first because it gives the length of the body, which starts at byte
            // 8. The fixed-size span requires frame_header_size to equal that 8.
            auto const header = decoder.header(std::span<char const, network::frame_header_size>(bytes.data(), 8));
            auto result = decoder.body(std::span<char const>(bytes.data() + 8, header.length));
            benchmark::DoNotOptimize(result.item.get());
        }
        decode_s += bench::seconds_since(start);

        start = bench::clock::now();
        for (int round = 0; round < rounds; ++round) {
            std::memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
        copy_s += bench::seconds_since(start);
    }
    // All three sums cover the same number of frames, so they divide directly without a per-frame
    // step.
    state.counters["encode_over_memcpy"] = encode_s / copy_s;
    state.counters["decode_over_memcpy"] = decode_s / copy_s;
    // One frame here means one encode plus one decode. The copy time is left out, although the
    // benchmark's own time per iteration includes it.
    state.counters["frames_per_second"] =
        static_cast<double>(state.iterations()) * rounds / (encode_s + decode_s);
    state.counters["frame_bytes"] = static_cast<double>(bytes.size());
}

void BM_frame_without_commands(benchmark::State &state) { run(state, 0); }
void BM_frame_with_50_commands(benchmark::State &state) { run(state, 50); }

BENCHMARK(BM_frame_without_commands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_frame_with_50_commands)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
