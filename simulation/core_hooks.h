// simulation::register_core_hooks: the season and node-group hooks the simulation hands the core.
#pragma once

namespace simulation {

// "movelight" and a settings file's start name the season; ".inc" files open and close node groups.
void register_core_hooks();

} // namespace simulation
