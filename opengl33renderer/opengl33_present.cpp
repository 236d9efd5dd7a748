// Frame presentation, the timing and statistics texts and the renderer's tick.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <sstream>

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "core/settings.h"
#include "core/timer.h"
#include "core/utilities.h"
#include "gfx/geometry_bank.h"
#include "gfx/vr_interface.h"
#include "gl/buffer.h"
#include "gl/vao.h"
#include "simulation/state_controller.h"

namespace opengl33 {

namespace {

// Bounds the loop in Read_Gl_Errors, so a context that keeps reporting errors cannot hang the
// tick.
constexpr int gl_error_limit = 32;

// Clamps before the cast, since a larger count would not fit an int: 3000000000 is shown as
// 2147483647.
std::string counted_field(std::uint64_t value) { return to_string_int_width(static_cast<int>(std::min<std::uint64_t>(value, 0x7FFFFFFF)), 7); }

// Entry 0 holds the colour pass and entries 1 to 3 the shadow cascades, which are summed. Counts
// of 120, 30, 20 and 10 read as 120 + 60 = 180.
std::string statistics_line(char const *label, std::uint32_t draw_statistics::*counter,
                            std::array<draw_statistics, 4> const &statistics) {
    std::uint64_t const colour = statistics[0].*counter;
    std::uint64_t const cascades = statistics[1].*counter + statistics[2].*counter + statistics[3].*counter;
    return label + counted_field(colour) + " +" + counted_field(cascades) + " =" + counted_field(colour + cascades) +
           "\n";
}

// Leaves out the line end, which the caller adds where another line follows.
std::string colour_only_line(char const *label, std::uint32_t draw_statistics::*counter,
                             std::array<draw_statistics, 4> const &statistics) {
    return label + counted_field(statistics[0].*counter);
}

} // namespace

// Gives the number with its name, such as "1280 (GL_INVALID_ENUM)". A code outside the list keeps
// its number and gets empty brackets, as in "1283 ()".
std::string gl_error_text(std::uint32_t code) {
    char const *name = "";
    switch (code) {
    case GL_INVALID_ENUM:
        name = "GL_INVALID_ENUM";
        break;
    case GL_INVALID_VALUE:
        name = "GL_INVALID_VALUE";
        break;
    case GL_INVALID_OPERATION:
        name = "GL_INVALID_OPERATION";
        break;
    case GL_OUT_OF_MEMORY:
        name = "GL_OUT_OF_MEMORY";
        break;
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        name = "GL_INVALID_FRAMEBUFFER_OPERATION";
        break;
    default:
        break;
    }
    return std::to_string(code) + " (" + name + ")";
}

// Moves the factor by at most one step per call in normal running. A nonzero targetfps takes
// priority and steers by that rate alone; otherwise fps is compared with fpsaverage, and an
// average of 0 switches the adaptation off.
float adapted_draw_range(float factor, float fps, float targetfps, float fpsaverage, float fpsdeviation,
                         float factor_max) {
    constexpr float step = 0.05f;
    if (targetfps != 0.f) {
        // Reaching the target exactly already counts as fast enough. At 50 fps with a target of 60
        // a factor of 1.0 drops to 0.95, and repeated calls stop at 0.5.
        return targetfps - fps > 0.f ? std::max(factor - step, 0.5f) : std::min(factor + step, factor_max);
    }
    if (fpsaverage == 0.f) {
        return factor;
    }
    // Within the deviation nothing changes, which keeps the factor from swinging: 57 fps against
    // an average of 60 with a deviation of 5 leaves it alone.
    auto const difference = fps - fpsaverage;
    if (difference < -fpsdeviation) {
        // also lifts a factor below 1.0
        return std::min(std::max(factor - step, 1.f), factor_max);
    }
    if (difference > fpsdeviation) {
        // Growth in this mode ends at 3 or at factor_max, whichever is smaller.
        return std::min({factor + step, 3.f, factor_max});
    }
    return factor;
}

std::string timing_text(timing_inputs const &inputs) {
    // The user interface time is listed separately and is not part of the total. Colour 8, swap
    // 1.5 and shadows 2.5 give 12.00 ms, or 9.50 ms with shadows disabled.
    auto const total = inputs.colour + inputs.swap + (inputs.shadows_enabled ? inputs.shadows : 0.f);
    std::string text = "cpu frame total: " + to_string_fixed(total, 2) + " ms\n";
    text += " color: " + to_string_fixed(inputs.colour, 2) + " ms (" + std::to_string(inputs.sections) + " sectors)\n";
    if (inputs.shadows_enabled) {
        text += " shadows: " + to_string_fixed(inputs.shadows, 2) + " ms\n";
    }
    text += " swap: " + to_string_fixed(inputs.swap, 2) + " ms\n";
    if (!inputs.gles && inputs.gpu_time != 0) {
        // The integer division drops everything below a microsecond before the conversion to
        // milliseconds, so 16666789 ns is shown as 16.666 ms.
        text += "gpu frame total: " + to_string_fixed(static_cast<double>(inputs.gpu_time / 1000) / 1000.0, 3) + " ms\n";
    }
    text += "uilayer: " + to_string_fixed(inputs.gui, 2) + " ms\n";
    return text;
}

std::string statistics_text(std::uint64_t triangles, std::array<draw_statistics, 4> const &statistics) {
    std::string text = "triangles: " + counted_field(triangles) + "\n";
    text += statistics_line("vehicles:  ", &draw_statistics::vehicles, statistics);
    text += statistics_line("models:    ", &draw_statistics::models, statistics);
    text += statistics_line("drawcalls: ", &draw_statistics::drawcalls, statistics);
    text += statistics_line(" submodels:", &draw_statistics::submodels, statistics);
    text += statistics_line(" paths:    ", &draw_statistics::paths, statistics);
    text += statistics_line(" shapes:   ", &draw_statistics::shapes, statistics);
    text += colour_only_line(" traction: ", &draw_statistics::traction, statistics) + "\n";
    text += colour_only_line(" lines:    ", &draw_statistics::lines, statistics) + "\n";
    text += colour_only_line("particles: ", &draw_statistics::particles, statistics);
    return text;
}

} // namespace opengl33

// The stopwatch spans the buffer swaps and the hand-off to the headset. It is finished before
// Update_Texts, which reads the swap average.
void opengl33_renderer::Present_Frame() {
    auto &swap = stopwatch_table()[stopwatch::gfx_swap];
    swap.start = interval_timer::now();
    for (auto const &viewport : viewports) {
        // Viewports without a window of their own have nothing to swap.
        if (viewport->window != nullptr && viewport->real_window) {
            glfwSwapBuffers(viewport->window);
        }
    }
    if (vr) {
        vr->hand_off_frame();
    }
    float swap_ms = 0.f;
    swap.finish(swap_ms);
    Update_Texts();
}

// Stored averages are twenty times the millisecond value, hence the division by 20: 320 stands for
// 16 ms.
void opengl33_renderer::Update_Texts() {
    auto const &settings = global_settings();
    auto const &table = stopwatch_table();
    opengl33::timing_inputs inputs;
    inputs.colour = table[stopwatch::gfx_color].average / 20.f;
    inputs.shadows = table[stopwatch::gfx_shadows].average / 20.f;
    inputs.swap = table[stopwatch::gfx_swap].average / 20.f;
    inputs.gui = table[stopwatch::gfx_gui].average / 20.f;
    inputs.sections = collected_sections;
    inputs.shadows_enabled = settings.gfx_shadowmap_enabled;
    inputs.gles = settings.gfx_usegles;
    inputs.gpu_time = gpu_frame_time;
    // The namespace has to be spelled out, because the member of the same name hides the function;
    // the same goes for statistics_text below.
    timing_text = opengl33::timing_text(inputs);
    if (debug_mode) {
        timing_text += textures->memory_report();
    }
    statistics_text = opengl33::statistics_text(banks->primitive_count, frame_statistics);
}

// Picks are resolved on each call, the slower upkeep at most once per second. One frame of five
// seconds still triggers a single run.
void opengl33_renderer::Tick(double real_delta) {
    // The vertex array goes first: the index buffer binding is part of its state, so clearing
    // buffer bindings while it is bound could detach its index buffer.
    gl::vao::unbind();
    gl::buffer::unbind_all();
    Resolve_Control_Pick();
    Resolve_Node_Pick();
    second_accumulator += real_delta;
    if (second_accumulator < 1.0) {
        return;
    }
    // the surplus is dropped
    second_accumulator = 0.0;
    Tick_Once_A_Second();
}

void opengl33_renderer::Tick_Once_A_Second() {
    auto &settings = global_settings();
    auto const average = stopwatch_table()[stopwatch::mainloop_total].average;
    // An average of 0 would divide by zero, so the previous frame rate is kept until there is a
    // measurement.
    if (average > 0.f) {
        frames_per_second = 1000.f / (average / 20.f);
    }
    // The result is written back to the settings and is the input of the next run, so the range
    // drifts by small steps over several seconds.
    settings.draw_range_factor =
        opengl33::adapted_draw_range(settings.draw_range_factor, frames_per_second, settings.targetfps,
                                     settings.fpsaverage, settings.fpsdeviation, settings.gfx_drawrange_factor_max);
    // honours "Update Item Materials" and only remembers on its first call
    variant_watch.check(*materials, settings);
    // Before the simulation is ready nothing is swept, so resources loaded ahead of their first
    // use are not dropped.
    if (settings.gfx_resource_sweep && simulation::is_ready) {
        banks->sweep_idle();
        textures->sweep_unused();
    }
    if (settings.mouse_control_active) {
        if (!free_fly) {
            // The callback is empty because the pick is wanted for its side effect: resolving it
            // refreshes last_picked_control, and the scenery pick below does the same for
            // last_picked_node. Both are handled from the next tick on, as this tick has already
            // resolved its picks.
            Queue_Control_Pick([](TSubModel const *, glm::vec2) {});
        }
        if (debug_mode && free_fly) {
            Queue_Node_Pick([](scene::basic_node *) {});
        }
    }
    Read_Gl_Errors();
}

// Each glGetError call returns and clears one recorded error, so the loop drains them. The last
// one read stays in the settings, and a run without errors leaves the older text there.
void opengl33_renderer::Read_Gl_Errors() {
    for (int read = 0; read < opengl33::gl_error_limit; ++read) {
        auto const error = glGetError();
        if (error == GL_NO_ERROR) {
            return;
        }
        global_settings().last_gl_error = opengl33::gl_error_text(error);
    }
}
