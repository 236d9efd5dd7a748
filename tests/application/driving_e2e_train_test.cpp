// End to end: the demo train through the driving mode's own frames: coupled at load, woken and
// powered from its cab, a run and a stop, passengers, lights, names, render parts, the scenery
// models, and a second run that repeats the first.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/driver_mode.h"
#include "audio/sound_source.h"
#include "physics/driver_handle.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/vehicle_registry.h"
#include "tests/application/colour_pass_support.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/support/copydata_recorder.h"
#include "tests/support/demo_crew.h"
#include "vehicle/anim_model.h"
#include "vehicle/anim_pantograph.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double frame_time = 0.02; // "deltaoverride 50"
constexpr int frames_per_second = 50;
constexpr std::array<char const *, 3> train_names{"demo_loco", "demo_coach1", "demo_coach2"};

bool finite_all(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

// Every field the vehicle update writes, finite.
bool update_fields_finite(TDynamicObject const &vehicle)
{
    auto const &shape = vehicle.TrackShape;
    auto const &params = vehicle.TrackParams;
    auto const &wire = vehicle.Physics->WireParams;
    if (!finite_all({shape.Radius, shape.Length, shape.Grade, shape.Cant, params.Width, params.Friction,
                     params.VelMax, wire.Voltage, wire.Frequency, wire.MaxCurrent, wire.Resistivity,
                     vehicle.Physics->PantographVoltage})) {
        return false;
    }
    for (auto const value : vehicle.FrameDisplacement) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    for (auto const angle : vehicle.WheelAngles) {
        if (!std::isfinite(angle)) {
            return false;
        }
    }
    for (int k = 0; k < vehicle.AnimationCounts[5]; ++k) {
        auto const *pantograph = const_cast<TDynamicObject &>(vehicle).PantographRecord(k);
        if (pantograph != nullptr && !finite_all({pantograph->Height, pantograph->LowerArmAngle,
                                                  pantograph->UpperArmAngle, pantograph->WireHeight})) {
            return false;
        }
    }
    return true;
}

class driving_e2e_train : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override
    {
        driving_e2e_fixture::SetUp();
        // no device to open here: OpenAL Soft's null back-end
        setenv("ALSOFT_DRIVERS", "null", 1);
        // the run takes thousands of frames of a fixed step: no frame-rate limit, and the light
        // render lines, since nothing here looks at the picture
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\nlivetraction yes\nsoundenabled yes\ndeltaoverride 50\n" << test_support::light_render_lines;
        // the cases work the train's physics themselves
        test_support::unman_demo_locomotive(scratch.path());
    }

    void start_demo()
    {
        start({"-s", "demo.scn", "-v", "ghostview"});
        train.clear();
        for (auto const *name : train_names) {
            auto *vehicle = simulation::vehicles().find(name);
            ASSERT_NE(vehicle, nullptr) << name;
            ASSERT_NE(vehicle->Physics, nullptr) << name;
            train.push_back(vehicle);
        }
        seconds = 0.0;
        next_acknowledgement = -1.0;
    }

    TDynamicObject &loco() const { return *train.front(); }
    TVehiclePhysics &engine() const { return *train.front()->Physics; }
    TDynamicObject &last() const { return *train.back(); }

    // The free camera 10 m beside the locomotive, then one frame; every vehicle's parts prepared
    // and cleared as the renderer will, the watcher called, the safety system acknowledged.
    bool frame()
    {
        auto *mode = dynamic_cast<driver_mode *>(global_application().top_mode());
        if (mode != nullptr) {
            mode->main_camera().position = loco().Position + 10.0 * loco().AxisLeft + glm::dvec3{0.0, 2.0, 0.0};
        }
        if (!runner->step()) {
            ended = true;
            return false;
        }
        seconds += frame_time;
        auto const &camera = global_settings().camera.position;
        auto const &registry = simulation::vehicles();
        for (std::size_t i = 0; i < registry.size(); ++i) {
            if (auto *vehicle = registry.at(i); vehicle != nullptr) {
                auto const apart = vehicle->Position - camera;
                vehicle->PrepareForRender(glm::dot(apart, apart));
                vehicle->ClearPartVisuals();
            }
        }
        if (auto *signal = simulation::model_registry.find("sta_signal"); signal != nullptr) {
            // the renderer steps the lamps of the models it drew, once under its frame's number;
            // under the same number this steps them only in a frame that did not draw the signal
            signal->Animate(colour_pass::renderer().frame_counter - 1);
            if (signal_set_at < 0.0 && signal->LightState(0) == 1.f) {
                signal_set_at = seconds;
            }
            if (signal_set_at >= 0.0 && signal_lit_at < 0.0 && signal->LightInfo(0).level >= 1.f) {
                signal_lit_at = seconds;
            }
        }
        if (next_acknowledgement >= 0.0 && seconds >= next_acknowledgement) {
            engine().AcknowledgeSafetySystem();
            next_acknowledgement = seconds + 20.0;
        }
        if (watch) {
            watch();
        }
        return true;
    }
    // Frames until the condition holds; false when the time ran out first.
    bool frames_until(std::function<bool()> const &condition, double limit_seconds)
    {
        auto const frames = static_cast<int>(std::lround(limit_seconds * frames_per_second));
        for (int n = 0; n < frames; ++n) {
            if (!frame()) {
                return condition();
            }
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    void frames_for(double seconds_to_run)
    {
        frames_until([] { return false; }, seconds_to_run);
    }

    // The player in cab 1, the battery on and the cab active.
    void wake_the_cab()
    {
        auto &p = engine();
        p.OccupiedCab = 1;
        p.SetBattery(true, 2);
        ASSERT_TRUE(frames_until([&p] { return p.BatteryCircuitOn; }, 2.0)) << "battery";
        ASSERT_TRUE(p.ActivateCab(true));
        p.AcknowledgeSafetySystem();
        next_acknowledgement = seconds + 20.0;
    }
    // The front pantograph raised; true once it holds the wire and the line breaker is closed.
    void raise_and_close()
    {
        auto &p = engine();
        ASSERT_TRUE(p.CommandPantograph(0, 1, 2));
        auto const raised_at = seconds;
        ASSERT_TRUE(frames_until([this] { return wire_touched(); }, 20.0)) << "pantograph on the wire";
        EXPECT_LE(seconds - raised_at, 20.0);
        frames_for(p.SCDelay + 0.1);
        p.SetMainSwitch(true, 2);
        ASSERT_TRUE(frames_until([&p] { return p.LineBreakerClosed; }, 5.0)) << "line breaker";
        p.SetConverter(true, 2);
        p.SetCompressor(true, 2);
    }
    bool wire_touched()
    {
        auto const *pantograph = loco().PantographRecord(0);
        return pantograph != nullptr && pantograph->Wire != nullptr &&
               pantograph->WireHeight - pantograph->Height < 0.01 && engine().Pantographs[0].Voltage > 0.0;
    }
    // The main reservoir filled as the simulation's "fillcompressor" command does, the hand brakes
    // off and the train brake at running: done once every cylinder has released.
    void release_brakes()
    {
        auto &p = engine();
        p.CompressorTankAir = 8.0 * p.Vv;
        for (auto *vehicle : train) {
            vehicle->Physics->DecreaseManualBrake(20);
        }
        p.SetBrakeHandlePosition(p.TrainHandle->PositionTable(handle_position::running));
        ASSERT_TRUE(frames_until(
            [this] {
                return std::all_of(train.begin(), train.end(), [](TDynamicObject const *vehicle) {
                    return vehicle->Physics->BrakeCylinderPressure < 0.01;
                });
            },
            120.0))
            << "cylinders " << train[0]->Physics->BrakeCylinderPressure << ", "
            << train[1]->Physics->BrakeCylinderPressure << ", " << train[2]->Physics->BrakeCylinderPressure;
    }
    // Reverser forward, then the controller to a running notch.
    void drive_off()
    {
        auto &p = engine();
        ASSERT_TRUE(p.ReverserForward());
        p.SetNotchingRelay(true);
        ASSERT_TRUE(p.MainControllerUp(1));
        ASSERT_TRUE(frames_until([&p] { return p.LineContactorsClosed; }, 5.0)) << "line contactors";
        p.MainControllerUp(2);
    }
    void brake_to_a_stop()
    {
        auto &p = engine();
        while (p.MainCtrlPos > 0 && p.MainControllerDown(1)) {
        }
        p.SetBrakeHandlePosition(p.TrainHandle->PositionTable(handle_position::full_service));
        ASSERT_TRUE(frames_until(
            [this] {
                return std::all_of(train.begin(), train.end(),
                                   [](TDynamicObject const *vehicle) { return vehicle->Physics->Velocity == 0.0; });
            },
            120.0))
            << "still at " << p.SpeedKmh << " km/h";
    }

    // The joint between train[i] and train[i + 1]: the gap the leading coupler's neighbour record holds.
    double joint_gap(std::size_t i) const
    {
        auto const &ahead = *train[i];
        return ahead.Physics->Neighbours[ahead.Direction].Distance;
    }

    std::vector<TDynamicObject *> train;
    std::function<void()> watch;
    double seconds = 0.0;
    double next_acknowledgement = -1.0;
    // When "noon_plus_one" set the signal's lamp 0, and when the lamp reached full level.
    double signal_set_at = -1.0;
    double signal_lit_at = -1.0;
};

TEST_F(driving_e2e_train, the_trainset_stands_coupled_lit_named_and_prepared_for_drawing)
{
    ASSERT_NO_FATAL_FAILURE(start_demo());
    // 1. three vehicles in trainset order, each joint coupled both ways and closed
    auto const &registry = simulation::vehicles();
    for (std::size_t i = 0; i < train.size(); ++i) {
        EXPECT_EQ(registry.at(i), train[i]) << i;
    }
    for (std::size_t i = 0; i + 1 < train.size(); ++i) {
        auto const &ahead = *train[i];
        auto const &behind = *train[i + 1];
        auto const &front = ahead.Physics->Couplers[ahead.Direction];
        auto const &rear = behind.Physics->Couplers[behind.Direction ^ 1];
        EXPECT_EQ(front.CouplingBits, 39) << ahead.Name;
        EXPECT_EQ(rear.CouplingBits, 39) << behind.Name;
        EXPECT_EQ(front.Partner, behind.Physics.get()) << ahead.Name;
        EXPECT_EQ(front.PartnerEnd, behind.Direction ^ 1) << ahead.Name;
        EXPECT_EQ(rear.Partner, ahead.Physics.get()) << behind.Name;
        EXPECT_EQ(rear.PartnerEnd, ahead.Direction) << behind.Name;
        EXPECT_LT(std::abs(joint_gap(i)), 0.05) << ahead.Name;
    }
    std::vector<TDynamicObject *> ends;
    for (int end = 0; end < 2; ++end) {
        ends.push_back(train[1]->ConsistEnd(end, 4));
    }
    std::sort(ends.begin(), ends.end());
    std::vector<TDynamicObject *> outer{&loco(), &last()};
    std::sort(outer.begin(), outer.end());
    EXPECT_EQ(ends, outer);
    EXPECT_EQ(last().Physics->EndLights[last().Direction], 64 & last().LightsAvailable[last().Direction]);
    EXPECT_NE(last().Physics->EndLights[last().Direction], 0);
    EXPECT_EQ(last().Physics->EndLights[last().Direction ^ 1], 0);

    // 9. one frame: every part the clearing resets is off again
    ASSERT_TRUE(frame());
    for (auto const *vehicle : train) {
        EXPECT_FALSE(vehicle->PartsChanged) << vehicle->Name;
        for (auto const &part : vehicle->CouplerVisuals) {
            EXPECT_FALSE(part.IsOn || part.IsXOn) << vehicle->Name;
        }
        for (auto const &part : vehicle->HoseVisuals) {
            EXPECT_FALSE(part.IsOn || part.IsXOn) << vehicle->Name;
        }
        for (auto const &part : vehicle->HeadlampParts) {
            EXPECT_FALSE(part.IsOn || part.IsXOn) << vehicle->Name;
        }
        for (auto const &button : vehicle->CableParts) {
            EXPECT_FALSE(button.GetValue()) << vehicle->Name;
        }
        for (auto const &button : vehicle->EndSignalParts) {
            EXPECT_FALSE(button.GetValue()) << vehicle->Name;
        }
        for (auto const &button : vehicle->DriverFigures) {
            EXPECT_FALSE(button.GetValue()) << vehicle->Name;
        }
    }

    // 7. the light selector at 1: the outer ends lit from its row, the joints dark; the other cab swaps
    ASSERT_NO_FATAL_FAILURE(wake_the_cab());
    auto &p = engine();
    p.LightsPos = 1;
    auto const head_end = 1 - loco().Direction;
    auto const tail_end = last().Direction;
    auto const expect_lights = [&](int head_pattern, int tail_pattern) {
        EXPECT_EQ(p.EndLights[head_end], head_pattern & loco().LightsAvailable[head_end]);
        EXPECT_EQ(last().Physics->EndLights[tail_end], tail_pattern & last().LightsAvailable[tail_end]);
        EXPECT_EQ(p.EndLights[loco().Direction], 0);
        EXPECT_EQ(train[1]->Physics->EndLights[0], 0);
        EXPECT_EQ(train[1]->Physics->EndLights[1], 0);
        EXPECT_EQ(last().Physics->EndLights[tail_end ^ 1], 0);
    };
    ASSERT_GT(p.ActiveCab * (2 * loco().Direction - 1), 0);
    loco().UpdateConsistLights();
    expect_lights(p.LightsListA[0], p.LightsListB[0]);
    EXPECT_NE(p.EndLights[head_end], 0);
    EXPECT_NE(last().Physics->EndLights[tail_end], 0);
    p.ActiveCab = -p.ActiveCab;
    loco().UpdateConsistLights();
    expect_lights(p.LightsListB[0], p.LightsListA[0]);
    p.ActiveCab = -p.ActiveCab;

    // 8. the registry's names in order, then "none", each as type 6
    test_support::copydata_recorder recorder;
    simulation::vehicles().send_train_names(false);
    std::vector<std::pair<std::string, int>> const expected{
        {"demo_loco", 6}, {"demo_coach1", 6}, {"demo_coach2", 6}, {"demo_wagon", 6}, {"none", 6}};
    EXPECT_EQ(recorder.texts(), expected);
}

TEST_F(driving_e2e_train, passengers_leave_and_board_the_sleeping_last_coach_and_the_middle_one)
{
    ASSERT_NO_FATAL_FAILURE(start_demo());
    // 2. at rest the last coach falls asleep, and no motion builds up while it sleeps. (Air still
    // settling in its pipes wakes it now and then.) An active cab would keep the whole train
    // awake: the control line hands its cab to every coupled vehicle, and a vehicle with an active
    // cab never sleeps.
    ASSERT_TRUE(frames_until([this] { return !last().Physics->Awake; }, 10.0)) << "the last coach sleeps";
    EXPECT_EQ(last().Physics->PendingMove, 0.0);

    // 6. unload 10 and load 20 through both sides
    auto const exchange = [this](TDynamicObject &coach) {
        auto &car = *coach.Physics;
        auto const before = car.LoadAmount;
        coach.QueueLoadExchange(10, 20, 3);
        double lowest = before;
        double highest = before;
        bool unloading_seen = false;
        bool loading_seen = false;
        double doors_open_at = -1.0;
        double expected_end = -1.0;
        watch = [&] {
            lowest = std::min<double>(lowest, car.LoadAmount);
            highest = std::max<double>(highest, car.LoadAmount);
            EXPECT_LE(car.LoadAmount, car.MaxLoad);
            if (car.LoadStatus == 1) {
                unloading_seen = true;
                EXPECT_FALSE(loading_seen) << "unloading after loading";
            }
            if (car.LoadStatus == 2) {
                loading_seen = true;
            }
            if (doors_open_at < 0.0 && car.Doors[0].IsOpen && car.Doors[1].IsOpen) {
                doors_open_at = seconds;
                expected_end = seconds + coach.LoadExchangeTime();
            }
        };
        ASSERT_TRUE(frames_until([&] { return unloading_seen && car.LoadStatus == 0; }, 60.0)) << coach.Name;
        watch = nullptr;
        EXPECT_TRUE(unloading_seen && loading_seen) << coach.Name;
        EXPECT_FLOAT_EQ(static_cast<float>(lowest), static_cast<float>(std::max(0.0, before - 10.0))) << coach.Name;
        EXPECT_FLOAT_EQ(static_cast<float>(highest), static_cast<float>(std::min<double>(car.MaxLoad, lowest + 20.0)))
            << coach.Name;
        EXPECT_FLOAT_EQ(car.LoadAmount, static_cast<float>(highest)) << coach.Name;
        ASSERT_GE(doors_open_at, 0.0) << coach.Name << ": both sides never stood open";
        EXPECT_NEAR(seconds, expected_end, 1.0) << coach.Name;
    };
    ASSERT_FALSE(last().Physics->Awake);
    exchange(last());
    exchange(*train[1]);

    ASSERT_NO_FATAL_FAILURE(wake_the_cab());
    ASSERT_NO_FATAL_FAILURE(frames_for(1.0));
    EXPECT_EQ(last().Physics->ActiveCab, engine().ActiveCab);
    EXPECT_TRUE(last().Physics->Awake);
    EXPECT_TRUE(engine().Awake);
}

TEST_F(driving_e2e_train, the_train_runs_on_the_wire_and_stops_and_the_scenery_models_move)
{
    ASSERT_NO_FATAL_FAILURE(start_demo());
    bool all_finite = true;
    std::string first_fault;
    watch = [&] {
        for (auto const *vehicle : train) {
            if (all_finite && !update_fields_finite(*vehicle)) {
                all_finite = false;
                first_fault = vehicle->Name + " at " + std::to_string(seconds) + " s";
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(wake_the_cab());

    // 3. the front pantograph on a feeder span at its voltage
    ASSERT_NO_FATAL_FAILURE(raise_and_close());
    auto const *pantograph = loco().PantographRecord(0);
    ASSERT_NE(pantograph->Wire, nullptr);
    EXPECT_EQ(pantograph->Wire->SourceName, "demo_feeder");
    auto const *feeder = simulation::power_source_registry.find("demo_feeder");
    ASSERT_NE(feeder, nullptr);
    EXPECT_GT(engine().Pantographs[0].Voltage, 0.0);
    EXPECT_GE(engine().PantographVoltage, 0.9 * feeder->RatedVoltage);

    ASSERT_NO_FATAL_FAILURE(release_brakes());

    // 4. sixty seconds on a running notch
    struct vehicle_record {
        std::array<double, 3> first_angles{};
        bool angles_changed = false;
        std::vector<TTrack *> tracks;
    };
    std::vector<vehicle_record> records(train.size());
    for (std::size_t i = 0; i < train.size(); ++i) {
        records[i].first_angles = train[i]->WheelAngles;
        records[i].tracks.push_back(train[i]->Track);
    }
    std::vector<bool> clatter_started(loco().WheelClatter.size(), false);
    // the start jolt: played once, as the train passes 1-15 km/h
    int jolt_starts = 0;
    bool jolt_played = loco().StartJoltPlayed;
    double top_speed = 0.0;
    auto const odometer_start = engine().Odometer;
    watch = [&, previous = watch] {
        previous();
        top_speed = std::max(top_speed, engine().SpeedKmh);
        for (std::size_t i = 0; i < train.size(); ++i) {
            auto &vehicle = *train[i];
            auto &record = records[i];
            EXPECT_TRUE(vehicle.OnTrack) << vehicle.Name;
            EXPECT_EQ(vehicle.Physics->PendingMove, 0.0) << vehicle.Name;
            for (auto const angle : vehicle.WheelAngles) {
                EXPECT_GE(angle, 0.0) << vehicle.Name;
                EXPECT_LT(angle, 360.0) << vehicle.Name;
            }
            record.angles_changed = record.angles_changed || vehicle.WheelAngles != record.first_angles;
            if (vehicle.Track != record.tracks.back()) {
                record.tracks.push_back(vehicle.Track);
            }
            if (vehicle.Track != nullptr) {
                auto const &listed = vehicle.Track->VehicleList;
                EXPECT_NE(std::find(listed.begin(), listed.end(), &vehicle), listed.end()) << vehicle.Name;
            }
            EXPECT_NEAR(vehicle.Physics->Odometer, engine().Odometer, 0.5e-3) << vehicle.Name;
        }
        for (std::size_t i = 0; i + 1 < train.size(); ++i) {
            auto const &ahead = *train[i]->Physics;
            auto const &behind = *train[i + 1]->Physics;
            auto const gap = joint_gap(i);
            EXPECT_GE(gap, -ahead.Couplers[train[i]->Direction].DmaxB - 1e-6) << i;
            // A hard pull may stretch a draw gear a little past its travel, where the full spring
            // holds it; it never reaches the stretch that counts as a collision.
            EXPECT_LE(gap, ahead.Couplers[train[i]->Direction].DmaxC + behind.Couplers[1 - train[i + 1]->Direction].DmaxC) << i;
        }
        for (std::size_t k = 0; k < clatter_started.size(); ++k) {
            clatter_started[k] = clatter_started[k] || loco().WheelClatter[k].Sound.is_playing();
        }
        if (loco().StartJoltPlayed && !jolt_played) {
            ++jolt_starts;
            EXPECT_GE(engine().SpeedKmh, 1.0);
            EXPECT_LE(engine().SpeedKmh, 15.0);
        }
        jolt_played = loco().StartJoltPlayed;
    };
    ASSERT_NO_FATAL_FAILURE(drive_off());
    frames_for(60.0);
    EXPECT_GT(top_speed, 20.0);
    EXPECT_GT(engine().Odometer, odometer_start);
    EXPECT_GT(engine().EnergyConsumed, 0.0);
    for (std::size_t i = 0; i < train.size(); ++i) {
        EXPECT_TRUE(records[i].angles_changed) << train[i]->Name;
        // from the platform track over the switch onto the line
        EXPECT_GE(records[i].tracks.size(), 2u) << train[i]->Name;
        EXPECT_EQ(records[i].tracks.front(), simulation::track_registry.find("sta1")) << train[i]->Name;
    }
    for (std::size_t k = 0; k < clatter_started.size(); ++k) {
        EXPECT_TRUE(clatter_started[k]) << "wheel clatter " << k;
    }
    EXPECT_FALSE(loco().SoundStartJolt.empty());
    EXPECT_EQ(jolt_starts, 1);

    // 5. to a standstill; every update field stayed finite
    ASSERT_NO_FATAL_FAILURE(brake_to_a_stop());
    frames_for(1.0);
    for (auto const *vehicle : train) {
        EXPECT_EQ(vehicle->Physics->Velocity, 0.0) << vehicle->Name;
    }
    EXPECT_TRUE(all_finite) << first_fault;

    // 10. at 12:02 the semaphore's arm turns to its target and its completion event runs once
    ASSERT_TRUE(frames_until([] { return scenario_clock::hour == 12 && scenario_clock::minute >= 2; }, 90.0));
    auto *semaphore = simulation::model_registry.find("sta_semaphore");
    ASSERT_NE(semaphore, nullptr);
    auto const arm = semaphore->GetContainer("arm");
    ASSERT_NE(arm, nullptr);
    auto const *info = simulation::memcell_registry.find("sta_info");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(frames_until([info] { return info->text == "Semaphore_clear"; }, 5.0)) << info->text;
    EXPECT_TRUE(arm->Arrived());
    EXPECT_NEAR(arm->rotation.y, 45.0, 1e-6);
    frames_for(1.0);
    EXPECT_EQ(test_support::occurrences(log(), "EVENT LAUNCHED: sta_semaphore.arm:done"), 1u);
    // the signal's lamp, set at 12:01, came up to full level over its 0.45 s transition
    ASSERT_GE(signal_set_at, 0.0);
    ASSERT_GE(signal_lit_at, 0.0);
    EXPECT_GE(signal_lit_at - signal_set_at, 0.4);
    EXPECT_LE(signal_lit_at - signal_set_at, 0.5);
    auto *signal = simulation::model_registry.find("sta_signal");
    signal->ApplyToModel();
    auto *const lamp_on = signal->Model->FindSubModel("Light_On00");
    auto *const lamp_off = signal->Model->FindSubModel("Light_Off00");
    ASSERT_NE(lamp_on, nullptr);
    ASSERT_NE(lamp_off, nullptr);
    EXPECT_NE(lamp_on->visible, 0);
    EXPECT_EQ(lamp_off->visible, 0);

    // 12. nothing went to the error log
    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
    for (auto const *bad : {"Bad traction", "Bad driving", "Bad dynamic"}) {
        EXPECT_EQ(log().find(bad), std::string::npos) << bad;
    }
}

TEST_F(driving_e2e_train, a_second_run_with_the_same_seed_ends_where_the_first_did)
{
    struct snapshot {
        std::vector<glm::dvec3> positions;
        std::vector<double> velocities;
    };
    auto const drive = [this] {
        snapshot taken;
        start_demo();
        wake_the_cab();
        raise_and_close();
        release_brakes();
        drive_off();
        frames_for(10.0);
        for (auto const *vehicle : train) {
            taken.positions.push_back(vehicle->Position);
            taken.velocities.push_back(vehicle->Physics->Velocity);
        }
        return taken;
    };
    // coarser steps than the other cases: the run is made twice, and only its repetition counts
    std::ofstream(scratch.path() / "zq41.ini", std::ios::app) << "\ndeltaoverride 10\n";
    auto const first = drive();
    ASSERT_FALSE(HasFatalFailure());
    app_test::reset_global_application();
    global_settings() = sim_settings{};
    global_log_sink().start_over();
    auto const second = drive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(first.positions.size(), second.positions.size());
    EXPECT_GT(std::abs(first.velocities.front()), 0.0);
    for (std::size_t i = 0; i < first.positions.size(); ++i) {
        EXPECT_EQ(first.positions[i], second.positions[i]) << train_names[i];
        EXPECT_EQ(first.velocities[i], second.velocities[i]) << train_names[i];
    }
}

} // namespace
