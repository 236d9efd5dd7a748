// Key tables of the settings reader and the small typed readers they are built from.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/parser.h"
#include "core/settings.h"

namespace settings_keys {

inline constexpr char const *delimiters = "\n\r\t ;";

// Reads one key's values. Four keys read their value into key itself, so that the value is
// then compared with the second group (a quirk content relies on).
using reader = void (*)(sim_settings &settings, cParser &parser, std::string &key);

struct entry {
    std::string_view key;
    reader read;
};

std::span<entry const> first_group();
std::span<entry const> second_group();
std::span<entry const> gfx_group();

entry const *find(std::span<entry const> group, std::string_view key);

// Day of the year of the local calendar date, 1 for 1 January.
int today_day_of_year();

// Empties the queue and makes up to count value tokens ready; false when fewer came.
inline bool request(cParser &parser, std::size_t count, bool lower) {
    return parser.fetch_tokens(count, lower, delimiters);
}

template <typename value_type, bool lower>
void read_one(cParser &parser, value_type &target) {
    request(parser, 1, lower);
    if constexpr (std::is_same_v<value_type, bool>) {
        parser.pop_bool(target);
    } else if constexpr (std::is_same_v<value_type, int>) {
        parser.pop_int(target);
    } else if constexpr (std::is_same_v<value_type, unsigned>) {
        parser.pop_uint(target);
    } else if constexpr (std::is_same_v<value_type, float>) {
        parser.pop_float(target);
    } else if constexpr (std::is_same_v<value_type, double>) {
        parser.pop_double(target);
    } else {
        parser.pop_string(target);
    }
}

// One value into a member. Numbers read the same either way; lower matters for bools and texts.
template <auto member, bool lower = true>
void value(sim_settings &settings, cParser &parser, std::string &) {
    read_one<std::remove_reference_t<decltype(settings.*member)>, lower>(parser, settings.*member);
}

template <auto member>
void as_written(sim_settings &settings, cParser &parser, std::string &key) {
    value<member, false>(settings, parser, key);
}

// One number into a member, then clamped to lowest .. highest (whole numbers for every such key).
template <auto member, int lowest, int highest>
void clamped(sim_settings &settings, cParser &parser, std::string &key) {
    value<member>(settings, parser, key);
    auto &target = settings.*member;
    using number = std::remove_reference_t<decltype(target)>;
    if (target < static_cast<number>(lowest)) {
        target = static_cast<number>(lowest);
    } else if (target > static_cast<number>(highest)) {
        target = static_cast<number>(highest);
    }
}

// A bool lower-cased into one of the flags that live outside the settings object.
template <bool *flag>
void outside_flag(sim_settings &, cParser &parser, std::string &) {
    read_one<bool, true>(parser, *flag);
}

} // namespace settings_keys
