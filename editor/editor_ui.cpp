// The editor's GUI layer.
#include "editor/editor_ui.h"

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "scene/scene_node.h"

// Registers both panels with the base layer, then on each update rebuilds the debug tooltip from
// the renderer's last picked node and passes node_ to the properties panel.
editor_ui::editor_ui() {
    listed_panels.push_back(&properties);
    listed_panels.push_back(&bank);
}

void editor_ui::update() {
    tooltip_text.clear();
    auto &renderer = global_renderer();
    if (renderer && global_settings().mouse_control_active && debug_mode) {
        if (auto const *picked = renderer->Last_Picked_Node()) {
            tooltip_text = picked->name;
        }
    }
    ui_layer::update();
    properties.update(node_);
}
