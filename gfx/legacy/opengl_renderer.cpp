// The legacy renderer: construction, its interface operations and its registration.
#include "gfx/legacy/opengl_renderer.h"

#include <glad/gl.h>

#include "core/logs.h"
#include "core/settings.h"
#include "gfx/builtin_renderers.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/legacy/opengl_geometrybank.h"
#include "gfx/renderer_registry.h"
#include "gfx/transform_stacks.h"
#include "resources/material.h"
#include "resources/texture.h"

// Creates the legacy renderer and carries out its resource operations by passing them to three
// stores it owns: geometry banks, materials and textures. The factory is registered by name during
// static initialisation, and the constructor then makes just the stores. Geometry goes straight to
// the bank registry, while using a material looks up its record and binds the textures named there
// to the renderer's units. The destructor undoes GL and global state only if the renderer was
// started.
std::unique_ptr<gfx_renderer> make_opengl_renderer() { return std::make_unique<opengl_renderer>(); }

namespace {

// Exists for the side effect of its initialiser; nothing reads the value, but removing it removes
// the registration.
[[maybe_unused]] bool const registered = renderer_registry::add("legacy", make_opengl_renderer);

constexpr int gl_rgba = GL_RGBA; // fixed-function GL decodes no sRGB: every legacy texture is plain RGBA

} // namespace

// Members are initialised in declaration order, so the material cache receives this renderer while
// textures is still null; its constructor must not look up textures through it.
opengl_renderer::opengl_renderer()
    : banks(std::make_unique<gfx::bank_registry>()), materials(std::make_unique<material_cache>(*this)),
      textures(std::make_unique<texture_cache>()) {}

opengl_renderer::~opengl_renderer() {
    if (started) {
        Release_Helper_Buffers();
        Release_Framebuffers();
        textures->delete_all();
        // the banks go below; their buffers with them while the context is still current
        banks.reset();
        // GL may hand out deleted buffer names again, so a remembered binding could wrongly match
        // a new buffer.
        legacy_gl::forget_bound_buffer();
        legacy_gl::forget_colour();
        // The hook and the function pointer below live outside this object and would otherwise
        // outlast it.
        gfx::global_transform_stacks().set_upload_hook({});
        opengl_texture::legacy_tex_envf = nullptr;
    }
}

bool opengl_renderer::Register_Viewport(extraviewport_config const &) {
    report_error("Gfx Renderer: extra viewports are not supported by the legacy renderer", log_types::generic);
    return false;
}

gfx::geometry_ref opengl_renderer::Make_Geometry_Bank() {
    // Read on each call, so a changed setting affects new banks only, and both kinds can exist
    // side by side.
    if (global_settings().usevbo) {
        return banks->add_bank(std::make_unique<gfx::opengl_vbogeometrybank>());
    }
    return banks->add_bank(std::make_unique<gfx::opengl_dlgeometrybank>());
}

// Fixed-function lighting reads no tangents: chunks go to the registry as they are.
gfx::geometry_ref opengl_renderer::Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank, unsigned int type) {
    return banks->add_chunk(std::move(vertices), bank, type);
}

gfx::geometry_ref opengl_renderer::Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices,
                                                        gfx::geometry_ref bank, unsigned int type) {
    return banks->add_indexed_chunk(std::move(indices), std::move(vertices), bank, type);
}

bool opengl_renderer::Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int,
                                         std::size_t offset) {
    return banks->overwrite_chunk(vertices, chunk, offset);
}

bool opengl_renderer::Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int) {
    return banks->extend_chunk(vertices, chunk);
}

gfx::index_list const &opengl_renderer::Geometry_Indices(gfx::geometry_ref chunk) const {
    return banks->chunk_indices(chunk);
}

gfx::vertex_list const &opengl_renderer::Geometry_Vertices(gfx::geometry_ref chunk) const {
    return banks->chunk_vertices(chunk);
}

material_ref opengl_renderer::Lookup_Material(std::string const &name, bool load_now) {
    return materials->fetch(name, load_now);
}

opengl_material const &opengl_renderer::Material_Data(material_ref material) const {
    // Negative and too large references fall back to entry 0: with 40 materials, both -1 and 40
    // give 0.
    if (material < 0 || static_cast<std::size_t>(material) >= materials->materials.size()) {
        material = 0;
    }
    return materials->material(material);
}

void opengl_renderer::Use_Material(material_ref material, TSubModel const *, gfx::shape_lighting const *) {
    // Repeated here because Material_Data corrects only its own copy, and the test for 0 below
    // needs the corrected value.
    if (material < 0 || static_cast<std::size_t>(material) >= materials->materials.size()) {
        material = 0;
    }
    if (material == 0) {
        // A negative helper unit means there is none.
        if (helper_unit >= 0) {
            opengl_texture::unbind_unit(helper_unit);
        }
        opengl_texture::unbind_unit(diffuse_unit);
        return;
    }
    // A bad material is replaced by the invalid one, unless it is that one already or none is set
    // (0); then its own textures are bound.
    if (!Material_Data(material).is_good && material != invalid_material && invalid_material != 0) {
        material = invalid_material;
    }
    auto const &data = Material_Data(material);
    if (helper_unit >= 0) {
        textures->bind_to_unit(helper_unit, data.textures[1]);
    }
    textures->bind_to_unit(diffuse_unit, data.textures[0]);
}

texture_ref opengl_renderer::Lookup_Texture(std::string const &name, bool load_now, int) {
    return textures->fetch(name, load_now, gl_rgba);
}

void opengl_renderer::Use_Texture_On_Unit(int unit, texture_ref texture) { textures->bind_to_unit(unit, texture); }

opengl_texture &opengl_renderer::Texture_Data(texture_ref texture) { return *textures->texture(texture); }

opengl_texture const &opengl_renderer::Texture_Data(texture_ref texture) const { return *textures->texture(texture); }
