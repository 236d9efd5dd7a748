// Helpers of the screen tests: reading named values out of a value set and the golden key list.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scripting/python_value_set.h"
#include "cab_fixture.h"

namespace cab_test {

// The names of one kind's list ('f', 'i', 'b', 't') in their order.
inline std::vector<std::string> names_of(python_value_set const &values, char kind) {
    std::vector<std::string> names;
    auto take = [&names](auto const &list) {
        for (auto const &entry : list) {
            names.push_back(entry.first);
        }
    };
    switch (kind) {
    case 'f': take(values.floats); break;
    case 'i': take(values.ints); break;
    case 'b': take(values.bools); break;
    case 't': take(values.texts); break;
    default: break;
    }
    return names;
}

// The last value of that name, as a script's dictionary keeps it; none when absent.
template <typename List> auto value_of(List const &list, std::string const &name) {
    std::optional<typename List::value_type::second_type> found;
    for (auto const &entry : list) {
        if (entry.first == name) {
            found = entry.second;
        }
    }
    return found;
}

// The golden list's "kind name" lines.
inline std::vector<std::pair<char, std::string>> golden_keys() {
    std::ifstream in(fixture_directory() / "export_state_keys.txt");
    std::vector<std::pair<char, std::string>> keys;
    char kind = 0;
    std::string name;
    while (in >> kind >> name) {
        keys.emplace_back(kind, name);
    }
    return keys;
}

inline std::vector<std::string> golden_names_of(std::vector<std::pair<char, std::string>> const &keys, char kind) {
    std::vector<std::string> names;
    for (auto const &[k, name] : keys) {
        if (k == kind) {
            names.push_back(name);
        }
    }
    return names;
}

// The names that are prefix, a decimal number and suffix.
inline std::size_t numbered_count(std::vector<std::string> const &names, std::string_view prefix,
                                  std::string_view suffix) {
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [&](std::string_view name) {
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
            return false;
        }
        auto const number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    }));
}

} // namespace cab_test
