// The vehicle registry's simulation step: preparation, light sub-steps, forces, full updates, removal; pantograph wire tracking.
#include "simulation/vehicle_registry.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "core/settings.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "scene/traction.h"
#include "scene/world_region.h"
#include "vehicle/anim_pantograph.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

namespace simulation {

namespace {

// Advances the vehicles by n steps of dt: the first n - 1 are light sub-steps that evaluate forces
// and collect movement, and the last one is each vehicle's own Update. Preparation runs once per
// call, before the first force evaluation, and follows the wire above each raised pantograph.
// Removal comes at the very end, once the loops over the table are done.
constexpr int wire_chain_hops = 30;

bool on_track(TDynamicObject const *vehicle)
{
    return vehicle != nullptr && vehicle->Physics != nullptr && vehicle->OnTrack;
}

// Negates x and swaps y with z: a vehicle at (3, 1, 5) reaches the physics as (-3, 5, 1).
glm::dvec3 physics_position(TDynamicObject const &vehicle)
{
    return {-vehicle.Position.x, vehicle.Position.z, vehicle.Position.y};
}

// Follows the pantograph's wire along its chain; false when the region has to search for one.
bool follow_wire_chain(TDynamicObject const &vehicle, TAnimPantograph &pantograph, glm::dvec3 const &base)
{
    // The hop limit ends the walk even if neighbours lead back to each other; WireHeight then
    // keeps its earlier value.
    for (int hop = 0; hop < wire_chain_hops; ++hop) {
        auto *const wire = pantograph.Wire;
        if (wire == nullptr) {
            return false;
        }
        // Either of the two lowest damage bits, or a parallel wire, drops the span and leaves the
        // choice to the region's search.
        if ((wire->DamageFlags & 3) != 0 || wire->Parallel != nullptr) {
            pantograph.Wire = nullptr;
            return false;
        }
        auto const span = wire->Point2 - wire->Point1;
        double divisor = glm::dot(span, vehicle.AxisFront);
        if (divisor == 0.0) {
            divisor = 0.001; // a span across the track
        }
        // t is the share of the span at which it passes the pantograph, measured along the
        // vehicle's front axis: a span reaching 50 along it with the base 20 past Point1 gives
        // 0.4.
        double const t = glm::dot(base - wire->Point1, vehicle.AxisFront) / divisor;
        if (t < -0.001 || t > 1.001) {
            // Before the start the walk takes neighbour 0, past the end neighbour 1. A missing
            // neighbour shows up as a null wire on the next hop.
            pantograph.Wire = wire->Neighbours[t < -0.001 ? 0 : 1];
            continue;
        }
        auto const offset = wire->Point1 + t * span - base;
        if (std::abs(glm::dot(offset, vehicle.AxisLeft)) > pantograph.HeadHalfWidth) {
            pantograph.Wire = nullptr; // beside the head
            return false;
        }
        pantograph.WireHeight = glm::dot(offset, vehicle.AxisUp);
        return true;
    }
    return true; // keeps the span reached
}

// Physics is dereferenced without a test, so callers must have checked on_track first.
void prepare(TDynamicObject &vehicle)
{
    auto &physics = *vehicle.Physics;
    if (physics.EnginePowerSource.SourceType == power_source_kind::current_collector) {
        vehicle_registry::track_pantograph_wires(vehicle);
    }
    physics.ComputeResistanceCoefficients();
    vehicle.RefreshCouplers();
}

void light_substep(TDynamicObject &vehicle, double dt)
{
    auto &physics = *vehicle.Physics;
    // Movement is summed in PendingMove over the sub-steps.
    physics.PendingMove += physics.StepMotionShort(dt, vehicle.TrackShape, vehicle.TrackParams,
                                                   physics_position(vehicle), {0.0, 0.0, vehicle.Heading});
    if (physics.LoadStatus != 0) {
        vehicle.UpdateCargoModel();
    }
    vehicle.LoadExchangeStep(dt);
}

} // namespace

void vehicle_registry::update(double dt, int n)
{
    for (auto const &vehicle : table) {
        if (on_track(vehicle.get())) {
            prepare(*vehicle);
        }
    }
    // Covers the whole table before any vehicle is stepped, so a sub-step's forces do not mix
    // moved and unmoved vehicles.
    auto const evaluate_forces = [this, dt] {
        if (!(dt > 0.0)) {
            return;
        }
        for (auto const &vehicle : table) {
            if (on_track(vehicle.get())) {
                vehicle->Physics->EvaluateForces(dt);
            }
        }
    };
    // Counting starts at 1 because Update does the last step: n = 5 gives four light sub-steps, n
    // = 1 none.
    for (int substep = 1; substep < n; ++substep) {
        evaluate_forces();
        if (dt == 0.0) {
            continue;
        }
        for (auto const &vehicle : table) {
            if (on_track(vehicle.get()) && vehicle->Physics->Awake) {
                light_substep(*vehicle, dt);
            }
        }
    }
    evaluate_forces();
    for (auto const &vehicle : table) {
        if (vehicle == nullptr) {
            continue;
        }
        // A vehicle off the track that still holds its track is one the removal has not seen yet.
        if (!vehicle->Update(dt, n * dt) && !vehicle->OnTrack && vehicle->Track != nullptr) {
            vehicles_left_track = true;
        }
    }
    erase_disabled();
}

void vehicle_registry::track_pantograph_wires(TDynamicObject &vehicle)
{
    auto const &physics = *vehicle.Physics;
    for (int j = 0; j < vehicle.AnimationCounts[anim_kind::pantograph]; ++j) {
        auto *const pantograph = vehicle.PantographRecord(j);
        if (pantograph == nullptr) {
            continue;
        }
        // The index test comes first and guards the Pantographs lookup; a third or later
        // pantograph never keeps a wire.
        if (j >= 2 || !physics.Pantographs[static_cast<std::size_t>(j)].Raised) {
            pantograph->Wire = nullptr;
            continue;
        }
        auto const base = vehicle.Position + pantograph->Location.x * vehicle.AxisFront +
                          pantograph->Location.y * vehicle.AxisUp + pantograph->Location.z * vehicle.AxisLeft;
        if (follow_wire_chain(vehicle, *pantograph, base)) {
            continue;
        }
        if (region != nullptr) {
            region->test_pantograph(vehicle, j);
        }
        // With no wire found and livetraction off, a fixed height stands in for the wire's.
        if (pantograph->Wire == nullptr && !global_settings().livetraction) {
            pantograph->WireHeight = 1.4;
        }
    }
}

} // namespace simulation
