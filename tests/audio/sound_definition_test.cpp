// Sound definitions: both reading forms, the sample windows, the queued copy and the scenery sound export.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/openal_renderer.h"
#include "audio/sound_source.h"
#include "core/parser.h"
#include "core/utilities.h"
#include "scene/scene_node.h"
#include "scene/scratch_data.h"
#include "simulation/state_serializer.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/log_capture.h"

// Feeds definition text to sound_source and checks which files, sample windows and tuning values
// come out, then how sounds are copied and exported. A definition is either a block in braces with
// keywords or bare file names followed by numbers, chosen by kind and flags. Fetched files land in
// the process-wide bank, so their handles are turned back into paths for comparison. No device is
// opened: where a case needs a sound that counts as playing, sound_source_access writes the
// private play counts directly.
struct sound_source_access {
    static void count_everything(sound_source &sound, int count)
    {
        for (auto *part : {&sound.begin_, &sound.main_, &sound.end_}) {
            part->play_count = count;
        }
        for (auto &sample : sound.samples_) {
            sample.play_count = count;
        }
    }
};

namespace {

std::string path_of(buffer_handle handle)
{
    // Fits only handles from the process-wide bank, and only until TearDown shuts it down.
    return global_audio().buffer(handle).path;
}

struct window {
    int key;
    float lower;
    float upper;
};

// Keeps the order in which the sound stores its samples, so comparing the result also checks the
// sorting by key.
std::vector<window> windows(sound_source const &sound)
{
    std::vector<window> result;
    for (auto const &sample : sound.samples()) {
        result.push_back({sample.key, sample.lower_bound, sample.upper_bound});
    }
    return result;
}

void expect_windows(sound_source const &sound, std::vector<window> const &expected)
{
    auto const actual = windows(sound);
    // Guards the indexing below. It returns from this helper only; the calling case carries on
    // with its other checks.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(actual[index].key, expected[index].key) << index;
        EXPECT_FLOAT_EQ(actual[index].lower, expected[index].lower) << index;
        EXPECT_FLOAT_EQ(actual[index].upper, expected[index].upper) << index;
    }
}

// The line a sound exports, read back as the scenery reader reads a sound node.
std::unique_ptr<sound_source> read_back(sound_source const &sound)
{
    std::ostringstream out;
    sound.export_as_text(out);
    cParser input(out.str(), cParser::source_kind::text);
    // The words must be taken in the order of the export: the keyword, both ranges, the name and
    // the type. What remains, from the position to "endsound", is left for deserialize_sound.
    EXPECT_EQ(input.take_string(), "node");
    scene::node_header header;
    header.range_max = input.take_double();
    header.range_min = input.take_double();
    header.name = input.take_string(false);
    header.type = input.take_string();
    simulation::state_serializer serializer;
    scene::scratch_data scratch;
    auto read = serializer.deserialize_sound(input, scratch, header);
    EXPECT_EQ(input.take_string(), ""); // "endsound" was the last word
    return read;
}

// Every file the definitions name exists, in a scratch working directory.
class sound_definition : public ::testing::Test {
protected:
    // Names with a folder are given from the working directory, while bare names such as a.wav are
    // found under sounds/; both kinds of place are filled. The 64 frames only need to decode,
    // since nothing is played.
    void SetUp() override
    {
        for (char const *name : {"s/a.wav", "s/b.wav", "s/c.wav", "s/same.wav", "s/horn.wav", "sounds/station/bell.wav",
                                 "data/bell.wav", "sounds/a.wav", "sounds/b.wav", "sounds/c.wav", "sounds/d.wav", "sounds/e.wav",
                                 "sounds/m.wav", "sounds/s.wav", "sounds/x.wav"}) {
            audio_test::write_sound(scratch.path() / name, 64);
        }
    }
    // the files fetched here stay in the process's bank: the next case loads its own again
    void TearDown() override { global_audio().shut_down(); }
    test_support::scratch_directory scratch;
    // Takes scratch's path, so it has to follow scratch in the declaration order.
    test_support::working_directory working{scratch.path()};
};

// One row of the table below: the text is read with kind and flags into a fresh sound, which check
// then examines; what labels its failures.
struct definition_case {
    char const *what;
    std::string text; // a trailing word "next" must still be there afterwards
    int kind;
    int flags;
    std::function<void(sound_source &)> check;
};

TEST_F(sound_definition, reads_each_form_as_written)
{
    // Windows run from a sample's own key to the next key, and the last one ends at 100. A
    // cross-fade lowers the start of each later window by that percentage of the gap before it and
    // leaves the upper bounds alone: with keys 0, 50 and 100 and 20 %, the gap of 50 gives 10, so
    // the starts become 40 and 90 and two samples overlap between 40 and 50.
    definition_case const cases[] = {
        {"three samples, no cross-fade: the last window is empty",
         "{ sound50: s/b.wav sound0: s/a.wav sound100: s/c.wav } next", 0, 0,
         [](sound_source &sound) {
             expect_windows(sound, {{0, 0, 50}, {50, 50, 100}, {100, 100, 100}});
             // The text names key 50 first, so this also shows that each file stayed with its key
             // when the samples were sorted.
             EXPECT_EQ(path_of(sound.samples()[0].buffer), "s/a.wav");
             EXPECT_EQ(path_of(sound.samples()[2].buffer), "s/c.wav");
             EXPECT_TRUE(sound.uses_sample_set());
             EXPECT_FALSE(sound.empty());
         }},
        {"cross-fade 20 starts each later window a fifth of the gap early",
         "{ crossfade: 20 sound0: s/a.wav sound50: s/b.wav sound100: s/c.wav } next", 0, 0,
         [](sound_source &sound) { expect_windows(sound, {{0, 0, 50}, {50, 40, 100}, {100, 90, 100}}); }},
        {"a first key of 20 plays nothing below 20", "{ sound20: s/a.wav sound60: s/b.wav } next", 0, 0,
         [](sound_source &sound) { expect_windows(sound, {{20, 20, 60}, {60, 60, 100}}); }},
        {"a begin part naming the main file is dropped", "{ soundbegin: s/same.wav soundmain: S/Same.WAV } next", 0, 0,
         [](sound_source &sound) {
             // The names differ only in case and lead to the same file, which is enough for the
             // begin part to go.
             EXPECT_EQ(sound.begin_part().buffer, 0u);
             EXPECT_EQ(path_of(sound.main_part().buffer), "s/same.wav");
             EXPECT_FALSE(sound.uses_sample_set());
         }},
        {"a bare name and 150 with flag 1 is the range", "s/horn.wav 150 next", 0, 1,
         [](sound_source &sound) {
             EXPECT_EQ(sound.get_range(), 150.f);
             EXPECT_EQ(path_of(sound.main_part().buffer), "s/horn.wav");
         }},
        {"without a number the range stays", "s/horn.wav", 0, 1, [](sound_source &sound) { EXPECT_EQ(sound.get_range(), 80.f); }},
        {"pitch variation 0 is exactly 1", "{ pitchvariation: 0 soundmain: s/a.wav } next", 0, 0,
         [](sound_source &sound) { EXPECT_EQ(sound.pitch_variation(), 1.f); }},
        {"pitch variation 1 draws within half either way", "{ pitchvariation: 1 } next", 0, 0,
         [](sound_source &sound) {
             EXPECT_GE(sound.pitch_variation(), 0.5f);
             EXPECT_LE(sound.pitch_variation(), 1.5f);
             EXPECT_NE(sound.pitch_variation(), 1.f);
             // The block names no file: tuning values alone do not make a sound.
             EXPECT_TRUE(sound.empty());
         }},
        {"an unknown placement word keeps the placement", "{ placement: cabin } next", 0, 0,
         [](sound_source &sound) { EXPECT_EQ(sound.placement, sound_placement::engine); }},
        {"a known one replaces it", "{ placement: external } next", 0, 0,
         [](sound_source &sound) { EXPECT_EQ(sound.placement, sound_placement::external); }},
        {"a scenery sound read back keeps range, name, file and place", "sounds/station/Bell.wav next", 0, 0,
         [](sound_source &sound) {
             // The space in the name forces quotes in the export; without them the reader would
             // take two words.
             sound.name = "platform bell";
             sound.range(512.5f);
             // A stream's default of six significant digits would print 1234.57, and the position
             // read back below would no longer be equal.
             sound.offset(1234.567f, 2.f, -3.25f);
             std::ostringstream first;
             sound.export_as_text(first);
             // The leading sounds/ is dropped, since a name is looked up there anyway.
             EXPECT_EQ(first.str(), "node 512.5 0 \"platform bell\" sound 1234.567 2 -3.25 station/bell.wav endsound\n");
             auto const read = read_back(sound);
             EXPECT_EQ(read->get_range(), 512.5f);
             EXPECT_EQ(read->name, "platform bell");
             EXPECT_EQ(read->get_offset(), sound.get_offset());
             // The original was made with the engine placement, which the export does not carry; a
             // scenery sound is always read as external.
             EXPECT_EQ(read->placement, sound_placement::external);
             // Exporting the copy must give the same text, so repeated saving and loading does not
             // drift.
             std::ostringstream again;
             read->export_as_text(again);
             EXPECT_EQ(again.str(), first.str());
         }},
        {"a file outside the sounds folder is exported whole", "data/bell.wav next", 0, 0,
         [](sound_source &sound) {
             sound.name = "b";
             // The name is a single word and is written without quotes; the range of 80 is the one
             // the sound was constructed with.
             std::ostringstream out;
             sound.export_as_text(out);
             EXPECT_EQ(out.str(), "node 80 0 b sound 0 0 0 data/bell.wav endsound\n");
         }},
    };
    for (auto const &each : cases) {
        SCOPED_TRACE(each.what);
        // Engine and 80 are known starting values, so the rows that say something stays can tell
        // it from a value that was read.
        sound_source sound(sound_placement::engine, 80.f);
        cParser input(each.text, cParser::source_kind::text);
        sound.deserialize(input, each.kind, each.flags);
        EXPECT_TRUE(input.auto_clear_enabled());
        // Reading must stop right after the definition: one word too many would swallow "next". At
        // the end of the input the parser returns an empty string.
        EXPECT_EQ(input.take_string(), ends_with(each.text, " next") ? "next" : "");
        each.check(sound);
    }
}

TEST_F(sound_definition, bare_form_reads_three_parts_and_the_numbers_its_flags_ask_for)
{
    sound_source sound(sound_placement::general, 50.f);
    // Comma, semicolon and space all separate the words.
    cParser input("B.wav,m.wav;e.wav 30 2 0.5 3 0.25 next", cParser::source_kind::text);
    // Kind 1 reads three file names. Flag 1 then takes the range (30), flag 2 the amplitude factor
    // and offset (2 and 0.5) and flag 4 the frequency pair (3 and 0.25), in this order whatever
    // the flags.
    sound.deserialize(input, 1, 1 | 2 | 4);
    EXPECT_EQ(path_of(sound.begin_part().buffer), "sounds/b.wav");
    EXPECT_EQ(path_of(sound.main_part().buffer), "sounds/m.wav");
    EXPECT_EQ(path_of(sound.end_part().buffer), "sounds/e.wav");
    EXPECT_TRUE(sound.has_begin_and_end());
    EXPECT_EQ(sound.get_range(), 30.f);
    EXPECT_EQ(sound.amplitude_factor, 2.f);
    EXPECT_EQ(sound.amplitude_offset, 0.5f);
    EXPECT_EQ(sound.frequency_factor, 3.f);
    EXPECT_EQ(sound.frequency_offset, 0.25f);
    EXPECT_EQ(input.take_string(), "next");

    // Flag 4 alone skips the range and the amplitude pair; kind 2 reads no file.
    sound_source tuned(sound_placement::general, 50.f);
    // With the earlier flags absent, the first number goes straight to the frequency factor;
    // nothing in the text holds a place for the skipped values.
    tuned.deserialize_text("4 0.5", 2, 4);
    EXPECT_TRUE(tuned.empty());
    EXPECT_EQ(tuned.get_range(), 50.f);
    EXPECT_EQ(tuned.amplitude_factor, 1.f);
    EXPECT_EQ(tuned.frequency_factor, 4.f);
    EXPECT_EQ(tuned.frequency_offset, 0.5f);
}

TEST_F(sound_definition, block_entries_set_their_fields_and_skip_unknown_keywords)
{
    sound_source sound(sound_placement::general, 50.f);
    sound.deserialize_text("{ soundset: a.wav|M.wav|c.wav soundproofing: [1, -1, 0.25, 2, 0, 1] "
                           "offset: [1 2 3] startoffset: 2 crossfade: 150 range: 30 "
                           "amplitudefactor: 2 amplitudeoffset: 0.5 frequencyfactor: 3 frequencyoffset: 0.25 "
                           "volume: 7 sound: x.wav }",
                           0);
    // The three names of a soundset, split at the bars, become the begin, main and end parts.
    EXPECT_EQ(path_of(sound.begin_part().buffer), "sounds/a.wav");
    EXPECT_EQ(path_of(sound.main_part().buffer), "sounds/m.wav");
    EXPECT_EQ(path_of(sound.end_part().buffer), "sounds/c.wav");
    EXPECT_TRUE(sound.soundproofing_set);
    // The stored values are not all those written: 0.25 becomes 0.5 and 2 is limited to 1, while
    // -1, 0 and 1 stay.
    EXPECT_EQ(sound.soundproofing, (std::array<float, 6>{1.f, -1.f, 0.5f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(sound.get_offset(), glm::vec3(1.f, 2.f, 3.f));
    // Written as 2 and limited to 1; the cross-fade of 150 below is limited to 100 in the same
    // way.
    EXPECT_EQ(sound.start_offset, 1.f);
    EXPECT_EQ(sound.crossfade(), 100);
    // "volume:" and its "7" are skipped as two keywords; "sound:" has no key and reads no file
    EXPECT_EQ(sound.get_range(), 30.f);
    EXPECT_EQ(sound.amplitude_factor, 2.f);
    EXPECT_EQ(sound.amplitude_offset, 0.5f);
    EXPECT_EQ(sound.frequency_factor, 3.f);
    EXPECT_EQ(sound.frequency_offset, 0.25f);
    EXPECT_TRUE(sound.samples().empty());

    test_support::log_capture log;
    sound_source partial(sound_placement::general, 50.f);
    // Two names fill the begin and main parts. The absent third is still looked up as an empty
    // name, which leaves the end part without a buffer and one line in the log.
    partial.deserialize_text("{ soundset: a.wav|b.wav }", 0);
    EXPECT_EQ(path_of(partial.main_part().buffer), "sounds/b.wav");
    EXPECT_EQ(partial.end_part().buffer, 0u);
    EXPECT_EQ(log.count("Bad file: failed to locate audio file \"\""), 1u);
}

TEST_F(sound_definition, a_key_that_is_no_int_skips_its_entry)
{
    test_support::log_capture log;
    sound_source sound(sound_placement::general, 50.f);
    // "sound-:" has no digits and 99999999999 does not fit an int. Such an entry is dropped
    // together with its value, so the keyword after it is still read as a keyword.
    EXPECT_NO_THROW(sound.deserialize_text("{ sound-: a.wav sound99999999999: b.wav sound10: c.wav sound-5: d.wav "
                                           "pitch-: 3 pitch10: 1.5 pitch-5: 0 pitch7: 2 }",
                                           0));
    // Only keys -5 and 10 remain, in ascending order although 10 was written first. "pitch7:"
    // matches no sample and creates none.
    ASSERT_EQ(sound.samples().size(), 2u);
    EXPECT_EQ(sound.samples()[0].key, -5);
    EXPECT_EQ(sound.samples()[0].base_pitch, 1.f); // a pitch of 0 gives 1
    // The key itself may be negative, but the window is limited at 0.
    EXPECT_EQ(sound.samples()[0].lower_bound, 0.f);
    EXPECT_EQ(path_of(sound.samples()[1].buffer), "sounds/c.wav");
    EXPECT_EQ(sound.samples()[1].base_pitch, 1.5f);
    EXPECT_EQ(log.count_starting("sound: bad key in \"sound-:\""), 1u);
    EXPECT_EQ(log.count_starting("sound: bad key in \"sound99999999999:\""), 1u);
    EXPECT_EQ(log.count_starting("sound: bad key in \"pitch-:\""), 1u);
}

TEST_F(sound_definition, a_queued_copy_plays_nothing_yet_while_an_assigned_copy_keeps_the_counts)
{
    sound_source original(sound_placement::internal, 20.f);
    original.deserialize_text("{ soundbegin: b.wav soundmain: m.wav soundend: e.wav sound0: s.wav }", 0);
    original.name = "radio";
    // Marks each part and sample as playing twice, without a renderer.
    sound_source_access::count_everything(original, 2);

    sound_source assigned;
    assigned = original;
    // Plain assignment copies the counts, and is_playing follows them although the copy was never
    // started.
    EXPECT_TRUE(assigned.is_playing());
    EXPECT_EQ(assigned.main_part().play_count, 2);
    EXPECT_EQ(assigned.samples().at(0).play_count, 2);
    EXPECT_EQ(assigned.name, "radio");
    EXPECT_EQ(assigned.get_range(), 20.f);

    sound_source queued(sound_placement::general, 7.5f);
    // Takes over the buffers but starts with all counts at 0; otherwise the queued sound would
    // pass for playing before its turn.
    queued.copy_sounds(original);
    EXPECT_FALSE(queued.is_playing());
    for (auto const *part : {&queued.begin_part(), &queued.main_part(), &queued.end_part()}) {
        EXPECT_EQ(part->play_count, 0);
    }
    EXPECT_EQ(queued.samples().at(0).play_count, 0);
    // The handles are equal, so both sounds share one bank entry and no file is loaded again.
    EXPECT_EQ(queued.main_part().buffer, original.main_part().buffer);
    EXPECT_EQ(queued.end_part().buffer, original.end_part().buffer);
    EXPECT_FALSE(queued.empty());
    // only the sounds come over
    EXPECT_EQ(queued.name, "");
    EXPECT_EQ(queued.get_range(), 7.5f);
    EXPECT_EQ(queued.placement, sound_placement::general);
}

TEST(sound_setters, gain_is_kept_within_0_to_2_and_pitch_is_not_clamped)
{
    sound_source sound;
    // The setter returns the sound, so the stored value can be read in the same expression: 2.5 is
    // cut to 2 and -1 raised to 0.
    EXPECT_EQ(sound.gain(2.5f).get_gain(), 2.f);
    EXPECT_EQ(sound.gain(-1.f).get_gain(), 0.f);
    EXPECT_EQ(sound.gain(0.75f).get_gain(), 0.75f);
}

} // namespace
