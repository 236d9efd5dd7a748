// The vehicle registry stand-in's single instance.
#include "simulation/vehicle_registry.h"

namespace simulation {

vehicle_registry &vehicles() {
    static vehicle_registry registry;
    return registry;
}

} // namespace simulation
