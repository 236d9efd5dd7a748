// The renderer that draws nothing, and its registration as "null".
#include "gfx/null_renderer.h"

#include "gfx/geometry_forwarding.h"

#include <stdexcept>

#include "gfx/builtin_renderers.h"
#include "gfx/renderer_registry.h"
#include "resources/material.h"

// Supplies a renderer that keeps geometry and material names in memory and draws nothing. The
// factory is registered under "null" when the program's static objects are set up. Geometry calls
// pass to the bank registry, and materials go into a list addressed by number, while texture and
// program calls throw.
std::unique_ptr<gfx_renderer> make_null_renderer() { return std::make_unique<null_renderer>(); }

namespace {

// The value is not used; its initialiser runs the registration.
[[maybe_unused]] bool const registered = renderer_registry::add("null", make_null_renderer);

} // namespace

// Both are defined here, where resources/material.h is included, because the deque member needs
// the full opengl_material to create and destroy its elements.
null_renderer::null_renderer() = default;
null_renderer::~null_renderer() = default;

gfx::geometry_ref null_renderer::Make_Geometry_Bank() {
    return geometry.add_bank(std::make_unique<null_geometrybank>());
}

gfx::geometry_ref null_renderer::Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank, unsigned int type) {
    return gfx::add_geometry(geometry, std::move(vertices), bank, type);
}

gfx::geometry_ref null_renderer::Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices,
                                                      gfx::geometry_ref bank, unsigned int type) {
    return geometry.add_indexed_chunk(std::move(indices), std::move(vertices), bank, type);
}

bool null_renderer::Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type,
                                       std::size_t offset) {
    return gfx::overwrite_geometry(geometry, std::move(vertices), chunk, type, offset);
}

bool null_renderer::Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type) {
    return gfx::extend_geometry(geometry, std::move(vertices), chunk, type);
}

gfx::index_list const &null_renderer::Geometry_Indices(gfx::geometry_ref chunk) const {
    return geometry.chunk_indices(chunk);
}

gfx::vertex_list const &null_renderer::Geometry_Vertices(gfx::geometry_ref chunk) const {
    return geometry.chunk_vertices(chunk);
}

material_ref null_renderer::Lookup_Material(std::string const &name, bool) {
    auto &material = materials.emplace_back(this);
    material.name = name;
    // The size after adding serves as the handle, so the first material is 1. Looking up the same
    // name twice gives two materials.
    return static_cast<material_ref>(materials.size());
}

opengl_material const &null_renderer::Material_Data(material_ref material) const {
    // Testing for less than 1 first keeps a zero or negative handle from turning into a huge
    // unsigned number.
    if (material < 1 || static_cast<std::size_t>(material) > materials.size()) {
        throw std::out_of_range("null_renderer::Material_Data: no material " + std::to_string(material));
    }
    return materials[static_cast<std::size_t>(material) - 1];
}

std::shared_ptr<gl::program> null_renderer::Lookup_Material_Program(std::string const &) {
    // The exception reaches the caller, so code that may run with this renderer must not count on
    // programs or textures.
    throw std::runtime_error("not impl");
}

texture_ref null_renderer::Lookup_Texture(std::string const &, bool, int) { throw std::runtime_error("not impl"); }

opengl_texture &null_renderer::Texture_Data(texture_ref) { throw std::runtime_error("not impl"); }

opengl_texture const &null_renderer::Texture_Data(texture_ref) const { throw std::runtime_error("not impl"); }

void null_renderer::Require_Textures() const { throw std::runtime_error("not impl"); }
