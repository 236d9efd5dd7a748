// The cab subsystem's hook into the command bus.
#include "cab/core_hooks.h"

#include <cstdint>
#include <optional>

#include "cab/driver_cab.h"
#include "core/command_bus.h"

namespace {

std::optional<std::uint16_t> player_vehicle_id() {
    if (simulation::player_cab == nullptr) {
        return std::nullopt;
    }
    return simulation::player_cab->NetworkId();
}

} // namespace

void register_cab_core_hooks() {
    registered_player_vehicle_lookup() = player_vehicle_id;
}
