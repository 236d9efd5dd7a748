// The time and environment panel: scenario time, day, visibility, overcast and temperature, applied as commands.
#pragma once

#include <string>

#include "application/ui_panel.h"

namespace ui {

class time_panel : public ui_panel {
public:
    time_panel(std::string name, bool is_open);

    // Fills the fields from the current time and environment, dropping unapplied edits, and opens.
    void open();
    // "Apply" posts the three commands, so the change also reaches the lockstep peers.
    void draw_contents() override;

    float time = 0.f;        // hours, with the minutes as a fraction
    int day = 1;             // of the year
    float visibility = 0.f;  // fog end, m
    float overcast = 0.f;    // 0..2, overcast and precipitation
    float temperature = 0.f; // degrees Celsius
};

} // namespace ui
