// The driving GUI layer: panel keys, panel list, pause popup and cursor, and the desync window.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>

#include "application/driver_ui.h"
#include "core/settings.h"
#include "tests/application/gui_test_support.h"

namespace {

using test_support::headless_gui;

// Panels as a test sees them: whether open, and expanded where the panel can be.
struct panel_state {
    bool open;
    bool expand;
    // The defaulted comparison lets whole vectors of states be compared in one expectation.
    bool operator==(panel_state const &) const = default;
};

// A template because is_open and expand are read from the concrete panel type; a panel without an
// expand member does not compile here.
template <typename panel_type> panel_state state_of(panel_type const &panel) { return {panel.is_open, panel.expand}; }

// Starts every case with closed default windows, no modifier keys, no pause and debug mode off,
// then puts the process-wide state back, since the settings and debug_mode outlive a single test.
class driving_gui : public headless_gui {
protected:
    void SetUp() override {
        headless_gui::SetUp();
        auto &settings = global_settings();
        settings.gui_defaultwindows = false;
        settings.shift_pressed = false;
        settings.ctrl_pressed = false;
        settings.pause_flags = 0;
        debug_mode = false;
    }
    void TearDown() override {
        global_settings() = settings_before;
        debug_mode = debug_before;
        headless_gui::TearDown();
    }

private:
    // Copied while the fixture is being constructed, which is before SetUp() changes anything, so
    // TearDown() restores the values the test found.
    sim_settings const settings_before = global_settings();
    // debug_mode is a global of its own and not part of the settings, so it needs its own copy.
    bool const debug_before = debug_mode;
};

TEST_F(driving_gui, f1_and_f2_cycle_open_expanded_closed) {
    driver_ui gui;
    std::vector<panel_state> const cycle{{true, false}, {true, true}, {false, false}};
    std::vector<panel_state> aid;
    std::vector<panel_state> timetable;
    // Both keys are pressed in turn within each round, which also shows that the two panels step
    // through their states independently: the first press opens, the second expands, the third
    // closes.
    for (int press = 0; press < 3; ++press) {
        EXPECT_TRUE(gui.on_key(GLFW_KEY_F1, GLFW_PRESS));
        aid.push_back(state_of(gui.driving_aid));
        EXPECT_TRUE(gui.on_key(GLFW_KEY_F2, GLFW_PRESS));
        timetable.push_back(state_of(gui.timetable));
    }
    EXPECT_EQ(aid, cycle);
    EXPECT_EQ(timetable, cycle);
}

TEST_F(driving_gui, tab_f3_and_f12_toggle_their_panels) {
    driver_ui gui;
    struct row {
        int key;
        ui_panel *panel;
    };
    for (auto const &[key, panel] : {row{GLFW_KEY_TAB, &gui.map}, row{GLFW_KEY_F3, &gui.scenario},
                                     row{GLFW_KEY_F12, &gui.debug}}) {
        // Holds because SetUp() clears gui_defaultwindows; with that setting on, the scenario
        // panel would start open and the first press would close it.
        ASSERT_FALSE(panel->is_open);
        EXPECT_TRUE(gui.on_key(key, GLFW_PRESS));
        EXPECT_TRUE(panel->is_open) << key;
        EXPECT_TRUE(gui.on_key(key, GLFW_PRESS));
        EXPECT_FALSE(panel->is_open) << key;
    }
}

TEST_F(driving_gui, modified_panel_keys_pass_and_releases_are_swallowed) {
    driver_ui gui;
    auto &settings = global_settings();
    // The modifiers are read from the settings and not passed to on_key(), so setting the flag is
    // enough to stand for a held shift.
    settings.shift_pressed = true;
    EXPECT_FALSE(gui.on_key(GLFW_KEY_F1, GLFW_PRESS)); // shift f1 is a key binding
    settings.shift_pressed = false;
    settings.ctrl_pressed = true;
    EXPECT_FALSE(gui.on_key(GLFW_KEY_TAB, GLFW_PRESS)); // ctrl tab is a key binding
    settings.ctrl_pressed = false;
    EXPECT_FALSE(gui.driving_aid.is_open);
    EXPECT_FALSE(gui.map.is_open);

    // For its own panel keys the driver GUI reports releases and repeats as handled but does
    // nothing with them. Otherwise a held F1 would keep cycling the panel.
    for (int const key : {GLFW_KEY_TAB, GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3, GLFW_KEY_F10, GLFW_KEY_F12}) {
        EXPECT_TRUE(gui.on_key(key, GLFW_RELEASE)) << key;
        EXPECT_TRUE(gui.on_key(key, GLFW_REPEAT)) << key;
    }
    EXPECT_FALSE(gui.driving_aid.is_open);
    EXPECT_FALSE(gui.quit_popup_open);
    // F4 belongs to no panel, so even a press is left for others to handle.
    EXPECT_FALSE(gui.on_key(GLFW_KEY_F4, GLFW_PRESS));
}

std::vector<std::string> listed_names(ui_layer const &layer) {
    std::vector<std::string> names;
    for (auto const *panel : layer.listed_panels) {
        names.push_back(panel->name);
    }
    return names;
}

TEST_F(driving_gui, panels_are_listed_in_drawing_order) {
    global_settings().gui_showtranscripts = true;
    driver_ui with_transcripts;
    EXPECT_EQ(listed_names(with_transcripts),
              (std::vector<std::string>{"Driving Aid", "Scenario", "Timetable", "Debug Data", "Transcripts",
                                        "Raport szkolenia", "Vehicle list", "Time and environment", "Map", "Log",
                                        "Performance", "Camera preview"}));
    // Being listed does not mean being visible: the log panel has its place in the order and still
    // starts closed.
    EXPECT_FALSE(with_transcripts.log_panel.is_open);

    global_settings().gui_showtranscripts = false;
    // The setting is read when the GUI is constructed, so the second half needs a new driver_ui
    // and not just a changed flag.
    driver_ui without;
    EXPECT_TRUE(without.transcripts.is_open); // it exists and is open, but is never drawn
    EXPECT_EQ(listed_names(without),
              (std::vector<std::string>{"Driving Aid", "Scenario", "Timetable", "Debug Data", "Raport szkolenia",
                                        "Vehicle list", "Time and environment", "Map", "Log", "Performance",
                                        "Camera preview"}));
}

TEST_F(driving_gui, default_window_settings_open_their_panels) {
    auto &settings = global_settings();
    settings.gui_defaultwindows = true;
    settings.gui_trainingdefault = false;
    // Each GUI is built after its settings are in place, because the open flags are decided in the
    // constructor.
    driver_ui defaults;
    EXPECT_TRUE(defaults.driving_aid.is_open);
    EXPECT_TRUE(defaults.scenario.is_open);
    EXPECT_FALSE(defaults.map.is_open);

    settings.gui_defaultwindows = false;
    settings.gui_trainingdefault = true;
    driver_ui training;
    EXPECT_FALSE(training.driving_aid.is_open);
    EXPECT_FALSE(training.scenario.is_open);
    EXPECT_TRUE(training.map.is_open);
    EXPECT_TRUE(training.training_card.is_open);
    EXPECT_TRUE(training.vehicle_list.is_open);
}

TEST_F(driving_gui, panel_sizes_follow_the_framebuffer_at_construction) {
    auto &settings = global_settings();
    // Sizes that leave a fraction after scaling by 0.95 tell truncation from rounding: 1001 * 0.95
    // = 950.95 has to become 950, where rounding would give 951.
    settings.framebuffer_width = 1001;
    settings.framebuffer_height = 601;
    driver_ui gui;
    EXPECT_EQ(gui.scenario.size_min, glm::ivec2(435, 85));
    EXPECT_EQ(gui.scenario.size_max, glm::ivec2(950, 570)); // 950.95 and 570.95 truncated
    // Only the height follows the framebuffer here; the width stays at 435, the same as the
    // scenario panel's minimum.
    EXPECT_EQ(gui.timetable.size_max, glm::ivec2(435, 570));
    EXPECT_EQ(gui.driving_aid.title, "Driving Aid");
}

// Pause shown or not, by pause bits and debug mode; a focus pause (bit value 4) shows nothing.
struct pause_case {
    char const *name;
    int pause_flags;
    bool debug;
    // A single expectation for the cursor, the captured mouse input and the popup, which must
    // agree in every row.
    bool shown;
};

// googletest finds this overload by argument type and prints the row's name in place of its raw
// bytes.
void PrintTo(pause_case const &row, std::ostream *output) { *output << row.name; }

// driving_gui already derives from the googletest base class, so only the parameter interface is
// added here.
class driving_gui_pause : public driving_gui, public ::testing::WithParamInterface<pause_case> {};

TEST_P(driving_gui_pause, popup_and_cursor_follow_the_pause_in_mouse_look) {
    auto const &row = GetParam();
    start_gui();
    auto &settings = global_settings();
    settings.mouse_control_active = false; // mouse look
    // Starts with the cursor off, so an enabled cursor below can only be the work of update().
    ui_layer::set_cursor_mode(GLFW_CURSOR_DISABLED);
    debug_mode = row.debug;
    driver_ui gui;
    char const *popup = "Simulation Paused";

    // Set after the GUI is built, so update() meets a change from running to paused.
    settings.pause_flags = row.pause_flags;
    gui.update();
    EXPECT_EQ(ui_layer::cursor_enabled, row.shown);
    // While the popup is shown the GUI claims mouse movement and clicks, and in the other rows it
    // lets them through.
    EXPECT_EQ(gui.on_cursor_pos(5.0, 5.0), row.shown);
    EXPECT_EQ(gui.on_mouse_button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS), row.shown);
    draw_frame(gui); // opens the popup
    draw_frame(gui); // draws it
    EXPECT_EQ(drawn_window(popup) != nullptr, row.shown);

    // Unpausing has to take the cursor away again for mouse look; in the rows that showed nothing
    // it simply stays off.
    settings.pause_flags = 0;
    gui.update();
    EXPECT_FALSE(ui_layer::cursor_enabled);
    draw_frame(gui); // closes it
    draw_frame(gui);
    EXPECT_EQ(drawn_window(popup), nullptr);
    EXPECT_FALSE(gui.pause_popup_open);
}

// The debug_mode row has the same pause bit as the command row and differs only in the debug flag,
// so it isolates that flag. Row names become part of the test names, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(cases, driving_gui_pause,
                         ::testing::Values(pause_case{"setting", 1, false, true},
                                           pause_case{"command", 2, false, true},
                                           pause_case{"focus", 4, false, false},
                                           pause_case{"debug_mode", 2, true, false}),
                         [](auto const &info) { return std::string(info.param.name); });

TEST_F(driving_gui, pause_in_picking_mode_leaves_the_cursor_alone) {
    start_gui();
    auto &settings = global_settings();
    settings.mouse_control_active = true; // picking mode
    ui_layer::set_cursor_mode(GLFW_CURSOR_DISABLED); // any change would show here
    driver_ui gui;

    settings.pause_flags = 2;
    gui.update();
    EXPECT_FALSE(ui_layer::cursor_enabled);
    // The mouse is claimed by the pause although the cursor mode was not touched, so the two
    // effects are separate.
    EXPECT_TRUE(gui.on_cursor_pos(5.0, 5.0));
    EXPECT_TRUE(gui.on_mouse_button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS));
    draw_frame(gui);
    draw_frame(gui);
    EXPECT_NE(drawn_window("Simulation Paused"), nullptr);

    // Now the other direction: the cursor starts visible, and leaving the pause must not switch it
    // off as it does in mouse look.
    ui_layer::set_cursor_mode(GLFW_CURSOR_NORMAL);
    settings.pause_flags = 0;
    gui.update();
    EXPECT_TRUE(ui_layer::cursor_enabled);
    EXPECT_FALSE(gui.on_cursor_pos(5.0, 5.0));
}

TEST_F(driving_gui, desync_window_shows_any_nonzero_value) {
    // A value of 0.004 is printed as 0.00, so the window cannot be hidden on the strength of its
    // text; the loop below expects it to be drawn for that value.
    EXPECT_EQ(desync_text(0.004f), "desync: 0.00");
    EXPECT_EQ(desync_text(0.5f), "desync: 0.50");

    start_gui();
    driver_ui gui;
    auto &settings = global_settings();
    // NaN differs from zero but is not greater than zero, so a "greater than" condition would hide
    // the window for it.
    for (float const desync : {0.004f, std::numeric_limits<float>::quiet_NaN()}) {
        settings.network_desync = desync;
        draw_frame(gui);
        EXPECT_NE(drawn_window("network"), nullptr) << desync;
    }
    settings.network_desync = 0.f;
    draw_frame(gui);
    EXPECT_EQ(drawn_window("network"), nullptr);
}

TEST_F(driving_gui, expandable_panels_draw_their_switch_and_lines) {
    start_gui();
    driver_ui gui;
    gui.driving_aid.is_open = true;
    // The %d is there to show that the text is not used as a format string, and the pure red marks
    // its vertices among the window's others.
    gui.driving_aid.text_lines.push_back({"50%d km/h", {1.f, 0.f, 0.f, 1.f}});
    draw_frame(gui); // measures the new window, which fits its contents
    draw_frame(gui);
    // ImGui takes a window's identity from the part after ###, so the visible title in front can
    // change without making a new window.
    auto *window = drawn_window("Driving Aid###Driving Aid");
    ASSERT_NE(window, nullptr);
    int red_vertices = 0;
    for (auto const &vertex : window->DrawList->VtxBuffer) {
        red_vertices += vertex.col == IM_COL32(255, 0, 0, 255) ? 1 : 0;
    }
    // The text has nine characters, one of them a blank, so eight glyphs of four vertices each
    // give 32.
    EXPECT_EQ(red_vertices, 8 * 4); // the blank draws no glyph
}

} // namespace
