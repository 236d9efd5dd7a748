// The obstacle bank: the labelled model definitions the map offers for insertion, one a line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace map {

struct obstacle_bank_entry {
    std::string label;
    std::string model_text;
};

// One entry per line (an empty line too): the label up to the first ':', the model text up to
// the next one. A carriage return stays in the line.
std::vector<obstacle_bank_entry> parse_obstacle_bank(std::string_view text);
// The file read whole in binary mode; no entries when it does not open.
std::vector<obstacle_bank_entry> read_obstacle_bank(std::filesystem::path const &path = "obstaclebank.txt");

} // namespace map
