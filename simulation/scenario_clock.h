// Stand-in until the simulation-state issue: the scenario clock's initialisation.
#pragma once

#include <cstdint>

namespace scenario_clock {

// Sets the scenario clock from the settings and the starting time stamp; safe after a failed load.
void init(std::int64_t starting_timestamp);

} // namespace scenario_clock
