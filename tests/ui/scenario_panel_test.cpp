// The scenario panel: the task line of the train in view, the assignment and hint headers, and the hint rows and their colours.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "driver/driver_hints.h"
#include "tests/ui/driving_world.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/scenario_panel.h"

namespace {

// The colour check packs this to eight bits a channel, 0.3294 to 84, 0.6431 to 164 and 0.5176 to
// 132, and a vertex counts only when the packed values are equal.
ImVec4 const done_green{0.3294f, 0.6431f, 0.5176f, 1.f};

class scenario_view : public ui_test::driving_world {
protected:
    scenario_view() { panel.is_open = true; }
    std::string drawn() {
        // Capture logs without opening closed headers, so text missing here may only mean that its
        // header is closed.
        return probe.capture([this] { panel.draw_body(); });
    }
    // The predicate holds a reference to the caller's flag, not a copy: flipping the flag changes
    // the hint's state later, and the flag must outlive each draw that tests the hint.
    static void add_hint(TAutoDriver &driver, int kind, bool const &done, float value = 0.f) {
        driver.hints.push_back({kind, value, [&done](float) { return done; }});
    }

    scenario_panel panel{"Scenario", false};
    gui_probe::probe probe;
};

TEST_F(scenario_view, no_vehicle_in_view_draws_no_window) {
    simulation::player_cab = nullptr;
    free_fly = true; // the camera rides with nothing and the world has no vehicles
    panel.update();
    EXPECT_EQ(panel.vehicle, nullptr);
    probe.frame([this] { panel.draw(); });
    // ImGui hashes a name from its ### on, so the lookup works whatever title stands before it.
    EXPECT_EQ(gui_probe::probe::drawn_window("###Scenario"), nullptr);

    // The same panel and lookup must now find a window, which shows that the null above did not
    // come from a wrong name.
    free_fly = false;
    simulation::player_cab = &cab;
    panel.update();
    probe.frame([this] { panel.draw(); });
    EXPECT_NE(gui_probe::probe::drawn_window("###Scenario"), nullptr);
}

TEST_F(scenario_view, the_task_and_hints_are_those_of_the_consist_owner_until_the_own_driver_checked_the_consist) {
    ui_test::driven_vehicle owner("owner");
    set_order(owner.driver(), driver_order::shunt);
    bool done = false;
    add_hint(owner.driver(), hint_battery_on, done);
    // Without the primary flag on its own driver, the train's task and hints are expected from
    // ControllingDriver.
    train.object.Driver->Flags &= ~driver_flag::primary;
    train.object.ControllingDriver = &owner.driver();
    panel.update();
    ASSERT_EQ(panel.text_lines.size(), 1u);
    EXPECT_EQ(panel.text_lines[0].text, "Current task:\n " + owner.driver().OrderDescription());
    EXPECT_NE(drawn().find("Switch on battery"), std::string::npos);

    // ControllingDriver still points at the owner here, so the flag alone has to switch the panel
    // back.
    train.object.Driver->Flags |= driver_flag::primary;
    panel.update();
    EXPECT_EQ(panel.text_lines[0].text, "Current task:\n " + train.driver().OrderDescription());
    EXPECT_EQ(drawn().find("Switch on battery"), std::string::npos);
    // The owner is a local and dies before the fixture's train, which must not keep a pointer to
    // it.
    train.object.ControllingDriver = nullptr;
}

TEST_F(scenario_view, the_assignment_header_shows_only_with_a_text_and_starts_closed_while_hints_start_open) {
    bool done = false;
    add_hint(train.driver(), hint_radio_channel, done, 3.f);
    panel.update();
    auto text = drawn();
    EXPECT_EQ(text.find("Assignment"), std::string::npos) << text;
    EXPECT_NE(text.find("Hints"), std::string::npos) << text;
    EXPECT_NE(text.find("Tune into channel 3"), std::string::npos) << text;

    train.driver().AssignmentText = "Take the train to Stb";
    // No update comes between setting the text and drawing, so the header has to follow the
    // driver's text at draw time.
    text = drawn();
    EXPECT_NE(text.find("Assignment"), std::string::npos) << text;
    EXPECT_EQ(text.find("Take the train to Stb"), std::string::npos) << text;
}

TEST_F(scenario_view, a_hint_turns_green_at_the_next_draw_without_an_update) {
    bool done = false;
    add_hint(train.driver(), hint_battery_on, done);
    panel.update();
    auto const body = gui_probe::probe::in_window([this] { panel.draw_body(); });
    probe.frame(body);
    // ImGui keeps a window object across frames, so this pointer also shows the second frame's
    // vertices.
    auto const *window = gui_probe::probe::window("probe");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(gui_probe::probe::has_colour(*window, done_green));
    done = true;
    probe.frame(body);
    EXPECT_TRUE(gui_probe::probe::has_colour(*window, done_green));
}

TEST_F(scenario_view, hint_rows_share_texts_between_sides_and_skip_kinds_without_one) {
    auto &driver = train.driver();
    bool const done = false;
    // Neighbours form the pairs that share a text: 65 with 67, 66 with 68, 69 with 71, 70 with 72.
    // The last three kinds must give no row, which leaves 8 rows from 11 hints.
    for (int const kind : {65, 67, 66, 68, 69, 71, 70, 72, -1, 104, static_cast<int>(hint_pantographs_valve_off)}) {
        add_hint(driver, kind, done);
    }
    auto const rows = scenario_hint_rows(driver);
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t pair = 0; pair < 8; pair += 2) {
        EXPECT_EQ(rows[pair].text, rows[pair + 1].text) << pair;
        EXPECT_EQ(rows[pair].color, global_settings().uitextcolor);
    }
    EXPECT_EQ(rows[0].text, "Open doors");
}

} // namespace
