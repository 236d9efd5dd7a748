// The command kinds of driver command texts and the comparison kinds of cell tests, shared by cells, events and launchers.
#pragma once

#include <cstdint>
#include <string_view>

// What a command text asks of an automatic driver; numbered as scenarios and drivers expect.
enum command_kind : std::int32_t {
    cm_unknown = 0,
    cm_set_velocity = 2,
    cm_road_velocity = 3,
    cm_section_velocity = 4,
    cm_shunt_velocity = 5,
    cm_set_proximity_velocity = 6,
    cm_change_direction = 7,
    cm_passenger_stop_point = 8,
    cm_outside_station = 9,
    cm_emergency_brake = 10,
    cm_cab_signal = 11,
};

// The cell's value stands on the left: 0 ==, 1 !=, 2 <, 3 >, 4 <=, 5 >=.
enum comparison_kind : std::int32_t {
    cmp_equal = 0,
    cmp_not_equal = 1,
    cmp_less = 2,
    cmp_greater = 3,
    cmp_less_equal = 4,
    cmp_greater_equal = 5,
};

// "==" "!=" "<" ">" "<=" ">="; any other word reads as equal.
comparison_kind parse_comparison(std::string_view word);
// The word of a kind; "??" for a value outside 0..5.
std::string_view comparison_text(comparison_kind kind);
