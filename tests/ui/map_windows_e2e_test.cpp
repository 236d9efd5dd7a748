// End to end: the map's object windows in a driving run of map.scn, opened by right clicks on the
// drawn picture, their buttons pressed, the commands executed by the simulation.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "core/settings.h"
#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "gfx/gfx_renderer.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/map_objects.h"
#include "simulation/registries.h"
#include "simulation/vehicle_registry.h"
#include "tests/ui/map_run.h"
#include "tests/ui/map_test_support.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/map_markers.h"
#include "ui/map_view.h"
#include "ui/map_windows.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

using map_test::blue;
using map_test::green;

// The query radius at the map's first zoom (0.001 view units a metre).
constexpr float pick_radius = 30.f;

class map_windows_e2e : public test_support::map_run {
protected:
    static ui::map_panel &map() { return gui().map; }

    // The map objects the panel would pick at that world point, horizontally.
    static map::hit_set picked(glm::vec3 point)
    {
        point.y = std::numeric_limits<float>::quiet_NaN();
        return map::query(point, pick_radius);
    }
    // The horizontal world point under the GUI's pointer.
    static glm::vec2 world_under_pointer()
    {
        auto const &io = ImGui::GetIO();
        return ui::unproject(map().view_matrix(), ui::normalised_point({io.MousePos.x, io.MousePos.y}, map().picture_rectangle()));
    }
    // A right click where the world point is drawn; the one window it opened, when of that kind.
    template <typename kind> kind *right_click_on(glm::vec3 world)
    {
        EXPECT_TRUE(map().popups.empty());
        if (!point_at(map_test::screen_point(map(), world)) || !click(GLFW_MOUSE_BUTTON_RIGHT)) {
            return nullptr;
        }
        EXPECT_EQ(map().popups.size(), 1u);
        return map().popups.size() == 1u ? dynamic_cast<kind *>(map().popups.front().get()) : nullptr;
    }
    // A left click on the picture's top left corner, which a window opened under the pointer leaves
    // free: ImGui closes the window, and the map takes nothing from the click.
    bool click_outside()
    {
        auto const picture = map().picture_rectangle();
        return point_at(ImVec2(picture.x + 4.f, picture.y + 4.f)) && click(GLFW_MOUSE_BUTTON_LEFT);
    }
    static ImGuiWindow *popup_window()
    {
        auto const &stack = GImGui->OpenPopupStack;
        return stack.empty() ? nullptr : stack.back().Window;
    }
    // What the open window itself drew in the last frame.
    static std::string popup_text()
    {
        auto const *window = popup_window();
        return window != nullptr ? gui_probe::probe::drawn_text(*window->DrawList) : std::string();
    }
    // The button of that label in the open window pressed for one frame, as ImGui activates an item
    // by its id; scope is the PushID(int) around it, when there is one.
    bool press(char const *label, std::optional<int> scope = std::nullopt)
    {
        auto const *window = popup_window();
        if (window == nullptr) {
            return false;
        }
        ImGuiID seed = window->ID;
        if (scope) {
            seed = ImHashData(&*scope, sizeof(int), seed);
        }
        ImGui::ActivateItem(ImHashStr(label, 0, seed));
        return tick_frame();
    }
    bool press_lamp(TAnimModel *model, unsigned index)
    {
        auto const *window = popup_window();
        if (window == nullptr) {
            return false;
        }
        void const *pointer = model;
        ImGuiID const seed = ImHashData(&pointer, sizeof pointer, window->ID);
        ImGui::ActivateItem(ImHashStr(("  ##" + std::to_string(index)).c_str(), 0, seed));
        return tick_frame();
    }
    // Frames until the posted commands have run.
    bool executed() { return tick_frames(3); }
    bool zoom_steps(char const *button, int count)
    {
        for (int step = 0; step < count; ++step) {
            if (!activate_map_button(button)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(map_windows_e2e, signal_switch_obstacle_and_ai_train_windows)
{
    ASSERT_NO_FATAL_FAILURE(start_map_run());
    map().is_open = true;
    map().size = {600, 330}; // inside the 640 x 480 display
    ASSERT_TRUE(frames(2));
    ASSERT_TRUE(errors().empty()) << log();
    ASSERT_TRUE(raise_map()); // the vehicle's parameters window opened over it

    // a right click on s1's marker: its window, the two lamps of s1_mast and two event buttons
    std::shared_ptr<map::semaphore> s1;
    for (auto const &object : map::object_list) {
        if (object->name == "s1") {
            s1 = std::dynamic_pointer_cast<map::semaphore>(object);
        }
    }
    ASSERT_TRUE(s1);
    ASSERT_EQ(s1->models.size(), 1u);
    auto *const mast = s1->models[0];
    ASSERT_NE(right_click_on<ui::semaphore_window>(s1->location), nullptr);
    auto const shown = popup_text();
    EXPECT_EQ(shown, "s1_mast_Go_Stop"); // nothing for "s1x"

    // lamp 0 three times, each after the last one ran: the states cycle
    for (float const state : {1.f, 2.f, 0.f}) {
        ASSERT_TRUE(press_lamp(mast, 0)) << "the window closed by itself";
        ASSERT_TRUE(executed());
        EXPECT_EQ(mast->LightInfo(0).state, state);
    }
    ASSERT_TRUE(press_lamp(mast, 2)); // the mast has two lamps: nothing there
    ASSERT_TRUE(executed());
    EXPECT_EQ(mast->LightInfo(2).state, 0.f);

    ASSERT_TRUE(press("_Go", 0));
    ASSERT_TRUE(executed());
    EXPECT_NE(log().find("EVENT LAUNCHED: s1_go"), std::string::npos);
    EXPECT_EQ(mast->LightInfo(1).state, 1.f);
    EXPECT_EQ(map().popups.size(), 1u); // it stays open
    ASSERT_TRUE(click_outside());
    EXPECT_TRUE(map().popups.empty());

    // sw1, close up: the routes "ac" and "ad"; "ad" hovered shows its tracks in the next picture,
    // pressed turns the switch to its branch, which then shows as the switch's route
    ASSERT_TRUE(zoom_steps("+", 4));
    ASSERT_FLOAT_EQ(map().view().zoom, 0.016f);
    auto *const sw1 = simulation::track_registry.find("sw1");
    ASSERT_NE(sw1, nullptr);
    ASSERT_NE(sw1->SwitchExtension, nullptr);
    ASSERT_NE(right_click_on<ui::track_switch_window>(glm::vec3(sw1->location)), nullptr);
    EXPECT_EQ(popup_text(), "sw1acad");
    glm::vec3 const branch_end(0.5f, 0.f, 4.5f); // beside the branch's end, 4.5 m north of the line
    glm::vec3 const straight(5.f, 0.f, 0.f);
    auto const ad = gui_probe::probe::text_place(*popup_window()->DrawList, "ad", true);
    ASSERT_TRUE(ad);
    ASSERT_TRUE(point_at(*ad));
    auto picture = map_test::read_picture(map());
    EXPECT_TRUE(map_test::colour_near(picture, map(), branch_end, blue));
    EXPECT_FALSE(map_test::colour_near(picture, map(), straight, blue));
    EXPECT_TRUE(map_test::colour_near(picture, map(), straight, green));
    ASSERT_TRUE(click(GLFW_MOUSE_BUTTON_LEFT));
    ASSERT_TRUE(executed());
    EXPECT_NE(log().find("EVENT LAUNCHED: sw1-"), std::string::npos);
    EXPECT_EQ(sw1->SwitchExtension->State, 1);
    ASSERT_TRUE(click_outside());
    EXPECT_TRUE(map().popups.empty());
    EXPECT_TRUE(map().highlights.empty());
    ASSERT_TRUE(frames(1));
    picture = map_test::read_picture(map());
    EXPECT_TRUE(picture.of_colour(blue).empty());
    EXPECT_TRUE(map_test::colour_near(picture, map(), branch_end, green));
    EXPECT_FALSE(map_test::colour_near(picture, map(), straight, green));
    ASSERT_TRUE(zoom_steps("-", 4));
    ASSERT_FLOAT_EQ(map().view().zoom, 0.001f);

    // a right click on bare ground 40 m north of t2, nothing within the pick radius: the insert
    // window, whose obstacle goes to t2's nearest point
    glm::vec3 const ground(180.f, 0.f, 40.f);
    EXPECT_TRUE(picked(ground).empty());
    auto const &renderer = *global_renderer();
    ASSERT_NE(simulation::region, nullptr);
    ASSERT_FALSE(simulation::region->map_markers.is_null());
    auto const markers_before = renderer.Geometry_Vertices(simulation::region->map_markers).size();
    auto const objects_before = map::object_list.size();
    ASSERT_NE(right_click_on<ui::obstacle_insert_window>(ground), nullptr);
    auto const clicked = world_under_pointer();
    auto *const t2 = simulation::track_registry.find("t2");
    ASSERT_NE(t2, nullptr);
    glm::dvec3 const on_track(t2->NearestPoint(glm::dvec3(clicked.x, 0.0, clicked.y)));
    EXPECT_NEAR(on_track.x, 180.0, 3.0);
    EXPECT_NEAR(on_track.z, 0.0, 0.01);
    EXPECT_EQ(popup_text(), "Insertobstacle:BrickboxShelterSignalmast");
    ASSERT_TRUE(press("Brick box", 0));
    ASSERT_TRUE(executed());
    ASSERT_EQ(map::object_list.size(), objects_before + 1);
    auto const obstacle = std::dynamic_pointer_cast<map::obstacle>(map::object_list.back());
    ASSERT_TRUE(obstacle);
    EXPECT_EQ(obstacle->name, "Brick box");
    EXPECT_NEAR(obstacle->location.x, on_track.x, 1e-3);
    EXPECT_NEAR(obstacle->location.y, on_track.y, 1e-3);
    EXPECT_NEAR(obstacle->location.z, on_track.z, 1e-3);
    EXPECT_NE(simulation::model_registry.find(obstacle->node_name), nullptr) << obstacle->node_name;
    EXPECT_NE(simulation::event_registry.basic_launcher_table().find(obstacle->node_name + "_snd"), nullptr);
    {
        auto const &markers = renderer.Geometry_Vertices(simulation::region->map_markers);
        ASSERT_EQ(markers.size(), markers_before + 1);
        EXPECT_EQ(markers.back().texture, glm::vec2(0.8f, 1.0f));
    }

    // a right click on its marker: "Delete obstacle"; the next draw builds the markers afresh
    ASSERT_NE(right_click_on<ui::obstacle_remove_window>(obstacle->location), nullptr);
    ASSERT_TRUE(press("Delete obstacle"));
    EXPECT_TRUE(map::markers_dirty);
    EXPECT_EQ(map::object_list.size(), objects_before);
    ASSERT_TRUE(frames(1));
    EXPECT_FALSE(map::markers_dirty);
    EXPECT_EQ(renderer.Geometry_Vertices(simulation::region->map_markers).size(), markers_before);
    ASSERT_TRUE(executed());
    EXPECT_EQ(simulation::model_registry.find(obstacle->node_name), nullptr);
    EXPECT_TRUE(map().popups.empty());

    // a right click on ai1's rear wagon: the signal goes to ai1's driver
    auto *const rear = simulation::vehicles().find("ai1w2");
    auto *const ai1 = simulation::vehicles().find("ai1");
    ASSERT_TRUE(rear != nullptr && ai1 != nullptr && ai1->Driver != nullptr);
    ASSERT_NE(right_click_on<ui::vehicle_click_window>(glm::vec3(rear->Position)), nullptr);
    EXPECT_NE(popup_text().find("Sendcommand:"), std::string::npos) << popup_text(); // in debug mode
    ASSERT_TRUE(press("Pc6"));
    ASSERT_TRUE(executed());
    EXPECT_NE(ai1->Driver->Flags & (1 << 30), 0) << ai1->Driver->Flags;
    EXPECT_TRUE(map().popups.empty());

    debug_mode = false; // "debugmode no"
    ASSERT_NE(right_click_on<ui::vehicle_click_window>(glm::vec3(rear->Position)), nullptr);
    EXPECT_EQ(popup_text(), "Lightsignal:nonePc6A1");
}

} // namespace
