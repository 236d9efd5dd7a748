// Every reader's picture fetched through the cache, bound, and read back from GL.
#include "texture_gl_support.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "../core/test_support.h"
#include "resources/texture_cache.h"
#include "texture_fixture_writers.h"

namespace {

namespace fx = texture_fixtures;

using texels = std::vector<std::uint8_t>;

// Takes a table of pictures through the whole path from file bytes to GL texels. upload_rows
// builds the bytes with the fixture writers and states what GL should hold; one test writes each
// file under textures/, fetches it, binds it to unit 0 and queries the result. Fetching loads the
// picture and binding creates the GL texture, a split the memory report case checks separately.
// The cache has to be destroyed while the shared window still exists.
texels pixel(std::initializer_list<std::uint8_t> bytes) { return texels(bytes); }

// Needs at least 4 bytes, one RGBA texel. It is the first texel of GL row 0, which for a picture
// flipped on loading comes from the last row of the file.
texels first_texel(texels const &all) { return texels(all.begin(), all.begin() + 4); }

// One picture with its expectations. A format of 0, an empty width list or an empty check turns
// that part of the test off; the index into level_widths is the mip level.
struct upload_row {
    char const *what;
    char const *file; // under textures/; empty for names without a file
    std::string bytes;
    char const *name;
    std::int32_t hint;
    GLenum internal_format; // 0: not checked
    std::vector<int> level_widths;
    std::function<void(opengl_texture const &)> check;
};

std::string half_float_payload() {
    std::string out;
    // 16 texels of 4 channels take 64 different values, so a shifted or swapped channel changes
    // the bytes read back.
    for (unsigned value = 0; value < 4 * 4 * 4; ++value) {
        fx::put_u16(out, 0x3C00 + value); // 1.0 and its neighbours: exact in a half-float texture
    }
    return out;
}

std::string cube_payload() {
    std::string out;
    // One block per face in the order +X, -X, +Y, -Y, +Z, -Z. The channels are either empty or
    // full, so they expand from 5:6:5 to exactly 0 or 255.
    for (auto const colour : {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF}) {
        out += fx::dxt1_solid_block(static_cast<std::uint16_t>(colour));
    }
    return out;
}

// Takes the unit as a std::string so that zero bytes, such as the indices of a DXT1 block, are
// kept.
std::string repeated(std::string const &unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += unit;
    }
    return out;
}

std::vector<upload_row> upload_rows() {
    std::vector<upload_row> rows;
    // Seven blocks: 8 x 8 needs four, and the 4, 2 and 1 pixel levels take one each. Reading red
    // from level 3 as well shows that the last offset is still inside the payload.
    rows.push_back({"DDS DXT1 with four levels", "red.dds",
                    fx::dds_file({.width = 8, .height = 8, .mip_count = 4, .four_cc = "DXT1",
                                  .payload = repeated(fx::dxt1_solid_block(0xF800), 7)}),
                    "red", 0, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, {8, 4, 2, 1},
                    [](opengl_texture const &) {
                        EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 8, 8)), pixel({255, 0, 0, 255}));
                        EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 1, 1, 3)),
                                  pixel({255, 0, 0, 255}));
                    }});
    rows.push_back({"DDS DXT5 asked for red", "dxt5.dds",
                    fx::dds_file({.four_cc = "DXT5", .payload = std::string(16, '\0')}), "dxt5", GL_RED,
                    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, {4}, nullptr});
    // The format and widths are left unchecked; the six face colours are what this row is about.
    rows.push_back({"DDS cube map", "cube.dds",
                    fx::dds_file({.four_cc = "DXT1", .cube = true, .payload = cube_payload()}), "cube", GL_SRGB_ALPHA,
                    0, {}, [](opengl_texture const &texture) {
                        EXPECT_EQ(texture.target, static_cast<gl_enum>(GL_TEXTURE_CUBE_MAP));
                        texels const colours[] = {pixel({255, 0, 0, 255}),   pixel({0, 255, 0, 255}),
                                                  pixel({0, 0, 255, 255}),   pixel({255, 255, 0, 255}),
                                                  pixel({255, 0, 255, 255}), pixel({0, 255, 255, 255})};
                        for (int face = 0; face < 6; ++face) {
                            // GL numbers the six face targets consecutively from +X, so adding the
                            // index selects the face.
                            EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 4, 4)),
                                      colours[face])
                                << "face " << face;
                        }
                    }});
    rows.push_back({"DDS DX10 RGBA16F", "half.dds", fx::dds_file({.dxgi = 10, .payload = half_float_payload()}), "half",
                    GL_SRGB_ALPHA, GL_RGBA16F, {4}, [](opengl_texture const &) {
                        // 16 texels of four 2-byte channels. Reading back as half floats avoids
                        // any conversion, so the bytes can be compared exactly.
                        std::string read(4 * 4 * 8, '\0');
                        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_HALF_FLOAT, read.data());
                        EXPECT_EQ(read, half_float_payload());
                    }});
    rows.push_back({"KTX1 ETC2 with two levels", "etc.ktx", fx::ktx_file({.levels = 2}), "etc", GL_SRGB_ALPHA,
                    GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, {8, 4}, nullptr});
    {
        std::string pixels; // BGRA, top row first in the file
        for (int i = 0; i < 8; ++i) {
            // The channels start from different bases, so a swapped channel or row gives a
            // different texel. The initialiser list keeps the zero blue byte of pixel 0, which a C
            // string would end at.
            pixels += std::string{static_cast<char>(i), static_cast<char>(10 + i), static_cast<char>(20 + i),
                                  static_cast<char>(200 + i)};
        }
        rows.push_back({"TGA 32-bit stored top row first", "top.tga",
                        fx::tga_file({.bits = 32, .width = 4, .height = 2, .top_left = true, .pixels = pixels}), "top",
                        GL_SRGB_ALPHA, GL_SRGB8_ALPHA8, {4}, [](opengl_texture const &) {
                            // GL row 0 is the file's last row, first pixel 4 (B 4, G 14, R 24, A 204)
                            EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 4, 2)),
                                      pixel({24, 14, 4, 204}));
                        }});
    }
    // 16 equal pixels become a single packet, 0x8F and one pixel, so the reader has to carry a run
    // across all four rows. The file stores blue first, hence the reversed order in the expected
    // texel.
    rows.push_back({"TGA 24-bit run-length", "rle.tga",
                    fx::tga_file({.image_type = 10, .bits = 24, .width = 4, .height = 4,
                                  .pixels = repeated(std::string("\x10\x20\x30", 3), 16)}),
                    "rle", GL_SRGB_ALPHA, GL_SRGB8, {4}, [](opengl_texture const &) {
                        EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 4, 4)),
                                  pixel({0x30, 0x20, 0x10, 255}));
                    }});
    rows.push_back({"PNG RGBA asked for red", "mask.png", fx::png_file(4, 4, 4, std::string(64, '\x7f')), "mask", GL_RED,
                    GL_R8, {4}, nullptr});
    // The top row is 10, 20, 30 and the bottom row 40, 50, 60. GL row 0 is the bottom one, so the
    // second colour is expected.
    rows.push_back({"PNG RGB", "rgb.png", fx::png_file(4, 2, 3, repeated("\x0a\x14\x1e", 4) + repeated("\x28\x32\x3c", 4)),
                    "rgb", GL_SRGB_ALPHA, GL_SRGB8, {4}, [](opengl_texture const &) {
                        EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 4, 2)), pixel({40, 50, 60, 255}));
                    }});
    // Same picture as the PNG row, but BMP data arrives as RGBA, so the internal format has alpha
    // even for a 24-bit file.
    rows.push_back({"BMP 24-bit", "plain.bmp", fx::bmp_file(4, 2, 3, repeated("\x0a\x14\x1e", 4) + repeated("\x28\x32\x3c", 4)),
                    "plain", GL_SRGB_ALPHA, GL_SRGB8_ALPHA8, {4}, [](opengl_texture const &) {
                        EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 4, 2)), pixel({40, 50, 60, 255}));
                    }});
    rows.push_back({"JPEG", "photo.jpg", fx::jpg_file(8, 8, 3, repeated("\xc8\x64\x32", 64)), "photo", GL_SRGB_ALPHA,
                    GL_SRGB8_ALPHA8, {8}, [](opengl_texture const &) {
                        auto const texel = first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 8, 8));
                        int const expected[] = {200, 100, 50, 255};
                        for (int channel = 0; channel < 4; ++channel) {
                            // JPEG is lossy, so each channel may be off by up to 8 from 200, 100,
                            // 50.
                            EXPECT_LE(std::abs(texel[channel] - expected[channel]), 8) << "channel " << channel;
                        }
                    }});
    // Unlike PNG and BMP, the rows are not flipped: the first pixel of the file is the first texel
    // in GL.
    rows.push_back({"TEX RGB", "own.tex", fx::tex_file("RGB ", 3, 2, repeated("\x01\x02\x03", 3) + repeated("\x04\x05\x06", 3)),
                    "own", GL_SRGB_ALPHA, GL_SRGB8, {3}, [](opengl_texture const &) {
                        EXPECT_EQ(first_texel(texture_gl::read_texels(GL_TEXTURE_2D, 3, 2)), pixel({1, 2, 3, 255}));
                    }});
    // Generated names have no file and show the 2 x 2 grey placeholder. glGetTexImage returns sRGB
    // texels as stored, so 192 comes back unchanged.
    for (auto const *name : {"make:screen?x=1", "internal_src:foo"}) {
        rows.push_back({name, "", "", name, GL_SRGB_ALPHA, GL_SRGB8, {2}, [](opengl_texture const &) {
                            texels const grey{192, 192, 192, 255, 192, 192, 192, 255,
                                              192, 192, 192, 255, 192, 192, 192, 255};
                            EXPECT_EQ(texture_gl::read_texels(GL_TEXTURE_2D, 2, 2), grey);
                        }});
    }
    return rows;
}

class texture_upload : public texture_gl::context {
protected:
    void TearDown() override {
        // Comes before the base TearDown, which closes the window, so that GL work done while the
        // cache is destroyed still has a context.
        cache.reset();
        texture_gl::context::TearDown();
    }

    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    // Constructed before SetUp opens the window, so this relies on the constructor needing no GL.
    std::unique_ptr<texture_cache> cache = std::make_unique<texture_cache>();
};

TEST_F(texture_upload, every_reader_reaches_gl_with_its_format_levels_and_texels) {
    // The rows share one cache and one directory, so their names have to differ; a repeated name
    // would be answered by the earlier entry without loading the new file.
    for (auto const &row : upload_rows()) {
        SCOPED_TRACE(row.what);
        if (*row.file != '\0') {
            scratch.write(std::string("textures/") + row.file, row.bytes);
        }
        auto const ref = cache->fetch(row.name, true, row.hint);
        ASSERT_NE(ref, 0u);
        cache->bind_to_unit(0, ref);
        auto const &texture = *cache->texture(ref);
        ASSERT_TRUE(texture.is_created);
        glActiveTexture(GL_TEXTURE0);
        // Bound directly so that the queries below see this texture whatever the cache left
        // active. That bypasses the recorded unit bindings, so they are forgotten next; otherwise
        // a later bind could trust a stale record.
        glBindTexture(texture.target, static_cast<GLuint>(texture.id));
        opengl_texture::forget_unit_bindings();
        // Level queries do not accept the cube map target itself, so a cube is asked through its
        // first face.
        auto const query_target = texture.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : texture.target;
        if (row.internal_format != 0) {
            EXPECT_EQ(static_cast<GLenum>(texture_gl::level_parameter(query_target, 0, GL_TEXTURE_INTERNAL_FORMAT)),
                      row.internal_format);
        }
        for (std::size_t level = 0; level < row.level_widths.size(); ++level) {
            EXPECT_EQ(texture_gl::level_parameter(query_target, static_cast<int>(level), GL_TEXTURE_WIDTH),
                      row.level_widths[level])
                << "level " << level;
        }
        // Calling an empty std::function throws, and rows without a read-back have one.
        if (row.check) {
            row.check(texture);
        }
        // Reading the error also clears it, so a failure is reported under the row that caused it.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(texture_upload, the_memory_report_counts_loaded_and_created_textures) {
    // 256 * 256 * 4 bytes are 262144, the 0.25 mb in the report. After the fetch they count
    // towards the total only; binding adds them to vram.
    fx::tga_fixture big{.bits = 32, .width = 256, .height = 256, .pixels = std::string(256 * 256 * 4, '\x40')};
    scratch.write("textures/big.tga", fx::tga_file(big));
    auto const ref = cache->fetch("big", true, GL_SRGB_ALPHA);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(cache->memory_report(), "textures: 0 (0.00 mb) in vram, 1 (0.25 mb) total");
    cache->bind_to_unit(0, ref);
    EXPECT_EQ(cache->memory_report(), "textures: 1 (0.25 mb) in vram, 1 (0.25 mb) total");
}

} // namespace
