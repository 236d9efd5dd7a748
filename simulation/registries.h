// The simulation's global name-indexed tables of track pieces, memory cells and placed models.
#pragma once

#include "events/memcell.h"
#include "scene/named_registry.h"
#include "scene/track_registry.h"
#include "vehicle/anim_model.h"

namespace simulation {

using memcell_table = named_registry<TMemCell>;
using model_table = named_registry<TAnimModel>;

extern track_table track_registry;
extern memcell_table memcell_registry;
extern model_table model_registry;

} // namespace simulation

// wires: the overhead-wire spans and the traction power sources by name.
#include "scene/traction.h"
#include "scene/traction_power_source.h"

namespace simulation {
extern traction_table traction_registry;
extern power_source_table power_source_registry;
} // namespace simulation
