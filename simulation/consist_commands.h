// The simulation commands that act on a whole consist: brake releasers, reset, move and teleport.
#pragma once

#include <string>

namespace simulation {

// Every vehicle coupled to the named one, by any coupling, gets its brake releaser set or cleared.
void set_consist_releaser(std::string const &vehicle_name, bool on);
// Puts the named vehicle's consist back on its wheels: damage, speed, distance, flats, alarm
// chain and lateral offset cleared, broken pantographs restored.
void reset_consist(std::string const &vehicle_name);
// Moves the named vehicle's consist along the track by the distance (metres).
void move_consist(std::string const &vehicle_name, double distance);
// The consist stands on the track from its start, front first, end to end.
void teleport_consist(std::string const &vehicle_name, std::string const &track_name);

} // namespace simulation
