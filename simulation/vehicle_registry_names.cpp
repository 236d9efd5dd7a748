// simulation::vehicle_registry::send_train_names: the vehicles' names for the external program.
#include "simulation/vehicle_registry.h"

#include "core/external_report_hooks.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

namespace {
// Sends one message per vehicle name in registry order, then ends the series with the name "none",
// which goes out even when no vehicle qualified.
constexpr int train_names_message = 6;
}

void vehicle_registry::send_train_names(bool drivers_only) const
{
    for (std::size_t index = 0; index < size(); ++index) {
        auto const *vehicle = at(index);
        // Empty slots drop out first, so Driver is read from an existing vehicle.
        if (vehicle == nullptr || (drivers_only && vehicle->Driver == nullptr)) {
            continue;
        }
        external_report_name(vehicle->Name, train_names_message);
    }
    external_report_name("none", train_names_message);
}

} // namespace simulation
