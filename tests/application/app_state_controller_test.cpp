// The simulation state stand-in: opening scenarios, their config blocks and the four simulation commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_test_support.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "simulation/state_controller.h"

namespace {

// Drives the process-wide simulation state from outside: scenario files go in through load_begin
// and load_continue, commands through the global command bus. The helper stands in for a frame
// loop: it posts one command, then moves the pending batch into the queue that execute_commands
// empties. Every case first creates a logged_scratch, which resets the settings and makes a
// scratch directory the working directory, so earlier cases leave no settings or log text behind.
void post(char const *name, double param1, int action = command_action::press) {
    glm::vec3 location{0.f};
    global_command_bus().post(find_command_id(name), param1, 0.0, action, 0, location);
    global_command_bus().push_batch(global_command_bus().take_pending());
}

TEST(state_controller, missing_or_outside_scenarios_cannot_be_loaded) {
    app_test::logged_scratch scratch;
    // Placed in the scratch root, not under scenery/, where the next case keeps the scenarios it
    // loads by bare name.
    scratch.scratch().write("secret.scn", "config execonexit touch_bad.txt endconfig\n");
    auto &state = simulation::global_state();
    for (char const *name : {"missing.scn", "../secret.scn", "/etc/passwd"}) {
        EXPECT_THROW(state.load_begin(name), invalid_scenery_exception) << name;
    }
}

TEST(state_controller, a_scenario_config_cannot_set_execonexit) {
    app_test::logged_scratch scratch;
    // copy_file does not create parent directories, so this one must exist first.
    std::filesystem::create_directories(scratch.scratch().path() / "scenery");
    std::filesystem::copy_file(std::filesystem::path(ZQ_TEST_DIR) / "fixtures/scenery/deny.scn",
                               scratch.scratch().path() / "scenery/deny.scn");
    scratch.scratch().write("scenery/allowed.scn", "config fpslimit 20 endconfig\n");
    auto &state = simulation::global_state();

    auto loading = state.load_begin("deny.scn");
    // The allowed scenario below returns false here too, so the refusal shows only in the setting
    // and the log line.
    EXPECT_FALSE(state.load_continue(loading));
    EXPECT_EQ(global_settings().execonexit, "");
    EXPECT_NE(scratch.log().find("Bad scenario: setting \"execonexit\" is not allowed in a scenario"),
              std::string::npos);

    auto allowed = state.load_begin("ALLOWED.SCN"); // content names match case-insensitively
    EXPECT_FALSE(state.load_continue(allowed));
    // The limit is stored as seconds per frame: 20 frames per second becomes 0.05.
    EXPECT_FLOAT_EQ(global_settings().fpslimit, 1.f / 20.f);
}

TEST(state_controller, pause_focus_and_debug_commands) {
    app_test::logged_scratch scratch;
    auto &settings = global_settings();
    auto &state = simulation::global_state();
    struct step {
        char const *command;
        double param1;
        int action;
        int pause_flags;
    };
    settings.pause_flags = 1; // paused by the configuration
    std::vector<step> const steps{
        {"pausetoggle", 0.0, command_action::press, 0},   // clears the configuration's bit only
        {"pausetoggle", 0.0, command_action::repeat, 2},  // then the user's bit
        {"pausetoggle", 0.0, command_action::release, 2}, // releases do nothing
        {"focuspauseset", 0.5, command_action::press, 6}, // any p1 but 1 sets the focus bit
        {"focuspauseset", 1.0, command_action::press, 2},
    };
    // The rows form one sequence, each starting from the flags the previous one left: 1, 0, 2, 2,
    // 6, 2. Bit 4 is the focus pause and joins the user's 2 without replacing it, so reordering
    // rows changes the expected values.
    for (auto const &row : steps) {
        post(row.command, row.param1, row.action);
        state.execute_commands();
        EXPECT_EQ(settings.pause_flags, row.pause_flags) << row.command << " " << row.param1;
    }
    // This flag is a separate global that the settings reset does not cover, so it is put back by
    // hand at the end.
    bool const debug_before = debug_mode;
    post("debugtoggle", 0.0);
    post("timejump", 60.0); // taken off the bus like every other command
    state.execute_commands();
    EXPECT_NE(debug_mode, debug_before);
    command_packet left;
    EXPECT_FALSE(global_command_bus().poll(left, recipient_kind::simulation));
    debug_mode = debug_before;
}

} // namespace
