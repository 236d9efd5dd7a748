// Head tracking: the tracker's axes as head offset and yaw-pitch-roll rotation.
#include "input/headtrack_input.h"

#include <cmath>
#include <span>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "core/settings.h"
#include "input/joystick_source.h"

namespace {

constexpr int joystick_slots = 16; // GLFW's joystick ids 0..15

float axis_value(std::span<float const> axes, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < axes.size() ? axes[index] : 0.f;
}

// The matrix of GLM's yaw-pitch-roll construction, column by column.
glm::mat3 yaw_pitch_roll(float yaw, float pitch, float roll) {
    float const cy = std::cos(yaw), sy = std::sin(yaw);
    float const cp = std::cos(pitch), sp = std::sin(pitch);
    float const cr = std::cos(roll), sr = std::sin(roll);
    glm::mat3 rotation;
    rotation[0] = glm::vec3(cy * cr + sy * sp * sr, sr * cp, -sy * cr + cy * sp * sr);
    rotation[1] = glm::vec3(-cy * sr + sy * sp * cr, cr * cp, sr * sy + cy * sp * cr);
    rotation[2] = glm::vec3(sy * cp, -sp, cy * cp);
    return rotation;
}

} // namespace

headtrack_input::headtrack_input(joystick_source &joysticks) : joysticks_(joysticks) {}

headtrack_input::headtrack_input() : headtrack_input(glfw_joysticks()) {}

void headtrack_input::poll() {
    if (joystick != -1 && joysticks_.present(joystick)) {
        read_bound();
    } else {
        find_tracker();
    }
}

void headtrack_input::read_bound() {
    auto &settings = global_settings();
    auto const &config = settings.headtrack;
    auto const axes = joysticks_.axes(joystick);
    for (int component = 0; component < 3; ++component) {
        settings.head_offset[component] = config.move_mul[component] * axis_value(axes, config.move_axes[component]);
    }
    float const pitch = config.rot_mul.x * axis_value(axes, config.rot_axes.x);
    float const roll = config.rot_mul.y * axis_value(axes, config.rot_axes.y);
    float const yaw = config.rot_mul.z * axis_value(axes, config.rot_axes.z);
    settings.head_rotation = yaw_pitch_roll(yaw, pitch, roll);
}

void headtrack_input::find_tracker() {
    auto &settings = global_settings();
    settings.head_offset = glm::vec3(0.f);
    settings.head_rotation = glm::mat3(1.f);
    joystick = -1;
    auto const &wanted = settings.headtrack.joy;
    for (int slot = 0; slot < joystick_slots; ++slot) {
        if (!joysticks_.present(slot)) {
            continue;
        }
        char const *name = joysticks_.name(slot);
        if (name != nullptr && wanted == name) {
            joystick = slot;
            return;
        }
    }
}
