// Sound playback on the null back-end: play and stop requests, chains, sample sets, play counts, transcripts, soundproofing.
#include <chrono>
#include <cmath>
#include <thread>

#include <AL/al.h>
#include <gtest/gtest.h>

#include "audio/openal_renderer.h"
#include "audio/sound_source.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/log_capture.h"
#include "ui/subtitle_list.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace std::chrono_literals;

// Fixture for the tests below. It opens the null device, so mixing state can be read back through
// AL without any hardware, and it keeps alive the sounds that the tests hold by reference.
class sound_playback : public audio_test::device_fixture {
protected:
    void SetUp() override
    {
        device_fixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be checked
        // here before the device is opened.
        if (IsSkipped()) {
            return;
        }
        // A fatal failure in open_device would also return only from open_device; the macro
        // carries it on, so that SetUp stops as well.
        ASSERT_NO_FATAL_FAILURE(open_device("null"));
        for (char const *name : {"sounds/a.wav", "sounds/b.wav", "sounds/c.wav", "sounds/main.wav"}) {
            sound_file(name);
        }
        sound_file("sounds/begin.wav", 2205);
        sound_file("sounds/end.wav", 4410);
        sound_file("sounds/blip.wav", 8820);
        // The subtitle list is global and the transcript test counts its lines from zero, so
        // leftovers of an earlier test have to go.
        global_subtitles().lines.clear();
    }
    // Builds a sound from its text definition and places it 10 units along negative z. Tests about
    // distance call offset again afterwards. The result stays owned by the fixture.
    sound_source &make(std::string const &definition, float range = 50.f, int placement = sound_placement::general)
    {
        // Each sound has its own heap block, so references already handed out stay valid when the
        // vector grows, and so does the address that sources_of compares.
        auto &made = *sounds.emplace_back(std::make_unique<sound_source>(placement, range));
        made.deserialize_text(definition, 0);
        made.offset(0.f, 0.f, -10.f);
        return made;
    }
    // Advances the renderer by 0.02 s of its own time. It doesn't wait, so a buffer hardly plays
    // on between two bare calls.
    static void frame() { global_audio().update(0.02); }
    // Runs frames in real time until the condition holds, testing it after each frame, so a
    // condition that is already true still costs one frame. After two seconds it gives up with
    // false, and a sound that never ends fails its test instead of hanging it.
    static bool frames_until(std::function<bool()> const &condition)
    {
        auto const deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (condition()) {
                return true;
            }
            // Buffers play out in real time on the device's side; the pause lets them advance
            // without a busy loop.
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Finds the renderer's sources that belong to one sound by comparing the controller address.
    // The pointers refer to the renderer's own elements, so fetch them again once frames may have
    // added or removed sources.
    static std::vector<audio_source const *> sources_of(sound_source const &sound)
    {
        std::vector<audio_source const *> found;
        for (auto const &source : global_audio().sources()) {
            if (source.controller == &sound) {
                found.push_back(&source);
            }
        }
        return found;
    }
    static float get(audio_source const *source, ALenum what)
    {
        // A refused AL read leaves the variable untouched; starting from 0 makes such a read a
        // plain mismatch rather than a random value.
        float value = 0.f;
        alGetSourcef(source->id, what, &value);
        return value;
    }
    std::vector<std::unique_ptr<sound_source>> sounds;
};

constexpr int loop_exclusive = sound_flags::looping | sound_flags::exclusive;

// With a range of 100, a distance of 600 is out of reach and 400 is within it. The refused request
// still uses up the begin part, so the later one goes straight to the main part: a listener who
// comes closer hears a sound already under way.
TEST_F(sound_playback, a_request_out_of_reach_starts_nothing_and_counts_as_begun)
{
    auto &sound = make("{ soundbegin: sounds/begin.wav soundmain: sounds/main.wav }", 100.f);
    sound.offset(0.f, 0.f, -600.f);
    sound.play(loop_exclusive);
    EXPECT_FALSE(sound.is_playing());
    EXPECT_TRUE(global_audio().sources().empty());
    sound.offset(0.f, 0.f, -400.f);
    sound.play(loop_exclusive);
    EXPECT_EQ(sound.begin_part().play_count, 0);
    EXPECT_EQ(sound.main_part().play_count, 1);

    // A negative range lifts the distance limit: even at 10000 units the request starts.
    auto &everywhere = make("sounds/a.wav", -1.f);
    everywhere.offset(0.f, 0.f, -10000.f);
    everywhere.play(0);
    EXPECT_TRUE(everywhere.is_playing());
}

// One source carries the whole chain: begin and main are queued together, and the play counts move
// from one part to the other as the first buffer ends.
TEST_F(sound_playback, repeated_requests_start_one_chain_and_a_stop_makes_the_next_begin_again)
{
    auto &sound = make("{ soundbegin: sounds/begin.wav soundmain: sounds/main.wav }");
    for (int request = 0; request < 3; ++request) {
        sound.play(loop_exclusive);
        frame();
    }
    // The size is asserted, not just expected, because front() on an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(sources_of(sound).size(), 1u);
    EXPECT_EQ(sources_of(sound).front()->parts, (std::vector<int>{sound_id::begin, sound_id::main}));
    ASSERT_TRUE(frames_until([&sound] { return sound.main_part().play_count == 1; }));
    EXPECT_EQ(sound.begin_part().play_count, 0);
    EXPECT_TRUE(sources_of(sound).front()->is_looping);

    // In contrast to the out-of-reach case, a stop resets the chain, so the next request starts
    // with the begin part again.
    sound.stop();
    frame();
    EXPECT_FALSE(sound.is_playing());
    EXPECT_TRUE(sources_of(sound).empty());
    sound.play(loop_exclusive);
    EXPECT_EQ(sound.begin_part().play_count, 1);
}

// Neither request carries the exclusive flag. A plain sound gets a second source, while a sound
// with a begin part keeps its one running chain.
TEST_F(sound_playback, requests_without_flags_overlap_unless_there_is_a_begin_part)
{
    auto &plain = make("sounds/a.wav");
    plain.play(0);
    plain.play(0);
    EXPECT_EQ(plain.main_part().play_count, 2);
    auto &begun = make("{ soundbegin: sounds/begin.wav soundmain: sounds/main.wav }");
    begun.play(0);
    frame();
    begun.play(0);
    EXPECT_EQ(sources_of(begun).size(), 1u);
    EXPECT_EQ(sources_of(plain).size(), 2u);
}

TEST_F(sound_playback, a_stop_plays_at_most_two_end_parts_and_none_when_skipped_or_silent)
{
    auto &sound = make("{ soundmain: sounds/main.wav soundend: sounds/end.wav }");
    // Nothing is playing yet, so this stop must not produce an end part.
    sound.stop();
    EXPECT_EQ(sound.end_part().play_count, 0);
    // Each round starts a loop and stops it, which adds one end part until two are sounding; the
    // third stop adds none, hence 1, 2, 2.
    for (int expected : {1, 2, 2}) {
        sound.play(sound_flags::looping);
        sound.stop();
        EXPECT_EQ(sound.end_part().play_count, expected);
        EXPECT_EQ(sound.play_flags(), 0);
        frame();
    }
    auto &skipped = make("{ soundmain: sounds/main.wav soundend: sounds/end.wav }");
    skipped.play(sound_flags::looping);
    skipped.stop(true);
    EXPECT_EQ(skipped.end_part().play_count, 0);
    frame(); // a source that has not started yet starts, and stops at its next update
    frame();
    EXPECT_FALSE(skipped.is_playing());
    // the end parts play out and are counted down
    ASSERT_TRUE(frames_until([&sound] { return sound.end_part().play_count == 0; }));
}

// At pitch 0.45, which is 45 on the scale of the sample keys, the samples at 0 and 50 sound
// together. Both have gain 0.699, and 2 x 0.699 squared is about 0.98, so the summed power stays
// close to that of one sample; two halves of 0.5 would give only 0.5.
TEST_F(sound_playback, cross_faded_samples_share_the_gain_and_meet_each_others_pitch)
{
    struct row {
        char const *pitches;
        float pitch0;
        float pitch1;
    };
    // Without pitch keys both samples play at 1. With 1 at key 0 and 2 at key 50, the wanted pitch
    // at 45 is 1 + 45/50 = 1.9; each sample is divided by its own pitch, giving 1.9 / 1 = 1.9 and
    // 1.9 / 2 = 0.95.
    for (auto const &r : {row{"", 1.f, 1.f}, row{"pitch0: 1 pitch50: 2", 1.9f, 0.95f}}) {
        auto &sound = make(std::string("{ pitchvariation: 0 crossfade: 20 sound0: sounds/a.wav sound50: sounds/b.wav "
                                       "sound100: sounds/c.wav ") + r.pitches + " }");
        sound.pitch(0.45f);
        sound.play(loop_exclusive);
        frame();
        auto const playing = sources_of(sound);
        ASSERT_EQ(playing.size(), 2u) << r.pitches;
        EXPECT_NEAR(get(playing[0], AL_GAIN), 0.699f, 1e-3f) << r.pitches;
        EXPECT_NEAR(get(playing[1], AL_GAIN), 0.699f, 1e-3f) << r.pitches;
        EXPECT_NEAR(get(playing[0], AL_PITCH), r.pitch0, 1e-5f) << r.pitches;
        EXPECT_NEAR(get(playing[1], AL_PITCH), r.pitch1, 1e-5f) << r.pitches;
        sound.stop();
        frame();
    }
}

// Pitch 0.3 falls between keys 0 and 50 and picks the first sample, 0.7 falls between 50 and 100
// and picks the second. After the next request and frame the first has ended, so the exclusive
// loop still has a single source.
TEST_F(sound_playback, a_looping_sample_leaving_its_window_hands_over_to_the_next)
{
    auto &sound = make("{ sound0: sounds/a.wav sound50: sounds/b.wav sound100: sounds/c.wav }");
    sound.pitch(0.3f);
    sound.play(loop_exclusive);
    frame();
    EXPECT_EQ(sound.samples()[0].play_count, 1);
    sound.pitch(0.7f);
    sound.play(loop_exclusive);
    frame();
    EXPECT_EQ(sound.samples()[0].play_count, 0);
    EXPECT_EQ(sound.samples()[1].play_count, 1);
    EXPECT_EQ(sources_of(sound).size(), 1u);
}

// Both keys are 50, so the span between them is zero, and interpolating over it would divide by
// zero. Pitch 0.5 lands exactly on that spot; a NaN or infinity must not reach AL.
TEST_F(sound_playback, equal_sample_keys_give_finite_pitch_and_gain)
{
    auto &sound = make("{ pitchvariation: 0 crossfade: 50 sound50: sounds/a.wav sound50: sounds/b.wav }");
    test_support::log_capture log;
    sound.pitch(0.5f);
    sound.play(0);
    frame();
    frame();
    for (auto const *source : sources_of(sound)) {
        EXPECT_TRUE(std::isfinite(get(source, AL_PITCH)));
        EXPECT_TRUE(std::isfinite(get(source, AL_GAIN)));
    }
    EXPECT_EQ(log.count_starting("sound: al error"), 0u);
}

// A transcript line appears when a part's count arrives at one, from below or from above. Two
// overlapping plays therefore give two lines: one at the first start, and one when the first ends
// and the count drops from 2 to 1.
TEST_F(sound_playback, a_transcript_shows_when_a_part_count_becomes_one_with_gain)
{
    scratch.write("sounds/blip-en.txt", "blip");
    global_settings().lang = "en";
    auto &sound = make("sounds/blip.wav");
    sound.play(0);
    ASSERT_EQ(global_subtitles().lines.size(), 1u);
    EXPECT_EQ(global_subtitles().lines.front().text, "blip");
    // Gives the first play a lead of some 50 ms, so that the two plays end at different times and
    // the count passes through 1 on its way down.
    for (int frames = 0; frames < 5; ++frames) {
        frame();
        std::this_thread::sleep_for(10ms);
    }
    sound.play(0);
    EXPECT_EQ(global_subtitles().lines.size(), 1u);
    ASSERT_TRUE(frames_until([&sound] { return sound.main_part().play_count == 1; }));
    EXPECT_EQ(global_subtitles().lines.size(), 2u);
    ASSERT_TRUE(frames_until([&sound] { return !sound.is_playing(); }));

    // The count reaches one here too, but at zero gain there is nothing to hear, so the list stays
    // at two lines.
    auto &silent = make("sounds/blip.wav");
    silent.gain(0.f);
    silent.play(0);
    frame();
    EXPECT_EQ(global_subtitles().lines.size(), 2u);
}

TEST_F(sound_playback, only_a_loop_that_an_event_started_is_replayed)
{
    struct row {
        int flags;
        bool replayed;
    };
    // Replay needs bits 0x80 and 0x01 together: 0x82 lacks the second, 3 and 1 lack the first. Bit
    // 0x02 makes no difference, as 0x83 and 0x81 agree.
    for (auto const &r : {row{0x83, true}, row{0x81, true}, row{0x82, false}, row{3, false}, row{1, false}}) {
        auto &sound = make("sounds/a.wav");
        sound.offset(0.f, 0.f, -1000.f);
        sound.play(r.flags); // out of reach: the flags are kept, nothing starts
        sound.offset(0.f, 0.f, -10.f);
        sound.replay_if_looping();
        EXPECT_EQ(sound.is_playing(), r.replayed) << std::hex << r.flags;
        // The stop also drops the kept flags, so the second replay call finds nothing to restart
        // although the sound is within reach.
        sound.stop(true);
        frame();
        frame();
        sound.replay_if_looping();
        EXPECT_FALSE(sound.is_playing()) << "after stop, " << std::hex << r.flags;
    }
}

// Adds a listener vehicle and a second vehicle with known soundproofing tables. Sounds point to
// these vehicles, and as members of the derived class the vehicles are destroyed before the base's
// sounds.
class sound_on_vehicles : public sound_playback {
protected:
    void SetUp() override
    {
        sound_playback::SetUp();
        for (auto *vehicle : {&listener_vehicle, &other_vehicle}) {
            for (int row = 0; row < 5; ++row) {
                for (int column = 0; column < 6; ++column) {
                    // Each cell gets its own value, so a measured gain tells which row and column
                    // were used: row 2, column 4 gives 0.5 + 0.01 x 24 = 0.74. The largest, row 4,
                    // column 5, is 0.95.
                    vehicle->SoundProofing[row][column] = 0.5f + 0.01f * (10 * row + column);
                }
            }
        }
        other_vehicle.Position = {0.0, 0.0, -10.0};
        global_settings().camera.owner = &listener_vehicle;
        global_settings().camera.target = {0.0, 0.0, -1.0};
        free_fly = true;
    }
    // Stops the sounds while their owners still exist. End parts are skipped so that no new source
    // starts, and the frame lets the renderer act on the stops before the base tears down.
    void TearDown() override
    {
        for (auto &sound : sounds) {
            sound->stop(true);
        }
        frame();
        sound_playback::TearDown();
    }
    TDynamicObject listener_vehicle;
    TDynamicObject other_vehicle;
};

TEST_F(sound_on_vehicles, the_listener_situation_chooses_the_soundproofing_column)
{
    auto &scenery = make("sounds/a.wav", 50.f, sound_placement::external);
    scenery.play(sound_flags::looping);
    frame();
    auto const *source = sources_of(scenery).front();
    // free fly with a camera vehicle: index 3, the listener vehicle's external row, column 4
    EXPECT_FLOAT_EQ(get(source, AL_GAIN), 0.5f + 0.01f * (20 + 4));
    // The distance is read again after another frame, because a factor applied to the already
    // scaled value would shrink it a little with every update.
    float const reference = get(source, AL_REFERENCE_DISTANCE);
    frame();
    EXPECT_FLOAT_EQ(get(source, AL_REFERENCE_DISTANCE), reference);
    global_audio().lean_out_view = true;
    frame();
    EXPECT_FLOAT_EQ(get(source, AL_GAIN), 0.5f + 0.01f * (20 + 3));
    // The flag lives in the global renderer. The checks before it are EXPECTs, which don't leave
    // the test, so this reset is reached even when they fail.
    global_audio().lean_out_view = false;
}

// An entry of -1 means no value of its own, so both sounds must end up at 0.55 x 0.74 = 0.407.
// Used as a factor, -1 would give a negative gain, which AL rejects with an error; the log check
// would show that.
TEST_F(sound_on_vehicles, an_own_table_entry_of_minus_one_takes_the_owners_value)
{
    auto &own = make("{ soundproofing: [-1 -1 -1 -1 -1 -1] soundmain: sounds/a.wav }", 50.f, sound_placement::internal);
    auto &plain = make("sounds/b.wav", 50.f, sound_placement::internal);
    for (auto *sound : {&own, &plain}) {
        sound->owner = &other_vehicle;
        sound->offset(0.f, 0.f, 0.f);
        sound->play(sound_flags::looping);
    }
    test_support::log_capture log;
    frame();
    frame();
    // another vehicle's internal sound: its row 1, column 5, then the listener vehicle's external row
    float const expected = (0.5f + 0.01f * 5) * (0.5f + 0.01f * (20 + 4));
    EXPECT_NEAR(get(sources_of(own).front(), AL_GAIN), expected, 1e-5f);
    EXPECT_NEAR(get(sources_of(plain).front(), AL_GAIN), expected, 1e-5f);
    EXPECT_EQ(log.count_starting("sound: al error"), 0u);
}

// This path differs from a normal stop: the renderer's update sees the owner off the track, drops
// the source within that same frame and starts no end part.
TEST_F(sound_on_vehicles, an_owner_off_the_track_stops_its_sounds_without_the_end_part)
{
    auto &sound = make("{ soundmain: sounds/main.wav soundend: sounds/end.wav }");
    sound.owner = &other_vehicle;
    sound.offset(0.f, 0.f, 0.f);
    sound.play(sound_flags::looping);
    frame();
    ASSERT_TRUE(sound.is_playing());
    other_vehicle.OnTrack = false;
    frame();
    EXPECT_FALSE(sound.is_playing());
    EXPECT_EQ(sound.end_part().play_count, 0);
    EXPECT_TRUE(sources_of(sound).empty());
}

// Without a listener vehicle only the owner's factor applies: external row 2, column 5, so 0.75.
TEST_F(sound_on_vehicles, no_camera_vehicle_outside_free_fly_is_heard_as_from_outside)
{
    free_fly = false;
    global_settings().camera.owner = nullptr;
    auto &sound = make("sounds/a.wav", 50.f, sound_placement::external);
    sound.owner = &other_vehicle;
    sound.play(sound_flags::looping);
    frame();
    EXPECT_FLOAT_EQ(get(sources_of(sound).front(), AL_GAIN), 0.5f + 0.01f * (20 + 5));
}

} // namespace
