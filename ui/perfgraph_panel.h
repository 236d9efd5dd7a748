// Stand-in until the panels issue: the performance graph panel, with its name and no contents.
#pragma once

#include "application/ui_panel.h"

class perfgraph_panel : public ui_panel {
public:
    using ui_panel::ui_panel;
};
