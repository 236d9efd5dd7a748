// The driving panels in a test language: translated labels, and formats whose translation changed its conversions falling back to English.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/driver_hints.h"
#include "tests/ui/driving_world.h"
#include "ui/drivingaid_panel.h"
#include "ui/scenario_panel.h"
#include "ui/timetable_panel.h"

namespace {

// Loads a test catalogue into the global translation table before each test, then updates driving
// panels in a prepared world and compares their text. One test expects translated labels, the
// other English where a translation cannot serve as the format.
class panel_translations : public ui_test::driving_world {
protected:
    panel_translations() {
        std::ifstream input(std::string(ZQ_TEST_DIR) + "/data/xx.po", std::ios::binary);
        EXPECT_TRUE(input.is_open());
        // Each call takes in a further part of the file, and the loop ends when the parser returns
        // false.
        while (global_translation_table().parse_po(input)) {
        }
    }
};

TEST_F(panel_translations, labels_come_out_translated) {
    set_clock(7, 5, 9);
    timetable_panel timetable{"Timetable", true};
    timetable.update();
    EXPECT_EQ(timetable.title, "Rozklad" + std::string(30, ' ') + "    Time: 7:05:09");

    scenario_panel scenario{"Scenario", true};
    bool const done = false;
    // The condition captures the local flag by reference and keeps returning false, so the hint
    // stays open and is listed.
    train.driver().hints.push_back({hint_battery_on, 0.f, [&done](float) { return done; }});
    scenario.update();
    ASSERT_EQ(scenario.text_lines.size(), 1u);
    EXPECT_EQ(scenario.text_lines[0].text.rfind("Zadanie:\n ", 0), 0u) << scenario.text_lines[0].text;
    auto const rows = scenario_hint_rows(train.driver());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "Wlacz baterie");
}

TEST_F(panel_translations, a_translation_with_other_conversions_falls_back_to_english) {
    drivingaid_panel aid{"Driving Aid", true};
    aid.expand = true;
    // A slope of -0.005 is shown as a percentage: -0.005 * 100 = -0.5.
    train.object.AxisFront.y = -0.005;
    aid.update();
    ASSERT_EQ(aid.text_lines.size(), 3u);
    EXPECT_NE(aid.text_lines[0].text.find(" Grade: -0.5%"), std::string::npos) << aid.text_lines[0].text;

    // a slider's name is its format
    EXPECT_STREQ(global_translation_table().lookup_format("Fog distance"), "Fog distance");
}

} // namespace
