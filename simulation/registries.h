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
