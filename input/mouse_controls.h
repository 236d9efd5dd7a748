// Stand-in until the input issue: the driving mode's mouse bindings with their initial state; the handlers do nothing.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

#include "core/command_types.h"

class mouse_controls {
public:
    using command_pair_type = std::pair<command_id, command_id>;

    // Reads no binding file yet.
    bool init() { return true; }
    // The commands of the control's two mouse actions; (-1, -1) for an unknown control.
    command_pair_type command_pair(std::string const &control_name) const;

    void on_move(double x, double y) {}
    void on_button(int button, int action) {}
    void on_wheel(double x, double y) {}
    void repeat_held() {}
    int button_state(int button) const { return 0; }

    int held_control = -1;
    std::unordered_map<std::string, command_pair_type> control_commands; // from the mouse binding file
    command_id wheel_up_command = 3;   // mastercontrollerincrease
    command_id wheel_down_command = 5; // mastercontrollerdecrease
    command_id repeat_command = -1;
    double repeat_interval = 0.075; // seconds
    double second_repeat = 0.25;
    double repeat_elapsed = 0.0;
    double drag_x = 0.0;
    double drag_y = 0.0;
};
