// Texture objects without GL: the format tables, level sizes, the GLES conversion and content requests.
#include <gtest/gtest.h>

#include <glad/gl.h>

#include "core/settings.h"
#include "resources/texture.h"
#include "scripting/python_value_set.h"

namespace {

// Sets the public fields of opengl_texture by hand and calls one step at a time, so no GL context
// is needed. With GLES off, pick_internal_format maps data format, components and hint to an
// internal format. With GLES on it also rewrites the pixels and data format through the conversion
// that convert_for_gles exposes directly. The remaining cases cover block-size arithmetic,
// render-target levels, the request built from a generated name and the placeholder picture.
TEST(texture_formats, internal_format_by_data_and_hint) {
    struct row {
        char const *what;
        gl_enum data_format;
        gl_enum components;
        std::int32_t hint;
        gl_enum internal_format;
    };
    // Components alone do not decide the result: RGB components give GL_SRGB8 with BGRA data but
    // GL_SRGB8_ALPHA8 with RGBA data. For DXT data the hint chooses between the linear and the
    // sRGB variant, while RGTC1 ignores it. A combination without an entry yields 0.
    row const rows[] = {
        {"TGA 32-bit, no hint", GL_BGRA, GL_RGBA, 0, GL_SRGB8_ALPHA8},
        {"TGA 24-bit, no hint", GL_BGRA, GL_RGB, 0, GL_SRGB8},
        {"PNG RGBA, red", GL_RGBA, GL_RGBA, GL_RED, GL_R8},
        {"PNG RGB, rgba", GL_RGB, GL_RGB, GL_RGBA, GL_RGB8},
        {"BMP data is RGBA whatever its channels", GL_RGBA, GL_RGB, GL_SRGB_ALPHA, GL_SRGB8_ALPHA8},
        {"RG data, linear rgb", GL_RG, GL_RG, GL_RGB, GL_RG8},
        {"DXT5, red", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_RED, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {"DXT1, srgb", GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGB, GL_SRGB, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT},
        {"ETC2, no hint", GL_COMPRESSED_RGBA8_ETC2_EAC, GL_RGBA, 0, GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC},
        {"RGTC1 stays itself", GL_COMPRESSED_RED_RGTC1, GL_RED, GL_SRGB, GL_COMPRESSED_RED_RGTC1},
        {"read-back sRGB DXT1 uploads as itself", GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_RGB, GL_SRGB_ALPHA,
         GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT},
        {"missing row", GL_BGRA, 0, GL_SRGB_ALPHA, 0},
        {"missing column", GL_RGBA, GL_RGBA, GL_RGBA8, 0},
    };
    for (auto const &expected : rows) {
        opengl_texture texture;
        texture.data_format = expected.data_format;
        texture.data_components = expected.components;
        texture.format_hint = expected.hint;
        EXPECT_EQ(texture.pick_internal_format(), expected.internal_format) << expected.what;
        // Picking replaces a hint of 0 in the object itself, so later readers of format_hint see
        // the default.
        if (expected.hint == 0) {
            EXPECT_EQ(texture.format_hint, GL_SRGB_ALPHA) << expected.what;
        }
    }
}

TEST(texture_formats, compressed_levels_round_up_to_whole_blocks) {
    EXPECT_EQ(compressed_level_bytes(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 1, 1), 8u);
    // 2 x 6 pixels cover 1 x 2 blocks of 16 bytes, hence 32. An uncompressed format has no blocks
    // and gives 0, as the last line expects.
    EXPECT_EQ(compressed_level_bytes(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 2, 6), 32u);
    EXPECT_EQ(compressed_level_bytes(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 8, 8), 32u);
    EXPECT_EQ(compressed_level_bytes(GL_SRGB8_ALPHA8, 8, 8), 0u);
}

// GLES on for the case, and the setting as it was afterwards.
class texture_gles : public ::testing::Test {
protected:
    void SetUp() override { global_settings().gfx_usegles = true; }
    void TearDown() override { global_settings().gfx_usegles = was_gles; }

private:
    // Initialised when googletest constructs the fixture, before SetUp changes the setting, so it
    // holds the value to restore.
    bool const was_gles = global_settings().gfx_usegles;
};

TEST_F(texture_gles, a_24_bit_tga_becomes_srgb_alpha_rgba_with_opaque_alpha) {
    opengl_texture texture;
    texture.data_format = GL_BGRA;
    texture.data_components = GL_RGB;
    // Four bytes are stored per pixel although the components say RGB. The conversion swaps bytes
    // 0 and 2, turning 1, 2, 3 into 3, 2, 1, and keeps the 255.
    texture.pixels = {1, 2, 3, 255, 4, 5, 6, 255};
    EXPECT_EQ(texture.pick_internal_format(), GL_SRGB8_ALPHA8);
    EXPECT_EQ(texture.data_format, GL_RGBA);
    EXPECT_EQ(texture.pixels, (std::vector<std::uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST_F(texture_gles, channels_are_added_as_255_or_dropped_to_the_wanted_count) {
    opengl_texture widened;
    widened.data_format = GL_RGB;
    // No width or height is set here; 6 bytes at 3 per pixel are two pixels, which become 8 bytes.
    widened.pixels = {10, 20, 30, 40, 50, 60};
    widened.convert_for_gles(GL_RGBA8);
    EXPECT_EQ(widened.data_format, GL_RGBA);
    EXPECT_EQ(widened.pixels, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));

    opengl_texture narrowed;
    narrowed.data_format = GL_RGBA;
    narrowed.pixels = {10, 20, 30, 40};
    narrowed.convert_for_gles(GL_R8);
    EXPECT_EQ(narrowed.data_format, GL_RED);
    EXPECT_EQ(narrowed.pixels, (std::vector<std::uint8_t>{10}));

    opengl_texture compressed;
    compressed.data_format = GL_BGRA;
    compressed.pixels = {1, 2, 3, 4};
    // A compressed target leaves the buffer as it was, BGRA order included.
    compressed.convert_for_gles(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    EXPECT_EQ(compressed.pixels, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(texture_gles, render_targets_get_levels_from_the_lowest_set_bit) {
    // 1920 is 15 * 128, so its lowest set bit is bit 7 and gives 8 levels; 2048 has just bit 11
    // and gives 12. The heights would give fewer: bit 3 of 1080 means 4 levels, bit 10 of 1024
    // means 11.
    EXPECT_EQ(gles_render_target_levels(1920, 1080), 8);
    EXPECT_EQ(gles_render_target_levels(2048, 1024), 12);
    EXPECT_EQ(gles_render_target_levels(1, 1), 1);
}

TEST(texture_content, a_request_names_the_screen_its_values_and_the_gl_name) {
    opengl_texture texture;
    // The part before the question mark is lower-cased into the screen name, the part after it
    // becomes the values.
    texture.name = "Screen?a=1";
    texture.id = 7;
    auto const request = texture.build_content_request();
    EXPECT_EQ(request.screen, "screen");
    ASSERT_NE(request.values, nullptr);
    EXPECT_EQ(request.values->query(), "a=1");
    ASSERT_NE(request.target, nullptr);
    EXPECT_EQ(request.target->texture_name, 7u);
}

TEST(texture_object, defaults_and_placeholder) {
    opengl_texture texture;
    EXPECT_EQ(texture.id, -1);
    EXPECT_EQ(texture.target, static_cast<gl_enum>(GL_TEXTURE_2D));
    EXPECT_EQ(texture.wrap_s, static_cast<gl_enum>(GL_REPEAT));
    texture.fill_placeholder();
    EXPECT_EQ(texture.width, 2);
    EXPECT_EQ(texture.height, 2);
    // 2 x 2 pixels of 3 bytes make the 12 grey bytes.
    EXPECT_EQ(texture.pixels, std::vector<std::uint8_t>(12, 192));
    EXPECT_EQ(texture.data_format, static_cast<gl_enum>(GL_RGB));
    EXPECT_EQ(texture.data_state, 2);
    EXPECT_TRUE(texture.is_placeholder);
}

} // namespace
