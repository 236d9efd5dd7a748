// simulation::vehicle_registry: the scene's vehicles by name, in insertion order, and their removal from the track.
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
    // The vehicle at an insertion index below size(); null for a removed one.
    TDynamicObject *at(std::size_t index) const;
    // World position of the vehicle at an insertion index below size().
    glm::dvec3 position(std::size_t index) const;
    // One simulation step of n sub-steps of dt seconds: forces of all vehicles before any of
    // them moves in each sub-step, then the full update of each and the removal of the derailed.
    void update(double dt, int n);
    // (wire tracking)
    // Keeps each raised pantograph of the vehicle on the overhead wire above it.
    static void track_pantograph_wires(TDynamicObject &vehicle);

    // (train names)
    // Every vehicle's name in order (with drivers_only, those with an own driver), then "none",
    // to the external program as message type 6.
    void send_train_names(bool drivers_only) const;

    // With vehicles_left_track set: takes every vehicle off the track that is, or is coupled to,
    // one whose OnTrack is false; away from the player, its cab and the head-lights. The
    // vehicles stay here. False when the flag was clear.
    bool erase_disabled();
    // Deletes every vehicle.
    void clear();

private:
    named_registry<TDynamicObject> table;
};

vehicle_registry &vehicles();

// Set by a vehicle update that finds its vehicle off the track; cleared by erase_disabled.
extern bool vehicles_left_track;

} // namespace simulation
