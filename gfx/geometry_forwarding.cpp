// Geometry operations shared by the renderers.
#include "gfx/geometry_forwarding.h"

#include <utility>

namespace gfx {

// Each operation takes its vertex list by value, runs compute_tangents on that copy for the given
// primitive type and then hands it to the bank registry, so a caller that passes a named list
// keeps its own unchanged.
geometry_ref add_geometry(bank_registry &banks, vertex_list vertices, geometry_ref bank, unsigned int type) {
    compute_tangents(vertices, {}, type);
    // Adding gives the list itself away; overwriting and extending only pass it on.
    return banks.add_chunk(std::move(vertices), bank, type);
}

bool overwrite_geometry(bank_registry &banks, vertex_list vertices, geometry_ref chunk, unsigned int type,
                        std::size_t offset) {
    compute_tangents(vertices, {}, type);
    return banks.overwrite_chunk(vertices, chunk, offset);
}

bool extend_geometry(bank_registry &banks, vertex_list vertices, geometry_ref chunk, unsigned int type) {
    compute_tangents(vertices, {}, type);
    return banks.extend_chunk(vertices, chunk);
}

} // namespace gfx
