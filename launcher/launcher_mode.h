// Stand-in until the launcher issue: the launcher mode, a plain GUI layer with the base keys.
#pragma once

#include "application/application_mode.h"

class launcher_mode : public application_mode {
public:
    launcher_mode();
    bool init() override { return true; }
    bool update() override { return true; }
    // Title = the application name, normal cursor.
    void enter() override;
    void on_key(int key, int scancode, int action, int mods) override;
};
