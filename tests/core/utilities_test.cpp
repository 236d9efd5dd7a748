// Windows-1250 text conversions, path helpers, file lookup, number formats and flag changes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "core/settings.h"
#include "core/utilities.h"
#include "test_support.h"

namespace {

// Checks the text, path, file lookup, number and flag helpers, mostly through tables of inputs and
// expected results. Source text is Windows-1250, one byte per letter, so many expectations are
// written as raw bytes. File lookups run in a scratch directory that serves as the working
// directory, with the resolver cache cleared whenever the files change between rows. The number
// tests also run under a global locale with a decimal comma, which must not alter the output.
// Several rows sit right at a limit, where a small change in a helper would show first.
std::string bytes_of_row(int row) {
    std::string bytes;
    for (int column = 0; column < 16; ++column) {
        bytes += static_cast<char>(row + column);
    }
    return bytes;
}

// The look-alike table as published, cell by cell: "SP" a blank, "B1" the byte 0xB1 itself.
std::string expected_look_alikes(std::string const &cells) {
    std::istringstream input(cells);
    std::string cell;
    std::string result;
    // Extraction splits at whitespace, so a blank result cannot be written as itself and needs its
    // own mark.
    while (input >> cell) {
        result += cell == "SP" ? std::string(" ") : cell == "B1" ? std::string("\xB1") : cell;
    }
    return result;
}

TEST(to_ascii_printable, MapsEveryHighByteByTheLookAlikeTable) {
    // Eight rows of 16 cover the bytes 0x80 to 0xFF. The cell for a byte is found by its low
    // digit: 0xB3 is column 3 of row 0xB0, an l.
    std::vector<std::pair<int, std::string>> const rows{
        {0x80, "E ? , ? \" _ + + ? % S < S T Z Z"},
        {0x90, "? ` ' \" \" . - - ? ? s > s t z z"},
        {0xA0, "SP ^ ^ L $ A | S ^ C S < - - R Z"},
        {0xB0, "o B1 , l ' u P . , a s > L \" l z"},
        {0xC0, "R A A A A L C C C E E E E I I D"},
        {0xD0, "D N N O O O O x R U U U U Y T B"},
        {0xE0, "r a a a a l c c c e e e e i i d"},
        {0xF0, "d n n o o o o - r u u u u y t ?"},
    };
    for (auto const &[row, cells] : rows) {
        auto const expected = expected_look_alikes(cells);
        // A missing or doubled cell would shift the rest of the row, so the table's own length is
        // checked before it is used.
        ASSERT_EQ(expected.size(), 16u) << std::hex << row;
        EXPECT_EQ(to_ascii_printable(bytes_of_row(row)), expected) << "row " << std::hex << row;
    }
}

TEST(to_ascii_printable, ControlBytesAndUnderscores) {
    struct row {
        std::string input;
        bool blank_underscores;
        std::string expected;
    };
    // In the first row d is written as \x64, because a plain d after \xF3 would be read as another
    // hex digit. Tab, line break and 0x01 each become one blank, while 0x7F passes through.
    // Underscores turn into blanks only on request.
    std::vector<row> const rows{
        {"\xB3\xF3\x64\x9F", false, "lodz"},
        {"a\tb\nc\x01", false, "a b c "},
        {"stop_1", false, "stop_1"},
        {"stop_1", true, "stop 1"},
        {"plain ASCII ~\x7F", true, "plain ASCII ~\x7F"},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(to_ascii_printable(r.input, r.blank_underscores), r.expected) << r.input;
    }
}

struct polish_row {
    // Unsigned, because values such as 0xA5 do not fit a signed char and the braces in the table
    // would reject them as narrowing.
    unsigned char byte;
    char plain;
    char const *utf8;
};

// The 18 letters, written out independently of the conversion tables.
std::vector<polish_row> const polish_letters{
    {0xA5, 'A', "Ą"}, {0xC6, 'C', "Ć"}, {0xCA, 'E', "Ę"}, {0xA3, 'L', "Ł"}, {0xD1, 'N', "Ń"},
    {0xD3, 'O', "Ó"}, {0x8C, 'S', "Ś"}, {0x8F, 'Z', "Ź"}, {0xAF, 'Z', "Ż"}, {0xB9, 'a', "ą"},
    {0xE6, 'c', "ć"}, {0xEA, 'e', "ę"}, {0xB3, 'l', "ł"}, {0xF1, 'n', "ń"}, {0xF3, 'o', "ó"},
    {0x9C, 's', "ś"}, {0x9F, 'z', "ź"}, {0xBF, 'z', "ż"},
};

TEST(polish_letters, EachLetterConvertsBothWays) {
    for (auto const &letter : polish_letters) {
        std::string const input(1, static_cast<char>(letter.byte));
        EXPECT_EQ(win1250_to_utf8(input), letter.utf8) << std::hex << int(letter.byte);
        // The transliteration works in place, so it gets a copy and the original byte stays
        // available.
        std::string plain = input;
        transliterate_polish(plain);
        EXPECT_EQ(plain, std::string(1, letter.plain)) << std::hex << int(letter.byte);
    }
    // Spelled in bytes, this check does not depend on how the compiler encodes the letters in the
    // table above.
    EXPECT_EQ(win1250_to_utf8("\xA5"), "\xC4\x84");
}

TEST(polish_letters, OtherBytesStayUnchanged) {
    EXPECT_EQ(win1250_to_utf8("\xE9"), "\xE9");
    // Only the 18 Polish letters grow into two bytes; 0x80 stays a single byte in the middle of
    // the converted text.
    EXPECT_EQ(win1250_to_utf8("\xA3\xF3" "dz \x80!"), "Łódz \x80!");
    std::string text = "\xE9\xA3\xF3" "dz\xB1";
    transliterate_polish(text);
    EXPECT_EQ(text, "\xE9Lodz\xB1");
}

TEST(text_helpers, CasingTouchesAsciiLettersOnly) {
    // The characters next to the letter ranges, @ and [ around the capitals, ` and { around the
    // small letters, reveal a range that is one too wide. Polish letters keep their case.
    EXPECT_EQ(to_lower_copy("AbZ[@\xC6\xA5"), "abz[@\xC6\xA5");
    EXPECT_EQ(to_upper_copy("azB{`\xE6\xB9"), "AZB{`\xE6\xB9");
}

TEST(text_helpers, SplitStringLikeALineReader) {
    struct row {
        std::string text;
        std::vector<std::string> parts;
    };
    // A delimiter ends a piece, so one at the very end opens no further piece: "a,b,," gives a, b
    // and one empty string. An empty text gives no pieces at all.
    std::vector<row> const rows{
        {"a,,b,", {"a", "", "b"}},
        {"", {}},
        {",", {""}},
        {",a", {"", "a"}},
        {"abc", {"abc"}},
        {"a,b,,", {"a", "b", ""}},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(split_string(r.text, ','), r.parts) << r.text;
    }
    // The line splitter appends to the vector and keeps what is already there.
    std::vector<std::string> lines{"kept"};
    split_string_lines("x\ny", '\n', lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(text_helpers, SplitNameAndNumber) {
    struct row {
        std::string text;
        std::string name;
        int number;
    };
    // The name ends at the first digit or minus sign and the number is read from there. "a1-2"
    // gives 1 because reading stops at the second sign, and a text with neither digit nor sign
    // gets 0.
    std::vector<row> const rows{
        {"signal12", "signal", 12},
        {"R-3", "R", -3},
        {"abc", "abc", 0},
        {"", "", 0},
        {"7up", "", 7},
        {"a1-2", "a", 1},
    };
    for (auto const &r : rows) {
        auto const [name, number] = split_name_and_number(r.text);
        EXPECT_EQ(name, r.name) << r.text;
        EXPECT_EQ(number, r.number) << r.text;
    }
    // A minus sign commits to a number, so a name with a dash and no digit after it throws instead
    // of giving 0. A number too large for int throws as well.
    EXPECT_THROW(split_name_and_number("x-"), std::invalid_argument);
    EXPECT_THROW(split_name_and_number("x--1"), std::invalid_argument);
    EXPECT_THROW(split_name_and_number("x99999999999"), std::out_of_range);
}

TEST(text_helpers, SearchesAndReplacements) {
    EXPECT_TRUE(contains_char("a/b", '/'));
    EXPECT_FALSE(contains_char("ab", '/'));
    EXPECT_TRUE(contains_text("abc", "bc"));
    // An empty text is found in everything, and one longer than the text searched is simply not
    // found.
    EXPECT_TRUE(contains_text("abc", ""));
    EXPECT_FALSE(contains_text("ab", "abc"));
    EXPECT_TRUE(starts_with(std::string("track"), std::string("tr")));
    EXPECT_FALSE(starts_with(std::string("tr"), std::string("track")));
    EXPECT_TRUE(ends_with(std::string("a.dds"), std::string(".dds")));
    EXPECT_FALSE(ends_with(std::string("dds"), std::string(".dds")));
    EXPECT_TRUE(starts_with_sv("", ""));
    EXPECT_TRUE(ends_with_sv("x.inc", ".inc"));
    EXPECT_FALSE(ends_with_sv("inc", "x.inc"));
    EXPECT_EQ(common_prefix_length("abcd", "abxy"), 2u);
    // The comparison stops at the end of the shorter text.
    EXPECT_EQ(common_prefix_length("ab", "abc"), 2u);
    EXPECT_EQ(common_prefix_length("", "abc"), 0u);
    EXPECT_EQ(replace_char("a|b|c", '|', ' '), "a b c");
    std::string path = "a\\b\\c.t3d";
    replace_backslashes(path);
    EXPECT_EQ(path, "a/b/c.t3d");
}

TEST(path_helpers, EraseExtension) {
    struct row {
        std::string path;
        bool cut;
        std::string result;
    };
    // Only a dot in the last path component counts, and not one that starts the name. In
    // "dir.x/name" the last dot is at 3 and the slash at 5, so nothing is cut. "a.b.c" loses only
    // its last part, and a lone dot at the end is cut as an empty extension.
    std::vector<row> const rows{
        {"../textures", false, "../textures"},
        {"a/../b.dds", true, "a/../b"},
        {".dds", false, ".dds"},
        {"dir.x/name", false, "dir.x/name"},
        {"dir.x/name.dds", true, "dir.x/name"},
        {"set.2/brick", false, "set.2/brick"},
        {"name", false, "name"},
        {"..", false, ".."},
        {"a.b.c", true, "a.b"},
        {"model.", true, "model"},
    };
    for (auto const &r : rows) {
        std::string path = r.path;
        EXPECT_EQ(erase_extension(path), r.cut) << r.path;
        EXPECT_EQ(path, r.result) << r.path;
    }
}

TEST(path_helpers, DirectoryAndLeadingSlashes) {
    // The slash stays with the directory, so directory plus file name gives the whole path again.
    // A bare file name has an empty directory.
    EXPECT_EQ(path_directory("a/b/c.txt"), "a/b/");
    EXPECT_EQ(path_directory("c.txt"), "");
    EXPECT_EQ(path_directory("/c"), "/");
    std::string path = "///a/b/";
    erase_leading_slashes(path);
    EXPECT_EQ(path, "a/b/");
    std::string slashes = "//";
    erase_leading_slashes(slashes);
    EXPECT_EQ(slashes, "");
}

TEST(path_helpers, SafeFileName) {
    struct row {
        std::string text;
        std::string name;
    };
    // Separators, colons and control characters are replaced one for one, so the length stays the
    // same: "a/b" becomes "a_b". Dots inside a name stay, but "." and ".." as whole names would
    // mean directories and become a single underscore.
    std::vector<row> const rows{
        {"test", "test"},
        {"a/b", "a_b"},
        {"..\\..\\etc:x", ".._.._etc_x"},
        {"tab\there\n\x7F", "tab_here__"},
        {".", "_"},
        {"..", "_"},
        {"...", "..."},
        {"", ""},
        {"\xA3\xF3" "d\xBF", "\xA3\xF3" "d\xBF"},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(make_safe_file_name(r.text), r.name) << r.text;
    }
}

class file_lookup_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0; // no log files in the scratch tree
    }

    // The order of these two members matters. The working directory needs the path of the scratch
    // directory when it is built, and being destroyed first, it leaves that directory before it is
    // removed.
    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
};

TEST_F(file_lookup_test, FindExistingFileIsNameMajor) {
    // Which of x/a.dds, x/a.tga, y/a.dds, y/a.tga exist, and the pair found first.
    struct row {
        std::vector<std::string> files;
        std::string name;
        std::string extension;
    };
    // The first name is tried with all extensions before the second name is looked at. That is why
    // x/a.tga wins over y/a.dds in the second row, although .dds is the preferred extension.
    std::vector<row> const rows{
        {{"x/a.dds", "x/a.tga", "y/a.dds", "y/a.tga"}, "x/a", ".dds"},
        {{"x/a.tga", "y/a.dds"}, "x/a", ".tga"},
        {{"y/a.dds", "y/a.tga"}, "y/a", ".dds"},
        {{"y/a.tga"}, "y/a", ".tga"},
        {{}, "", ""},
    };
    for (auto const &r : rows) {
        std::filesystem::remove_all(scratch.path() / "x");
        std::filesystem::remove_all(scratch.path() / "y");
        // Files have just been deleted, so cached answers from the previous row could be wrong. No
        // lookup runs between this and the writes below.
        clear_file_resolver_cache();
        for (auto const &file : r.files) {
            scratch.write(file, "x");
        }
        auto const [name, extension] = find_existing_file({"x/a", "y/a"}, {".dds", ".tga"});
        EXPECT_EQ(name, r.name) << r.files.size();
        EXPECT_EQ(extension, r.extension) << r.files.size();
    }
}

TEST_F(file_lookup_test, NamesMatchIgnoringCaseAndDirectoriesDoNotCount) {
    scratch.write("x/a.dds", "x");
    std::filesystem::create_directories(scratch.path() / "folder.tga");
    auto const found = find_existing_file({"X/A"}, {".DDS"});
    // The result repeats the spelling that was asked for, not the one on disk.
    EXPECT_EQ(found, (std::pair<std::string, std::string>{"X/A", ".DDS"}));
    EXPECT_TRUE(file_exists("x\\A.dds"));
    EXPECT_FALSE(file_exists("folder.tga"));
    EXPECT_FALSE(file_exists("x/missing.dds"));
    EXPECT_EQ(find_existing_file({"folder"}, {".tga"}), (std::pair<std::string, std::string>{}));
}

TEST(number_text, Formats) {
    struct row {
        std::string text;
        std::string expected;
    };
    // Widths are minimums: a longer number is never cut. The width of a hex number counts digits
    // without the 0x, so 255 with 4 gives 0x00FF. Plain doubles keep six significant digits, and
    // 2.5 without decimals gives 2 because an exact half goes to the even digit.
    std::vector<row> const rows{
        {to_string_int(-42), "-42"},
        {to_string_int_width(42, 5), "   42"},
        {to_string_int_width(123456, 3), "123456"},
        {to_string_uint(4294967295u), "4294967295"},
        {to_string_double(0.5), "0.5"},
        {to_string_double(1234567.0), "1.23457e+06"},
        {to_string_double(0.0001), "0.0001"},
        {to_string_double(0.00001), "1e-05"},
        {to_string_double(100.0), "100"},
        {to_string_fixed(2.345, 1), "2.3"},
        {to_string_fixed(2.5, 0), "2"},
        {to_string_fixed(-1.0, 2), "-1.00"},
        {to_string_fixed_width(3.14159, 2, 7), "   3.14"},
        {to_string_fixed_width(-3.14159, 2, 2), "-3.14"},
        {to_hex_string(255, 4), "0x00FF"},
        {to_hex_string(0xABCDE, 2), "0xABCDE"},
        {to_hex_string(0, 1), "0x0"},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(r.text, r.expected);
    }
}

TEST(number_text, ParseIntOrDefault) {
    struct row {
        std::string text;
        int expected;
    };
    // These are the results of stream extraction: text that is not a number gives 0, not the
    // default, and a number too large gives INT_MAX. The default remains only when there is
    // nothing to read.
    std::vector<row> const rows{
        {"", 7}, {"12", 12}, {"12abc", 12}, {" -5", -5}, {"abc", 0}, {"99999999999", INT_MAX},
        {" ", 7}, // blanks only: extraction finds nothing to convert and leaves the default
    };
    for (auto const &r : rows) {
        EXPECT_EQ(parse_int_or_default(r.text, 7), r.expected) << '"' << r.text << '"';
    }
}

// A German-like locale built in the test: decimal comma and '.' grouping by threes.
struct decimal_comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the value 3, not the character '3'; the last group size repeats for all
    // higher digits.
    std::string do_grouping() const override { return "\3"; }
};

class global_locale_switch {
public:
    // std::locale::global returns the locale it replaces, so the switch and the saving happen in
    // one step.
    explicit global_locale_switch(std::locale const &locale) : previous_(std::locale::global(locale)) {}
    ~global_locale_switch() { std::locale::global(previous_); }
    // A copy would restore the previous locale a second time, possibly in the middle of another
    // switch.
    global_locale_switch(global_locale_switch const &) = delete;
    global_locale_switch &operator=(global_locale_switch const &) = delete;

private:
    std::locale previous_;
};

TEST(number_text, IgnoresAGlobalLocaleWithADecimalComma) {
    // The locale takes ownership of the new facet and deletes it with its last user.
    global_locale_switch const comma(std::locale(std::locale::classic(), new decimal_comma));
    // A stream takes the global locale when it is constructed, so the probe has to come after the
    // switch.
    std::ostringstream probe;
    probe << 1234.5;
    ASSERT_EQ(probe.str(), "1.234,5"); // the switch did take effect
    EXPECT_EQ(to_string_double(0.5), "0.5");
    EXPECT_EQ(to_string_fixed(1234.5, 1), "1234.5");
    EXPECT_EQ(to_string_fixed_width(0.5, 2, 6), "  0.50");
    EXPECT_EQ(to_string_int(1234567), "1234567");
    EXPECT_EQ(to_string_uint(1234567u), "1234567");
    EXPECT_EQ(to_hex_string(0x12345, 4), "0x12345");
    // With the comma locale the dot would count as a digit separator and the text would not stop
    // at 1.
    EXPECT_EQ(parse_int_or_default("1.234", 7), 1);
    EXPECT_EQ(format_superscript_tenths(1234.5f, false, 6), " 1234\xE2\x81\xB5");
}

TEST(number_text, SuperscriptTenths) {
    struct row {
        float value;
        bool zero_pad;
        int width;
        std::string expected;
    };
    // The width counts visible characters, the superscript being one of them, although it takes
    // two or three bytes. With width 3, two places are left for the whole part: 7 becomes "07" and
    // 123 keeps "23". Whole values end in a blank, so columns stay aligned.
    std::vector<row> const rows{
        {7.5f, true, 3, "07\xE2\x81\xB5"},
        {12.0f, false, 4, " 12 "},
        {9.3f, true, 3, "09\xC2\xB3"},
        {0.1f, true, 3, "00\xC2\xB9"},
        {5.2f, false, 4, "  5\xC2\xB2"},
        {0.995f, true, 3, "00\xE2\x81\xB9"}, // the index is capped at 9
        {-0.5f, false, 3, "-0\xE2\x81\xB5"}, // a negative fraction shows its magnitude
        {123.4f, false, 3, "23\xE2\x81\xB4"}, // only width - 1 characters of the whole part stay
    };
    for (auto const &r : rows) {
        EXPECT_EQ(format_superscript_tenths(r.value, r.zero_pad, r.width), r.expected) << r.value;
    }
    EXPECT_EQ(superscript_digits[0], " ");
    EXPECT_EQ(superscript_digits[9], "\xE2\x81\xB9");
    auto const nan_text = format_superscript_tenths(std::numeric_limits<float>::quiet_NaN(), true, 3);
    // What NaN looks like is left open; the call only has to return some text.
    EXPECT_FALSE(nan_text.empty());
}

TEST(numbers, MaxAndMinReturnBOnTiesAndNaN) {
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(max_of(2.0, 1.0), 2.0);
    EXPECT_EQ(max_of(1.0, 2.0), 2.0);
    EXPECT_EQ(min_of(1.0, 2.0), 1.0);
    EXPECT_EQ(min_of(2.0, 1.0), 1.0);
    // +0 and -0 are equal: the sign tells which argument came back.
    EXPECT_TRUE(std::signbit(max_of(0.0, -0.0)));
    EXPECT_TRUE(std::signbit(min_of(0.0, -0.0)));
    // A comparison with NaN is false, so the second argument is returned. The order of the
    // arguments therefore decides whether a NaN is dropped or passed on.
    EXPECT_EQ(max_of(nan, 1.0), 1.0);
    EXPECT_TRUE(std::isnan(max_of(1.0, nan)));
    EXPECT_EQ(min_of(nan, 1.0), 1.0);
    EXPECT_TRUE(std::isnan(min_of(1.0, nan)));
}

TEST(numbers, LowestBitIndex) {
    // 12 is binary 1100, so its lowest set bit is 2. Zero has no set bit and gives -1, which a
    // caller must check before using it as an index or shift.
    std::vector<std::pair<int, int>> const rows{{1, 0}, {8, 3}, {12, 2}, {-1, 0}, {INT_MIN, 31}, {0, -1}};
    for (auto const &[value, index] : rows) {
        EXPECT_EQ(lowest_bit_index(value), index) << value;
    }
}

TEST(numbers, SaturatedIntKeepsToTheLimitsOfInt) {
    // float(INT_MAX) is 2^31, one past the limit
    std::vector<std::pair<double, int>> const rows{
        {1e30, INT_MAX}, {-1e30, INT_MIN}, {3e9, INT_MAX}, {std::nan(""), 0},
        {static_cast<float>(INT_MAX), INT_MAX}, {-2147483649.0, INT_MIN}, {-7.9, -7}, {366.5, 366}};
    for (auto const &[value, expected] : rows) {
        EXPECT_EQ(saturated_int(value), expected) << value;
    }
}

TEST(numbers, ClockDifferenceWrapsOverMidnight) {
    struct row {
        double h1, m1, h2, m2, minutes;
    };
    // The difference takes the shorter way round the clock and lies above -720 and up to 720. From
    // 23:50 to 0:10 is 10 - 1430 = -1420, and adding 1440 gives 20. From 0:00 to 12:01 is 721,
    // which wraps to -719. A target hour of -1 gives 0.
    std::vector<row> const rows{
        {23, 50, 0, 10, 20},
        {0, 10, 23, 50, -20},
        {8, 0, 9, 30, 90},
        {9, 30, 8, 0, -90},
        {0, 0, 12, 0, 720},
        {0, 0, 12, 1, -719},
        {10, 0, -1, 0, 0},
    };
    for (auto const &r : rows) {
        EXPECT_DOUBLE_EQ(clock_difference_minutes(r.h1, r.m1, r.h2, r.m2), r.minutes)
            << r.h1 << ":" << r.m1 << " -> " << r.h2 << ":" << r.m2;
    }
}

TEST(numbers, ChangeAndClearFlags) {
    struct row {
        int flags;
        int mask;
        bool changed;
        int result;
    };
    // A positive mask sets its bits and reports a change if one of them was missing. A negative
    // mask clears the bits of its magnitude, but only when all of them are set: -6 turns 7 into 1,
    // yet leaves 3 alone because bit 2 is not set there.
    std::vector<row> const changes{
        {7, -6, true, 1},
        {3, -6, false, 3},
        {5, 0, false, 5},
        {1, 6, true, 7},
        {7, 6, false, 7},
        {3, 6, true, 7},
        {INT_MIN | 1, INT_MIN, true, 1}, // the negation of INT_MIN names bit 31
        {INT_MIN | 1, -INT_MAX, false, INT_MIN | 1},
    };
    for (auto const &r : changes) {
        // Both functions change their argument, so each row works on a copy.
        int flags = r.flags;
        EXPECT_EQ(change_flags(flags, r.mask), r.changed) << r.flags << " " << r.mask;
        EXPECT_EQ(flags, r.result) << r.flags << " " << r.mask;
    }
    // Clearing is all or nothing here too: 3 has just one of the two bits in 6 and stays as it is.
    // An empty mask reports false.
    std::vector<row> const clears{
        {7, 6, true, 1},
        {3, 6, false, 3},
        {7, 0, false, 7},
    };
    for (auto const &r : clears) {
        int flags = r.flags;
        EXPECT_EQ(test_and_clear_flags(flags, r.mask), r.changed) << r.flags << " " << r.mask;
        EXPECT_EQ(flags, r.result) << r.flags << " " << r.mask;
    }
}

} // namespace
