// TCab::Load: the optional "cablight:" entry and the cab's box of a cab definition.
#include "cab/cab_end.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/parser.h"

namespace {

// The cab light's colour and levels belong to the vehicle, which reads them itself.
constexpr int cab_light_value_count = 9;

// The text-to-double conversion of the box, with the errors it has always raised; classic locale, so
// "1,5" stops at the comma on every machine. Infinity and NaN are no position and count as invalid.
double box_value(std::string const &text) {
    char const *first = text.data();
    char const *const last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') {
        ++first;
    }
    double value = 0.0;
    auto const [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        throw std::out_of_range("stod argument out of range");
    }
    if (error != std::errc{} || end == first || !std::isfinite(value)) {
        throw std::invalid_argument("invalid stod argument");
    }
    return value;
}

} // namespace

void TCab::Load(cParser &parser) {
    gauges.clear();
    buttons.clear();
    auto token = parser.take_string();
    if (token == "cablight:") {
        for (int skipped = 0; skipped <= cab_light_value_count; ++skipped) {
            token = parser.take_string();
        }
    }
    low.x = box_value(token);
    low.y = box_value(parser.take_string());
    low.z = box_value(parser.take_string());
    high.x = box_value(parser.take_string());
    high.y = box_value(parser.take_string());
    high.z = box_value(parser.take_string());
    enabled = true;
    occupied = true;
}
