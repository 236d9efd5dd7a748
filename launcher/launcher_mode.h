// The launcher mode: the start mode without a scenery file, where a scenario is picked and launched.
#pragma once

#include "application/application_mode.h"

class launcher_mode : public application_mode {
public:
    // Makes the launcher's GUI layer, which scans the vehicles and scenarios once.
    launcher_mode();
    bool init() override { return true; }
    // The layer's update (a pressed Launch runs here, outside the drawing); the main loop goes on.
    bool update() override;
    // Normal cursor, no simulation running, the settings' title.
    void enter() override;
    // Modifier bit 0 is shift, bit 1 control; then the layer.
    void on_key(int key, int scancode, int action, int mods) override;
};
