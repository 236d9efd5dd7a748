// TCab: one end of a cab (0 the middle, 1 front, 2 rear): its box, light flags and extra gauges and lamps.
#pragma once

#include <deque>
#include <vector>

#include <glm/vec3.hpp>

#include "cab/cab_gauge.h"
#include "vehicle/cab_button.h"

class cParser;

class TCab {
public:
    // An existing gauge (index >= 0; past the end throws std::out_of_range) or, with -1, a new one appended.
    TCabGauge &AcquireGauge(int index);
    TCabButton &AcquireButton(int index);
    // The optional "cablight:" entry and the box; throws on a box value that is no number.
    void Load(cParser &parser);

    glm::dvec3 low{0.0, 1.0, 1.0};   // model space, m; y the floor
    glm::dvec3 high{0.0, 1.0, -1.0}; // y the top
    bool enabled = false;
    bool occupied = true;
    bool light_on = false;
    bool light_dimmed = false;
    float light_level = 0.f; // last level passed to the vehicle
    std::deque<TCabGauge> gauges;  // gauges of this end without a member of their own
    std::vector<TCabButton> buttons;
};
