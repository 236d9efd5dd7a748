// The simulation's hooks into the settings reader, the tokenizer, the region, the vehicles and the automatic driver.
#include "simulation/core_hooks.h"

#include "cab/driver_cab.h"
#include "core/parser_hooks.h"
#include "core/settings_hooks.h"
#include "driver/driver_hooks.h"
#include "scene/map_object_hooks.h"
#include "simulation/map_objects.h"
#include "simulation/node_group_registry.h"
#include "simulation/passenger_exchange.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "vehicle/vehicle_hooks.h"

namespace simulation {

// Fills the hook tables of the lower subsystems with functions of the simulation, so that those
// subsystems can call it through the tables. Nothing is run here except the registration itself,
// and calling it again just stores the same functions.
void register_core_hooks() {
    registered_settings_hooks().season_day = [](int day_of_year) { global_environment().set_season(day_of_year); };
    // Both callbacks are assigned as one record, so an opened file always has its matching close.
    registered_inc_file_hooks() = {
        .opened = [] { node_groups().open_group(); },
        .closed = [] { node_groups().close_group(); },
    };
    auto &vehicles = registered_vehicle_hooks();
    // The flag is read at each call, so later changes to it are seen.
    vehicles.simulation_ready = [] { return is_ready; };
    vehicles.player_vehicle = [] { return player_vehicle(); };
    registered_driver_hooks().exchange_passengers = exchange_passengers;
    registered_map_object_hooks().marker_vertices = map::marker_vertices;
}

} // namespace simulation
