// Stand-in until the panels issue: the driving-aid panel, whose lines are never filled yet; its drawing, shared with the timetable, is real.
#pragma once

#include "application/ui_panel.h"

// The translated "expand" check box, then the panel's lines drawn literally.
void draw_expandable_lines(ui_panel &panel, bool &expand);

class drivingaid_panel : public ui_panel {
public:
    using ui_panel::ui_panel;
    void draw_contents() override;

    bool expand = false; // the longer form
};
