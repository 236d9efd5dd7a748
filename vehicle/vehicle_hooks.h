// vehicle_hooks: what the vehicles ask of the subsystems above them, handed in at start-up.
#pragma once

class TDynamicObject;

// Each subsystem fills its own member at start-up; an empty member answers as noted.
struct vehicle_hooks {
    // False while a scenario still loads; true without a hook.
    bool (*simulation_ready)() = nullptr;
    // The vehicle the player drives; null without a hook.
    TDynamicObject *(*player_vehicle)() = nullptr;
};

vehicle_hooks &registered_vehicle_hooks();

bool vehicle_simulation_ready();
TDynamicObject *vehicle_player_vehicle();
