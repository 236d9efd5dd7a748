// The launcher layer's start-up order, keys and main menu.
#include "launcher/launcher_ui.h"

#include <imgui.h>

#include "application/application.h"
#include "core/settings.h"
#include "core/translation.h"

namespace {

constexpr float menu_width = 200.f;

char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

bool full_width_button(char const *label) { return ImGui::Button(translated(label), ImVec2(-1.f, 0.f)); }

} // namespace

// The vehicle picker loads its own catalogue while the members are made; the scan needs the loaded one.
launcher_ui::launcher_ui() : scenarios(database), scenery_panel(scenarios) {
    database.load();
    scenarios.scan_directory();
    listed_panels.push_back(&scenery_panel);
    listed_panels.push_back(&keymapper_panel);
    listed_panels.push_back(&vehicle_panel);
    load_random_background();
}

launcher_ui::~launcher_ui() = default;

bool launcher_ui::on_key(int key, int action) {
    // While a binding waits, every key is the mapper's: one it cannot name (Print Screen, a modifier)
    // keeps it waiting instead of taking a screenshot or opening the quit question.
    if (keymapper_panel.is_open && keymapper_panel.awaited_command != -1) {
        keymapper_panel.on_key_capture(key);
        return true;
    }
    return ui_layer::on_key(key, action);
}

void launcher_ui::draw_windows() {
    auto const display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.66f, display.y * 0.5f));
    ImGui::SetNextWindowSize(ImVec2(menu_width * global_settings().ui_scale, 0.f));
    auto const flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                       ImGuiWindowFlags_NoCollapse;
    if (ImGui::Begin(translated("Main menu"), nullptr, flags)) {
        if (full_width_button("Scenario list")) {
            scenery_panel.is_open = !scenery_panel.is_open;
        }
        if (full_width_button("Vehicle list")) {
            vehicle_panel.is_open = !vehicle_panel.is_open;
        }
        if (full_width_button("Keymapper")) {
            keymapper_panel.is_open = !keymapper_panel.is_open;
        }
        if (full_width_button("Quit")) {
            global_application().request_quit(false);
        }
    }
    ImGui::End();
}
