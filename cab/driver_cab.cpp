// Stand-in until the cab subsystem's issue: network id assignment and the player's cab pointer.
#include "cab/driver_cab.h"

#include "core/logs.h"

namespace simulation {
TDriverCab *player_cab = nullptr;
} // namespace simulation

namespace {
std::uint16_t last_network_id = 0;
} // namespace

std::uint16_t TDriverCab::NetworkId() {
    if (network_id_ != 0) {
        return network_id_;
    }
    // 0 means "unassigned" and, on the bus, "the player's vehicle": a wrapped counter skips it.
    if (++last_network_id == 0) {
        ++last_network_id;
    }
    network_id_ = last_network_id;
    write_log_str("net: assigning id " + std::to_string(network_id_) + " to vehicle " + vehicle_name, log_types::net);
    return network_id_;
}
