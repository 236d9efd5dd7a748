// Stand-in until the panels issue: the vehicle list, with its name and no contents.
#pragma once

#include <string>
#include <utility>

#include "application/ui_panel.h"

class ui_layer;

namespace ui {

class vehiclelist_panel : public ui_panel {
public:
    // The layer takes the windows this panel opens (ui_layer::adopt_panel).
    vehiclelist_panel(ui_layer &parent, std::string name, bool is_open)
        : ui_panel(std::move(name), is_open), parent_(parent) {}

private:
    [[maybe_unused]] ui_layer &parent_;
};

} // namespace ui
