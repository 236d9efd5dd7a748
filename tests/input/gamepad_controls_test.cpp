// Gamepad controls against a scripted joystick: detection, the bindings file, buttons, modes and both axis kinds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/command_catalog.h"
#include "core/timer.h"
#include "input/gamepad_controls.h"
#include "tests/core/test_support.h"
#include "tests/input/input_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using test_support::log_capture;
using test_support::take_posted;

// Plays a scripted four-axis, four-button pad into gamepad_controls and checks the commands it
// posts. start() writes a bindings file and runs init; a test then changes axis or button
// readings, calls frame() for one read, and collects packets with posted_of or take_posted. The
// simulation step is pinned to 0.02 s, so step counts can be worked out by hand.
class gamepad : public ::testing::Test {
protected:
    gamepad() { joysticks_.devices.push_back({"Pad", std::vector<float>(4, 0.f), std::vector<unsigned char>(4, 0)}); }
    void SetUp() override { timer_set_delta_override(0.02); }
    void TearDown() override { timer_set_delta_override(frame_clock::no_override); }

    // Writes the bindings file and runs init.
    void start(std::string const &bindings) {
        scratch_.write("zq41_input-gamepad.ini", bindings);
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(pad_.init());
    }
    void frame() {
        pad_.read_state();
    }
    // Takes the whole queue and keeps one command, so packets of other commands are lost. Tests
    // that look for two commands in the same frame call take_posted themselves.
    std::vector<command_packet> posted_of(char const *command) {
        std::vector<command_packet> found;
        for (auto const &packet : take_posted()) {
            if (packet.command == find_command_id(command)) {
                found.push_back(packet);
            }
        }
        return found;
    }
    // Refers straight into the scripted device, so an assigned value is what the next frame()
    // reads.
    float &axis(int index) { return joysticks_.devices[0].axes[index]; }
    unsigned char &button(int index) { return joysticks_.devices[0].buttons[index]; }

    // The order matters: working_ is built from scratch_ and pad_ from joysticks_, so each must
    // come after what it uses.
    test_support::scratch_directory scratch_;
    test_support::working_directory working_{scratch_.path()};
    test_support::posting_fixture posting_;
    test_support::scripted_joysticks joysticks_;
    gamepad_controls pad_{joysticks_};
};

TEST_F(gamepad, detection_is_logged) {
    log_capture log;
    start("");
    EXPECT_EQ(log.count("Connected gamepad: Pad"), 1u);
    EXPECT_EQ(pad_.joystick, 0);
    EXPECT_EQ(pad_.axes.size(), 4u);
    EXPECT_EQ(pad_.buttons.size(), 4u);

    // With an empty device list init fails, joystick stays at -1 and reading the state must post
    // nothing.
    test_support::scripted_joysticks none;
    gamepad_controls absent{none};
    EXPECT_FALSE(absent.init());
    EXPECT_EQ(log.count("No gamepad detected"), 1u);
    EXPECT_EQ(absent.joystick, -1);
    absent.read_state();
    EXPECT_TRUE(take_posted().empty());
}

TEST_F(gamepad, value_axes_post_while_deflected_and_zero_once) {
    struct row {
        char const *binding;
        float reading;
        double param1;
        double param2;
    };
    // A trailing y or 2 moves the value to param2. In the last row 0.575 gives 0.5, which fits a
    // dead zone of 0.15 with the rest stretched to full range: (0.575 - 0.15) / 0.85.
    row const rows[] = {
        {"axis0 value movehorizontal", 1.f, 1.0, 0.0},
        {"axis0 value_invert movehorizontal", 1.f, -1.0, 0.0},
        {"axis0 value movehorizontal y", -1.f, 0.0, -1.0},
        {"axis0 value movehorizontal 2", 0.575f, 0.0, 0.5},
    };
    for (auto const &r : rows) {
        // The same pad serves all rows, so what it remembers of the previous row's posted values
        // is dropped first.
        pad_.last_analogue.clear();
        start(r.binding);
        axis(0) = 0.1f; // inside the dead zone: all zeros, nothing posted
        frame();
        EXPECT_TRUE(posted_of("movehorizontal").empty()) << r.binding;
        axis(0) = r.reading;
        // Two frames with an unchanged reading: a deflected axis posts on each frame, not only
        // when it moves.
        for (int i = 0; i < 2; ++i) {
            frame();
            auto const posted = posted_of("movehorizontal");
            ASSERT_EQ(posted.size(), 1u) << r.binding;
            EXPECT_NEAR(posted[0].param1, r.param1, 1e-6) << r.binding;
            EXPECT_NEAR(posted[0].param2, r.param2, 1e-6) << r.binding;
        }
        // Returning to the centre posts one packet of zeros so that the movement stops; the frame
        // after it is silent.
        axis(0) = 0.f;
        frame();
        auto const released = posted_of("movehorizontal");
        ASSERT_EQ(released.size(), 1u) << r.binding;
        EXPECT_EQ(released[0].param1, 0.0);
        EXPECT_EQ(released[0].param2, 0.0);
        frame();
        EXPECT_TRUE(posted_of("movehorizontal").empty()) << r.binding;
    }
}

TEST_F(gamepad, lever_values_map_onto_zero_to_one_and_view_turn_follows_real_time) {
    start("axis0 value mastercontrollerset\naxis1 value viewturn\naxis2 value viewturn y\n");
    auto &clock = global_frame_clock();
    std::int64_t counter = 0;
    // 1000 counts make a second, so the step of 20 below is 0.02 s.
    clock.set_counter_source([&counter] { return counter; }, [] { return std::int64_t{1000}; });
    counter += 1000;
    clock.update(false, 1.0);
    counter += 20; // a 0.02 s frame
    clock.update(false, 1.0);

    frame();
    auto rest = posted_of("mastercontrollerset");
    ASSERT_EQ(rest.size(), 1u);
    // The lever's range of -1 to 1 becomes 0 to 1: the centre gives (0 + 1) / 2 = 0.5 and full
    // deflection 1.0. Unlike the movement axes, it posts at rest.
    EXPECT_DOUBLE_EQ(rest[0].param1, 0.5);
    axis(0) = 1.f;
    axis(1) = 0.575f;
    axis(2) = -1.f;
    frame();
    auto const posted = take_posted();
    bool lever = false, turn = false;
    for (auto const &packet : posted) {
        if (packet.command == find_command_id("mastercontrollerset")) {
            EXPECT_DOUBLE_EQ(packet.param1, 1.0);
            lever = true;
        }
        if (packet.command == find_command_id("viewturn")) {
            // 0.5 * 0.02 * 600 = 6 for the first axis and -12 for the second. Both are expected in
            // the same packet although two axes supply them.
            EXPECT_NEAR(packet.param1, 0.5 * 0.02 * 600, 1e-4);
            EXPECT_NEAR(packet.param2, -1.0 * 0.02 * 600, 1e-4);
            turn = true;
        }
    }
    // The checks in the loop pass trivially if no such packet was posted; these flags rule that
    // out.
    EXPECT_TRUE(lever);
    EXPECT_TRUE(turn);
    // The sources refer to a local counter, so they must be removed before it goes out of scope.
    clock.set_counter_source(nullptr, nullptr);
}

TEST_F(gamepad, three_state_axis_steps_with_the_simulation_time) {
    start("axis0 3state mastercontrollerincrease mastercontrollerdecrease");
    axis(0) = 0.575f; // 0.5 past the dead zone: 0.15 a frame at 0.02 s
    int presses = 0;
    std::vector<int> press_frames;
    for (int f = 0; f < 70; ++f) {
        frame();
        for (auto const &packet : posted_of("mastercontrollerincrease")) {
            EXPECT_EQ(packet.action, 1);
            ++presses;
            press_frames.push_back(f);
        }
    }
    // 70 frames of 0.15 add up to 10.5, which holds ten whole steps.
    EXPECT_EQ(presses, 10);
    ASSERT_FALSE(press_frames.empty());
    // Six frames reach only 0.9; the seventh brings 1.05 and with it the first press.
    EXPECT_EQ(press_frames.front(), 6); // the seventh frame

    axis(0) = -1.f; // leaving the positive side releases it, then steps the negative side 15 times a second
    frame();
    auto const released = posted_of("mastercontrollerincrease");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].action, 0);
    int negative = 0;
    for (int f = 0; f < 48; ++f) {
        frame();
        for (auto const &packet : posted_of("mastercontrollerdecrease")) {
            negative += packet.action == 1 ? 1 : 0;
        }
    }
    // The frame that released the positive side already counts, and 49 * 0.3 = 14.7 gives 14
    // steps. The remainder has to carry over: starting from zero after each press would take four
    // frames a step and give only 12.
    EXPECT_EQ(negative, 14); // 49 frames of 0.3
    // Time stands still, yet centring the axis must still release the command that was held.
    timer_set_delta_override(0.0); // paused: no steps
    axis(0) = 0.f;
    frame();
    auto const centred = posted_of("mastercontrollerdecrease");
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0].action, 0);
}

TEST_F(gamepad, mode_button_switches_the_axis_bindings_and_zeroes_the_accumulators) {
    // The first binding belongs to the default mode, -1; the one after mode1 applies while button
    // 1 is held.
    start("axis0 3state mastercontrollerincrease mastercontrollerdecrease mode1 value movehorizontal\n"
          "button1 mode 7\n");
    axis(0) = 1.f;
    frame();
    EXPECT_GT(pad_.axes[0].accumulator, 0.f);
    button(1) = 1;
    frame();
    EXPECT_EQ(pad_.current_mode, 1); // the button's own index, not the file's number
    // The part step gathered in the old mode is dropped, so it cannot add to a press after the
    // switch.
    EXPECT_EQ(pad_.axes[0].accumulator, 0.f);
    auto const moved = posted_of("movehorizontal");
    ASSERT_EQ(moved.size(), 1u);
    // The new mode's binding already acts in the frame in which the button goes down.
    EXPECT_DOUBLE_EQ(moved[0].param1, 1.0);
    button(1) = 0;
    frame();
    EXPECT_EQ(pad_.current_mode, -1);
    auto const stopped = take_posted();
    bool zero_posted = false;
    for (auto const &packet : stopped) {
        zero_posted |= packet.command == find_command_id("movehorizontal") && packet.param1 == 0.0;
    }
    EXPECT_TRUE(zero_posted); // the camera stops although no axis of mode -1 writes it
}

TEST_F(gamepad, buttons_post_press_repeat_and_release) {
    // The word after the button is taken as its kind and the command follows it, which is why
    // "button0 radiotoggle" in the next test counts as having no command.
    start("button2 x radiotoggle\n");
    button(2) = 1;
    frame();
    frame();
    frame();
    button(2) = 0;
    frame();
    auto const posted = posted_of("radiotoggle");
    // Three frames held and one released: action 1 for the press, 2 for each repeat, 0 for the
    // release.
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].action, 1);
    EXPECT_EQ(posted[1].action, 2);
    EXPECT_EQ(posted[2].action, 2);
    EXPECT_EQ(posted[3].action, 0);
}

TEST_F(gamepad, bad_lines_are_logged_or_ignored) {
    log_capture log;
    // The lines for axis-, axis9 and wheel3 are passed over without a message, while axis1 yields
    // two: one for its kind and one for its command.
    start("button0 radiotoggle\n"
          "button1 mode\n"
          "axis- value movehorizontal\n"
          "axis9 value movehorizontal\n"
          "axis1 sideways value nosuchcommand\n"
          "axis2 3state radiotoggle\n"
          "wheel3 value movehorizontal\n");
    EXPECT_EQ(log.count("Gamepad binding for button0 didn't specify associated command(s)"), 1u);
    EXPECT_EQ(log.count("Gamepad binding for button1 didn't specify mode index"), 1u);
    EXPECT_EQ(log.count("Gamepad binding for axis1 specified unknown control type, \"sideways\""), 1u);
    EXPECT_EQ(log.count("Gamepad binding for axis1 specified unknown command, \"nosuchcommand\""), 1u);
    EXPECT_EQ(log.count("Gamepad binding for axis2 didn't specify associated command(s)"), 1u);
    EXPECT_EQ(log.lines().size(), 6u); // "Connected gamepad: " and the five above
    EXPECT_EQ(pad_.buttons[0].command, -1);
    EXPECT_TRUE(pad_.axes[0].bindings.empty());
    // A 3state axis with one command keeps it, under mode -1, and marks the missing second one
    // with -1.
    EXPECT_EQ(pad_.axes[2].bindings.at(-1).command, find_command_id("radiotoggle"));
    EXPECT_EQ(pad_.axes[2].bindings.at(-1).second, -1);
}

TEST_F(gamepad, a_shrunken_device_is_read_only_as_far_as_it_reports) {
    start("button3 x radiotoggle\naxis3 value movehorizontal\n");
    // Both are set while the indices still exist; the device then shrinks below the four controls
    // found by init, and the bindings for index 3 must be skipped.
    button(3) = 1;
    axis(3) = 1.f;
    joysticks_.devices[0].buttons.resize(2);
    joysticks_.devices[0].axes.resize(2);
    frame();
    EXPECT_TRUE(posted_of("radiotoggle").empty());
    EXPECT_TRUE(posted_of("movehorizontal").empty());
}

} // namespace
