// The stand-in GL renderers' frame: a cleared framebuffer with the mode's GUI, then a swap.
#include "gfx/basic_gl_renderer.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/logs.h"
#include "core/settings.h"
#include "gfx/geometry_bank.h"
#include "gfx/geometry_forwarding.h"
#include "gfx/null_renderer.h"
#include "resources/material.h"
#include "resources/texture.h"

// Runs a frame that is only a clear and the application's GUI, and hands geometry calls on to a
// bank registry. Startup comes first and needs a current GL context: it stores the window that
// Present_Frame swaps and fits the texture-size settings to the driver. Those settings are only
// ever lowered here: with a limit of 8192, 16384 becomes 8192 and 4096 stays. Material and texture
// queries answer with two placeholder objects made in the constructor.
void apply_max_texture_size(int driver_limit) {
    auto &settings = global_settings();
    if (settings.maxtexturesize > driver_limit) {
        settings.maxtexturesize = driver_limit;
    }
    if (settings.maxcabtexturesize > driver_limit) {
        settings.maxcabtexturesize = driver_limit;
    }
    settings.current_max_texture_size = settings.maxtexturesize;
}

// Members are built in the order the class declares them, so the registry and the empty texture
// exist when the material receives this pointer, while the renderer itself is still under
// construction.
basic_gl_renderer::basic_gl_renderer()
    : geometry(std::make_unique<gfx::bank_registry>()), empty_texture(make_opengl_texture()),
      default_material(std::make_unique<opengl_material>(this)) {}

// Defined here because the header only forward-declares the bank registry, and deleting it through
// unique_ptr needs the full type.
basic_gl_renderer::~basic_gl_renderer() = default;

bool basic_gl_renderer::Startup(GLFWwindow *main_window) {
    window = main_window;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The limit stays 0 if the query fails; the configured sizes are then left alone.
    if (limit > 0) {
        apply_max_texture_size(limit);
    }
    // screenshots read rows of any width
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL ES encodes writes to an sRGB framebuffer unless told not to; desktop GL does not
    // by default. The same clear colour then shows alike in both.
    if (global_settings().gfx_usegles && GLAD_GL_EXT_sRGB_write_control) {
        glDisable(GL_FRAMEBUFFER_SRGB);
    }
    return true;
}

bool basic_gl_renderer::Register_Viewport(extraviewport_config const &) {
    write_log("Gfx Renderer: extra viewports are not supported yet");
    return true;
}

bool basic_gl_renderer::Render_Frame() {
    auto const &settings = global_settings();
    // Read from the settings every frame, so a new framebuffer size takes effect with the next
    // one.
    glViewport(0, 0, settings.framebuffer_width, settings.framebuffer_height);
    glClearColor(basic_gl_clear_colour::red, basic_gl_clear_colour::green, basic_gl_clear_colour::blue, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Drawn after the clear, which would otherwise wipe it.
    global_application().draw_mode_gui();
    return true;
}

void basic_gl_renderer::Present_Frame() {
    // Does nothing until Startup has stored a window.
    if (window != nullptr) {
        glfwSwapBuffers(window);
    }
}

// An empty optional only asks; a value is stored first and then returned.
bool basic_gl_renderer::Debug_Ui_Visible(std::optional<bool> visible) {
    if (visible) {
        debug_ui_visible = *visible;
    }
    return debug_ui_visible;
}

gfx::geometry_ref basic_gl_renderer::Make_Geometry_Bank() {
    return geometry->add_bank(std::make_unique<null_geometrybank>());
}

gfx::geometry_ref basic_gl_renderer::Add_Geometry(gfx::vertex_list vertices, gfx::geometry_ref bank,
                                                  unsigned int type) {
    return gfx::add_geometry(*geometry, std::move(vertices), bank, type);
}

gfx::geometry_ref basic_gl_renderer::Add_Indexed_Geometry(gfx::index_list indices, gfx::vertex_list vertices,
                                                          gfx::geometry_ref bank, unsigned int type) {
    return geometry->add_indexed_chunk(std::move(indices), std::move(vertices), bank, type);
}

bool basic_gl_renderer::Overwrite_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type,
                                           std::size_t offset) {
    return gfx::overwrite_geometry(*geometry, std::move(vertices), chunk, type, offset);
}

bool basic_gl_renderer::Extend_Geometry(gfx::vertex_list vertices, gfx::geometry_ref chunk, unsigned int type) {
    return gfx::extend_geometry(*geometry, std::move(vertices), chunk, type);
}

gfx::index_list const &basic_gl_renderer::Geometry_Indices(gfx::geometry_ref chunk) const {
    return geometry->chunk_indices(chunk);
}

gfx::vertex_list const &basic_gl_renderer::Geometry_Vertices(gfx::geometry_ref chunk) const {
    return geometry->chunk_vertices(chunk);
}

opengl_material const &basic_gl_renderer::Material_Data(material_ref) const { return *default_material; }

// The reference is ignored, so a change made through one returned texture shows for all of them.
opengl_texture &basic_gl_renderer::Texture_Data(texture_ref) { return *empty_texture; }

opengl_texture const &basic_gl_renderer::Texture_Data(texture_ref) const { return *empty_texture; }
