// The per-frame update of the clock angles from the scenario clock.
#pragma once

#include "core/clock_angle_values.h"

namespace simulation {

// From the scenario clock's hour, minute, second and millisecond.
void update_clock_angles();

} // namespace simulation
