// TSubModel animation: the modes applied to a matrix and to the transform-stack top.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "core/clock_angle_values.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "resources/submodel.h"
#include "resources/transform_stack_hooks.h"

namespace {

// Degrees to radians as the model data has always been turned: in single precision.
constexpr float degrees_to_radians = 0.017453292f;

glm::vec3 const vertical{0.f, 1.f, 0.f};

// A zero axis has no rotation; glm would divide by its length.
glm::mat4 rotated(glm::mat4 const &matrix, float degrees, glm::vec3 const &axis) {
    if (glm::dot(axis, axis) == 0.f) {
        return matrix;
    }
    // glm::rotate normalises the axis, so its length doesn't matter. The turn multiplies from the
    // right and so acts in the node's own axes, before the transform already in the matrix.
    return glm::rotate(matrix, degrees * degrees_to_radians, axis);
}

// The milliseconds make hands glide: 12 s and 500 ms give 12.5, which the seconds mode turns into
// 75 degrees.
float clock_seconds() {
    return static_cast<float>(scenario_clock::millisecond) * 0.001f + static_cast<float>(scenario_clock::second);
}

// The turn of the clock modes 4 to 11 and 13, in degrees.
float clock_mode_degrees(int mode) {
    auto const hours = static_cast<float>(scenario_clock::hour);
    auto const minutes = static_cast<float>(scenario_clock::minute);
    auto const hand = simulation::clock_angles.hand;
    switch (mode) {
    case submodel_animation::seconds_jump: return static_cast<float>(scenario_clock::second) * 6.f;
    case submodel_animation::minutes_jump: return minutes * 6.f;
    case submodel_animation::hours_jump: return hours * 30.f * 0.5f;
    case submodel_animation::hours24_jump: return hours * 15.f * 0.25f;
    case submodel_animation::seconds: return clock_seconds() * 6.f;
    // The minute hand creeps with the seconds: 10 minutes 30 seconds give 3 + 60 = 63 degrees.
    case submodel_animation::minutes: return clock_seconds() * 0.1f + minutes * 6.f;
    case submodel_animation::hours: return static_cast<float>(hand * 2.0);
    case submodel_animation::hours24: return static_cast<float>(hand);
    case submodel_animation::wind:
        // Swings 1.5 degrees to either side in a 12-second period, with the peak at 3 s. Five
        // whole periods fit a minute, so nothing jumps when the seconds return to 0.
        return 1.5f * static_cast<float>(std::sin(static_cast<double>(clock_seconds()) * M_PI / 6.0));
    default: return 0.f;
    }
}

} // namespace

// Moves no matrix itself: it only stores an axis rotation in each child whose name starts with 0
// to 5, the digit choosing the wheel. The children turn when their own animation is applied, so
// this node must come before them.
void TSubModel::ApplyClockDigits() {
    for (auto *wheel = child; wheel != nullptr; wheel = wheel->next) {
        if (wheel->name.empty() || wheel->name[0] < '0' || wheel->name[0] > '5') {
            continue;
        }
        auto const digit = static_cast<std::size_t>(wheel->name[0] - '0');
        wheel->SetAxisRotation(vertical, -simulation::clock_angles.digit_wheels[digit]);
    }
}

void TSubModel::ApplyAnimation(glm::mat4 &result, int mode) {
    // Checked only by the axis, Euler and offset modes; clock-driven modes depend on the time and
    // not on who set the pose.
    bool const owned = animation_owner == global_settings().current_animation_owner;
    switch (mode) {
    case submodel_animation::axis_rotation:
        if (owned) {
            result = rotated(result, rotation_angle, rotation_axis);
        }
        break;
    case submodel_animation::euler_rotation:
        if (owned) {
            // Each step multiplies from the right, so a vertex is turned about z first, then y,
            // then x, and shifted last; another order would give another pose.
            result = glm::translate(result, offset);
            result = rotated(result, euler_angles.x, {1.f, 0.f, 0.f});
            result = rotated(result, euler_angles.y, {0.f, 1.f, 0.f});
            result = rotated(result, euler_angles.z, {0.f, 0.f, 1.f});
        }
        break;
    case submodel_animation::offset:
        if (owned) {
            result = glm::translate(result, offset);
        }
        break;
    case submodel_animation::seconds_jump:
    case submodel_animation::minutes_jump:
    case submodel_animation::hours_jump:
    case submodel_animation::hours24_jump:
    case submodel_animation::seconds:
    case submodel_animation::minutes:
    case submodel_animation::hours:
    case submodel_animation::hours24:
    case submodel_animation::wind: result = rotated(result, clock_mode_degrees(mode), vertical); break;
    case submodel_animation::billboard: {
        // the view's rotation is dropped: only where the node stands matters
        glm::vec3 const place(transform_stack_top()[3]);
        result = glm::translate(glm::mat4(1.f), place);
        // Points the node's z axis along the horizontal direction from the origin to its place:
        // (1, 0, 1) gives 45 degrees. atan2 already returns radians, hence glm::rotate directly
        // instead of the helper that takes degrees.
        result = glm::rotate(result, std::atan2(place.x, place.z), vertical);
        break;
    }
    case submodel_animation::sky: {
        // Reduced to one turn while still double, since a large angle would lose its fraction in a
        // float.
        auto const hand = std::fmod(simulation::clock_angles.hand, 360.0);
        result = rotated(result, static_cast<float>(global_settings().latitude), vertical);
        result = rotated(result, static_cast<float>(-hand), vertical);
        break;
    }
    case submodel_animation::digiclk: ApplyClockDigits(); break;
    case submodel_animation::matrix: result = result * matrix_animation; break;
    default: break;
    }
    // Follows the mode's own effect and also runs for modes that do nothing. The reset drops this
    // node's share, so the next call no longer applies it.
    if (extra_transform != nullptr) {
        result = result * *extra_transform;
        extra_transform.reset();
    }
}

void TSubModel::ApplyAnimationToStack(int mode) {
    // Works on a copy because the billboard mode reads the stack's top while the result is being
    // built; the finished matrix then replaces the top.
    auto top = transform_stack_top();
    ApplyAnimation(top, mode);
    transform_stack_load(top);
}
