// The time and environment panel's fields and their commands.
#include "ui/time_panel.h"

#include <utility>

#include <glm/vec3.hpp>
#include <imgui.h>

#include "core/command_bus.h"
#include "core/command_ids.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "core/translation.h"

namespace ui {

namespace {

// The sliders work on the panel's own copies of the time and weather. Opening fills these copies
// from the scenario clock and the settings, and moving a slider changes nothing outside the panel.
// Only the button sends them on, as three commands through the command bus.
char const *translated(char const *text) { return global_translation_table().lookup_cstr(text); }

void post(command_id command, double param1, double param2) {
    glm::vec3 location{0.f};
    global_command_bus().post(command, param1, param2, command_action::press, 0, location);
}

} // namespace

time_panel::time_panel(std::string name, bool is_open) : ui_panel(std::move(name), is_open) {
    size = {450, -1}; // the height follows the contents
}

void time_panel::open() {
    auto const &settings = global_settings();
    // Seconds are dropped: 13:30:45 becomes 13.5.
    time = static_cast<float>(scenario_clock::hour) + static_cast<float>(scenario_clock::minute) / 60.f;
    day = scenario_clock::day_of_year;
    visibility = settings.fog_end;
    overcast = settings.overcast;
    temperature = settings.scenario_weather_temperature;
    is_open = true;
}

void time_panel::draw_contents() {
    ImGui::SliderFloat(translated("Time"), &time, 0.f, 24.f, "%.1f");
    ImGui::SliderInt(translated("Day in year"), &day, 1, 365, "%d");
    ImGui::SliderFloat(translated("Visibility"), &visibility, 50.f, 3000.f, "%.0f");
    ImGui::SliderFloat(translated("Overcast and precipitation"), &overcast, 0.f, 2.f, "%.1f");
    ImGui::SliderFloat(translated("Temperature"), &temperature, -20.f, 40.f, "%.0f");
    // ImGui reports the button as pressed for one frame per click, so a click posts each command
    // once. All three go out even if only one field was edited; a time of 13.5 is sent as 810
    // minutes.
    if (ImGui::Button(translated("Apply"))) {
        // minutes since midnight
        post(commands::setdatetime, day, static_cast<double>(time) * 60.0);
        post(commands::setweather, visibility, overcast);
        post(commands::settemperature, temperature, 0.0);
    }
}

} // namespace ui
