// Walks of a coupled consist from one of its end vehicles.
#pragma once

#include <vector>

class TDynamicObject;

// The mechanically coupled vehicles from the end vehicle onwards, the end vehicle first; empty
// for a null vehicle.
std::vector<TDynamicObject *> consist_from_end(TDynamicObject *end_vehicle);
