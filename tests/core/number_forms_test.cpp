// Token-to-number conversions at the edges of their quick forms: digit counts, leading zeros and long texts.
#include <cstring>
#include <locale>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/parser_numbers.h"
#include "tests/core/number_reference.h"

namespace {

using test_support::extracted;
using test_support::same_bits;

void expect_as_extracted(std::string const &token) {
    EXPECT_EQ(token_to_int(token), extracted<int>(token)) << token;
    EXPECT_EQ(token_to_uint(token), extracted<unsigned>(token)) << token;
    EXPECT_TRUE(same_bits(token_to_float(token), extracted<float>(token))) << token;
    EXPECT_TRUE(same_bits(token_to_double(token), extracted<double>(token))) << token;
}

// Around the limits: 7 significant digits for a float, 15 for a double, 18 digits for an
// integer, texts of more than 19 digits whose leading zeros leave few significant ones, and
// digit runs of 2^64 + 5 that a 64-bit sum of the digits would take for 5.
TEST(number_forms, DigitCountsAtTheLimitsMatchStreamExtraction) {
    char const *const tokens[] = {
        "9999999", "9999999.5", "999999.9", "1000000.1", "0.9999999", "0.99999999", "0000000.0000001",
        "0.00000001", "999999999999999", "9999999999999999", "99999999999999.9", "0.999999999999999",
        "0.9999999999999999", "000000000000000.123456789012345", "-000000000000000.123456789012345",
        "000000000000001.000000000000001", "0000000000.0000000001", "00000000000000000000", "1234567890.123456789",
        "999999999999999999", "-999999999999999999", "1000000000000000000", "-0000000000000000001",
        "+000000000000000000", "184467440737095.51621", "-18446744073709.551621", "12.e3", "12.5E", "7.-1", "-.", "+.5", "00.5", "1.5x", "-9.99999999e"};
    for (std::string const token : tokens) {
        expect_as_extracted(token);
    }
}

// Every split of a long digit run into whole and fraction, with and without leading zeros.
TEST(number_forms, EverySplitOfLongDigitRunsMatchesStreamExtraction) {
    std::mt19937 engine(11);
    for (int length = 1; length <= 24; ++length) {
        for (int zeros = 0; zeros <= length; zeros += 3) {
            std::string digits(static_cast<std::size_t>(zeros), '0');
            while (digits.size() < static_cast<std::size_t>(length)) {
                digits += static_cast<char>('0' + engine() % 10);
            }
            for (int point = 1; point <= length; ++point) {
                auto const split = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                                   digits.substr(static_cast<std::size_t>(point));
                expect_as_extracted(split);
                expect_as_extracted("-" + split);
            }
            expect_as_extracted(digits);
        }
    }
}

} // namespace
