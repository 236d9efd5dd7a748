// Gamepad controls: buttons and mode buttons post commands, axes step three-state levers or feed analogue commands.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/command_types.h"

class cParser;
class joystick_source;

class gamepad_controls {
public:
    enum control_type : int { three_state = 0, value = 2, value_invert = 3 };

    struct button_record {
        unsigned char last_state = 0;
        int mode = -1;           // -1: not a mode button
        command_id command = -1; // -1: none
    };
    struct axis_binding {
        command_id command = -1; // a "value" command, or the positive side of a "3state"
        int second = -1;         // the negative side of a "3state"; for "value": 1 = parameter 2
        int type = three_state;
    };
    // FNV-1a over the mode's four bytes.
    struct mode_hash {
        std::size_t operator()(int mode) const noexcept;
    };
    struct axis_record {
        float value = 0.f;
        float accumulator = 0.f;
        std::unordered_map<int, axis_binding, mode_hash> bindings; // by mode; -1 without a mode word
    };

    explicit gamepad_controls(joystick_source &joysticks);
    gamepad_controls();

    // Finds joystick 0 and reads "zq41_input-gamepad.ini"; false when no gamepad is present.
    bool init();
    // Buttons, then axes, of this frame.
    void read_state();

    void on_button(std::size_t button, int action);
    void process_axes();
    bool load_bindings();

    std::vector<button_record> buttons;
    std::vector<axis_record> axes;
    int joystick = -1; // none until init finds one
    int current_mode = -1;
    float dead_zone = 0.15f;
    std::unordered_map<command_id, std::pair<double, double>> last_analogue;

private:
    struct analogue_entry {
        int action = 1;
        double param1 = 0.0;
        double param2 = 0.0;
    };

    void read_buttons();
    void read_axes();
    void reset_accumulators();
    void read_binding_line(std::string const &line);
    void read_axis_line(cParser &words, std::string const &entry, axis_record &axis);
    void read_button_line(cParser &words, std::string const &entry, button_record &button);
    void read_commands(std::vector<command_id *> const &slots, cParser &words, std::string const &entry);
    void apply_value(axis_binding const &binding, float v, std::map<command_id, analogue_entry> &analogue) const;
    void step_three_state(axis_binding const &binding, float v, float &accumulator) const;

    joystick_source &joysticks_;
};
