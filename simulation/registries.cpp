// The global track, memory-cell, model and sound tables.
#include "simulation/registries.h"

#include "events/memcell.h"
#include "vehicle/anim_model.h"

namespace simulation {

track_table track_registry;
memcell_table memcell_registry;
model_table model_registry;
sound_table sound_registry;

} // namespace simulation
