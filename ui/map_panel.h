// Stand-in until the panels issue: the map panel, with its name and no contents.
#pragma once

#include "application/ui_panel.h"

namespace ui {

class map_panel : public ui_panel {
public:
    using ui_panel::ui_panel;
};

} // namespace ui
