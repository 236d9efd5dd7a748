// Stand-in until the events issue: TEventLauncher as far as the region indexes it (location and radius).
#pragma once

#include <iosfwd>

#include "scene/scene_node.h"

// Leaves out the launcher's reader, triggers, events and condition; its export writes no body.
class TEventLauncher : public scene::basic_node {
public:
    explicit TEventLauncher(scene::node_header const &header);
    ~TEventLauncher() override;

    // The square root of radius_squared; NaN for an unlimited (negative) radius.
    float compute_radius() override;
    void export_body(std::ostream &stream) const override;

    double radius_squared = 0.0; // negative = unlimited
};
