// End to end: the map's object windows in a driving run of map.scn, their buttons pressed, the
// commands executed by the simulation.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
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
#include "tests/ui/support/gui_probe.h"
#include "ui/map_markers.h"
#include "ui/map_windows.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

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
    // The single hit's window, opened as the map's right click opens it, drawn once.
    template <typename kind> kind *open_window_at(glm::vec3 point)
    {
        auto const hits = picked(point);
        EXPECT_EQ(hits.size(), 1u);
        if (hits.size() != 1u) {
            return nullptr;
        }
        map().open_object_window(hits.begin()->second);
        EXPECT_TRUE(frames(2));
        return map().popups.empty() ? nullptr : dynamic_cast<kind *>(map().popups.back().get());
    }
    static ImGuiWindow *popup_window()
    {
        auto const &stack = GImGui->OpenPopupStack;
        return stack.empty() ? nullptr : stack.back().Window;
    }
    // The button of that label in the open popup pressed for one frame, as ImGui activates an item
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
    static std::string popup_text() { return gui_probe::probe::drawn_text(); }
};

TEST_F(map_windows_e2e, signal_switch_obstacle_and_ai_train_windows)
{
    ASSERT_NO_FATAL_FAILURE(launch({"-s", "map.scn", "-v", "loco1"}));
    // the pointer away from the top strip that calls up the menu bar, from the first frame: the
    // menu bar would take the focus, and its leaving the focus closes the windows (they open under
    // the pointer)
    glfwSetCursorPos(window(), 320.0, 300.0);
    ImGui_ImplGlfw_CursorEnterCallback(window(), GLFW_TRUE);
    ASSERT_TRUE(run_until([] { return driving_on_top() && simulation::is_ready; }, 600)) << log();
    map().is_open = true;
    ASSERT_TRUE(frames(2));
    ASSERT_TRUE(errors().empty()) << log();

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
    ASSERT_NE(open_window_at<ui::semaphore_window>(s1->location), nullptr);
    ASSERT_EQ(map().popups.size(), 1u);
    auto const shown = popup_text();
    EXPECT_NE(shown.find("s1_mast"), std::string::npos) << shown;
    EXPECT_NE(shown.find("_Go_Stop"), std::string::npos) << shown; // and nothing for "s1x"
    EXPECT_EQ(shown.find('x'), std::string::npos) << shown;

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
    map().popups.clear();
    ASSERT_TRUE(frames(1));

    // sw1: the routes "ac" and "ad"; "ad" turns the switch to its branch
    auto *const sw1 = simulation::track_registry.find("sw1");
    ASSERT_NE(sw1, nullptr);
    ASSERT_NE(open_window_at<ui::track_switch_window>(glm::vec3(sw1->location)), nullptr);
    EXPECT_NE(popup_text().find("sw1acad"), std::string::npos) << popup_text();
    ASSERT_TRUE(press("ad"));
    ASSERT_TRUE(executed());
    EXPECT_NE(log().find("EVENT LAUNCHED: sw1-"), std::string::npos);
    ASSERT_NE(sw1->SwitchExtension, nullptr);
    EXPECT_EQ(sw1->SwitchExtension->State, 1);
    map().highlights = {{sw1, true}};
    map().popups.clear();
    EXPECT_TRUE(map().highlights.empty()); // no highlight outlives its window
    ASSERT_TRUE(frames(1));

    // bare ground 40 m north of t2, in t2's section: nothing within the pick radius; the window at
    // t2's nearest point
    glm::dvec3 const ground(180.0, 0.0, 40.0);
    EXPECT_TRUE(picked(glm::vec3(ground)).empty());
    ASSERT_NE(simulation::region, nullptr);
    auto *const section = simulation::region->find_section(scene::world_region::section_index(ground));
    ASSERT_NE(section, nullptr);
    glm::dvec3 const on_track(section->nearest_track_point(ground));
    EXPECT_NEAR(on_track.x, 180.0, 0.01);
    EXPECT_NEAR(on_track.z, 0.0, 0.01);
    if (simulation::region->map_markers.is_null()) {
        simulation::region->update_map_markers(); // the marker chunk the map's first picture makes
    }
    auto const &renderer = *global_renderer();
    auto const markers_before = renderer.Geometry_Vertices(simulation::region->map_markers).size();
    auto const objects_before = map::object_list.size();
    map().popups.push_back(std::make_unique<ui::obstacle_insert_window>(map(), on_track));
    ASSERT_TRUE(frames(2));
    auto const listed = popup_text();
    EXPECT_NE(listed.find("Insertobstacle:BrickboxShelterSignalmast"), std::string::npos) << listed;
    ASSERT_TRUE(press("Brick box", 0));
    ASSERT_TRUE(executed());
    ASSERT_EQ(map::object_list.size(), objects_before + 1);
    auto const obstacle = std::dynamic_pointer_cast<map::obstacle>(map::object_list.back());
    ASSERT_TRUE(obstacle);
    EXPECT_EQ(obstacle->name, "Brick box");
    EXPECT_EQ(obstacle->location, glm::vec3(on_track));
    EXPECT_NE(simulation::model_registry.find(obstacle->node_name), nullptr) << obstacle->node_name;
    EXPECT_NE(simulation::event_registry.basic_launcher_table().find(obstacle->node_name + "_snd"), nullptr);
    auto const &markers = renderer.Geometry_Vertices(simulation::region->map_markers);
    ASSERT_EQ(markers.size(), markers_before + 1);
    EXPECT_EQ(markers.back().texture, glm::vec2(0.8f, 1.0f));

    // a right click on it: "Delete obstacle"
    ASSERT_NE(open_window_at<ui::obstacle_remove_window>(obstacle->location), nullptr);
    ASSERT_TRUE(press("Delete obstacle"));
    EXPECT_TRUE(map::markers_dirty);
    EXPECT_EQ(map::object_list.size(), objects_before);
    ASSERT_TRUE(executed());
    EXPECT_EQ(simulation::model_registry.find(obstacle->node_name), nullptr);
    EXPECT_TRUE(map().popups.empty());

    // ai1's rear wagon: the signal goes to ai1's driver
    auto *const rear = simulation::vehicles().find("ai1w2");
    auto *const ai1 = simulation::vehicles().find("ai1");
    ASSERT_TRUE(rear != nullptr && ai1 != nullptr && ai1->Driver != nullptr);
    ASSERT_NE(open_window_at<ui::vehicle_click_window>(glm::vec3(rear->Position)), nullptr);
    EXPECT_NE(popup_text().find("Sendcommand:"), std::string::npos) << popup_text(); // in debug mode
    ASSERT_TRUE(press("Pc6"));
    ASSERT_TRUE(executed());
    EXPECT_NE(ai1->Driver->Flags & (1 << 30), 0) << ai1->Driver->Flags;
    EXPECT_TRUE(map().popups.empty());

    debug_mode = false; // "debugmode no"
    ASSERT_NE(open_window_at<ui::vehicle_click_window>(glm::vec3(rear->Position)), nullptr);
    auto const plain = popup_text();
    EXPECT_NE(plain.find("Lightsignal:nonePc6A1"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Send"), std::string::npos) << plain;
}

} // namespace
