// Post effects and the bloom chain on a real context: level sizes, the halo, the threshold, blending and sampler checks.
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "gl/bloom.h"
#include "gl/framebuffer.h"
#include "gl/postfx.h"
#include "gl/shader_source.h"
#include "gl_gfx_support.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"
#include "tests/support/gl_window.h"

namespace {

// These tests run the bloom chain and a single post effect on a live GL context and judge them by
// the pixels that come back. Most of the chain tests work on 64 x 64 float textures, so values
// above 1 survive. A test feeds a source texture through an effect into a framebuffer, reads that
// framebuffer into memory and compares chosen pixels. Settings are global: a test changes them
// before the constructor or the application that should notice them.
constexpr int side = 64;

class bloom_gl : public test_support::gl_test {
protected:
    void SetUp() override {
        gl_test::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be checked again before anything here needs a context.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gl::build_common_text();
        // Each test starts from one layer; a test that needs a deeper chain raises the setting
        // before building its own bloom.
        global_settings().gfx_bloom_layers = 1;
    }

    std::unique_ptr<opengl_texture> float_target() {
        auto texture = make_opengl_texture();
        texture->setup_render_target(GL_RGB16F, GL_RGB, side, side, 1, 1, GL_CLAMP_TO_EDGE);
        return texture;
    }

    // Black with one 2 x 2 block of 4.0 at (30, 30).
    std::unique_ptr<opengl_texture> block_source() {
        auto texture = float_target();
        std::vector<float> texels(side * side * 3, 0.f);
        for (int y = 30; y < 32; ++y) {
            for (int x = 30; x < 32; ++x) {
                for (int c = 0; c < 3; ++c) {
                    // Texels are packed row by row, three floats each: (30, 30) starts at (30 * 64
                    // + 30) * 3 = 5850.
                    texels[(y * side + x) * 3 + c] = 4.f;
                }
            }
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->id));
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGB, GL_FLOAT, texels.data());
        // The bind above went straight to GL, past the class's own record of unit bindings.
        // Dropping that record keeps a later bind from relying on a stale entry.
        opengl_texture::forget_unit_bindings();
        return texture;
    }

    // Leaves the target bound. Reading as GL_FLOAT from a float attachment keeps 4.0 as 4.0, where
    // a byte read would stop at 1.
    std::vector<float> read_target(gl::framebuffer &target) {
        std::vector<float> texels(side * side * 3);
        target.bind();
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, side, side, GL_RGB, GL_FLOAT, texels.data());
        return texels;
    }

    // Red stands for all three channels because the block is grey. Upload and read-back both count
    // rows from the same end, so (x, y) means the same texel in each.
    static float red_at(std::vector<float> const &texels, int x, int y) { return texels[(y * side + x) * 3]; }
};

TEST_F(bloom_gl, layers_halve_until_a_side_reaches_zero) {
    gfx_test::shader_tree tree;
    // Seven layers of two equal levels give 14 entries. Halving drops the remainder: 135 becomes
    // 67, then 33, then 16.
    global_settings().gfx_bloom_layers = 7;
    gl::bloom wide(1920, 1080);
    std::vector<std::pair<int, int>> sizes;
    for (auto const &level : wide.levels()) {
        sizes.emplace_back(level.width, level.height);
    }
    std::vector<std::pair<int, int>> const expected{{1920, 1080}, {1920, 1080}, {960, 540}, {960, 540},
                                                    {480, 270},   {480, 270},   {240, 135}, {240, 135},
                                                    {120, 67},    {120, 67},    {60, 33},   {60, 33},
                                                    {30, 16},     {30, 16}};
    EXPECT_EQ(sizes, expected);
    // The next layer would be 50 x 0, so the chain ends after the first pair although seven layers
    // are still asked for.
    gl::bloom thin(100, 1);
    EXPECT_EQ(thin.levels().size(), 2U);
}

TEST_F(bloom_gl, the_halo_follows_the_mix_and_the_threshold_read_at_each_application) {
    gfx_test::shader_tree tree;
    auto source = block_source();
    auto result = float_target();
    gl::framebuffer target;
    target.attach_texture(*result, GL_COLOR_ATTACHMENT0);
    gl::bloom chain(side, side);

    // With no mix the output has to equal the source, which gives the later halo checks a
    // baseline.
    global_settings().gfx_bloom_mix = 0.f;
    chain.apply(*source, &target);
    auto texels = read_target(target);
    EXPECT_NEAR(red_at(texels, 30, 30), 4.f, 1e-3);
    EXPECT_NEAR(red_at(texels, 33, 30), 0.f, 1e-3);

    global_settings().gfx_bloom_mix = 0.05f;
    chain.apply(*source, &target);
    texels = read_target(target);
    // The halo is added on top of the source. A weighted average of 4.0 and a dimmer blur could
    // not rise above 4.0.
    EXPECT_GT(red_at(texels, 31, 30), 4.f + 1e-3);
    EXPECT_GT(red_at(texels, 35, 31), 1e-4) << "4 px right of the block";
    // one layer has no upsample, so the mix reads its first blur (along rows) alone
    EXPECT_GT(red_at(texels, 26, 30), 1e-4) << "4 px left of the block";
    EXPECT_NEAR(red_at(texels, 61, 30), 0.f, 1e-3) << "30 px away";

    // No texel is brighter than 4, so a threshold of 5 leaves nothing to blur. The same chain
    // returns the plain source although the mix is still 0.05.
    global_settings().gfx_bloom_threshold = 5.f;
    chain.apply(*source, &target);
    texels = read_target(target);
    EXPECT_NEAR(red_at(texels, 30, 30), 4.f, 1e-3);
    EXPECT_NEAR(red_at(texels, 33, 30), 0.f, 1e-3);
}

TEST_F(bloom_gl, a_missing_sampler_fails_when_the_bloom_is_made) {
    gfx_test::shader_tree tree;
    // This replacement declares source but not source2. It has to be written before the chain is
    // built, since the constructor reads it; the check applies even with one layer, where no
    // upsample runs.
    tree.write_shader("bloom/upsample.frag", "#include <bloom_common.glsl>\n#texture (source, 0, RGB)\n"
                                             "uniform sampler2D source;\nvoid main() { out_color = texture(source, f_coords); }\n");
    try {
        gl::bloom chain(side, side);
        FAIL() << "made";
    } catch (gl::shader_exception const &error) {
        EXPECT_STREQ(error.what(), "missing sampler source2 in bloom/upsample.frag");
    }
}

// Reads from whichever framebuffer is bound for reading, so the caller binds the window or a
// target first. Bytes are scaled to the range 0 to 1.
std::array<float, 3> window_pixel(int x, int y) {
    std::array<std::uint8_t, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return {pixel[0] / 255.f, pixel[1] / 255.f, pixel[2] / 255.f};
}

TEST_F(bloom_gl, a_post_effect_clears_its_target_but_never_the_window) {
    gfx_test::shader_tree tree;
    tree.write_shader("postfx_probe.frag",
                      "layout(location = 0) out vec4 out_color;\nvoid main() { out_color = vec4(0.0, 1.0, 0.0, 0.5); }\n");
    gl::postfx probe("probe");
    // The probe writes green with alpha 0.5, so what lay underneath shows through at half
    // strength. That makes a clear, or the lack of one, visible in the result.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // One half has no exact 8-bit value: 127 / 255 is 0.498 and 128 / 255 is 0.502.
    float const tolerance = 2.f / 255.f;

    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A null target means the window. Its red has to survive: 0.5 * green + 0.5 * red gives (0.5,
    // 0.5, 0).
    probe.apply({}, nullptr);
    auto const over_red = window_pixel(10, 10);
    EXPECT_NEAR(over_red[0], 0.5f, tolerance);
    EXPECT_NEAR(over_red[1], 0.5f, tolerance);
    EXPECT_NEAR(over_red[2], 0.f, tolerance);

    auto colour = make_opengl_texture();
    colour->setup_render_target(GL_RGBA8, GL_RGBA, side, side, 1, 1, GL_CLAMP_TO_EDGE);
    gl::framebuffer target;
    target.attach_texture(*colour, GL_COLOR_ATTACHMENT0);
    // The clear colour is no longer red, so a cleared target gives (0, 0.5, 0) and any red would
    // have to come from elsewhere.
    glClearColor(0.f, 0.f, 0.f, 0.f);
    probe.apply({}, &target);
    target.bind();
    auto const cleared = window_pixel(10, 10);
    EXPECT_NEAR(cleared[0], 0.f, tolerance);
    EXPECT_NEAR(cleared[1], 0.5f, tolerance);
    EXPECT_NEAR(cleared[2], 0.f, tolerance);
}

} // namespace
