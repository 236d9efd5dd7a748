// The buffer bank without a device: the search order, keys, decoding errors, transcripts and the override table.
#include <string>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "audio/openal_renderer.h"
#include "audio/sound_decoder.h"
#include "audio/sound_overrides.h"
#include "core/parser.h"
#include "core/settings.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/log_capture.h"

namespace {

// Writes small sound files into a scratch working directory and fetches them by name from a
// buffer_bank that belongs to the case. No device is opened, so entries are decoded and registered
// but get no AL buffer. Handle 0 means failure, and a bank without sounds already has size 1,
// which is why the expected sizes are one above the number of files loaded. The last two cases
// need no files: they check the mix to mono and the override table directly.
class buffer_bank_files : public ::testing::Test {
protected:
    void write(std::string const &name, int frames = 16, int channels = 1,
               int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        audio_test::write_sound(scratch.path() / name, frames, channels, 44100, format);
    }
    // The cases change the data directory, the language and the sound switch in the process-wide
    // settings, which later cases would otherwise inherit.
    void TearDown() override { global_settings() = settings_before; }

    sim_settings const settings_before = global_settings();
    test_support::scratch_directory scratch;
    // Built from scratch's path, so it must be declared after scratch; members are destroyed in
    // reverse order, this one first.
    test_support::working_directory working{scratch.path()};
    buffer_bank bank;
};

TEST_F(buffer_bank_files, searches_the_vehicle_directory_the_name_and_sounds_with_ogg_first)
{
    write("sounds/horn.wav");
    write("sounds/horn.ogg", 16, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // The request is matched without regard to case or to its extension: asking for a WAV yields
    // the ogg file beside it.
    auto const horn = bank.fetch("Horn.WAV");
    ASSERT_NE(horn, 0u);
    EXPECT_EQ(bank[horn].path, "sounds/horn.ogg");
    EXPECT_EQ(bank.fetch("sounds/horn"), horn);
    // Both spellings led to one entry, so the file was loaded once.
    EXPECT_EQ(bank.size(), 2u);

    // a vehicle's own file first; a name without '/' is never tried in the working directory
    write("horn.flac", 16, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    write("dynamic/loco/horn.flac", 16, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    global_settings().data_directory = "dynamic/loco/";
    // The same name now has to give another file, so an earlier answer for "horn" must not be
    // reused without looking in the current data directory.
    auto const own = bank.fetch("horn");
    EXPECT_EQ(bank[own].path, "dynamic/loco/horn.flac");
    global_settings().data_directory = "dynamic/other/";
    // This directory has no horn, so the search falls through to sounds/ and returns the existing
    // entry, passing over the horn.flac in the working directory.
    EXPECT_EQ(bank.fetch("horn"), horn);
}

TEST_F(buffer_bank_files, reports_a_missing_file_at_every_request_and_refuses_names_outside_the_tree)
{
    test_support::log_capture log;
    EXPECT_EQ(bank.fetch("missing"), 0u);
    // A failure is not remembered: the second request searches and reports again.
    EXPECT_EQ(bank.fetch("missing"), 0u);
    EXPECT_EQ(log.count("Bad file: failed to locate audio file \"missing\""), 2u);
    write("inside.wav");
    // The last name would normalise to a file inside the tree and is refused all the same.
    for (char const *name : {"../inside.wav", "/tmp/inside.wav", "sounds/../inside"}) {
        log.clear();
        EXPECT_EQ(bank.fetch(name), 0u) << name;
        EXPECT_EQ(log.count_starting("Bad file: refused path outside the data tree"), 1u) << name;
    }
    EXPECT_EQ(bank.size(), 1u);
}

TEST_F(buffer_bank_files, a_file_that_cannot_be_decoded_gives_no_entry_and_its_error)
{
    scratch.write("sounds/text.wav", "this is no sound file at all\n");
    write("sounds/long.flac", 20000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    write("sounds/long.ogg", 200000, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    for (std::string const extension : {".flac", ".ogg"}) {
        auto const bytes = test_support::read_file(scratch.path() / ("sounds/long" + extension));
        // Half of the bytes leave a header that opens but too few samples behind it. The names
        // become cutflac.flac and cutogg.ogg, so each can be fetched without its extension.
        scratch.write("sounds/cut" + extension.substr(1) + extension, bytes.substr(0, bytes.size() / 2));
    }
    struct row {
        char const *name;
        char const *error;
    };
    for (auto const &r : {row{"text", "sound: sf_open failed"}, row{"cutflac", "sound: incomplete file"},
                          row{"cutogg", "sound: incomplete file"}}) {
        test_support::log_capture log;
        EXPECT_EQ(bank.fetch(r.name), 0u) << r.name;
        EXPECT_EQ(log.count(r.error), 1u) << r.name;
        // Neither the bank's size nor a lookup by path may show a trace of the failed file.
        EXPECT_EQ(bank.size(), 1u) << r.name;
        EXPECT_EQ(bank.find(std::string("sounds/") + r.name), 0u) << r.name;
    }
}

TEST_F(buffer_bank_files, without_a_context_the_entry_stays_without_buffer_and_keeps_its_transcript)
{
    // Two channels, to bring out the mono warning.
    write("sounds/ann.wav", 16, 2);
    scratch.write("sounds/ann-en.txt", "[00:01] Train to Lipno\r\n");
    global_settings().lang = "en";
    global_settings().soundenabled = true; // on, but no device was opened
    test_support::log_capture log;
    auto const handle = bank.fetch("ann");
    // A missing AL buffer does not make the fetch fail: the entry still carries path, rate and
    // transcript. The transcript comes from the file named after the sound and the language, with
    // its line ending untouched.
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(log.count("sound: loading file: sounds/ann.wav"), 1u);
    EXPECT_EQ(log.count("sound: warning: mixing multichannel file to mono"), 1u);
    EXPECT_EQ(log.count("sound: failed to create AL buffer: "), 1u);
    EXPECT_EQ(bank[handle].id, audio_buffer::no_buffer);
    EXPECT_EQ(bank[handle].rate, 44100);
    EXPECT_EQ(bank[handle].transcript, "[00:01] Train to Lipno\r\n");

    // with sound switched off no buffer is wanted: nothing is reported
    global_settings().soundenabled = false;
    write("sounds/quiet.wav");
    log.clear();
    auto const quiet = bank.fetch("quiet");
    EXPECT_EQ(bank[quiet].id, audio_buffer::no_buffer);
    EXPECT_EQ(log.count_starting("sound: failed to create AL buffer"), 0u);
}

// The mean of the channels is scaled by 32767 and rounded: 0.25 gives 8191.75, stored as 8192.
// Means beyond 1 either way saturate, and -1 gives -32767, so the range is symmetric. A mean that
// is not finite gives 0, not full volume.
TEST(sound_mix_down, averages_the_channels_into_saturated_16_bit_values)
{
    struct row {
        std::vector<float> frame;
        std::int16_t expected;
    };
    float const nan = std::nanf("");
    for (auto const &r : {row{{0.5f, -0.5f}, 0}, row{{-1.f}, -32767}, row{{1.f}, 32767}, row{{2.f, 2.f}, 32767},
                          row{{-4.f}, -32767}, row{{0.25f}, 8192}, row{{nan}, 0}, row{{INFINITY, 0.f}, 0}}) {
        EXPECT_EQ(mix_to_mono(r.frame.data(), static_cast<int>(r.frame.size())), r.expected) << r.frame[0];
    }
}

TEST(sound_overrides_file, one_token_key_with_its_case_and_the_first_line_of_a_key_wins)
{
    sound_override_table table;
    cParser input("weather.rainsound: { soundmain: rain-a }\n"
                  "weather.rainsound: rain-b\n"
                  "Horn\tsounds/Horn2\n",
                  cParser::source_kind::text);
    load_sound_overrides(table, input);
    EXPECT_EQ(table.size(), 2u);
    // The key keeps its colon, and the value is the rest of the line, braces included; the second
    // line with this key changed nothing.
    EXPECT_EQ(table.at("weather.rainsound:"), "{ soundmain: rain-a }");
    EXPECT_EQ(table.at("Horn"), "sounds/Horn2");
}

} // namespace
