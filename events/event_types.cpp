// The comparison words of cell tests: reading and writing them.
#include "events/event_types.h"

#include <array>

namespace {

// Converts comparison words to enum values and back; a word's position is its comparison_kind, so
// "<=" at index 4 is cmp_less_equal and the order must follow the enum.
constexpr std::array<std::string_view, 6> comparison_words{"==", "!=", "<", ">", "<=", ">="};

} // namespace

comparison_kind parse_comparison(std::string_view word)
{
    for (std::size_t kind = 0; kind < comparison_words.size(); ++kind) {
        if (word == comparison_words[kind]) {
            return static_cast<comparison_kind>(kind);
        }
    }
    return cmp_equal;
}

std::string_view comparison_text(comparison_kind kind)
{
    auto const index = static_cast<std::int32_t>(kind);
    // The signed index makes a negative kind fail here too.
    if (index < 0 || index >= static_cast<std::int32_t>(comparison_words.size())) {
        return "??";
    }
    return comparison_words[static_cast<std::size_t>(index)];
}
