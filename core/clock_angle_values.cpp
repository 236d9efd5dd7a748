// The clock angles that the scenario clock's update writes.
#include "core/clock_angle_values.h"

namespace simulation {

clock_angle_values clock_angles;

} // namespace simulation
