// The radius query over the map objects (the AI trains are still to come).
#include "ui/map_query.h"

namespace map {

gfx::mesh_vertex obstacle::marker_vertex() const { return {}; }

gfx::mesh_vertex vehicle::marker_vertex() const { return {}; }

hit_set query(glm::vec3 /*point*/, float /*radius*/) { return {}; }

} // namespace map
