// The driving mode, for now its shell: input routing, the GUI layer's ticks and the command exchange hook.
#pragma once

#include <memory>
#include <string>

#include "application/application_mode.h"
#include "application/driver_keyboard.h"
#include "input/gamepad_controls.h"
#include "input/mouse_controls.h"

class driver_ui;

// Not here yet: the camera, the vehicle stepping, the player switch and the driving keys.
class driver_mode : public application_mode {
public:
    driver_mode();
    ~driver_mode() override;

    bool init() override;
    bool update() override;
    void enter() override;
    void on_key(int key, int scancode, int action, int mods) override;
    void on_cursor_pos(double x, double y) override;
    void on_mouse_button(int button, int action, int mods) override;
    void on_scroll(double xoffset, double yoffset) override;
    void poll_devices() override;
    bool is_command_processor() const override { return true; }

    // true: picking mode, the cursor shown where it was; false: mouse look, the cursor hidden at (0, 0).
    void set_cursor_visible(bool visible);

    // The key texts of two commands, "] [" between them when both are bound.
    std::string binding_text_of_pair(command_pair commands) const;
    // The commands that usually work a "set" command; (-1, -1) when it has none.
    static command_pair fallback_pair(command_id command);
    // The tooltip of a cab control: its label, then its keys in brackets when any is bound.
    std::string control_tooltip(std::string const &label, std::string const &control_name) const;

    driver_ui &gui_layer() { return *gui_; }
    driverkeyboard_input &keyboard() { return keyboard_; }
    mouse_controls &mouse() { return mouse_; }
    gamepad_controls &gamepad() { return gamepad_; }

private:
    // Keys no binding took; the driving keys come with the complete mode.
    void on_command_key(int key, int scancode, int action, int mods) {}

    std::shared_ptr<driver_ui> gui_;
    gamepad_controls gamepad_;
    mouse_controls mouse_;
    driverkeyboard_input keyboard_;
    double real_time_accumulator_ = 0.0;
    // Where the cursor was when mouse look hid it.
    double saved_cursor_x_ = 0.0;
    double saved_cursor_y_ = 0.0;
    bool first_update_done_ = false;
};
