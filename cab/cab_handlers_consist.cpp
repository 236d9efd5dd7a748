// The cab, driver and consist command handlers: AI driver, cab change, couplings, distance counter, vehicle moves.
#include <array>
#include <cstddef>
#include <vector>

#include <glm/geometric.hpp>

#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "scene/world_region.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace cab_handlers;

// Each direction is searched on its own, so a pointed coupling can lie up to 1500 m ahead or up to
// 1500 m behind the occupied vehicle.
constexpr double coupling_search_distance = 1500.0; // m along the track
constexpr float adapter_search_radius = 50.f;       // m
constexpr double consist_move_step = 100.0;         // m
// vehicle_boost falls back to this when the command carries a parameter of 0.
constexpr double default_boost = 2.78;              // m/s, 10 km/h

// Reasons the driver re-examines its consist for.
constexpr int coupled_reason = 8;
constexpr int uncoupled_reason = 16;

// Gives a borrowed pointer that the vehicle keeps owning, or null when it has no driver. The cab
// must have an occupied vehicle, since that pointer is followed without a test.
TAutoDriver *driver_of(TDriverCab &cab) {
    return cab.occupied_vehicle->Driver.get();
}

void check_consist(TDriverCab &cab, int reason) {
    if (auto *driver = driver_of(cab); driver != nullptr) {
        driver->CheckConsist(reason);
    }
}

bool valid_end(int end) {
    return end == 0 || end == 1;
}

// The vehicle and its every coupled neighbour; a ring of vehicles ends after each was counted.
std::vector<TDynamicObject *> consist_of(TDynamicObject &vehicle) {
    std::size_t const limit = simulation::vehicles().size();
    // The given vehicle comes first, then the neighbours outward from end 0, then those from end
    // 1. For a row A-B-C started at B with A at end 0, the result is B, A, C, so callers must not
    // take it for train order.
    std::vector<TDynamicObject *> consist{&vehicle};
    for (int side = 0; side < 2; ++side) {
        int end = side;
        TDynamicObject const *at = &vehicle;
        for (std::size_t step = 0; step < limit; ++step) {
            // Neighbour() also changes end to the far end of the vehicle it returns. That keeps
            // the walk going away from the start even when the next vehicle stands the other way
            // round.
            auto *next = at->Neighbour(end);
            if (next == nullptr || next == &vehicle) {
                break;
            }
            consist.push_back(next);
            at = next;
        }
    }
    return consist;
}

// ---------------------------------------------------------------- driver and cab

void ai_driver_enable(TDriverCab &cab, command_packet const &packet) {
    auto *driver = driver_of(cab);
    if (!pressed(packet) || driver == nullptr) {
        return;
    }
    // A driver already under AI control is switched off first, so the call below always asks for a
    // change from off to on.
    if (driver->AIControlled) {
        driver->SetAIControl(false);
    }
    driver->SetAIControl(true);
}

void ai_driver_disable(TDriverCab &cab, command_packet const &packet) {
    if (auto *driver = driver_of(cab); pressed(packet) && driver != nullptr) {
        driver->SetAIControl(false);
    }
}

// Past the last cab of the vehicle: through a gangway into the neighbour, seated at its facing cab.
void move_beyond_end(TDriverCab &cab, int step) {
    // A forward step leaves over end 0 and a backward step over end 1. The number is used for the
    // coupler test first, because the Neighbour() call further down overwrites it.
    int end = step > 0 ? 0 : 1;
    auto &vehicle = *cab.occupied_vehicle;
    if ((vehicle.Physics->Couplers[static_cast<std::size_t>(end)].CouplingBits & coupling::gangway) == 0) {
        return;
    }
    auto *neighbour = vehicle.Neighbour(end);
    if (neighbour == nullptr || neighbour->Physics == nullptr) {
        return;
    }
    // end is now the neighbour's far end, so its other end faces this vehicle
    int const facing_cab = end == 1 ? 1 : -1;
    // The seat is corrected only after the move, and only if the cab really arrived in the
    // neighbour. Example: if the neighbour's far end is 1, its end 0 faces this vehicle and
    // facing_cab is 1; if the far end is 0, facing_cab is -1.
    cab.MoveToVehicle(neighbour);
    // entering seats the driver at the train's active side; coming through the gangway, at the facing cab
    if (cab.occupied_vehicle == neighbour && neighbour->Physics->OccupiedCab != facing_cab) {
        // The occupied cab is set before its definition is loaded, so the vehicle's state and the
        // loaded cab agree.
        neighbour->Physics->OccupiedCab = facing_cab;
        cab.LoadCabDefinition(facing_cab, neighbour->Physics->TypeName + ".mmd");
    }
}

void change_cab(TDriverCab &cab, command_packet const &packet, int step) {
    if (!pressed(packet)) {
        return;
    }
    // CabChange() tries the step inside the vehicle; only when it reports false is the way through
    // the gangway tried. Nothing below depends on whether either succeeded.
    if (!cab.CabChange(step)) {
        move_beyond_end(cab, step);
    }
    // The mover is read from the cab again here, after a possible move to another vehicle, so the
    // presets and lights belong to the vehicle now occupied. The step of 0 asks for neither the
    // next nor the previous preset.
    if (!cab.occupied_mover->DoorPermitList.empty()) {
        cab.occupied_mover->NextDoorPermitPreset(0, cab_range);
    }
    cab.occupied_vehicle->UpdateConsistLights();
}

void cab_change_forward(TDriverCab &cab, command_packet const &packet) {
    change_cab(cab, packet, 1);
}

void cab_change_backward(TDriverCab &cab, command_packet const &packet) {
    change_cab(cab, packet, -1);
}

// ---------------------------------------------------------------- couplings

// The vehicle at the pointed place, searched forward then backward along the track, and its end there.
TDynamicObject *pointed_coupling(TDriverCab &cab, command_packet const &packet, int &end) {
    auto &vehicle = *cab.occupied_vehicle;
    glm::dvec3 const point(packet.location);
    for (int const direction : {1, -1}) {
        // Reset for each direction, so that a value left by the forward search cannot pass for the
        // result of the backward one.
        end = -1;
        auto *found = vehicle.FindVehicleAtPoint(point, vehicle.Track, direction, coupling_search_distance, end);
        if (found != nullptr) {
            // A vehicle found without a usable end stops the search with null; the other direction
            // is not tried. Callers may use end only when the returned pointer is not null.
            return valid_end(end) ? found : nullptr;
        }
    }
    return nullptr;
}

void nearest_car_coupling_increase(TDriverCab &cab, command_packet const &packet) {
    int end = -1;
    if (!pressed(packet) || !packet.free_fly) {
        return;
    }
    if (auto *found = pointed_coupling(cab, packet, end); found != nullptr) {
        found->CoupleAll(end);
        // The driver told to check is the one in the cab's own vehicle, even when the coupling
        // pointed at belongs to another vehicle. The check follows whatever CoupleAll() achieved,
        // as its outcome is not looked at.
        check_consist(cab, coupled_reason);
    }
}

void nearest_car_coupling_disconnect(TDriverCab &cab, command_packet const &packet) {
    int end = -1;
    if (!pressed(packet) || !packet.free_fly) {
        return;
    }
    if (auto *found = pointed_coupling(cab, packet, end); found != nullptr) {
        found->TryUncouple(end);
        check_consist(cab, uncoupled_reason);
    }
}

// The pointed vehicle's nearer end: the second unless the first is nearer.
void fit_adapter(TDriverCab &cab, command_packet const &packet, bool attach) {
    if (!pressed(packet) || !packet.free_fly || simulation::region == nullptr) {
        return;
    }
    glm::dvec3 const point(packet.location);
    auto *vehicle = simulation::region->nearest_vehicle(point, adapter_search_radius, false, true).vehicle;
    if (vehicle == nullptr) {
        return;
    }
    // Squared distances order the same way as the distances, so no root is needed.
    auto const squared = [&](glm::dvec3 const &at) { return glm::dot(at - point, at - point); };
    // With end 0 at 3 m and end 1 at 4 m, 16 <= 9 fails and end 0 is chosen. Equal distances give
    // end 1.
    int const end = squared(vehicle->EndPoints[1]) <= squared(vehicle->EndPoints[0]) ? 1 : 0;
    if (attach) {
        vehicle->AttachCouplerAdapter(end, false);
    } else {
        vehicle->RemoveCouplerAdapter(end);
    }
}

void nearest_car_coupler_adapter_attach(TDriverCab &cab, command_packet const &packet) {
    fit_adapter(cab, packet, true);
}

void nearest_car_coupler_adapter_remove(TDriverCab &cab, command_packet const &packet) {
    fit_adapter(cab, packet, false);
}

void occupied_car_coupling_disconnect(TDriverCab &cab, command_packet const &packet) {
    // The release is handled before anything else, so the flag is cleared whichever cab is active
    // by then. Repeats fall through to the next test and are dropped, so holding the key uncouples
    // once.
    if (released(packet)) {
        cab.coupling_disconnect_front = false;
        return;
    }
    if (!pressed(packet)) {
        return;
    }
    cab.coupling_disconnect_front = true;
    if (cab.active_cab != 0) {
        // Cab 2 uncouples at end 1, any other non-zero cab at end 0. With cab 0 nothing is
        // uncoupled, though the flag above is still set.
        cab.occupied_vehicle->TryUncouple(cab.active_cab == 2 ? 1 : 0);
        check_consist(cab, uncoupled_reason);
    }
}

// ---------------------------------------------------------------- counter and debug moves

void distance_counter_activate(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        move(cab, cab.distancecounter_sw, 1.f);
        // The counter restarts at the press; the release only returns the switch.
        cab.distance_counter = 0.f;
    } else if (released(packet)) {
        move(cab, cab.distancecounter_sw, 0.f);
    }
}

void move_consist(TDriverCab &cab, command_packet const &packet, double distance) {
    // Repeats count as well, so a held key moves the consist by another step each time, but only
    // in debug mode.
    if (pressed_or_repeated(packet) && simulation::debug_mode) {
        cab.occupied_vehicle->MoveConsist(distance);
    }
}

void vehicle_move_forwards(TDriverCab &cab, command_packet const &packet) {
    move_consist(cab, packet, consist_move_step);
}

void vehicle_move_backwards(TDriverCab &cab, command_packet const &packet) {
    move_consist(cab, packet, -consist_move_step);
}

void vehicle_boost(TDriverCab &cab, command_packet const &packet) {
    // A parameter that is not finite is refused here, because once added it would stay in the
    // velocity of every vehicle reached.
    if (!pressed_or_repeated(packet) || !simulation::debug_mode || !finite_parameter(packet)) {
        return;
    }
    // Zero stands for no value given, so a boost of exactly 0 cannot be asked for. A negative
    // parameter is kept and pushes the other way: with -1.5, a vehicle of Direction 1 gets -1.5
    // and the others +1.5.
    double const boost = packet.param1 == 0.0 ? default_boost : packet.param1;
    for (auto *vehicle : consist_of(*cab.occupied_vehicle)) {
        if (vehicle->Physics != nullptr) {
            // each vehicle's velocity runs along its own axis
            vehicle->Physics->Velocity += vehicle->Direction == 1 ? boost : -boost;
        }
    }
}

// The size must follow the list: more entries than 13 do not compile, while fewer would leave
// empty entries at the end of the table.
constexpr std::array<cab_handler_entry, 13> family{{
    {commands::aidriverenable, ai_driver_enable},
    {commands::aidriverdisable, ai_driver_disable},
    {commands::cabchangeforward, cab_change_forward},
    {commands::cabchangebackward, cab_change_backward},
    {commands::nearestcarcouplingincrease, nearest_car_coupling_increase},
    {commands::nearestcarcouplingdisconnect, nearest_car_coupling_disconnect},
    {commands::nearestcarcoupleradapterattach, nearest_car_coupler_adapter_attach},
    {commands::nearestcarcoupleradapterremove, nearest_car_coupler_adapter_remove},
    {commands::occupiedcarcouplingdisconnect, occupied_car_coupling_disconnect},
    {commands::distancecounteractivate, distance_counter_activate},
    {commands::vehiclemoveforwards, vehicle_move_forwards},
    {commands::vehiclemovebackwards, vehicle_move_backwards},
    {commands::vehicleboost, vehicle_boost},
}};

} // namespace

// The handlers and their table are local to this source, so the rest of the program reaches them
// through this function.
cab_handler_family consist_handlers() {
    return family;
}
