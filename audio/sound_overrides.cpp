// The sound override table and its reader.
#include "audio/sound_overrides.h"

#include <string_view>

#include "core/parser.h"

sound_override_table &sound_overrides() {
    static sound_override_table table;
    return table;
}

namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
    auto const first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    auto const last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

void load_sound_overrides(sound_override_table &table, cParser &parser) {
    // One line per entry: the name up to the first blank, the replacement is the rest.
    for (auto line = parser.next_token(true, "\n\r"); !line.empty(); line = parser.next_token(true, "\n\r")) {
        std::string_view const entry = trimmed(line);
        auto const split = entry.find_first_of(blanks);
        if (entry.empty() || split == std::string_view::npos) {
            continue;
        }
        table.emplace(std::string(entry.substr(0, split)), std::string(trimmed(entry.substr(split))));
    }
}
