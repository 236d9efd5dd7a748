// The power supply family's two halves: the auxiliary equipment handlers listed apart, and the movers both use.
#pragma once

#include "cab/cab_handler_families.h"
#include "cab/driver_cab.h"

class TVehiclePhysics;

namespace cab_power {

inline float shown(bool state) {
    return state ? 1.f : 0.f;
}

// A push, impulse or return control.
inline bool spring_return(TCabGauge const &gauge) {
    return gauge.Type() == 2;
}

// The dispatch runs only for a cab bound to its movers.
inline TVehiclePhysics &occupied(TDriverCab &cab) {
    return *cab.occupied_mover;
}

inline TVehiclePhysics &controlling(TDriverCab &cab) {
    return *cab.controlling_mover();
}

inline TVehiclePhysics &unit(TDriverCab &cab) {
    return cab.unit_mover != nullptr ? *cab.unit_mover : controlling(cab);
}

} // namespace cab_power

// Heating, blowers, cooling fans, connectors, motors, pumps, water circuits and the pantograph compressor.
cab_handler_family auxiliary_handlers();
