// A driver bound to a bare physics record, for the driver's unit tests: only the fields a test sets.
#pragma once

#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"

namespace driver_test {

struct bare_driver {
    TVehiclePhysics physics{0.0, "test", "test", 1};
    TAutoDriver driver;

    bare_driver(bool ai, bool driving, int category = 1) : driver(ai, nullptr, driving)
    {
        physics.Category = category;
        physics.Vmax = 120.0;
        driver.Mover = &physics;
        driver.TravelDirection = 1;
    }
    void move(double kmh)
    {
        physics.SpeedKmh = kmh;
        physics.Velocity = kmh / 3.6;
    }
    void set_order(int order)
    {
        driver.orders[1] = order;
        driver.order_index = 1;
        driver.order_top = 2;
    }
};

} // namespace driver_test
