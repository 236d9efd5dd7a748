// TDriverCab: the viewer's clamp to the cab box, mirror views, the vehicle at a point, control names, the distance counter and the screens.
#include "cab/driver_cab.h"

#include <algorithm>

#include "core/settings.h"
#include "core/timer.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {
// How far the free-fly search follows the tracks from either end, m.
constexpr double vehicle_search_distance = 1500.0;
} // namespace

glm::dvec3 TDriverCab::ClampToCab(glm::dvec3 const &offset) const
{
    if (debug_mode) {
        return offset;
    }
    auto const &end = ActiveEnd();
    // the bounds as written: with the default box the upper z bound wins
    return {std::min(end.high.x, std::max(end.low.x, offset.x)),
            std::min(end.high.y + 1.8, std::max(end.low.y + 0.5, offset.y)),
            std::min(end.high.z, std::max(end.low.z, offset.z))};
}

glm::dvec3 TDriverCab::MirrorViewPosition(bool right) const
{
    if (occupied_vehicle == nullptr) {
        return glm::dvec3{0.0};
    }
    double side = right ? -1.0 : 1.0;
    if (active_cab != 2) {
        side = -side;
    }
    double const width = occupied_mover != nullptr ? occupied_mover->W : 0.0;
    auto const &end = ActiveEnd();
    glm::dvec3 const local{side * (0.5 * width + 0.2), end.low.y + 1.5, 0.5 * (end.low.z + end.high.z)};
    return occupied_vehicle->local_to_world(local);
}

TDynamicObject *TDriverCab::VehicleAtPoint(bool free_fly_on, glm::vec3 const &point) const
{
    if (!free_fly_on || occupied_vehicle == nullptr) {
        return occupied_vehicle;
    }
    auto const &vehicle = *occupied_vehicle;
    auto const &leading = vehicle.LeadingCursor == 0 ? vehicle.AxleFront : vehicle.AxleRear;
    auto const &other = vehicle.LeadingCursor == 0 ? vehicle.AxleRear : vehicle.AxleFront;
    glm::dvec3 const target{point};
    int end = 0; // not -2: the vehicle with an end near the point, as the coupling commands point at couplers
    if (auto *found = vehicle.FindVehicleAtPoint(target, leading.Track, 1, vehicle_search_distance, end)) {
        return found;
    }
    return vehicle.FindVehicleAtPoint(target, other.Track, -1, vehicle_search_distance, end);
}

std::string TDriverCab::ControlNameOf(TSubModel const *submodel) const
{
    auto const found = control_names.find(submodel);
    return found != control_names.end() ? found->second : std::string();
}

float TDriverCab::AdvanceDistanceCounter(double distance)
{
    bool const powered =
        occupied_mover != nullptr && (occupied_mover->Battery || occupied_mover->ConverterOn);
    if (distance_counter < 0.f || !powered) {
        distance_counter = -1.f;
        return -1.f;
    }
    distance_counter += static_cast<float>(occupied_mover->OccupiedCab * distance);
    return distance_counter;
}

std::vector<python_screen> &TDriverCab::RefreshScreens()
{
    UpdateScreens(timer_delta());
    return screens;
}
