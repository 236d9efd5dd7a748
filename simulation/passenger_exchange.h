// The passenger exchange at a timetable stop: how many leave and board each passenger vehicle of the consist.
#pragma once

class TDynamicObject;
class TTimetable;

namespace simulation {

// Queues the exchange on every passenger vehicle of the consist the vehicle belongs to, at the
// timetable's current stop, through the door sides (bits 1 and 2). The seconds the longest queued
// exchange takes; 0 when none is queued or there is no vehicle.
float exchange_passengers(TDynamicObject *first, TTimetable const &timetable, int door_side);

} // namespace simulation
