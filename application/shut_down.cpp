// Shut-down: modes, Python, renderer, network, scene, GUI, windows, GLFW, then "execonexit".
#include <cstdlib>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "application/application.h"
#include "application/application_mode.h"
#include "application/screenshot.h"
#include "application/ui_layer.h"
#include "audio/openal_renderer.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "network/coordinator.h"
#include "scene/world_region.h"
#include "scripting/python_render_queue.h"
#include "simulation/world_teardown.h"

void sim_application::shut_down() {
    for (auto &mode : modes) {
        mode.reset();
    }
    modes_stack.clear();
    // before the renderer, whose textures the worker may be uploading into, and before the windows,
    // one of which holds the worker's context
    python_queue_->stop();
    if (auto &renderer = global_renderer()) {
        renderer->Shutdown_Vr();
        // while the GL context is still current, so no exit-time destructor touches GL
        renderer.reset();
    }
    network_.reset();
    delete simulation::region;
    simulation::region = nullptr;
    // in one fixed order, never by static destruction across files
    simulation::destroy_world_state();
    // after every sound of the world is gone, so none reaches a closed device
    global_audio().shut_down();
    ui_layer::close_gui();
    for (auto *window : windows_) {
        glfwDestroyWindow(window);
    }
    windows_.clear();
    // a screenshot taken just before quitting is still written
    wait_for_screenshot_writers();
    glfwTerminate();
    auto const &command = global_settings().execonexit;
    if (!command.empty()) {
        // the settings file alone can set it: scenarios may not
        [[maybe_unused]] int const status = std::system(command.c_str());
    }
}
