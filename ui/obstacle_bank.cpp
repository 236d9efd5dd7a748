// Reading the obstacle bank.
#include "ui/obstacle_bank.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace map {

namespace {

obstacle_bank_entry entry_of(std::string const &line)
{
    auto const first = line.find(':');
    // A line without a colon is all label, with an empty model text.
    if (first == std::string::npos) {
        return {line, {}};
    }
    auto const second = line.find(':', first + 1);
    // For "Log:models/log:x" the colons are at 3 and 14, so 10 characters are taken; npos takes
    // the rest of the line.
    auto const length = second == std::string::npos ? std::string::npos : second - first - 1;
    return {line.substr(0, first), line.substr(first + 1, length)};
}

} // namespace

std::vector<obstacle_bank_entry> parse_obstacle_bank(std::string_view text)
{
    std::vector<obstacle_bank_entry> entries;
    std::istringstream input{std::string(text)};
    // A newline at the end of the text adds no entry, while "a\n\nb" gives three, the middle one
    // empty.
    for (std::string line; std::getline(input, line);) {
        entries.push_back(entry_of(line));
    }
    return entries;
}

std::vector<obstacle_bank_entry> read_obstacle_bank(std::filesystem::path const &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::string const text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return parse_obstacle_bank(text);
}

} // namespace map
