// driver_hooks: what the automatic driver asks of the subsystems above it, handed in at start-up.
#pragma once

class TDynamicObject;
class TTimetable;

// Each subsystem fills its own member at start-up; an empty member answers as noted.
struct driver_hooks {
    // Seconds the passenger exchange at the current stop takes; 0 without a hook.
    float (*exchange_passengers)(TDynamicObject *first, TTimetable const &timetable, int door_side) = nullptr;
};

driver_hooks &registered_driver_hooks();

float driver_exchange_passengers(TDynamicObject *first, TTimetable const &timetable, int door_side);
