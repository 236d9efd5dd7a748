// The vehicle registry stand-in: vehicles by name and their positions, and its single instance.
#include "simulation/vehicle_registry.h"

#include <utility>

#include "vehicle/dynamic_object.h"

namespace simulation {

vehicle_registry::vehicle_registry() = default;
vehicle_registry::~vehicle_registry() = default;

bool vehicle_registry::insert(std::unique_ptr<TDynamicObject> vehicle, std::string name)
{
    if (vehicle == nullptr) {
        return false;
    }
    return table.insert(std::move(vehicle), std::move(name));
}

TDynamicObject *vehicle_registry::find(std::string_view name) const
{
    return table.find(name);
}

std::size_t vehicle_registry::size() const
{
    return table.size();
}

glm::dvec3 vehicle_registry::position(std::size_t index) const
{
    auto const *const vehicle = index < table.size() ? table.at(index) : nullptr;
    return vehicle != nullptr ? vehicle->Position : glm::dvec3{0.0};
}

void vehicle_registry::update(double, int) {}

void vehicle_registry::clear()
{
    table.clear();
}

vehicle_registry &vehicles()
{
    static vehicle_registry registry;
    return registry;
}

} // namespace simulation
