// The global track, memory-cell and model tables.
#include "simulation/registries.h"

#include "events/memcell.h"
#include "vehicle/anim_model.h"

namespace simulation {

track_table track_registry;
memcell_table memcell_registry;
model_table model_registry;

} // namespace simulation
