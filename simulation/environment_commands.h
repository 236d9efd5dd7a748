// The simulation commands that set the date, the weather and the temperature.
#pragma once

namespace simulation {

// "setdatetime": day of the year and minute of the day, each rounded; the season, the weather
// name and the moon follow.
void set_date_time(double day_of_year, double minute_of_day);
// "setweather": fog end in metres and overcast, neither clamped; then the weather name.
void set_weather(double fog_end, double overcast);
// "settemperature": degrees Celsius.
void set_temperature(double temperature);

} // namespace simulation
