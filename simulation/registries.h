// The simulation's global name-indexed tables of track pieces, memory cells, placed models and scenery sounds.
#pragma once

#include "audio/sound_source.h"
#include "events/memcell.h"
#include "scene/named_registry.h"
#include "scene/track_registry.h"
#include "vehicle/anim_model.h"

namespace simulation {

using model_table = named_registry<TAnimModel>;
using sound_table = named_registry<sound_source>;

extern track_table track_registry;
extern memcell_table memcell_registry;
extern model_table model_registry;
extern sound_table sound_registry; // the scenery's sound nodes

} // namespace simulation

// wires: the overhead-wire spans and the traction power sources by name.
#include "scene/traction.h"
#include "scene/traction_power_source.h"

namespace simulation {
extern traction_table traction_registry;
extern power_source_table power_source_registry;
} // namespace simulation
