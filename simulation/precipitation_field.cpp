// The precipitation layer's scroll and movement offsets.
#include "simulation/precipitation_field.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace {

// Moves the precipitation layer by two offsets: a scroll that grows with time and wraps at 10, and
// a push that follows the camera's horizontal motion and fades. Each update compares the frame
// with the stored camera and view state, so a change of view gives no push.
constexpr float prepared_fall_speed = 0.3f;
// A camera that moved further than this in one frame jumped: no push.
constexpr double longest_move = 100.0;
constexpr double smallest_offset = 0.001;

// Truncation keeps the sign, so negatives are shifted up: 23 gives 3, -3 gives 7.
float wrap10(float value)
{
    float const wrapped = value - std::trunc(value / 10.f) * 10.f;
    return wrapped < 0.f ? wrapped + 10.f : wrapped;
}

double drop_small(double value) { return std::abs(value) < smallest_offset ? 0.0 : value; }

} // namespace

// A fixed value: a second scenario in the same run must not fall ten times faster.
void precipitation_field::init() { fall_speed = prepared_fall_speed; }

void precipitation_field::update(frame const &now)
{
    if (now.dt == 0.0 || !std::isfinite(now.dt)) {
        return;
    }
    scroll_offset = wrap10(static_cast<float>(fall_speed * speed_scale * now.dt + scroll_offset));

    glm::dvec3 delta{now.camera.x - last_camera.x, 0.0, now.camera.z - last_camera.z};
    // Stored before the checks below, so a discarded jump is not seen again next frame.
    last_camera = now.camera;

    std::uint8_t const free_camera = now.free_camera ? 1 : 0;
    if (free_camera != last_free_camera) {
        last_free_camera = free_camera;
        if (now.free_camera) {
            saved_movement_offset = movement_offset;
            movement_offset = glm::dvec3{0.0};
        } else {
            movement_offset = saved_movement_offset;
        }
        delta = glm::dvec3{0.0};
    }
    std::uint8_t const mirror_view = now.mirror_view ? 1 : 0;
    if (mirror_view != last_mirror_view) {
        last_mirror_view = mirror_view;
        delta = glm::dvec3{0.0};
    }
    if (now.active_cab && *now.active_cab != last_active_cab) {
        last_active_cab = *now.active_cab;
        delta = glm::dvec3{0.0};
    }
    // Written as a negation so that a NaN length is discarded too.
    if (!(glm::length(delta) <= longest_move)) {
        delta = glm::dvec3{0.0};
    }

    double const t = 30.0 * now.dt;
    // At dt 0.02 the old offset keeps 0.9 of its value; from 0.2 up the floor of 0 stops it
    // changing sign.
    double const u = std::max(1.0 - 5.0 * now.dt, 0.0);
    movement_offset = {drop_small(delta.x * t + u * movement_offset.x), drop_small(u * movement_offset.y),
                       drop_small(delta.z * t + u * movement_offset.z)};
}
