// The scenery editor's keyboard bindings: the six camera-movement keys, never a binding file.
#pragma once

#include "input/keyboard_input.h"

class editorkeyboard_input : public keyboard_input {
public:
    // The defaults, then the lookup.
    bool init() override;
    // Empties the bindings and inserts the arrow and page keys for the movement commands.
    void fill_default_bindings() override;
};
