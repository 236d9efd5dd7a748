// Labels of the automatic driver's command reasons, indexed by code.
#include "core/driver_command_reason.h"

#include <array>

namespace {

// Maps a reason code to its text by direct indexing, so the entries must keep the order of the
// enum's values, from none at 0 to error at 12.
constexpr std::array<std::string_view, 13> reason_labels{
    "",      "Off",          "Semaphore",      "Time",      "End of track", "Change direction", "Joining",
    "Block", "A command",    "Out of station", "Radiostop", "External",     "Error",
};

} // namespace

std::string_view driver_command_reason_label(driver_command_reason reason) {
    auto const code = static_cast<int>(reason);
    // The enum's type is a plain int, so both ends are checked before the code becomes an index.
    if (code < 0 || code >= static_cast<int>(reason_labels.size())) {
        return {};
    }
    return reason_labels[static_cast<std::size_t>(code)];
}
