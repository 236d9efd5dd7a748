// The cab's internal-data sounds: reading, defaults, placement and the per-frame rules that drive them.
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "audio/sound_source.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "input/pokeys.h"
#include "physics/vehicle_physics.h"
#include "tests/support/tiny_wav.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

// Each test writes internal data as text, loads a cab from it, sets the vehicle's state and runs
// UpdateCabSounds for a frame. What the rules decided is then read from the sound's flags, gain
// and pitch.
class cab_sounds : public cab_test::cab_fixture {
protected:
    cab_sounds()
    {
        test_support::write_tiny_wav(scratch.path() / "sounds/a.wav");
        test_support::write_tiny_wav(scratch.path() / "sounds/b.wav");
        // The default rain sound is loaded for each cab, even one whose internal data has no sound
        // keys.
        test_support::write_tiny_wav(scratch.path() / "sounds/rainsound_default.wav");
    }

    // A cab in a vehicle of its own type whose internal data is the text; the camera sits in it.
    std::unique_ptr<TDriverCab> cab_with(std::string const &internal_data, double vmax = 100.0)
    {
        // The counter gives each call its own type and vehicle name, so a test can build several
        // cabs in a row without reading an earlier cab's data.
        auto const type = write_type("sounds" + std::to_string(++types_), internal_data);
        auto *loco = vehicle("loco" + std::to_string(types_), type);
        // The top speed has to be set before the data is loaded, because reading divides the
        // frequency factors by it.
        loco->Physics->Vmax = vmax;
        auto cab = bound_cab(loco);
        cab->LoadInternalData(type + ".mmd");
        // With the camera anywhere else, the brake noise would have no gain and the rain would not
        // play.
        global_settings().camera.owner = loco;
        global_settings().camera.position = loco->Position;
        return cab;
    }

    int types_ = 0;
};

// A sound told to stop is recognised by its flags being 0, so is_playing alone is not enough to
// call it heard.
bool plays(sound_source const &sound) { return sound.is_playing() && sound.play_flags() != 0; }

TEST_F(cab_sounds, reading_fills_the_keys_read_and_gives_the_defaults)
{
    auto cab = cab_with("ctrl: a.wav\n"
                        "airsound: a.wav 0.5 0.1\n"
                        "airsound2: b.wav 2 0.2\n"
                        "runningnoise: a.wav 1 0 101 3\n"
                        "cab1definition: 0 0 0 0 0 0\n");
    ASSERT_TRUE(cab->controller_sound);
    EXPECT_EQ(cab->controller_sound->owner, cab->Vehicle());
    EXPECT_EQ(cab->controller_sound->placement, sound_placement::internal);
    EXPECT_EQ(cab->controller_sound->get_range(), 7.5f);
    EXPECT_FALSE(cab->switch_sound);
    EXPECT_FALSE(cab->buzzer_sound);

    // without their own keys the independent brake takes the two air sounds
    ASSERT_TRUE(cab->local_brake_sound && cab->local_brake_sound2);
    EXPECT_EQ(cab->local_brake_sound->main_part().buffer, cab->air_sounds[0]->main_part().buffer);
    // The text gives "airsound" a factor of 0.5 and "airsound2" an offset of 0.2. Finding these
    // values on the brake sounds shows that the settings are taken over along with the file.
    EXPECT_EQ(cab->local_brake_sound->amplitude_factor, 0.5f);
    EXPECT_EQ(cab->local_brake_sound2->main_part().buffer, cab->air_sounds[1]->main_part().buffer);
    EXPECT_EQ(cab->local_brake_sound2->amplitude_offset, 0.2f);

    // the running noise's frequency factor works on speed relative to 1 + Vmax
    ASSERT_TRUE(cab->running_noise);
    EXPECT_EQ(cab->running_noise->get_range(), -1.f);
    // The text gives 101 and the top speed is 100, so the factor becomes 101 / (1 + 100) = 1. The
    // offset of 3 is not scaled.
    EXPECT_FLOAT_EQ(cab->running_noise->frequency_factor, 1.f);
    EXPECT_EQ(cab->running_noise->frequency_offset, 3.f);

    ASSERT_TRUE(cab->rain_sound);
    EXPECT_EQ(cab->rain_sound->placement, sound_placement::general);
    EXPECT_EQ(cab->rain_sound->get_range(), 50.f);
    EXPECT_NE(cab->rain_sound->main_part().buffer, 0u);
}

TEST_F(cab_sounds, a_top_speed_without_a_positive_divisor_leaves_the_factor_as_read)
{
    // A top speed of -1 makes the divisor 1 + Vmax exactly 0, and the -7 further down makes it -6.
    // Neither may be used, so 101 and 4 stay as read.
    auto cab = cab_with("runningnoise: a.wav 1 0 101 3\nbrakesound: a.wav 1 0 4 0\n", -1.0);
    EXPECT_EQ(cab->running_noise->frequency_factor, 101.f);
    EXPECT_EQ(cab->brake_sound->frequency_factor, 4.f);
    cab = cab_with("runningnoise: a.wav 1 0 101 3\n", -7.0);
    EXPECT_EQ(cab->running_noise->frequency_factor, 101.f);
}

TEST_F(cab_sounds, a_file_without_internal_data_loads_only_the_defaults)
{
    auto *loco = vehicle("plain");
    auto cab = bound_cab(loco);
    // The ctrl key stands outside any internal data section, so it is not read, and the brake
    // sounds have no air sounds to copy.
    write_file("dynamic/cab/bare.mmd", "models: cabloco.t3d\nctrl: a.wav\n");
    cab->LoadInternalData("bare.mmd");
    EXPECT_FALSE(cab->controller_sound);
    EXPECT_FALSE(cab->local_brake_sound);
    EXPECT_TRUE(cab->rain_sound);
}

TEST_F(cab_sounds, placement_takes_the_first_non_zero_control_position_then_the_centre)
{
    auto cab = cab_with("ctrl: a.wav\nswitch: a.wav\nairsound: a.wav 1 0\n"
                        "reverserkey: { soundmain: a.wav offset: 1 2 3 }\n");
    auto *model = cab_model();
    // no joint controller in this cab: the controller sound goes on to the master controller
    cab->mainctrl.Init(submodel(model, "mainctrl"), nullptr, 0, 1.f, 0.f, 0.f, 0.f);
    cab->brakectrl.Init(submodel(model, "brakectrl"), nullptr, 0, 1.f, 0.f, 0.f, 0.f);
    cab->dirkey.Init(submodel(model, "dirkey"), nullptr, 0, 1.f, 0.f, 0.f, 0.f);
    // The positions must differ from zero and from each other, or the checks below could not tell
    // which control a sound was placed at.
    ASSERT_NE(cab->mainctrl.Position(), glm::vec3{0.f});
    ASSERT_NE(cab->brakectrl.Position(), cab->mainctrl.Position());
    glm::vec3 const centre{0.f, 2.f, 6.8f};

    cab->ResetSoundOffsets();
    cab->PlaceSounds(centre);
    // PlaceSounds walks down a list of controls for each sound and gives it the first position
    // that is not zero. The switch sound finds none and goes to the centre.
    EXPECT_EQ(cab->controller_sound->get_offset(), cab->mainctrl.Position());
    EXPECT_EQ(cab->air_sounds[0]->get_offset(), cab->brakectrl.Position());
    EXPECT_EQ(cab->local_brake_sound->get_offset(), cab->brakectrl.Position()); // no "localbrake:" gauge
    EXPECT_EQ(cab->reverser_sound->get_offset(), glm::vec3(1.f, 2.f, 3.f));   // its own offset stays
    EXPECT_EQ(cab->switch_sound->get_offset(), centre);
    EXPECT_EQ(cab->radio_sound.get_offset(), centre); // no radio lamp, so no radio position

    // the next definition read starts again from the file's offsets; a joint controller comes first
    cab->jointctrl.Init(submodel(model, "jointctrl"), nullptr, 0, 1.f, 0.f, 0.f, 0.f);
    ASSERT_NE(cab->jointctrl.Position(), cab->mainctrl.Position());
    cab->ResetSoundOffsets();
    // The reset brings back the offsets from the file, not zero for all: the reverser sound
    // returns to 1 2 3, which also keeps it from being moved to the reverser key.
    EXPECT_EQ(cab->controller_sound->get_offset(), glm::vec3{0.f});
    EXPECT_EQ(cab->reverser_sound->get_offset(), glm::vec3(1.f, 2.f, 3.f));
    cab->PlaceSounds(centre);
    EXPECT_EQ(cab->controller_sound->get_offset(), cab->jointctrl.Position());
    EXPECT_EQ(cab->reverser_sound->get_offset(), glm::vec3(1.f, 2.f, 3.f));

    cab->radio_position = {0.5f, 1.f, 2.f};
    // Only sounds without an offset are placed. The radio sound already has the centre, so a radio
    // position that arrives later has no effect until the next reset.
    cab->PlaceSounds(centre);
    EXPECT_EQ(cab->radio_sound.get_offset(), centre); // placed already
    cab->ResetSoundOffsets();
    EXPECT_EQ(cab->radio_position, glm::vec3{0.f});
    // The reset has cleared the radio position too, so it has to be set again between the reset
    // and the placing.
    cab->radio_position = {0.5f, 1.f, 2.f};
    cab->PlaceSounds(centre);
    EXPECT_EQ(cab->radio_sound.get_offset(), glm::vec3(0.5f, 1.f, 2.f));
}

TEST_F(cab_sounds, running_noise_follows_speed_relative_to_the_top_speed_and_stops_at_standstill)
{
    auto cab = cab_with("runningnoise: a.wav 1 0 101 3\n");
    auto &mover = *cab->occupied_mover;
    auto &noise = *cab->running_noise;
    mover.SpeedKmh = 50.0;
    cab->UpdateCabSounds(0.02);
    // The pitch is speed times factor plus offset: 50 × 1 + 3 = 53.
    EXPECT_FLOAT_EQ(noise.get_pitch(), 53.f);
    EXPECT_TRUE(plays(noise));

    // a single file fades in linearly up to 25 km/h, then only the speed term grows
    auto const gain_at = [&](double speed) {
        // Each call sets the speed and runs a whole frame, so the gain returned belongs to that
        // speed.
        mover.SpeedKmh = speed;
        cab->UpdateCabSounds(0.02);
        return noise.get_gain();
    };
    // track quality 20: factor 1.2; (v / 101 × 0.5 + 0.5) × af
    EXPECT_FLOAT_EQ(gain_at(10.0), (10.f / 101.f * 0.5f + 0.5f) * 1.2f * 0.4f);
    EXPECT_FLOAT_EQ(gain_at(20.0), (20.f / 101.f * 0.5f + 0.5f) * 1.2f * 0.8f);
    EXPECT_FLOAT_EQ(gain_at(40.0), (40.f / 101.f * 0.5f + 0.5f) * 1.2f);

    mover.SpeedKmh = 0.0;
    cab->UpdateCabSounds(0.02);
    EXPECT_EQ(noise.play_flags(), 0);
}

TEST_F(cab_sounds, hunting_noise_needs_the_hunting_flag_and_grows_between_the_hunting_speeds)
{
    auto cab = cab_with("huntingnoise: a.wav 1 0 101 0\n");
    auto *loco = cab->Vehicle();
    // The last two values are the speeds between which hunting grows. At 60, halfway from 40 to
    // 80, the share is (60 - 40) / (80 - 40) = 0.5, the last factor in the gain below.
    loco->HuntingSpringParams = {1.f, 1.f, 40.f, 80.f};
    auto &noise = *cab->hunting_noise;
    cab->occupied_mover->SpeedKmh = 60.0;
    cab->UpdateCabSounds(0.02);
    // The speed already lies between the limits, so the silence comes from the hunting flag being
    // off.
    EXPECT_EQ(noise.play_flags(), 0);

    loco->HuntingActive = true;
    cab->UpdateCabSounds(0.02);
    EXPECT_TRUE(plays(noise));
    EXPECT_FLOAT_EQ(noise.get_gain(), (60.f / 101.f * 0.5f + 0.5f) * 1.2f * 0.5f);

    cab->occupied_mover->SpeedKmh = 0.0;
    cab->UpdateCabSounds(0.02);
    EXPECT_EQ(noise.play_flags(), 0);
}

TEST_F(cab_sounds, air_sounds_follow_the_pipe_flow_and_venting_is_heard_down_to_a_fainter_level)
{
    struct row {
        double flow;
        bool filling;
        bool venting;
    };
    // one frame from rest: smoothed flow = flow / 5; filling gain 2 × g, venting gain -g
    row const rows[] = {
        {0.2, true, false},     // 0.08
        {0.1, false, false},    // 0.04: below 0.05
        {-0.075, false, true},  // 0.015: above 0.01
        {-0.04, false, false},  // 0.008
    };
    for (auto const &r : rows) {
        // A new cab for each row starts the smoothed flow from rest; with a shared one, the flow
        // of the previous row would carry over and the figures in the table would not hold.
        auto cab = cab_with("airsound: a.wav 1 0\nairsound2: b.wav 1 0\nlocalbrakesound: a.wav 1 0\n"
                            "localbrakesound2: a.wav 1 0\n");
        cab->occupied_mover->BrakeHandle = 1;
        cab->occupied_mover->HandleFlow = r.flow;
        cab->UpdateCabSounds(0.02);
        EXPECT_EQ(plays(*cab->air_sounds[0]), r.filling) << r.flow;
        EXPECT_EQ(plays(*cab->air_sounds[1]), r.venting) << r.flow;
    }
}

TEST_F(cab_sounds, independent_brake_sounds_follow_its_rate_and_a_zero_delta_leaves_them_finite)
{
    auto cab = cab_with("airsound: a.wav 1 0\nairsound2: b.wav 1 0\n");
    auto &mover = *cab->occupied_mover;
    mover.LocalBrakePressure = 0.0;
    // This first frame at pressure 0 gives the next ones a pressure to compare with.
    cab->UpdateCabSounds(0.02);
    mover.LocalBrakePressure = 0.1;
    // The pressure changes while no time passes, so dividing the change by the time would give
    // infinity. In a smoothed rate that value would never fade, and the later frames would not be
    // finite either.
    cab->UpdateCabSounds(0.0); // a paused frame
    mover.LocalBrakePressure = 0.2;
    cab->UpdateCabSounds(0.02);
    EXPECT_TRUE(std::isfinite(cab->local_brake_rate));
    EXPECT_TRUE(std::isfinite(cab->local_brake_sound2->get_gain()));
    // The two pairs run in opposite order: local_brake_sound2 is the filling sound and
    // local_brake_sound the venting one, while air_sounds[0] fills and air_sounds[1] vents.
    EXPECT_TRUE(plays(*cab->local_brake_sound2)); // filling
    EXPECT_FALSE(plays(*cab->local_brake_sound));

    // venting, with the cylinder not above the independent brake: the venting sound, the filling one fades
    mover.BrakeCylinderPressure = 0.0;
    // The pressure falls from 0.2 to about 0 in steps of 0.01. It takes a run of frames because
    // the filling sound fades out gradually instead of stopping with the first drop.
    for (int frame = 0; frame < 20; ++frame) {
        mover.LocalBrakePressure -= 0.01;
        cab->UpdateCabSounds(0.02);
    }
    EXPECT_TRUE(plays(*cab->local_brake_sound));
    EXPECT_LT(cab->local_brake_sound2->get_gain(), 1.f);
}

TEST_F(cab_sounds, brake_noise_needs_force_and_speed_and_is_muted_outside_the_cab)
{
    auto cab = cab_with("brakesound: a.wav 1 0.1 101 2\n");
    auto &mover = *cab->occupied_mover;
    auto &noise = *cab->brake_sound;
    mover.BrakeForce = 5000.0;
    mover.SpeedKmh = 30.0;
    cab->UpdateCabSounds(0.02);
    EXPECT_TRUE(plays(noise));
    // The factor 101 is divided by 1 + 100 as for the running noise, so the pitch is 30 × 1 + 2 =
    // 32.
    EXPECT_FLOAT_EQ(noise.get_pitch(), 32.f);
    EXPECT_GT(noise.get_gain(), 0.1f);

    global_settings().camera.owner = nullptr; // still played, at no gain
    cab->UpdateCabSounds(0.02);
    EXPECT_TRUE(plays(noise));
    EXPECT_EQ(noise.get_gain(), 0.f);

    // Each pair fails one condition only: the first has speed but too little force, the second has
    // force but is almost at rest. The camera is still outside, but that only takes the gain away,
    // so flags of 0 show that the noise was really stopped.
    for (auto const [force, speed] : {std::pair{10.0, 30.0}, std::pair{5000.0, 0.05}}) {
        mover.BrakeForce = force;
        mover.SpeedKmh = speed;
        cab->UpdateCabSounds(0.02);
        EXPECT_EQ(noise.play_flags(), 0) << force << " " << speed;
    }
}

TEST_F(cab_sounds, rain_is_heard_only_in_the_cab_with_the_weather_exactly_rain)
{
    struct row {
        char const *weather;
        bool in_cab;
        bool heard;
    };
    // The weather text is compared as a whole, so a trailing space or a longer word that begins
    // with "rain" does not count.
    row const rows[] = {
        {"rain:", true, true},
        {"rain: ", true, false},
        {"rainy:", true, false},
        {"cloudy:", true, false},
        {"rain:", false, false},
    };
    for (auto const &r : rows) {
        auto cab = cab_with("");
        global_settings().weather = r.weather;
        if (!r.in_cab) {
            // This has to follow cab_with, which puts the camera back into the new cab.
            global_settings().camera.owner = nullptr;
        }
        cab->UpdateCabSounds(0.02);
        EXPECT_EQ(plays(*cab->rain_sound), r.heard) << r.weather << " " << r.in_cab;
    }
    // free fly mutes it too
    auto cab = cab_with("");
    global_settings().weather = "rain:";
    free_fly = true;
    cab->UpdateCabSounds(0.02);
    EXPECT_FALSE(plays(*cab->rain_sound));
}

TEST_F(cab_sounds, the_buzzer_follows_the_alerter_and_its_console_bit)
{
    auto cab = cab_with("buzzer: a.wav\n");
    auto &mover = *cab->occupied_mover;
    auto &safety = mover.SafetySystem;
    mover.Battery = true;
    safety.Powered = true;
    // One second past the delay is enough to make the alerter sound.
    safety.AlarmTime = safety.SoundSignalDelay + 1.0;
    // The console bits are shared by the whole program, so they are cleared to keep an earlier
    // state out of the checks. Those look at the buzzer's bit 0x4000 alone.
    PoKeys::BitsReset(0xFFFFFFFFu);
    cab->UpdateCabSounds(0.02);
    EXPECT_TRUE(cab->buzzer_sound->is_playing());
    EXPECT_EQ(cab->buzzer_sound->play_flags(), sound_flags::looping);
    EXPECT_EQ(PoKeys::Bits() & 0x4000u, 0x4000u);

    safety.AlarmTime = 0.0;
    cab->UpdateCabSounds(0.02);
    EXPECT_EQ(cab->buzzer_sound->play_flags(), 0);
    EXPECT_EQ(PoKeys::Bits() & 0x4000u, 0u);

    // without power the buzzer is off whatever the alerter does
    safety.AlarmTime = safety.SoundSignalDelay + 1.0;
    // The alarm time is past the delay again and Powered is still true, so it is the battery alone
    // that keeps the bit off.
    mover.Battery = false;
    cab->UpdateCabSounds(0.02);
    EXPECT_EQ(PoKeys::Bits() & 0x4000u, 0u);
}

} // namespace
