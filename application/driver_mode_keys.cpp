// The driving mode's own keys: scenario key events, camera presets, view switches and the debug keys.
#include "application/driver_mode.h"

#include <cmath>

#include <GLFW/glfw3.h>

#include "application/application.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "events/basic_event.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "vehicle/dynamic_object.h"

namespace {

// Carries out the mode's own keys, with on_command_key as the entry that logs the key and passes
// it to a handler. Shift and ctrl are read from the global settings, not from the key event, so
// they must be up to date before the call. Scenario events and entering a vehicle go out as
// commands on the bus, while camera, time and debug switches change state directly. Handlers whose
// conditions aren't met return without effect.
constexpr double degrees_per_radian = 180.0 / 3.14159265358979323846;
constexpr command_id command_entervehicle = 332;
constexpr command_id command_queueevent = 336;

// Six decimals, as "%f" gives them, in the classic locale whatever the user's is.
std::string fixed(double value)
{
    return to_string_fixed(value, 6);
}

} // namespace

std::string driver_mode::key_name(int key)
{
    // GLFW names printable keys by the current keyboard layout and returns null for the others,
    // which then go through the table below. The text belongs to GLFW, so it is copied into the
    // returned string.
    if (auto const *printable = glfwGetKeyName(key, 0); printable != nullptr && *printable != '\0') {
        return printable;
    }
    switch (key) {
    case GLFW_KEY_SPACE: return "Space";
    case GLFW_KEY_ESCAPE: return "Esc";
    case GLFW_KEY_ENTER: return "Enter";
    case GLFW_KEY_TAB: return "Tab";
    case GLFW_KEY_INSERT: return "Insert";
    case GLFW_KEY_DELETE: return "Delete";
    case GLFW_KEY_HOME: return "Home";
    case GLFW_KEY_END: return "End";
    case GLFW_KEY_PAUSE: return "Pause";
    default: break;
    }
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) {
        // F5 lies 4 past F1, so adding 1 gives "F5".
        return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    }
    return {};
}

void driver_mode::on_command_key(int key)
{
    auto const &settings = global_settings();
    bool const shift = settings.shift_pressed;
    bool const ctrl = settings.ctrl_pressed;
    if (auto const name = key_name(key); !name.empty()) {
        write_log_str(std::string("Key pressed: ") + (shift ? "[Shift]+" : "") + (ctrl ? "[Ctrl]+" : "") + "[" + name + "]",
                      log_types::generic);
    }
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) {
        // The range check keeps the digit within 0 to 9, the bounds of key_events_, which
        // run_digit_key indexes unchecked.
        run_digit_key(key - GLFW_KEY_0);
        return;
    }
    switch (key) {
    case GLFW_KEY_F4:
        if (shift) {
            cycle_external_view();
        } else {
            toggle_free_fly();
        }
        break;
    case GLFW_KEY_F5:
        enter_nearest_vehicle();
        break;
    case GLFW_KEY_F6:
        set_time_speed();
        break;
    case GLFW_KEY_F7:
        run_f7();
        break;
    case GLFW_KEY_F11:
        if (!shift && !ctrl) {
            global_application().enter_mode(3);
        }
        break;
    default:
        break;
    }
}

void driver_mode::run_digit_key(int digit)
{
    auto const &settings = global_settings();
    // Shift takes precedence over ctrl, and it returns even when paused or when the digit has no
    // event, so a shifted digit never touches a camera preset.
    if (settings.shift_pressed) {
        if (settings.pause_flags == 0 && key_events_[digit] != nullptr) {
            glm::vec3 origin{0.f};
            global_command_bus().post(command_queueevent, 0.0, 0.0, command_action::press, 0, origin,
                                      key_events_[digit]->name);
        }
        return;
    }
    if (settings.ctrl_pressed && free_fly) {
        use_camera_preset(digit);
    }
}

// An empty preset (exactly at the origin) stores the camera; a set one brings it back.
void driver_mode::use_camera_preset(int digit)
{
    auto &settings = global_settings();
    auto &position = settings.free_camera_positions[digit];
    auto &angles = settings.free_camera_angles[digit];
    // Exact comparison is intended, as the origin marks an empty preset. Once filled, a preset is
    // recalled by this key and not overwritten.
    if (position.x == 0.0 && position.y == 0.0 && position.z == 0.0) {
        position = camera_.position;
        angles = {camera_.pitch, camera_.yaw, camera_.roll};
        // the scenario's "camera" entry reads this line back into the same preset
        write_log_str("camera " + fixed(position.x) + " " + fixed(position.y) + " " + fixed(position.z) + " " +
                          fixed(angles.x * degrees_per_radian) + " " + fixed(angles.y * degrees_per_radian) + " " +
                          fixed(angles.z * degrees_per_radian) + " " + std::to_string(digit) + " endcamera",
                      log_types::generic);
        return;
    }
    // Updates the shared record at once, so that a reader such as enter_nearest_vehicle sees the
    // new place before the next publish_camera.
    settings.camera.position = position;
    camera_.place(position, angles, nullptr);
}

void driver_mode::enter_nearest_vehicle()
{
    auto const &settings = global_settings();
    if (!free_fly || simulation::region == nullptr) {
        return;
    }
    // Searches around the published camera position, within 50 m; finding nothing leaves an
    // earlier pending switch untouched.
    auto const found = simulation::region->nearest_vehicle(settings.camera.position, 50.f, false, false);
    if (found.vehicle == nullptr) {
        return;
    }
    auto *cab = simulation::player_cab;
    double const cab_id = cab != nullptr ? cab->NetworkId() : 0;
    glm::vec3 location{found.vehicle->Position};
    global_command_bus().post(command_entervehicle, settings.ctrl_pressed ? 2.0 : 0.0, cab_id, command_action::press, 0,
                              location, found.vehicle->Name);
    // The player isn't moved here: the request goes to the bus and the name is kept for the mode
    // to act on later.
    pending_switch_ = found.vehicle->Name;
}

void driver_mode::set_time_speed()
{
    auto &settings = global_settings();
    if (!debug_mode) {
        return;
    }
    bool const shift = settings.shift_pressed;
    bool const ctrl = settings.ctrl_pressed;
    // Sets an absolute speed, so repeated presses don't add up: shift gives 5, ctrl 20, both 60,
    // and neither returns to the configured timespeed.
    settings.time_speed = shift ? (ctrl ? 60.0 : 5.0) : (ctrl ? 20.0 : settings.timespeed);
}

void driver_mode::run_f7()
{
    auto &settings = global_settings();
    bool const shift = settings.shift_pressed;
    bool const ctrl = settings.ctrl_pressed;
    // Shift alone has no function. The remaining cases are wireframe with no modifier, daylight
    // with ctrl, and the debug camera with both.
    if (!debug_mode || (shift && !ctrl)) {
        return;
    }
    if (!shift && !ctrl) {
        settings.wireframe = !settings.wireframe;
    } else if (!shift) {
        settings.force_daylight = !settings.force_daylight;
        // Runs after the flag is flipped, so that the environment takes up the new value at once.
        global_environment().apply_daylight_override();
    } else {
        // From the next update_camera on, movement goes to the debug camera and the main one
        // stands still until this is switched back.
        debug_camera_active = !debug_camera_active;
    }
}
