// Vehicle sound definitions: the scalings of the "sounds:" keys, the lists they copy into and the internal-data sounds.
#include <string>

#include <gtest/gtest.h>

#include "appearance_support.h"

namespace {

using test_support::appearance_test;

// Each test passes a piece of vehicle definition text to load(), for the fixture's vehicle or for
// one made in the test, and then reads the resulting sound sources. Checked are the factors after
// scaling, the ranges and offsets, and which list entries a sound was copied to. Entries made by a
// "locations:" section have to exist before the "sounds:" section is read, because sounds are
// copied into the lists as they stand. A sound's file is recognised by comparing its buffer with
// that of a throwaway source loaded from the same name.
TEST_F(appearance_test, sound_keys_scale_and_prepare_their_sounds)
{
    load("sounds:\n"
         "transmission: t.wav 80\n"
         "brakesound: b.wav 1 0 2 0\n"
         "engine: e.wav 50 3 0.2 1 0\n"
         "unbrake: u.wav 10\n"
         "loading: l.wav\n"
         "turbo: a.wav b.wav c.wav 10\n"
         "brake: k.wav 100 12 3\n"
         "horn2: h1.wav h2.wav h3.wav 500\n"
         "radiatorfan2 r.wav radiatorfan2: s.wav\n"
         "endsounds");
    auto const &v = *vehicle;
    EXPECT_FLOAT_EQ(v.SoundTransmission.get_range(), 80.f);
    EXPECT_FLOAT_EQ(v.SoundTransmission.amplitude_factor, 0.029f);
    EXPECT_FLOAT_EQ(v.SoundTransmission.amplitude_offset, 0.1f);
    EXPECT_FLOAT_EQ(v.SoundTransmission.frequency_factor, 0.005f);
    EXPECT_FLOAT_EQ(v.SoundTransmission.frequency_offset, 1.f);
    // The divisor is the top speed plus one: the 2 from the text becomes 2/121.
    EXPECT_FLOAT_EQ(v.SoundBrakeSound.frequency_factor, 2.f / 121.f);
    EXPECT_FLOAT_EQ(v.SoundEngine.amplitude_factor, 3.f / 7500.f);
    EXPECT_FLOAT_EQ(v.SoundUnbrake.amplitude_factor, 20.f);
    EXPECT_FLOAT_EQ(v.SoundUnbrake.get_range(), 10.f);
    // No range is given in the text for this key, so the value comes from the code and not from
    // the definition.
    EXPECT_FLOAT_EQ(v.SoundLoading.get_range(), -8.f);
    EXPECT_EQ(v.SoundTurbo.get_gain(), 0.f);
    EXPECT_FLOAT_EQ(v.SoundBrake.amplitude_factor, 1.f);
    EXPECT_FLOAT_EQ(v.SoundBrake.amplitude_offset, 0.f);
    EXPECT_EQ(v.HornTones, 2);
    EXPECT_FALSE(v.SoundHorn2.empty());
    EXPECT_FALSE(v.SoundRadiatorFan2.empty());
    // The key is also accepted without its colon. The first entry, r.wav, stays, and the later one
    // with s.wav does not replace it.
    EXPECT_EQ(v.SoundRadiatorFan2.main_part().buffer, sound_source().deserialize_text("r.wav", 0).main_part().buffer);

    auto road = make_vehicle();
    road->HornTones = 0;
    // With this engine type the factor 3 is kept as read, where the vehicle above had it divided
    // by 7500.
    road->Physics->EngineType = 5;
    load("sounds: horn2: a.wav b.wav c.wav 1 engine: e.wav 50 3 0.2 1 0 endsounds", "none", road.get());
    // A second horn does not give tones to a vehicle that had none.
    EXPECT_EQ(road->HornTones, 0);
    EXPECT_FLOAT_EQ(road->SoundEngine.amplitude_factor, 3.f);
}

TEST_F(appearance_test, zero_divisors_leave_the_factors_as_read)
{
    vehicle->Physics->RVentnmax = 0.0;
    // A top speed of -1 makes the divisor Vmax + 1 zero, and a zero RVentnmax does the same for
    // the ventilator. The factors must then stay as read instead of becoming infinite.
    vehicle->Physics->Vmax = -1.0;
    load("sounds: ventilator: v.wav 50 2 0 3 0 brakesound: b.wav 1 0 2 0 motorblower: m.wav 50 2 0 3 0 endsounds\n"
         "internaldata: slipperysound: s.wav 4 0\n");
    EXPECT_FLOAT_EQ(vehicle->SoundVentilator.amplitude_factor, 2.f);
    EXPECT_FLOAT_EQ(vehicle->SoundVentilator.frequency_factor, 3.f);
    EXPECT_FLOAT_EQ(vehicle->SoundBrakeSound.frequency_factor, 2.f);
    EXPECT_FLOAT_EQ(vehicle->SoundSlippery.amplitude_factor, 4.f);
    ASSERT_EQ(vehicle->MotorBlowerSounds.size(), 1u); // blower speed 0 and no begin or end part: k = 0
    EXPECT_FLOAT_EQ(vehicle->MotorBlowerSounds[0].amplitude_factor, 2.f);
}

TEST_F(appearance_test, motor_sounds_are_appended_or_copied_to_their_locations)
{
    load("sounds: tractionmotor: a.wav 50 1 0 1 0 tractionmotor: b.wav 50 1 0 1 0 motorblower: m.wav 50 1 0 1 0 "
         "endsounds");
    // Without locations the first motor sound is appended, and the second replaces it instead of
    // adding another entry.
    ASSERT_EQ(vehicle->TractionMotorSounds.size(), 1u);
    auto const second = sound_source().deserialize_text("b.wav", 0).main_part().buffer;
    EXPECT_EQ(vehicle->TractionMotorSounds[0].main_part().buffer, second);
    EXPECT_EQ(vehicle->TractionMotorSounds[0].get_offset(), glm::vec3(0.f));
    // The motor list is already filled at this point, yet the blower still gets its entry.
    EXPECT_EQ(vehicle->MotorBlowerSounds.size(), 1u) << "the blower's own list decides";

    auto placed = make_vehicle();
    load("locations: tractionmotors: 2 -2 end endlocations\n"
         "sounds: tractionmotor: a.wav 50 1 0 1 0 tractionmotor: b.wav 50 1 0 1 0 endsounds",
         "none", placed.get());
    // Two locations give two entries, and both hold the later definition, b.wav.
    ASSERT_EQ(placed->TractionMotorSounds.size(), 2u);
    for (auto const &sound : placed->TractionMotorSounds) {
        EXPECT_EQ(sound.main_part().buffer, second);
        EXPECT_GE(sound.start_offset, 0.f);
        EXPECT_LE(sound.start_offset, 1.f);
    }
    // Locations are counted against the z axis, so the one written as -2 lies at z = 2.
    EXPECT_FLOAT_EQ(placed->TractionMotorSounds[1].get_offset().z, 2.f);

    auto unpowered = make_vehicle();
    // Without power there are no traction motors to hear, so the sound is dropped even though it
    // is well formed.
    unpowered->Physics->PWR = 0.0;
    load("sounds: tractionmotor: a.wav 50 1 0 1 0 endsounds", "none", unpowered.get());
    EXPECT_TRUE(unpowered->TractionMotorSounds.empty());
}

TEST_F(appearance_test, list_sounds_copy_into_every_entry_or_are_dropped)
{
    load("sounds: dooropen: x.wav pantographup: p.wav departuresignal: a.wav b.wav c.wav 9 endsounds");
    // No doors or pantographs were located, so these lists have no entries to copy into and the
    // sounds are discarded without an error.
    EXPECT_TRUE(vehicle->DoorSounds.empty());
    EXPECT_TRUE(vehicle->PantographSounds.empty());

    auto placed = make_vehicle();
    load("locations: doors: 1 both end bogies: 1 2 3 end endlocations\n"
         "sounds: dooropen: x.wav departuresignal: a.wav b.wav c.wav 9 outernoise: o.wav 1 0 1 0 "
         "wheel_clatter: 30 2 c.wav 10 c.wav 6 c.wav end endsounds",
         "none", placed.get());
    // The word "both" turns one door location into two records, both at z = -1.
    ASSERT_EQ(placed->DoorSounds.size(), 2u);
    for (auto const &record : placed->DoorSounds) {
        EXPECT_FALSE(record.Open.empty());
        EXPECT_FLOAT_EQ(record.Open.get_offset().z, -1.f);
    }
    auto const &signal = placed->DepartureSignalSounds.at(0).Sound;
    EXPECT_EQ(signal.placement, 0);
    EXPECT_FLOAT_EQ(signal.get_range(), 9.f);
    EXPECT_EQ(signal.get_offset(), glm::vec3(0.f, 3.f, -1.f));

    auto const &noise = placed->OuterNoiseSounds;
    ASSERT_EQ(noise.size(), 3u);
    // The lower bound alternates between 0.5 and 0, so neighbouring entries start at different
    // places of the same sound: the first within 0.5 to 0.8, the second within 0 to 0.3.
    float const low[]{0.5f, 0.f, 0.5f};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_GE(noise[k].start_offset, low[k]);
        EXPECT_LE(noise[k].start_offset, low[k] + 0.3f);
        EXPECT_FLOAT_EQ(noise[k].get_offset().z, -static_cast<float>(k + 1));
        EXPECT_FLOAT_EQ(noise[k].amplitude_factor, 1.f / 121.f);
    }
    ASSERT_EQ(placed->WheelClatter.size(), 3u);
    // The text gives 2, 10 and 6 after the range of 30; the offsets are negated and then sorted
    // from the highest down.
    double const order[]{-2.0, -6.0, -10.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(placed->WheelClatter[i].Offset, order[i]);
        EXPECT_FLOAT_EQ(placed->WheelClatter[i].Sound.get_range(), 30.f);
    }
}

TEST_F(appearance_test, announcements_share_their_soundproofing_with_sounds_that_have_none)
{
    load("sounds: announcements: { soundproofing: [1, -1, 0.25, 2, 0, 1] stop: s.wav chime: { soundmain: c.wav "
         "soundproofing: [0.25 0.25 0.25 0.25 0.25 0.25] } other: x } endsounds");
    auto const &sounds = vehicle->Announcements.Sounds;
    EXPECT_FALSE(sounds[2].empty());
    EXPECT_EQ(sounds[2].placement, 2);
    // The values are converted on reading: 0.25 becomes 0.5, 2 is limited to 1, and -1 is kept as
    // it is.
    EXPECT_EQ(sounds[2].soundproofing, (std::array<float, 6>{1.f, -1.f, 0.5f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(sounds[0].soundproofing, sounds[2].soundproofing);
    // This sound has its own array, so its 0.25 gives 0.5 and the shared first value of 1 does not
    // overwrite it.
    EXPECT_FLOAT_EQ(sounds[5].soundproofing[0], 0.5f);
}

TEST_F(appearance_test, coupler_sounds_of_internal_data_reach_both_ends)
{
    load("internaldata: couplerattach: ca.wav bufferclamp_loud: bl.wav engageslippery: e.wav 1 0 4 0");
    auto const attach = sound_source().deserialize_text("ca.wav", 0).main_part().buffer;
    // The keys name no end, so each definition has to arrive at every end of the vehicle.
    for (auto const &end : vehicle->CouplerSounds) {
        EXPECT_EQ(end.CouplerAttach.main_part().buffer, attach);
        EXPECT_FALSE(end.BufferClampLoud.empty());
        // The copies must belong to this vehicle as well, not only carry the right file.
        EXPECT_EQ(end.CouplerAttach.owner, vehicle.get());
    }
    EXPECT_FLOAT_EQ(vehicle->SoundEngageSlippery.frequency_factor, 4.f / 26.f);
}

} // namespace
