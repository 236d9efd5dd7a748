// The shortest round-trip number writer and the location text of messages.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "core/number_text.h"

namespace {

// Checks that numbers written as text read back as the very same value, and that message locations
// are rounded to two decimals. The tests write with shortest_text() or write_shortest() and parse
// with read_back(), which uses the classic locale and reads in the type asked for, so a float is
// compared as a float.
template <typename T>
T read_back(std::string const &text)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T value{};
    stream >> value;
    EXPECT_FALSE(stream.fail()) << text;
    return value;
}

TEST(number_text, far_coordinate_reads_back_to_the_same_double)
{
    // Six significant digits would give 123457 and break the 0.02 m joint tolerance.
    double const x = 123456.78;
    auto const text = shortest_text(x);
    EXPECT_EQ(text, "123456.78");
    EXPECT_EQ(read_back<double>(text), x);
}

TEST(number_text, every_value_reads_back_exactly_in_its_own_type)
{
    double const doubles[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3.0, 249999.99, -249500.125, 1e-7, 1.7976931348623157e308,
                              4.9e-324};
    for (double value : doubles) {
        auto const text = shortest_text(value);
        EXPECT_EQ(read_back<double>(text), value) << text;
        // 0.0 and -0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(read_back<double>(text)), std::signbit(value)) << text;
    }
    float const floats[] = {0.15f, 1.435f, 0.6f, -1.5f, 4.0f, 0.707f, 3.4028235e38f, 1e-30f};
    for (float value : floats) {
        auto const text = shortest_text(value);
        EXPECT_EQ(read_back<float>(text), value) << text;
    }
    // A float is written as the float, not as its widened double.
    EXPECT_EQ(shortest_text(0.15f), "0.15");
    EXPECT_EQ(shortest_text(-0.0f), "-0");
}

TEST(number_text, stream_writer_ignores_the_stream_format_and_locale)
{
    std::ostringstream stream;
    stream.precision(2);
    stream << std::fixed;
    write_shortest(stream, 123456.78);
    stream << ' ';
    // This value reveals the stream's settings: fixed with two decimals would print 0.50, while
    // 123456.78 looks the same either way.
    write_shortest(stream, 0.5f);
    EXPECT_EQ(stream.str(), "123456.78 0.5");
}

TEST(number_text, location_has_two_decimals_joined_by_comma_blank)
{
    EXPECT_EQ(format_location({12.5, 3.0, -7.25}), "12.50, 3.00, -7.25");
    // Rounding may carry into the whole part, -249999.996 to -250000.00, and small values end as
    // 0.00.
    EXPECT_EQ(format_location({-249999.996, 0.004, 1000.0}), "-250000.00, 0.00, 1000.00");
}

} // namespace
