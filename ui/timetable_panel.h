// Stand-in until the panels issue: the timetable panel, whose lines are never filled yet.
#pragma once

#include "application/ui_panel.h"

class timetable_panel : public ui_panel {
public:
    using ui_panel::ui_panel;
    void draw_contents() override;

    bool expand = false; // the longer form
};
