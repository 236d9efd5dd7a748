// The stand-in GL renderers' frame: a cleared framebuffer with the mode's GUI, then a swap.
#include "gfx/basic_gl_renderer.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "core/logs.h"
#include "core/settings.h"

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

bool basic_gl_renderer::Startup(GLFWwindow *main_window) {
    window = main_window;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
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
    glViewport(0, 0, settings.framebuffer_width, settings.framebuffer_height);
    glClearColor(basic_gl_clear_colour::red, basic_gl_clear_colour::green, basic_gl_clear_colour::blue, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    global_application().draw_mode_gui();
    return true;
}

void basic_gl_renderer::Present_Frame() {
    if (window != nullptr) {
        glfwSwapBuffers(window);
    }
}

bool basic_gl_renderer::Debug_Ui_Visible(std::optional<bool> visible) {
    if (visible) {
        debug_ui_visible = *visible;
    }
    return debug_ui_visible;
}
