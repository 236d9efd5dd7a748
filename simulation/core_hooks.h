// simulation::register_core_hooks: the season, node-group, map-marker, vehicle and driver hooks the simulation hands the lower subsystems.
#pragma once

namespace simulation {

// "movelight" and a settings file's start name the season; ".inc" files open and close node groups;
// the region reads the map objects' markers; the vehicles learn whether the scenario is ready and which vehicle the player drives.
void register_core_hooks();

} // namespace simulation
