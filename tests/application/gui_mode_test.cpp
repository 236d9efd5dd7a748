// The driving-mode shell: key routing between the GUI layer, the bindings and the cursor, and its first update.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/application.h"
#include "application/driver_mode.h"
#include "application/driver_ui.h"
#include "application/ui_layer.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "core/timer.h"
#include "simulation/state_controller.h"
#include "tests/core/test_support.h"

namespace {

// Feeds key events and update calls to a driver_mode by hand and checks what they leave in the
// global settings, the command bus and the simulation's flags. Those are shared by the whole
// process, so the fixture sets the settings the cases lean on and empties the bus before and after
// each case. A case that changes further globals resets them itself before relying on them. The
// mode is built with the fixture and initialised in SetUp, after the settings are in place.
class driving_mode_shell : public ::testing::Test {
protected:
    void SetUp() override {
        auto &settings = global_settings();
        settings.gui_defaultwindows = false;
        settings.mousecontrol = true;
        settings.pause_flags = 0;
        // Commands left by an earlier test would upset the exact counts below.
        global_command_bus().take_pending();
        ASSERT_TRUE(mode_.init());
    }
    void TearDown() override { global_command_bus().take_pending(); }

    void key(int key, int action, int mods = 0) { mode_.on_key(key, 0, action, mods); }

    // Order matters: the scratch directory must exist before working_ takes its path, and mode_ is
    // built last, so it is also destroyed first.
    test_support::scratch_directory scratch_;
    test_support::working_directory working_{scratch_.path()};
    driver_mode mode_;
};

TEST_F(driving_mode_shell, unmodified_panel_keys_go_to_the_gui_and_modified_ones_to_the_bindings) {
    key(GLFW_KEY_F1, GLFW_PRESS);
    EXPECT_TRUE(mode_.gui_layer().driving_aid.is_open);
    // The key that opened the panel must not also queue a command.
    EXPECT_TRUE(global_command_bus().take_pending().empty());

    key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
    key(GLFW_KEY_F1, GLFW_PRESS, GLFW_MOD_SHIFT); // timejumpsmall
    key(GLFW_KEY_F1, GLFW_RELEASE, GLFW_MOD_SHIFT);
    key(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE, GLFW_MOD_SHIFT);
    // Shift's release event still carries GLFW_MOD_SHIFT and the flag stays set; the Escape press,
    // with no modifier bits, clears it.
    EXPECT_TRUE(global_settings().shift_pressed);
    EXPECT_TRUE(mode_.gui_layer().driving_aid.is_open);
    key(GLFW_KEY_ESCAPE, GLFW_PRESS);
    EXPECT_FALSE(global_settings().shift_pressed);

    auto pending = global_command_bus().take_pending();
    auto const &simulation = pending[recipient_kind::simulation];
    // F1 pressed, F1 released and Escape pressed make three; Shift itself adds none. The assertion
    // stops the test before the indexing below could run past the end.
    ASSERT_EQ(simulation.size(), 3u);
    EXPECT_EQ(simulation[0].command, 322);
    EXPECT_EQ(simulation[0].action, GLFW_PRESS);
    EXPECT_EQ(simulation[1].command, 322);
    EXPECT_EQ(simulation[1].action, GLFW_RELEASE);
    EXPECT_EQ(simulation[2].command, 331);
}

TEST_F(driving_mode_shell, alt_flips_the_cursor_only_with_mouse_control) {
    mode_.set_cursor_visible(true);
    ASSERT_TRUE(global_settings().mouse_control_active);
    key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
    EXPECT_FALSE(global_settings().mouse_control_active);
    EXPECT_FALSE(ui_layer::cursor_enabled);
    // Only a press flips the cursor. If the release did too, holding Alt would have no lasting
    // effect.
    key(GLFW_KEY_LEFT_ALT, GLFW_RELEASE, GLFW_MOD_ALT);
    EXPECT_FALSE(global_settings().mouse_control_active);
    key(GLFW_KEY_RIGHT_ALT, GLFW_PRESS);
    EXPECT_TRUE(global_settings().mouse_control_active);
    EXPECT_TRUE(ui_layer::cursor_enabled);

    // mousecontrol permits the flip while mouse_control_active holds the present state, so with
    // the first off an Alt press leaves the second true.
    global_settings().mousecontrol = false;
    key(GLFW_KEY_LEFT_ALT, GLFW_PRESS);
    EXPECT_TRUE(global_settings().mouse_control_active);
}

TEST_F(driving_mode_shell, first_update_marks_the_simulation_ready) {
    EXPECT_TRUE(mode_.is_command_processor());
    ASSERT_NE(mode_.gui(), nullptr);
    // Both flags are globals an earlier test may have set; cleared here, they show what update()
    // does.
    simulation::is_ready = false;
    simulation_started = false;
    global_settings().humanctrlvehicle = "abc";
    EXPECT_TRUE(mode_.update());
    EXPECT_TRUE(simulation::is_ready);
    EXPECT_FALSE(simulation_started); // needs a player cab, which does not exist yet

    global_settings().humanctrlvehicle = "ghostview";
    EXPECT_TRUE(mode_.update());
    EXPECT_TRUE(simulation_started);
}

// Every peer of a lockstep run must see the flag change after the same step: a client plays empty
// passes before its first frame, and a seated player's cab starts at its own time.
TEST_F(driving_mode_shell, a_networked_peer_starts_after_its_first_step_whatever_its_seat) {
    struct peer {
        bool server;
        char const *seat;
    };
    auto &settings = global_settings();
    for (auto const &[server, seat] : {peer{true, "ghostview"}, peer{true, "abc"}, peer{false, "ghostview"},
                                       peer{false, "abc"}}) {
        SCOPED_TRACE(std::string(server ? "server, " : "client, ") + seat);
        // Both roles are emptied first, so each round is either a server or a client and never
        // inherits the previous one.
        settings.network_server.clear();
        settings.network_client.reset();
        if (server) {
            settings.network_server.emplace_back("tcp", "127.0.0.1:0");
        } else {
            settings.network_client.emplace("tcp", "127.0.0.1:1");
        }
        settings.humanctrlvehicle = seat;
        // One mode_ serves all the rounds, so the flag has to go back to false before each.
        simulation_started = false;
        // Two updates with a zero delta stand for the empty passes; the 0.02 one after them is the
        // first real step, and only it may set the flag.
        timer_set_delta_override(0.0);
        EXPECT_TRUE(mode_.update());
        EXPECT_TRUE(mode_.update());
        EXPECT_FALSE(simulation_started);
        timer_set_delta_override(0.02);
        EXPECT_TRUE(mode_.update());
        EXPECT_TRUE(simulation_started);
    }
    // The delta override and the network settings outlive the fixture, and TearDown only empties
    // the bus. The loop uses EXPECT, not ASSERT, so a failed check still reaches these lines.
    timer_set_delta_override(frame_clock::no_override);
    settings.network_server.clear();
    settings.network_client.reset();
    simulation_started = false;
}

} // namespace
