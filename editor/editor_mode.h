// Stand-in until the editor issue: the editor mode, which leaves itself on its first update.
#pragma once

#include "application/application_mode.h"

class editor_mode : public application_mode {
public:
    editor_mode() = default;
    bool init() override { return true; }
    // Leaves the mode, so that entering it returns to driving at once.
    bool update() override;
    void enter() override {}
};
