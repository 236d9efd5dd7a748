// simulation::exchange_passengers: the passengers leaving and boarding a train at its timetable stop.
#pragma once

class TDynamicObject;
class TTimetable;

namespace simulation {

// Queues the exchanges on the consist from first and returns the longest one's seconds.
// Stand-in until the passenger exchange: queues nothing and returns 0.
float exchange_passengers(TDynamicObject *first, TTimetable const &timetable, int door_side);

} // namespace simulation
