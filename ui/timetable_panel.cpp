// Contents of the timetable panel: the same expand switch and lines as the driving aid.
#include "ui/timetable_panel.h"

#include "ui/drivingaid_panel.h"

void timetable_panel::draw_contents() { draw_expandable_lines(*this, expand); }
