// The clock-hand and digit-wheel angles that animated clock sub-models read, refreshed once per frame.
#pragma once

#include <array>

namespace simulation {

struct clock_angle_values {
    double hand = 0.0; // 24-hour hand, degrees
    // seconds units, seconds tens, minutes units, minutes tens, hours units, hours tens; 36 degrees per digit
    std::array<float, 6> digit_wheels{};
};

// Set by update_clock_angles every frame of the driving and editor modes (and by tests).
extern clock_angle_values clock_angles;

} // namespace simulation
