// The safety-device, radio and horn commands: acknowledgements, channel and volume limits, radio-stop and calls, horns.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

// Each test sends a command by name and then looks at what it left behind: the vehicle, driver or
// global state on one side, the desired value of a cab gauge on the other. A gauge is placed on
// its submodel before the test reads its position, and the radio starts unpowered, so a test that
// needs one calls power_radio or sets the switches itself.
class radio_handlers : public cab_test::driven_loco_fixture {
protected:
    void place(TCabGauge &gauge, std::string const &submodel_name, float value = 0.f) {
        cab_test::place_on(gauge, submodel(cab_model(), submodel_name), value);
    }

    // Both flags are needed: the radio-stop test below leaves RadioOn off with the battery circuit
    // on, and nothing is sent.
    void power_radio() {
        mover->RadioOn = true;
        mover->BatteryCircuitOn = true;
    }
};

TEST_F(radio_handlers, channel_and_volume_step_within_their_limits) {
    place(cab->radiochannel_sw, "radiochannel_sw");
    place(cab->radiovolume_sw, "switch1");
    struct row {
        char const *command;
        int channel_before;
        float volume_before;
        int channel_after;
        float volume_after;
    };
    // The volume moves in steps of 0.125, as the row from 0.5 to 0.375 shows. The rows that start
    // at channel 10, channel 1, volume 1 and volume 0 sit on a limit and have to come back
    // unchanged rather than wrap round.
    for (auto const &r : std::vector<row>{{"radiochannelincrease", 3, 0.5f, 4, 0.5f},
                                          {"radiochannelincrease", 10, 0.5f, 10, 0.5f},
                                          {"radiochanneldecrease", 1, 0.5f, 1, 0.5f},
                                          {"radiovolumeincrease", 3, 1.f, 3, 1.f},
                                          {"radiovolumedecrease", 3, 0.5f, 3, 0.375f},
                                          {"radiovolumedecrease", 3, 0.f, 3, 0.f}}) {
        SCOPED_TRACE(std::string(r.command) + " from channel " + std::to_string(r.channel_before));
        loco->Driver->RadioChannel = r.channel_before;
        global_settings().sound_volume_radio = r.volume_before;
        // Neither command can ask for -1, since the channel switch runs from 0 to 9 and the volume
        // switch from 0 to 1. A switch still at -1 afterwards was therefore left alone, and the
        // reset keeps a position from the previous row out of the check.
        cab->radiochannel_sw.PutValue(-1.f);
        cab->radiovolume_sw.PutValue(-1.f);
        press_and_release(r.command);
        EXPECT_EQ(loco->Driver->RadioChannel, r.channel_after);
        EXPECT_FLOAT_EQ(global_settings().sound_volume_radio, r.volume_after);
        // the channel switch counts from 0, the volume switch shows the volume; each only for its own command
        bool const channel_row = std::string(r.command).starts_with("radiochannel");
        // The switch is written even when the value is at its limit: from channel 10 it is still
        // set to 9, and from channel 1 to 0.
        EXPECT_FLOAT_EQ(cab->radiochannel_sw.GetDesiredValue(), channel_row ? r.channel_after - 1.f : -1.f);
        EXPECT_FLOAT_EQ(cab->radiovolume_sw.GetDesiredValue(), channel_row ? -1.f : r.volume_after);
    }
}

TEST_F(radio_handlers, the_channel_buttons_follow_the_press) {
    place(cab->radiochannelnext_sw, "button1");
    send("radiochannelincrease", command_action::press);
    EXPECT_FLOAT_EQ(cab->radiochannelnext_sw.GetDesiredValue(), 1.f);
    send("radiochannelincrease", command_action::repeat);
    // The driver starts on channel 1, so one press gives 2; a repeat that stepped as well would
    // give 3.
    EXPECT_EQ(loco->Driver->RadioChannel, 2); // a repeat steps nothing
    send("radiochannelincrease", command_action::release);
    EXPECT_FLOAT_EQ(cab->radiochannelnext_sw.GetDesiredValue(), 0.f);
}

TEST_F(radio_handlers, a_radio_stop_goes_out_only_from_a_ready_radio) {
    place(cab->radiostop_sw, "switch1");
    mover->SafetySystem.RadioStop = true;
    mover->BatteryCircuitOn = true; // power, but the radio is off
    send("radiostopsend", command_action::press);
    // The button follows the hand whether or not the radio can send, so its movement says nothing
    // about a stop having gone out.
    EXPECT_FLOAT_EQ(cab->radiostop_sw.GetDesiredValue(), 1.f);
    send("radiostopsend", command_action::release);
    EXPECT_FLOAT_EQ(cab->radiostop_sw.GetDesiredValue(), 0.f);
    // the driver that hears the stop queues the emergency brake on its vehicle
    EXPECT_EQ(mover->PendingCommand, "");

    // Nothing but the radio switch differs from the first half, so the queued brake command
    // depends on it.
    mover->RadioOn = true;
    press_and_release("radiostopsend");
    EXPECT_EQ(mover->PendingCommand, "Emergency_brake");
}

TEST_F(radio_handlers, the_radio_stop_test_reaches_the_own_vehicle_on_channel_10_only) {
    mover->SafetySystem.RadioStop = true;
    power_radio();
    // Channel 3 has to come first. Nothing in the loop clears PendingCommand, so a brake command
    // queued on channel 10 would still be there when the other channel is checked.
    for (int const channel : {3, 10}) {
        loco->Driver->RadioChannel = channel;
        press_and_release("radiostoptest");
        // the driver that hears the stop queues the emergency brake on its vehicle
        EXPECT_EQ(mover->PendingCommand, channel == 10 ? "Emergency_brake" : "") << channel;
    }
}

TEST_F(radio_handlers, radio_call_3_fires_the_launchers_unless_on_channel_10) {
    world.add_event("call3");
    scene::node_header header;
    header.type = "eventlauncher";
    header.name = "caller";
    auto launcher = std::make_unique<TEventLauncher>(header);
    launcher->event1_name = "call3";
    launcher->event2_name = "none";
    // The launcher that answers radio call 3 carries the negative key -3.
    launcher->key = -3;
    launcher->radius_squared = -1.0;
    // The registry takes ownership here, so the fields are filled in before this line and launcher
    // is empty after it.
    simulation::event_registry.insert_launcher(std::move(launcher));
    simulation::event_registry.init_launchers();
    power_radio();

    // The launcher is ready and the radio has power, which leaves the channel as the one thing
    // that holds the call back.
    loco->Driver->RadioChannel = 10;
    press_and_release("radiocall3send");
    EXPECT_TRUE(world.take_trace().empty());

    loco->Driver->RadioChannel = 3;
    press_and_release("radiocall3send");
    EXPECT_EQ(world.take_trace().size(), 1u);

    mover->RadioOn = false;
    press_and_release("radiocall3send");
    // This holds only because take_trace also empties the trace: the entry from the call on
    // channel 3 was removed by the check before.
    EXPECT_TRUE(world.take_trace().empty());
}

TEST_F(radio_handlers, radio_stop_enable_acts_only_while_its_switch_is_at_rest_and_disable_resets_it) {
    place(cab->radiostop_sw, "switch1", 1.f);
    power_radio();
    send("radiostopenable");
    EXPECT_FLOAT_EQ(cab->radiostop_sw.GetDesiredValue(), 1.f);
    send("radiostopdisable");
    EXPECT_FLOAT_EQ(cab->radiostop_sw.GetDesiredValue(), 0.f);
    // Disable changes the desired value at once, but the switch itself stays away from 0 until a
    // frame moves it. An enable sent before this update would find the switch not at rest and do
    // nothing.
    cab->radiostop_sw.Update(); // a frame: the switch reaches 0
    send("radiostopenable");
    EXPECT_FLOAT_EQ(cab->radiostop_sw.GetDesiredValue(), 1.f);
}

TEST_F(radio_handlers, radio_switch_commands_set_the_vehicles_radio) {
    send("radiotoggle");
    EXPECT_TRUE(mover->RadioOn);
    send("radiotoggle", command_action::repeat);
    send("radiotoggle", command_action::release);
    EXPECT_TRUE(mover->RadioOn);
    // Disable and enable set a fixed state, unlike the toggle, whose result depends on the state
    // before it.
    send("radiodisable");
    EXPECT_FALSE(mover->RadioOn);
    send("radioenable");
    EXPECT_TRUE(mover->RadioOn);
}

TEST_F(radio_handlers, a_missing_horn_button_is_reported_and_sounds_nothing) {
    send("hornhighactivate", command_action::press);
    send("hornhighactivate", command_action::repeat);
    send("hornhighactivate", command_action::release);
    // No horn gauge is placed in this test. Three actions are sent and one message is expected, so
    // the repeat and the release must not report the button again.
    EXPECT_EQ(log.count("Horn button is missing, or wasn't defined"), 1u);
    EXPECT_EQ(mover->HornBits, 0);
}

TEST_F(radio_handlers, horns_sound_while_held_and_their_buttons_follow) {
    place(cab->horn_bt, "switch1");
    place(cab->whistle_bt, "switch2");
    send("hornlowactivate", command_action::press);
    EXPECT_EQ(mover->HornBits, 1);
    // Both horns share one button: -1 is the low horn's side, 1 the high horn's side and 0 the
    // rest position.
    EXPECT_FLOAT_EQ(cab->horn_bt.GetDesiredValue(), -1.f);
    send("hornhighactivate", command_action::press);
    // The bits add up: 1 for the low horn and 2 for the high one give 3 while both are held. The
    // shared button can show just one of them and goes to the side pressed last.
    EXPECT_EQ(mover->HornBits, 3);
    EXPECT_FLOAT_EQ(cab->horn_bt.GetDesiredValue(), 1.f);
    send("hornlowactivate", command_action::release);
    send("hornhighactivate", command_action::release);
    EXPECT_EQ(mover->HornBits, 0);
    EXPECT_FLOAT_EQ(cab->horn_bt.GetDesiredValue(), 0.f);

    send("whistleactivate", command_action::press);
    EXPECT_EQ(mover->HornBits, 4);
    EXPECT_FLOAT_EQ(cab->whistle_bt.GetDesiredValue(), 1.f);
    send("whistleactivate", command_action::release);
    EXPECT_EQ(mover->HornBits, 0);
    EXPECT_EQ(log.count_starting("Horn button"), 0u);
}

TEST_F(radio_handlers, the_alerter_button_acknowledges_only_a_fitted_device) {
    place(cab->security_reset_bt, "button1");
    auto &safety = mover->SafetySystem;
    safety.AwareActive = false;
    safety.CabSignal = false;
    // A value other than 0 makes a reset visible: it must survive the first press and become 0 in
    // the second half.
    safety.IdleTime = 12.0;
    send("alerteracknowledge", command_action::press);
    EXPECT_FLOAT_EQ(cab->security_reset_bt.GetDesiredValue(), 1.f);
    EXPECT_DOUBLE_EQ(safety.IdleTime, 12.0); // no device fitted
    send("alerteracknowledge", command_action::release);

    // One of the two devices is enough for the button to count; CabSignal stays false.
    safety.AwareActive = true;
    send("alerteracknowledge", command_action::press);
    EXPECT_TRUE(safety.ButtonPressed);
    EXPECT_DOUBLE_EQ(safety.IdleTime, 0.0);
    send("alerteracknowledge", command_action::release);
    EXPECT_FALSE(safety.ButtonPressed);
    EXPECT_FLOAT_EQ(cab->security_reset_bt.GetDesiredValue(), 0.f);
}

TEST_F(radio_handlers, the_cab_signal_acknowledge_clears_an_alarm_not_latched_by_a_magnet) {
    auto &safety = mover->SafetySystem;
    for (bool const magnet : {true, false}) {
        SCOPED_TRACE(magnet ? "magnet passed" : "no magnet");
        // All three fields are set again in each round, so the result of one round cannot reach
        // the next.
        safety.Alarm = true;
        safety.AlarmTime = 3.0;
        safety.MagnetPassed = magnet;
        send("cabsignalacknowledge");
        // The expected alarm equals the magnet flag: latched, it stays on with its time at 3.0;
        // otherwise it goes off and the time returns to 0.
        EXPECT_EQ(safety.Alarm, magnet);
        EXPECT_DOUBLE_EQ(safety.AlarmTime, magnet ? 3.0 : 0.0);
    }
}

} // namespace
