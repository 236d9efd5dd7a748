// The scenario panel: the current task of the train in view, the scenario's assignment and the driver's hints, green once done.
#pragma once

#include <vector>

#include "application/ui_panel.h"

class TAutoDriver;
class TDynamicObject;

class scenario_panel : public ui_panel {
public:
    using ui_panel::ui_panel;
    // While open: the vehicle in view and its driver's task line.
    void update() override;
    // While open, with a task line and a vehicle: the window.
    void draw() override;
    // The window's body: the assignment, the task line and the hints.
    void draw_body();

    TDynamicObject *vehicle = nullptr; // chosen by the last update; not owned
};

// The driver's hints in list order, each in the colour its completion test gives now; kinds
// without a text give no row.
std::vector<text_line> scenario_hint_rows(TAutoDriver const &driver);
