// One audio device update of N looping sounds in range on the null back-end, against a bare loop making
// the OpenAL calls every source needs per frame.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <AL/al.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include "audio/openal_renderer.h"
#include "audio/sound_source.h"
#include "bench/bench_timing.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "vehicle/dynamic_object.h"

namespace {

// Compares the engine's audio update with the plain OpenAL calls for the same number of sources.
// Both benchmarks share one device, opened on first use, and build a fresh scene of playing sounds
// before their clock starts. The bare loop leaves its time per iteration in this map, where the
// device benchmark looks it up by N to report a ratio, so the bare loop has to run first.
std::map<std::int64_t, double> bare_seconds; // per iteration, by N
std::filesystem::path scratch_directory;

void remove_scratch()
{
    // The error_code overload reports failure without throwing, which matters in an exit handler.
    std::error_code ignored;
    std::filesystem::remove_all(scratch_directory, ignored);
}

// A scratch working directory with one generated 1 s sound, and the device opened on the null back-end.
bool prepare_device()
{
    // The static runs the setup once; later calls get the same result, a failed one included.
    static bool const ready = [] {
        auto const directory = std::filesystem::temp_directory_path() / ("zq41-bench-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory / "sounds");
        scratch_directory = directory;
        std::atexit(remove_scratch);
        // The sound is written and later named by a relative path, so the working directory must
        // change first.
        std::filesystem::current_path(directory);
        clear_file_resolver_cache();
        std::ofstream("alsoft.conf") << "[general]\nsources = 512\n";
        // OpenAL Soft takes its driver and configuration from the environment, so both variables
        // are set before init opens the device.
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", (directory / "alsoft.conf").c_str(), 1);
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *out = sf_open("sounds/bench.wav", SFM_WRITE, &info);
        // 44100 samples at 44100 Hz make the one second; 0.05 radians per sample is a tone of
        // about 351 Hz.
        std::vector<float> samples(44100);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = 0.3f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
        }
        sf_writef_float(out, samples.data(), static_cast<sf_count_t>(samples.size()));
        // Closing completes the file before a sound is loaded from it.
        sf_close(out);
        auto &settings = global_settings();
        settings.debuglog = 0;
        settings.soundenabled = true;
        settings.sound_maxsources = 512;
        return global_audio().init();
    }();
    return ready;
}

// N looping sounds 5 to 45 m around the camera; every second one rides on the vehicle.
struct scene {
    explicit scene(int count)
    {
        for (int index = 0; index < count; ++index) {
            auto &sound = *sounds.emplace_back(std::make_unique<sound_source>(sound_placement::general, 50.f));
            sound.deserialize_text("sounds/bench.wav", 0);
            double const angle = 0.7 * index;
            // Index 0 lies at 5 m, 16 at 45 m, and 17 starts again at 5 m, while the angle keeps
            // growing.
            double const distance = 5.0 + 40.0 * (index % 17) / 16.0;
            glm::vec3 const offset(std::cos(angle) * distance, 0.0, std::sin(angle) * distance);
            sound.offset(offset);
            if (index % 2 == 1) {
                sound.owner = &vehicle;
            }
            sound.play(sound_flags::looping | sound_flags::exclusive);
        }
        // A first update outside the measured loops, after every sound has been told to play.
        global_audio().update(0.02);
    }
    // The camera 1 m and the vehicle 0.5 m per frame, both back and forth within 5 m.
    void move(int frame)
    {
        // A triangle wave with a period of 20 frames: 5 at step 0, -5 at step 10, 5 again at step
        // 20.
        auto wave = [](int step) { return static_cast<double>(std::abs(step % 20 - 10) - 5); };
        global_settings().camera.position.x = wave(frame);
        vehicle.Position.z = 0.5 * wave(frame);
    }
    // Declared before the sounds and so destroyed after them, since half of them point to it as
    // their owner.
    TDynamicObject vehicle;
    std::vector<std::unique_ptr<sound_source>> sounds;
};

void bare_source_loop(benchmark::State &state)
{
    if (!prepare_device()) {
        state.SkipWithError("no audio device");
        return;
    }
    scene const sounds(static_cast<int>(state.range(0)));
    std::vector<ALuint> names;
    for (auto const &source : global_audio().sources()) {
        names.push_back(source.id);
    }
    // These are extension functions, so their addresses are asked for at run time.
    auto const defer = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    auto const process = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
    float step = 0.f;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        // The position changes in each iteration, so the calls do not repeat the same value.
        step += 0.01f;
        for (ALuint const name : names) {
            ALint processed = 0;
            ALint playing = 0;
            alGetSourcei(name, AL_BUFFERS_PROCESSED, &processed);
            alGetSourcei(name, AL_SOURCE_STATE, &playing);
            alSource3f(name, AL_POSITION, step, 0.f, -10.f);
            alSource3f(name, AL_VELOCITY, 0.f, 0.f, 0.f);
            benchmark::DoNotOptimize(processed + playing);
        }
        // Applies the changes gathered in this round, then opens the next batch.
        process();
        defer();
    }
    bare_seconds[state.range(0)] =
        bench::seconds_per_iteration(start, state);
}

void device_update(benchmark::State &state)
{
    if (!prepare_device()) {
        state.SkipWithError("no audio device");
        return;
    }
    scene sounds(static_cast<int>(state.range(0)));
    int frame = 0;
    auto const start = bench::clock::now();
    for (auto _ : state) {
        sounds.move(frame++);
        global_audio().update(0.02);
    }
    double const seconds =
        bench::seconds_per_iteration(start, state);
    // Divided by the number of sounds asked for, not by the number of sources the device holds.
    state.counters["ns_per_source"] = seconds * 1e9 / static_cast<double>(state.range(0));
    state.counters["sources"] = static_cast<double>(global_audio().sources().size());
    // Without a bare run for the same N, as when a filter leaves it out, the ratio is not
    // reported.
    if (auto const bare = bare_seconds.find(state.range(0)); bare != bare_seconds.end() && bare->second > 0.0) {
        state.counters["update_over_bare"] = seconds / bare->second;
    }
}

} // namespace

// Registered ahead of device_update so that its times are there for the ratio.
BENCHMARK(bare_source_loop)->Arg(32)->Arg(256);
BENCHMARK(device_update)->Arg(32)->Arg(256);

BENCHMARK_MAIN();
