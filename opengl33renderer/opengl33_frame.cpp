// Stand-in frame until the world passes exist: every viewport cleared, the GUI on the main one; pick passes that draw nothing.
#include "opengl33renderer/opengl33_renderer.h"

#include <glad/gl.h>

#include "application/application.h"
#include "cab/driver_cab.h"
#include "gl/buffer.h"
#include "gl/framebuffer.h"
#include "gl/program.h"
#include "gl/vao.h"
#include "simulation/state_controller.h"

namespace {

constexpr int pick_target_size = 1024;

} // namespace

bool opengl33_renderer::Render_Frame() {
    for (auto &viewport : viewports) {
        current_viewport = viewport.get();
        Switch_Context(viewport->window);
        gl::framebuffer::unbind();
        glViewport(0, 0, viewport->width, viewport->height);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (viewport->main) {
            gl::vao::unbind();
            gl::buffer::unbind_all();
            gl::program::unbind();
            Draw_Debug_Windows();
            global_application().draw_mode_gui();
        }
    }
    Switch_Context(main_window);
    gl::vao::unbind();
    gl::buffer::unbind_all();
    gl::framebuffer::unbind();
    current_viewport = viewports.empty() ? nullptr : viewports.front().get();
    ++frame_counter;
    return true;
}

void opengl33_renderer::Prepare_Pass(viewport_config &, pass_config &config, rendermode mode) {
    config.draw_mode = mode;
    current_mode = mode;
}

void opengl33_renderer::Draw_Viewport_Pass(viewport_config &viewport, rendermode mode) {
    Prepare_Pass(viewport, current_pass, mode);
    if (mode != rendermode::pickcontrols && mode != rendermode::pickscenery) {
        return;
    }
    if (!simulation::is_ready || (mode == rendermode::pickcontrols && simulation::player_cab == nullptr)) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, pick_target_size, pick_target_size);
    targets.pick_fb->clear_buffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (mode == rendermode::pickcontrols) {
        picked_controls.clear();
        picked_surfaces.clear();
    } else {
        picked_nodes.clear();
    }
    gl::framebuffer::unbind();
}
