// The editor's GUI layer: the node properties and the node bank, and the debug tooltip of the last pick.
#pragma once

#include "application/ui_layer.h"
#include "editor/itemproperties_panel.h"
#include "editor/nodebank_panel.h"

namespace scene {
class basic_node;
}

class editor_ui : public ui_layer {
public:
    editor_ui();

    void update() override;
    // The node the properties show; null shows the pointer's position.
    void set_node(scene::basic_node *node) { node_ = node; }

    itemproperties_panel properties;
    nodebank_panel bank;

private:
    scene::basic_node *node_ = nullptr;
};
