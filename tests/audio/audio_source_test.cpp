// Audio sources on the null back-end: start offsets, range fade and cut-off, pitch, gain resends and group volumes.
#include <chrono>
#include <cmath>
#include <thread>

#include <AL/al.h>
#include <gtest/gtest.h>

#include "audio/openal_renderer.h"
#include "audio/sound_source.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using namespace std::chrono_literals;

class audio_source_sync : public audio_test::device_fixture {
protected:
    void SetUp() override
    {
        device_fixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // A fatal failure inside a helper only returns from that helper; the macro makes SetUp
        // stop as well when the device does not open.
        ASSERT_NO_FATAL_FAILURE(open_device("null"));
        sound_file("sounds/tone.wav");
        // 4410 frames at 44100 Hz last 0.1 s, short enough to wait for in real time; tone.wav has
        // the default 44100 frames, 1 s.
        sound_file("sounds/short.wav", 4410);
    }
    // A looping sound without pitch variation, started 10 m ahead and synchronised once.
    sound_source &started(float range, std::string const &definition = "{ pitchvariation: 0 soundmain: sounds/tone.wav }")
    {
        // The vector holds pointers, so its growth moves no sound: references returned earlier
        // stay valid, and so do the addresses source_of compares.
        auto &made = *sounds.emplace_back(std::make_unique<sound_source>(sound_placement::general, range));
        made.deserialize_text(definition, 0);
        made.offset(0.f, 0.f, -10.f);
        made.play(sound_flags::looping | sound_flags::exclusive);
        global_audio().update(0.02);
        return made;
    }
    static audio_source const &source_of(sound_source const &sound)
    {
        for (auto const &source : global_audio().sources()) {
            if (source.controller == &sound) {
                return source;
            }
        }
        // A fatal assertion cannot be used in a function that returns a value, so a miss is
        // recorded as a non-fatal failure and the first source only fills the return.
        ADD_FAILURE() << "no source";
        return global_audio().sources().front();
    }
    static float get(sound_source const &sound, ALenum what)
    {
        float value = 0.f;
        alGetSourcef(source_of(sound).id, what, &value);
        return value;
    }
    static glm::vec3 get3(sound_source const &sound, ALenum what)
    {
        glm::vec3 value{0.f};
        alGetSource3f(source_of(sound).id, what, &value.x, &value.y, &value.z);
        return value;
    }
    // AL counts this offset in sample frames, so half a second of a 44100 Hz file is 22050.
    static ALint offset_of(sound_source const &sound)
    {
        ALint offset = 0;
        alGetSourcei(source_of(sound).id, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
    // Destroyed with the fixture, thus after TearDown has shut the renderer down: the sounds
    // outlive the last update.
    std::vector<std::unique_ptr<sound_source>> sounds;
};

TEST_F(audio_source_sync, a_start_offset_skips_part_of_a_lone_main_part_and_of_the_main_part_after_a_begin)
{
    auto &single = *sounds.emplace_back(std::make_unique<sound_source>(sound_placement::general, 50.f));
    single.deserialize_text("{ startoffset: 0.5 soundmain: sounds/tone.wav }", 0);
    auto const &buffer = global_audio().buffer(single.main_part().buffer);
    ALint size = 0;
    ALint rate = 0;
    alGetBufferi(buffer.id, AL_SIZE, &size);
    alGetBufferi(buffer.id, AL_FREQUENCY, &rate);
    // AL_SIZE is in bytes: 44100 mono frames of 2 bytes each.
    EXPECT_EQ(size, 88200);
    EXPECT_EQ(rate, 44100);
    single.play(sound_flags::looping);
    global_audio().update(0.02);
    EXPECT_GE(offset_of(single), 22050);
    // Playback runs on in real time between the update and the query, so the start is checked as a
    // window: from 22050 up to 8820 frames, or 0.2 s, later.
    EXPECT_LT(offset_of(single), 22050 + 8820);

    auto &chain = *sounds.emplace_back(std::make_unique<sound_source>(sound_placement::general, 50.f));
    chain.deserialize_text("{ startoffset: 0.5 soundbegin: sounds/short.wav soundmain: sounds/tone.wav }", 0);
    chain.play(sound_flags::looping);
    global_audio().update(0.02);
    // The begin part has just 4410 frames; an offset below that shows that the 22050 of the main
    // part was not applied to it.
    EXPECT_LT(offset_of(chain), 4410);
    auto const deadline = std::chrono::steady_clock::now() + 2s;
    // The begin part has to play out in real time, and updates must keep running for the source to
    // drop it. The deadline turns a chain that never advances into a failed assertion instead of a
    // hang.
    while (source_of(chain).parts.size() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
        global_audio().update(0.02);
    }
    ASSERT_EQ(source_of(chain).parts.size(), 1u);
    EXPECT_GE(offset_of(chain), 22050);
    EXPECT_LT(offset_of(chain), 22050 + 8820);
    // The count has moved from the begin part to the main part along with the playback.
    EXPECT_EQ(chain.main_part().play_count, 1);
    EXPECT_EQ(chain.begin_part().play_count, 0);
}

TEST_F(audio_source_sync, the_range_fades_the_gain_and_cuts_the_source_off)
{
    struct row {
        float range;
        double distance;
        float gain; // negative: stopped
    };
    // the fade ends at 1.25 x range, the cut-off is 7.5 x range; -1 has neither; negative ranges
    // are heard at the listener, with the 0.4 of a non-positional sound
    for (auto const &r : {row{50.f, 50.0, 1.f}, row{50.f, 56.25, 1.f - 0.47222f}, row{50.f, 62.5, 0.f},
                          row{50.f, 370.0, 0.f}, row{50.f, 380.0, -1.f}, row{-1.f, 1000.0, 1.f},
                          row{-10.f, 11.25, 0.4f * (1.f - 0.47222f)}, row{-10.f, 12.5, 0.f}, row{-10.f, 80.0, -1.f}}) {
        // Every row starts 10 m away, inside its cut-off, and is moved while playing. For range 50
        // the fade runs from 50 to 62.5 m, so 56.25 m is halfway and loses 0.47222; the cut-off is
        // 375 m, so 370 m is silent but still playing and 380 m is stopped. For range -10 the same
        // limits are 12.5 and 75 m.
        auto &sound = started(r.range);
        sound.offset(0.f, 0.f, static_cast<float>(-r.distance));
        global_audio().update(0.02);
        if (r.gain < 0.f) {
            EXPECT_FALSE(sound.is_playing()) << r.range << " " << r.distance;
        } else {
            ASSERT_TRUE(sound.is_playing()) << r.range << " " << r.distance;
            EXPECT_NEAR(get(sound, AL_GAIN), r.gain, 1e-4f) << r.range << " " << r.distance;
            glm::vec3 const expected = r.range >= 0.f ? glm::vec3(0.f, 0.f, -r.distance) : glm::vec3(0.f);
            EXPECT_EQ(get3(sound, AL_POSITION), expected) << r.range << " " << r.distance;
        }
        sound.stop(true);
        global_audio().update(0.02);
    }
}

TEST_F(audio_source_sync, a_chain_is_cut_off_only_beyond_3000_m)
{
    auto &chain = started(5.f, "{ soundbegin: sounds/tone.wav soundmain: sounds/tone.wav soundend: sounds/short.wav }");
    chain.deserialize_text("{ soundbegin: sounds/short.wav soundmain: sounds/tone.wav }", 0);
    // The running playback began with the first definition; it is ended, and the stop carried
    // through an update, before play starts the new parts.
    chain.stop(true);
    global_audio().update(0.02);
    chain.play(sound_flags::looping);
    global_audio().update(0.02);
    // Without this the distances below would prove nothing: a single sound of range 5 is already
    // cut off at 7.5 x 5 = 37.5 m.
    ASSERT_TRUE(source_of(chain).is_multipart);
    chain.offset(0.f, 0.f, -2900.f);
    global_audio().update(0.02);
    EXPECT_TRUE(chain.is_playing());
    chain.offset(0.f, 0.f, -3100.f);
    global_audio().update(0.02);
    EXPECT_FALSE(chain.is_playing());
}

TEST_F(audio_source_sync, pitch_is_clamped_and_non_finite_values_reach_no_call)
{
    auto &sound = started(50.f);
    // The limits are 0.1 and 10. The sound has no pitch variation, so 1.5 must arrive as exactly
    // 1.5.
    for (auto const [pitch, sent] : {std::pair{20.f, 10.f}, std::pair{0.01f, 0.1f}, std::pair{1.5f, 1.5f}}) {
        sound.pitch(pitch);
        global_audio().update(0.02);
        EXPECT_FLOAT_EQ(get(sound, AL_PITCH), sent) << pitch;
    }
    test_support::log_capture log;
    sound.pitch(std::nanf(""));
    sound.offset(0.f, INFINITY, 0.f);
    global_audio().update(0.02);
    global_audio().update(0.02);
    EXPECT_EQ(log.count_starting("sound: al error"), 0u);
}

TEST_F(audio_source_sync, the_gain_is_sent_again_only_on_a_change_or_a_volume_change)
{
    auto &sound = started(50.f);
    ALuint const id = source_of(sound).id;
    EXPECT_FLOAT_EQ(get(sound, AL_REFERENCE_DISTANCE), 50.f * 0.0625f);
    EXPECT_FLOAT_EQ(get(sound, AL_ROLLOFF_FACTOR), 1.75f);
    // Written behind the renderer's back as a marker: if 0.3 survives the next update, the
    // unchanged gain was not sent again.
    alSourcef(id, AL_GAIN, 0.3f);
    global_audio().update(0.02);
    EXPECT_FLOAT_EQ(get(sound, AL_GAIN), 0.3f);
    sound_volume_changed = true;
    global_audio().update(0.02);
    EXPECT_FLOAT_EQ(get(sound, AL_GAIN), 1.f);
    // The update clears the flag itself, so the resend below can only come from the changed gain.
    EXPECT_FALSE(sound_volume_changed);
    sound.gain(0.5f);
    global_audio().update(0.02);
    EXPECT_FLOAT_EQ(get(sound, AL_GAIN), 0.5f);
}

TEST_F(audio_source_sync, each_category_takes_its_group_volume)
{
    auto &settings = global_settings();
    settings.sound_volume_positional = 0.5f;
    settings.sound_volume_ambient = 0.25f;
    // No sound here belongs to this group; its distinct value would show up if a sound took the
    // wrong volume.
    settings.sound_volume_vehicle = 0.75f;
    auto &positional = started(50.f);
    auto &ambient = started(-1.f);
    auto &quiet_ambient = started(-8.f); // below -1: also the 0.4 of soundproofing
    // At the 10 m where started() leaves it, a sound of range -8 has reached its fade end, 1.25 x
    // 8 = 10, and would be silent; 5 m is before the fade.
    quiet_ambient.offset(0.f, 0.f, -5.f);
    global_audio().update(0.02);
    EXPECT_FLOAT_EQ(get(positional, AL_GAIN), 0.5f);
    EXPECT_FLOAT_EQ(get(ambient, AL_GAIN), 0.25f);
    EXPECT_FLOAT_EQ(get(quiet_ambient, AL_GAIN), 0.25f * 0.4f);
    EXPECT_FLOAT_EQ(get(quiet_ambient, AL_REFERENCE_DISTANCE), 5.f * 0.0625f * 0.4f);
}

} // namespace
