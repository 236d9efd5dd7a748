// Tractive effort: the map interpolation, the shared shaft steps, the series-motor drive on
// the demo locomotive and sanding.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "fiz_support.h"
#include "physics/physics_types.h"

namespace {

using fiz_test::fiz_files;

// Each locomotive test builds on one path: the fixture reads the demo vehicle, puts it in a
// ready-to-pull state at a fixed speed, and the test changes a few fields before stepping
// TractiveEffort by 0.01 s. The call both returns the force and updates the vehicle, so currents,
// trips and shaft angles are read only after it. Nothing here integrates the speed; hold_speed
// sets it once. The map test stands apart and needs no vehicle.
TEST(InterpolateMap, EndRowsExtrapolate) {
    std::map<double, double> const two_rows{{10.0, 100.0}, {20.0, 300.0}};
    // The slopes differ, 10 on the first segment and 20 on the last, so x = 25 must use the last
    // one: 300 + 5 * 20 = 400. Carrying on with the first slope would give 350.
    std::map<double, double> const three_rows{{0.0, 0.0}, {10.0, 100.0}, {20.0, 300.0}};
    struct row {
        std::map<double, double> const *map;
        double x;
        double expected;
    };
    // With fewer than two rows there is no slope: an empty map answers 0, and a single row answers
    // its own value for an x far away from it.
    std::map<double, double> const empty;
    std::map<double, double> const single{{5.0, 42.0}};
    for (auto const &r : {row{&empty, 3.0, 0.0}, row{&single, -100.0, 42.0}, row{&two_rows, 15.0, 200.0},
             row{&two_rows, 30.0, 500.0}, row{&two_rows, 0.0, -100.0}, row{&three_rows, 5.0, 50.0},
             row{&three_rows, 10.0, 100.0}, row{&three_rows, 25.0, 400.0}}) {
        EXPECT_DOUBLE_EQ(interpolate_map(*r.map, r.x), r.expected) << "x " << r.x;
    }
}

// GoogleTest makes a new fixture for each test, and each call of running_locomotive reads the file
// again, so trips and currents from one vehicle never reach another.
class TractiveEffort : public ::testing::Test {
protected:
    // The demo locomotive read and checked, cab active, reverser forward, line breaker closed
    // under 3 kV and held at `kmh`.
    std::unique_ptr<TVehiclePhysics> running_locomotive(double kmh) {
        auto result = files_.read("dynamic/demo/", "demo_loco");
        // ASSERT macros work only in functions returning void, so this helper has to use EXPECT.
        EXPECT_TRUE(result.ok);
        auto vehicle = std::move(result.vehicle);
        vehicle->CheckParameters(false);
        vehicle->ActiveCab = 1;
        vehicle->ReverserPos = 1;
        vehicle->TravelDirection = 1;
        vehicle->LineBreakerClosed = true;
        vehicle->LineContactorsClosed = true;
        vehicle->PantographVoltage = 3000.0;
        vehicle->SupplyVoltage = 3000.0;
        // Needs the wheel diameter D, so it can only run once the vehicle has been read.
        hold_speed(*vehicle, kmh);
        return vehicle;
    }

    // Speed is stored three ways and they must agree. For 40 km/h, Velocity is 11.11 m/s, and with
    // D = 1.25 WheelRevs is 11.11 / 3.927, about 2.83 turns per second.
    static void hold_speed(TVehiclePhysics &vehicle, double kmh) {
        vehicle.Velocity = kmh / 3.6;
        vehicle.SpeedKmh = kmh;
        vehicle.WheelRevs = vehicle.Velocity / (std::numbers::pi * vehicle.D);
    }

    fiz_files files_{std::filesystem::path(ZQ_SOURCE_DIR) / "content"};
};

TEST_F(TractiveEffort, NoReverserNoForceWhileTheShaftTurns) {
    for (int engine : {engine_type::dumb, engine_type::electric_series_motor, engine_type::steam_engine}) {
        SCOPED_TRACE(engine);
        auto loco = running_locomotive(40.0);
        loco->EngineType = engine;
        // Both positions stay on a driving notch, so the reverser alone has to remove the force.
        loco->ReverserPos = 0;
        loco->MainCtrlPos = 2;
        loco->NotchPos = 2;
        double const angle = loco->RotationAngle;
        EXPECT_EQ(loco->TractiveEffort(0.01), 0.0);
        EXPECT_EQ(loco->TractionForce, 0.0);
        EXPECT_GT(loco->EngineSpeed, 0.0);
        EXPECT_NE(loco->RotationAngle, angle);
        EXPECT_GE(loco->RotationAngle, 0.0);
        EXPECT_LE(loco->RotationAngle, 2.0 * std::numbers::pi);
    }
    auto steam = running_locomotive(40.0);
    steam->EngineType = engine_type::steam_engine;
    steam->MainCtrlPos = 2;
    EXPECT_EQ(steam->TractiveEffort(0.01), 0.0) << "a steam engine gives no force here";
}

// At a held 40 km/h on the series running notch (no starting resistance): the force is the
// axles' share of the motor torque through the 18:79 gears.
TEST_F(TractiveEffort, SeriesMotorForceFollowsTheMotorTorque) {
    auto loco = running_locomotive(40.0);
    int running = 1;
    while (running < loco->RListSize && loco->RList[running].R > 0.0) {
        ++running;
    }
    // The search also stops at RListSize, so this proves that it ended on a row without
    // resistance.
    ASSERT_EQ(loco->RList[running].R, 0.0);
    loco->MainCtrlPos = running;
    loco->NotchPos = running;
    double const force = loco->TractiveEffort(0.01);
    // Read after the step, so the expected torque below uses the current behind this very force.
    double const current = loco->MotorCurrent;
    ASSERT_GT(current, 0.0);
    // full field of the demo file: P0 28, P1 300 (a series-motor row leaves P2 at 0)
    double const torque = current / (current + 300.0) * current * 28.0;
    // At a current of 300 the torque would be 300 / 600 * 300 * 28 = 4200 and the axle torque 79 /
    // 18 * 4200 * 0.96 = 17696, which makes the expected force about 113254.
    double const axle_torque = 79.0 / 18.0 * torque * 0.96;
    EXPECT_NEAR(force, 4 * 2.0 * axle_torque / 1.25, std::abs(force) * 1e-9 + 1e-9);
    EXPECT_TRUE(std::isfinite(force));
}

TEST_F(TractiveEffort, OverloadTripsAfterHalfTheRelayTime) {
    auto loco = running_locomotive(5.0);
    loco->MainCtrlPos = 1;
    loco->NotchPos = 1;
    loco->OverloadCurrent = 1; // any current is an overload
    loco->TractiveEffort(0.01);
    ASSERT_GT(std::abs(loco->MotorCurrent), 1.0);
    // Starts at 1 because one step has already run; the limit of 1000 steps, or 10 s, ends the
    // loop if the relay never trips.
    int steps = 1;
    while (!loco->MotorOverloadTripped && steps < 1000) {
        loco->TractiveEffort(0.01);
        ++steps;
    }
    // The tolerance is just over one step of 0.01 s, so the trip may fall one step to either side.
    // A relay time of 2 s would mean about 100 steps.
    EXPECT_NEAR(steps * 0.01, 0.5 * loco->OverloadRelayTime, 0.011);
}

TEST_F(TractiveEffort, SupplyBelowTheCollectorMinimumOpensTheLineBreaker) {
    auto loco = running_locomotive(40.0);
    loco->EnginePowerSource.CollectorParameters.MinV = 2000.0;
    // SupplyVoltage keeps its 3000 V, so the trip has to come from the pantograph voltage, and
    // within a single step.
    loco->PantographVoltage = 1500.0;
    loco->TractiveEffort(0.01);
    EXPECT_FALSE(loco->LineBreakerClosed);
    EXPECT_FALSE(loco->PowerVoltageOk);
    EXPECT_TRUE(loco->VoltageTripped);
}

// Every kind of notch: off, the first starting step, the series running notch, the first
// series-parallel step and the last notch with the weakest field.
TEST_F(TractiveEffort, ForcesStayFiniteOverSpeedsPositionsAndSupplies) {
    // Used only for its notch table and position limits; the vehicles under test are created in
    // the loops.
    auto const file = running_locomotive(0.0);
    int series_running = 1;
    while (series_running < file->MCPN && file->RList[series_running].R > 0.0) {
        ++series_running;
    }
    struct notch {
        int main;
        int field;
    };
    std::vector<notch> const notches{
        {0, 0}, {1, 0}, {series_running, 0}, {series_running + 1, 0}, {file->MCPN, 0}, {file->MCPN, file->SCPN}};
    for (double kmh = 0.0; kmh <= 125.0; kmh += 25.0) {
        for (auto const &n : notches) {
            for (double volts = 0.0; volts <= 3600.0; volts += 900.0) {
                // A new vehicle for each of the 180 combinations, since a line breaker tripped at
                // 0 V would otherwise stay open for the next one.
                auto loco = running_locomotive(kmh);
                loco->MainCtrlPos = n.main;
                loco->NotchPos = n.main;
                loco->ScndCtrlPos = n.field;
                loco->ScndNotchPos = n.field;
                loco->SupplyVoltage = volts;
                loco->PantographVoltage = volts;
                double const force = loco->TractiveEffort(0.01);
                ASSERT_TRUE(std::isfinite(force))
                    << kmh << " km/h, notch " << n.main << ", field " << n.field << ", " << volts << " V";
            }
        }
    }
}

TEST_F(TractiveEffort, AutomaticSandingFollowsTheDemandWhileSandIsLeft) {
    auto loco = running_locomotive(20.0);
    ASSERT_GT(loco->SandLeft, 0.0);
    EXPECT_TRUE(loco->SetSanding(true, 0));
    EXPECT_TRUE(loco->AutoSandOn);
    EXPECT_TRUE(loco->Sanding);
    // The return value reports a change of state, so repeating a demand already in force gives
    // false.
    EXPECT_FALSE(loco->SetSanding(true, 0)) << "no change";
    EXPECT_TRUE(loco->SetSanding(false, 0));
    EXPECT_FALSE(loco->Sanding);
    // Sand runs out while sanding is off, so the false below means a refused demand and not a
    // repeated one.
    loco->SandLeft = 0.0;
    EXPECT_FALSE(loco->SetSanding(true, 0));
    EXPECT_FALSE(loco->AutoSandOn);
}

} // namespace
