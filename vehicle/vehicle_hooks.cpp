// vehicle_hooks: the registered answers of the subsystems above the vehicles.
#include "vehicle/vehicle_hooks.h"

vehicle_hooks &registered_vehicle_hooks()
{
    static vehicle_hooks hooks;
    return hooks;
}

bool vehicle_simulation_ready()
{
    auto const hook = registered_vehicle_hooks().simulation_ready;
    return hook == nullptr || hook();
}

TDynamicObject *vehicle_player_vehicle()
{
    auto const hook = registered_vehicle_hooks().player_vehicle;
    return hook != nullptr ? hook() : nullptr;
}
