// simulation::cab_registry: the driver cabs by the name of their vehicle.
#pragma once

#include <string_view>

#include "cab/driver_cab.h"
#include "scene/named_registry.h"

namespace simulation {

// Stand-in until the cab issue: cabs are kept and found, the per-step pass does nothing.
class cab_table : public named_registry<TDriverCab> {
public:
    // Once per simulation step with the step's delta, seconds.
    void update(double dt);
    // Destroys the cab kept under the name and forgets the name; false when none was.
    bool erase_name(std::string_view name);
};

extern cab_table cab_registry;

} // namespace simulation
