// Byte layout, round trips and short reads of the little-endian stream helpers.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>

#include <glm/glm.hpp>

#include "core/binary.h"

namespace {

// Builds expected data from plain ints, so bytes above 0x7F need no cast at the call. Appending
// one character at a time also keeps zero bytes, which a C string would end at.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int value : values) {
        text += static_cast<char>(value);
    }
    return text;
}

// Pairs a writer with its exact bytes and a reader. Both callbacks work on the same stream, write
// first, so reads_back sees what write really produced and not the expected text.
struct round_trip_row {
    char const *name;
    std::function<void(std::ostream &)> write;
    std::string expected;
    std::function<bool(std::istream &)> reads_back;
};

// The signed writers are read back through unsigned readers, which pins down two's complement: -2
// as i64 must return as 0xFFFFFFFFFFFFFFFE. Floats follow IEEE 754 with the low byte first, so
// -2.5f, which is 0xC0200000, is stored as 00 00 20 C0.
TEST(binary_helpers, EveryWriterHasItsLayoutAndReadsBack) {
    std::vector<round_trip_row> const rows{
        {"u8", [](auto &s) { binary_write_u8(s, 0xAB); }, bytes({0xAB}),
         [](auto &s) { return binary_read_u8(s) == 0xAB; }},
        {"u16 keeps the low 16 bits", [](auto &s) { binary_write_u16(s, 0x12345); }, bytes({0x45, 0x23}),
         [](auto &s) { return binary_read_u16(s) == 0x2345; }},
        {"u32", [](auto &s) { binary_write_u32(s, 0x01020304u); }, bytes({0x04, 0x03, 0x02, 0x01}),
         [](auto &s) { return binary_read_u32(s) == 0x01020304u; }},
        {"i32", [](auto &s) { binary_write_i32(s, -1); }, bytes({0xFF, 0xFF, 0xFF, 0xFF}),
         [](auto &s) { return binary_read_u32(s) == 0xFFFFFFFFu; }},
        {"u64", [](auto &s) { binary_write_u64(s, 0x0102030405060708ull); },
         bytes({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}),
         [](auto &s) { return binary_read_u64(s) == 0x0102030405060708ull; }},
        {"i64", [](auto &s) { binary_write_i64(s, -2); }, bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](auto &s) { return binary_read_u64(s) == 0xFFFFFFFFFFFFFFFEull; }},
        {"f32", [](auto &s) { binary_write_f32(s, 1.0f); }, bytes({0x00, 0x00, 0x80, 0x3F}),
         [](auto &s) { return binary_read_f32(s) == 1.0f; }},
        {"f32 negative", [](auto &s) { binary_write_f32(s, -2.5f); }, bytes({0x00, 0x00, 0x20, 0xC0}),
         [](auto &s) { return binary_read_f32(s) == -2.5f; }},
        {"f64", [](auto &s) { binary_write_f64(s, 1.0); }, bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
         [](auto &s) { return binary_read_f64(s) == 1.0; }},
        {"bool16 true", [](auto &s) { binary_write_bool16(s, true); }, bytes({0x01, 0x00}),
         [](auto &s) { return binary_read_bool16(s); }},
        {"bool16 false", [](auto &s) { binary_write_bool16(s, false); }, bytes({0x00, 0x00}),
         [](auto &s) { return !binary_read_bool16(s); }},
        {"vec3", [](auto &s) { binary_write_vec3(s, glm::vec3{1.f, -2.5f, 0.f}); },
         bytes({0, 0, 0x80, 0x3F, 0, 0, 0x20, 0xC0, 0, 0, 0, 0}),
         [](auto &s) { return binary_read_vec3(s) == glm::vec3{1.f, -2.5f, 0.f}; }},
        {"vec4", [](auto &s) { binary_write_vec4(s, glm::vec4{0.f, 0.f, 0.f, 1.f}); },
         bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}),
         [](auto &s) { return binary_read_vec4(s) == glm::vec4{0.f, 0.f, 0.f, 1.f}; }},
        {"dvec3", [](auto &s) { binary_write_dvec3(s, glm::dvec3{1.0, 0.0, 1.0}); },
         bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
         [](auto &s) { return binary_read_dvec3(s) == glm::dvec3{1.0, 0.0, 1.0}; }},
        {"string", [](auto &s) { binary_write_string(s, "ab"); }, bytes({'a', 'b', 0}),
         [](auto &s) { return binary_read_string(s) == "ab"; }},
        {"empty string", [](auto &s) { binary_write_string(s, ""); }, bytes({0}),
         [](auto &s) { return binary_read_string(s).empty(); }},
    };
    for (auto const &row : rows) {
        // A new stream for each row keeps a failed read from spoiling the rows after it.
        std::stringstream stream;
        row.write(stream);
        EXPECT_EQ(stream.str(), row.expected) << row.name;
        EXPECT_TRUE(row.reads_back(stream)) << row.name;
        // peek returns eof only if the reader took everything that was written, including the zero
        // byte that ends a string.
        EXPECT_EQ(stream.peek(), std::char_traits<char>::eof()) << row.name << ": bytes left over";
    }
}

// The 16-bit value is compared with 1 and not merely tested for being nonzero. With the low byte
// first, 02 00 is 2 and 00 01 is 256, so both read as false.
TEST(binary_helpers, Bool16IsTrueOnlyForExactlyOne) {
    std::vector<std::pair<std::string, bool>> const rows{
        {bytes({0x01, 0x00}), true},
        {bytes({0x02, 0x00}), false},
        {bytes({0x00, 0x01}), false},
        {bytes({0xFF, 0xFF}), false},
    };
    for (auto const &[input, expected] : rows) {
        std::istringstream stream(input);
        EXPECT_EQ(binary_read_bool16(stream), expected);
    }
}

// Gives each element its own value, so swapped indices cannot go unnoticed: [1][0] is 0.1 * 4 -
// 0.7, about -0.3, while [0][1] is about -0.6.
glm::mat4 distinct_matrix() {
    glm::mat4 matrix;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            matrix[column][row] = 0.1f * static_cast<float>(column * 4 + row) - 0.7f;
        }
    }
    return matrix;
}

TEST(binary_helpers, MatrixGoesColumnByColumnAndRoundTripsExactly) {
    glm::mat4 const original = distinct_matrix();
    std::stringstream stream;
    binary_write_mat4(original, stream);
    // Sixteen floats of four bytes each; the substring taken below needs at least the first twenty
    // bytes.
    ASSERT_EQ(stream.str().size(), 64u);

    // Byte 16 follows the four floats of the first column. Storage row by row would put
    // original[0][1] at this place instead.
    std::istringstream second_column(stream.str().substr(16, 4));
    EXPECT_EQ(binary_read_f32(second_column), original[1][0]);

    glm::mat4 read_back(0.f);
    // Calling str() above did not move the read position, so the whole matrix is still there to
    // read. Exact comparison is fitting, because the stored bytes restore each float bit for bit.
    binary_read_mat4(read_back, stream);
    EXPECT_EQ(read_back, original);
}

// The stream holds doubles but the matrix holds floats, so each value is narrowed on the way in.
// The order is again by column: value 1 lands in [0][1] and value 15 in [3][3].
TEST(binary_helpers, DoubleMatrixReadsSixteenDoublesNarrowed) {
    std::stringstream stream;
    for (int i = 0; i < 16; ++i) {
        binary_write_f64(stream, 0.1 * i);
    }
    // A marker behind the matrix, which is next in line only if the reader stops at the right
    // byte.
    binary_write_u8(stream, 0x5A);

    glm::mat4 matrix(0.f);
    binary_read_mat4_f64(matrix, stream);
    EXPECT_EQ(matrix[0][1], static_cast<float>(0.1));
    EXPECT_EQ(matrix[3][3], static_cast<float>(0.1 * 15));
    EXPECT_EQ(binary_read_u8(stream), 0x5A); // exactly 128 bytes consumed
}

// A string ends at a zero byte or at the end of the stream, whichever comes first, and the
// characters gathered until then are kept.
TEST(binary_helpers, StringStopsAtEndOfStreamWithoutTerminator) {
    std::istringstream stream(bytes({'a', 'b', 'c'}));
    EXPECT_EQ(binary_read_string(stream), "abc");
    EXPECT_TRUE(stream.eof());

    // The terminator is consumed but not returned, so the second read starts at y. The third finds
    // nothing left and gives an empty string.
    std::istringstream two(bytes({'x', 0, 'y', 0}));
    EXPECT_EQ(binary_read_string(two), "x");
    EXPECT_EQ(binary_read_string(two), "y");
    EXPECT_EQ(binary_read_string(two), "");
}

// A number that is cut short reads as zero, not as a value made from the bytes that did arrive: 01
// 02 as a u32 gives 0 and not 0x0201. The fail flag tells this apart from a stored zero.
TEST(binary_helpers, ShortReadsYieldZeroAndFailTheStream) {
    std::istringstream u32_input(bytes({0x01, 0x02}));
    EXPECT_EQ(binary_read_u32(u32_input), 0u);
    EXPECT_TRUE(u32_input.fail());

    std::istringstream f64_input(bytes({0, 0, 0, 0, 0, 0, 0xF0}));
    EXPECT_EQ(binary_read_f64(f64_input), 0.0);

    // Components are read one at a time, so a complete one survives: x is 3, y has two of its four
    // bytes, z has none, and both of those become 0.
    std::stringstream vec_input;
    binary_write_f32(vec_input, 3.f);
    vec_input << "ab";
    EXPECT_EQ(binary_read_vec3(vec_input), (glm::vec3{3.f, 0.f, 0.f}));

    // The reads share one stream, so those after the first start on a stream that has already
    // failed and must still give zero or false.
    std::istringstream empty;
    EXPECT_EQ(binary_read_u64(empty), 0u);
    EXPECT_EQ(binary_read_dvec3(empty), glm::dvec3(0.0));
    EXPECT_EQ(binary_read_u16(empty), 0u);
    EXPECT_FALSE(binary_read_bool16(empty));
}

// A device that takes no bytes at all.
struct rejecting_buffer : std::streambuf {
    // No put area is ever set up, so each character written ends in this call, and returning eof
    // reports the failure to the stream.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// Trouble is reported through the stream state even when the caller has turned exceptions on. The
// u32 finds one byte of four, and the string read after it meets a stream that has already failed.
TEST(binary_helpers, StreamsWithExceptionsEnabledDoNotThrow) {
    std::istringstream input(bytes({0x01}));
    // The mask is set while the stream is still good, because exceptions() throws at once if a
    // masked bit is already set.
    input.exceptions(std::ios::failbit | std::ios::eofbit | std::ios::badbit);
    EXPECT_NO_THROW({
        EXPECT_EQ(binary_read_u32(input), 0u);
        EXPECT_EQ(binary_read_string(input), "");
    });
    EXPECT_TRUE(input.fail());

    rejecting_buffer full;
    std::ostream output(&full);
    output.exceptions(std::ios::badbit | std::ios::failbit);
    EXPECT_NO_THROW({
        binary_write_u32(output, 1u);
        binary_write_string(output, "abc");
        binary_write_mat4(glm::mat4(1.f), output);
    });
    // The error itself is not hidden: badbit remains set for the caller to check.
    EXPECT_TRUE(output.bad());
}

} // namespace
