// Slider texts of the debug panel, from the same rules the environment and the clock use.
#include "ui/debug_control_labels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"

namespace debug_labels {

namespace {

// Converts between simulation values and slider texts or steps; the step functions share this
// table, in which step n stands at index n - 1.
constexpr std::array<double, 4> time_speed_factors{1.0, 5.0, 20.0, 60.0};

// Removes one trailing colon at most: "day:" becomes "day", and an empty text stays empty.
std::string without_colon(std::string text) {
    if (!text.empty() && text.back() == ':') {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string overcast_text(float overcast, std::string const &season) {
    return without_colon(weather_keyword(overcast, season));
}

std::string date_text(int year, int year_day) {
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    scenario_clock::month_and_day(day, month, year, year_day);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", year, static_cast<int>(month), static_cast<int>(day));
    return text.data();
}

std::string period_text(std::string const &period) { return without_colon(period); }

// Compares exactly, from the fastest factor down: 20 is found at index 2 and gives step 3, while
// 10 matches nothing and falls back to 1.
int time_speed_step(double time_speed) {
    for (std::size_t step = time_speed_factors.size() - 1; step > 0; --step) {
        if (time_speed == time_speed_factors[step]) {
            return static_cast<int>(step) + 1;
        }
    }
    return 1;
}

// Out-of-range steps are pulled in before indexing: 0 gives 1.0 and 9 gives 60.0.
double time_speed_factor(int step) {
    return time_speed_factors[static_cast<std::size_t>(std::clamp(step, 1, 4) - 1)];
}

} // namespace debug_labels
