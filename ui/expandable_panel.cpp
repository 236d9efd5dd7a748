// The expandable panel's contents: the expand switch and the text lines.
#include "ui/expandable_panel.h"

#include <imgui.h>

void ui_expandable_panel::draw_contents() {
    ImGui::Checkbox(global_translation_table().lookup_cstr("expand"), &expand);
    ui_panel::draw_contents();
}
