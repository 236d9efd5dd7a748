// The driving layer's panels: "Mode windows" entries and window titles in the GUI language, and each
// panel's own first-use place, the vehicle parameters windows fanned out.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "application/driver_ui.h"
#include "core/settings.h"
#include "core/translation.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "tests/ui/driving_world.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/subtitle_list.h"
#include "vehicle/dynamic_object.h"

namespace {

// Fixture for panel tests that need no renderer. gui_ stays null until a test builds it, because a
// test that loads translations must do so before the panels are constructed. The helpers that
// dereference gui_ may therefore be called only after that.
class driver_ui_panels : public ui_test::driving_world {
protected:
    driver_ui_panels() {
        auto &settings = global_settings();
        settings.framebuffer_width = 1280;
        settings.framebuffer_height = 720;
        settings.ui_scale = 1.f;
        debug_mode = true; // the performance entry is listed only then
    }
    // This body runs while gui_ still exists. The registry, the subtitles and debug_mode are
    // globals, so what a test leaves in them would otherwise reach the next one.
    ~driver_ui_panels() override {
        debug_mode = debug_mode_before_;
        simulation::vehicles().clear();
        global_subtitles() = subtitle_list{};
    }

    // This issue's six panels, whose contents need a renderer, processes or a world: their windows only.
    std::vector<ui_panel *> new_panels() const {
        // The order matters: the translation test pairs these pointers with its titles by index.
        // They point into gui_ and are valid only as long as it lives.
        return {&gui_->map, &gui_->vehicle_list, &gui_->training_card, &gui_->camera_preview, &gui_->performance,
                &gui_->time};
    }
    // ImGui needs an End for each Begin, even when the window is collapsed, so End is called here
    // without a condition.
    static void draw_window_only(ui_panel &panel) {
        panel.begin_window();
        ImGui::End();
    }
    // The "Mode windows" menu opened from the menu bar: the ASCII glyphs it shows, blanks left out.
    std::string mode_windows_text(char const *menu) {
        // ImGui keeps no widgets between frames, so the same body is submitted again in each frame
        // of the search, the click and the final read.
        auto const body = [this] {
            if (ImGui::BeginMainMenuBar()) {
                gui_->draw_menu_entries();
                ImGui::EndMainMenuBar();
            }
        };
        // The bar's window exists only after it has been drawn once, and its ID is needed as the
        // hash seed below.
        probe.frame(body);
        auto const *bar = gui_probe::probe::window("##MainMenuBar");
        EXPECT_NE(bar, nullptr);
        if (bar == nullptr) {
            return {};
        }
        // ImGui puts a menu bar's items under the extra ID scope "##menubar", so a label hashed
        // with the window's ID alone would not match.
        auto const point = probe.find(menu, "##MainMenuBar", body, ImHashStr("##menubar", 0, bar->ID));
        EXPECT_TRUE(point) << menu;
        if (!point) {
            return {};
        }
        probe.click(*point, body);
        // One more frame after the click, so that the text read back includes the opened menu.
        probe.frame(body);
        return gui_probe::probe::drawn_text();
    }
    // Calls the parser until it returns false. The entries go into the global table, not into the
    // fixture.
    static void read_po(std::istream &input) {
        while (global_translation_table().parse_po(input)) {
        }
    }

    // Same size as the framebuffer set in the constructor. Declared before gui_, so it is
    // destroyed after it.
    gui_probe::probe probe{ImVec2(1280.f, 720.f)};
    std::unique_ptr<driver_ui> gui_;

private:
    // The initialiser runs before the constructor's body, so it holds the value from before
    // debug_mode is forced on.
    bool debug_mode_before_ = debug_mode;
};

TEST_F(driver_ui_panels, mode_windows_entries_and_titles_come_out_translated) {
    std::istringstream po("msgid \"Mode windows\"\nmsgstr \"Okna\"\n\n"
                          "msgid \"Map\"\nmsgstr \"Mapa\"\n\n"
                          "msgid \"Vehicle list\"\nmsgstr \"Pojazdy\"\n\n"
                          "msgid \"Raport szkolenia\"\nmsgstr \"Szkolenie\"\n\n"
                          "msgid \"Camera preview\"\nmsgstr \"Kamera\"\n\n"
                          "msgid \"Performance\"\nmsgstr \"Wydajnosc\"\n\n"
                          "msgid \"Time and environment\"\nmsgstr \"Czas\"\n");
    read_po(po);
    gui_ = std::make_unique<driver_ui>();
    // Same order as new_panels(): titles[i] belongs to panels[i].
    std::vector<std::string> const titles{"Mapa", "Pojazdy", "Szkolenie", "Kamera", "Wydajnosc", "Czas"};
    auto const panels = new_panels();
    probe.frame([&panels] {
        for (auto *panel : panels) {
            panel->is_open = true;
            draw_window_only(*panel);
        }
    });
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // the name stays the window's identity
        EXPECT_NE(gui_probe::probe::drawn_window(titles[i] + "###" + panels[i]->name), nullptr) << titles[i];
    }
    std::string const menu = mode_windows_text("Okna");
    for (auto const &title : titles) {
        EXPECT_NE(menu.find(title), std::string::npos) << title << " in " << menu;
    }
    // The drawn text has no blanks, so "Vehicle list" would read "Vehiclelist". "Map" can't be
    // checked this way, being part of the translated "Mapa".
    for (char const *english : {"Vehiclelist", "Raportszkolenia", "Camerapreview", "Timeandenvironment"}) {
        EXPECT_EQ(menu.find(english), std::string::npos) << english << " in " << menu;
    }
}

// Uses the shipped language file. The card's name is the Polish msgid and has to stay so, while
// title and menu entry take the English text.
TEST_F(driver_ui_panels, the_english_file_names_the_training_card_in_english) {
    std::ifstream po(std::string(ZQ_SOURCE_DIR) + "/content/lang/en.po", std::ios::binary);
    ASSERT_TRUE(po.is_open());
    read_po(po);
    gui_ = std::make_unique<driver_ui>();
    EXPECT_EQ(gui_->training_card.title, "Training report");
    EXPECT_EQ(gui_->training_card.name, "Raport szkolenia");
    std::string const menu = mode_windows_text("Mode windows");
    EXPECT_NE(menu.find("Trainingreport"), std::string::npos) << menu;
    EXPECT_EQ(menu.find("Raportszkolenia"), std::string::npos) << menu;
}

TEST_F(driver_ui_panels, every_panel_opens_at_its_own_corner_inside_the_display) {
    global_subtitles().add_line("a line", 0.f, 100.f, 0); // the transcripts window shows only with one
    gui_ = std::make_unique<driver_ui>();
    std::vector<ui_panel *> const drawn{&gui_->driving_aid, &gui_->timetable, &gui_->transcripts, &gui_->scenario,
                                        &gui_->debug};
    auto const windows_only = new_panels();
    for (auto *panel : drawn) {
        panel->is_open = true;
        panel->update();
    }
    auto const body = [&] {
        for (auto *panel : drawn) {
            panel->draw();
        }
        for (auto *panel : windows_only) {
            panel->is_open = true;
            draw_window_only(*panel);
        }
    };
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame(body);
    }
    // Same order as the corners collected below, so corners[j] is the corner of all[j]; a missing
    // window ends the test before the two can drift apart.
    std::vector<ui_panel *> all = drawn;
    all.insert(all.end(), windows_only.begin(), windows_only.end());
    std::vector<ImVec2> corners;
    for (auto *panel : all) {
        auto const *window = gui_probe::probe::drawn_window("###" + panel->name);
        ASSERT_NE(window, nullptr) << panel->name;
        ImVec2 const pos = window->Pos;
        EXPECT_TRUE(pos.x >= 0.f && pos.y >= 0.f && pos.x < 1280.f && pos.y < 720.f) << panel->name;
        // Comparing with earlier corners only covers each pair once: 11 panels give 55
        // comparisons.
        for (std::size_t j = 0; j < corners.size(); ++j) {
            EXPECT_FALSE(pos.x == corners[j].x && pos.y == corners[j].y) << panel->name << " and " << all[j]->name;
        }
        corners.push_back(pos);
    }
}

TEST_F(driver_ui_panels, vehicle_parameters_opened_one_after_another_keep_each_title_bar_in_view) {
    gui_ = std::make_unique<driver_ui>();
    std::vector<TDynamicObject *> vehicles;
    for (char const *name : {"ai1", "ai2", "ai3"}) {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 1);
        vehicle->Driver = std::make_unique<TAutoDriver>(false, nullptr, true);
        // Driver holds plain pointers to the vehicle and its physics. Both are heap objects, so
        // their addresses survive the move into the registry.
        vehicle->Driver->Vehicle = vehicle.get();
        vehicle->Driver->Mover = vehicle->Physics.get();
        // The pointer is taken before the move, which leaves the local unique_ptr empty.
        vehicles.push_back(vehicle.get());
        simulation::vehicles().insert(std::move(vehicle), name);
    }
    auto &list = gui_->vehicle_list;
    list.is_open = true;
    auto const body = [this, &list] {
        list.draw();
        for (auto const &panel : gui_->owned_panels) {
            panel->draw();
        }
    };
    std::string const list_window = list.title + "###" + list.name;
    for (auto const *vehicle : vehicles) {
        // Draws the list before its window is looked up; on the first pass it would not exist yet.
        probe.frame(body);
        // Rebuilds the ID scope of the vehicle's row. The bytes of the pointer itself are hashed,
        // not the object, which tells apart buttons that share the label "###".
        ImGuiID const scope = ImHashData(&vehicle, sizeof vehicle, gui_probe::probe::window(list_window)->ID);
        auto const button = probe.find("###", list_window, body, scope);
        ASSERT_TRUE(button) << vehicle->Name;
        probe.click(*button, body);
    }
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame(body);
    }
    ASSERT_EQ(gui_->owned_panels.size(), 3u);
    std::vector<ImGuiWindow *> windows;
    for (auto const &panel : gui_->owned_panels) {
        // Two panels with the same name would resolve to one window here, and the overlap check
        // below would then fail.
        auto *window = gui_probe::probe::drawn_window("###" + panel->name);
        ASSERT_NE(window, nullptr) << panel->name;
        EXPECT_TRUE(window->Pos.x >= 0.f && window->Pos.y >= 0.f && window->Pos.x < 1280.f && window->Pos.y < 720.f);
        windows.push_back(window);
    }
    // each later window leaves the earlier ones' title bars free
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // A point near the left end of the title bar, at half its height. For a window at (100,
        // 100) with a bar 20 high it is (108, 110): a later window at (120, 130) leaves it free, a
        // large one at (104, 104) covers it.
        ImVec2 const title(windows[i]->Pos.x + 8.f, windows[i]->Pos.y + windows[i]->TitleBarHeight() / 2.f);
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
            EXPECT_FALSE(windows[j]->Rect().Contains(title)) << i << " under " << j;
        }
    }
}

} // namespace
