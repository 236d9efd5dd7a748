// The driving GUI layer: panel list and keys, pause handling, menus and extra windows.
#include "application/driver_ui.h"

#include <algorithm>

#include <GLFW/glfw3.h>
#include <glm/vec3.hpp>
#include <imgui.h>

#include "application/application.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "core/translation.h"
#include "core/utilities.h"

namespace {

constexpr command_id pausetoggle = 331;
// Panel states that F1 and F2 step through.
constexpr int panel_closed = 0;
constexpr int panel_expanded = 2;

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

// A panel's entry in the "Mode windows" menu: its title, which follows the GUI language, else its name.
char const *menu_label(ui_panel const &panel) { return (panel.title.empty() ? panel.name : panel.title).c_str(); }

// closed -> open -> open and expanded -> closed
template <typename panel_type> void step_expandable(panel_type &panel) {
    int const state = !panel.is_open ? panel_closed : (panel.expand ? panel_expanded : 1);
    int const next = (state + 1) % 3;
    panel.is_open = next != panel_closed;
    panel.expand = next == panel_expanded;
}

bool is_panel_key(int key) {
    switch (key) {
    case GLFW_KEY_TAB:
    case GLFW_KEY_F1:
    case GLFW_KEY_F2:
    case GLFW_KEY_F3:
    case GLFW_KEY_F10:
    case GLFW_KEY_F12:
        return true;
    default:
        return false;
    }
}

} // namespace

std::string desync_text(float desync) { return "desync: " + to_string_fixed(desync, 2); }

driver_ui::driver_ui() {
    list_panels();
    log_panel.is_open = false; // F9 and the "Windows" menu open it
    size_panels();
    place_panels();
    auto const &settings = global_settings();
    if (settings.gui_defaultwindows) {
        driving_aid.is_open = true;
        scenario.is_open = true;
    }
    if (settings.gui_trainingdefault) {
        map.is_open = true;
        training_card.is_open = true;
        vehicle_list.is_open = true;
    }
}

driver_ui::~driver_ui() = default;

void driver_ui::list_panels() {
    drop_panels();
    listed_panels.push_back(&driving_aid);
    listed_panels.push_back(&scenario);
    listed_panels.push_back(&timetable);
    listed_panels.push_back(&debug);
    if (global_settings().gui_showtranscripts) {
        listed_panels.push_back(&transcripts);
    }
    listed_panels.push_back(&training_card);
    listed_panels.push_back(&vehicle_list);
    listed_panels.push_back(&time);
    listed_panels.push_back(&map);
    listed_panels.push_back(&log_panel);
    listed_panels.push_back(&performance);
    listed_panels.push_back(&camera_preview);
}

void driver_ui::size_panels() {
    auto const &settings = global_settings();
    // The framebuffer size at construction, truncated to whole pixels.
    int const max_width = static_cast<int>(0.95 * settings.framebuffer_width);
    int const max_height = static_cast<int>(0.95 * settings.framebuffer_height);
    auto &translations = global_translation_table();

    driving_aid.title = translations.lookup_cstr("Driving Aid");
    scenario.title = translations.lookup_cstr("Scenario");
    scenario.size_min = {435, 85};
    scenario.size_max = {max_width, max_height};
    timetable.size_min = {435, 70};
    timetable.size_max = {435, max_height};
    transcripts.title = translations.lookup_cstr("Transcripts");
    transcripts.size_min = {435, 85};
    transcripts.size_max = {max_width, max_height};
    map.title = translations.lookup_cstr("Map");
    vehicle_list.title = translations.lookup_cstr("Vehicle list");
    training_card.title = translations.lookup_cstr("Raport szkolenia");
    camera_preview.title = translations.lookup_cstr("Camera preview");
    performance.title = translations.lookup_cstr("Performance");
    time.title = translations.lookup_cstr("Time and environment");
}

// Each panel its own first-use corner, so that none opens over another and the middle of the view,
// where the line runs, stays clear of the panels that "gui.defaultwindows" opens: the driving aid top
// left, the timetable at the right edge, the scenario below the middle at the right (it grows
// downwards with its hints), the debug data between the top two and the transcripts along the bottom.
void driver_ui::place_panels() {
    auto const &settings = global_settings();
    int const width = settings.framebuffer_width;
    int const height = settings.framebuffer_height;
    constexpr int margin = 10;
    constexpr int top = 30; // below the menu bar
    constexpr int panel_width = 435;
    int const right = width - panel_width - margin;
    // The two panels opened by default sit in the sky above the line, clear of the cab's desk; the
    // timetable opens below the scenario panel.
    driving_aid.place = glm::ivec2{margin, top};
    scenario.place = glm::ivec2{std::max(7 * margin, right), top};
    timetable.place = glm::ivec2{std::max(3 * margin, right), top + 130};
    // its title below the timetable's, so a covered timetable can still be brought forward
    debug.place = glm::ivec2{std::max(5 * margin, width / 2 - 200), top + 170};
    transcripts.place = glm::ivec2{margin, std::max(top + 300, height - 140)};
    // The training windows that "gui.trainingdefault" opens: the map on the left below the driving aid,
    // the card at the top between the default windows, the list at the right below the timetable; the
    // vehicle parameters windows it opens fan out from the middle.
    map.place = glm::ivec2{margin, top + 110};
    training_card.place = glm::ivec2{std::max(2 * margin, width / 2 - 200), top};
    vehicle_list.place = glm::ivec2{std::max(4 * margin, right), top + 300};
    vehicle_list.params_place = glm::ivec2{std::max(6 * margin, width / 2 - 150), top + 60};
    vehicle_list.params_size_max = glm::ivec2{width, height} - vehicle_list.params_place - margin;
    // the rest the user opens: the time panel in the middle, the preview at the right above the
    // transcripts, the performance graph at the bottom middle
    time.place = glm::ivec2{std::max(8 * margin, width / 2 - 225), top + 140};
    camera_preview.place = glm::ivec2{std::max(9 * margin, right), std::max(top + 340, height - 330)};
    performance.place = glm::ivec2{std::max(11 * margin, width / 2 - 200), std::max(top + 360, height - 260)};
}

bool driver_ui::on_key(int key, int action) {
    if (ui_layer::on_key(key, action)) {
        return true;
    }
    if (!is_panel_key(key)) {
        return false;
    }
    auto const &settings = global_settings();
    if (settings.shift_pressed || settings.ctrl_pressed) {
        return false; // the keyboard bindings take modified panel keys
    }
    if (action != GLFW_PRESS) {
        return true;
    }
    switch (key) {
    case GLFW_KEY_TAB:
        map.is_open = !map.is_open;
        return true;
    case GLFW_KEY_F3:
        scenario.is_open = !scenario.is_open;
        return true;
    case GLFW_KEY_F12:
        debug.is_open = !debug.is_open;
        return true;
    case GLFW_KEY_F1:
        step_expandable(driving_aid);
        return true;
    case GLFW_KEY_F2:
        step_expandable(timetable);
        return true;
    default:
        return false;
    }
}

void driver_ui::update() {
    auto const &settings = global_settings();
    // Bits 0 and 1: the pause setting and the pause commands; a focus pause shows no popup.
    bool const shown = !debug_mode && (settings.pause_flags & 3) != 0;
    if (shown != pause_shown && !settings.mouse_control_active) {
        auto &application = global_application();
        if (shown) {
            application.set_cursor_mode(GLFW_CURSOR_NORMAL);
            application.set_cursor_pos(settings.width / 2, settings.height / 2);
        } else {
            application.set_cursor_mode(GLFW_CURSOR_DISABLED);
            application.set_cursor_pos(0, 0);
        }
    }
    pause_shown = shown;
    ui_layer::update();
}

void driver_ui::draw_menu_entries() {
    ui_layer::draw_menu_entries();
    if (!ImGui::BeginMenu(translated("Mode windows"), true)) {
        return;
    }
    ImGui::MenuItem(driving_aid.title.c_str(), "F1", &driving_aid.is_open);
    ImGui::MenuItem(scenario.title.c_str(), "F3", &scenario.is_open);
    ImGui::MenuItem(translated("Timetable"), "F2", &timetable.is_open);
    ImGui::MenuItem(menu_label(debug), "F12", &debug.is_open);
    ImGui::MenuItem(menu_label(map), "Tab", &map.is_open);
    ImGui::MenuItem(menu_label(vehicle_list), nullptr, &vehicle_list.is_open);
    ImGui::MenuItem(menu_label(training_card), nullptr, &training_card.is_open);
    ImGui::MenuItem(menu_label(camera_preview), nullptr, &camera_preview.is_open);
    if (debug_mode) {
        ImGui::MenuItem(menu_label(performance), nullptr, &performance.is_open);
    }
    if (ImGui::MenuItem(menu_label(time))) {
        time.open();
    }
    ImGui::EndMenu();
}

void driver_ui::draw_windows() {
    follow_training_recording();
    draw_pause_popup();
    draw_desync_window();
}

void driver_ui::follow_training_recording() {
    auto const recording = training_card.recording_name();
    if (!recording) {
        camera_preview.set_recording(false);
        return;
    }
    if (camera_preview.set_recording(true)) {
        camera_preview.record_name = *recording;
        camera_preview.is_open = true;
    }
}

void driver_ui::draw_pause_popup() {
    char const *title = translated("Simulation Paused");
    // Begun in the frame it opens, so that it takes the focus: ImGui closes an opened popup that has
    // no window yet at the next frame when no other window holds the focus.
    if (pause_shown && !pause_popup_open) {
        ImGui::OpenPopup(title);
        pause_popup_open = true;
    }
    ImGui::SetNextWindowSize(ImVec2(-1.f, -1.f));
    // Modal: it takes the keyboard too, so only its buttons resume or quit.
    if (ImGui::BeginPopupModal(title, nullptr, 0)) {
        if (!pause_shown) {
            ImGui::CloseCurrentPopup();
        }
        if (ImGui::Button(translated("Resume"), ImVec2(150.f, 0.f))) {
            glm::vec3 location{0.f};
            global_command_bus().post(pausetoggle, 0.0, 0.0, GLFW_PRESS, 0, location);
        }
        if (ImGui::Button(translated("Quit"), ImVec2(150.f, 0.f))) {
            global_application().request_quit(false);
        }
        ImGui::EndPopup();
    }
    if (!pause_shown) {
        pause_popup_open = false;
    }
}

void driver_ui::draw_desync_window() {
    float const desync = global_settings().network_desync;
    if (desync == 0.f) { // not a number counts as a desync too
        return;
    }
    ImGui::SetNextWindowSize(ImVec2(-1.f, -1.f));
    if (ImGui::Begin("network", nullptr, ImGuiWindowFlags_NoCollapse)) {
        auto const text = desync_text(desync);
        ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    }
    ImGui::End();
}
