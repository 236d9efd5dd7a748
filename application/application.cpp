// The application object's mode stack, window services and window callbacks.
#include "application/application.h"

#include <cmath>
#include <limits>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/vec3.hpp>

#include "application/application_mode.h"
#include "application/ui_layer.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "input/headtrack_input.h"
#include "network/coordinator.h"
#include "scripting/python_render_queue.h"
#include "scripting/python_value_set.h"

// Holds the state that callers reach through global_application(): four mode slots, a stack of
// slot indices and the list of kept windows. enter_mode fills a slot on demand and stacks its
// index; the last index pushed picks the mode that gets input, progress and GUI drawing. GLFW
// calls the static callbacks once install_callbacks has run for a window; they store sizes and the
// cursor in the global settings or offer the event to ui_layer and the top mode. A quit request
// becomes a posted command in a command-processing mode and a close flag otherwise.
bool simulation_started = false;

namespace {

// X11 reports a modifier key's own press without its bit and its release with it; every mode
// reads the state after the event.
int modifiers_after_key(int key, int action, int mods) {
    // The bit this key itself stands for. Example: with Control held, pressing Left Shift arrives
    // with mods 2 and leaves as 3; releasing it arrives with 3 and leaves as 2.
    int own = 0;
    switch (key) {
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
        own = GLFW_MOD_SHIFT;
        break;
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
        own = GLFW_MOD_CONTROL;
        break;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
        own = GLFW_MOD_ALT;
        break;
    default:
        return mods;
    }
    return action == GLFW_RELEASE ? mods & ~own : mods | own;
}

constexpr command_id quitsimulation = 346;
constexpr command_id focuspauseset = 330;

// Window coordinates as whole numbers; values past the int range saturate.
float whole_pixels(double value) {
    // NaN compares false with both limits and would pass the clamp below, so it is caught first.
    if (std::isnan(value)) {
        return 0.f;
    }
    double const limit_low = std::numeric_limits<int>::min();
    double const limit_high = std::numeric_limits<int>::max();
    // Clamping comes before the cast because converting a double outside the int range is
    // undefined in C++. The cast then drops the fraction: 12.7 gives 12 and -3.9 gives -3.
    double const clamped = value < limit_low ? limit_low : (value > limit_high ? limit_high : value);
    return static_cast<float>(static_cast<int>(clamped));
}

void post_simulation_command(command_id command, double param1) {
    glm::vec3 location{0.f};
    global_command_bus().post(command, param1, 0.0, command_action::press, 0, location);
}

} // namespace

sim_application::sim_application()
    : python_queue_(std::make_unique<python_render_queue>()), factory(make_application_mode) {}

// Defined here and not in the header, which only forward-declares the types held by unique_ptr;
// deleting them needs the complete types included above.
sim_application::~sim_application() = default;

sim_application &global_application() {
    static sim_application application;
    return application;
}

// Mode stack.

void sim_application::set_mode_factory(mode_factory make) { factory = std::move(make); }

// Returns false for an index outside 0..3, a missing mode or a failed init, and leaves the stack
// untouched then. A filled slot is reused, so a factory set later affects only slots still empty.
bool sim_application::enter_mode(int index) {
    if (index < 0 || index >= mode_index::count) {
        return false;
    }
    auto &slot = modes[index];
    if (!slot) {
        // A mode whose init fails stays stored: a later entry skips creation and init.
        slot = factory ? factory(index) : nullptr;
        if (!slot || !slot->init()) {
            return false;
        }
    }
    // Called before the push: during enter(), top_mode() still returns the mode below. That mode
    // gets no exit() call.
    slot->enter();
    modes_stack.push_back(index);
    return true;
}

// The mode object stays in its slot for the next entry, and the mode uncovered below gets no
// enter() call.
bool sim_application::leave_mode() {
    if (modes_stack.empty()) {
        return false;
    }
    // exit() runs while the mode is still on top. enter_mode stacks only indices with a filled
    // slot, so the pointer is not tested.
    modes[modes_stack.back()]->exit();
    modes_stack.pop_back();
    return true;
}

application_mode *sim_application::top_mode() const {
    if (modes_stack.empty()) {
        return nullptr;
    }
    return modes[modes_stack.back()].get();
}

application_mode *sim_application::mode_slot(int index) const {
    if (index < 0 || index >= mode_index::count) {
        return nullptr;
    }
    return modes[index].get();
}

void sim_application::request_quit(bool forced) {
    auto const *top = top_mode();
    if (!forced && top != nullptr && top->is_command_processor()) {
        // Through the exchange, so that lockstep peers quit in the same step.
        post_simulation_command(quitsimulation, 0.0);
        return;
    }
    if (!windows_.empty()) {
        glfwSetWindowShouldClose(windows_.front(), GLFW_TRUE);
    }
}

// Window services.

GLFWwindow *sim_application::get_window(int index, bool visible, int width, int height, GLFWmonitor *monitor,
                                        bool keep, bool share) {
    if (index >= 0) {
        return static_cast<std::size_t>(index) < windows_.size() ? windows_[index] : nullptr;
    }
    // The primary monitor only lends its video mode for the hints; the creation below gets the
    // caller's own monitor, and null there means a windowed window.
    GLFWmonitor *const mode_monitor = monitor != nullptr ? monitor : glfwGetPrimaryMonitor();
    if (auto const *mode = mode_monitor != nullptr ? glfwGetVideoMode(mode_monitor) : nullptr) {
        glfwWindowHint(GLFW_RED_BITS, mode->redBits);
        glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
        glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
        glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
    }
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    GLFWwindow *const shared = share && !windows_.empty() ? windows_.front() : nullptr;
    GLFWwindow *const window = glfwCreateWindow(width, height, "zq41window", monitor, shared);
    if (window == nullptr) {
        return nullptr;
    }
    if (keep) {
        // The first kept window becomes window 0, the one the other services act on. A window that
        // is not kept is known only through the returned pointer.
        windows_.push_back(window);
    }
    if (!windows_.empty()) {
        // A new window can take the focus, so it is handed back to window 0.
        glfwFocusWindow(windows_.front());
    }
    return window;
}

void sim_application::set_cursor_pos(double x, double y) {
    if (!windows_.empty()) {
        glfwSetCursorPos(windows_.front(), x, y);
    }
}

void sim_application::set_cursor_mode(int mode) { ui_layer::set_cursor_mode(mode); }

void sim_application::set_title(std::string const &title) {
    window_title = title;
    if (!windows_.empty()) {
        glfwSetWindowTitle(windows_.front(), title.c_str());
    }
}

void sim_application::show_progress(float progress, float subtask_progress) {
    if (auto const *top = top_mode(); top != nullptr && top->gui() != nullptr) {
        top->gui()->show_progress(progress, subtask_progress);
    }
}

void sim_application::draw_mode_gui() {
    if (auto const *top = top_mode(); top != nullptr && top->gui() != nullptr) {
        top->gui()->draw();
    }
}

bool sim_application::request_screen_render(python_render_request &&request) {
    // Passed as an lvalue, so after a refusal the request is still here and its values can be
    // released.
    if (python_queue_->enqueue(request)) {
        return true;
    }
    request.values.reset();
    return false;
}

void sim_application::request_screenshot() { screenshot_pending = true; }

// Reading and clearing together serve a request once; several made before this call count as one.
bool sim_application::take_screenshot_request() { return std::exchange(screenshot_pending, false); }

bool sim_application::is_network_client() const { return network_ != nullptr && network_->client_side() != nullptr; }

// Window callbacks: the GUI sees input first; what it does not claim goes to the top mode.

void sim_application::on_glfw_window_size(GLFWwindow *, int width, int height) {
    global_settings().width = width;
    global_settings().height = height;
}

void sim_application::on_glfw_framebuffer_size(GLFWwindow *, int width, int height) {
    global_settings().framebuffer_width = width;
    global_settings().framebuffer_height = height;
}

void sim_application::on_glfw_cursor_pos(GLFWwindow *, double x, double y) {
    // The settings keep whole pixels while the mode gets the unrounded position. ui_layer is not
    // asked here: driver_mode::on_cursor_pos asks its own GUI.
    global_settings().cursor_position = {whole_pixels(x), whole_pixels(y)};
    if (auto *top = global_application().top_mode()) {
        top->on_cursor_pos(x, y);
    }
}

void sim_application::on_glfw_mouse_button(GLFWwindow *, int button, int action, int mods) {
    if (ui_layer::forward_mouse_button(button, action, mods)) {
        return;
    }
    if (auto *top = global_application().top_mode()) {
        top->on_mouse_button(button, action, mods);
    }
}

void sim_application::on_glfw_key(GLFWwindow *, int key, int scancode, int action, int mods) {
    // Corrected before the GUI sees the event, so the GUI and the mode work with the same
    // modifiers.
    mods = modifiers_after_key(key, action, mods);
    if (ui_layer::forward_key(key, scancode, action, mods)) {
        return;
    }
    if (auto *top = global_application().top_mode()) {
        top->on_key(key, scancode, action, mods);
    }
}

void sim_application::on_glfw_scroll(GLFWwindow *, double xoffset, double yoffset) {
    if (ui_layer::forward_scroll(xoffset, yoffset)) {
        return;
    }
    if (auto *top = global_application().top_mode()) {
        top->on_scroll(xoffset, yoffset);
    }
}

void sim_application::on_glfw_char(GLFWwindow *, unsigned int codepoint) { ui_layer::forward_char(codepoint); }

void sim_application::on_glfw_focus(GLFWwindow *, int focused) {
    if (!global_settings().inactivepause || global_application().is_network_client()) {
        return;
    }
    post_simulation_command(focuspauseset, focused != 0 ? 1.0 : 0.0);
}

// GLFW takes plain function pointers, which is why the callbacks are static and reach the object
// through global_application().
void sim_application::install_callbacks(GLFWwindow *window) {
    glfwSetWindowSizeCallback(window, on_glfw_window_size);
    glfwSetFramebufferSizeCallback(window, on_glfw_framebuffer_size);
    glfwSetCursorPosCallback(window, on_glfw_cursor_pos);
    glfwSetMouseButtonCallback(window, on_glfw_mouse_button);
    glfwSetKeyCallback(window, on_glfw_key);
    glfwSetScrollCallback(window, on_glfw_scroll);
    glfwSetCharCallback(window, on_glfw_char);
    glfwSetWindowFocusCallback(window, on_glfw_focus);
}
