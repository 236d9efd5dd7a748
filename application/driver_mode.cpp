// The driving-mode shell: update order, key and pointer routing, and the key hints of cab controls.
#include "application/driver_mode.h"

#include <GLFW/glfw3.h>

#include "application/application.h"
#include "application/driver_ui.h"
#include "core/settings.h"
#include "core/timer.h"
#include "simulation/state_controller.h"

namespace {

constexpr double gui_tick = 0.02; // seconds of real time per GUI update

} // namespace

driver_mode::driver_mode() : gui_(std::make_shared<driver_ui>()) { user_interface = gui_; }

driver_mode::~driver_mode() = default;

bool driver_mode::init() {
    bool const keyboard_ready = keyboard_.init();
    bool const mouse_ready = mouse_.init();
    return keyboard_ready && mouse_ready;
}

void driver_mode::enter() {
    timer_restart(); // loading time never counts as a simulation step
    set_cursor_visible(true);
}

bool driver_mode::update() {
    auto &settings = global_settings();
    timer_update(settings.pause_flags != 0);
    simulation::global_state().execute_commands();
    for (real_time_accumulator_ += timer_real_delta(); real_time_accumulator_ >= gui_tick;
         real_time_accumulator_ -= gui_tick) {
        gui_->update();
    }
    if (!first_update_done_) {
        first_update_done_ = true;
        simulation::is_ready = true;
    }
    if (settings.humanctrlvehicle == "ghostview") {
        simulation_started = true;
    }
    return true;
}

void driver_mode::on_key(int key, int scancode, int action, int mods) {
    auto &settings = global_settings();
    settings.shift_pressed = (mods & GLFW_MOD_SHIFT) != 0;
    settings.ctrl_pressed = (mods & GLFW_MOD_CONTROL) != 0;
    settings.alt_pressed = (mods & GLFW_MOD_ALT) != 0;
    bool const modified = settings.shift_pressed || settings.ctrl_pressed || settings.alt_pressed;
    if (!modified && gui_->on_key(key, action)) {
        return;
    }
    if (keyboard_.on_key_event(key, action)) {
        return;
    }
    bool const alt_key = key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT;
    if (settings.mousecontrol && alt_key && action == GLFW_PRESS) {
        set_cursor_visible(!settings.mouse_control_active);
    }
    if (action == GLFW_RELEASE) {
        return;
    }
    on_command_key(key, scancode, action, mods);
}

void driver_mode::on_cursor_pos(double x, double y) {
    if (gui_->on_cursor_pos(x, y)) {
        return;
    }
    if (!global_settings().mouse_control_active) {
        // Mouse look: the move is taken from (0, 0).
        global_application().set_cursor_pos(0, 0);
    }
    mouse_.on_move(x, y);
}

void driver_mode::on_mouse_button(int button, int action, int mods) {
    if (gui_->on_mouse_button(button, action)) {
        return;
    }
    mouse_.on_button(button, action);
}

void driver_mode::on_scroll(double xoffset, double yoffset) { mouse_.on_wheel(0.0, yoffset); }

void driver_mode::poll_devices() { keyboard_.poll_movement(); }

void driver_mode::set_cursor_visible(bool visible) {
    auto &settings = global_settings();
    auto &application = global_application();
    if (visible) {
        application.set_cursor_mode(GLFW_CURSOR_NORMAL);
        application.set_cursor_pos(saved_cursor_x_, saved_cursor_y_);
    } else {
        saved_cursor_x_ = settings.cursor_position.x;
        saved_cursor_y_ = settings.cursor_position.y;
        application.set_cursor_mode(GLFW_CURSOR_DISABLED);
        application.set_cursor_pos(0, 0);
    }
    settings.mouse_control_active = visible;
}

std::string driver_mode::binding_text_of_pair(command_pair commands) const {
    auto const first = keyboard_.binding_text(commands.first);
    auto const second = keyboard_.binding_text(commands.second);
    if (second.empty()) {
        return first;
    }
    if (first.empty()) {
        return second;
    }
    return first + "] [" + second;
}

command_pair driver_mode::fallback_pair(command_id command) {
    auto const &fallbacks = command_fallbacks();
    auto const found = fallbacks.find(command);
    return found == fallbacks.end() ? command_pair{-1, -1} : found->second;
}

std::string driver_mode::control_tooltip(std::string const &label, std::string const &control_name) const {
    auto const commands = mouse_.command_pair(control_name);
    auto keys = binding_text_of_pair(commands);
    if (keys.empty()) {
        keys = binding_text_of_pair(fallback_pair(commands.first));
    }
    if (keys.empty()) {
        keys = binding_text_of_pair(fallback_pair(commands.second));
    }
    return keys.empty() ? label : label + " [" + keys + "]";
}
