// map_object_hooks: the map objects' marker vertices, which the simulation registers for the region.
#pragma once

#include "gfx/mesh_vertex.h"

struct map_object_hooks {
    // One marker vertex per map object, in list order.
    gfx::vertex_list (*marker_vertices)() = nullptr;
};

map_object_hooks &registered_map_object_hooks();

// The registered hook's vertices; none while nothing is registered.
gfx::vertex_list map_marker_vertices();
