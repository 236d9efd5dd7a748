// The cab's radio: which messages it queues, which it lets be heard, the radio-stop tone and the end of a message.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound_source.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "tests/support/tiny_wav.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

// Play counts change only in playback, which these tests have none of: a message ends here.
struct sound_source_access {
    // Zeroes the play counts of the opening and the main part, after which the next
    // UpdateRadioMessages takes the sound for finished and drops its message.
    static void finish(sound_source &sound)
    {
        sound.begin_.play_count = 0;
        sound.main_.play_count = 0;
    }
};

namespace {

// A cab ready to receive: battery and radio on, the driver tuned to channel 3 and the camera at
// the vehicle. Tests pass a message to QueueRadioMessage, which decides whether it is kept, and
// then call UpdateRadioMessages, which sets the gains, runs the radio-stop tone and removes what
// has ended.
class cab_radio : public cab_test::cab_fixture {
protected:
    cab_radio()
    {
        // The sound files are written before LoadInternalData, which reads the radiostop key that
        // names one of them.
        test_support::write_tiny_wav(scratch.path() / "sounds/call.wav");
        test_support::write_tiny_wav(scratch.path() / "sounds/other.wav");
        test_support::write_tiny_wav(scratch.path() / "sounds/stop.wav");
        auto const type = write_type("radioloco", "radiostop: stop.wav\n");
        loco = vehicle("loco", type, 500.0, "1");
        cab = bound_cab(loco);
        cab->LoadInternalData(type + ".mmd");
        global_settings().camera.owner = loco;
        global_settings().camera.position = loco->Position;
        // A volume other than 1 lets the tests tell a gain set on queueing, which is 1, from one
        // set by an update, which is 0.6.
        global_settings().sound_volume_radio = 0.6f;
        loco->Physics->Battery = true;
        loco->Physics->RadioOn = true;
        loco->Driver->RadioChannel = 3;
    }

    // A message sound placed in the world, the range given.
    sound_source message(std::string const &file, float range, glm::vec3 const &place) const
    {
        sound_source sound(sound_placement::general, range);
        sound.deserialize_text(file, 0);
        sound.offset(place);
        return sound;
    }

    // The distance runs along the world's z axis, whichever way the vehicle faces.
    glm::vec3 at_loco(double dz) const
    {
        return glm::vec3(loco->Position) + glm::vec3(0.f, 0.f, static_cast<float>(dz));
    }

    TDynamicObject *loco = nullptr;
    std::unique_ptr<TDriverCab> cab;
};

TEST_F(cab_radio, only_a_message_within_its_range_is_queued)
{
    struct row {
        float range;
        double distance;
        bool queued;
    };
    // A range of 0 or below means no limit, so 5000 away is still queued. With a range of 1000 the
    // message at 1200 is dropped and the one at 800 is kept.
    row const rows[] = {{0.f, 5000.0, true}, {-10.f, 5000.0, true}, {1000.f, 1200.0, false}, {1000.f, 800.0, true}};
    for (auto const &r : rows) {
        cab->radio_messages.clear();
        cab->QueueRadioMessage(message("call.wav", r.range, at_loco(r.distance)), 3);
        EXPECT_EQ(cab->radio_messages.size(), r.queued ? 1u : 0u) << r.range << " " << r.distance;
    }
}

TEST_F(cab_radio, every_message_plays_and_only_the_tuned_channel_is_heard)
{
    auto const call = message("call.wav", 0.f, at_loco(0.0));
    auto const other = message("other.wav", 0.f, at_loco(0.0));
    cab->QueueRadioMessage(call, 3);
    cab->QueueRadioMessage(other, 4);
    ASSERT_EQ(cab->radio_messages.size(), 2u);
    // These references stay usable through the updates below because each queued message holds its
    // sound by pointer and neither message ends in this test.
    auto const &tuned = *cab->radio_messages[0].sound;
    auto const &untuned = *cab->radio_messages[1].sound;
    // a copy of the cab's radio sound with the message's parts
    EXPECT_EQ(tuned.main_part().buffer, call.main_part().buffer);
    EXPECT_EQ(tuned.owner, loco);
    // The message was built with range 0, so 15 comes from the cab's own radio sound.
    EXPECT_EQ(tuned.get_range(), 15.f);
    EXPECT_EQ(tuned.get_gain(), 1.f);
    EXPECT_EQ(untuned.get_gain(), 0.f);

    cab->UpdateRadioMessages();
    // The message on the other channel plays too, at no gain. That is what lets a driver who tunes
    // in late hear the rest of it instead of its beginning.
    EXPECT_TRUE(tuned.is_playing());
    EXPECT_TRUE(untuned.is_playing());
    EXPECT_FLOAT_EQ(tuned.get_gain(), 0.6f);
    EXPECT_EQ(untuned.get_gain(), 0.f);
    EXPECT_TRUE(cab->radio_active);

    // tuning in makes the rest of the other message audible from the next update
    loco->Driver->RadioChannel = 4;
    // A message keeps the channel it was queued with, and its gain is worked out again at each
    // update from the channel tuned at that moment.
    cab->UpdateRadioMessages();
    EXPECT_EQ(tuned.get_gain(), 0.f);
    EXPECT_FLOAT_EQ(untuned.get_gain(), 0.6f);
}

TEST_F(cab_radio, without_battery_and_converter_messages_are_silent_and_the_stop_tone_stops)
{
    loco->Physics->SafetySystem.RadioStop = true;
    cab->QueueRadioMessage(message("call.wav", 0.f, at_loco(0.0)), 3);
    cab->UpdateRadioMessages();
    ASSERT_TRUE(cab->radio_stop_sound);
    EXPECT_TRUE(cab->radio_stop_sound->is_playing());
    EXPECT_EQ(cab->radio_stop_sound->play_flags(), sound_flags::looping | sound_flags::exclusive);

    loco->Physics->Battery = false;
    // Either source is enough to power the radio, so both have to be off for it to fall silent.
    loco->Physics->ConverterOn = false;
    cab->UpdateRadioMessages();
    // Losing power mutes a message but does not end it; it stays in the queue and can be heard
    // again once power is back. The tone, in contrast, is stopped, which shows as play flags of 0.
    EXPECT_EQ(cab->radio_messages.size(), 1u);
    EXPECT_EQ(cab->radio_messages[0].sound->get_gain(), 0.f);
    EXPECT_EQ(cab->radio_stop_sound->play_flags(), 0);
    EXPECT_FALSE(cab->radio_active);

    // the converter alone powers the radio; with the radio switch off it is silent again
    loco->Physics->ConverterOn = true;
    cab->UpdateRadioMessages();
    EXPECT_FLOAT_EQ(cab->radio_messages[0].sound->get_gain(), 0.6f);
    loco->Physics->RadioOn = false;
    cab->UpdateRadioMessages();
    EXPECT_EQ(cab->radio_messages[0].sound->get_gain(), 0.f);
}

TEST_F(cab_radio, a_cab_whose_vehicle_has_no_driver_hears_no_channel)
{
    auto *empty = vehicle("empty", "cabloco", 300.0);
    auto silent = bound_cab(empty);
    silent->LoadInternalData("cabloco.mmd");
    // Battery and radio switch are both on, so the silence below can only come from the missing
    // driver.
    empty->Physics->Battery = true;
    empty->Physics->RadioOn = true;
    global_settings().camera.position = empty->Position;
    // The range of 0 has no limit, so it does not matter that the message is placed at the other
    // vehicle. It is queued as usual and just gets no gain.
    silent->QueueRadioMessage(message("call.wav", 0.f, at_loco(0.0)), 1);
    silent->UpdateRadioMessages();
    ASSERT_EQ(silent->radio_messages.size(), 1u);
    EXPECT_EQ(silent->radio_messages[0].sound->get_gain(), 0.f);
}

TEST_F(cab_radio, a_finished_message_is_removed_at_the_next_update_and_the_order_is_kept)
{
    for (auto const *file : {"call.wav", "other.wav", "call.wav"}) {
        cab->QueueRadioMessage(message(file, 0.f, at_loco(0.0)), 3);
    }
    // Two of the three messages use the same file, so the sounds are told apart by address. The
    // addresses are taken before the middle one is removed, while the indexes still match.
    std::vector<sound_source const *> const queued{cab->radio_messages[0].sound.get(),
                                                   cab->radio_messages[2].sound.get()};
    sound_source_access::finish(*cab->radio_messages[1].sound);
    EXPECT_EQ(cab->radio_messages.size(), 3u); // until the next update
    cab->UpdateRadioMessages();
    ASSERT_EQ(cab->radio_messages.size(), 2u);
    EXPECT_EQ(cab->radio_messages[0].sound.get(), queued[0]);
    EXPECT_EQ(cab->radio_messages[1].sound.get(), queued[1]);
}

} // namespace
