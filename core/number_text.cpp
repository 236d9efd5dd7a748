// The shortest round-trip number text and the location text of messages.
#include "core/number_text.h"

#include <array>
#include <charconv>
#include <ostream>

#include "core/utilities.h"

namespace {

template <typename T>
std::string shortest_of(T value)
{
    // The longest double text has 24 characters, such as "-2.2250738585072014e-308", so the
    // conversion always fits.
    std::array<char, 64> buffer{};
    auto const result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // to_chars writes no terminating zero; result.ptr marks the end.
    return std::string(buffer.data(), result.ptr);
}

} // namespace

std::string shortest_text(double value) { return shortest_of(value); }

std::string shortest_text(float value) { return shortest_of(value); }

void write_shortest(std::ostream &stream, double value) { stream << shortest_of(value); }

void write_shortest(std::ostream &stream, float value) { stream << shortest_of(value); }

std::string format_location(glm::dvec3 const &point)
{
    return to_string_fixed(point.x, 2) + ", " + to_string_fixed(point.y, 2) + ", " + to_string_fixed(point.z, 2);
}

void write_shortest(std::ostream &stream, glm::dvec3 const &point)
{
    // No blank follows z, so the caller separates whatever comes next.
    write_shortest(stream, point.x);
    stream << ' ';
    write_shortest(stream, point.y);
    stream << ' ';
    write_shortest(stream, point.z);
}
