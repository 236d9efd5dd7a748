// Stand-in until the input issue: the gamepad bindings with their initial state; no detection, no polling.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/command_types.h"

class gamepad_controls {
public:
    struct button_binding {
        int button = -1;
        command_id command = -1;
    };
    struct axis_binding {
        int axis = -1;
        command_id command = -1;
    };

    bool init() { return true; }
    void read_state() {}

    std::vector<button_binding> buttons;
    std::vector<axis_binding> axes;
    int joystick = -1; // none
    float dead_zone = 0.15f;
    std::unordered_map<std::string, command_id> binding_names;
};
