// Key lookup and typed reads of vehicle physics file lines.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <locale>
#include <string>

#include "physics/fiz_values.h"

namespace {

// Each row checks the exact text returned for one key. The value starts after '=' and any blanks,
// and ends at the next blank. A missing key and a key with nothing after it both give empty text,
// so the result alone can't tell those two cases apart.
TEST(FizValueOfKey, LookupRules) {
    struct row {
        char const *key;
        char const *line;
        char const *expected;
    };
    row const rows[] = {
        {"MaxBP", "Brake: MaxBP=3.8 BM=P10-Bg", "3.8"},
        {"MaxBP", "MaxBP=3.8", "3.8"},               // a key at the start of the line
        {"MaxBP", "Brake: XMaxBP=3.8", ""},          // whole keys only
        {"M", "Param. Mred=30 M=50", "50"},
        {"Mred", "Param. Mred=30 M=50", "30"},
        {"M", "Param. M= 50 Vmax=100", "50"},        // blanks after '=' are skipped
        {"M", "Param. M=   ", ""},                   // nothing but blanks follows
        {"M", "Param. M=", ""},
        {"M", "Param. M=1 M=2", "1"},                // the first occurrence counts
        {"Vmax", "Param. M=50 Vmax=100", "100"},
        {"vmax", "Param. Vmax=100", ""},             // case-sensitive
        {"M", "Param.\tM=50", ""},                   // a tab is no blank
        {"", "Param. =7", "7"},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(fiz_value_of_key(r.key, r.line), r.expected) << r.key << " in \"" << r.line << '"';
    }
}

// A value with trailing text is cut at the first character that can't belong to the number, so
// "5.5abc" reads as 5.5. Text with no leading number, such as "abc" or "-", reads as 0 and still
// counts as found.
TEST(FizTypedReads, NumbersTakeTheLongestLeadingNumber) {
    struct row {
        char const *line;
        double as_double;
        // The integer is parsed from the text itself and not converted from the double. Parsing
        // stops at '.' or 'e', which is why "1e3" gives 1 here but 1000 as a double.
        int as_int;
    };
    row const rows[] = {
        {"X=5.5abc", 5.5, 5},
        {"X=12abc", 12.0, 12},
        {"X=12.5", 12.5, 12},
        {"X=1e3", 1000.0, 1},
        {"X=-3.25", -3.25, -3},
        {"X=abc", 0.0, 0},
        {"X=-", 0.0, 0},
        {"X=.5", 0.5, 0},
    };
    for (auto const &r : rows) {
        // The fields start at 99, a value no row expects, so a read that left its field untouched
        // would fail the rows expecting 0.
        double d = 99.0;
        int i = 99;
        float f = 99.f;
        EXPECT_TRUE(fiz_read_double(d, "X", r.line, ""));
        EXPECT_TRUE(fiz_read_int(i, "X", r.line, ""));
        EXPECT_TRUE(fiz_read_float(f, "X", r.line, ""));
        EXPECT_DOUBLE_EQ(d, r.as_double) << r.line;
        EXPECT_EQ(i, r.as_int) << r.line;
        EXPECT_FLOAT_EQ(f, static_cast<float>(r.as_double)) << r.line;
    }
}

TEST(FizTypedReads, OutOfRangeStoresTheTypeLimit) {
    int i = 0;
    // 99999999999 lies above INT_MAX (2147483647), so the limit is stored, not a wrapped value.
    fiz_read_int(i, "X", "X=99999999999", "");
    EXPECT_EQ(i, INT_MAX);
    fiz_read_int(i, "X", "X=-99999999999", "");
    EXPECT_EQ(i, INT_MIN);
    long l = 0;
    fiz_read_long(l, "X", "X=5000000000", "");
    // The limit is the 32-bit one even where long has 64 bits and could hold 5000000000.
    EXPECT_EQ(l, INT32_MAX);
    fiz_read_long(l, "X", "X=-123", "");
    EXPECT_EQ(l, -123);
    float f = 0.f;
    fiz_read_float(f, "X", "X=1e40", "");
    // 1e40 is finite as a double but beyond the float range of about 3.4e38. The field must get
    // FLT_MAX, not infinity.
    EXPECT_EQ(f, FLT_MAX);
    double d = 0.0;
    fiz_read_double(d, "X", "X=-1e400", "");
    EXPECT_EQ(d, -DBL_MAX);
}

TEST(FizTypedReads, MissingKeyUsesTheDefaultTextOrKeepsTheField) {
    double d = 7.0;
    // The return value tells whether the line supplied the value, not whether the field changed:
    // here it is false although 55 is stored.
    EXPECT_FALSE(fiz_read_double(d, "RV", "Brake: MaxBP=3.8", "55"));
    EXPECT_DOUBLE_EQ(d, 55.0);

    d = 7.0;
    EXPECT_FALSE(fiz_read_double(d, "RV", "Brake: MaxBP=3.8", ""));
    EXPECT_DOUBLE_EQ(d, 7.0);

    d = 7.0;
    // The key is present but only a blank follows, which counts as missing, so the default text is
    // used.
    EXPECT_FALSE(fiz_read_double(d, "RV", "Brake: RV= ", "0.3"));
    EXPECT_DOUBLE_EQ(d, 0.3);

    int i = 4;
    // The default goes through the same parser as a value from the line. "abc" therefore stores 0
    // over the 4, and only an empty default keeps the field.
    EXPECT_FALSE(fiz_read_int(i, "N", "", "abc"));
    EXPECT_EQ(i, 0);

    std::string text = "kept";
    EXPECT_FALSE(fiz_read_string(text, "Axle", "Wheels: D=1.0", ""));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(fiz_read_string(text, "Axle", "Wheels: D=1.0", "Bo'Bo'"));
    EXPECT_EQ(text, "Bo'Bo'");
}

TEST(FizTypedReads, TextAndYesNo) {
    std::string text;
    EXPECT_TRUE(fiz_read_string(text, "BM", "Brake: BM=Disk1+Mg NBpA=2", ""));
    EXPECT_EQ(text, "Disk1+Mg");

    struct row {
        char const *line;
        bool expected;
    };
    row const rows[] = {
        {"HAO=yes", true}, {"HAO=Yes", true}, {"HAO=YES", true},
        {"HAO=true", false}, {"HAO=1", false}, {"HAO=on", false}, {"HAO=yess", false},
    };
    for (auto const &r : rows) {
        // Starting from the opposite of the expected value makes a read that stores nothing fail
        // in every row.
        bool value = !r.expected;
        EXPECT_TRUE(fiz_read_bool(value, "HAO", r.line, "")) << r.line;
        EXPECT_EQ(value, r.expected) << r.line;
    }
    bool value = false;
    EXPECT_FALSE(fiz_read_bool(value, "HAO", "Cntrl. HMO=yes", "Yes"));
    EXPECT_TRUE(value);
    // Set to true first, so that keeping the field can be told from storing false.
    value = true;
    EXPECT_FALSE(fiz_read_bool(value, "HAO", "Cntrl. HMO=yes", ""));
    EXPECT_TRUE(value);
}

// Only the decimal point is replaced; the other number punctuation stays as in the base facet.
struct comma_decimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(FizTypedReads, DecimalPointIgnoresTheGlobalLocale) {
    // Streams take the global locale unless told otherwise; a comma-decimal one must not leak in.
    std::locale const previous = std::locale::global(std::locale(std::locale::classic(), new comma_decimal));
    double d = 0.0;
    fiz_read_double(d, "X", "X=2.75", "");
    float f = 0.f;
    fiz_read_float(f, "X", "X=2.75", "");
    // The global locale is restored before the checks, so the comma doesn't reach other tests in
    // the same process. Under it a stream would stop at the '.' of "2.75" and read 2.
    std::locale::global(previous);
    EXPECT_DOUBLE_EQ(d, 2.75);
    EXPECT_FLOAT_EQ(f, 2.75f);
}

} // namespace
