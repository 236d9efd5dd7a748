// DDS and KTX readers: kept levels and faces under the size limit, formats, and failure lines.
#include "tests/resources/readers_test_support.h"
#include "tests/resources/texture_fixture_writers.h"

namespace {

using namespace readers_testing;
using namespace texture_fixtures;

// Builds small DDS and KTX files in memory, passes them to read_bytes with a size limit and
// compares the kept levels, format fields and log lines. Each level in a fixture is filled with
// one byte value of its own, so the checks can tell which level the kept pixels came from. Good
// files must end ready, and bad ones failed with no pixels and a fixed sequence of lines. Each row
// writes a marker to the log before reading, so the lines compared are those of that row.
constexpr unsigned gl_rgb = 0x1907;
constexpr unsigned gl_rgba = 0x1908;
constexpr unsigned gl_rg16f = 0x822F;
constexpr unsigned gl_rgba16f = 0x881A;
constexpr unsigned gl_dxt1 = 0x83F1;
constexpr unsigned gl_texture_cube_map = 0x8513;

// Two names for the same fixture, so the two readers can have tests of the same name in separate
// suites.
class dds_reader_test : public logged_test {};
class ktx_reader_test : public logged_test {};

// One kept level of one face. The sizes are per face, so a cube map uses a single list for all
// six.
struct level_expectation {
    int width;
    int height;
    std::size_t bytes;
    char label; // the fill byte of the level in the file
};

void expect_levels(texture_data const &data, std::vector<level_expectation> const &levels, int faces = 1) {
    ASSERT_EQ(data.level_count, static_cast<int>(levels.size()));
    ASSERT_EQ(data.levels.size(), levels.size());
    std::size_t offset = 0;
    for (int face = 0; face < faces; ++face) {
        for (std::size_t i = 0; i < levels.size(); ++i) {
            SCOPED_TRACE("face " + std::to_string(face) + " level " + std::to_string(i));
            EXPECT_EQ(data.levels[i].width, levels[i].width);
            EXPECT_EQ(data.levels[i].height, levels[i].height);
            EXPECT_EQ(data.levels[i].byte_size, levels[i].bytes);
            // Guards the iterator range below. A failed assertion leaves this helper, not the
            // calling test.
            ASSERT_LE(offset + levels[i].bytes, data.pixels.size());
            // Labels rise by 16 a face, more than the 13 levels of the longest chain, so no two
            // levels share a value. Label 3 in face 2 is 35.
            auto const label = static_cast<char>(levels[i].label + 16 * face);
            EXPECT_TRUE(std::all_of(data.pixels.begin() + offset, data.pixels.begin() + offset + levels[i].bytes,
                                    [&](std::uint8_t byte) { return byte == static_cast<std::uint8_t>(label); }));
            offset += levels[i].bytes;
        }
    }
    // The offset must end exactly at the end of the data, so bytes of a dropped level left at the
    // back are noticed.
    EXPECT_EQ(offset, data.pixels.size());
}

TEST_F(dds_reader_test, OversizedLevelsAreDroppedInEveryFace) {
    struct row {
        char const *label;
        dds_fixture fixture;
        int limit;
        int faces;
        unsigned format;
        std::vector<level_expectation> levels;
        // How many levels are too large and each logged as skipped.
        int skip_lines;
    };
    // In the first row 4096 and 2048 exceed 1024, so two lines are logged and the labels start at
    // 3. Compressed sizes count 4 x 4 blocks: 1024 / 4 = 256, and 256 x 256 x 16 bytes is 1024 *
    // 1024. Levels of 2 and 1 still take a whole block. Half-float sizes count pixels: 4 x 4 x 4
    // bytes is 64.
    std::vector<row> const rows{
        {"DXT5 4096 at 1024",
         {4096, 4096, 13, "DXT5", 0, false, labelled_levels(4096, 4096, 13, 1, 16)},
         1024, 1, 0x83F3,
         {{1024, 1024, 1024 * 1024, 3}, {512, 512, 256 * 1024, 4}, {256, 256, 64 * 1024, 5},
          {128, 128, 16 * 1024, 6}, {64, 64, 4096, 7}, {32, 32, 1024, 8}, {16, 16, 256, 9}, {8, 8, 64, 10},
          {4, 4, 16, 11}, {2, 2, 16, 12}, {1, 1, 16, 13}},
         2},
        // half floats skip whole pixels, not 4 x 4 blocks
        {"RG16F 8 at 4",
         {8, 8, 4, "", 34, false, labelled_levels(8, 8, 4, 1, 0, 4)},
         4, 1, gl_rg16f, {{4, 4, 64, 2}, {2, 2, 16, 3}, {1, 1, 4, 4}}, 1},
        {"RGBA16F 4 at 4096",
         {4, 4, 1, "", 10, false, labelled_levels(4, 4, 1, 1, 0, 8)},
         4096, 1, gl_rgba16f, {{4, 4, 128, 1}}, 0},
        {"cube DXT1 8 at 4",
         {8, 8, 4, "DXT1", 0, true, labelled_levels(8, 8, 4, 6, 8)},
         4, 6, gl_dxt1, {{4, 4, 8, 2}, {2, 2, 8, 3}, {1, 1, 8, 4}}, 1},
        // a mip count beyond the full chain is cut to it
        {"DXT1 4 with 9 levels",
         {4, 4, 9, "DXT1", 0, false, labelled_levels(4, 4, 3, 1, 8)},
         4096, 1, gl_dxt1, {{4, 4, 8, 1}, {2, 2, 8, 2}, {1, 1, 8, 3}}, 0},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        write_log(marker);
        auto const data = read_bytes(dds_file(row.fixture), "t", ".dds", row.limit);
        ASSERT_EQ(data.data_state, texture_data::ready);
        EXPECT_EQ(data.width, row.levels.front().width);
        EXPECT_EQ(data.height, row.levels.front().height);
        EXPECT_EQ(data.data_format, row.format);
        EXPECT_EQ(data.face_count, row.faces);
        // The cube target goes with six faces; the other rows have one.
        EXPECT_EQ(data.target, row.faces == 6 ? gl_texture_cube_map : 0x0DE1u);
        expect_levels(data, row.levels, row.faces);
        std::vector<std::string> expected{loading("t")};
        // One line for each dropped level, not for each face: the cube row drops its top level in
        // six faces and expects a single line.
        expected.insert(expected.end(), row.skip_lines, skipping_level);
        // The top kept level decides, so the 2 and 1 pixel levels at the end of a chain call for
        // no warning.
        if (row.levels.front().width % 4 != 0) {
            expected.push_back(not_multiples_of_4("t"));
        }
        EXPECT_EQ(logged(), expected);
    }
}

// A format is chosen by its four-letter code or, where that is empty, by the DXGI number. Both
// ways can meet: "DXT1" and 71 give the same format and components.
TEST_F(dds_reader_test, FormatsGiveTheirComponents) {
    struct row {
        char const *four_cc;
        std::uint32_t dxgi;
        unsigned format;
        unsigned components;
        bool half_float;
    } const rows[] = {
        {"DXT1", 0, gl_dxt1, gl_rgb, false},   {"DXT3", 0, 0x83F2, gl_rgba, false},
        {"DXT5", 0, 0x83F3, gl_rgba, false},   {"", 71, gl_dxt1, gl_rgb, false},
        {"", 80, 0x8DBB, 0x1903, false},       {"", 83, 0x8DBD, 0x8227, false},
        {"", 98, 0x8E8C, 0, false},            {"", 10, gl_rgba16f, 0, true},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(std::string(row.four_cc) + std::to_string(row.dxgi));
        // 128 bytes is what the half-float row needs, 4 x 4 pixels of 8 bytes. The block formats
        // use less and must accept the surplus.
        auto const data = read_bytes(dds_file({4, 4, 1, row.four_cc, row.dxgi, false, std::string(128, 'x')}), "t", ".dds");
        ASSERT_EQ(data.data_state, texture_data::ready);
        EXPECT_EQ(data.data_format, row.format);
        EXPECT_EQ(data.data_components, row.components);
        EXPECT_EQ(data.is_half_float, row.half_float);
        // Alpha is reported for gl_rgba alone. The rows with components 0 therefore expect none.
        EXPECT_EQ(data.has_alpha, row.components == gl_rgba);
    }
}

TEST_F(dds_reader_test, BadFilesFailWithTheirLines) {
    auto const dxt1_4 = dds_file({4, 4, 1, "DXT1", 0, false, std::string(8, 'x')});
    // Announces one level but holds no pixel data, so the headers are readable and the fault shows
    // up at the first level.
    auto const headers_only = dds_file({4, 4, 1, "DXT1", 0, false, ""});
    struct row {
        char const *label;
        std::string bytes;
        // The lines expected between the loading line and the final failure line. An empty list
        // means that the file is turned away with the general failure alone.
        std::vector<std::string> lines;
    } const rows[] = {
        {"mip count 0", dds_file({4, 4, 0, "DXT1", 0, false, std::string(8, 'x')}), {no_fitting_level("t")}},
        {"headers only", headers_only, {malformed("t")}},
        {"one level short", dds_file({8, 8, 2, "DXT1", 0, false, std::string(32, 'x')}), {malformed("t")}},
        {"cube with one face", dds_file({4, 4, 1, "DXT1", 0, true, std::string(8, 'x')}), {malformed("t")}},
        {"header cut", dxt1_4.substr(0, 60), {malformed("t")}},
        {"DX10 header cut", dds_file({4, 4, 1, "", 71, false, ""}).substr(0, 140), {malformed("t")}},
        {"huge sides", dds_file({0x7FFFFFFF, 0x7FFFFFFF, 32, "DXT5", 0, false, std::string(64, 'x')}),
         {malformed("t")}},
        {"bad magic", "DDS\0" + dxt1_4.substr(4), {}},
        {"unsupported code", dds_file({4, 4, 1, "ATI2", 0, false, std::string(16, 'x')}), {}},
        {"unsupported DXGI", dds_file({4, 4, 1, "", 28, false, std::string(64, 'x')}), {}},
        {"zero width", dds_file({0, 4, 1, "DXT1", 0, false, std::string(8, 'x')}), {}},
        {"three bytes", "DDS", {}},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        write_log(marker);
        // no level is too large, so no skipping lines
        auto const data = read_bytes(row.bytes, "t", ".dds", 0x7FFFFFFF);
        EXPECT_EQ(data.data_state, texture_data::failed);
        // A failed read must leave no partial pixels behind.
        EXPECT_TRUE(data.pixels.empty());
        std::vector<std::string> expected{loading("t")};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        expected.push_back(load_failed("t"));
        EXPECT_EQ(logged(), expected);
    }
}

// The DDS layout of the KTX container: ETC2 RGBA8 under the "ET2A" code.
std::string et2a_file(int width, int height, int levels) {
    // Uses 16 bytes for each 4 x 4 block, so an 8 x 8 level has 64.
    return dds_file({width, height, levels, "ET2A", 0, false, labelled_levels(width, height, levels, 1, 16)});
}

TEST_F(ktx_reader_test, KeptLevelsStartAtTheFirstThatFits) {
    struct row {
        char const *label;
        std::string bytes;
        int limit;
        std::vector<level_expectation> levels;
    };
    // With a limit of 4 the 8 x 8 level goes and the chain starts at label 2. The cube file has
    // six faces, but face 0 alone is kept. The twelve key-value bytes stand before the first level
    // and must be stepped over, or the size of that level would be read from them.
    std::vector<row> const rows{
        {"KTX1 8x8 2 levels", ktx_file({gl_etc2_rgba8, 8, 8, 2}), 4096, {{8, 8, 64, 1}, {4, 4, 16, 2}}},
        // dropped without a line, unlike DDS
        {"KTX1 above the limit", ktx_file({gl_etc2_rgba8, 8, 8, 3}), 4, {{4, 4, 16, 2}, {2, 2, 16, 3}}},
        {"KTX1 cube keeps face 0", ktx_file({gl_etc2_rgba8, 8, 8, 2, 6}), 4096, {{8, 8, 64, 1}, {4, 4, 16, 2}}},
        {"KTX1 key values skipped", ktx_file({gl_etc2_rgba8, 4, 4, 1, 1, false, std::string(12, '\x7F')}), 4096,
         {{4, 4, 16, 1}}},
        {"DDS layout", et2a_file(8, 8, 2), 4096, {{8, 8, 64, 1}, {4, 4, 16, 2}}},
        {"DDS layout above the limit", et2a_file(16, 16, 2), 8, {{8, 8, 64, 2}}},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        write_log(marker);
        auto const data = read_bytes(row.bytes, "k", ".ktx", row.limit);
        ASSERT_EQ(data.data_state, texture_data::ready);
        EXPECT_EQ(data.data_format, gl_etc2_rgba8);
        EXPECT_EQ(data.data_components, gl_rgba);
        // The same target for each row, the cube included, since one face is left of it.
        EXPECT_EQ(data.target, 0x0DE1u);
        EXPECT_EQ(data.width, row.levels.front().width);
        // Leaves the face count at its default of 1, so pixels from a second face would fail the
        // final size check.
        expect_levels(data, row.levels);
        // The loading line stands alone even for the rows where levels were dropped.
        EXPECT_EQ(logged(), std::vector<std::string>{loading("k")});
    }
}

TEST_F(ktx_reader_test, BadFilesFailWithTheirLines) {
    auto const good = ktx_file({gl_etc2_rgba8, 8, 8, 2});
    auto bad_faces = good;
    // The face count starts at byte 52 of the KTX header, low byte first. 2 is neither a plain
    // texture nor a cube map.
    bad_faces[52] = 2;
    std::string const parse_failed = "Bad texture: KTX parsing failed";
    // A separate message for files that parse correctly but hold a compression the reader does not
    // take, in either container layout.
    std::string const unsupported = "Bad texture: currently unsupported KTX type";
    struct row {
        char const *label;
        std::string bytes;
        int limit;
        // Which line appears tells how far reading came: the header, the format, the choice of
        // levels or the level data. The KTX header is 64 bytes, so 63 is one short. Eight bytes of
        // key values end at 72, so a cut at 70 falls inside them. Bytes 64 to 67 hold the size of
        // the first image, replaced in one row by 0x7FFFFFFF.
        std::vector<std::string> lines;
    } const rows[] = {
        {"big-endian", ktx_file({gl_etc2_rgba8, 8, 8, 1, 1, true}), 4096, {parse_failed}},
        {"unknown format", ktx_file({0x1234, 8, 8, 1}), 4096, {parse_failed}},
        {"two faces", bad_faces, 4096, {parse_failed}},
        {"shorter than the header", good.substr(0, 63), 4096, {parse_failed}},
        {"empty", "", 4096, {parse_failed}},
        {"key values past the end", ktx_file({gl_etc2_rgba8, 8, 8, 1, 1, false, std::string(8, 'x')}).substr(0, 70),
         4096, {parse_failed}},
        {"DXT5", ktx_file({gl_dxt5, 8, 8, 1}), 4096, {unsupported}},
        {"DDS layout DXT5", dds_file({8, 8, 1, "DXT5", 0, false, std::string(64, 'x')}), 4096, {unsupported}},
        {"no level fits", ktx_file({gl_etc2_rgba8, 8, 8, 1}), 4, {no_fitting_level("k")}},
        {"last level cut", good.substr(0, good.size() - 1), 4096, {malformed("k")}},
        {"image size beyond the file", good.substr(0, 64) + "\xFF\xFF\xFF\x7F" + good.substr(68), 4096,
         {malformed("k")}},
        {"DDS layout cut", et2a_file(8, 8, 2).substr(0, 150), 4096, {malformed("k")}},
    };
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        write_log(marker);
        auto const data = read_bytes(row.bytes, "k", ".ktx", row.limit);
        EXPECT_EQ(data.data_state, texture_data::failed);
        EXPECT_TRUE(data.pixels.empty());
        std::vector<std::string> expected{loading("k")};
        expected.insert(expected.end(), row.lines.begin(), row.lines.end());
        expected.push_back(load_failed("k"));
        // The whole list is compared in order, so an extra or repeated message fails as well as a
        // missing one.
        EXPECT_EQ(logged(), expected);
    }
}

} // namespace
