// Stand-in until the panels issue: the time and environment panel, with its name and no edit fields.
#pragma once

#include "application/ui_panel.h"

namespace ui {

class time_panel : public ui_panel {
public:
    using ui_panel::ui_panel;

    // Would fill the edit fields from the current time and environment first.
    void open() { is_open = true; }
};

} // namespace ui
