// Stand-in until the vehicles issue: the registry of vehicles by name, in insertion order.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "scene/named_registry.h"

class TDynamicObject;

namespace simulation {

class vehicle_registry {
public:
    vehicle_registry();
    ~vehicle_registry();
    vehicle_registry(vehicle_registry const &) = delete;
    vehicle_registry &operator=(vehicle_registry const &) = delete;

    // Takes the vehicle over; false when the name was taken (the name then finds the new one).
    bool insert(std::unique_ptr<TDynamicObject> vehicle, std::string name);
    // Null when no vehicle has the name.
    TDynamicObject *find(std::string_view name) const;
    std::size_t size() const;
    // World position of the vehicle at an insertion index below size().
    glm::dvec3 position(std::size_t index) const;
    // One simulation step of n sub-steps of dt seconds; the stand-in's vehicles do not move.
    void update(double dt, int n);
    // Deletes every vehicle.
    void clear();

private:
    named_registry<TDynamicObject> table;
};

vehicle_registry &vehicles();

} // namespace simulation
