// End to end: the demo train worked from its cab by posted commands, as the keyboard posts them: power up, the
// controls set to go, the emergency brake, the hardware record, the light selector and a change of ends.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "cab/cab_hardware_state.h"
#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "driver/auto_driver.h"
#include "physics/driver_handle.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/demo_crew.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr char const *loco_name = "demo_loco";
constexpr double frame_time = 0.2; // "deltaoverride 5": simulation seconds per frame

class cab_driving_e2e : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override {
        driving_e2e_fixture::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\nlivetraction yes\nsoundenabled yes\ndeltaoverride 5\n" << test_support::light_render_lines;
        test_support::man_demo_locomotive(scratch.path());
    }

    // The demo with the locomotive as the player's train, until its cab is the player's.
    void enter() {
        ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", loco_name}));
        ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
        ASSERT_TRUE(run_until([this] { return logged("aidriverdisable") == 1; }, 60)) << log();
    }

    static TDriverCab &cab() { return *simulation::player_cab; }
    static TDynamicObject &loco() { return *simulation::vehicles().find(loco_name); }
    static TVehiclePhysics &mover() { return *loco().Physics; }

    std::size_t logged(std::string const &command) const {
        return test_support::occurrences(log(), std::string(loco_name) + " received command: [" + command + "]");
    }
    std::size_t logged_commands() const {
        return test_support::occurrences(log(), std::string(loco_name) + " received command: [");
    }

    void press(std::string const &command) {
        post(find_command_id(command), 0.0, 0.0, command_action::press);
        ++presses;
        frame();
    }
    void release(std::string const &command) {
        post(find_command_id(command), 0.0, 0.0, command_action::release);
        frame();
    }
    void press_and_release(std::string const &command) {
        press(command);
        release(command);
    }

    // One frame; the alerter is acknowledged every 20 s once the run began.
    bool frame() {
        if (!runner->step()) {
            ended = true;
            return false;
        }
        seconds += frame_time;
        if (acknowledge_at >= 0.0 && seconds >= acknowledge_at) {
            acknowledge_at = -1.0;
            press_and_release("alerteracknowledge");
            acknowledge_at = seconds + 20.0;
        }
        return true;
    }
    bool frames_until(std::function<bool()> const &condition, double limit_seconds) {
        double const until = seconds + limit_seconds;
        while (seconds < until) {
            if (!frame()) {
                return condition();
            }
            if (condition()) {
                return true;
            }
        }
        return false;
    }
    void frames_for(double duration) {
        frames_until([] { return false; }, duration);
    }

    double seconds = 0.0;
    double acknowledge_at = -1.0;
    std::size_t presses = 1; // the driving mode's own "aidriverdisable"
};

TEST_F(cab_driving_e2e, the_demo_train_is_powered_and_made_ready_from_its_cab) {
    ASSERT_NO_FATAL_FAILURE(enter());
    // entry: the driving mode hands the train to the player
    EXPECT_FALSE(loco().Driver->AIControlled);

    // dispatch and log: one line per press, the push switch back in the middle
    press_and_release("batterytoggle");
    EXPECT_EQ(logged("batterytoggle"), 1u);
    EXPECT_TRUE(mover().Battery);
    EXPECT_FLOAT_EQ(cab().battery_sw.GetDesiredValue(), 0.5f);
    frames_for(1.0);
    EXPECT_NEAR(cab().battery_sw.GetValue(), 0.5f, 1e-3f);

    // power up
    press_and_release("cabactivationenable");
    acknowledge_at = seconds;
    press_and_release("pantographraisefront");
    // raised, and up at the wire: the line breaker needs its voltage
    ASSERT_TRUE(frames_until([] { return mover().Pantographs[0].Raised && mover().Pantographs[0].Voltage > 0.0; }, 20.0))
        << "pantograph";
    press("linebreakerclose");
    frames_until([] { return cab().line_breaker_state == 2 || mover().LineBreakerClosed; }, 10.0);
    release("linebreakerclose");
    ASSERT_TRUE(frames_until([] { return mover().LineBreakerClosed; }, 10.0)) << "line breaker";
    frames_for(0.5);
    EXPECT_TRUE(cab().i_mainbreaker.GetValue());
    EXPECT_FLOAT_EQ(cab().main_sw.GetDesiredValue(), 0.5f);
    press_and_release("converterenable");
    press_and_release("compressorenable");

    // ready to go
    press_and_release("reverserforward");
    EXPECT_EQ(mover().ReverserPos, 1);
    EXPECT_FLOAT_EQ(cab().dirforward_bt.GetDesiredValue(), 0.f);
    press_and_release("trainbrakerelease");
    EXPECT_EQ(mover().BrakeHandlePos, 0);
    // a driver's notching: the line contactors close only with the controller on its first notch
    // once the brake pipe lets the pressure switch allow traction, and the relay then follows
    double const first_notch = seconds;
    press_and_release("mastercontrollerincrease");
    EXPECT_EQ(mover().MainCtrlPos, 1);
    ASSERT_TRUE(frames_until([] { return mover().LineContactorsClosed; }, 90.0)) << "line contactors";
    press_and_release("mastercontrollerincrease");
    press_and_release("mastercontrollerincrease");
    EXPECT_GE(mover().MainCtrlPos, 1);
    ASSERT_TRUE(frames_until([] { return mover().SpeedKmh > 10.0; }, 120.0 - (seconds - first_notch)))
        << "speed " << mover().SpeedKmh;

    // the hardware record of the train on the move
    cab_hardware_state moving;
    cab().GetHardwareState(moving);
    EXPECT_EQ(moving.lamp_battery, 1);
    EXPECT_EQ(moving.direction_forward, 1);
    EXPECT_EQ(moving.direction_backward, 0);
    EXPECT_GT(moving.speed, 10.f);
    EXPECT_EQ(moving.lamp_mainbreaker, 1);
    EXPECT_GT(moving.brake_pipe_pressure, 0.f);

    // the emergency brake stops the whole train
    press_and_release("mastercontrollerdecreasefast");
    press_and_release("trainbrakeemergency");
    ASSERT_NE(mover().TrainHandle, nullptr);
    EXPECT_NEAR(mover().BrakeHandlePosReal, mover().TrainHandle->PositionTable(handle_position::emergency), 1e-9);
    auto const train_stands = [] {
        for (auto const *name : {"demo_loco", "demo_coach1", "demo_coach2"}) {
            if (simulation::vehicles().find(name)->Physics->Velocity != 0.0) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(frames_until(train_stands, 90.0)) << "speed " << mover().SpeedKmh;
    cab_hardware_state stopped;
    cab().GetHardwareState(stopped);
    EXPECT_EQ(stopped.braking_indicator, 1);

    // no stray output: one line per press, none per release or repeat
    EXPECT_EQ(logged_commands(), presses);
    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
}

TEST_F(cab_driving_e2e, the_light_selector_and_a_change_of_ends) {
    ASSERT_NO_FATAL_FAILURE(enter());
    press_and_release("batterytoggle");
    int const preset = mover().LightsPos;
    ASSERT_GE(preset, 1);
    ASSERT_LT(preset, mover().LightsListSize);
    press_and_release("lightspresetactivatenext");
    EXPECT_EQ(mover().LightsPos, preset + 1);
    // the outer end of the locomotive shows the new preset's head pattern
    auto &vehicle = loco();
    int const head_end = 1 - vehicle.Direction;
    int const head = mover().LightsListA[static_cast<std::size_t>(preset)];
    EXPECT_EQ(mover().EndLights[static_cast<std::size_t>(head_end)],
              head & vehicle.LightsAvailable[static_cast<std::size_t>(head_end)]);

    // with presets the single lamps stay as the selector put them
    auto const lights = mover().EndLights;
    press_and_release("headlighttoggleleft");
    EXPECT_EQ(mover().EndLights, lights);

    press_and_release("cabchangebackward");
    press_and_release("cabchangebackward");
    EXPECT_EQ(cab().active_cab, 2);
    frames_for(0.5);
    EXPECT_FLOAT_EQ(cab().lights_sw.GetDesiredValue(), static_cast<float>(mover().LightsPos - 1));

    EXPECT_EQ(logged_commands(), presses);
    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
}

} // namespace
