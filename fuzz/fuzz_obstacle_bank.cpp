// Fuzz target: arbitrary bytes as the obstacle bank; one entry per line, no colon in any part.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "ui/obstacle_bank.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    std::string const text(reinterpret_cast<char const *>(data), size);
    auto const entries = map::parse_obstacle_bank(text);
    std::size_t lines = 0;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);) {
        ++lines;
    }
    if (entries.size() != lines) {
        __builtin_trap();
    }
    for (auto const &entry : entries) {
        if (entry.label.find(':') != std::string::npos || entry.model_text.find(':') != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
