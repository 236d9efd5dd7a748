// Season and weather names of the scene environment.
#include "simulation/scene_environment.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/settings.h"

namespace {

struct season_limit {
    int last_day;
    std::string_view name;
};

constexpr std::array<season_limit, 5> season_table{{
    {65, "winter:"}, {158, "spring:"}, {252, "summer:"}, {341, "autumn:"}, {366, "winter:"}}};

} // namespace

void scene_environment::set_season(int day_of_year) {
    int const day = std::clamp(day_of_year, 1, 366);
    auto const season = std::find_if(season_table.begin(), season_table.end(),
                                     [day](season_limit const &limit) { return limit.last_day >= day; });
    global_settings().season = std::string(season->name);
    set_weather_name();
}

void scene_environment::set_weather_name() {
    auto &settings = global_settings();
    float const overcast = settings.overcast;
    if (overcast <= 0.1f) {
        settings.weather = "clear:";
    } else if (overcast <= 0.5f) {
        settings.weather = "scattered:";
    } else if (overcast <= 0.9f) {
        settings.weather = "broken:";
    } else if (overcast <= 1.0f) {
        settings.weather = "overcast:";
    } else {
        settings.weather = settings.season == "winter:" ? "snow:" : "rain:";
    }
}

scene_environment &global_environment() {
    static scene_environment environment;
    return environment;
}
