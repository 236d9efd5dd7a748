// Audio test fixtures: generated sound files, and OpenAL Soft's null or wave back-end chosen before the first AL call.
#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "audio/openal_renderer.h"
#include "core/settings.h"
#include "tests/core/test_support.h"

namespace audio_test {

// Writes frames x channels samples of value(frame, channel) in the format (SF_FORMAT_WAV | SF_FORMAT_PCM_16 ...).
inline void write_sound(std::filesystem::path const &file, int frames, int channels = 1, int rate = 44100,
                        int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                        std::function<float(int, int)> const &value = [](int frame, int) {
                            return 0.5f * static_cast<float>(std::sin(frame * 0.0627));
                        })
{
    std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *out = sf_open(file.string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(static_cast<std::size_t>(frames) * channels);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            samples[static_cast<std::size_t>(frame) * channels + channel] = value(frame, channel);
        }
    }
    sf_writef_float(out, samples.data(), frames);
    sf_close(out);
}

// Which back-end and configuration this process gave OpenAL Soft, which reads them once.
inline std::string &chosen_backend()
{
    static std::string chosen;
    return chosen;
}

// A scratch working directory with sound on; the device opened on OpenAL Soft's back-end of the
// given configuration text. OpenAL Soft reads its configuration once per process, at its first
// device call: the cases of a run share the null back-end with no extra lines, and a case that
// needs another one runs in a process of its own (test_support::runs_in_own_process).
class device_fixture : public ::testing::Test {
protected:
    // backend: "null" or "wave"; config: extra lines of the configuration file. Before the first
    // device call of the process; a later call asking for another one fails the case.
    void use_backend(std::string const &backend, std::string const &config = "")
    {
        std::string const key = backend + "\n" + config;
        if (!chosen_backend().empty() && chosen_backend() != key) {
            GTEST_FAIL() << "OpenAL Soft already took another back-end in this process: give this case a "
                            "process of its own (test_support::runs_in_own_process)";
        }
        if (chosen_backend().empty()) {
            chosen_backend() = key;
            // read at the first device call, which comes within this case
            auto const conf = config_dir.path() / "alsoft.conf";
            std::ofstream(conf) << "[general]\n" << config << "\n[wave]\nfile = " << wave_file().string() << "\n";
            setenv("ALSOFT_DRIVERS", backend.c_str(), 1);
            setenv("ALSOFT_CONF", conf.string().c_str(), 1);
        }
    }
    void open_device(std::string const &backend, std::string const &config = "")
    {
        ASSERT_NO_FATAL_FAILURE(use_backend(backend, config));
        ASSERT_TRUE(global_audio().init());
    }
    static std::filesystem::path wave_file()
    {
        return std::filesystem::temp_directory_path() / ("zq41-audio-" + std::to_string(::getpid()) + ".wav");
    }

    void SetUp() override
    {
        global_audio().lean_out_view = false; // the driving mode's, as a new process has it
        global_settings().soundenabled = true;
        global_settings().camera = camera_state{};
        free_fly = false;
    }
    void TearDown() override
    {
        // the next case in this process starts the device afresh, as a new scenario run does,
        // and loads its own files again
        global_audio().shut_down();
        global_settings() = settings_before;
        free_fly = free_fly_before;
    }

    // A 1 s mono file (44 100 Hz) at the relative path.
    std::string sound_file(std::string const &relative, int frames = 44100)
    {
        write_sound(scratch.path() / relative, frames);
        return relative;
    }

    sim_settings const settings_before = global_settings();
    bool const free_fly_before = free_fly;
    test_support::scratch_directory config_dir;
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
};

} // namespace audio_test
