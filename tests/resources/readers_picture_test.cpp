// TGA, PNG, BMP/JPEG and TEX readers, the placeholder and the whole read from disk.
#include <cstdlib>

#include "tests/core/test_support.h"
#include "tests/resources/readers_test_support.h"
#include "tests/resources/texture_fixture_writers.h"

namespace {

using namespace readers_testing;
using namespace texture_fixtures;

// These equal OpenGL's GL_RGB, GL_RGBA and GL_BGRA, so what the readers store can be compared
// directly. data_format gives the layout of the bytes in memory, while data_components gives the
// channels the picture had, and the two may differ.
constexpr unsigned gl_rgb = 0x1907;
constexpr unsigned gl_rgba = 0x1908;
constexpr unsigned gl_bgra = 0x80E1;

// The tests down to the broken pictures build file bytes in memory and hand them to read_bytes.
// The later ones call read_texture_data without a byte source, and the last two of those read real
// files from the working directory.
class picture_reader_test : public logged_test {};

// The iterator pair copies zero bytes too, so a comparison covers the full length and not just the
// part before a terminator.
std::string bytes_of(texture_data const &data) { return {data.pixels.begin(), data.pixels.end()}; }

// 4 x 2 BGRA, rows top first: row 0 is all 'a'..'d' pixels, row 1 'e'..'h'.
std::string const tga_top_row = "aaaabbbbccccdddd";
// Each row is four pixels of four bytes. The reader's output starts with the bottom row, so a
// correct read gives this string and then tga_top_row, whichever order the file used.
std::string const tga_bottom_row = "eeeeffffgggghhhh";

TEST_F(picture_reader_test, TgaPixelsComeOutBottomUpBgra) {
    // These 24 bytes are eight 3-byte pixels: four equal ones fill the first row, then two
    // different and two equal ones fill the second. The run-length case therefore has both repeats
    // and single pixels to carry.
    std::string const runs = std::string(12, '\x10') + "\x01\x02\x03" "\x04\x05\x06" + std::string(6, '\x20');
    // Each pixel keeps its byte order and gains an alpha of 0xFF, so 24 file bytes become 32 in
    // memory.
    std::string const runs_bgra = std::string("\x10\x10\x10\xFF", 4) + std::string("\x10\x10\x10\xFF", 4) +
                                  std::string("\x10\x10\x10\xFF", 4) + std::string("\x10\x10\x10\xFF", 4) +
                                  std::string("\x01\x02\x03\xFF", 4) + std::string("\x04\x05\x06\xFF", 4) +
                                  std::string("\x20\x20\x20\xFF", 4) + std::string("\x20\x20\x20\xFF", 4);
    // The fixture's braces hold image type (2 raw, 10 run-length), bits per pixel, width, height,
    // top-left origin, image id, colour map flag and pixels. Run-length rows pass plain pixels
    // too, so the packing is left to tga_file.
    struct row {
        char const *label;
        tga_fixture fixture;
        std::string pixels;
        unsigned components;
    } const rows[] = {
        // bottom-left origin: the file's first row is already the bottom one
        {"32-bit raw", {2, 32, 4, 2, false, "", 0, tga_bottom_row + tga_top_row}, tga_bottom_row + tga_top_row, gl_rgba},
        {"32-bit raw, top-left origin", {2, 32, 4, 2, true, "", 0, tga_top_row + tga_bottom_row},
         tga_bottom_row + tga_top_row, gl_rgba},
        {"32-bit run-length, top-left origin", {10, 32, 4, 2, true, "", 0, tga_top_row + tga_bottom_row},
         tga_bottom_row + tga_top_row, gl_rgba},
        {"image id skipped", {2, 32, 4, 2, false, "ident", 0, tga_bottom_row + tga_top_row},
         tga_bottom_row + tga_top_row, gl_rgba},
        {"24-bit raw", {2, 24, 4, 2, false, "", 0, runs}, runs_bgra, gl_rgb},
        {"24-bit run-length", {10, 24, 4, 2, false, "", 0, runs}, runs_bgra, gl_rgb},
        {"8-bit raw is grey", {2, 8, 2, 1, false, "", 0, "\x05\xFA"}, std::string("\x05\x05\x05\xFF\xFA\xFA\xFA\xFF", 8),
         gl_rgb},
        {"8-bit run-length is grey", {10, 8, 2, 1, false, "", 0, "\x05\x05"},
         std::string("\x05\x05\x05\xFF\x05\x05\x05\xFF", 8), gl_rgb},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        auto const data = read_bytes(tga_file(row.fixture), "t", ".tga");
        // ASSERT leaves the whole test, so one unreadable row also stops the rows after it.
        ASSERT_EQ(data.data_state, texture_data::ready);
        EXPECT_EQ(data.width, row.fixture.width);
        EXPECT_EQ(data.height, row.fixture.height);
        EXPECT_EQ(data.level_count, 1);
        // The layout is BGRA at 8, 24 and 32 bits alike. Only data_components tells a picture with
        // its own alpha from one whose alpha was filled in.
        EXPECT_EQ(data.data_format, gl_bgra);
        EXPECT_EQ(data.data_components, row.components);
        EXPECT_EQ(bytes_of(data), row.pixels);
    }
}

TEST_F(picture_reader_test, TgaRunLengthPacketsAreCutAtThePictureSize) {
    // one run packet of 128 pixels for a 2 x 1 picture
    std::string file = tga_file({10, 32, 2, 1, false, "", 0, ""});
    // In a packet's first byte the top bit marks a run and the low seven bits hold the count minus
    // one, so 0xFF means 127 + 1 = 128 copies of the next four bytes.
    file += std::string("\xFF\x01\x02\x03\x04", 5);
    auto const data = read_bytes(file, "t", ".tga");
    ASSERT_EQ(data.data_state, texture_data::ready);
    // Two copies fill the picture and the other 126 are dropped. The overlong packet is not an
    // error, but it must not write past the eight bytes.
    EXPECT_EQ(bytes_of(data), std::string("\x01\x02\x03\x04\x01\x02\x03\x04", 8));
}

TEST_F(picture_reader_test, TgaIsHalvedUntilItFits) {
    // Each halving rounds down and logs one line: 2049 becomes 1024 and then 512, 1025 becomes 512
    // at once, and 512 equals the limit and is left alone.
    struct row {
        int side;
        int limit;
        int result;
        int lines;
    } const rows[] = {{2049, 512, 512, 2}, {1025, 512, 512, 1}, {512, 512, 512, 0}};
    for (auto const &row : rows) {
        SCOPED_TRACE(row.side);
        // The comparison below expects only this row's lines, so the marker has to be written
        // before the read.
        write_log(marker);
        auto const pixels = std::string(static_cast<std::size_t>(row.side) * row.side, '\x40');
        auto const data = read_bytes(tga_file({2, 8, row.side, row.side, false, "", 0, pixels}), "t", ".tga", row.limit);
        ASSERT_EQ(data.data_state, texture_data::ready);
        EXPECT_EQ(data.width, row.result);
        EXPECT_EQ(data.height, row.result);
        // The file has one grey byte per pixel but the result has four, so 512 x 512 gives 1048576
        // bytes.
        EXPECT_EQ(data.pixels.size(), static_cast<std::size_t>(row.result) * row.result * 4);
        std::vector<std::string> expected{loading("t")};
        expected.insert(expected.end(), row.lines, downsampling);
        EXPECT_EQ(logged(), expected);
    }
}

TEST_F(picture_reader_test, TgaBoxFilterDividesEachByteBeforeTheSum) {
    // 3 x 2: the odd last column is dropped; per byte 255/4 + x/4 + 255/4 + y/4
    std::string pixels;
    // With a bottom-left origin this first stored row is the bottom one. The 0x77 pixels stand in
    // the odd column, so they would show in the result if that column were not dropped.
    pixels += std::string(4, '\xFF') + std::string(4, '\x01') + std::string(4, '\x77');
    pixels += std::string(4, '\xFF') + std::string("\x02\x03\x06\x06", 4) + std::string(4, '\x77');
    auto const data = read_bytes(tga_file({2, 32, 3, 2, false, "", 0, pixels}), "t", ".tga", 1);
    ASSERT_EQ(data.data_state, texture_data::ready);
    EXPECT_EQ(data.width, 1);
    EXPECT_EQ(data.height, 1);
    // For the first byte 255/4 + 1/4 + 255/4 + 2/4 is 63 + 0 + 63 + 0 = 126, or 0x7E. The third
    // has 6/4 = 1 and gives 0x7F. Summing before dividing would give 513/4 = 128 instead.
    EXPECT_EQ(bytes_of(data), std::string("\x7E\x7E\x7F\x7F", 4));
    // The rounding loss shows on plain white as well: 4 x 63 = 252, which is 0xFC and not 0xFF.
    auto const white = read_bytes(tga_file({2, 32, 2, 2, false, "", 0, std::string(16, '\xFF')}), "w", ".tga", 1);
    EXPECT_EQ(bytes_of(white), std::string(4, '\xFC'));

    // 2 x 3: the odd row dropped is the top one, which a top-left origin stores first
    std::string const rows_top_first = std::string(8, '\x40') + std::string(8, '\x80') + std::string(8, '\xC0');
    // The rows must be turned bottom first before the halving. Otherwise the reader would drop the
    // last stored row, 0xC0, and return 0x60 here as it does for the upright file.
    auto const flipped = read_bytes(tga_file({2, 32, 2, 3, true, "", 0, rows_top_first}), "f", ".tga", 1);
    EXPECT_EQ(bytes_of(flipped), std::string(4, '\xA0')); // 0x80 and 0xC0
    auto const upright = read_bytes(tga_file({2, 32, 2, 3, false, "", 0, rows_top_first}), "u", ".tga", 1);
    EXPECT_EQ(bytes_of(upright), std::string(4, '\x60')); // 0x40 and 0x80
}

TEST_F(picture_reader_test, BadTgaFilesFailWithTheirLines) {
    // This is the 18-byte TGA header followed by 32 pixel bytes. The rows below cut it at 17, one
    // byte short of a header, and by its last byte, one short of the pixels.
    auto const good = tga_file({2, 32, 4, 2, false, "", 0, tga_bottom_row + tga_top_row});
    auto const run_length = tga_file({10, 32, 4, 2, false, "", 0, tga_bottom_row + tga_top_row});
    struct row {
        char const *label;
        std::string bytes;
        // These are the lines expected between the loading line and the final failure line.
        // Unsupported types and a zero height add none, while cut or oversized files add the
        // malformed line.
        std::vector<std::string> lines;
    } const rows[] = {
        {"16-bit", tga_file({2, 16, 1, 1, false, "", 0, "ab"}), {}},
        {"colour-mapped", tga_file({1, 8, 1, 1, false, "", 1, "a"}), {}},
        {"grey type 3", tga_file({3, 8, 1, 1, false, "", 0, "a"}), {}},
        {"grey run-length type 11", tga_file({11, 8, 1, 1, false, "", 0, "a"}), {}},
        {"zero height", tga_file({2, 32, 4, 0, false, "", 0, ""}), {}},
        {"header cut", good.substr(0, 17), {malformed("t")}},
        {"image id cut", tga_file({2, 32, 1, 1, false, "long id", 0, ""}).substr(0, 20), {malformed("t")}},
        {"raw pixels cut", good.substr(0, good.size() - 1), {malformed("t")}},
        {"run-length cut", run_length.substr(0, run_length.size() - 1), {malformed("t")}},
        {"side above 16384", tga_file({2, 8, 16385, 1, false, "", 0, ""}), {malformed("t")}},
        // 16384 x 16384 needs at least 2097152 packets: refused before the picture is allocated
        {"run-length shorter than its packets", tga_file({10, 32, 16384, 16384, false, "", 0, std::string(4096, 'x')}),
         {malformed("t")}},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        write_log(marker);
        auto const data = read_bytes(row.bytes, "t", ".tga");
        EXPECT_EQ(data.data_state, texture_data::failed);
        // A failed read must leave no partly decoded pixels behind, even when the data ran out in
        // the middle of the picture.
        EXPECT_TRUE(data.pixels.empty());
        std::vector<std::string> expected{loading("t")};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        expected.push_back(load_failed("t"));
        EXPECT_EQ(logged(), expected);
    }
}

TEST_F(picture_reader_test, TgaStillTooLargeAtASideOfOneFails) {
    // The width of 8 is over the limit of 4, but a height of 1 cannot be halved. The read fails
    // with no downsampling line and no malformed line.
    auto const data = read_bytes(tga_file({2, 8, 8, 1, false, "", 0, std::string(8, 'x')}), "t", ".tga", 4);
    EXPECT_EQ(data.data_state, texture_data::failed);
    EXPECT_EQ(logged(), (std::vector<std::string>{loading("t"), load_failed("t")}));
}

TEST_F(picture_reader_test, TexKeepsTheFileRows) {
    std::string const rgb = "abcdefghijklmnopqr"; // 3 x 2
    // The tag has four characters, so RGB is padded with a space. Unlike the TGA reader, this one
    // neither turns the rows round nor adds alpha: 18 bytes go in and the same 18 come out.
    auto data = read_bytes(tex_file("RGB ", 3, 2, rgb), "x", ".tex");
    ASSERT_EQ(data.data_state, texture_data::ready);
    EXPECT_EQ(data.data_format, gl_rgb);
    EXPECT_EQ(data.data_components, gl_rgb);
    EXPECT_EQ(bytes_of(data), rgb);
    data = read_bytes(tex_file("RGBA", 1, 2, "abcdefgh"), "x", ".tex");
    EXPECT_EQ(data.data_format, gl_rgba);
    EXPECT_TRUE(data.has_alpha);
    EXPECT_EQ(bytes_of(data), "abcdefgh");
}

TEST_F(picture_reader_test, BadTexFilesFailWithTheirLines) {
    // An unknown tag logs its own line in place of the malformed one, and the tag is shown only up
    // to a zero byte. The huge sides need nearly 2^64 bytes, which would overflow a signed 64-bit
    // size. The cut row has 11 of its 12 bytes.
    struct row {
        char const *label;
        std::string bytes;
        std::vector<std::string> lines;
    } const rows[] = {
        {"RGBX", tex_file("RGBX", 1, 1, "abcd"), {"Bad texture: unrecognized TEX texture sub-format: RGBX"}},
        {"tag with a zero", tex_file("RG\0A", 1, 1, "abcd"), {"Bad texture: unrecognized TEX texture sub-format: RG"}},
        {"zero width", tex_file("RGB ", 0, 1, ""), {malformed("x")}},
        {"negative height", tex_file("RGB ", 1, -1, "abc"), {malformed("x")}},
        {"pixels cut", tex_file("RGB ", 2, 2, std::string(11, 'x')), {malformed("x")}},
        {"huge sides", tex_file("RGBA", 0x7FFFFFFF, 0x7FFFFFFF, "abcd"), {malformed("x")}},
        {"header cut", tex_file("RGB ", 1, 1, "").substr(0, 11), {malformed("x")}},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        write_log(marker);
        auto const data = read_bytes(row.bytes, "x", ".tex");
        EXPECT_EQ(data.data_state, texture_data::failed);
        std::vector<std::string> expected{loading("x")};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        expected.push_back(load_failed("x"));
        EXPECT_EQ(logged(), expected);
    }
}

// Rows top first: row y, column x holds byte 10 * y + x in every channel.
std::string gradient(int width, int height, int channels) {
    std::string pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Values stay distinct while the width is at most 10. The largest picture here, 8 x 8,
            // ends at 77, so the cast to char loses nothing.
            pixels.append(channels, static_cast<char>(10 * y + x));
        }
    }
    return pixels;
}

TEST_F(picture_reader_test, PngAndStbPicturesComeOutBottomRowFirst) {
    // PNG keeps its own channel count. BMP and JPEG come out with four channels while
    // data_components still says RGB. JPEG is lossy, so its bytes may be off by up to 8; the
    // others must match exactly.
    struct row {
        char const *label;
        std::string bytes;
        char const *type;
        int channels;
        unsigned format;
        unsigned components;
        int tolerance;
    } const rows[] = {
        {"PNG RGB", png_file(3, 2, 3, gradient(3, 2, 3)), ".png", 3, gl_rgb, gl_rgb, 0},
        {"PNG RGBA", png_file(3, 2, 4, gradient(3, 2, 4)), ".png", 4, gl_rgba, gl_rgba, 0},
        {"BMP 24-bit", bmp_file(3, 2, 3, gradient(3, 2, 3)), ".bmp", 4, gl_rgba, gl_rgb, 0},
        {"JPEG", jpg_file(8, 8, 3, gradient(8, 8, 3)), ".jpg", 4, gl_rgba, gl_rgb, 8},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        auto const data = read_bytes(row.bytes, "p", row.type);
        ASSERT_EQ(data.data_state, texture_data::ready);
        EXPECT_EQ(data.data_format, row.format);
        EXPECT_EQ(data.data_components, row.components);
        // The loops below index a raw pointer, so a wrong size has to stop the test before they
        // read past the end.
        ASSERT_EQ(data.pixels.size(), static_cast<std::size_t>(data.width) * data.height * row.channels);
        for (int y = 0; y < data.height; ++y) {
            for (int x = 0; x < data.width; ++x) {
                auto const *pixel = data.pixels.data() + (y * data.width + x) * row.channels;
                // Row 0 in memory is the last row of the source: for a height of 2, y = 0 expects
                // 10 * (2 - 1 - 0) + x, so 10, 11 and 12.
                int const expected = 10 * (data.height - 1 - y) + x;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(pixel[c], expected, row.tolerance) << x << "," << y;
                }
                // This holds for the BMP and JPEG rows, whose sources have no alpha, so the added
                // channel must be opaque.
                if (row.channels == 4 && row.components == gl_rgb) {
                    EXPECT_EQ(pixel[3], 255);
                }
            }
        }
    }
}

TEST_F(picture_reader_test, SizeWarningsDependOnTheName) {
    // 302 is neither a power of 2 nor a multiple of 4, so the picture qualifies for both warnings.
    // The bare name "logo" is spared the first one, but the same word under textures/ is not.
    auto const png = png_file(302, 302, 3, std::string(302 * 302 * 3, 'x'));
    struct row {
        char const *name;
        bool powers;
    } const rows[] = {{"t", true}, {"logo", false}, {"textures/logo", true}};
    for (auto const &row : rows) {
        SCOPED_TRACE(row.name);
        write_log(marker);
        auto const data = read_bytes(png, row.name, ".png");
        ASSERT_EQ(data.data_state, texture_data::ready);
        std::vector<std::string> expected{loading(row.name)};
        if (row.powers) {
            expected.push_back(not_powers_of_2(row.name));
        }
        expected.push_back(not_multiples_of_4(row.name));
        EXPECT_EQ(logged(), expected);
    }
    write_log(marker);
    // Both sides are powers of 2 and multiples of 4, so no warning is due. The width is four times
    // the default limit of read_bytes, yet no downsampling line is expected.
    read_bytes(png_file(16384, 4, 3, std::string(16384 * 4 * 3, 'x')), "wide", ".png");
    EXPECT_EQ(logged(), std::vector<std::string>{loading("wide")});
}

TEST_F(picture_reader_test, BrokenPicturesLogTheLibraryMessage) {
    auto const png = png_file(4, 4, 3, std::string(48, 'x'));
    // The first 8 bytes are the PNG signature. Keeping them lets the data pass as a PNG, so the
    // failure comes from the chunks after it.
    auto const bad_png = png.substr(0, 8) + "garbage";
    auto data = read_bytes(bad_png, "p", ".png");
    EXPECT_EQ(data.data_state, texture_data::failed);
    auto lines = logged();
    ASSERT_EQ(lines.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The text after it is the library's own and is not pinned.
    EXPECT_EQ(lines[1].rfind("p error: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], load_failed("p"));

    write_log(marker);
    data = read_bytes("not a picture", "b", ".bmp");
    EXPECT_EQ(data.data_state, texture_data::failed);
    lines = logged();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[2], load_failed("b"));

    write_log(marker);
    // This BMP is whole, but its width is one over the 16384 bound, so the malformed line is
    // logged instead of a library message.
    data = read_bytes(bmp_file(16385, 1, 3, std::string(16385 * 3, 'x')), "b", ".bmp");
    EXPECT_EQ(data.data_state, texture_data::failed);
    EXPECT_EQ(logged(), (std::vector<std::string>{loading("b"), malformed("b"), load_failed("b")}));
}

TEST_F(picture_reader_test, GeneratedTexturesGetThePlaceholder) {
    for (char const *type : {"make:", "internalsrc:"}) {
        SCOPED_TRACE(type);
        write_log(marker);
        // A fresh object is needed for each type, because a texture that is already ready is not
        // read again.
        texture_data data;
        ASSERT_TRUE(read_texture_data("screen?x=1", type, data));
        EXPECT_TRUE(data.is_placeholder);
        EXPECT_EQ(data.width, 2);
        EXPECT_EQ(data.height, 2);
        EXPECT_EQ(data.data_format, gl_rgb);
        EXPECT_EQ(bytes_of(data), std::string(12, '\xC0'));
        // No file is opened, so there is no loading line. A side of 2 is a power of 2 but not a
        // multiple of 4, which leaves one warning.
        EXPECT_EQ(logged(), std::vector<std::string>{not_multiples_of_4("screen?x=1")});
    }
}

TEST_F(picture_reader_test, WholeReadOpensNamePlusTypeUnderTheLimit) {
    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    // The stored name differs in case from the one asked for below, so the lookup has to ignore
    // case even on a file system that does not.
    scratch.write("textures/Big.TGA", tga_file({2, 32, 8, 8, false, "", 0, std::string(256, 'x')}));
    // This overload takes no limit argument and uses the setting, so 8 x 8 is halved once to 4 x
    // 4.
    global_settings().current_max_texture_size = 4;
    texture_data data;
    ASSERT_TRUE(read_texture_data("textures/big", ".tga", data));
    EXPECT_EQ(data.width, 4);
    // The 274-byte file and the 64 bytes of kept pixels are both under one kilobyte.
    EXPECT_EQ(data.size_kb, 0);
    // a ready texture is not read again
    EXPECT_TRUE(read_texture_data("textures/big", ".tga", data));
    EXPECT_EQ(logged(), (std::vector<std::string>{loading("textures/big"), downsampling}));

    struct row {
        char const *name;
        char const *type;
    } const failures[] = {{"textures/missing", ".tga"}, {"textures/big", ".gif"}, {"../textures/big", ".tga"}};
    for (auto const &row : failures) {
        SCOPED_TRACE(row.name + std::string(row.type));
        texture_data failed;
        EXPECT_FALSE(read_texture_data(row.name, row.type, failed));
        EXPECT_EQ(failed.data_state, texture_data::failed);
        // Only the last line is compared, so these rows need no marker and any line before it is
        // left open.
        EXPECT_EQ(logged().back(), load_failed(row.name));
    }
}

TEST_F(picture_reader_test, DemoPicturesRead) {
    // The names below are relative, so the working directory must be the content folder of the
    // source tree.
    test_support::working_directory cwd{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
    struct row {
        char const *name;
        char const *type;
        unsigned format;
        unsigned components;
        // The .dds brings its whole mipmap chain, and 256 halved down to 1 makes 9 levels. The
        // other formats give a single level.
        int levels;
    } const rows[] = {
        {"textures/demo/brick", ".dds", 0x83F1, gl_rgb, 9},
        {"textures/demo/brick_snow", ".tga", gl_bgra, gl_rgb, 1},
        {"textures/demo/brick_wet", ".png", gl_rgb, gl_rgb, 1},
        {"textures/demo/glass", ".png", gl_rgba, gl_rgba, 1},
        {"textures/demo/ground", ".jpg", gl_rgba, gl_rgb, 1},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.name);
        write_log(marker);
        texture_data data;
        ASSERT_TRUE(read_texture_data(row.name, row.type, data));
        EXPECT_EQ(data.width, 256);
        EXPECT_EQ(data.height, 256);
        EXPECT_EQ(data.level_count, row.levels);
        EXPECT_EQ(data.data_format, row.format);
        EXPECT_EQ(data.data_components, row.components);
        EXPECT_EQ(logged(), std::vector<std::string>{loading(row.name)});
    }
}

} // namespace
