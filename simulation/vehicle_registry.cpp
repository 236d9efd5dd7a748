// The vehicle registry: vehicles by name and their positions, the removal of those that left the track, its single instance.
#include "simulation/vehicle_registry.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "cab/cab_registry.h"
#include "physics/vehicle_physics.h"
#include "scene/headlights.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

// Lets erase_disabled return at once in the usual case, without scanning the table.
bool vehicles_left_track = false;

namespace {

// A neighbour counts only while the coupler at that end has coupling bits set; a recorded
// neighbour without them does not belong to the consist.
TDynamicObject *coupled_neighbour(TDynamicObject const &vehicle, int end)
{
    if (vehicle.Physics == nullptr || vehicle.Physics->Couplers[end].CouplingBits == 0) {
        return nullptr;
    }
    return vehicle.Physics->Neighbours[end].Vehicle;
}

// Every vehicle coupled to the start, itself included, leading end first; each once.
void mark_consist_off_track(TDynamicObject &start, std::vector<TDynamicObject *> &visited)
{
    std::vector<TDynamicObject *> pending{&start};
    while (!pending.empty()) {
        auto *vehicle = pending.back();
        pending.pop_back();
        // Couplings can be followed from both sides, so without this check two coupled vehicles
        // would push each other forever.
        if (std::find(visited.begin(), visited.end(), vehicle) != visited.end()) {
            continue;
        }
        visited.push_back(vehicle);
        vehicle->OnTrack = false;
        // Pushed in reverse so that the leading end is walked first.
        for (int end : {vehicle->Direction ^ 1, vehicle->Direction}) {
            if (auto *next = coupled_neighbour(*vehicle, end); next != nullptr) {
                pending.push_back(next);
            }
        }
    }
}

void take_out_of_simulation(TDynamicObject &vehicle)
{
    // The pointer is dropped only once the track confirms the removal. Removed vehicles stay in
    // the table with OnTrack false, so a later pass comes here again and must cope with a null
    // track.
    if (vehicle.Track != nullptr && vehicle.Track->RemoveVehicle(&vehicle)) {
        vehicle.Track = nullptr;
    }
    // Look the cab up before erase_name below, since the comparison with player_cab needs the
    // entry.
    auto *const cab = cab_registry.find(vehicle.Name);
    // The player's cab may not outlive the cab it points at either.
    if (player_cab != nullptr && (player_cab->Vehicle() == &vehicle || player_cab == cab)) {
        player_cab = nullptr;
    }
    cab_registry.erase_name(vehicle.Name);
    headlights.remove(&vehicle);
}

} // namespace

vehicle_registry::vehicle_registry() = default;
vehicle_registry::~vehicle_registry() = default;

// A null vehicle also returns false, so that result alone does not prove the name was taken.
bool vehicle_registry::insert(std::unique_ptr<TDynamicObject> vehicle, std::string name)
{
    if (vehicle == nullptr) {
        return false;
    }
    return table.insert(std::move(vehicle), std::move(name));
}

TDynamicObject *vehicle_registry::at(std::size_t index) const
{
    return index < table.size() ? table.at(index) : nullptr;
}

TDynamicObject *vehicle_registry::find(std::string_view name) const
{
    return table.find(name);
}

std::size_t vehicle_registry::size() const
{
    return table.size();
}

// An index past the end or a removed vehicle yields the origin, which callers cannot tell from a
// real position there.
glm::dvec3 vehicle_registry::position(std::size_t index) const
{
    auto const *const vehicle = index < table.size() ? table.at(index) : nullptr;
    return vehicle != nullptr ? vehicle->Position : glm::dvec3{0.0};
}

// Works in two passes: first the off-track state spreads through each consist, then all marked
// vehicles are taken out. If B in A-B-C derails, all three go.
bool vehicle_registry::erase_disabled()
{
    if (!vehicles_left_track) {
        return false;
    }
    std::vector<TDynamicObject *> derailed;
    for (auto const &vehicle : table) {
        if (vehicle != nullptr && !vehicle->OnTrack) {
            derailed.push_back(vehicle.get());
        }
    }
    // Shared by all the walks, so a consist with several derailed vehicles is walked only once.
    std::vector<TDynamicObject *> visited;
    for (auto *vehicle : derailed) {
        mark_consist_off_track(*vehicle, visited);
    }
    for (auto const &vehicle : table) {
        if (vehicle != nullptr && !vehicle->OnTrack) {
            take_out_of_simulation(*vehicle);
        }
    }
    vehicles_left_track = false;
    return true;
}

void vehicle_registry::clear()
{
    table.clear();
}

// The registry is built on the first call and lives until the program ends.
vehicle_registry &vehicles()
{
    static vehicle_registry registry;
    return registry;
}

} // namespace simulation
