// The launcher mode and its GUI layer: start-up order, keys, the main menu and the mode's entry.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/application.h"
#include "core/settings.h"
#include "launcher/launcher_mode.h"
#include "launcher/launcher_ui.h"
#include "launcher/scenery_list.h"
#include "tests/launcher/launcher_gui_support.h"

namespace {

using launcher_layer = test_support::launcher_gui;

// The expected order is compared by address, so each entry of the list has to be the layer's own
// panel member and not a copy of it.
TEST_F(launcher_layer, panels_follow_the_base_list_in_order_and_start_closed) {
    global_settings() = sim_settings{};
    launcher_ui layer;
    ASSERT_EQ(layer.listed_panels.size(), 4u);
    EXPECT_EQ(layer.listed_panels[0], &layer.log_panel);
    EXPECT_EQ(layer.listed_panels[1], &layer.scenery_panel);
    EXPECT_EQ(layer.listed_panels[2], &layer.keymapper_panel);
    EXPECT_EQ(layer.listed_panels[3], &layer.vehicle_panel);
    // Starts at 1, so nothing is claimed here about the log panel at index 0; the other three must
    // start closed.
    for (std::size_t index = 1; index < layer.listed_panels.size(); ++index) {
        EXPECT_FALSE(layer.listed_panels[index]->is_open) << index;
    }
    EXPECT_EQ(layer.scenery_panel.name, "Scenario list");
    EXPECT_EQ(layer.vehicle_panel.name, "Select vehicle");
}

// The width follows the interface scale (200 at scale 1, 400 at scale 2) while the position stays
// the same for both. The left edge is expected at 1280 * 0.66 = 844.8, and the tolerance of one
// pixel leaves room for a position cut to whole pixels.
TEST_F(launcher_layer, the_main_menu_sits_at_two_thirds_and_half_and_scales_its_width) {
    for (float const scale : {1.f, 2.f}) {
        global_settings() = sim_settings{};
        global_settings().ui_scale = scale;
        // Each pass starts its own GUI after setting the scale, and the inner block destroys the
        // layer before that GUI is closed.
        start_gui();
        {
            launcher_ui layer;
            draw_frame(layer);
            auto const *menu = drawn_window("Main menu");
            ASSERT_NE(menu, nullptr);
            EXPECT_FLOAT_EQ(menu->Size.x, 200.f * scale);
            EXPECT_NEAR(menu->Pos.x, 1280.f * 0.66f, 1.f);
            EXPECT_NEAR(menu->Pos.y, 512.f, 1.f);
        }
        ui_layer::close_gui();
    }
}

// Clicks every button twice, once to open its panel and once to close it. The frame drawn before
// the loop is needed because click_label looks the label up in what the last frame drew.
TEST_F(launcher_layer, menu_buttons_toggle_their_panels) {
    global_settings() = sim_settings{};
    start_gui();
    launcher_ui layer;
    draw_frame(layer);
    struct row {
        char const *button;
        // A reference, so that is_open is read from the live panel after each click.
        ui_panel &panel;
    };
    for (auto const &[button, panel] :
         {row{"Scenario list", layer.scenery_panel}, row{"Vehicle list", layer.vehicle_panel},
          row{"Keymapper", layer.keymapper_panel}}) {
        ASSERT_TRUE(click_label(layer, "Main menu", button)) << button;
        EXPECT_TRUE(panel.is_open) << button;
        ASSERT_TRUE(click_label(layer, "Main menu", button)) << button;
        EXPECT_FALSE(panel.is_open) << button;
    }
}

TEST_F(launcher_layer, a_waiting_key_mapper_takes_print_screen_and_f10) {
    global_settings() = sim_settings{};
    launcher_ui layer;
    // The result is dropped on purpose: the application outlives a single test, and a request
    // still pending from before would spoil the check below.
    global_application().take_screenshot_request();
    layer.keymapper_panel.is_open = true;
    // Starts the wait for a new key for command 0. awaited_command holds the index of the waiting
    // command, and -1 when there is none.
    layer.keymapper_panel.on_binding_clicked(0);
    ASSERT_EQ(layer.keymapper_panel.awaited_command, 0);

    // a key without a name is swallowed and the wait goes on
    EXPECT_TRUE(layer.on_key(GLFW_KEY_PRINT_SCREEN, GLFW_PRESS));
    EXPECT_FALSE(global_application().take_screenshot_request());
    EXPECT_EQ(layer.keymapper_panel.awaited_command, 0);

    // F10 would otherwise open the quit popup, as the last lines of this test show. During the
    // wait it is stored as the binding, which also ends the wait.
    EXPECT_TRUE(layer.on_key(GLFW_KEY_F10, GLFW_PRESS));
    EXPECT_FALSE(layer.quit_popup_open);
    EXPECT_EQ(layer.keymapper_panel.bindings.bindings[0], GLFW_KEY_F10);
    EXPECT_EQ(layer.keymapper_panel.awaited_command, -1);

    // no longer waiting: the base keys act again
    EXPECT_TRUE(layer.on_key(GLFW_KEY_F9, GLFW_PRESS));
    EXPECT_FALSE(layer.log_panel.is_open);
    EXPECT_TRUE(layer.on_key(GLFW_KEY_PRINT_SCREEN, GLFW_PRESS));
    EXPECT_TRUE(global_application().take_screenshot_request());
    EXPECT_TRUE(layer.on_key(GLFW_KEY_F10, GLFW_PRESS));
    EXPECT_TRUE(layer.quit_popup_open);
}

// Pointer mode, running flag and title are first set to values that differ from the expected ones,
// so each check can pass only if enter() changed something.
TEST_F(launcher_layer, entering_shows_the_pointer_titles_the_window_and_clears_the_running_flag) {
    global_settings() = sim_settings{};
    launcher_mode mode;
    ui_layer::set_cursor_mode(GLFW_CURSOR_DISABLED);
    simulation_started = true;
    global_application().set_title("something else");
    mode.enter();
    EXPECT_TRUE(ui_layer::cursor_enabled);
    EXPECT_FALSE(simulation_started);
    EXPECT_EQ(global_application().title(), "ZQ41");
}

// Calls the mode with GLFW's modifier mask, where 3 is shift (1) plus control (2). The row with 4,
// another modifier, comes after the one that set both flags, so it also shows that the flags are
// cleared again and not merely left alone.
TEST_F(launcher_layer, keys_store_shift_from_bit_0_and_control_from_bit_1) {
    global_settings() = sim_settings{};
    launcher_mode mode;
    struct row {
        int mods;
        bool shift;
        bool ctrl;
    };
    for (auto const &[mods, shift, ctrl] :
         {row{1, true, false}, row{2, false, true}, row{3, true, true}, row{4, false, false}}) {
        mode.on_key(GLFW_KEY_A, 0, GLFW_PRESS, mods);
        EXPECT_EQ(global_settings().shift_pressed, shift) << mods;
        EXPECT_EQ(global_settings().ctrl_pressed, ctrl) << mods;
    }
    // The mode passes keys on to its layer: F9 acts on the log panel just as it does when the
    // layer is called directly.
    mode.on_key(GLFW_KEY_F9, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(mode.gui()->log_panel.is_open);
}

TEST_F(launcher_layer, the_scan_resolves_trainsets_against_the_loaded_catalogue) {
    global_settings() = sim_settings{};
    // Both files must exist before the layer is built, because constructing it loads the catalogue
    // and scans the scenarios. The skin "red" of type "loco" is what the vehicle in the trainset
    // has to resolve to.
    scratch_.write("dynamic/cars/textures.txt", "!x=e,elec\nred.dds=loco,grp,thumb\n");
    scratch_.write("scenery/t.scn", "trainset t1 tr 0 0\n"
                                    "node -1 0 loco_1 dynamic cars red loco 0 headdriver 3 0 enddynamic\n"
                                    "endtrainset\n");
    launcher_ui layer;
    ASSERT_EQ(layer.scenarios.scenarios.size(), 1u);
    auto const &trainsets = layer.scenarios.scenarios.front().trainsets;
    ASSERT_EQ(trainsets.size(), 1u);
    ASSERT_EQ(trainsets.front().vehicles.size(), 1u);
    auto const &vehicle = trainsets.front().vehicles.front();
    ASSERT_NE(vehicle.skin, nullptr);
    EXPECT_EQ(vehicle.skin->skin, "red");
    // the picker's own catalogue is another one with the same content
    ASSERT_EQ(layer.vehicle_panel.database.vehicles.size(), 1u);
    // Shared pointers compare by address, so equal content does not make these two equal.
    EXPECT_NE(layer.vehicle_panel.database.vehicles.begin()->second, vehicle.vehicle);
}

} // namespace
