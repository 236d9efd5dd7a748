// The recent speeds and accelerations of the inspected vehicle, one sample per panel update.
#pragma once

#include <array>
#include <cstddef>
#include <limits>

class vehicle_motion_history {
public:
    static constexpr std::size_t size = 150;

    // Adds the acceleration since the previous sample and the speed, unless this is the first
    // sample or no simulation time has passed since it; keeps speed and time either way.
    void record(double speed, double time);

    std::array<float, size> const &accelerations() const { return accelerations_; }
    std::array<float, size> const &speeds() const { return speeds_; }
    std::size_t acceleration_position() const { return acceleration_position_; }
    std::size_t speed_position() const { return speed_position_; }
    float latest_acceleration() const { return latest_acceleration_; }
    float latest_speed() const { return latest_speed_; }

private:
    std::array<float, size> accelerations_{};
    std::array<float, size> speeds_{};
    std::size_t acceleration_position_ = 0;
    std::size_t speed_position_ = 0;
    float latest_acceleration_ = 0.f;
    float latest_speed_ = 0.f;
    double previous_speed_ = 0.0;
    double previous_time_ = std::numeric_limits<double>::quiet_NaN();
};
