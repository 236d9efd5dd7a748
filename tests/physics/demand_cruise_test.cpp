// The cruise-control regulator and its parking flag along the train.
#include <gtest/gtest.h>

#include <memory>

#include "physics/physics_types.h"
#include "controls_fixtures.h"

namespace {

using namespace physics_test;

constexpr double dt = 0.01;

// The car gets an active cab, a controller kind and full pipe pressure. Tests then vary only the
// speed, the target and the regulator's own settings.
std::unique_ptr<TVehiclePhysics> cruising_car(double speed_kmh, double target)
{
    vehicle_def def;
    def.name = "lead";
    def.engine_type = engine_type::diesel_electric;
    def.mcpn = 6;
    def.initial_speed = speed_kmh;
    auto car = make_vehicle(def);
    car->EIMCtrlType = 1;
    car->ActiveCab = 1;
    car->SpeedCtrlActive = true;
    car->SpeedCtrlValue = target;
    car->BrakePipePressure = 5.0;
    car->PipePressHigh = 5.0;
    return car;
}

TEST(DemandCruise, ProportionalTermSaturates)
{
    struct row {
        double speed;
        double proportional;
        double integral; // after one step
    };
    // e = max(0, target - 0.5) - speed; p = 0.5 e, at most 1 and, when braking, -1
    for (const row r : {row{60.0, 1.0, 0.0}, row{79.0, 0.25, 0.3 * 0.25 * dt}, row{79.5, 0.0, 0.0},
                        row{90.0, -1.0, 0.0}}) {
        // At 79 the error is 79.5 - 79 = 0.5, so p = 0.25 and one step adds 0.3 * 0.25 * 0.01 =
        // 0.00075 to the integral. At 60 the term would be 9.75 and is cut to 1. The integral
        // stays at 0 while the term is saturated, so it can't wind up on a long approach.
        SCOPED_TRACE(r.speed);
        auto car = cruising_car(r.speed, 80.0);
        car->kIpos = 0.3;
        car->kIneg = 0.3;
        car->StepCruiseControl(dt);
        EXPECT_NEAR(car->SpeedCtrlIntegral, r.integral, 1e-15);
        EXPECT_NEAR(car->SpeedCtrlPower, r.proportional + r.integral, 1e-12);
        EXPECT_EQ(car->SpeedCtrlAccelerating, r.proportional > 0.0);
    }

    auto slow_ramp = cruising_car(60.0, 80.0);
    slow_ramp->PowerUpSpeed = 0.5;
    slow_ramp->SpeedCtrlPower = 0.0;
    slow_ramp->StepCruiseControl(dt);
    // The regulator asks for 1.0, but one step may add only 0.5 * 0.01.
    EXPECT_NEAR(slow_ramp->SpeedCtrlPower, 0.005, 1e-12) << "limited by the rise speed";

    auto off = cruising_car(60.0, 80.0);
    off->SpeedCtrlActive = false;
    off->SpeedCtrlPower = 0.3;
    off->SpeedCtrlIntegral = 0.2;
    off->StepCruiseControl(dt);
    // Switched off, the regulator leaves the power at 1.0, not 0, and drops the stored integral.
    EXPECT_EQ(off->SpeedCtrlPower, 1.0);
    EXPECT_EQ(off->SpeedCtrlIntegral, 0.0);
}

TEST(DemandCruise, ParkingFlagIsSentAlongTheTrain)
{
    // With a target of 0 the error of a standing car is max(0, -0.5) - 0 = 0, hence no traction
    // demand.
    auto lead = cruising_car(0.0, 0.0);
    vehicle_def def;
    def.name = "trailer";
    auto trailer = make_vehicle(def);
    join(*lead, 1, *trailer, 0, control_coupled);

    lead->StepCruiseControl(dt);
    EXPECT_TRUE(lead->SpeedCtrlParking) << "standing with no traction demand";
    EXPECT_TRUE(trailer->SpeedCtrlParking);
    EXPECT_TRUE(trailer->PendingCommand.empty()) << "the command was carried out";

    // moving: not parked, and the neighbour follows on the next step
    lead->Velocity = 10.0;
    // The two speed fields describe the same speed (10 m/s is 36 km/h) and are set together by
    // hand, as no motion step runs here.
    lead->SpeedKmh = 36.0;
    lead->StepCruiseControl(dt);
    EXPECT_FALSE(lead->SpeedCtrlParking);
    EXPECT_FALSE(trailer->SpeedCtrlParking);

    lead->Velocity = 0.0;
    lead->SpeedKmh = 0.0;
    lead->StepCruiseControl(dt);
    EXPECT_TRUE(trailer->SpeedCtrlParking);
    // Done while the flag is set on both vehicles, so the checks below see it being cleared.
    lead->SpeedCtrlActive = false;
    lead->StepCruiseControl(dt);
    EXPECT_FALSE(lead->SpeedCtrlParking);
    EXPECT_FALSE(trailer->SpeedCtrlParking) << "switching the unit off clears it along the train";
}

} // namespace
