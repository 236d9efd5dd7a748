// The world teardown: every registry emptied in the order that keeps plain pointers between them valid.
#include "simulation/world_teardown.h"

#include "cab/cab_network_ids.h"
#include "cab/cab_registry.h"
#include "events/event_registry.h"
#include "events/script_hooks.h"
#include "resources/model_cache.h"
#include "scene/headlights.h"
#include "scene/isolated.h"
#include "scene/world_region.h"
#include "simulation/map_objects.h"
#include "simulation/node_group_registry.h"
#include "simulation/particle_registry.h"
#include "simulation/registries.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"

namespace simulation {

void destroy_world_state()
{
    // the region's cells point into every table below
    delete region;
    region = nullptr;

    sound_registry.clear();
    node_groups().clear();
    map::object_list.clear();
    // the sky's models go with the model cache below
    global_environment().release_models();
    vehicles().clear();
    player_cab = nullptr;
    cab_registry.clear();
    reset_cab_network_ids();
    traction_registry.clear();
    global_state().clear_memcell_copies();
    power_source_registry.clear();
    track_registry.clear();
    isolated_list.clear();
    particle_registry.clear();
    memcell_registry.clear();
    headlights.clear();
    model_registry.clear();
    event_registry.clear();
    // after the events: the script events call into the state
    script_close();
    // the instances above point at the shared models, and the models at the renderer's geometry
    model_cache::instance().clear();
}

} // namespace simulation
