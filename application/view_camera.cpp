// The view camera: camera commands to rates and velocities, the per-frame integration and the view matrix.
#include "application/view_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/command_bus.h"
#include "core/command_types.h"
#include "core/settings.h"
#include "core/timer.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

// Turns camera commands into turn rates and requested speeds, then integrates them into angles and
// a movement. advance empties the camera's queue through apply_command before integrate runs on
// the real elapsed time, so a step sees every command that was waiting. The owner and
// debug_camera_active choose the branch: a free camera moves its position, while an attached one
// moves its offset and is aimed at its target.
bool debug_camera_active = false;

namespace {

constexpr double damping = 0.65;
constexpr double damping_floor = 0.01;

constexpr double pi = 3.14159265358979323846;

// Catalogue rows of the camera commands.
enum camera_command : command_id {
    // apply_command accepts everything from the first to the last of these values, so they must
    // stay contiguous and in this order.
    viewturn = 127,
    movehorizontal = 128,
    movehorizontalfast = 129,
    movevertical = 130,
    moveverticalfast = 131,
};

// At an angle of pi/2 the forward vector (0, 0, -1) becomes (-1, 0, 0); height is unchanged.
glm::dvec3 rotated_about_vertical(glm::dvec3 const &vector, double angle)
{
    double const c = std::cos(angle);
    double const s = std::sin(angle);
    return {vector.x * c + vector.z * s, vector.y, -vector.x * s + vector.z * c};
}

bool owner_cab_is_rear(TDynamicObject const *owner)
{
    return owner != nullptr && owner->Physics != nullptr && owner->Physics->ActiveCab < 0;
}

} // namespace

// Works per call, not per second. The floor ends the endless decay: 0.015 becomes 0.00975 and is
// then set to 0.
void damp_velocity(glm::dvec3 &velocity)
{
    for (int axis = 0; axis < 3; ++axis) {
        velocity[axis] *= damping;
        if (std::abs(velocity[axis]) < damping_floor) {
            velocity[axis] = 0.0;
        }
    }
}

double camera_speed_curve(double parameter, double boost, double multiplier)
{
    if (parameter == 0.0) {
        return 0.0;
    }
    double const p = std::abs(parameter);
    // Speed climbs to 1 at two thirds of the range, and the boost is added over the last third.
    // With boost 10, 0.5 gives 0.75, 5/6 gives 5.5 and 1 gives 10.
    double const speed = std::min(1.0, 1.5 * p) + std::max(0.0, p - 2.0 / 3.0) / (1.0 / 3.0) * std::max(0.0, boost - 1.0);
    return std::copysign(speed * multiplier, parameter);
}

// Clears the velocity but leaves pending turn rates and requested speeds as they are.
void view_camera::place(glm::dvec3 const &new_position, glm::dvec3 const &angles, TDynamicObject *new_owner)
{
    pitch = angles.x;
    yaw = angles.y;
    roll = angles.z;
    position = new_position;
    owner = new_owner;
    up = {0.0, 1.0, 0.0};
    velocity = glm::dvec3{0.0};
}

void view_camera::reset()
{
    pitch = yaw = roll = 0.0;
    rates = glm::dvec3{0.0};
}

bool view_camera::apply_command(command_packet const &packet)
{
    if (packet.command < viewturn || packet.command > moveverticalfast) {
        return false;
    }
    if (!std::isfinite(packet.param1) || !std::isfinite(packet.param2)) {
        return true; // a non-finite request would poison the angles for good
    }
    auto const &settings = global_settings();
    // Turning slows as the scale grows, so 2 halves it. The lower bound prevents division by zero.
    double const zoom = std::max(1e-3, static_cast<double>(settings.view_scale));
    bool const inside = owner != nullptr;
    switch (packet.command) {
    case viewturn:
        // Rates add up because several turn packets may arrive before one integration.
        rates.x += packet.param2 * 0.01 * settings.mousescale.y / zoom;
        rates.y += packet.param1 * 0.005 * settings.mousescale.x / zoom;
        break;
    case movehorizontal:
    case movehorizontalfast: {
        double const boost = inside ? 1.0 : 10.0;
        double const multiplier = inside ? 1.0 : (packet.command == movehorizontalfast ? 30.0 : 1.0);
        // Requested speeds are replaced, not summed, so a zero parameter withdraws the request.
        move.x = camera_speed_curve(packet.param1, boost, multiplier);
        move.z = -camera_speed_curve(packet.param2, boost, multiplier);
        break;
    }
    default: {
        double const boost = inside ? 1.0 : 5.0;
        double const multiplier = inside ? 1.0 : (packet.command == moveverticalfast ? 10.0 : 1.0);
        move.y = camera_speed_curve(packet.param1, boost, multiplier);
        break;
    }
    }
    return true;
}

void view_camera::face_target()
{
    glm::dvec3 const d = target - position;
    // A target straight above or below has no heading, so the yaw is kept. Rates are cleared so
    // that integrate does not turn the view away again.
    if (d.x != 0.0 || d.z != 0.0) {
        yaw = std::atan2(-d.x, -d.z);
        rates.y = 0.0;
    }
    double const length = glm::length(d);
    if (length > 0.0) {
        // Rounding could push the ratio just past 1, where asin gives NaN.
        pitch = std::asin(std::clamp(d.y / length, -1.0, 1.0));
        rates.x = 0.0;
    }
}

void view_camera::keep_look_direction()
{
    glm::dvec3 const d = target - position;
    if (glm::dot(d, d) > 0.0) {
        // Kept for write_view_matrix, which falls back on it when target and position coincide.
        look_direction = d;
    }
}

bool view_camera::write_view_matrix(glm::dmat4 &matrix) const
{
    matrix = glm::rotate(matrix, -roll, glm::dvec3{0.0, 0.0, 1.0});
    matrix = glm::rotate(matrix, -pitch, glm::dvec3{1.0, 0.0, 0.0});
    matrix = glm::rotate(matrix, -yaw, glm::dvec3{0.0, 1.0, 0.0});
    if (owner == nullptr || debug_camera_active) {
        matrix = glm::translate(matrix, -position);
    } else {
        glm::dvec3 const d = target - position;
        glm::dvec3 const direction = glm::dot(d, d) > 0.0 ? d : look_direction;
        // from the origin: a short direction is not lost against a large position
        matrix *= glm::lookAt(glm::dvec3{0.0}, direction, up) * glm::translate(glm::dmat4{1.0}, -position);
    }
    return true;
}

void view_camera::advance()
{
    auto &bus = global_command_bus();
    command_packet packet;
    while (bus.poll(packet, recipient_kind::camera)) {
        apply_command(packet);
    }
    integrate(timer_real_delta());
}

void view_camera::integrate(double dt)
{
    // Written as a negation so that NaN is rejected along with negative steps.
    if (!(dt >= 0.0) || !std::isfinite(dt)) {
        return;
    }
    // At 0.01 s this is 0.2: a fifth of the rate is applied and four fifths remain. From 0.05 s on
    // the whole rate is used at once, never more.
    double const h = std::min(1.0, 20.0 * dt);
    // Wraps the yaw into -pi to pi.
    yaw = std::remainder(yaw - rates.y * h, 2.0 * pi);
    rates.y *= 1.0 - h;
    pitch -= rates.x * h;
    rates.x *= 1.0 - h;
    if (owner != nullptr) {
        pitch = std::clamp(pitch, -pi / 4.0, pi / 4.0);
    }
    bool const keep_velocity = owner != nullptr && global_settings().ctrl_pressed && !debug_camera_active;
    if (!keep_velocity) {
        for (int axis = 0; axis < 3; ++axis) {
            // with no speed requested the velocity is left to the driving mode's damping
            if (move[axis] != 0.0) {
                // A request of 2 gains 20 per second, reaching its limit from rest in 0.1 s.
                // Velocity above a lowered request is cut at once.
                double const limit = std::abs(move[axis]);
                velocity[axis] = std::clamp(velocity[axis] + move[axis] * 10.0 * dt, -limit, limit);
            }
        }
    }
    if (owner != nullptr && !debug_camera_active) {
        glm::dvec3 local{-2.0 * velocity.x, 2.0 * velocity.y, -2.0 * velocity.z};
        // A rear cab reverses both horizontal directions; vertical movement stays the same.
        if (owner_cab_is_rear(owner)) {
            local.x = -local.x;
            local.z = -local.z;
        }
        offset += rotated_about_vertical(local, yaw) * dt;
    } else {
        position += 5.0 * rotated_about_vertical(velocity, yaw) * dt;
    }
}
