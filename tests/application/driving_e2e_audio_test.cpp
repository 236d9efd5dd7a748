// End to end: the demo heard through OpenAL Soft's wave back-end, and the device paused with the simulation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <AL/al.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include "audio/openal_renderer.h"
#include "audio/sound_source.h"
#include "core/command_catalog.h"
#include "simulation/registries.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/support/own_process.h"

namespace {

// Runs the demo in process with OpenAL Soft steered through environment variables, and judges the
// sound from a recorded wave file or from live AL source state. A case calls hear_through first,
// because the configuration and the appended settings must be in place before the application
// starts. The recording cases then call run_the_demo, whose shut_down ends the recording, and only
// afterwards read_heard. The pause case records nothing: it takes the null back-end and compares
// the sample offset of one source over time.
class driving_e2e_audio : public test_support::driving_e2e_fixture {
protected:
    // Sound on, OpenAL Soft on the back-end; set before the run's first AL call. OpenAL Soft reads
    // its configuration once per process: each case runs in a process of its own
    // (test_support::runs_in_own_process), which has made no AL call before this.
    void hear_through(std::string const &backend, std::string const &extra_lines = "")
    {
        std::ofstream(config_file()) << "[general]\n[wave]\nfile = " << heard_file().string() << "\n";
        // The last argument, 1, replaces a value already in the environment, so a developer's own
        // OpenAL Soft setup can't redirect the case.
        setenv("ALSOFT_DRIVERS", backend.c_str(), 1);
        setenv("ALSOFT_CONF", config_file().c_str(), 1);
        // A recording left by an earlier process with the same id would otherwise be measured as
        // this run's sound.
        std::filesystem::remove(heard_file());
        // Append mode keeps the settings already in the file, and the leading newline ends a last
        // line that may lack one.
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app) << "\nsoundenabled yes\n" << extra_lines;
    }
    void TearDown() override
    {
        test_support::driving_e2e_fixture::TearDown();
        // Removing a file that doesn't exist only returns false, so this also suits the null
        // back-end, which writes no recording.
        std::filesystem::remove(config_file());
        std::filesystem::remove(heard_file());
    }
    static std::filesystem::path heard_file()
    {
        // The process id keeps test processes that run at the same time from sharing a recording;
        // the name stays the same for the whole process.
        return std::filesystem::temp_directory_path() / ("zq41-heard-" + std::to_string(::getpid()) + ".wav");
    }
    static std::filesystem::path config_file()
    {
        return std::filesystem::temp_directory_path() / ("zq41-heard-" + std::to_string(::getpid()) + ".conf");
    }
    static void post_named(char const *name)
    {
        glm::vec3 origin{0.f};
        global_command_bus().post(find_command_id(name), 0.0, 0.0, command_action::press, 0, origin);
    }
    // Runs 2 s of frames, quits and shuts down; the wave file is complete afterwards.
    void run_the_demo()
    {
        start({"-s", "demo.scn", "-v", "ghostview"});
        run_for(2.0);
        post_named("quitsimulation");
        // The predicate never holds, so this runs on until the application ends or the limit of 30
        // is reached; the next line tells the two apart.
        run_until([] { return false; }, 30);
        ASSERT_TRUE(ended);
        global_application().shut_down();
    }
    struct heard {
        double seconds = 0.0;
        float last_second_peak = 0.f;
    };
    heard read_heard() const
    {
        // libsndfile wants a zeroed info structure when it opens a file for reading.
        SF_INFO info{};
        SNDFILE *file = sf_open(heard_file().c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (file == nullptr || info.samplerate <= 0 || info.frames <= 0) {
            // A missing or empty recording gives 0 seconds, which fails the callers' check of the
            // length.
            return {};
        }
        std::vector<float> samples(static_cast<std::size_t>(info.frames) * info.channels);
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        heard result;
        result.seconds = static_cast<double>(info.frames) / info.samplerate;
        // Samples are interleaved, so one second is rate times channels. For 2 s of stereo at
        // 44100 Hz there are 176400 samples, last is 88200 and the scan starts at index 88200. A
        // recording under one second is scanned whole.
        std::size_t const last = std::min(samples.size(), static_cast<std::size_t>(info.samplerate) * info.channels);
        for (std::size_t index = samples.size() - last; index < samples.size(); ++index) {
            result.last_second_peak = std::max(result.last_second_peak, std::abs(samples[index]));
        }
        return result;
    }
    std::vector<std::string> ordered_lines(std::vector<std::string> const &wanted) const
    {
        std::vector<std::string> found;
        auto const lines = test_support::lines_of(log());
        auto line = lines.begin();
        for (auto const &part : wanted) {
            // The search resumes at the line found last, not after it, so two neighbouring parts
            // may match the same log line. It stops at the first part not found, and the caller's
            // comparison then shows how far the order held.
            line = std::find_if(line, lines.end(), [&part](std::string const &text) { return text.find(part) != std::string::npos; });
            if (line == lines.end()) {
                break;
            }
            found.push_back(part);
        }
        return found;
    }
};

TEST_F(driving_e2e_audio, the_demo_is_heard)
{
    if (test_support::runs_in_own_process()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(hear_through("wave"));
    ASSERT_NO_FATAL_FAILURE(run_the_demo());
    std::vector<std::string> const wanted = {"available audio devices:", "OpenAL Soft",
                                             "Audio Renderer: OpenAL Soft OpenAL Version: 1.1",
                                             "Supported extensions: ", "sound: loading file: sounds/station-ambience.wav",
                                             "Type: Sound - [loop]"};
    EXPECT_EQ(ordered_lines(wanted), wanted) << log();
    auto const text = log();
    EXPECT_EQ(test_support::occurrences(text, "sound: loading file: sounds/station-ambience.wav"), 1u);
    auto const extensions = text.find("Supported extensions: ");
    ASSERT_NE(extensions, std::string::npos);
    // Only the extensions line is searched, so the name elsewhere in the log doesn't count.
    EXPECT_NE(text.substr(extensions, text.find('\n', extensions) - extensions).find("ALC_SOFT_pause_device"),
              std::string::npos);
    for (char const *absent : {"sound: al error", "sound: negative sound playcount!!", "sound: warning: extension"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    EXPECT_TRUE(errors().empty() || (errors().size() == 1 && errors().front().empty()))
        << test_support::read_file(scratch.path() / "errors.txt");
    auto const sound = read_heard();
    EXPECT_GE(sound.seconds, 1.5);
    EXPECT_GE(sound.last_second_peak, 0.01f);
}

TEST_F(driving_e2e_audio, nothing_is_heard_at_volume_0)
{
    if (test_support::runs_in_own_process()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(hear_through("wave", "sound.volume 0\n"));
    ASSERT_NO_FATAL_FAILURE(run_the_demo());
    auto const sound = read_heard();
    // The length check proves that a recording was made; without it an empty result, whose peak is
    // 0, would pass as silence.
    EXPECT_GE(sound.seconds, 1.5);
    EXPECT_LT(sound.last_second_peak, 1e-4f);
}

TEST_F(driving_e2e_audio, pausing_the_simulation_pauses_the_device)
{
    if (test_support::runs_in_own_process()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(hear_through("null"));
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const *ambience = simulation::sound_registry.find("sta_ambience");
    ASSERT_NE(ambience, nullptr);
    // The name is looked up anew on each call, since the sound may have no AL source yet; 0 stands
    // for none.
    auto source_name = [ambience]() -> ALuint {
        for (auto const &source : global_audio().sources()) {
            if (source.controller == ambience && source.has_source()) {
                return source.id;
            }
        }
        return 0;
    };
    auto offset = [&source_name] {
        // A failed query leaves the value at -1, which can't pass for progress in the wait below.
        ALint value = -1;
        alGetSourcei(source_name(), AL_SAMPLE_OFFSET, &value);
        return value;
    };
    ASSERT_TRUE(run_until([&] { return source_name() != 0 && offset() > 0; }, 300)) << log();
    post_named("pausetoggle");
    ASSERT_TRUE(run_until([] { return global_settings().pause_flags != 0; }, 10));
    // The loop goes round again with the pause flag set before the offset is taken as the resting
    // point.
    run_until([] { return false; }, 1);
    ALint const paused_at = offset();
    run_until([] { return false; }, 20);
    ALint state = 0;
    alGetSourcei(source_name(), AL_SOURCE_STATE, &state);
    // The source still counts as playing while its offset stands still: the device is halted, not
    // the source, which would otherwise report AL_PAUSED.
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_EQ(offset(), paused_at);
    post_named("pausetoggle");
    // Any difference counts as progress, because a looping sound can wrap round to a smaller
    // offset.
    EXPECT_TRUE(run_until([&] { return offset() != paused_at; }, 300));
}

} // namespace
