// The scene region stand-in and the global pointer to the current one.
#include "scene/world_region.h"

namespace scene {

world_region::~world_region() = default;

} // namespace scene

namespace simulation {

scene::world_region *region = nullptr;

} // namespace simulation
