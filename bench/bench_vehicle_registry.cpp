// The per-frame pass of the scenery models against a bare loop of the same arithmetic: 5,000 three-lamp
// signals blinking "lights 0.5 2.4 1", one frame number per pass, against one phase add and one fmod per
// lamp over 15,000 floats.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/file_resolver.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "gfx/null_renderer.h"
#include "resources/model_cache.h"
#include "vehicle/anim_model.h"

namespace {

constexpr int signal_count = 5000;
constexpr int lamps_per_signal = 3;
constexpr double frame_step = 0.02;

// A lamp pair of empty nodes.
std::string lamp_nodes(int index)
{
    std::string text;
    for (auto const *kind : {"Light_On0", "Light_Off0"}) {
        text += std::string("parent: none\ntype: transform\nname: ") + kind + std::to_string(index) +
                "\nanim: false\ndiffuse: 255 255 255\nselfillum: false\nmaxdistance: 1000\nmindistance: 0\n"
                "transform:\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n";
    }
    return text;
}

// The signals, read as the scenery reads a model node, in a scratch directory of their own.
std::vector<std::unique_ptr<TAnimModel>> &signals()
{
    static std::vector<std::unique_ptr<TAnimModel>> made = [] {
        auto const directory = std::filesystem::temp_directory_path() / "zq41-bench-signals";
        std::filesystem::create_directories(directory / "models");
        std::filesystem::current_path(directory);
        {
            std::ofstream model("models/bench_signal.t3d", std::ios::binary);
            for (int lamp = 0; lamp < lamps_per_signal; ++lamp) {
                model << lamp_nodes(lamp);
            }
        }
        clear_file_resolver_cache();
        global_settings().debuglog = 0;
        global_renderer() = std::make_unique<null_renderer>();
        std::vector<std::unique_ptr<TAnimModel>> list;
        for (int i = 0; i < signal_count; ++i) {
            scene::node_header header;
            header.name = "signal" + std::to_string(i);
            header.type = "model";
            auto model = std::make_unique<TAnimModel>(header);
            cParser parser("bench_signal.t3d none lights 0.5 2.4 1 endmodel", cParser::source_kind::text);
            model->Load(parser);
            if (model->LightsInUse != lamps_per_signal) {
                std::abort();
            }
            list.push_back(std::move(model));
        }
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(directory);
        return list;
    }();
    return made;
}

void BM_AnimModelAnimate(benchmark::State &state)
{
    auto &models = signals();
    timer_set_delta_override(frame_step);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        for (auto &model : models) {
            model->Animate(frame);
        }
        benchmark::ClobberMemory();
    }
    timer_set_delta_override(frame_clock::no_override);
    state.SetItemsProcessed(state.iterations() * signal_count * lamps_per_signal);
}
BENCHMARK(BM_AnimModelAnimate)->Unit(benchmark::kMicrosecond);

// Baseline: the blink phase alone, one add and one fmod per lamp.
void BM_AnimModelAnimateBareLoop(benchmark::State &state)
{
    std::vector<float> phases(static_cast<std::size_t>(signal_count * lamps_per_signal), 0.f);
    auto const step = static_cast<float>(frame_step);
    for (auto _ : state) {
        for (auto &phase : phases) {
            phase = std::fmod(phase + step, 2.5f);
        }
        benchmark::DoNotOptimize(phases.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * signal_count * lamps_per_signal);
}
BENCHMARK(BM_AnimModelAnimateBareLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
