// Traction-motor blowers: started by speed and current, stopped after standing idle, their
// switches and supply, and the rise and decay of their revolutions.
#include <gtest/gtest.h>

#include <memory>

#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "physics_fixtures.h"

namespace {

constexpr double step = 0.01; // s

// Time is computed as i * step rather than summed, so rounding does not build up. The 1e-9 margin
// prevents an extra step when the product falls just short of the target; 1.0 s gives 100 steps.
void run(TVehiclePhysics &vehicle, double seconds) {
    for (int i = 0; i * step < seconds - 1e-9; ++i) {
        vehicle.StepMotorBlowers(step);
    }
}

// Both blowers at a fixed 1500 rpm, started from 5 km/h, kept 10 s after stopping.
std::unique_ptr<TVehiclePhysics> make_blown_vehicle(int start_type) {
    auto vehicle = physics_test::make_vehicle();
    for (auto &blower : vehicle->MotorBlowers) {
        blower.StartType = start_type;
        // The negative sign marks a fixed speed of 1500 rpm.
        blower.Speed = -1500.f;
        blower.StartVelocity = 5.f;
        blower.SustainTime = 10.f;
    }
    vehicle->LineBreakerClosed = true;
    return vehicle;
}

TEST(MotorBlowers, StartWithSpeedAndCurrentAndStopAfterStandingIdle) {
    auto vehicle = make_blown_vehicle(start_mode::automatic);
    auto const &blower = vehicle->MotorBlowers[0];
    run(*vehicle, 1.0);
    EXPECT_FALSE(blower.Active) << "standing without current";

    // 10 km/h is above the start speed of 5 km/h, and the current is the other condition for
    // starting.
    vehicle->SpeedKmh = 10.0;
    vehicle->MotorCurrent = 200.0;
    run(*vehicle, 10.0);
    EXPECT_TRUE(blower.Active);
    EXPECT_NEAR(blower.Revolutions, 750.0, 1.0) << "75 rpm per second upward";
    // 1500 rpm at 75 rpm per second takes 20 s. After 25 s in all the revolutions must sit exactly
    // at the target, not beyond it.
    run(*vehicle, 15.0);
    EXPECT_DOUBLE_EQ(blower.Revolutions, 1500.0);

    vehicle->SpeedKmh = 0.0;
    vehicle->MotorCurrent = 0.0;
    // 9.9 s is just inside the sustain time of 10 s, and the next 0.2 s crosses it, so the two
    // runs bracket the moment of switching off.
    run(*vehicle, 9.9);
    EXPECT_TRUE(blower.Active) << "kept for the sustain time";
    run(*vehicle, 0.2);
    EXPECT_FALSE(blower.Active);
    run(*vehicle, 5.0);
    // Within about 5 s the revolutions must fall below 15 rpm, far faster than they rose, and must
    // not drop below zero.
    EXPECT_LT(blower.Revolutions, 1500.0 * 0.01) << "decays once off";
    EXPECT_GE(blower.Revolutions, 0.0);
}

TEST(MotorBlowers, SwitchesAndSupplyDecide) {
    struct row {
        char const *name;
        int start_type;
        bool on_switch;
        bool off_switch;
        bool breaker;
        bool active;
    };
    row const rows[] = {
        {"manual without its switch", start_mode::manual, false, false, true, false},
        {"manual switched on", start_mode::manual, true, false, true, true},
        {"off switch", start_mode::automatic, false, true, true, false},
        {"line breaker open", start_mode::automatic, false, false, false, false},
        {"battery supply", start_mode::battery, false, false, false, false},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        auto vehicle = make_blown_vehicle(r.start_type);
        // The vehicle stands still, so with the start speed of 5 km/h every row would stay off. A
        // negative value drops that condition and leaves the decision to the switches and the
        // supply.
        vehicle->MotorBlowers[0].StartVelocity = -1.f; // no speed rule
        vehicle->MotorBlowers[0].SwitchOn = r.on_switch;
        vehicle->MotorBlowers[0].SwitchOff = r.off_switch;
        vehicle->LineBreakerClosed = r.breaker;
        run(*vehicle, 1.0);
        EXPECT_EQ(vehicle->MotorBlowers[0].Active, r.active);
    }
    auto vehicle = make_blown_vehicle(start_mode::battery);
    vehicle->MotorBlowers[0].StartVelocity = -1.f;
    // In the table the battery-started blower had no supply and stayed off; here its circuit is
    // on.
    vehicle->BatteryCircuitOn = true;
    run(*vehicle, 1.0);
    EXPECT_TRUE(vehicle->MotorBlowers[0].Active) << "the 24 V circuit feeds a battery-started blower";
}

} // namespace
