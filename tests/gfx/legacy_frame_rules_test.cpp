// The legacy frame's rules that need no GL: timing and statistics texts, the draw-range step, pick pixels and
// decoding, and the sky's colours.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "gfx/legacy/legacy_frame_text.h"
#include "gfx/pass_math.h"
#include "gfx/pick_pixels.h"

namespace {

using counters = opengl_renderer::draw_counters;

// Compares component by component within a tolerance, because the colour literals are rounded
// decimals. A mismatch doesn't stop the loop, so one run reports each wrong component by its
// index.
void expect_vec(glm::vec4 const &actual, glm::vec4 const &expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
    }
}

TEST(legacy_frame_texts, timing_lines_divide_the_running_values_and_sum_the_total_first) {
    // each part rounds up on its own; the total of the unrounded parts does not reach their sum
    legacy_frame::timing_values values{.colour = 100.15f, .shadows = 40.15f, .swap = 20.15f, .gui = 666.6666f,
                                       .sectors = 12, .shadows_on = true};
    // Each value is printed divided by 20: 100.15 gives 5.0075, shown as 5.01. The total is
    // (100.15 + 40.15 + 20.15) / 20 = 8.0225, shown as 8.02, where the rounded parts would add up
    // to 8.03. The uilayer time stays out of the total.
    EXPECT_EQ(legacy_frame::timing_text(values), "cpu frame total: 8.02 ms\n"
                                                 " color: 5.01 ms (12 sectors)\n"
                                                 " shadows: 2.01 ms\n"
                                                 " swap: 1.01 ms\n"
                                                 "uilayer: 33.33 ms\n");
    values.shadows_on = false;
    // Switching shadows off drops only their line. The total stays at 8.02, so the shadow value is
    // still summed; without it the total would be about 6.02.
    EXPECT_EQ(legacy_frame::timing_text(values), "cpu frame total: 8.02 ms\n"
                                                 " color: 5.01 ms (12 sectors)\n"
                                                 " swap: 1.01 ms\n"
                                                 "uilayer: 33.33 ms\n");
}

TEST(legacy_frame_texts, statistics_fields_are_seven_wide_and_the_colour_only_lines_end_the_text) {
    counters const c{.vehicles = 3, .models = 10, .submodels = 200, .paths = 5, .traction = 7, .shapes = 4,
                     .lines = 2, .particles = 9, .drawcalls = 1234};
    // The 99s mark the counters that have no second column. If traction, lines or particles of
    // this set reached the text, the mismatch would be obvious.
    counters const s{.vehicles = 1, .models = 2, .submodels = 20, .paths = 1, .traction = 99, .shapes = 1,
                     .lines = 99, .particles = 99, .drawcalls = 30};
    // Labels are padded to eleven characters so that the numbers line up. Unlike the timing text,
    // the last line has no newline.
    EXPECT_EQ(legacy_frame::statistics_text(4567, c, s), "triangles:    4567\n"
                                                         "vehicles:        3 +      1 =      4\n"
                                                         "models:         10 +      2 =     12\n"
                                                         "drawcalls:    1234 +     30 =   1264\n"
                                                         " submodels:    200 +     20 =    220\n"
                                                         " paths:          5 +      1 =      6\n"
                                                         " shapes:         4 +      1 =      5\n"
                                                         " traction:       7\n"
                                                         " lines:          2\n"
                                                         "particles:       9");
}

TEST(legacy_frame_texts, the_draw_range_follows_the_frame_rate_within_1_to_3) {
    struct row {
        float factor, fps, target, average, deviation, expected;
    };
    // With a target above 0, the factor moves by 0.05 once the rate is clearly off it: 29.6
    // against 30 changes nothing, 29.4 lowers it and 30.6 raises it. With target 0 the band is
    // average ± deviation, edges included: 55 and 65 keep the factor, 54.9 and 65.1 move it. The
    // rows starting at 1 and 3 check that a step can't leave the range.
    for (auto const &r : {
             row{2.f, 29.6f, 30.f, 0.f, 5.f, 2.f},  row{2.f, 29.4f, 30.f, 0.f, 5.f, 1.95f},
             row{2.f, 30.6f, 30.f, 0.f, 5.f, 2.05f}, row{1.f, 10.f, 30.f, 0.f, 5.f, 1.f},
             row{3.f, 90.f, 30.f, 0.f, 5.f, 3.f},   row{2.f, 54.9f, 0.f, 60.f, 5.f, 1.95f},
             row{2.f, 65.1f, 0.f, 60.f, 5.f, 2.05f}, row{2.f, 55.f, 0.f, 60.f, 5.f, 2.f},
             row{2.f, 65.f, 0.f, 60.f, 5.f, 2.f},   row{2.f, 5.f, 0.f, 0.f, 5.f, 2.f},
         }) {
        EXPECT_FLOAT_EQ(legacy_frame::adapted_draw_range(r.factor, r.fps, r.target, r.average, r.deviation),
                        r.expected)
            << r.fps << " fps, target " << r.target << ", average " << r.average;
    }
}

TEST(legacy_pick_pixels, pixels_are_clamped_and_bgra_reads_decode_against_the_list) {
    // Window coordinates scale to a 1024 x 1024 target with y flipped, so the window's top row
    // lands on 1023. Positions outside the window clamp to the nearest edge.
    EXPECT_EQ(gfx::pick_pixel({320.f, 240.f}, 640, 480), glm::ivec2(512, 512));
    EXPECT_EQ(gfx::pick_pixel({0.f, 0.f}, 640, 480), glm::ivec2(0, 1023));
    EXPECT_EQ(gfx::pick_pixel({-50.f, 900.f}, 640, 480), glm::ivec2(0, 0));
    EXPECT_EQ(gfx::pick_pixel({5000.f, -9.f}, 640, 480), glm::ivec2(1023, 1023));
    EXPECT_EQ(gfx::pointer_pixel({320.f, 240.f}, 640, 480, 1280, 960), glm::ivec2(640, 480));
    // The right and top edges would scale to 1280 and 960, one past the last pixel, hence the
    // clamp.
    EXPECT_EQ(gfx::pointer_pixel({640.f, 0.f}, 640, 480, 1280, 960), glm::ivec2(1279, 959));
    // the legacy read gives B, G, R, A; red is byte 2
    auto const decoded = [](std::array<std::uint8_t, 4> bgra, std::size_t entries) {
        return gfx::decode_node_pick({bgra[2], bgra[1], bgra[0], bgra[3]}, entries);
    };
    EXPECT_EQ(decoded({3, 0, 0, 255}, 5), 3);
    EXPECT_EQ(decoded({3, 0, 0, 255}, 2), 0) << "a stale colour beyond the list";
    EXPECT_EQ(decoded({0, 0, 0, 255}, 5), 0);
    // Blue is the low byte, green counts 256s and red 65536s. The list sizes here exceed the
    // decoded number, since a larger number would read as 0.
    EXPECT_EQ(decoded({0, 1, 0, 255}, 300), 256);
    EXPECT_EQ(decoded({0, 0, 1, 255}, 70000), 65536);
}

TEST(legacy_sky_colours, shadow_sun_and_moon_values) {
    glm::vec4 const white(1.f);
    expect_vec(gfx::shadow_colour(30.f, false, 0.f), {0.25f, 0.3f, 0.35f, 1.f});
    expect_vec(gfx::shadow_colour(30.f, false, 1.f), white);
    expect_vec(gfx::shadow_colour(-7.f, false, 0.f), white);
    expect_vec(gfx::sun_colour(0.f, 0.f, 3000.f), {0.92156863f, 0.54901963f, 0.14117648f, 1.f});
    expect_vec(gfx::sun_colour(12.f, 0.f, 3000.f), {1.f, 0.9490196f, 0.90588236f, 1.f});
    EXPECT_FLOAT_EQ(gfx::sun_colour(30.f, 1.5f, 3000.f).a, 0.f);
    EXPECT_FLOAT_EQ(gfx::sun_colour(30.f, 0.f, 1000.f).a, 0.5f) << "near fog fades the sun";
    struct row {
        float phase;
        glm::vec2 cell;
    };
    for (auto const &[phase, cell] : {row{0.f, {0.f, 1.f}}, row{3.f, {0.333f, 1.f}}, row{27.7f, {0.f, 1.f}},
                                      row{50.f, {0.66f, 0.333f}}}) {
        // An exact comparison: the cells are the literals 0.333 and 0.66, not computed thirds.
        // Phase 27.7 wraps back to the cell of phase 0.
        EXPECT_EQ(gfx::moon_atlas_cell(phase), cell) << phase;
    }
    // a clear noon: half the brightened fog colour, nothing of the low sun
    auto const ambient = gfx::cloud_ambient({0.6f, 0.6f, 0.6f}, 30.f, 0.f);
    EXPECT_NEAR(ambient.r, 0.6f * 8.f / 6.f * 0.5f, 1e-6f);
}

TEST(legacy_sun_direction, steps_of_a_250th_and_a_zero_keeps_the_last) {
    glm::vec3 const previous(0.f, -1.f, 0.f);
    // 0.002 and 0.006 land just below the halves: 0 and 1 steps
    auto const direction = gfx::quantised_sun_direction({0.002f, -1.f, 0.006f}, previous);
    // The z step of 1 differs from the previous direction, which shows that a new vector was
    // built.
    auto const expected = glm::normalize(glm::vec3(0.f, -250.f, 1.f));
    EXPECT_NEAR(direction.x, expected.x, 1e-6f);
    EXPECT_NEAR(direction.z, expected.z, 1e-6f);
    EXPECT_EQ(gfx::quantised_sun_direction({0.f, 0.f, 0.f}, previous), previous);
    // NaN fails every ordered comparison, so a plain "length is too small" test would let it
    // through.
    EXPECT_EQ(gfx::quantised_sun_direction({NAN, 0.f, 0.f}, previous), previous);
}

} // namespace
