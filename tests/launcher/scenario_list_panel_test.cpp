// The scenario list panel: groups and selection, the trainset row's thumbnails, tooltip, editor popup and
// drops (also from the vehicle picker), pictures requested once, and Launch without a driver.
#include <memory>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "launcher/dynamic_edit_popup.h"
#include "launcher/scenerylist_panel.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "launcher/vehiclepicker_panel.h"
#include "tests/launcher/launcher_gui_support.h"
#include "tests/launcher/texture_recorder.h"

namespace {

// These three sizes repeat the panel's layout. thumbnail() and slot() work out pointer positions
// from them, so a change of the row's layout has to be made here too.
constexpr float row_height = 30.f;
constexpr float slot_width = 15.f;
constexpr float thumbnail_width = 30.f; // no usable picture: the row keeps 30 x 30 places

// Three scenarios in two groups; "abc-1" holds a trainset of a loaded locomotive and a wagon.
class scenario_list_panel : public test_support::launcher_gui {
protected:
    // The order matters: the files come first, then the catalogue, then the scan that resolves the
    // trainset's vehicles against it. The GUI starts once the panels are set up.
    void SetUp() override {
        launcher_gui::SetUp();
        // The locomotive's skin "red" names a picture and the wagon's skin "blue" does not, which
        // gives the picture test both cases.
        scratch_.write("dynamic/cars/textures.txt", "!t=e,elec\nred.dds=loco,grp,thumb // 1,Red\nblue.dds=wagon,grp\n");
        scratch_.write("scenery/abc-1.scn", "//$n First\n//$i abc.png\n"
                                            "trainset t1 tr 0 0\n"
                                            "node -1 0 loco_1 dynamic cars red loco 0 nobody 17.b 20 coal enddynamic\n"
                                            "node -1 0 wagon_2 dynamic cars blue wagon 0 nobody 3 0 enddynamic\n"
                                            "endtrainset\n");
        scratch_.write("scenery/abc_2.scn", "//$n Second\n");
        scratch_.write("scenery/abd.scn", "//$n Third\n");
        database.load();
        scenarios.scan_directory();
        picker = std::make_unique<ui::vehiclepicker_panel>(); // after the files: it loads at once
        // side by side, as the e2e case's window file places them
        panel.place = glm::ivec2(20, 40);
        picker->place = glm::ivec2(20, 620);
        panel.is_open = true;
        picker->is_open = true;
        // The layer gets plain pointers; the fixture keeps owning both panels.
        layer.listed_panels = {&panel, picker.get()};
        start_gui();
        // Must be tall enough for both windows, as the picker begins at y = 620.
        ImGui::GetIO().DisplaySize = ImVec2(1600.f, 1200.f);
    }
    void TearDown() override {
        launcher_gui::TearDown();
        global_settings() = sim_settings{};
    }

    // Refers into the scenario list, so what a test changes through it is what the panel shows.
    ui::trainset_desc &trainset() { return scenarios.scenarios.front().trainsets.front(); }

    // The header of the group and then the trainset row of the first scenario.
    void select_trainset() {
        // Labels are looked up in the last drawn frame, so one has to be drawn before the first
        // click.
        draw_frame(layer);
        ASSERT_TRUE(click_label(layer, "Scenario list###Scenario list/child1", "abc"));
        ASSERT_EQ(panel.selected_scenery, &scenarios.scenarios.front());
        auto const *rows = window_with("/child5");
        ASSERT_NE(rows, nullptr);
        // The point where the child region begins to place its content, that is the top left
        // corner of the row.
        row_min = rows->DC.CursorStartPos;
        // The two thumbnails end at 15 + 2 * 30 = 75, so a click 300 to the right hits the row
        // itself and no vehicle.
        click(layer, ImVec2(row_min.x + 300.f, row_min.y + row_height / 2.f));
        ASSERT_EQ(panel.selected_trainset, &trainset());
        draw_frame(layer);
        // Selecting the trainset changes the layout, so the corner is read again; thumbnail() and
        // slot() would otherwise aim from the old place.
        row_min = window_with("/child5")->DC.CursorStartPos; // two columns now
    }
    // The centre of a thumbnail, measured from the row's corner: index 0 lies at 15 + 15 = 30 and
    // index 1 at 60. Valid after select_trainset, which sets row_min.
    ImVec2 thumbnail(int index) const {
        return ImVec2(row_min.x + slot_width + thumbnail_width * (static_cast<float>(index) + 0.5f),
                      row_min.y + row_height / 2.f);
    }
    // slot 0 at the row's left edge, slot k centred on the right edge of thumbnail k - 1
    ImVec2 slot(int index) const {
        // Slot 0 is centred at 7.5, slot 1 at 15 + 30 = 45 and slot 3 at 105.
        float const x = index == 0 ? slot_width / 2.f : slot_width + thumbnail_width * static_cast<float>(index);
        return ImVec2(row_min.x + x, row_min.y + row_height / 2.f);
    }

    // Members are initialised in the order of declaration, so this resets the settings before the
    // catalogue, list, panel and layer below are constructed. Moved further down, it would let
    // them see settings left by another test.
    bool const settings_reset = [] {
        global_settings() = sim_settings{};
        global_settings().loadinglog = false;
        return true;
    }();
    ui::skin_database database;
    // The list is built on the catalogue and the panel on the list, so these three must stay in
    // this order.
    ui::scenery_list scenarios{database};
    ui::scenerylist_panel panel{scenarios};
    std::unique_ptr<ui::vehiclepicker_panel> picker;
    ui_layer layer;
    ImVec2 row_min{};
};

// The cut is at whichever separator comes first, so "a-b_c" gives "a". A separator at the very
// start does not count, since the group would be empty: "-x" and "_" stay whole.
TEST(scenario_group, the_file_stem_before_the_first_dash_or_underscore) {
    for (auto const &[stem, group] : {std::pair{"abc-1", "abc"}, std::pair{"abc_2", "abc"}, std::pair{"abd", "abd"},
                                      std::pair{"a-b_c", "a"}, std::pair{"-x", "-x"}, std::pair{"_", "_"}}) {
        EXPECT_EQ(ui::scenario_group(stem), group) << stem;
    }
}

// text_of joins everything drawn without blanks, so "abcabd" is the two headers. With the first
// one open, "abc", "abc-1", "abc_2" and "abd" follow one another.
TEST_F(scenario_list_panel, headers_group_the_scenarios_and_opening_one_selects_its_first) {
    draw_frame(layer);
    auto const list = text_of("/child1");
    EXPECT_EQ(list, "abcabd");
    ASSERT_TRUE(click_label(layer, "Scenario list###Scenario list/child1", "abc"));
    EXPECT_EQ(panel.selected_scenery, &scenarios.scenarios[0]);
    EXPECT_EQ(text_of("/child1"), "abcabc-1abc_2abd");
    EXPECT_EQ(text_of("/child2"), "First");

    // Set by hand, so that choosing another scenario can be seen to clear the selected trainset.
    panel.selected_trainset = &trainset();
    ASSERT_TRUE(click_label(layer, "Scenario list###Scenario list/child1", "abc_2"));
    EXPECT_EQ(panel.selected_scenery, &scenarios.scenarios[1]);
    EXPECT_EQ(panel.selected_trainset, nullptr);
    EXPECT_EQ(text_of("/child2"), "Second");
}

// Several frames are drawn with the same pictures in view, so a count of 1 means that later frames
// did not ask again. An emptied name goes with a request already made.
TEST_F(scenario_list_panel, pictures_are_requested_once_and_their_names_emptied) {
    test_support::recorded_renderer renderer;
    select_trainset();
    draw_frame(layer);
    auto const count = [&](std::string const &name) {
        int found = 0;
        for (auto const &request : renderer.recorder->requests) {
            // A request counts only if name, immediate loading and format hint all match; one with
            // other options would show up as a missing request.
            found += request.name == name && request.load_now && request.format_hint == 0x8C42 ? 1 : 0;
        }
        return found;
    };
    EXPECT_EQ(count("scenery/images/abc.png"), 1);
    EXPECT_EQ(count("textures/mini/thumb"), 1);
    // The wagon falls back to the default picture, whose name the panel empties after the request
    // in the same way.
    EXPECT_EQ(count("textures/mini/other"), 1) << "the wagon's skin has no picture";
    EXPECT_TRUE(scenarios.scenarios[0].image.empty());
    EXPECT_NE(scenarios.scenarios[0].image_texture, 0u);
    EXPECT_TRUE(trainset().vehicles[0].skin->thumbnail.empty());
    EXPECT_TRUE(panel.default_thumbnail.empty());
}

TEST_F(scenario_list_panel, a_vehicle_tooltip_lists_its_type_skin_load_parameters_and_couplings) {
    select_trainset();
    auto &io = ImGui::GetIO();
    io.MousePos = thumbnail(0);
    // The first frame brings in the new pointer position, and the second gives the tooltip time to
    // show its content.
    draw_frame(layer);
    draw_frame(layer);
    // The scenario's "17.b" splits at the dot: "b" is the parameter, and 17 = 16 + 1 is gangway
    // and coupler. The wagon's 3 = 2 + 1 is brake hose and coupler. With a load of 0 and nothing
    // after the coupling, the wagon's tooltip has no load and no parameter line.
    EXPECT_EQ(text_of("##Tooltip"), "ID:loco_1Type:cars/locoSkin:redLoad:coal:20Parameters:bCoupling:+coupler+gangway");
    io.MousePos = thumbnail(1);
    draw_frame(layer);
    draw_frame(layer);
    EXPECT_EQ(text_of("##Tooltip"), "ID:wagon_2Type:cars/wagonSkin:blueCoupling:+coupler+brakehose");
}

TEST_F(scenario_list_panel, a_right_click_opens_the_editor_for_that_vehicle) {
    select_trainset();
    // Button 1 is the right one in ImGui.
    click(layer, thumbnail(1), 1);
    ASSERT_EQ(panel.popups.size(), 1u);
    auto const *editor = dynamic_cast<ui::dynamic_edit_popup const *>(panel.popups.front().get());
    ASSERT_NE(editor, nullptr);
    // The editor must point at the vehicle inside the trainset, not at a copy, or its changes
    // would be lost.
    EXPECT_EQ(editor->vehicle, &trainset().vehicles[1]);
    EXPECT_NE(text_of("##Popup_").find("Type:cars/wagon"), std::string::npos);
}

TEST_F(scenario_list_panel, drops_from_the_picker_and_within_the_row) {
    select_trainset();
    // the picker's locomotive skin onto the first slot
    ASSERT_TRUE(click_label(layer, "Select vehicle###Select vehicle/box1", "Electric locos"));
    // The picker narrows step by step: the class chosen in box1 fills box2, and the type chosen
    // there fills the skins in box3.
    ASSERT_TRUE(click_label(layer, "Select vehicle###Select vehicle/box2", "loco"));
    auto const *skins = window_with("Select vehicle###Select vehicle/box3");
    ASSERT_NE(skins, nullptr);
    auto const skin_row = label_point("Select vehicle###Select vehicle/box3", "Red");
    ASSERT_TRUE(skin_row);
    // The drag starts at the picture on the right edge of the skin's row, not on its label; the
    // label supplies just the height.
    drag(layer, ImVec2(skins->InnerRect.Max.x - thumbnail_width / 2.f, skin_row->y), slot(0));
    ASSERT_EQ(trainset().vehicles.size(), 3u);
    auto const &added = trainset().vehicles.front();
    EXPECT_TRUE(added.name.starts_with("red_")) << added.name;
    ASSERT_NE(added.skin, nullptr);
    EXPECT_EQ(added.skin->skin, "red");
    // The new vehicle's type belongs to the picker's catalogue, not to the fixture's own, because
    // the dropped skin came from there.
    EXPECT_EQ(added.skin->vehicle.lock(), picker->database.vehicles.begin()->second);

    // the old first vehicle (now second) two slots on swaps with its neighbour
    draw_frame(layer);
    // The row is now red, loco_1, wagon_2. Taking vehicle 1 to slot 3, the end of the row, gives
    // red, wagon_2, loco_1.
    drag(layer, thumbnail(1), slot(3));
    ASSERT_EQ(trainset().vehicles.size(), 3u);
    EXPECT_EQ(trainset().vehicles[1].name, "wagon_2");
    EXPECT_EQ(trainset().vehicles[2].name, "loco_1");
}

// Nobody is aboard either vehicle, so the launch is refused, a popup says so and the settings stay
// untouched.
TEST_F(scenario_list_panel, launch_without_a_driver_runs_after_the_frame_and_opens_missing_driver) {
    select_trainset();
    auto const launch = label_point("Scenario list###Scenario list/child4", "Launch");
    ASSERT_TRUE(launch);
    click(layer, *launch);
    EXPECT_EQ(window_with("##Popup_"), nullptr) << "Launch waits for the layer's update";
    // The click has merely queued the launch; this call carries it out, outside the drawing of a
    // frame.
    layer.update();
    draw_frame(layer);
    draw_frame(layer);
    // The message and the button's label run together because blanks are left out.
    EXPECT_EQ(text_of("##Popup_"), "TrainsetnotoccupiedOK");
    EXPECT_EQ(global_settings().sceneryfile, "");
    EXPECT_TRUE(global_settings().trainset_overrides.empty());
    auto const ok = label_point("##Popup_", "OK");
    ASSERT_TRUE(ok);
    click(layer, *ok);
    EXPECT_EQ(window_with("##Popup_"), nullptr);
}

} // namespace
