// vehicle_hooks: the registered answers of the subsystems above the vehicles.
#include "vehicle/vehicle_hooks.h"

// Keeps one hook table, made on first use, that the query functions read afresh on every call; a
// subsystem can therefore register late, and until then callers get the default answer instead of
// a null call.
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

void vehicle_show_subtitle(std::string const &text, float start, float end, int kind)
{
    if (auto const hook = registered_vehicle_hooks().show_subtitle; hook != nullptr) {
        hook(text, start, end, kind);
    }
}
