// vehicle_hooks: what the vehicles ask of the subsystems above them, handed in at start-up.
#pragma once

#include <string>

class TDynamicObject;

// Each subsystem fills its own member at start-up; an empty member answers as noted.
struct vehicle_hooks {
    // False while a scenario still loads; true without a hook.
    bool (*simulation_ready)() = nullptr;
    // The vehicle the player drives; null without a hook.
    TDynamicObject *(*player_vehicle)() = nullptr;
    // A line for the player's subtitles, shown from start to end seconds; dropped without a hook.
    void (*show_subtitle)(std::string const &text, float start, float end, int kind) = nullptr;
};

vehicle_hooks &registered_vehicle_hooks();

bool vehicle_simulation_ready();
TDynamicObject *vehicle_player_vehicle();
void vehicle_show_subtitle(std::string const &text, float start, float end, int kind);
