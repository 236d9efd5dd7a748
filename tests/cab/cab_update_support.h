// Helpers of the cab update tests: a person's cab on a fixture vehicle and gauges set up by hand.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace cab_test {

class cab_update_fixture : public cab_fixture {
protected:
    // A bound cab that a person drives from the mover's occupied cab, so no update rereads the definition.
    static std::unique_ptr<TDriverCab> person_cab(TDynamicObject *vehicle) {
        if (vehicle->Driver != nullptr) {
            vehicle->Driver->AIControlled = false;
        }
        auto cab = bound_cab(vehicle);
        int const occupied = vehicle->Physics->OccupiedCab;
        cab->active_cab = occupied < 0 ? 2 : occupied;
        return cab;
    }
};

// The gauge on the sub-model: turning, unit scale, no friction; it shows the value at once.
inline void place_on(TCabGauge &gauge, TSubModel *submodel, float value = 0.f, float scale = 1.f) {
    ASSERT_NE(submodel, nullptr);
    gauge.Init(submodel, nullptr, 1, scale, 0.f, 0.f, 0.f);
    gauge.PutValue(value);
}

} // namespace cab_test
