// The legacy renderer's rules that need no GL: the timing and statistics texts, the draw-range step and the sky's
// colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/legacy/opengl_renderer.h"

namespace legacy_frame {

// Running stopwatch values (20 frames' worth each), as the stopwatches hold them.
struct timing_values {
    float colour = 0.f;
    float shadows = 0.f;
    float swap = 0.f;
    float gui = 0.f;
    std::size_t sectors = 0; // cells of the last pass
    bool shadows_on = false;
};

std::string timing_text(timing_values const &values);
// Colour pass c and shadow pass s; traction, lines and particles from the colour pass only.
std::string statistics_text(std::uint64_t triangles, opengl_renderer::draw_counters const &c,
                            opengl_renderer::draw_counters const &s);
// The once-a-second factor: "targetfps" first, else "fpsaverage" with its deviation; within 1..3.
float adapted_draw_range(float factor, float fps, float targetfps, float fpsaverage, float fpsdeviation);

} // namespace legacy_frame
