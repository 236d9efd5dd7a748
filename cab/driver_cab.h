// Stand-in until the cab subsystem's issue: TDriverCab with its network id, and the player's cab.
#pragma once

#include <cstdint>
#include <string>

// Only the vehicle name and the network id exist so far; no vehicle is bound.
class TDriverCab {
public:
    // The id used as the index of the cab's vehicle recipient; assigned on first use, from 1.
    std::uint16_t NetworkId();

    std::string vehicle_name; // name of the occupied vehicle

private:
    std::uint16_t network_id_ = 0; // 0: not assigned yet
};

namespace simulation {
// The cab the local player drives; null when there is none.
extern TDriverCab *player_cab;
} // namespace simulation
