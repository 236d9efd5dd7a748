// The timetable panel: its title, relation and weight lines, the box-drawn table with its first row's colour, and its window.
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "driver/timetable.h"
#include "physics/physics_types.h"
#include "tests/ui/driving_world.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/timetable_panel.h"

namespace {

// Puts a timetable_panel through its states and compares the title, text lines, table lines and
// colours it produces. The fixture fills the driver's timetable with three stops and sets the
// clock; a test then changes the timetable, driver, physics or clock and calls panel.update(),
// directly or through table() and first_row_colour(). The results are read from the panel's public
// fields, so a change of state shows there only after an update. The drawing tests go one step
// further and pass the updated panel through gui_probe frames.
glm::vec4 const red{0.6431f, 0.3294f, 0.3294f, 1.f};
glm::vec4 const green{0.3294f, 0.6431f, 0.5176f, 1.f};
glm::vec4 const amber{0.6431f, 0.5176f, 0.3294f, 1.f};

class timetable_table : public ui_test::driving_world {
protected:
    timetable_table() {
        panel.is_open = true;
        panel.expand = true;
        auto &timetable = train.driver().Timetable();
        timetable.TrainName = "IC_101";
        timetable.relation_from = "Sta_A";
        timetable.relation_to = "Stb";
        // Stops are numbered from 1: the three rows go into slots 1 to 3, and slot 0 is left
        // untouched.
        timetable.stop_count = 3;
        timetable.current_row = 1;
        timetable.current_stop = 1;
        // An arrival hour of -1 means no arrival time, so the table shows a bar in its place. The
        // fractions of the minutes matter too: 12.5 is printed as 12⁵.
        row(1, 0.f, 60.f, "Sta_A", "", 2, -1, 0.f, 10, 0.f);
        row(2, 12.35f, 60.f, "Mid", "", 1, -1, 0.f, 10, 12.5f);
        row(3, 25.5f, 40.f, "Stb", "p2", 1, 10, 25.f, 10, 26.f);
        set_clock(9, 0, 0);
    }
    void row(int index, float km, float limit, char const *name, char const *track_data, int tracks, int arrival_hour,
             float arrival_minute, int departure_hour, float departure_minute) {
        auto &stop = train.driver().Timetable().rows[static_cast<std::size_t>(index)];
        stop.km_position = km;
        stop.section_speed = limit;
        stop.station_name = name;
        stop.track_data = track_data;
        stop.tracks = tracks;
        stop.arrival_hour = arrival_hour;
        stop.arrival_minute = arrival_minute;
        stop.departure_hour = departure_hour;
        stop.departure_minute = departure_minute;
    }
    // Updates first, so that a test can change the timetable and compare at once. Only the texts
    // are kept; colours have to be read from panel.table_lines.
    std::vector<std::string> table() {
        panel.update();
        std::vector<std::string> texts;
        for (auto const &line : panel.table_lines) {
            texts.push_back(line.text);
        }
        return texts;
    }
    glm::vec4 first_row_colour() {
        panel.update();
        return panel.table_lines.size() > 1 ? panel.table_lines[1].color : glm::vec4(0.f);
    }

    timetable_panel panel{"Timetable", false};
};

// Mid repeats the limit of 60, so its speed cell stays blank and the divider above it starts after
// that column; the change to 40 at Stb draws a full divider. Two tracks give the double bar, one
// track the single bar. Stb's last cell is the time from Mid's departure to its own arrival: 25 -
// 12.5 = 12⁵.
TEST_F(timetable_table, three_rows_give_the_box_drawn_table) {
    std::vector<std::string> const expected{
        "┌─────┬────────────────────────────────────┬─────────┬─────┐",
        "│  60 │ Sta A                              ║    │    │     │",
        "│     │                                    ║  10:00  │     │",
        "│     ├────────────────────────────────────╂─────────┼─────┤",
        "│     │ Mid                                ┃    │    │ 12  │",
        "│     │ 12.35                              ┃  10:12⁵ │     │",
        "├─────┼────────────────────────────────────╂─────────┼─────┤",
        "│  40 │ Stb                                ┃  10:25  │ 12⁵ │",
        "│     │ 25.50                           p2 ┃  10:26  │     │",
        "└─────┴────────────────────────────────────┴─────────┴─────┘",
    };
    EXPECT_EQ(table(), expected);
    for (auto const &line : panel.table_lines) {
        EXPECT_EQ(line.color, global_settings().uitextcolor) << line.text;
    }
}

TEST_F(timetable_table, title_relation_and_weight_lines) {
    set_clock(7, 5, 9);
    auto &driver = train.driver();
    driver.Timetable().engine_load = 650.0;
    // The actual weight leaves out the vehicle's own mass: 400000 - 80000 kg gives 320 t. The
    // length is cut, not rounded: 212.7 becomes 212.
    driver.consist_mass = 400000.0;
    driver.consist_length = 212.7;
    train.physics().TotalMass = 80000.0;
    panel.update();
    EXPECT_EQ(panel.title, "Timetable" + std::string(28, ' ') + "    Time: 7:05:09");
    ASSERT_EQ(panel.text_lines.size(), 3u);
    EXPECT_EQ(panel.text_lines[0].text, "Sta A - Stb (IC 101)");
    EXPECT_EQ(panel.text_lines[1].text, "Consist weight: 650 t (specified) 320 t (actual)\nConsist length: 212 m");
    EXPECT_EQ(panel.text_lines[2].text, "");

    train.physics().Type = train_type::ezt; // a multiple unit keeps its own mass
    panel.update();
    EXPECT_EQ(panel.text_lines[1].text, "Consist weight: 650 t (specified) 400 t (actual)\nConsist length: 212 m");

    // With no stops the expanded panel puts a fourth text line in place of the table.
    driver.Timetable().stop_count = 0;
    panel.update();
    ASSERT_EQ(panel.text_lines.size(), 4u);
    EXPECT_EQ(panel.text_lines[3].text, "(no timetable)");
    EXPECT_TRUE(panel.table_lines.empty());
}

TEST_F(timetable_table, an_empty_relation_is_one_empty_line_and_collapsed_adds_only_the_next_stop) {
    auto &timetable = train.driver().Timetable();
    panel.expand = false;
    panel.update();
    ASSERT_EQ(panel.text_lines.size(), 2u);
    EXPECT_EQ(panel.text_lines[1].text, " -> " + train.driver().TimetableText());
    EXPECT_TRUE(panel.table_lines.empty());

    // Only relation_from is cleared. The relation line becomes empty although relation_to still
    // holds "Stb".
    timetable.relation_from.clear();
    timetable.stop_count = 0;
    panel.expand = false;
    panel.update();
    ASSERT_EQ(panel.text_lines.size(), 1u);
    EXPECT_EQ(panel.text_lines[0].text, "");
    EXPECT_TRUE(panel.table_lines.empty());
}

TEST_F(timetable_table, the_first_row_takes_the_colour_of_the_stop_state) {
    auto &driver = train.driver();
    auto &timetable = driver.Timetable();
    EXPECT_EQ(first_row_colour(), global_settings().uitextcolor);

    // A negative stop_wait_clock alone turns the row red; it is set back to 0 so that the next
    // cases start neutral.
    driver.stop_wait_clock = -1.0;
    EXPECT_EQ(first_row_colour(), red);
    driver.stop_wait_clock = 0.0;

    row(1, 0.f, 60.f, "Sta_A", "", 2, 9, 58.f, 10, 0.f); // stops, not yet due at 9:00
    timetable.current_stop = 2;
    EXPECT_EQ(first_row_colour(), global_settings().uitextcolor);
    // The clock still says 9:00, so this green comes from pt_stop alone. The next case clears the
    // flag and gets green from the time instead.
    timetable.rows[1].pt_stop = true;
    EXPECT_EQ(first_row_colour(), green);
    timetable.rows[1].pt_stop = false;
    set_clock(10, 0, 0);
    EXPECT_EQ(first_row_colour(), green);
    // Undoes the green conditions, so that the amber below can only come from the pending
    // departure.
    set_clock(9, 0, 0);
    timetable.current_stop = 1;

    driver.Flags |= driver_flag::departure_pending;
    // Amber needs a speed below 1 km/h: 0.5 still counts as standing, 1.0 does not.
    train.physics().SpeedKmh = 0.5;
    EXPECT_EQ(first_row_colour(), amber);
    train.physics().SpeedKmh = 1.0;
    EXPECT_EQ(first_row_colour(), global_settings().uitextcolor);
    // only the departure row is coloured
    train.physics().SpeedKmh = 0.0;
    panel.update();
    EXPECT_EQ(panel.table_lines[4].color, global_settings().uitextcolor);
}

TEST_F(timetable_table, data_that_does_not_fit_stays_inside_the_rows) {
    auto &timetable = train.driver().Timetable();
    std::string const long_data(40, 'x');
    timetable.rows[3].track_data = long_data;
    auto lines = table();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[8], "│     │ " + long_data + " ┃  10:26  │     │"); // the position cell is empty

    // max_rows is one past the last valid index; the table must come out empty instead of reading
    // there.
    timetable.current_row = TTimetable::max_rows; // the departure index past the rows
    EXPECT_TRUE(table().empty());
    timetable.current_row = 1;
    timetable.stop_count = 1000; // more stops than rows
    lines = table();
    // Top border, three lines for each stop, minus the divider after the last one, plus the bottom
    // border. Three stops give 1 + 9 - 1 + 1 = 10. Here the count ends at slot max_rows - 1,
    // however large stop_count is.
    EXPECT_EQ(lines.size(), 1u + 3u * (TTimetable::max_rows - 1) - 1u + 1u);
}

TEST_F(timetable_table, closed_it_keeps_the_title_of_its_last_update) {
    set_clock(7, 5, 9);
    panel.update();
    panel.is_open = false;
    set_clock(8, 0, 0);
    panel.update();
    EXPECT_EQ(panel.title, "Timetable" + std::string(28, ' ') + "    Time: 7:05:09");
}

TEST_F(timetable_table, drawn_only_once_filled_and_expanded_without_an_expand_box) {
    gui_probe::probe probe;
    auto const draw = [this] { panel.draw(); };
    probe.frame(draw);
    // ImGui takes a window's identity from the part after "###", so the lookup works although the
    // clock in the visible title changes.
    EXPECT_EQ(gui_probe::probe::drawn_window("###Timetable"), nullptr); // not yet updated: no raw title

    panel.update();
    probe.frame(draw);
    EXPECT_NE(gui_probe::probe::drawn_window("###Timetable"), nullptr);
    auto const text = probe.capture([this] { panel.draw_body(); });
    EXPECT_EQ(text.find("expand"), std::string::npos) << text;
    EXPECT_NE(text.find("┌─────┬"), std::string::npos) << text;
    EXPECT_NE(text.find("│  40 │ Stb"), std::string::npos) << text;

    // No update follows, so table_lines still holds the old table: the drawing itself has to look
    // at expand.
    panel.expand = false;
    EXPECT_EQ(probe.capture([this] { panel.draw_body(); }).find("┌"), std::string::npos);
}

} // namespace

namespace {

TEST_F(timetable_table, expanded_after_opening_collapsed_the_window_grows_to_the_whole_table) {
    gui_probe::probe probe;
    panel.expand = false;
    panel.update();
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame([this] { panel.draw(); });
    }
    panel.expand = true; // the second F2
    panel.update();
    // ImGui fits a window to the content measured in an earlier frame, so one frame is not enough
    // to see the final size.
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame([this] { panel.draw(); });
    }
    auto const *window = gui_probe::probe::drawn_window("###Timetable");
    ASSERT_NE(window, nullptr);
    // A scroll range of zero means that the whole table fits into the window's height.
    EXPECT_EQ(window->ScrollMax.y, 0.f) << "the table is cut at the bottom";
}

} // namespace
