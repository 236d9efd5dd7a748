// The scenario clock stand-in: nothing to set up yet.
#include "simulation/scenario_clock.h"

namespace scenario_clock {

void init(std::int64_t) {}

} // namespace scenario_clock
