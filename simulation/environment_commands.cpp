// The date, weather and temperature commands; a value that is not finite changes nothing.
#include "simulation/environment_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/settings.h"
#include "core/utilities.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"

namespace simulation {

namespace {

bool finite(double value) { return std::isfinite(value); }

int rounded(double value) { return saturated_int(std::round(value)); }

} // namespace

void set_date_time(double day_of_year, double minute_of_day)
{
    if (!finite(day_of_year) || !finite(minute_of_day)) {
        return;
    }
    int const day = rounded(day_of_year);
    scenario_clock::set_year_day(day, rounded(minute_of_day));
    auto &settings = global_settings();
    std::string const weather_before = settings.weather;
    global_environment().set_season(day);
    if (settings.weather != weather_before) {
        // the weather cell then differs from its copy and shows the new name
        settings.overcast = std::clamp(settings.overcast - 0.0001f, 0.f, 2.f);
    }
    global_environment().refresh_moon();
}

void set_weather(double fog_end, double overcast)
{
    if (!finite(fog_end) || !finite(overcast)) {
        return;
    }
    auto &settings = global_settings();
    settings.fog_end = static_cast<float>(fog_end);
    settings.overcast = static_cast<float>(overcast);
    global_environment().set_weather_name();
}

void set_temperature(double temperature)
{
    if (!finite(temperature)) {
        return;
    }
    global_settings().scenario_weather_temperature = static_cast<float>(temperature);
}

} // namespace simulation
