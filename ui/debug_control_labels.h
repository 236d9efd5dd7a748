// The texts beside the debug panel's sliders, and the steps of its time-acceleration slider.
#pragma once

#include <string>

namespace debug_labels {

// The weather keyword of the overcast and season, without its colon ("scattered").
std::string overcast_text(float overcast, std::string const &season);
// The date of a day of the year (1 = 1 January, clamped to the year's days) as YYYY-MM-DD.
std::string date_text(int year, int year_day);
// The period name without its colon ("day").
std::string period_text(std::string const &period);

// Slider steps 1..4 for the time factors 1, 5, 20 and 60; any other factor stands at 1.
int time_speed_step(double time_speed);
// The factor of a step, clamped to 1..4.
double time_speed_factor(int step);

} // namespace debug_labels
