// The cab's life: binding to the movers, initialisation, the change of cab end and the move into another vehicle.
#include <memory>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using cab_lifecycle = cab_test::cab_fixture;

TEST_F(cab_lifecycle, binding_takes_the_four_movers_by_role)
{
    auto const unit = two_car_unit();
    auto cab = bound_cab(unit.head);
    EXPECT_EQ(cab->Vehicle(), unit.head);
    EXPECT_EQ(cab->occupied_mover, unit.head->Physics.get());
    EXPECT_EQ(cab->controlling_mover(), unit.motor->Physics.get());
    EXPECT_EQ(cab->unit_mover, unit.motor->Physics.get());
    EXPECT_EQ(cab->second_mover, nullptr); // the control car itself has no power

    auto const pair = coupled_locomotives();
    auto front = bound_cab(pair.front);
    EXPECT_EQ(front->controlling_mover(), pair.front->Physics.get());
    EXPECT_EQ(front->unit_mover, pair.front->Physics.get());
    EXPECT_EQ(front->second_mover, pair.rear->Physics.get());
    auto rear = bound_cab(pair.rear);
    EXPECT_EQ(rear->second_mover, pair.front->Physics.get()); // through its front coupler

    auto *single = vehicle("single", "cabloco", 200.0);
    EXPECT_EQ(bound_cab(single)->second_mover, nullptr);

    front->BindVehicle(nullptr);
    EXPECT_EQ(front->Vehicle(), nullptr);
    EXPECT_EQ(front->occupied_mover, nullptr);
    EXPECT_EQ(front->controlling_mover(), nullptr);
}

} // namespace
