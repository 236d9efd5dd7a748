// Contents of the driving-aid panel: the expand switch and the text lines.
#include "ui/drivingaid_panel.h"

#include <imgui.h>

#include "core/translation.h"

void draw_expandable_lines(ui_panel &panel, bool &expand) {
    ImGui::Checkbox(global_translation_table().lookup_cstr("expand"), &expand);
    panel.ui_panel::draw_contents();
}

void drivingaid_panel::draw_contents() { draw_expandable_lines(*this, expand); }
