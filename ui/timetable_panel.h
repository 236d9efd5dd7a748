// The timetable panel: the scenario clock in the title, the train's relation and, expanded, its weights and its timetable as a box-drawn table.
#pragma once

#include <vector>

#include "ui/expandable_panel.h"

class TAutoDriver;
class TDynamicObject;
class TTimetable;

class timetable_panel : public ui_expandable_panel {
public:
    using ui_expandable_panel::ui_expandable_panel;
    // While open: the title, then the lines of the train in view.
    void update() override;
    // While open and filled: the window in the mono font, without an expand box (F2 expands).
    void draw() override;
    // The window's body: the lines, then, expanded, the table lines joined edge to edge.
    void draw_body();

    std::vector<text_line> table_lines; // rebuilt by every update

private:
    void add_weight_lines(TAutoDriver const &driver);
    void add_table(TAutoDriver const &driver, TDynamicObject const &vehicle);
};
