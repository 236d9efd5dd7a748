// The exit-time teardown of everything the simulation state owns, in one fixed order.
#pragma once

namespace simulation {

// Empties every registry and list of the world: sounds, node groups, environment, vehicles, cabs,
// wires, the internal cell copies, power sources, tracks, particles, memory cells, scripts,
// head-lights, model instances, the events, whose pointers the others hold, and last the model
// cache's shared models. The region must be gone already. The registries stay usable, so a load
// may follow.
void destroy_world_state();

} // namespace simulation
