// The induction-motor demand of the four controller kinds and the limits every kind obeys.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/physics_types.h"
#include "physics_fixtures.h"

namespace {

using namespace physics_test;

constexpr double dt = 0.01;

// An induction-motor car ready to take traction: line breaker closed, a direction, doors shut.
std::unique_ptr<TVehiclePhysics> motor_car(int ctrl_type, int mcpn)
{
    vehicle_def def;
    def.engine_type = engine_type::electric_induction_motor;
    def.power = 600.0;
    def.mcpn = mcpn;
    auto vehicle = make_vehicle(def);
    // Selects which of the controller kinds interprets MainCtrlPos; the tests below use 0 to 3.
    vehicle->EIMCtrlType = ctrl_type;
    vehicle->LineBreakerClosed = true;
    vehicle->TravelDirection = 1;
    vehicle->ActiveCab = 1;
    return vehicle;
}

// Position 6 raises the demand by 0.14 per second, so going from 0 to 1 takes 1 / 0.14 = 7.14 s.
// The table then checks single steps from a given demand.
TEST(DemandInduction, SevenPositionControllerRampsAtItsRate)
{
    auto car = motor_car(1, 7);
    car->MainCtrlPos = 6;
    int steps = 0;
    // The step limit ends the loop if the demand never reaches 1.
    while (car->EimDemand < 1.0 && steps < 10000) {
        car->StepInductionMotorDemand(dt);
        ++steps;
    }
    EXPECT_NEAR(steps * dt, 7.14, 0.02);
    EXPECT_DOUBLE_EQ(car->EimDemand, 1.0);

    struct row {
        int position;
        double before;
        double after;
    };
    const double r = 0.14 * dt;
    // A position on the opposite side of zero drops the demand to 0 at once instead of ramping
    // through it: position 0 takes 0.5 to 0, position 5 takes -0.5 to 0. On its own side a
    // position ramps by 0.0014 a step or holds: 4 lowers traction, 5 holds it, 1 holds braking and
    // 2 eases it.
    for (const row x : {row{0, 0.5, 0.0}, row{0, -0.5, -0.5 - r}, row{1, -0.5, -0.5}, row{2, -0.5, -0.5 + r},
                        row{3, 0.5, 0.0}, row{4, 0.5, 0.5 - r}, row{5, 0.5, 0.5}, row{5, -0.5, 0.0},
                        row{7, 0.5, 0.5 + r}, row{8, -0.5, 0.0}, row{8, 0.5, 0.5}}) {
        car->MainCtrlPos = x.position;
        // Overwritten for each row, so the rows don't depend on their order.
        car->EimDemand = x.before;
        car->StepInductionMotorDemand(dt);
        EXPECT_NEAR(car->EimDemand, x.after, 1e-12) << x.position << " from " << x.before;
    }
}

TEST(DemandInduction, ContinuousControllerWithAddedZeros)
{
    auto car = motor_car(0, 10);
    car->EIMCtrlAddZeros = true;
    struct row {
        int position;
        double demand;
    };
    // With ten notches the demand is (position - 1) / 9, so position 5 gives 4 / 9 = 0.4444 and
    // position 10 gives 1. Position 1 would come out as 0 but has a small demand of its own.
    for (const row x : {row{0, 0.0}, row{1, 0.002}, row{5, 0.4444}, row{10, 1.0}}) {
        car->MainCtrlPos = x.position;
        car->StepInductionMotorDemand(dt);
        EXPECT_NEAR(car->EimDemand, x.demand, 1e-4) << x.position;
    }

    // the independent brake brakes electrically, through the same zero mapping
    car->MainCtrlPos = 0;
    car->IndependentBrakePos = 0.5;
    car->StepInductionMotorDemand(dt);
    // Braking is mirrored: half braking gives (-5 + 1) / 9 = -0.4444.
    EXPECT_NEAR(car->EimDemand, (10.0 * -0.5 + 1.0) / 9.0, 1e-12);

    auto one_notch = motor_car(0, 1);
    one_notch->EIMCtrlAddZeros = true;
    // With a single notch the same mapping would divide 0 by 0, so full demand has to come from a
    // separate case.
    one_notch->MainCtrlPos = 1;
    one_notch->StepInductionMotorDemand(dt);
    EXPECT_TRUE(std::isfinite(one_notch->EimDemand));
    EXPECT_DOUBLE_EQ(one_notch->EimDemand, 1.0);

    // Without notches there is nothing to divide the position by, and the demand must be 0 instead
    // of NaN.
    auto no_notches = motor_car(0, 0);
    no_notches->StepInductionMotorDemand(dt);
    EXPECT_DOUBLE_EQ(no_notches->EimDemand, 0.0);
}

// Each row changes a car that would otherwise reach full demand at position 10. The line breaker
// matters only for a vehicle with power: with PWR at 0 the demand passes even when it is open.
TEST(DemandInduction, TractionNeedsPowerDirectionAndClosedDoors)
{
    struct row {
        const char *name;
        void (*change)(TVehiclePhysics &);
        double demand;
    };
    const row rows[] = {
        {"allowed", [](TVehiclePhysics &) {}, 1.0},
        {"door side 0 permitted", [](TVehiclePhysics &v) { v.Doors[0].Permit = true; }, 0.0},
        {"door side 1 permitted", [](TVehiclePhysics &v) { v.Doors[1].Permit = true; }, 0.0},
        {"line breaker open", [](TVehiclePhysics &v) { v.LineBreakerClosed = false; }, 0.0},
        {"unpowered vehicle", [](TVehiclePhysics &v) { v.LineBreakerClosed = false; v.PWR = 0.0; }, 1.0},
        {"no direction", [](TVehiclePhysics &v) { v.TravelDirection = 0; }, 0.0},
        {"pressure switch tripped", [](TVehiclePhysics &v) { v.PressureSwitchTripped = true; }, 0.0},
        {"spring brake engaged", [](TVehiclePhysics &v) { v.SpringBrakeEngaged = true; }, 0.0},
        {"spring brake not cutting the drive",
         [](TVehiclePhysics &v) {
             v.SpringBrakeEngaged = true;
             v.SpringBrakeCutsOffDrive = false;
         },
         1.0},
    };
    for (const row &x : rows) {
        auto car = motor_car(0, 10);
        x.change(*car);
        car->MainCtrlPos = 10;
        car->StepInductionMotorDemand(dt);
        EXPECT_DOUBLE_EQ(car->EimDemand, x.demand) << x.name;
    }

    // braking stays possible without traction
    auto car = motor_car(0, 10);
    car->LineBreakerClosed = false;
    car->IndependentBrakePos = 0.6;
    car->StepInductionMotorDemand(dt);
    // No zeros are added on this car, so the brake position becomes the negative demand directly.
    EXPECT_DOUBLE_EQ(car->EimDemand, -0.6);
}

// A change of position moves the demand by 0.01 and starts the delay. The 50 steps that follow
// cover the 0.5 s of IniCDelay, during which the demand must not move.
TEST(DemandInduction, NotchedControllerFollowsAfterTheDelay)
{
    auto car = motor_car(2, 4);
    car->IniCDelay = 0.5;
    car->SCDelay = 0.2; // per second once the delay is over
    car->MainCtrlPos = 4;
    car->StepInductionMotorDemand(dt);
    EXPECT_NEAR(car->EimDemand, 0.01, 1e-12) << "a position change moves it at once";
    EXPECT_EQ(car->NotchPos, 4);
    for (int i = 0; i < 50; ++i)
        car->StepInductionMotorDemand(dt);
    EXPECT_NEAR(car->EimDemand, 0.01, 1e-12) << "held during the delay";
    for (int i = 0; i < 100; ++i)
        car->StepInductionMotorDemand(dt);
    // One more second at 0.2 per second brings it to about 0.21. The tolerance allows for a few
    // steps spent on the end of the delay.
    EXPECT_NEAR(car->EimDemand, 0.01 + 0.2 * 0.99, 0.01);

    car->MainCtrlPos = 0;
    for (int i = 0; i < 2000; ++i)
        car->StepInductionMotorDemand(dt);
    // The 20 s are more than the full travel needs, so this checks that the demand stops exactly
    // at -1.
    EXPECT_DOUBLE_EQ(car->EimDemand, -1.0);
}

TEST(DemandInduction, UniversalControllerMovesTowardTheRowTarget)
{
    auto car = motor_car(3, 4);
    car->IniCDelay = 0.3;
    // The row is picked by the controller position, so index 3 has to match the MainCtrlPos set
    // below.
    car->UCList[3] = {.RowBrakePos = 0, .MinDemand = 0.0, .MaxDemand = 0.8, .TargetDemand = 0.8, .RateUp = 0.5,
                      .RateDown = 0.5};
    car->MainCtrlPos = 3;
    car->StepInductionMotorDemand(dt);
    EXPECT_NEAR(car->EimDemand, 0.01, 1e-12);
    for (int i = 0; i < 30; ++i)
        car->StepInductionMotorDemand(dt);
    EXPECT_NEAR(car->EimDemand, 0.01, 1e-12) << "held during the delay";
    for (int i = 0; i < 500; ++i)
        car->StepInductionMotorDemand(dt);
    // At 0.5 per second the way from 0.01 to 0.8 takes about 1.6 s. The 5 s run then shows that
    // the demand stays on the target without overshooting.
    EXPECT_DOUBLE_EQ(car->EimDemand, 0.8);

    // without an integrated local brake the independent brake takes over
    car->IndependentBrakePos = 0.4;
    car->StepInductionMotorDemand(dt);
    // The brake replaces the row's target within one step, with neither the delay nor the row's
    // rate applied: 0.8 goes straight to -0.4.
    EXPECT_DOUBLE_EQ(car->EimDemand, -0.4);
}

} // namespace
