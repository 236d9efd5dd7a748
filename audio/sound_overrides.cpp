// The sound override table and its reader.
#include "audio/sound_overrides.h"

#include <utility>

#include "core/parser.h"

sound_override_table &sound_overrides() {
    static sound_override_table table;
    return table;
}

void load_sound_overrides(sound_override_table &table, cParser &parser) {
    // the key is one token, its value the rest of the line; the first line with a key wins
    for (auto key = parser.next_token(false, "\n\r\t ;"); !key.empty(); key = parser.next_token(false, "\n\r\t ;")) {
        auto value = parser.next_token(false, "\n");
        table.emplace(std::move(key), std::move(value));
    }
}
