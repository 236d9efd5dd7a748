// Key launchers on a real window: synthetic X key presses reach GLFW, and the registry posts "queueevent" while held.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/basic_event.h"
#include "tests/support/plain_event.h"
#include "events/event_registry.h"
#include "scene/world_region.h"
#include "simulation/scenario_clock.h"
#include "tests/events/launcher_support.h"
#include "tests/support/gl_display.h"

// Last: Xlib defines macros (None, Bool, KeyPress) that would clash with the project headers.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {


class launcher_key : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZQ_REQUIRE_DISPLAY();
        global_settings() = sim_settings{};
        global_settings().debuglog = 0;
        global_settings().width = 64;
        global_settings().height = 48;
        ASSERT_EQ(global_application().create_main_window(), 0) << test_support::glfw_failure("the main window");
        window_open = true;
        display = glfwGetX11Display();
        native = glfwGetX11Window(global_application().get_window(0));
        simulation::event_registry.clear();
        global_command_bus().take_pending();
        timer_set_delta_override(0.1);
        // Never the launcher's minute: only the key can fire it.
        scenario_clock::hour = 3;
        scenario_clock::minute = 0;
    }
    void TearDown() override
    {
        simulation::event_registry.clear();
        global_command_bus().take_pending();
        timer_set_delta_override(frame_clock::no_override);
        if (window_open) {
            global_application().shut_down();
        } else {
            glfwTerminate(); // a failed window may leave GLFW initialised
        }
        global_settings() = sim_settings{};
    }

    // A global time-of-day launcher with a key, bound to a registered event "ev1".
    void add_launcher(std::string const &key_word)
    {
        simulation::event_registry.insert(std::make_unique<test_support::plain_event>("ev1"));
        auto launcher = launcher_test::read_launcher("node -1 0 keyed eventlauncher 0 0 0 -1 " + key_word +
                                                     " 1230 ev1 end");
        ASSERT_TRUE(launcher->IsGlobal());
        auto *raw = launcher.get();
        ASSERT_TRUE(simulation::event_registry.insert_launcher(std::move(launcher)));
        simulation::event_registry.add_launcher(raw);
        simulation::event_registry.init_launchers();
        ASSERT_NE(raw->event1, nullptr);
    }

    void send_key(KeySym symbol, bool press)
    {
        XKeyEvent event{};
        event.type = press ? KeyPress : KeyRelease;
        event.display = display;
        event.window = native;
        event.root = DefaultRootWindow(display);
        event.subwindow = None;
        // Rising times: GLFW drops a press whose time does not move on.
        event.time = static_cast<Time>(key_time += 100);
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(display, symbol);
        event.state = 0;
        XSendEvent(display, native, True, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent *>(&event));
        XSync(display, False);
        glfwPollEvents();
    }

    // One frame of the registry; the "queueevent" commands it posted for "ev1".
    int frame()
    {
        glfwPollEvents();
        simulation::event_registry.update();
        return pending_count();
    }

    // The "queueevent" commands for "ev1" posted since the last call.
    static int pending_count()
    {
        static command_id const queue_event = find_command_id("queueevent");
        int posted = 0;
        for (auto const &[recipient, packets] : global_command_bus().take_pending()) {
            for (auto const &packet : packets) {
                if (recipient == recipient_kind::simulation && packet.command == queue_event &&
                    packet.payload == "ev1" && packet.action == command_action::press) {
                    ++posted;
                }
            }
        }
        return posted;
    }

    bool window_open = false;
    Display *display = nullptr;
    Window native = 0;
    unsigned long key_time = 1000;
};

TEST_F(launcher_key, posts_one_queueevent_per_frame_while_the_key_is_held)
{
    add_launcher("q");
    EXPECT_EQ(frame(), 0);
    send_key(XK_q, true);
    ASSERT_EQ(glfwGetKey(global_application().get_window(0), GLFW_KEY_Q), GLFW_PRESS);
    for (int held = 0; held < 3; ++held) {
        EXPECT_EQ(frame(), 1) << held;
    }
    send_key(XK_q, false);
    for (int released = 0; released < 2; ++released) {
        EXPECT_EQ(frame(), 0) << released;
    }
}

TEST_F(launcher_key, a_shift_key_posts_only_while_the_stored_shift_state_is_set)
{
    add_launcher("81"); // 'Q' as a number: the key with the shift requirement
    send_key(XK_q, true);
    global_settings().shift_pressed = false;
    EXPECT_EQ(frame(), 0);
    global_settings().shift_pressed = true;
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(frame(), 1);
    global_settings().shift_pressed = false;
    EXPECT_EQ(frame(), 0);
    global_settings().shift_pressed = true;
    send_key(XK_q, false);
    EXPECT_EQ(frame(), 0);
}

TEST_F(launcher_key, a_region_launcher_whose_time_and_key_both_hold_fires_twice_in_one_step)
{
    auto event = std::make_unique<test_support::plain_event>("ev1");
    auto launcher = launcher_test::read_launcher("node -1 0 keyed eventlauncher 10 0 10 50 q -10000 ev1 end");
    launcher->event1 = event.get();
    scene::world_region region;
    region.add_launcher(launcher.get());
    global_settings().camera.position = {0.0, 0.0, 0.0};
    simulation_started = true;
    send_key(XK_q, true);
    region.check_launchers_near_camera();
    EXPECT_EQ(pending_count(), 2);
    // The once-only time test is spent; the held key still fires.
    region.check_launchers_near_camera();
    EXPECT_EQ(pending_count(), 1);
    send_key(XK_q, false);
    region.check_launchers_near_camera();
    EXPECT_EQ(pending_count(), 0);
    simulation_started = false;
}

TEST(launcher_key_without_window, reads_as_released)
{
    auto const launcher = launcher_test::read_body("-1 q 1230 ev1 end");
    ASSERT_EQ(global_application().get_window(0), nullptr);
    EXPECT_FALSE(launcher->CheckKey());
}

} // namespace
