// Choosing the train in view for the timetable and scenario panels.
#include "ui/train_choice.h"

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "scene/world_region.h"
#include "vehicle/dynamic_object.h"

namespace ui {

namespace {

// Finds the vehicle that the panels describe and the driver whose data they show. A missing
// vehicle passes through both steps as null, so a caller can chain them and check only the driver.
constexpr float nearby_radius = 20.f; // m

} // namespace

TDynamicObject *train_in_view() {
    if (!free_fly) {
        return simulation::player_vehicle();
    }
    auto const &camera = global_settings().camera;
    if (camera.owner != nullptr) {
        return camera.owner;
    }
    if (simulation::region == nullptr) {
        return nullptr;
    }
    return simulation::region->nearest_vehicle(camera.position, nearby_radius, false, false).vehicle;
}

TAutoDriver *train_driver(TDynamicObject const *vehicle) {
    if (vehicle == nullptr) {
        return nullptr;
    }
    if (vehicle->Driver != nullptr && vehicle->Driver->Primary()) {
        // The caller only borrows this pointer; the vehicle's smart pointer still holds the
        // driver.
        return vehicle->Driver.get();
    }
    return vehicle->ControllingDriver;
}

} // namespace ui
