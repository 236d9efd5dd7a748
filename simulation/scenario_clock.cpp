// The scenario clock stand-in: nothing to set up yet.
#include "simulation/scenario_clock.h"

namespace scenario_clock {

std::uint16_t hour = 0;
std::uint16_t minute = 0;
std::uint16_t second = 0;
std::uint16_t millisecond = 0;

void init(std::int64_t) {}

} // namespace scenario_clock
