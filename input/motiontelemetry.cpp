// The telemetry packet: finite differences over the time since the previous packet, gravity
// terms, attitude angles and the rear-cab sign flip.
#include "input/motiontelemetry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "cab/driver_cab.h"
#include "core/logs.h"
#include "core/timer.h"
#include "physics/vehicle_physics.h"
#include "platform/counter.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double gravity = 9.81;
constexpr double degrees_per_radian = 57.29577951308232;

double clamped_asin(double value) { return std::asin(std::clamp(value, -1.0, 1.0)); }

// Into (-pi, pi], so that crossing the +-180 degree line is a small step.
double wrapped(double angle)
{
    if (!std::isfinite(angle)) {
        return 0.0;
    }
    angle = std::remainder(angle, 2.0 * std::numbers::pi);
    return angle <= -std::numbers::pi ? angle + 2.0 * std::numbers::pi : angle;
}

glm::dvec3 normalised_or_zero(glm::dvec3 const &value)
{
    double const length = glm::length(value);
    return length > 0.0 && std::isfinite(length) ? value / length : glm::dvec3(0.0);
}

double roll_angle(glm::dvec3 const &U, glm::dvec3 const &V)
{
    glm::dvec3 const u{U.x, U.y, -U.z};
    glm::dvec3 const v{V.x, V.y, -V.z};
    glm::dvec3 const n = normalised_or_zero(glm::cross(u, v));
    glm::dvec3 const h = normalised_or_zero({-V.z, 0.0, -V.x});
    if (n == glm::dvec3(0.0) || h == glm::dvec3(0.0)) {
        return 0.0; // a vertical or degenerate frame has no defined roll
    }
    glm::dvec3 const A = glm::cross(v, n);
    glm::dvec3 const B = glm::cross(v, h);
    double const Z = glm::dot(B, A);
    double const s = std::abs(h.x) > std::abs(h.z) ? (Z * B.x - A.x) / h.x : (Z * B.z - A.z) / h.z;
    return clamped_asin(s);
}

void put_float(motiontelemetry::packet &bytes, std::size_t offset, double value)
{
    float const narrow = static_cast<float>(value);
    std::memcpy(bytes.data() + offset, &narrow, sizeof narrow); // little-endian hosts only
}

} // namespace

motiontelemetry::clocks motiontelemetry::system_clocks()
{
    return {platform_counter_value, timer_simulation_total};
}

motiontelemetry::motiontelemetry(motiontelemetry_config const &config, clocks time)
    : config_(config), time_(std::move(time))
{
    using failure = platform::connected_socket::failure;
    failure failed = failure::none;
    socket_ = platform::connected_socket::open(config_.address, config_.port, config_.proto == "tcp", failed);
    switch (failed) {
    case failure::resolve:
        throw std::runtime_error("motiontelemetry: getaddrinfo failed");
    case failure::create:
        throw std::runtime_error("motiontelemetry: failed to create socket");
    case failure::connect:
        throw std::runtime_error("motiontelemetry: failed to connect socket");
    case failure::none:
        break;
    }
    write_log_str("motiontelemetry: socket connected", log_types::generic);
}

motiontelemetry::~motiontelemetry() = default;

void motiontelemetry::send_due_packet()
{
    auto const now = time_.monotonic_ns();
    if (static_cast<double>(now - last_packet_ns_) < config_.updatetime * 1e9) {
        return;
    }
    last_packet_ns_ = now;
    auto const *vehicle = simulation::player_cab != nullptr ? simulation::player_vehicle() : nullptr;
    if (global_settings().pause_flags != 0 || vehicle == nullptr || vehicle->Physics == nullptr) {
        return;
    }
    double const simulation_time = time_.simulation_seconds();
    auto const bytes = make_packet(*vehicle, simulation_time, simulation_time - last_simulation_time_);
    last_simulation_time_ = simulation_time;
    if (!socket_->send(bytes.data(), bytes.size())) {
        write_log_str("motiontelemetry: socket send failed", log_types::generic);
    }
}

motiontelemetry::packet motiontelemetry::make_packet(TDynamicObject const &vehicle, double time, double dt)
{
    if (previous_.vehicle != &vehicle) {
        previous_ = samples{};
        previous_.vehicle = &vehicle;
    }
    auto const &physics = *vehicle.Physics;
    glm::dvec3 const &P = vehicle.Position;
    glm::dvec3 const &U = vehicle.AxisUp;
    glm::dvec3 const &V = vehicle.AxisFront;
    glm::dvec3 const &W = vehicle.AxisLeft;
    bool const timed = dt > 0.0 && std::isfinite(dt);

    double const pitch = clamped_asin(-V.y);
    double const heading = std::atan2(V.x, -V.z);
    double const roll = roll_angle(U, V);

    bool const has_velocity = timed && previous_.has_position;
    glm::dvec3 const v = has_velocity ? (P - previous_.position) / dt : glm::dvec3(0.0);
    glm::dvec3 const a = has_velocity && previous_.has_velocity ? (v - previous_.velocity) / dt : glm::dvec3(0.0);
    double const heading_rate = timed && previous_.has_position ? wrapped(heading - previous_.heading) / dt : 0.0;

    bool const with_gravity = config_.includegravity;
    double const gU = with_gravity ? gravity * U.y : 0.0;
    double const gV = with_gravity ? gravity * V.y : 0.0;
    double const gW = with_gravity ? -gravity * W.y : 0.0;
    double const vertical = (glm::dot(a, U) + config_.axlemult * physics.AccelVertical + gU) / gravity;
    double const longitudinal = ((config_.fwdposbased ? glm::dot(a, V) : physics.AccelLongitudinal) + gV) / gravity;
    double const lateral = (gW - (config_.latposbased ? glm::dot(a, W) : physics.AccelLateral)) / gravity;

    previous_.position = P;
    previous_.has_position = true;
    previous_.velocity = v;
    previous_.has_velocity = has_velocity;
    previous_.heading = heading;

    double const sign = physics.ActiveCab < 0 ? -1.0 : 1.0;
    packet bytes{};
    put_float(bytes, 0, time);
    put_float(bytes, 4, sign * physics.Velocity);
    put_float(bytes, 8, vertical);
    put_float(bytes, 12, sign * longitudinal);
    put_float(bytes, 16, sign * lateral);
    put_float(bytes, 20, sign * pitch * degrees_per_radian);
    put_float(bytes, 24, sign * roll * degrees_per_radian);
    put_float(bytes, 28, sign * heading * degrees_per_radian);
    put_float(bytes, 32, sign * heading_rate);
    put_float(bytes, 36, 1.0);
    return bytes;
}
