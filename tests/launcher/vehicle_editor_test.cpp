// The vehicle editor popup: its fields write into the vehicle record at once, within their limits.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "launcher/dynamic_edit_popup.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "tests/launcher/launcher_gui_support.h"

namespace {

// Any free indices of ImGui's 512-entry KeysDown array would do here; SetUp maps the Backspace and
// End keys to these two, and press() raises them.
constexpr int backspace_slot = 300;
constexpr int end_slot = 301;

class vehicle_editor : public test_support::launcher_gui {
protected:
    void SetUp() override {
        launcher_gui::SetUp();
        // Both lines name the vehicle "loco", so the database holds one vehicle with two skins in
        // line order: skins.front() is red and skins[1] is blue.
        database.read_text("red.dds=loco,g\nblue.dds=loco,g\n", "cars");
        vehicle.name = "loco_1";
        vehicle.vehicle = database.vehicles.begin()->second;
        vehicle.skin = vehicle.vehicle->skins.front();
        // 3 sets the bits 1 and 2 and leaves 16, the gangway bit, clear for the toggling test.
        vehicle.coupling = 3;
        panel.size = {600, 400}; // room for every field
        layer.listed_panels = {&panel};
        start_gui();
        auto &io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Backspace] = backspace_slot;
        io.KeyMap[ImGuiKey_End] = end_slot;
    }

    // Fill in the vehicle's fields before calling this, because the popup is built from the
    // record. The panel keeps ownership, so the returned reference is good only while the popup
    // stays in panel.popups.
    ui::dynamic_edit_popup &open_editor() {
        // the pointer over the panel first: the menu bar that then shows would close a newer popup
        ImGui::GetIO().MousePos = ImVec2(100.f, 100.f);
        draw_frame(layer);
        draw_frame(layer);
        panel.popups.push_back(std::make_unique<ui::dynamic_edit_popup>(panel, vehicle));
        draw_frame(layer);
        draw_frame(layer);
        EXPECT_EQ(panel.popups.size(), 1u);
        return *static_cast<ui::dynamic_edit_popup *>(panel.popups.front().get());
    }
    // A point inside the field whose label is drawn at that text, near the field's left end.
    static ImVec2 field(std::string const &label) {
        // The label's height gives the row and the popup's content start gives the left edge. If
        // either is not found, the expectation fails and the point (0, 0) is returned instead of
        // following a null pointer.
        auto const text = label_point("##Popup_", label);
        auto const *popup = window_with("##Popup_");
        EXPECT_TRUE(text && popup) << label;
        return text && popup ? ImVec2(popup->DC.CursorStartPos.x + 6.f, text->y) : ImVec2();
    }
    // One frame with the key down and one with it up, so that ImGui sees a fresh press on each
    // call.
    void press(int slot) {
        ImGui::GetIO().KeysDown[slot] = true;
        draw_frame(layer);
        ImGui::GetIO().KeysDown[slot] = false;
        draw_frame(layer);
    }
    // Characters go to whichever field is active when the frame is drawn, so click a field first.
    // All of them arrive in that single frame.
    void type(std::string const &text) {
        for (char const c : text) {
            ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(c));
        }
        draw_frame(layer);
    }

    // Runs while the fixture is being constructed, ahead of the members below and of SetUp, so the
    // GUI starts from default settings without the loading log.
    bool const settings_reset = [] {
        global_settings() = sim_settings{};
        global_settings().loadinglog = false;
        return true;
    }();
    ui::skin_database database;
    // Declared before the panel, so it outlives the popups that write into it; the panel in turn
    // outlives the layer that points to it.
    ui::dynamic_desc vehicle;
    ui_panel panel{"owner", true};
    ui_layer layer;
};

// The three lengths are far over, one over and exactly at the limit of 127. Opening the popup is
// enough to shorten the record; nothing is typed.
TEST_F(vehicle_editor, long_texts_are_cut_to_127_characters_in_the_record_too) {
    vehicle.name = std::string(200, 'n');
    vehicle.parameters = std::string(128, 'p');
    vehicle.load_type = std::string(127, 'l');
    auto &editor = open_editor();
    EXPECT_EQ(vehicle.name, std::string(127, 'n'));
    EXPECT_EQ(std::string(editor.name_buffer.data()), vehicle.name);
    EXPECT_EQ(vehicle.parameters.size(), 127u);
    EXPECT_EQ(vehicle.load_type.size(), 127u);
}

TEST_F(vehicle_editor, emptying_the_load_type_stores_none_and_hides_a_zeroed_count) {
    vehicle.load_type = "c";
    vehicle.load_count = 5;
    open_editor();
    EXPECT_NE(text_of("##Popup_").find("Loadcount"), std::string::npos);
    click(layer, field("Load type"));
    // The click may leave the cursor in front of the "c"; End puts it behind, so that Backspace
    // has something to delete.
    press(end_slot);
    press(backspace_slot);
    draw_frame(layer);
    EXPECT_EQ(vehicle.load_type, "none");
    EXPECT_EQ(vehicle.load_count, 0);
    EXPECT_EQ(text_of("##Popup_").find("Loadcount"), std::string::npos);
}

TEST_F(vehicle_editor, a_negative_load_count_is_stored_as_zero) {
    vehicle.load_type = "coal";
    vehicle.load_count = 5;
    open_editor();
    click(layer, field("Load count"));
    // No Enter follows: the clamped value must be in the record after the frame that took the
    // characters.
    type("-3"); // the activated field selects its text: "-3" replaces the 5
    EXPECT_EQ(vehicle.load_count, 0);
}

TEST_F(vehicle_editor, coupling_boxes_toggle_their_bits_and_the_combos_store_their_choice) {
    open_editor();
    ASSERT_TRUE(click_label(layer, "##Popup_", "gangway"));
    // 3 | 16 is 19. The second click clears only 16 and brings back 3, so the other two bits
    // survive both clicks.
    EXPECT_EQ(vehicle.coupling, 3u | 16u);
    ASSERT_TRUE(click_label(layer, "##Popup_", "gangway"));
    EXPECT_EQ(vehicle.coupling, 3u);

    click(layer, field("Occupancy"));
    // An open combo lists its choices in a window of its own, so the choice is looked up there and
    // not in the popup.
    ASSERT_TRUE(click_label(layer, "##Combo_", "passenger"));
    EXPECT_EQ(vehicle.occupancy, "passenger");

    click(layer, field("Skin"));
    ASSERT_TRUE(click_label(layer, "##Combo_", "blue"));
    EXPECT_EQ(vehicle.skin, vehicle.vehicle->skins[1]);

    click(layer, field("Name"));
    // With the cursor at the end, "x" is appended to "loco_1" wherever the click landed.
    press(end_slot);
    type("x");
    EXPECT_EQ(vehicle.name, "loco_1x");
}

} // namespace
