// The vehicle picker: what its columns list for a category, by vehicle or by texture group, its labels,
// and that the grouping keeps the category.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "launcher/skin_database.h"
#include "launcher/vehiclepicker_panel.h"
#include "tests/launcher/launcher_gui_support.h"

namespace {

// Two directories walked a, b: "a/zed" and "b/loco" electric, "b/bare" electric without a skin (made
// by a link line), "b/coach" a carriage in the electric ones' group.
class vehicle_picker : public test_support::launcher_gui {
protected:
    // The texture files are written before the panel is made, and the panel is in the layer before
    // the GUI starts. The layer gets a plain pointer; the fixture keeps ownership.
    void SetUp() override {
        launcher_gui::SetUp();
        // A "!t=" line sets the type for the skin lines after it. In the second file red and blue
        // are therefore electric, while green, after the "!t=A" line, belongs to a carriage.
        scratch_.write("dynamic/a/textures.txt", "!t=e,elec\nwhite.dds=zed,grp1\n");
        scratch_.write("dynamic/b/textures.txt", "!t=e,elec\n"
                                                 "red.dds=loco,grp2,thumb // 1,Red loco,PKX,D,1.1.2010,W,A,P\n"
                                                 "blue.dds=loco,grp1 // 1,?,X\n"
                                                 "*bare=5,loco,x,y\n"
                                                 "!t=A,car\n"
                                                 "green.dds=coach,grp1\n");
        picker = std::make_unique<ui::vehiclepicker_panel>();
        picker->is_open = true;
        layer.listed_panels.push_back(picker.get());
        start_gui();
    }

    // Turns the vehicles into comparable text. generic_string() writes forward slashes on every
    // platform, so "b/loco" matches everywhere.
    static std::vector<std::string> stems(std::vector<std::shared_ptr<ui::vehicle_desc>> const &vehicles) {
        std::vector<std::string> names;
        for (auto const &vehicle : vehicles) {
            names.push_back(vehicle->path.generic_string());
        }
        return names;
    }
    static std::vector<std::string> skins(std::vector<ui::skin_set *> const &listed) {
        std::vector<std::string> names;
        for (auto const *skin : listed) {
            names.push_back(skin->skin);
        }
        return names;
    }
    // Looks at what was drawn, while the listed_...() calls give the lists behind it; the tests
    // check both, since a right list could still be drawn under a wrong label.
    static bool shows(std::string const &column, std::string const &label) {
        return label_point(column, label).has_value();
    }

    // the child regions of the three columns
    static inline std::string const categories_column = "Select vehicle###Select vehicle/box1";
    // ImGui names a child window after its parent, a slash, the child's own name and then an id in
    // hexadecimal. These texts are the part before that id.
    static inline std::string const vehicles_column = "Select vehicle###Select vehicle/box2";
    static inline std::string const skins_column = "Select vehicle###Select vehicle/box3";

    // no log panel in the layer
    bool const settings_reset = [] {
        // Runs during construction, before the layer below is made and before SetUp.
        global_settings() = sim_settings{};
        global_settings().loadinglog = false;
        return true;
    }();
    ui_layer layer;
    std::unique_ptr<ui::vehiclepicker_panel> picker;
};

using names = std::vector<std::string>;

TEST_F(vehicle_picker, by_type_lists_vehicles_with_skins_by_file_stem_and_their_skins_of_that_type) {
    // click_label needs labels that have been drawn, so each test draws a frame before its first
    // click.
    draw_frame(layer);
    EXPECT_TRUE(picker->listed_vehicles().empty()) << "nothing before a category is chosen";
    ASSERT_TRUE(click_label(layer, categories_column, "Electric locos"));
    EXPECT_EQ(picker->selected_type, 0);
    // "b/bare" is electric too but has no skin, so it is left out of the list as well as of the
    // column. The column shows only the last part of the path: "zed" for "a/zed".
    EXPECT_EQ(stems(picker->listed_vehicles()), (names{"a/zed", "b/loco"}));
    EXPECT_TRUE(shows(vehicles_column, "zed"));
    EXPECT_TRUE(shows(vehicles_column, "loco"));
    EXPECT_FALSE(shows(vehicles_column, "bare"));

    ASSERT_TRUE(click_label(layer, vehicles_column, "loco"));
    ASSERT_NE(picker->selected_vehicle, nullptr);
    EXPECT_EQ(picker->selected_vehicle->path.generic_string(), "b/loco");
    // The skins keep the order of their lines in the file, red before blue, not alphabetical
    // order.
    EXPECT_EQ(skins(picker->listed_skins()), (names{"red", "blue"}));
    // the metadata name unless it is "?"
    EXPECT_TRUE(shows(skins_column, "Red loco"));
    EXPECT_TRUE(shows(skins_column, "blue"));

    // another category empties the skin column without losing the vehicle
    ASSERT_TRUE(click_label(layer, categories_column, "Carriages"));
    EXPECT_EQ(picker->selected_type, 8);
    // Both skins of "b/loco" are electric, so none is left once the category is 8.
    EXPECT_TRUE(picker->listed_skins().empty());
    EXPECT_EQ(stems(picker->listed_vehicles()), (names{"b/coach"}));
}

// Grouping by texture turns the middle column into group names, and the skin column then gathers
// skins across vehicles instead of those of one vehicle.
TEST_F(vehicle_picker, by_group_lists_groups_with_a_skin_of_the_type_and_members_in_path_order) {
    draw_frame(layer);
    ASSERT_TRUE(click_label(layer, categories_column, "Electric locos"));
    ASSERT_TRUE(click_label(layer, "Select vehicle", "texture"));
    EXPECT_TRUE(picker->group_by_texture);
    EXPECT_EQ(picker->selected_type, 0) << "switching the grouping keeps the category";
    auto const groups = picker->listed_groups();
    // "grp1" is used by white, blue and green but is listed once; "grp2" is there for red alone.
    // The entries are pointers to the names, hence the dereferencing below.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(*groups[0], "grp1");
    EXPECT_EQ(*groups[1], "grp2");

    ASSERT_TRUE(click_label(layer, vehicles_column, "grp1"));
    // Must hold before the next line follows the pointer, so it is an assertion that ends the
    // test.
    ASSERT_NE(picker->selected_group, nullptr);
    EXPECT_EQ(*picker->selected_group, "grp1");
    // a/zed before b/loco; the carriage of the same group is of another type
    EXPECT_EQ(skins(picker->listed_skins()), (names{"white", "blue"}));

    // Going back is checked as well: the category has to survive the switch in both directions.
    ASSERT_TRUE(click_label(layer, "Select vehicle", "type"));
    EXPECT_FALSE(picker->group_by_texture);
    EXPECT_EQ(picker->selected_type, 0);
}

TEST_F(vehicle_picker, the_search_line_filters_the_skin_column) {
    draw_frame(layer);
    ASSERT_TRUE(click_label(layer, categories_column, "Electric locos"));
    ASSERT_TRUE(click_label(layer, vehicles_column, "loco"));
    // Shows that blue is visible without a filter, so its absence later is due to the search text.
    ASSERT_TRUE(shows(skins_column, "blue"));
    // Writes straight into the buffer instead of typing, bounded by its size and null-terminated.
    // "pkx" occurs in red's metadata as "PKX" and not in its label "Red loco", so the search must
    // ignore case and look beyond the label.
    std::snprintf(picker->search.data(), picker->search.size(), "%s", "pkx");
    draw_frame(layer);
    EXPECT_TRUE(shows(skins_column, "Red loco"));
    EXPECT_FALSE(shows(skins_column, "blue"));
}

} // namespace
