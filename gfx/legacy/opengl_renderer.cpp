// The legacy renderer: construction, its interface operations, the not-ready frame and its registration.
#include "gfx/legacy/opengl_renderer.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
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

std::unique_ptr<gfx_renderer> make_opengl_renderer() { return std::make_unique<opengl_renderer>(); }

namespace {

[[maybe_unused]] bool const registered = renderer_registry::add("legacy", make_opengl_renderer);

constexpr int gl_rgba = GL_RGBA; // fixed-function GL decodes no sRGB: every legacy texture is plain RGBA

} // namespace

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
        legacy_gl::forget_bound_buffer();
        legacy_gl::forget_colour();
        gfx::global_transform_stacks().set_upload_hook({});
        opengl_texture::legacy_tex_envf = nullptr;
    }
}

bool opengl_renderer::Register_Viewport(extraviewport_config const &) {
    report_error("Gfx Renderer: extra viewports are not supported by the legacy renderer", log_types::generic);
    return false;
}

// Until the frame is built: the start-up clear colour with the mode's GUI on top.
bool opengl_renderer::Render_Frame() {
    auto const &settings = global_settings();
    glViewport(0, 0, settings.framebuffer_width, settings.framebuffer_height);
    glClearColor(0.2f, 0.4f, 0.33333334f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Setup_Units(true, false, false);
    // the GUI's OpenGL 2 back-end draws from client memory
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(diffuse_unit));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    global_application().draw_mode_gui();
    glPopClientAttrib();
    if (settings.usevbo) {
        legacy_gl::forget_bound_buffer();
    }
    legacy_gl::forget_colour();
    drawn_vehicles.clear();
    ++frame_stamp;
    return true;
}

void opengl_renderer::Present_Frame() {
    if (window != nullptr) {
        glfwSwapBuffers(window);
    }
    timing_text.clear();
    statistics_text.clear();
}

void opengl_renderer::Tick(double) {
    // no pick pass yet: every waiting caller hears "nothing"
    auto controls = std::move(control_pick_requests);
    control_pick_requests.clear();
    for (auto &callback : controls) {
        callback(nullptr, glm::vec2(0.f));
    }
    auto nodes = std::move(node_pick_requests);
    node_pick_requests.clear();
    for (auto &callback : nodes) {
        callback(nullptr);
    }
}

void opengl_renderer::Queue_Control_Pick(control_pick_callback callback) {
    control_pick_requests.push_back(std::move(callback));
}

void opengl_renderer::Queue_Node_Pick(node_pick_callback callback) { node_pick_requests.push_back(std::move(callback)); }

void opengl_renderer::Update_Lights() {
    for (auto const &light : lights) {
        glDisable(static_cast<GLenum>(light.id));
    }
}

gfx::geometry_ref opengl_renderer::Make_Geometry_Bank() {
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
    if (material < 0 || static_cast<std::size_t>(material) >= materials->materials.size()) {
        material = 0;
    }
    return materials->material(material);
}

void opengl_renderer::Use_Material(material_ref material, TSubModel const *, gfx::shape_lighting const *) {
    if (material < 0 || static_cast<std::size_t>(material) >= materials->materials.size()) {
        material = 0;
    }
    if (material == 0) {
        if (helper_unit >= 0) {
            opengl_texture::unbind_unit(helper_unit);
        }
        opengl_texture::unbind_unit(diffuse_unit);
        return;
    }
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
