// The driving mode's mouse: buttons queue renderer picks, the picked control posts its command, levers follow the cursor.
#include "input/mouse_controls.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <glm/vec3.hpp>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "physics/driver_handle.h"
#include "physics/vehicle_physics.h"
#include "platform/keyboard_repeat.h"
#include "resources/submodel.h"
#include "scene/world_region.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

// Turns mouse events into commands on the global bus. A press in the cab queues a renderer pick,
// and its callback looks up the control's command, then either posts it and remembers it as held,
// or starts a lever drag. Held commands are repeated by repeat_held until the button is released;
// a drag posts a new lever value on each move. The callback can arrive after the release, which is
// what pick_pending records. These ids are compared with ids that find_command_id returned, so
// they must agree with the command catalog.
constexpr command_id command_jointcontrollerset = 2;
constexpr command_id command_mastercontrollerset = 7;
constexpr command_id command_secondcontrollerset = 12;
constexpr command_id command_independentbrakeset = 18;
constexpr command_id command_trainbrakeset = 25;
constexpr command_id command_viewturn = 127;

// The test for -1 lets callers pass an empty held slot or an unbound wheel command unchecked;
// repeat_held posts both slots on this basis.
void post(command_id command, int action, double param1 = 0.0, double param2 = 0.0) {
    if (command == -1) {
        return;
    }
    glm::vec3 location{0.f};
    global_command_bus().post(command, param1, param2, action, 0, location);
}

// Shift turns the increase and decrease commands of the three controllers into their fast forms.
command_id fast_variant(command_id command) {
    // Relies on each fast form having the id right after its normal one: 3 becomes 4. Any other
    // command comes back unchanged, so it can be applied to every command.
    switch (command) {
    case 3: case 5: case 8: case 10: case 14: case 16:
        return command + 1;
    default:
        return command;
    }
}

bool is_lever(command_id command) {
    return command == command_jointcontrollerset || command == command_mastercontrollerset ||
           command == command_secondcontrollerset || command == command_independentbrakeset ||
           command == command_trainbrakeset;
}

// Held with the cursor still these repeat slowly; moving away from the press point speeds them up.
bool repeats_by_distance(command_id command) {
    // Tested after fast_variant, whose results (4, 6, 9, 11, 15, 17) are not listed, so with Shift
    // held those commands repeat at the constant rate.
    switch (command) {
    case 3: case 5: case 8: case 10: case 14: case 16: case 23: case 24:
        return true;
    default:
        return false;
    }
}

// The master lever's notch count and notch, the secondary positions added when they continue it.
std::pair<int, int> master_lever(TVehiclePhysics const &physics) {
    // With 8 main and 4 secondary positions, main at 8 and secondary at 1, a coupled lever gives
    // {12, 9}.
    if (physics.CoupledCtrl) {
        return {physics.MCPN + physics.SCPN, physics.MainCtrlPos + physics.ScndCtrlPos};
    }
    return {physics.MCPN, physics.MainCtrlPos};
}

TVehiclePhysics *physics_of(TDynamicObject *vehicle) {
    return vehicle != nullptr ? vehicle->Physics.get() : nullptr;
}

} // namespace

bool mouse_controls::init() {
    double const a = std::clamp(platform::keyboard_repeat_speed(), 0, 31) / 31.0;
    // Blends from 0.5 s at speed 0 to 0.04 s at speed 31.
    repeat_interval = (1.0 - a) * 0.5 + a * 0.04;
    fill_default_bindings();
    // Must follow the defaults. The result is ignored because a missing file simply leaves the
    // wheel commands as they are.
    load_bindings();
    return true;
}

int mouse_controls::button_state(int button) const {
    return button >= 0 && button < static_cast<int>(button_states.size()) ? button_states[button] : 0;
}

mouse_controls::command_pair_type mouse_controls::command_pair(std::string const &control_name) const {
    auto const found = controls.find(control_name);
    return found == controls.end() ? command_pair_type{-1, -1} : found->second;
}

// The button state is stored before any early return, so button_state stays right in every mode.
// The queued callbacks capture this, so the object must outlive them.
void mouse_controls::on_button(int button, int action) {
    if (button >= 0 && button < static_cast<int>(button_states.size())) {
        button_states[button] = action;
    }
    if (!global_settings().mouse_control_active) {
        return;
    }
    if (free_fly) {
        if (button == 0 && action == GLFW_PRESS) {
            global_renderer()->Queue_Node_Pick([this](scene::basic_node *node) { on_node_picked(node); });
        } else if (button == 1) {
            looking = action == GLFW_PRESS;
        }
        return;
    }
    if (action == GLFW_RELEASE) {
        release(button);
        return;
    }
    pick_pending = true;
    global_renderer()->Queue_Control_Pick([this, button, action](TSubModel const *submodel, glm::vec2 point) {
        on_control_picked(submodel, point, button, action);
    });
}

// A held command takes precedence. A drag is ended only when the left slot is empty, which is why
// on_control_picked clears that slot after start_slider.
void mouse_controls::release(int button) {
    auto &held = held_slot(button);
    if (held != -1) {
        post(held, GLFW_RELEASE);
        held = -1;
        varying_repeat = false;
        return;
    }
    // The pick may still be on its way; its callback then sees false and posts the release itself
    // right after the press.
    pick_pending = false;
    if (button == 0 && slider.command != -1) {
        end_drag();
    }
    if (button == 1) {
        looking = false;
    }
    varying_repeat = false;
}

void mouse_controls::end_drag() {
    // Posted first, while slider.command still names the lever; it becomes -1 below.
    post(slider.command, GLFW_RELEASE);
    if (set_cursor_pos) {
        set_cursor_pos(slider.saved_x, slider.saved_y);
    }
    slider.command = -1;
    if (set_cursor_mode) {
        set_cursor_mode(GLFW_CURSOR_NORMAL);
    }
}

void mouse_controls::on_control_picked(TSubModel const *submodel, glm::vec2 point, int button, int action) {
    bool const pending = pick_pending;
    pick_pending = false;
    // a touch on a cab screen: its script reads the points at its next draw
    if (button == 0 && submodel != nullptr && submodel->screen_touches) {
        submodel->screen_touches->push_back(point);
    }
    std::string const name = simulation::player_cab != nullptr && submodel != nullptr
                                 ? simulation::player_cab->ControlNameOf(submodel)
                                 : std::string();
    auto const [left, right] = command_pair(name);
    auto &held = held_slot(button);
    command_id command = button == 0 ? left : right;
    held = command;
    if (command == -1) {
        if (button == 1) {
            looking = true; // a right press on empty space turns the view
        }
        return;
    }
    if (global_settings().shift_pressed) {
        command = fast_variant(command);
        // The slot must hold the fast form too, so that repeats and the release name the same
        // command as the press.
        held = command;
    }
    if (is_lever(command)) {
        start_slider(command);
        held = -1;
        return;
    }
    if (repeats_by_distance(command)) {
        press_x = last_x;
        press_y = last_y;
        varying_repeat = true;
    }
    post(command, action);
    if (!pending) {
        // the button went up before the pick came back
        post(command, GLFW_RELEASE);
        held = -1;
        varying_repeat = false;
    }
    // A negative start delays the first repeat: with an interval of 0.075 s it comes once 0.325 s
    // have passed.
    repeat_timer = -0.25;
}

// The lever uses the middle 60 percent of the window height. At 1000 pixels the bottom is 800 and
// the length 600, so the top is at 200.
std::pair<double, double> mouse_controls::travel() const {
    double const height = global_settings().height;
    double const length = 0.6 * height;
    return {0.5 * height + 0.5 * length, length};
}

void mouse_controls::start_slider(command_id command) {
    auto const *cab = simulation::player_cab;
    if (cab == nullptr) {
        return;
    }
    bool const traction = command == command_jointcontrollerset || command == command_mastercontrollerset ||
                          command == command_secondcontrollerset;
    // Traction levers act on the controlling vehicle, brakes on the occupied one. The joint lever
    // needs both, as it takes its notch from the first and its brake position from the second.
    TVehiclePhysics const *physics = traction ? cab->controlling_mover() : physics_of(cab->Vehicle());
    TVehiclePhysics const *occupied = physics_of(cab->Vehicle());
    if (physics == nullptr || (command == command_jointcontrollerset && occupied == nullptr)) {
        return; // no lever to follow: no drag starts
    }
    slider.command = command;
    auto const [count, notch] = master_lever(*physics);
    switch (command) {
    case command_jointcontrollerset:
        // The middle, 0.5, is neutral: power goes up from it, the brake down. Notch 4 of 8 with
        // the brake released gives 0.75; notch 0 with a full brake gives 0.
        slider = {command, 0.5 * notch / std::max(count, 1) + 0.5 - 0.5 * occupied->IndependentBrakePos, 1.0, true,
                  false};
        break;
    case command_mastercontrollerset:
        slider = {command, static_cast<double>(notch), static_cast<double>(count), false, false};
        break;
    case command_secondcontrollerset:
        slider = {command, static_cast<double>(physics->ScndCtrlPos), static_cast<double>(physics->SCPN), false, true};
        break;
    case command_independentbrakeset:
        slider = {command, physics->IndependentBrakePos, 1.0, true, true};
        break;
    default: {
        double low = 0.0;
        double high = 1.0;
        if (physics->TrainHandle) {
            low = physics->TrainHandle->PositionTable(0);
            high = physics->TrainHandle->PositionTable(1);
        }
        double const span = high - low;
        // Scales the handle position to 0..1. With table limits -2 and 6, position 0 becomes 0.25.
        // The span test avoids a division by zero.
        slider = {command, span != 0.0 ? (physics->BrakeHandlePosReal - low) / span : 0.0, 1.0, true, true};
        break;
    }
    }
    auto const &settings = global_settings();
    // Saved after the switch, because each assignment there resets saved_x and saved_y to 0.
    slider.saved_x = settings.cursor_position.x;
    slider.saved_y = settings.cursor_position.y;
    if (set_cursor_mode) {
        set_cursor_mode(GLFW_CURSOR_DISABLED);
    }
    double const full = slider.continuous ? 1.0 : slider.range;
    if (slider.inverted) {
        slider.value = full - slider.value;
    }
    auto const [bottom, length] = travel();
    double y = bottom - slider.value * length;
    if (!slider.continuous) {
        double const notch_length = length / std::max(slider.range, 1.0);
        // Aims at the middle of the notch so that small movements don't change it. With range 8
        // and length 600 a notch is 75 pixels; notch 2 starts at 612.5, and on_move computes
        // floor(187.5 / 75) = 2.
        y = bottom - slider.value * notch_length - 0.5 * notch_length;
    }
    if (set_cursor_pos) {
        set_cursor_pos(slider.saved_x, y);
    }
}

void mouse_controls::on_move(double x, double y) {
    if (!global_settings().mouse_control_active) {
        post(command_viewturn, GLFW_PRESS, x, y);
        return;
    }
    if (slider.command != -1) {
        auto const [bottom, length] = travel();
        // Clamping keeps the value in range when the cursor leaves the travel; the top edge gives
        // exactly the full range.
        double const d = bottom - std::clamp(y, bottom - length, bottom);
        double value = 0.0;
        if (length > 0.0) {
            value = slider.continuous ? d / length : std::floor(d / (length / std::max(slider.range, 1.0)));
        }
        if (slider.inverted) {
            value = (slider.continuous ? 1.0 : slider.range) - value;
        }
        slider.value = value;
        post(slider.command, GLFW_PRESS, value, 0.0);
    }
    if (looking) {
        post(command_viewturn, GLFW_PRESS, x - last_x, y - last_y);
    }
    last_x = x;
    last_y = y;
}

void mouse_controls::repeat_held() {
    repeat_timer += timer_real_delta();
    double interval = repeat_interval;
    if (varying_repeat) {
        double const distance = std::hypot(last_x - press_x, last_y - press_y);
        double const reach = 2.0 * distance / std::max(1.0, static_cast<double>(global_settings().height));
        // A still cursor makes the interval 1 / 0.15, about 6.7 times, longer. Half a window
        // height away it is the normal one, a full height away half of that.
        interval /= std::max(reach, 0.15);
    }
    if (interval <= 0.0) {
        return;
    }
    // A long frame posts several repeats, and the remainder carries over to the next frame.
    while (repeat_timer > interval) {
        post(left_held, GLFW_REPEAT);
        post(right_held, GLFW_REPEAT);
        repeat_timer -= interval;
    }
}

void mouse_controls::on_wheel(double /*x*/, double y) {
    if (y == 0.0) {
        return; // a sideways scroll: neither up nor down
    }
    auto &settings = global_settings();
    if (settings.ctrl_pressed) {
        double const average = stopwatch_table()[stopwatch::mainloop_total].average;
        double const fov = settings.fieldofview - y * 20.0 / (average / 20.0);
        // An average of 0 makes the step infinite; the field of view is then left alone.
        if (std::isfinite(fov)) {
            settings.fieldofview = static_cast<float>(std::clamp(fov, 15.0, 75.0));
        }
        return;
    }
    command_id command = y > 0.0 ? wheel_up_command : wheel_down_command;
    if (settings.shift_pressed) {
        command = fast_variant(command);
    }
    post(command, GLFW_PRESS);
}

void mouse_controls::on_node_picked(scene::basic_node *node) {
    // The null test must come first, since typeid on a null pointer's target throws. The type
    // comparison is exact: classes derived from TAnimModel are ignored.
    if (node == nullptr || typeid(*node) != typeid(TAnimModel) || simulation::region == nullptr) {
        return;
    }
    simulation::region->trigger_launchers(*node);
}
