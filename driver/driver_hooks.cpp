// driver_hooks: the registered answers of the subsystems above the automatic driver.
#include "driver/driver_hooks.h"

driver_hooks &registered_driver_hooks()
{
    static driver_hooks hooks;
    return hooks;
}

float driver_exchange_passengers(TDynamicObject *first, TTimetable const &timetable, int door_side)
{
    auto const hook = registered_driver_hooks().exchange_passengers;
    return hook != nullptr ? hook(first, timetable, door_side) : 0.f;
}
