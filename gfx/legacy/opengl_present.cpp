// The end of the frame: the swap, the timing and statistics texts, and the tick with its picks and once-a-second step.
#include "gfx/legacy/opengl_renderer.h"

#include <glad/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "core/settings.h"
#include "core/timer.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_frame_text.h"
#include "simulation/state_controller.h"

// Ends a frame by timing the buffer swap and rebuilding the on-screen texts, and advances the
// renderer between frames. Tick updates sky, precipitation and smoke once the simulation is ready,
// then resolves or refuses the queued picks. When a second has built up in elapsed, it also
// refreshes the picks without a request and runs the slower upkeep: frame rate, draw range,
// material variants, resource sweeps and the GL error check.
void opengl_renderer::Present_Frame() {
    auto &swap = stopwatch_table()[stopwatch::gfx_swap];
    swap.start = interval_timer::now();
    if (window != nullptr) {
        glfwSwapBuffers(window);
    }
    float swap_ms = 0.f;
    swap.finish(swap_ms);
    Update_Texts();
}

void opengl_renderer::Update_Texts() {
    auto const &table = stopwatch_table();
    legacy_frame::timing_values values;
    values.colour = table[stopwatch::gfx_color].average;
    values.shadows = table[stopwatch::gfx_shadows].average;
    values.swap = table[stopwatch::gfx_swap].average;
    values.gui = table[stopwatch::gfx_gui].average;
    values.sectors = cells.size();
    values.shadows_on = global_settings().shadows;
    timing_text = legacy_frame::timing_text(values);
    statistics_text = legacy_frame::statistics_text(banks->primitive_count, colour_pass.counters, shadow_pass.counters);
}

void opengl_renderer::Tick(double real_delta) {
    auto const &settings = global_settings();
    if (simulation::is_ready) {
        renderpass_config scratch;
        Setup_Pass(scratch, color);
        Update_Sky_Dome();
        Update_Precipitation();
        Update_Smoke(scratch);
    }
    elapsed += real_delta;
    bool const second = elapsed >= 1.0;
    if (!settings.mouse_control_active || free_fly) {
        last_picked_control = nullptr;
        // a click behind a closed gate must not fire on some later pick
        Answer_Control_Picks(nullptr);
    } else if (!control_pick_requests.empty() || second) {
        Resolve_Control_Pick();
    }
    // Node picks need free flight and control picks need its absence, so at most one of the two
    // passes is drawn in a tick.
    bool const scenery_picks = settings.mouse_control_active && free_fly && (debug_mode || settings.editor_active);
    if (!scenery_picks) {
        last_picked_node = nullptr;
        Answer_Node_Picks(nullptr);
    } else if (!node_pick_requests.empty() || second) {
        Resolve_Node_Pick();
    }
    if (second) {
        // Starts from zero and drops the excess: two ticks of 0.6 s reach 1.2 and the extra 0.2 is
        // lost.
        elapsed = 0.0;
        Tick_Once_A_Second();
    }
}

void opengl_renderer::Tick_Once_A_Second() {
    auto &settings = global_settings();
    auto const frame = stopwatch_table()[stopwatch::gfx_total].average;
    // Without a measured time the last rate stays and a division by zero is avoided. An average of
    // 400 gives 400 / 20 = 20, so 50 frames per second.
    if (frame > 0.f) {
        frames_per_second = 1000.f / (frame / 20.f);
    }
    settings.draw_range_factor = legacy_frame::adapted_draw_range(
        settings.draw_range_factor, frames_per_second, settings.targetfps, settings.fpsaverage, settings.fpsdeviation);
    // honours "Update Item Materials" and only remembers on its first call
    variant_watch.check(*materials, settings);
    if (settings.gfx_resource_sweep && simulation::is_ready) {
        banks->sweep_idle();
        textures->sweep_unused();
    }
    if (debug_mode) {
        // Update_Texts replaces the whole string, so the report shows only until the next rebuild.
        timing_text += textures->memory_report();
    }
    if (auto const error = glGetError(); error != GL_NO_ERROR) {
        settings.last_gl_error = std::to_string(error) + " ()";
    }
}
