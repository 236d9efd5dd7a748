// python_value_set: the values handed to a screen script; python_rt: a screen's render target.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

// Five lists of named values in insertion order; names may repeat (the script's dictionary keeps the
// last one).
class python_value_set {
public:
    python_value_set() = default;
    // Parts of the '&'-separated query become texts (lower-cased name, value); "$timetable=<vehicle>"
    // adds that vehicle's driver's timetable values, other '$' directives nothing. The text itself is kept.
    explicit python_value_set(std::string query);
    std::string const &query() const { return query_text; }

    void add_float(std::string name, double value) { floats.emplace_back(std::move(name), value); }
    void add_int(std::string name, int value) { ints.emplace_back(std::move(name), value); }
    void add_bool(std::string name, bool value) { bools.emplace_back(std::move(name), value); }
    void add_text(std::string name, std::string value) { texts.emplace_back(std::move(name), std::move(value)); }
    void add_points(std::string name, std::vector<glm::vec2> value) {
        point_lists.emplace_back(std::move(name), std::move(value));
    }

    std::vector<std::pair<std::string, double>> floats;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, bool>> bools;
    std::vector<std::pair<std::string, std::string>> texts;
    std::vector<std::pair<std::string, std::vector<glm::vec2>>> point_lists;

private:
    std::string query_text;
};

// Shared by a screen, the render queue and the screen's viewer windows: the latest picture and the
// GL texture it goes into. Everything but texture_name is read and written under the lock.
struct python_rt {
    std::mutex lock;
    std::uint32_t texture_name = 0;
    std::vector<std::uint8_t> pixels; // rows bottom-up; empty until the first picture
    int internal_format = 0;
    int format = 0;
    int width = 0;
    int height = 0;
    std::int64_t stamp = 0; // steady clock, ns, of the latest picture
};
