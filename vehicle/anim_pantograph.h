// TAnimPantograph: one pantograph of a vehicle, as the overhead-wire search reads and fills it.
#pragma once

#include <glm/vec3.hpp>

class TTraction;

// Stand-in until the vehicle animations are built: only the fields the wire search uses.
struct TAnimPantograph {
    glm::dvec3 Location{};       // base in vehicle axes: along AxisFront, AxisUp, AxisLeft
    double HeadHalfWidth = 0.635;
    double WireHeight = 0.0;     // of the contact wire above the base
    TTraction *Wire = nullptr;   // the span the head touches
    double side_zone = 0.0;      // metres beyond the head in which a wire still counts, a little higher
    double working_height = 0.0; // a wire more than 0.15 m below it breaks the pantograph; -1 once broken
};
