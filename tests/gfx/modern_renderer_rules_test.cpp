// The modern renderer's rules that need no GL: debug texts, caps, the draw-range step, texts and pick decoding.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include <glad/gl.h>

#include "core/settings.h"
#include "gfx/pick_pixels.h"
#include "gfx/texture_limits.h"
#include "opengl33renderer/opengl33_renderer.h"

namespace {

using namespace opengl33;
using gfx::decode_node_pick;
using gfx::pick_pixel;
using gfx::pointer_pixel;

// The code is printed in hex, padded to four digits but not cut, so 1 gives 0x0001 and 0x12345
// keeps all five. The error prefix depends on the type alone, and a severity outside the known
// four reads "unknown".
TEST(modern_renderer_rules, debug_messages_name_errors_and_severities) {
    EXPECT_EQ(debug_message_text(GL_DEBUG_TYPE_ERROR, 0x500, GL_DEBUG_SEVERITY_HIGH, "bad enum"),
              "** GL ERROR ** bad gfx code: 0x0500 (high severity) bad enum");
    // The driver's message must come through verbatim: percent signs in it are not to be taken as
    // format directives.
    EXPECT_EQ(debug_message_text(GL_DEBUG_TYPE_PERFORMANCE, 0x12345, GL_DEBUG_SEVERITY_MEDIUM, "%s%n"),
              "bad gfx code: 0x12345 (medium severity) %s%n");
    EXPECT_EQ(debug_message_text(GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_LOW, "x"), "bad gfx code: 0x0001 (low severity) x");
    EXPECT_EQ(debug_message_text(GL_DEBUG_TYPE_OTHER, 1, GL_DEBUG_SEVERITY_NOTIFICATION, "x"),
              "bad gfx code: 0x0001 (notification) x");
    EXPECT_EQ(debug_message_text(GL_DEBUG_TYPE_OTHER, 1, 0, "x"), "bad gfx code: 0x0001 (unknown) x");
}

TEST(modern_renderer_rules, samples_are_capped_to_what_the_driver_offers) {
    // The setting is an exponent while the driver limit is a sample count. A setting of 3 asks for
    // 2^3 = 8 samples, so a limit of 4 lowers it to 2, since 2^2 = 4.
    EXPECT_EQ(capped_multisampling(3, 4), 2);
    EXPECT_EQ(capped_multisampling(2, 4), 2);
    EXPECT_EQ(capped_multisampling(1, 4), 1);
    EXPECT_EQ(capped_multisampling(3, 8), 3);
    // A driver limit of zero samples turns multisampling off rather than yielding a negative
    // exponent.
    EXPECT_EQ(capped_multisampling(2, 0), 0);
}

TEST(modern_renderer_rules, map_and_texture_sizes_are_capped_at_the_driver_limit) {
    EXPECT_EQ(capped_shadow_map_size(8192, 4096), 4096);
    EXPECT_EQ(capped_shadow_map_size(2048, 4096), 2048);
    auto &settings = global_settings();
    // The settings are shared by the whole process, so a copy is taken before the edits. The
    // EXPECT macros carry on after a failure, which lets the restore at the end still run.
    auto const saved = settings;
    settings.maxtexturesize = 8192;
    settings.maxcabtexturesize = 2048;
    apply_max_texture_size(4096);
    EXPECT_EQ(settings.maxtexturesize, 4096);
    // The limit only lowers values: 2048 is already under 4096 and stays.
    EXPECT_EQ(settings.maxcabtexturesize, 2048);
    EXPECT_EQ(settings.current_max_texture_size, 4096);
    settings = saved;
}

TEST(modern_renderer_rules, gl_errors_are_written_with_their_names) {
    EXPECT_EQ(gl_error_text(1280), "1280 (GL_INVALID_ENUM)");
    EXPECT_EQ(gl_error_text(1286), "1286 (GL_INVALID_FRAMEBUFFER_OPERATION)");
    // A code without a name keeps its number and gets empty parentheses.
    EXPECT_EQ(gl_error_text(1283), "1283 ()");
}

TEST(modern_renderer_rules, the_draw_range_follows_the_frame_rate_by_steps) {
    struct row {
        float factor, fps, target, average;
        float expected;
    };
    float const max = 2.5f;
    // With a target set, fps below it takes off 0.05 and fps at or above it adds 0.05, clamped to
    // 0.5 and max: 0.52 - 0.05 = 0.47 becomes 0.5. With a zero target the average rules, with a
    // dead band of 5 either side: at 60, the factor holds from 55 to 65, and a step down stops at
    // 1, which also lifts 0.6 to 1. With both zero nothing changes.
    row const rows[] = {
        {1.f, 29.9f, 30.f, 0.f, 0.95f}, {0.52f, 29.9f, 30.f, 0.f, 0.5f}, {1.f, 30.f, 30.f, 0.f, 1.05f},
        {2.48f, 31.f, 30.f, 0.f, 2.5f}, {1.5f, 54.9f, 0.f, 60.f, 1.45f}, {1.02f, 54.9f, 0.f, 60.f, 1.f},
        {0.6f, 54.9f, 0.f, 60.f, 1.f},  {1.5f, 65.1f, 0.f, 60.f, 1.55f}, {2.48f, 65.1f, 0.f, 60.f, 2.5f},
        {1.5f, 55.f, 0.f, 60.f, 1.5f},  {1.5f, 65.f, 0.f, 60.f, 1.5f},  {1.5f, 10.f, 0.f, 0.f, 1.5f},
    };
    for (auto const &entry : rows) {
        // The steps are float additions, so results are compared within a tolerance.
        EXPECT_NEAR(adapted_draw_range(entry.factor, entry.fps, entry.target, entry.average, 5.f, max), entry.expected,
                    1e-5)
            << entry.factor << " at " << entry.fps;
    }
    // The caller's max of 4 does not apply here: 2.98 + 0.05 = 3.03 is cut to 3.
    EXPECT_NEAR(adapted_draw_range(2.98f, 65.1f, 0.f, 60.f, 5.f, 4.f), 3.f, 1e-5) << "never above 3";
}

TEST(modern_renderer_rules, the_timing_text) {
    timing_inputs inputs;
    inputs.colour = 2.5f;
    inputs.shadows = 1.25f;
    inputs.swap = 0.5f;
    inputs.gui = 0.75f;
    inputs.sections = 12;
    inputs.gpu_time = 4'567'891;
    // The cpu total is colour, shadows and swap, 2.5 + 1.25 + 0.5 = 4.25; the gui time is listed
    // but not added. The gpu time is in nanoseconds and is truncated, so 4567891 shows as 4.567,
    // not 4.568.
    EXPECT_EQ(timing_text(inputs), "cpu frame total: 4.25 ms\n color: 2.50 ms (12 sectors)\n shadows: 1.25 ms\n"
                                   " swap: 0.50 ms\ngpu frame total: 4.567 ms\nuilayer: 0.75 ms\n");
    inputs.shadows_enabled = false;
    inputs.gles = true;
    // Disabled shadows lose their line and also their 1.25 ms share of the total, and the gles
    // flag drops the gpu line.
    EXPECT_EQ(timing_text(inputs), "cpu frame total: 3.00 ms\n color: 2.50 ms (12 sectors)\n swap: 0.50 ms\nuilayer: 0.75 ms\n");
}

TEST(modern_renderer_rules, a_software_rasteriser_names_its_costly_settings) {
    struct row {
        char const *renderer;
        int multisampling;
        float anisotropy;
        char const *expected;
    };
    // Multisampling counts as on from 1 and anisotropy only above 1. The hint names just the
    // settings that are on, and is empty when neither is or when the renderer is a hardware one.
    row const rows[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, 8.f,
         "software rasteriser (llvmpipe (LLVM 15.0.6, 256 bits)): multisampling together with anisotropic filtering "
         "costs most of each frame on it; \"multisampling 0\" and \"anisotropicfiltering 1\" in zq41.ini turn them "
         "off"},
        {"softpipe", 1, 1.f,
         "software rasteriser (softpipe): multisampling adds to the cost of each frame on it; \"multisampling 0\" in "
         "zq41.ini turns it off"},
        {"Mesa SWRAST", 0, 16.f,
         "software rasteriser (Mesa SWRAST): anisotropic filtering adds to the cost of each frame on it; "
         "\"anisotropicfiltering 1\" in zq41.ini turns it off"},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, 1.f, ""},
        {"AMD Radeon RX 6600 (radeonsi)", 2, 8.f, ""},
    };
    for (auto const &[renderer, multisampling, anisotropy, expected] : rows) {
        EXPECT_EQ(software_rasteriser_hint(renderer, multisampling, anisotropy), expected) << renderer;
    }
}

TEST(modern_renderer_rules, the_statistics_text) {
    std::array<draw_statistics, 4> statistics{};
    statistics[0].vehicles = 3;
    statistics[1].vehicles = 1;
    statistics[3].vehicles = 2;
    statistics[0].particles = 9;
    statistics[0].traction = 4;
    // The first column is entry 0 and the second the sum of the other entries: 3 + (1 + 2) = 6
    // vehicles. Traction, lines and particles have a single column.
    EXPECT_EQ(statistics_text(1234, statistics), "triangles:    1234\n"
                                                 "vehicles:        3 +      3 =      6\n"
                                                 "models:          0 +      0 =      0\n"
                                                 "drawcalls:       0 +      0 =      0\n"
                                                 " submodels:      0 +      0 =      0\n"
                                                 " paths:          0 +      0 =      0\n"
                                                 " shapes:         0 +      0 =      0\n"
                                                 " traction:       4\n"
                                                 " lines:          0\n"
                                                 "particles:       9");
}

TEST(modern_renderer_rules, pick_colours_decode_against_the_list_sizes) {
    using pixel = std::array<std::uint8_t, 4>;
    // Zero means no control, whereas no surface is -1, because surface indices start at 0.
    auto none = decode_control_pick(pixel{0, 0, 0, 255}, 5, 10);
    EXPECT_EQ(none.control, 0);
    EXPECT_EQ(none.surface, -1);
    EXPECT_EQ(none.position, glm::vec2(0.f));
    EXPECT_EQ(decode_control_pick(pixel{0, 0, 3, 255}, 5, 0).control, 3);
    // Blue holds 3 but the list has 2 controls, so the pick is dropped instead of indexing past
    // the end.
    auto const beyond = decode_control_pick(pixel{0, 0, 3, 255}, 2, 8);
    EXPECT_EQ(beyond.control, 0);
    EXPECT_EQ(beyond.surface, -1);
    // Red counts surfaces down from 255, so 250 is index 5; green and blue carry the position on
    // it as fractions of 255.
    auto const surface = decode_control_pick(pixel{250, 128, 64, 255}, 0, 10);
    EXPECT_EQ(surface.surface, 5);
    EXPECT_FLOAT_EQ(surface.position.x, 128.f / 255.f);
    EXPECT_FLOAT_EQ(surface.position.y, 64.f / 255.f);
    // Green is the high byte and blue the low one: 1 * 256 + 2 = 258. Node numbers start at 1, so
    // a number equal to the list size is still valid.
    EXPECT_EQ(decode_node_pick(pixel{0, 1, 2, 255}, 258), 258);
    EXPECT_EQ(decode_node_pick(pixel{0, 1, 2, 255}, 257), 0);
}

TEST(modern_renderer_rules, pick_and_pointer_pixels) {
    // Window coordinates are scaled to a 1024 pixel square and y is flipped. The top edge would
    // land on 1024, so it is clamped to 1023.
    EXPECT_EQ(pick_pixel({0.f, 0.f}, 640, 480), glm::ivec2(0, 1023));
    EXPECT_EQ(pick_pixel({320.f, 240.f}, 640, 480), glm::ivec2(512, 512));
    EXPECT_EQ(pick_pixel({639.9f, 480.f}, 640, 480), glm::ivec2(1023, 0));
    // Here the scale goes from window size to framebuffer size, 320 * 1280 / 640 = 640, with the
    // same flip and clamp.
    EXPECT_EQ(pointer_pixel({320.f, 240.f}, 640, 480, 1280, 960), glm::ivec2(640, 480));
    EXPECT_EQ(pointer_pixel({0.f, 0.f}, 640, 480, 640, 480), glm::ivec2(0, 479));
}

TEST(modern_renderer_rules, a_cleared_depth_is_no_surface) {
    EXPECT_FALSE(pointer_depth(0.f, true));
    EXPECT_FALSE(pointer_depth(0.f, false));
    // With the flag false, the far value 1 counts as cleared as well as 0.
    EXPECT_FALSE(pointer_depth(1.f, false));
    EXPECT_EQ(pointer_depth(0.5f, true), 0.5f);
    // With the flag false, the depth is remapped from 0..1 to -1..1: 0.75 * 2 - 1 = 0.5. With it
    // true, the value passes unchanged.
    EXPECT_EQ(pointer_depth(0.75f, false), 0.5f);
}

} // namespace
