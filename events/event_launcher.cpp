// Stand-in event launcher: only the bounding radius the region needs.
#include "events/event_launcher.h"

#include <cmath>
#include <limits>

TEventLauncher::TEventLauncher(scene::node_header const &header) : scene::basic_node(header) {}

TEventLauncher::~TEventLauncher() = default;

float TEventLauncher::compute_radius()
{
    if (radius_squared < 0.0) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(std::sqrt(radius_squared));
}

void TEventLauncher::export_body(std::ostream &) const {}
