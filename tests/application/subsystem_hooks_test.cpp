// The hooks the subsystems hand the core at start-up: settings, ".inc" files and posted commands reach their owners.
#include "application/subsystem_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/parser.h"
#include "core/settings.h"
#include "gl/vao.h"
#include "input/pokeys.h"
#include "simulation/node_group_registry.h"
#include "tests/core/test_support.h"
#include "tests/support/logged_test.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr command_id master_controller_increase = 3;

// The hooks act on process-wide state: the settings, the node groups, the command bus, the vertex
// array switch and the PoKeys mode. TearDown therefore puts these back to fixed values, so that no
// case depends on the one before it.
class subsystem_hooks : public test_support::logged_test {
protected:
    void SetUp() override {
        logged_test::SetUp();
        register_subsystem_hooks();
    }
    void TearDown() override {
        // A raw pointer to a cab owned by the case body, which has already been destroyed by now.
        simulation::player_cab = nullptr;
        simulation::node_groups().clear();
        global_command_bus().take_pending();
        gl::vao::use_vao = true;
        PoKeys::SetMode(1, 0);
        global_settings() = sim_settings{};
    }

    // Parses on top of the current global settings without resetting them, so a value set just
    // before the call takes part. The result refers to the global object and also shows later
    // changes.
    static sim_settings const &parsed(std::string const &text) {
        cParser parser(text, cParser::source_kind::text);
        global_settings().parse(parser);
        return global_settings();
    }
};

TEST_F(subsystem_hooks, movelight_names_the_season_at_once) {
    // Set before the parse, because the weather name is derived from it while the text is being
    // read.
    global_settings().overcast = 0.3f;
    auto const &s = parsed("movelight 200");
    EXPECT_EQ(s.season, "summer:");
    EXPECT_EQ(s.weather, "scattered:");

    global_settings().overcast = 1.5f;
    // A day with a fraction is accepted. Day 20 or 21 lies in January, hence winter.
    parsed("movelight 20.9");
    EXPECT_EQ(global_settings().season, "winter:");
    EXPECT_EQ(global_settings().weather, "snow:");

    // saturated to an int, then clamped to the last day
    parsed("movelight 1e30");
    EXPECT_EQ(global_settings().season, "winter:");
}

TEST_F(subsystem_hooks, a_settings_file_names_todays_season_even_when_missing) {
    test_support::scratch_directory scratch;
    test_support::working_directory here(scratch.path());
    // Cleared first, so that a name found afterwards can only come from load_file. The scratch
    // directory is empty, so there is no such file to read.
    global_settings().season.clear();
    global_settings().load_file("zq41.ini");
    EXPECT_FALSE(global_settings().season.empty());
}

TEST_F(subsystem_hooks, feedback_mode_and_port_reach_the_console_after_every_parse) {
    // Values that neither parse below can yield. The empty text must replace them with 1 and 0,
    // which shows that the hook runs even when no setting is named.
    PoKeys::SetMode(-5, -5);
    parsed("");
    EXPECT_EQ(PoKeys::configured_mode(), 1);
    EXPECT_EQ(PoKeys::configured_port(), 0);
    parsed("feedbackmode 3 feedbackport 7");
    EXPECT_EQ(PoKeys::configured_mode(), 3);
    EXPECT_EQ(PoKeys::configured_port(), 7);
}

TEST_F(subsystem_hooks, extra_windows_switch_vertex_array_objects_off_once) {
    std::string const screen = " 1 0 0 0 1 0 0 0 1 0 0 0 1";
    // Counts afresh at each call, and only lines that equal the text exactly.
    auto const lines = [] {
        auto const all = logged();
        return std::count(all.begin(), all.end(), "using multiple windows, disabling vao!");
    };
    parsed("extraviewport MAIN 800 600" + screen);
    EXPECT_TRUE(gl::vao::use_vao);
    EXPECT_EQ(lines(), 0);

    // Two extra windows in one text still give a single message.
    parsed("extraviewport Left 800 600" + screen + " extraviewport Right 800 600" + screen);
    EXPECT_FALSE(gl::vao::use_vao);
    EXPECT_EQ(lines(), 1);
}

TEST_F(subsystem_hooks, an_inc_file_holds_a_node_group_while_it_is_read) {
    test_support::scratch_directory scratch;
    test_support::working_directory here(scratch.path());
    scratch.write("outer.inc", "a include inner.inc end b");
    scratch.write("inner.inc", "c");
    {
        cParser parser("outer.inc");
        EXPECT_EQ(parser.next_token(), "a");
        EXPECT_EQ(simulation::node_groups().open_depth(), 1u);
        EXPECT_EQ(parser.next_token(), "c");
        EXPECT_EQ(simulation::node_groups().open_depth(), 2u);
        EXPECT_EQ(simulation::node_groups().current_group(), 1u);
        // Reading on past the end of the inner file closes its group before the outer token is
        // returned, so the depth falls from 2 to 1.
        EXPECT_EQ(parser.next_token(), "b");
        EXPECT_EQ(simulation::node_groups().open_depth(), 1u);
    }
    EXPECT_EQ(simulation::node_groups().open_depth(), 0u);
}

TEST_F(subsystem_hooks, vehicle_commands_for_index_zero_go_to_the_player_cab) {
    auto &bus = global_command_bus();
    simulation::player_cab = nullptr;
    glm::vec3 location{1.f};
    bus.post(master_controller_increase, 0.0, 0.0, command_action::press, 0, location);
    EXPECT_TRUE(bus.take_pending().empty()); // no player cab: dropped

    TDynamicObject vehicle;
    vehicle.Name = "ZQ41-424";
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(&vehicle);
    simulation::player_cab = cab.get();
    bus.post(master_controller_increase, 0.0, 0.0, command_action::press, 0, location);
    auto pending = bus.take_pending();
    // With an id of 0 the key checked below would equal the bare vehicle kind, and the case could
    // not tell a redirected command from an unchanged one.
    ASSERT_NE(cab->NetworkId(), 0);
    ASSERT_EQ(pending.size(), 1u);
    // Pending commands are keyed by the recipient kind combined with the id. The command posted
    // for index 0 must be filed under the cab's own id.
    EXPECT_EQ(pending.count(recipient_kind::vehicle | cab->NetworkId()), 1u);
}

} // namespace
