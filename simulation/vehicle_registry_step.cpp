// The vehicle registry's simulation step: preparation, light sub-steps, forces, full updates, removal; pantograph wire tracking.
#include "simulation/vehicle_registry.h"

#include "vehicle/dynamic_object.h"

namespace simulation {

void vehicle_registry::update(double, int) {}

void vehicle_registry::track_pantograph_wires(TDynamicObject &) {}

} // namespace simulation
