// The audio device on OpenAL Soft's null back-end: opening, pausing, the listener's velocity, source take-over, error reports.
#include <chrono>
#include <memory>
#include <thread>

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "audio/openal_renderer.h"
#include "audio/sound_source.h"
#include "cab/driver_cab.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/own_process.h"
#include "tests/support/log_capture.h"

namespace {

using namespace std::chrono_literals;

// The cases open the device themselves, because several need settings, files or sounds in place
// beforehand. They drive the renderer with explicit time steps and read the outcome back from
// OpenAL, the renderer's source list and the log.
class audio_device : public audio_test::device_fixture {
protected:
    // A sound of one main part at a world position.
    sound_source &sound_at(glm::dvec3 const &where, float range, std::string const &file = "sounds/tone.wav")
    {
        // A file that the case has already written, perhaps with a length of its own, is kept.
        if (!std::filesystem::exists(scratch.path() / file)) {
            sound_file(file);
        }
        // Held by pointer, so the references handed out stay valid when the vector grows.
        auto &made = *sounds.emplace_back(std::make_unique<sound_source>(sound_placement::general, range));
        made.deserialize_text(file, 0);
        // The sound has no owner here, so its offset serves as its world position.
        made.offset(glm::vec3(where));
        return made;
    }
    // A growing offset proves that samples are really being mixed, which the source state alone
    // does not.
    static ALint offset_of(ALuint id)
    {
        ALint offset = 0;
        alGetSourcei(id, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
    static glm::vec3 listener_velocity()
    {
        glm::vec3 v{0.f};
        alGetListener3f(AL_VELOCITY, &v.x, &v.y, &v.z);
        return v;
    }
    // Updates until the condition holds or 2 s of real time have gone.
    static bool update_until(std::function<bool()> const &condition)
    {
        auto const deadline = std::chrono::steady_clock::now() + 2s;
        while (std::chrono::steady_clock::now() < deadline) {
            global_audio().update(0.02);
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    std::vector<std::unique_ptr<sound_source>> sounds;
};

TEST_F(audio_device, opens_once_and_a_second_init_is_answered_at_once)
{
    test_support::log_capture log;
    // open_device can fail fatally inside its own body, which would end only that call. The
    // wrapper makes the case stop too.
    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    EXPECT_EQ(log.count_starting("Audio Renderer: "), 1u);
    EXPECT_EQ(log.count_starting("Supported extensions: "), 1u);
    EXPECT_NE(log.lines().back().find("ALC_SOFT_pause_device"), std::string::npos) << log.lines().back();
    log.clear();
    EXPECT_TRUE(global_audio().init());
    // An empty log shows that the second call returned early and did not open the device again.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(audio_device, an_unknown_device_name_fails)
{
    global_settings().sound_openal_renderer = "no such device";
    // Only the back-end is chosen here, since init itself is the call under test and has to fail.
    ASSERT_NO_FATAL_FAILURE(use_backend("null"));
    test_support::log_capture log;
    EXPECT_FALSE(global_audio().init());
    EXPECT_EQ(log.count("Failed to obtain audio device"), 1u);
}

TEST_F(audio_device, a_zero_step_pauses_the_device_and_the_next_step_resumes_it)
{
    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    auto &sound = sound_at({0.0, 0.0, -5.0}, 50.f);
    sound.play(sound_flags::looping | sound_flags::exclusive);
    global_audio().update(0.02);
    ASSERT_EQ(global_audio().sources().size(), 1u);
    ALuint const id = global_audio().sources().front().id;
    // Waiting for real progress first matters: a source that had not started would also keep its
    // offset and pass the pause check without proving it.
    ASSERT_TRUE(update_until([id] { return offset_of(id) > 0; }));

    // An ordinary update would write the gain again, so a surviving value shows that zero steps
    // leave the sources alone. 0.125 is exact in binary, which permits the plain comparison below.
    alSourcef(id, AL_GAIN, 0.125f); // untouched while paused
    global_audio().update(0.0);
    ALint const paused_at = offset_of(id);
    std::this_thread::sleep_for(100ms);
    for (int frame = 0; frame < 5; ++frame) {
        global_audio().update(0.0);
    }
    EXPECT_EQ(offset_of(id), paused_at);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    // The device is paused, not the source, so OpenAL still reports the source as playing while
    // its offset stands still.
    EXPECT_EQ(state, AL_PLAYING);
    float gain = 0.f;
    alGetSourcef(id, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.125f);
    // Compared with != and not >, because a looping sound may wrap round to a smaller offset.
    EXPECT_TRUE(update_until([id, paused_at] { return offset_of(id) != paused_at; }));
}

TEST_F(audio_device, listener_velocity_is_limited_and_zero_across_a_camera_jump)
{
    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    auto &settings = global_settings();
    auto &audio = global_audio();
    audio.update(0.1); // the first frame sees the flags change from their start values
    settings.camera.position = {10.0, 0.0, 0.0};
    audio.update(0.1);
    // 10 m in 0.1 s would be 100 m/s. The limit is 69.444 m/s, which is 250 km/h.
    EXPECT_NEAR(glm::length(listener_velocity()), 69.44444f, 1e-3f);
    EXPECT_GT(listener_velocity().x, 0.f);

    auto cab = std::make_unique<TDriverCab>();
    simulation::player_cab = cab.get();
    struct row {
        char const *what;
        std::function<void()> change;
    };
    row const rows[] = {
        {"free fly", [] { free_fly = !free_fly; }},
        {"lean out", [&audio] { audio.lean_out_view = !audio.lean_out_view; }},
        {"active cab", [&cab] { cab->active_cab = cab->active_cab == 1 ? -1 : 1; }},
        {"101 m", [&settings] { settings.camera.position.x += 100.0; }},
    };
    // Each row starts with a plain frame of 1 m in 0.1 s, which must read 10 m/s. That also shows
    // the jump of the previous row left nothing behind. The second frame moves just as far but
    // adds the change, and has to read zero.
    for (auto const &r : rows) {
        settings.camera.position.x += 1.0;
        audio.update(0.1);
        EXPECT_NEAR(listener_velocity().x, 10.f, 1e-3f) << r.what;
        settings.camera.position.x += 1.0;
        r.change();
        audio.update(0.1);
        // The last row covers 1 + 100 = 101 m in one frame. That counts as a jump and gives zero,
        // not the limited speed that the 10 m step gave.
        EXPECT_EQ(listener_velocity(), glm::vec3(0.f)) << r.what;
    }
    // The cab belongs to this case and is destroyed on return, so the global pointer must go
    // first.
    simulation::player_cab = nullptr;
}

TEST_F(audio_device, a_freed_name_is_the_first_reused)
{
    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    // Only 441 samples and not looped, so it ends soon and frees its source while the second sound
    // goes on.
    sound_file("sounds/short.wav", 441);
    auto &first = sound_at({0.0, 0.0, -5.0}, 50.f, "sounds/short.wav");
    auto &second = sound_at({0.0, 0.0, -5.0}, 50.f);
    first.play(0);
    second.play(sound_flags::looping);
    global_audio().update(0.02);
    ASSERT_EQ(global_audio().sources().size(), 2u);
    ALuint const freed = global_audio().sources().front().id;
    ASSERT_TRUE(update_until([] { return global_audio().sources().size() == 1; }));
    EXPECT_FALSE(first.is_playing());
    auto &third = sound_at({0.0, 0.0, -5.0}, 50.f);
    third.play(0);
    // New sources are added at the end of the list, so the last one belongs to the third sound. It
    // must carry the name just given back.
    EXPECT_EQ(global_audio().sources().back().id, freed);
}

TEST_F(audio_device, an_al_error_is_reported_at_the_next_update)
{
    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    // Settles the renderer first, so that the error counted below is the one provoked here.
    global_audio().update(0.02);
    test_support::log_capture log;
    // A negative gain is invalid. OpenAL keeps the error until someone asks for it, so the next
    // update finds it.
    alListenerf(AL_GAIN, -1.f);
    global_audio().update(0.02);
    EXPECT_EQ(log.count("sound: al error: AL_INVALID_VALUE"), 1u);
    global_audio().update(0.02);
    // Reading the error clears it, so a further update must not report it a second time.
    EXPECT_EQ(log.count_starting("sound: al error"), 1u);
}

TEST_F(audio_device, with_every_source_in_use_only_a_far_single_part_source_is_taken_over)
{
    // the source limit is OpenAL Soft's configuration, read once per process
    if (test_support::runs_in_own_process()) {
        return;
    }
    // With four sources the four sounds played first use up all the names, and the fifth has to
    // take one over.
    ASSERT_NO_FATAL_FAILURE(open_device("null", "sources = 4"));
    auto &audio = global_audio();
    sound_file("sounds/begin.wav", 44100);
    // Distance against range decides who can lose a source. This one is within its range at 40 of
    // 50, the next has no limit, the chain starts at 10 against 5, near_out is at 12 against 10
    // and far_out at 48 against 10.
    auto &inside = sound_at({0.0, 0.0, -40.0}, 50.f);
    auto &unlimited = sound_at({0.0, 0.0, -200.0}, -1.f);
    auto &chain = sound_at({0.0, 0.0, -10.0}, 5.f);
    // Replaces the single part with a begin part and a main part, which makes the sound a chain.
    chain.deserialize_text("{ soundbegin: sounds/begin.wav soundmain: sounds/tone.wav }", 0);
    auto &near_out = sound_at({0.0, 0.0, -12.0}, 10.f);
    auto &far_out = sound_at({0.0, 0.0, -48.0}, 10.f);
    for (auto *each : {&inside, &unlimited, &chain, &near_out}) {
        each->play(sound_flags::looping | sound_flags::exclusive);
    }
    audio.update(0.02);
    chain.offset(0.f, 0.f, -40.f); // a chain is never taken, however far out
    audio.update(0.02);
    ASSERT_EQ(audio.sources().size(), 4u);
    for (auto const &source : audio.sources()) {
        ASSERT_TRUE(source.has_source());
    }
    // near_out was played last, so its source is the last in the list.
    ALuint const near_name = audio.sources().back().id;

    // the fifth finds no free name: the one farthest outside its range gives its own
    far_out.play(sound_flags::looping | sound_flags::exclusive);
    // The takeover happens within play itself, before another update: the count stays at 4 and the
    // new last entry has near_out's old name.
    EXPECT_EQ(audio.sources().size(), 4u);
    EXPECT_EQ(audio.sources().back().id, near_name);
    // near_out is only 2 beyond its range and the chain is 35 beyond, yet near_out loses its
    // source because chains are exempt.
    EXPECT_FALSE(near_out.is_playing());
    audio.update(0.02);
    EXPECT_TRUE(far_out.is_playing());

    // now nothing plays outside its range: the next sound has no source and ends at its first update
    far_out.offset(0.f, 0.f, -5.f);
    audio.update(0.02);
    test_support::log_capture log;
    auto &late = sound_at({0.0, 0.0, -1.0}, 50.f);
    late.play(sound_flags::looping);
    // play still adds an entry, only without an OpenAL name, and the sound counts as playing until
    // the updates remove it.
    EXPECT_FALSE(audio.sources().back().has_source());
    EXPECT_TRUE(late.is_playing());
    audio.update(0.02);
    audio.update(0.02);
    EXPECT_FALSE(late.is_playing());
    EXPECT_EQ(audio.sources().size(), 4u);
    // An entry without a name must not reach OpenAL, where its calls would raise errors.
    EXPECT_EQ(log.count_starting("sound: al error"), 0u);
    EXPECT_TRUE(inside.is_playing());
    EXPECT_TRUE(unlimited.is_playing());
    EXPECT_TRUE(chain.is_playing());
}

TEST_F(audio_device, a_sound_loaded_before_the_device_opened_gets_its_buffer_when_it_opens_and_plays)
{
    test_support::log_capture log;
    sound_file("sounds/early.wav", 4410);
    auto &sound = sound_at({0.0, 0.0, -5.0}, 50.f, "sounds/early.wav");
    // Without a device the fetch still gives a valid handle, but there is no OpenAL buffer behind
    // it yet.
    auto const handle = global_audio().fetch_buffer("sounds/early.wav");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(global_audio().buffer(handle).id, audio_buffer::no_buffer);

    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    // The handle from before the opening stays valid; only the buffer behind it has been filled
    // in.
    ALuint const buffer = global_audio().buffer(handle).id;
    ASSERT_NE(buffer, audio_buffer::no_buffer);
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    // 4410 samples of 2 bytes each are 8820 bytes, so the whole file was uploaded.
    EXPECT_EQ(size, 4410 * 2); // 16-bit mono
    sound.play(sound_flags::looping);
    global_audio().update(0.02);
    ASSERT_EQ(global_audio().sources().size(), 1u);
    ALuint const id = global_audio().sources().front().id;
    EXPECT_TRUE(update_until([id] { return offset_of(id) > 0; }));
    EXPECT_EQ(log.count("sound: loading file: sounds/early.wav"), 2u) << "once at the fetch, once at the upload";
}

TEST_F(audio_device, a_sound_loaded_while_sound_was_off_gets_its_buffer_when_fetched_with_sound_on)
{
    sound_file("sounds/off.wav", 4410);
    // Switched off before the fetch, so the file gets its handle but no buffer.
    global_settings().soundenabled = false;
    auto const handle = global_audio().fetch_buffer("sounds/off.wav");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(global_audio().buffer(handle).id, audio_buffer::no_buffer);

    global_settings().soundenabled = true;
    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    // Fetching the name again returns the same handle and loads what was left out the first time,
    // so handles given out earlier stay good.
    EXPECT_EQ(global_audio().fetch_buffer("sounds/off.wav"), handle);
    ALuint const buffer = global_audio().buffer(handle).id;
    ASSERT_NE(buffer, audio_buffer::no_buffer);
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    EXPECT_EQ(size, 4410 * 2);
    // Created only now, so that it sees the third fetch and not the loading before it.
    test_support::log_capture log;
    EXPECT_EQ(global_audio().fetch_buffer("sounds/off.wav"), handle);
    EXPECT_EQ(log.count("sound: loading file: sounds/off.wav"), 0u) << "loaded once it has its buffer";
}

TEST_F(audio_device, the_tear_down_closes_the_device_once_and_later_calls_do_nothing)
{
    ASSERT_NO_FATAL_FAILURE(open_device("null"));
    auto &sound = sound_at({0.0, 0.0, -5.0}, 50.f);
    sound.play(sound_flags::looping);
    global_audio().update(0.02);
    global_audio().shut_down();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(global_audio().initialised());
    EXPECT_TRUE(global_audio().sources().empty());
    // After the closing, update and play must do nothing: there is no context to call into, and
    // play must not add to the source list.
    global_audio().update(0.02);
    sound.play(sound_flags::looping);
    EXPECT_TRUE(global_audio().sources().empty());
    global_audio().shut_down();

    // a new start (the next scenario run in the same process) opens the device afresh, and a
    // file the first run loaded gets a buffer again
    EXPECT_TRUE(global_audio().init());
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    // The default file that sound_at wrote at the start of this case. Its first buffer went with
    // the old device, so the fetch must provide a new one.
    auto const again = global_audio().fetch_buffer("sounds/tone.wav");
    ASSERT_NE(again, 0u);
    EXPECT_NE(global_audio().buffer(again).id, audio_buffer::no_buffer);
    global_audio().shut_down();
}

} // namespace
