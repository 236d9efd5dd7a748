// The lockstep state a peer reports: an FNV-1a 64 checksum of the simulation and a text dump of the world.
#pragma once

#include <cstdint>
#include <string>

namespace netpeer {

std::uint64_t state_checksum();
// One line per vehicle (name, position, velocity), then one per queued event (name, launch time).
std::string world_text();

} // namespace netpeer
