// map_object_hooks: the registered source of map markers.
#include "scene/map_object_hooks.h"

map_object_hooks &registered_map_object_hooks()
{
    static map_object_hooks hooks;
    return hooks;
}

gfx::vertex_list map_marker_vertices()
{
    auto const hook = registered_map_object_hooks().marker_vertices;
    return hook != nullptr ? hook() : gfx::vertex_list();
}
