// Timing and statistics texts and the draw-range step of the legacy frame.
#include "gfx/legacy/legacy_frame_text.h"

#include <algorithm>
#include <cmath>

#include "core/utilities.h"

namespace legacy_frame {

namespace {

// Formats the frame's stopwatch values and draw counters as text and works out the next draw-range
// factor. The functions keep no state: what they need arrives as arguments and the result goes
// back by value. Times pass through milliseconds(), counts through field(), and counters shown for
// both passes through both_passes().
constexpr float range_step = 0.05f;

// A running value covers 20 frames, so a twentieth of it is the mean per frame: 250 gives 12.5 ms.
std::string milliseconds(float running) { return to_string_fixed(running / 20.0, 2); }

// The clamp happens in 64 bits, before the cast, because a count above 2147483647 does not fit an
// int; larger counts are shown as that number.
std::string field(std::uint64_t value) {
    return to_string_int_width(static_cast<int>(std::min<std::uint64_t>(value, 0x7FFFFFFF)), 7);
}

using counter = std::uint32_t opengl_renderer::draw_counters::*;

std::string both_passes(char const *label, counter member, opengl_renderer::draw_counters const &c,
                        opengl_renderer::draw_counters const &s) {
    // Widened before adding, so two 32-bit counters cannot wrap: 4000000000 and 1000000000 add up
    // to 5000000000, which field() then caps.
    std::uint64_t const colour = c.*member;
    std::uint64_t const shadow = s.*member;
    return label + field(colour) + " +" + field(shadow) + " =" + field(colour + shadow) + "\n";
}

} // namespace

std::string timing_text(timing_values const &values) {
    // The GUI time is not part of the total; it has its own line below.
    std::string text = "cpu frame total: " + milliseconds(values.colour + values.shadows + values.swap) + " ms\n";
    text += " color: " + milliseconds(values.colour) + " ms (" + std::to_string(values.sectors) + " sectors)\n";
    if (values.shadows_on) {
        text += " shadows: " + milliseconds(values.shadows) + " ms\n";
    }
    text += " swap: " + milliseconds(values.swap) + " ms\n";
    text += "uilayer: " + milliseconds(values.gui) + " ms\n";
    return text;
}

std::string statistics_text(std::uint64_t triangles, opengl_renderer::draw_counters const &c,
                            opengl_renderer::draw_counters const &s) {
    using counters = opengl_renderer::draw_counters;
    std::string text = "triangles: " + field(triangles) + "\n";
    text += both_passes("vehicles:  ", &counters::vehicles, c, s);
    text += both_passes("models:    ", &counters::models, c, s);
    text += both_passes("drawcalls: ", &counters::drawcalls, c, s);
    text += both_passes(" submodels:", &counters::submodels, c, s);
    text += both_passes(" paths:    ", &counters::paths, c, s);
    text += both_passes(" shapes:   ", &counters::shapes, c, s);
    text += " traction: " + field(c.traction) + "\n";
    text += " lines:    " + field(c.lines) + "\n";
    text += "particles: " + field(c.particles);
    return text;
}

// Moves the factor by at most one step of 0.05 per call. With factor 1.5 and target 60, a rate of
// 58 gives 1.45, 62 gives 1.55, and 60.3 lies within half a frame of the target and keeps 1.5.
float adapted_draw_range(float factor, float fps, float targetfps, float fpsaverage, float fpsdeviation) {
    auto const lower = [factor] { return std::max(1.f, factor - range_step); };
    auto const raise = [factor] { return std::min(3.f, factor + range_step); };
    if (targetfps != 0.f) {
        auto const difference = fps - targetfps;
        return difference < -0.5f ? lower() : difference > 0.5f ? raise() : factor;
    }
    // Reached only without a target. With average 60 and deviation 5, rates from 55 to 65 change
    // nothing; an average of 0 leaves the factor alone.
    if (fpsaverage != 0.f) {
        auto const difference = fps - fpsaverage;
        return difference < -fpsdeviation ? lower() : difference > fpsdeviation ? raise() : factor;
    }
    return factor;
}

} // namespace legacy_frame
