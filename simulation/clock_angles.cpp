// The clock angles, computed from the scenario clock.
#include "simulation/clock_angles.h"

#include "simulation/scenario_clock.h"

namespace simulation {

// Turns the scenario clock into a hand angle and six digit-wheel angles, in degrees, stored in
// clock_angles.
void update_clock_angles() {
    double const hour = scenario_clock::hour;
    double const minute = scenario_clock::minute;
    double const second = scenario_clock::second;
    double const millisecond = scenario_clock::millisecond;
    // One turn takes 24 hours: 06:30:00 gives 90 + 7.5 = 97.5.
    clock_angles.hand = hour * 15.0 + minute * 0.25 + (second + millisecond * 0.001) / 240.0;
    int const digits[6] = {scenario_clock::second % 10, scenario_clock::second / 10, scenario_clock::minute % 10,
                           scenario_clock::minute / 10, scenario_clock::hour % 10,   scenario_clock::hour / 10};
    // Units come before tens, seconds first; at 36 degrees a digit, 7 gives 252.
    for (int i = 0; i < 6; ++i) {
        clock_angles.digit_wheels[i] = static_cast<float>(digits[i] * 36);
    }
}

} // namespace simulation
