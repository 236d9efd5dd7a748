// The expandable panel's contents: the expand switch and the text lines.
#include "ui/expandable_panel.h"

#include <utility>

#include <imgui.h>

ui_expandable_panel::ui_expandable_panel(std::string name, bool is_open) : ui_panel(std::move(name), is_open) {
    window_flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;
}

void ui_expandable_panel::draw_contents() {
    ImGui::Checkbox(global_translation_table().lookup_cstr("expand"), &expand);
    ui_panel::draw_contents();
}
