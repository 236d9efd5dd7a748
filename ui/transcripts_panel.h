// The "Transcripts" window: the subtitle lines that are due, shown only while there is one.
#pragma once

#include "application/ui_panel.h"

class transcripts_panel : public ui_panel {
public:
    using ui_panel::ui_panel;
    // While open: the due lines of the global subtitle list, in white.
    void update() override;
    // No window without a line.
    void draw() override;
    // Each line wrapped at the window's edge.
    void draw_contents() override;
};
