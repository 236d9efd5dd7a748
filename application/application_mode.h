// The base of the four application modes: the slots the main loop and the window callbacks call.
#pragma once

#include <memory>

class ui_layer;

// Mode indices of the mode stack.
namespace mode_index {
constexpr int launcher = 0;
constexpr int scenarioloader = 1;
constexpr int driver = 2;
constexpr int editor = 3;
constexpr int count = 4;
} // namespace mode_index

class application_mode {
public:
    virtual ~application_mode() = default;

    // Once, on the first entry; false leaves the mode created but not entered.
    virtual bool init() = 0;
    // Once per frame while on top; false ends the main loop.
    virtual bool update() = 0;
    virtual void enter() = 0;
    virtual void exit() {}
    // GLFW key, scancode, action and modifier bits.
    virtual void on_key(int key, int scancode, int action, int mods) {}
    // Window pixels.
    virtual void on_cursor_pos(double x, double y) {}
    virtual void on_mouse_button(int button, int action, int mods) {}
    virtual void on_scroll(double xoffset, double yoffset) {}
    // Once per frame, after presenting.
    virtual void poll_devices() {}
    // Whether the main loop runs the command exchange for this mode (only driving does).
    virtual bool is_command_processor() const { return false; }

    // The mode's GUI layer; null when it has none.
    ui_layer *gui() const { return user_interface.get(); }

protected:
    std::shared_ptr<ui_layer> user_interface;
};
