// mouse_controls: the driving mode's mouse: clicks on cab controls, lever drags, held repeats, view turning and the wheel.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include <glm/vec2.hpp>

#include "core/command_types.h"
#include "scene/named_registry.h"

class TSubModel;
namespace scene {
class basic_node;
}

class mouse_controls {
public:
    using command_pair_type = std::pair<command_id, command_id>;

    // The lever being dragged.
    struct slider_state {
        command_id command = -1; // -1: no drag
        double value = 0.0;
        double range = 0.0;
        bool continuous = false;
        bool inverted = false;
        double saved_x = 0.0; // window pixels
        double saved_y = 0.0;
    };

    // Reads the keyboard repeat speed, fills the controls table and reads "zq41_input-mouse.ini";
    // always true.
    bool init();

    void on_button(int button, int action);
    // Window position, or the movement since the last event while the cursor is disabled.
    void on_move(double x, double y);
    void on_wheel(double x, double y);
    // Repeats the held commands; once per frame.
    void repeat_held();
    // The control's (left, right) commands; (-1, -1) for an unknown control.
    command_pair_type command_pair(std::string const &control_name) const;
    // The last action of GLFW mouse button 0..6; 0 for any other.
    int button_state(int button) const;

    void fill_default_bindings();
    // False when there is no bindings file (the wheel keeps its commands).
    bool load_bindings();
    // Renderer pick results.
    void on_control_picked(TSubModel const *submodel, glm::vec2 point, int button, int action);
    void on_node_picked(scene::basic_node *node);
    void start_slider(command_id command);

    // Cursor operations of the window, handed in by the driving mode; unset ones do nothing.
    std::function<void(int mode)> set_cursor_mode;
    std::function<void(double x, double y)> set_cursor_pos;

    slider_state slider;
    std::unordered_map<std::string, command_pair_type, simulation::name_hash, std::equal_to<>> controls;
    command_id wheel_up_command = 3;   // mastercontrollerincrease
    command_id wheel_down_command = 5; // mastercontrollerdecrease
    command_id left_held = -1;
    command_id right_held = -1;
    double repeat_interval = 0.075; // seconds
    double repeat_timer = 0.0;
    bool looking = false;
    double last_x = 0.0;
    double last_y = 0.0;
    bool varying_repeat = false;
    double press_x = 0.0;
    double press_y = 0.0;
    std::array<int, 7> button_states{};
    bool pick_pending = false;

private:
    command_id &held_slot(int button) { return button == 0 ? left_held : right_held; }
    void release(int button);
    void end_drag();
    // The lever's travel in window pixels: (bottom, length).
    std::pair<double, double> travel() const;
};
