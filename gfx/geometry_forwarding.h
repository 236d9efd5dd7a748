// The renderers' geometry operations over their bank registry: tangents first where the interface computes them.
#pragma once

#include <cstddef>

#include "gfx/geometry_bank.h"

namespace gfx {

geometry_ref add_geometry(bank_registry &banks, vertex_list vertices, geometry_ref bank, unsigned int type);
bool overwrite_geometry(bank_registry &banks, vertex_list vertices, geometry_ref chunk, unsigned int type,
                        std::size_t offset);
bool extend_geometry(bank_registry &banks, vertex_list vertices, geometry_ref chunk, unsigned int type);

} // namespace gfx
