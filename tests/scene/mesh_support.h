// Mesh tests: pieces with a "vis" block, a geometry bank of the null renderer and chunk access.
#pragma once

#include <string>

#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "tests/scene/track_support.h"

namespace mesh_test {

// "node -1 0 <name> track <kind> 0 <gauge> 0.15 25 20 0 flat <vis> <paths> endtrack".
inline std::string piece(std::string const &name, std::string const &kind, std::string const &gauge,
                         std::string const &vis, std::string const &paths)
{
    return track_test::track_node(name, kind + " 0 " + gauge + " 0.15 25 20 0 flat " + vis + " " + paths);
}

// One path of fifteen numbers: a straight line between two points, no roll.
inline std::string line(std::string const &from, std::string const &to)
{
    return from + " 0 0 0 0 0 0 0 " + to + " 0 0 ";
}

inline gfx::vertex_list const &vertices(gfx::geometry_ref chunk) { return global_renderer()->Geometry_Vertices(chunk); }

inline gfx::geometry_ref new_bank() { return global_renderer()->Make_Geometry_Bank(); }

// The null renderer hands out materials without a file; tests give them a "size:" here.
inline void set_texture_size(material_ref material, float length)
{
    const_cast<opengl_material &>(global_renderer()->Material_Data(material)).size.y = length;
}

} // namespace mesh_test
