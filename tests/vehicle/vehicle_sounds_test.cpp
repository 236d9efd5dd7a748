// The vehicle's run-time sounds: what the physics state starts, stops and tunes once per frame.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/pause_bits.h"
#include "core/settings.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "simulation/state_controller.h"
#include "tests/support/tiny_wav.h"
#include "tests/vehicle/vehicle_support.h"

// Playback ends only through the audio device's update; the tests end it here instead.
struct sound_source_access {
    // Sets the play count to zero, which is also what starts() reads. After this call the sound
    // counts as ended, and a new start is counted from 0 again.
    static void finish(sound_source &sound) { sound.main_.play_count = 0; }
};

namespace {

class vehicle_sounds : public vehicle_test::vehicle_fixture {
protected:
    vehicle_sounds()
    {
        simulation::is_ready = true;
        global_settings().pause_flags = 0;
        global_settings().camera.position = glm::dvec3{0.0};
        // The clock reads the fixture's counter at 1000000 counts per second, so one count is a
        // microsecond and the tests decide how much time passes.
        global_frame_clock().set_counter_source([this] { return counter; }, [] { return std::int64_t{1000000}; });
        // Gives the clock its first reading, so that the first frame() measures its own length
        // from here.
        global_frame_clock().update(false, 1.0);
        vehicle = vehicle_test::bare_vehicle("car");
        // Non-zero values, so that power-dependent sounds and the scaling by pressure and speed
        // work by default. Tests that need zero set it themselves.
        mover().PWR = 100.0;
        mover().MaxBP = 5.0;
        mover().Vmax = 100.0;
    }
    ~vehicle_sounds() override
    {
        simulation::is_ready = false;
        global_settings().pause_flags = 0;
        free_fly = false;
        // The counter source captures this fixture, so the clock has to be replaced before the
        // fixture is gone.
        global_frame_clock() = frame_clock{};
    }

    TVehiclePhysics &mover() { return *vehicle->Physics; }

    // The sound read from a tiny file of its own, owned by the vehicle.
    sound_source &give(sound_source &sound, std::string const &name)
    {
        // The file is written before the sound is read from it. Give each sound its own name
        // unless sharing the file does not matter.
        test_support::write_tiny_wav(scratch.path() / "sounds" / (name + ".wav"));
        sound.deserialize_text("sounds/" + name + ".wav", 0);
        sound.owner = vehicle.get();
        return sound;
    }

    // One frame of the given real length.
    void frame(double dt = 0.02)
    {
        // The default 0.02 s advances the counter by 20000. With 0 it stays put, and the clock
        // sees a frame without length.
        counter += static_cast<std::int64_t>(dt * 1e6);
        global_frame_clock().update(false, 1.0);
        vehicle->UpdateSounds();
    }

    static bool looping(sound_source const &sound) { return sound.play_flags() == 3; }
    // A count of starts, not a flag. The audio device's update does not run here, so the count
    // adds up over frames until finish() resets it.
    static int starts(sound_source const &sound) { return sound.main_part().play_count; }

    std::int64_t counter = 1000000;
    std::unique_ptr<TDynamicObject> vehicle;
};

TEST_F(vehicle_sounds, loading_or_paused_leaves_every_sound_as_it_was)
{
    auto &battery = give(vehicle->SoundBattery, "battery");
    auto &jolt = give(vehicle->SoundStartJolt, "jolt");
    mover().Battery = true;
    // 1.5 m/s is 5.4 km/h. Together with the acceleration this is enough for a jolt, so its
    // absence below is due to the pause or the loading alone.
    mover().Velocity = 1.5;
    mover().SpeedKmh = 5.4;
    mover().AccelLongitudinal = 0.5;
    mover().Couplers[0].SoundBits = coupler_sound::coupler;
    // paused while ready, then loading while not paused
    for (bool const paused : {true, false}) {
        // One value drives both cases: true is ready but paused, false is running but not ready.
        // Either condition alone has to stop the update.
        simulation::is_ready = paused;
        global_settings().pause_flags = paused ? pause_bits::user : 0;
        frame();
        EXPECT_FALSE(battery.is_playing()) << paused;
        EXPECT_EQ(starts(jolt), 0) << paused;
        EXPECT_FALSE(vehicle->StartJoltPlayed) << paused;
        EXPECT_EQ(mover().Couplers[0].SoundBits, coupler_sound::coupler) << paused;
        // -1 marks a pressure not yet recorded. Had it been recorded here, the first live frame
        // would compare against a stale value.
        EXPECT_EQ(vehicle->BrakeCylinderPrevious, -1.f) << paused;
    }
    // The last pass already cleared the pause bits. The battery and the jolt are then heard in the
    // very next frame, since the skipped frames used nothing up.
    simulation::is_ready = true;
    frame();
    EXPECT_TRUE(looping(battery));
    EXPECT_EQ(starts(jolt), 1);
}

TEST_F(vehicle_sounds, brake_cylinder_steps_play_once_per_frame_whatever_the_steps_crossed)
{
    auto &increase = give(vehicle->SoundBrakeCylinderInc, "inc");
    auto &decrease = give(vehicle->SoundBrakeCylinderDec, "dec");
    mover().BrakeCylinderPressure = 0.0;
    frame(); // the first frame only records the pressure
    EXPECT_EQ(vehicle->BrakeCylinderPrevious, 0.f);
    // 0.7 of 5 bar is step 2 of 15: two steps crossed, one sound
    mover().BrakeCylinderPressure = 0.7;
    frame();
    EXPECT_EQ(starts(increase), 1);
    EXPECT_EQ(starts(decrease), 0);
    frame();
    EXPECT_EQ(starts(increase), 1) << "no step crossed";
    // 0.1 / 5 x 15 = 0.3, which is step 0: again two steps crossed, this time downwards, and again
    // one sound.
    mover().BrakeCylinderPressure = 0.1;
    frame();
    EXPECT_EQ(starts(increase), 1);
    EXPECT_EQ(starts(decrease), 1);
}

TEST_F(vehicle_sounds, compressor_plays_while_running_and_without_an_idle_sound_also_idling)
{
    auto &compressor = give(vehicle->SoundCompressor, "compressor");
    // A speed of 0 stands for a vehicle without a compressor, so the running flag alone must not
    // start the sound.
    mover().CompressorSpeed = 0.0;
    mover().CompressorRunning = true;
    frame();
    EXPECT_FALSE(compressor.is_playing()) << "no compressor fitted";
    mover().CompressorSpeed = 1.0;
    frame();
    EXPECT_TRUE(looping(compressor));
    EXPECT_TRUE(vehicle->SoundCompressorIdle.empty());
    // The idle sound is added only now, so the frames before it cover a vehicle without one.
    auto &idle = give(vehicle->SoundCompressorIdle, "idle");
    frame();
    EXPECT_TRUE(looping(compressor)) << "the physics never idles the compressor";
    EXPECT_FALSE(idle.is_playing());
    mover().CompressorRunning = false;
    frame();
    EXPECT_EQ(compressor.play_flags(), 0);
}

TEST_F(vehicle_sounds, a_vehicle_without_power_plays_no_engine_room_sound)
{
    auto &pump = give(vehicle->SoundOilPump, "pump");
    auto &closing = give(vehicle->SoundLineBreakerClose, "close");
    auto &relay = give(vehicle->SoundRelay, "relay");
    auto &transmission = give(vehicle->SoundTransmission, "transmission");
    auto &engine = give(vehicle->SoundEngine, "engine");
    mover().EngineType = engine_type::electric_series_motor;
    mover().OilPump.Active = true;
    mover().LineBreakerClosed = true;
    mover().EngineSpeed = 10.0;
    mover().SpeedKmh = 30.0;
    struct row {
        double pwr;
        bool heard;
    };
    // The unpowered row comes first. Nothing else changes between the rows, so the sounds in the
    // second one are due to the power alone.
    for (auto const r : {row{0.0, false}, row{100.0, true}}) {
        mover().PWR = r.pwr;
        // Set again for each row, because the update clears the flags even when the vehicle has no
        // power. A relay step from the silent row is therefore not heard later.
        mover().SoundFlags = 8; // a relay step
        frame();
        frame(); // the engine's gain builds up over a frame
        EXPECT_EQ(looping(pump), r.heard) << r.pwr;
        // The breaker stays closed through both rows. The closing is still sounded once power is
        // there, and the second frame does not repeat it.
        EXPECT_EQ(starts(closing), r.heard ? 1 : 0) << r.pwr;
        EXPECT_EQ(starts(relay) > 0, r.heard) << r.pwr;
        EXPECT_EQ(looping(transmission), r.heard) << r.pwr;
        EXPECT_EQ(looping(engine), r.heard) << r.pwr;
        EXPECT_EQ(mover().SoundFlags, 0) << "read once, then cleared";
    }
}

TEST_F(vehicle_sounds, start_jolt_plays_once_per_start_and_again_only_after_standing)
{
    auto &jolt = give(vehicle->SoundStartJolt, "jolt");
    struct row {
        double velocity; // m/s
        double acceleration;
        bool jolt;
    };
    // 0.5 m/s is 1.8 km/h: the jolt; faster and faster: nothing more; standing clears it
    for (auto const r : {row{0.1, 0.5, false}, row{0.5, 0.5, true}, row{2.0, 0.5, false}, row{3.9, 0.5, false},
                         row{0.0, 0.0, false}, row{0.5, 0.5, true}, row{2.0, 0.3, false}}) {
        mover().Velocity = r.velocity;
        // SpeedKmh has no sign while Velocity does, hence the absolute value.
        mover().SpeedKmh = std::abs(r.velocity) * 3.6;
        mover().AccelLongitudinal = r.acceleration;
        frame();
        EXPECT_EQ(starts(jolt), r.jolt ? 1 : 0) << r.velocity;
        // Ends the sound after each row, so that starts() tells whether this one frame played it.
        sound_source_access::finish(jolt);
    }
}

TEST_F(vehicle_sounds, a_reversed_vehicle_jolts_when_it_starts_and_not_while_it_cruises)
{
    auto &jolt = give(vehicle->SoundStartJolt, "jolt");
    mover().Velocity = -2.8; // 10 km/h, standing reversed in its train
    mover().SpeedKmh = 10.08;
    // Twenty frames whose acceleration flickers between 0 and 0.005, as in steady running. Neither
    // the tiny changes nor the negative velocity may count as a start.
    for (int i = 0; i < 20; ++i) {
        mover().AccelLongitudinal = i % 2 == 0 ? 0.0 : 0.005;
        frame();
    }
    EXPECT_EQ(starts(jolt), 0);
    mover().Velocity = -0.5;
    mover().SpeedKmh = 1.8;
    // Both signs are negative, so the vehicle gains speed in its own direction of travel, and this
    // has to count as a start.
    mover().AccelLongitudinal = -0.4;
    frame();
    EXPECT_EQ(starts(jolt), 1);
}

TEST_F(vehicle_sounds, running_noise_grows_with_speed_and_is_kept_from_the_players_own_cab)
{
    auto &noise = give(vehicle->OuterNoiseSounds.emplace_back(3, 50.f), "noise");
    // With these values a v + b is v / 100. At 20 km/h that gives 0.2 x 1.2 x 0.5 = 0.12, at 40
    // km/h 0.4 x 1.2 = 0.48, and at 80 km/h 0.96.
    noise.amplitude_factor = 0.01f;
    noise.amplitude_offset = 0.f;
    struct row {
        double kmh;
        bool playing;
        double gain; // (a v + b) x 1.2 for the best track, x v / 40 below 40 km/h
    };
    for (auto const r : {row{0.0, false, 0.0}, row{20.0, true, 0.2 * 1.2 * 0.5}, row{40.0, true, 0.48},
                         row{80.0, true, 0.96}}) {
        mover().SpeedKmh = r.kmh;
        frame();
        EXPECT_EQ(looping(noise), r.playing) << r.kmh;
        if (r.playing) {
            EXPECT_NEAR(noise.get_gain(), r.gain, 1e-5) << r.kmh;
        }
    }
    TAutoDriver driver{false, nullptr, false};
    auto cab = std::make_unique<TDriverCab>();
    // The player's cab sits in this vehicle and a controlling driver is set, which together make
    // it part of the player's train. The noise that was looping then stops.
    cab->BindVehicle(vehicle.get());
    simulation::player_cab = cab.get();
    vehicle->ControllingDriver = &driver;
    frame();
    EXPECT_EQ(noise.play_flags(), 0) << "heard only from outside the player's train";
    free_fly = true;
    frame();
    EXPECT_TRUE(looping(noise)) << "the free camera hears it";
    // The driver is a local variable and is destroyed before the fixture's vehicle, so the pointer
    // to it is cleared first.
    vehicle->ControllingDriver = nullptr;
}

TEST_F(vehicle_sounds, coupler_events_play_attach_or_detach_sounds_once)
{
    auto &sounds = vehicle->CouplerSounds[1];
    auto &coupler = give(sounds.CouplerAttach, "coupler_on");
    auto &hose = give(sounds.BrakeHoseAttach, "hose_on");
    auto &coupler_off = give(sounds.CouplerDetach, "coupler_off");
    auto &hose_off = give(sounds.BrakeHoseDetach, "hose_off");
    auto &control = give(sounds.ControlAttach, "control_on");
    // Without the detach bit, the other bits choose attach sounds. The control bit is not set, so
    // that sound stays silent.
    mover().Couplers[1].SoundBits = coupler_sound::coupler | coupler_sound::brake_hose;
    mover().SoundFlags = 0x80;
    frame();
    // A second frame with no new event, to show that the cleared bits do not start the sounds
    // again.
    frame();
    EXPECT_EQ(starts(coupler), 1);
    EXPECT_EQ(starts(hose), 1);
    EXPECT_EQ(starts(control), 0);
    EXPECT_EQ(starts(coupler_off) + starts(hose_off), 0);
    EXPECT_EQ(mover().Couplers[1].SoundBits, 0);
    EXPECT_EQ(mover().SoundFlags, 0);
    // The detach bit turns the same two bits into detach sounds. The attach count below stays at 1
    // because it still holds the earlier start.
    mover().Couplers[1].SoundBits = coupler_sound::detach | coupler_sound::coupler | coupler_sound::brake_hose;
    frame();
    EXPECT_EQ(starts(coupler_off), 1);
    EXPECT_EQ(starts(hose_off), 1);
    EXPECT_EQ(starts(coupler), 1);
}

TEST_F(vehicle_sounds, queued_announcements_play_in_turn_while_powered)
{
    auto &announcements = vehicle->Announcements;
    for (auto const *name : {"first", "second", "third"}) {
        sound_source queued(0, 50.f);
        test_support::write_tiny_wav(scratch.path() / "sounds" / (std::string(name) + ".wav"));
        queued.deserialize_text("sounds/" + std::string(name) + ".wav", 0);
        announcements.Queue.push_back(queued);
    }
    // Taken before the first frame, as an entry leaves the queue once it starts to play.
    auto const first = announcements.Queue[0].main_part().buffer;
    auto const second = announcements.Queue[1].main_part().buffer;
    ASSERT_NE(first, second);
    mover().PowerCircuitOn = true;
    auto const playing = [&] { return announcements.Current.main_part().buffer; };
    frame();
    EXPECT_EQ(playing(), first);
    EXPECT_TRUE(announcements.Current.is_playing());
    EXPECT_EQ(announcements.Current.owner, vehicle.get());
    EXPECT_FLOAT_EQ(announcements.Current.get_range(), -8.f);
    EXPECT_EQ(announcements.Queue.size(), 2u);
    // Time passing alone does not end a sound here, so the first one is still playing and the
    // second has to wait.
    frame();
    EXPECT_EQ(announcements.Queue.size(), 2u) << "waits for the first to end";
    sound_source_access::finish(announcements.Current);
    frame();
    EXPECT_EQ(playing(), second);
    EXPECT_TRUE(announcements.Current.is_playing());
    EXPECT_EQ(announcements.Queue.size(), 1u);
    // Losing power stops the current announcement and also drops the third one, which had not yet
    // started. It would not resume when power returns.
    mover().PowerCircuitOn = false;
    frame();
    EXPECT_TRUE(announcements.Queue.empty());
    EXPECT_EQ(announcements.Current.play_flags(), 0);
}

TEST_F(vehicle_sounds, a_door_lock_change_plays_each_records_lock_sound_once)
{
    // Sized before the references below are taken, as a later resize could move the records.
    vehicle->DoorSounds.resize(2);
    auto &left = vehicle->DoorSounds[0];
    auto &right = vehicle->DoorSounds[1];
    // Only one record gets a side, so the two differ. A lock change has to be heard from both.
    left.Side = 1;
    for (auto *record : {&left, &right}) {
        give(record->Lock, "lock");
        give(record->Unlock, "unlock");
    }
    mover().DoorsLocked = true;
    frame();
    // The lock state is unchanged in this frame, so the counts must stay at 1.
    frame();
    for (auto *record : {&left, &right}) {
        EXPECT_EQ(starts(record->Lock), 1);
        EXPECT_EQ(starts(record->Unlock), 0);
    }
    mover().DoorsLocked = false;
    frame();
    for (auto *record : {&left, &right}) {
        EXPECT_EQ(starts(record->Unlock), 1);
    }
}

TEST_F(vehicle_sounds, zero_frame_time_and_zero_divisors_give_finite_values)
{
    auto &hiss = give(vehicle->SoundUnbrake, "hiss");
    auto &slide = give(vehicle->SoundSlippery, "slide");
    auto &rubbing = give(vehicle->SoundBrakeSound, "rubbing");
    auto &flat = give(vehicle->SoundWheelFlat, "flat");
    auto &converter = give(vehicle->SoundConverter, "converter");
    // These zeros and those of the two lines below are possible divisors. The other values switch
    // on the sounds that would use them.
    mover().Vmax = 0.0;
    mover().NAxles = 0;
    mover().Volt = 0.0;
    mover().EngineType = engine_type::electric_series_motor;
    mover().ConverterOn = true;
    mover().PantographVoltage = 3000.0;
    mover().WheelSlip = true;
    mover().BrakeForce = 5000.0;
    mover().SpeedKmh = 30.0;
    mover().WheelFlat = 20.0;
    mover().BrakeCylinderPressure = 4.0;
    frame();
    mover().BrakeCylinderPressure = 3.0;
    // The pressure falls by 1 bar in no time at all, so a plain division by the frame length would
    // give infinity.
    frame(0.0); // a frame after a clock restart
    EXPECT_TRUE(std::isfinite(vehicle->BrakeReleaseRate));
    mover().BrakeCylinderPressure = 2.0;
    frame();
    // From 3 to 2 bar in a normal frame the rate is positive again, so the frame without length
    // has left no lasting damage in the value.
    EXPECT_GT(vehicle->BrakeReleaseRate, 0.f);
    for (auto const *sound : {&hiss, &slide, &rubbing, &flat, &converter}) {
        EXPECT_TRUE(std::isfinite(sound->get_gain()));
        EXPECT_TRUE(std::isfinite(sound->get_pitch()));
    }
    // Finite values alone could also come from sounds that were skipped, so these two show that
    // slide and flat wheel still play with zero divisors.
    EXPECT_TRUE(looping(slide));
    EXPECT_TRUE(looping(flat));
}

} // namespace
