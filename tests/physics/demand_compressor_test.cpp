// The compressor: its governor between the switching pressures, its supply and its guards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "physics/physics_types.h"
#include "controls_fixtures.h"

namespace {

using namespace physics_test;

constexpr double dt = 0.01;

// A powered compressor switched on, without a preset list, on a 1-unit tank at pressure p.
std::unique_ptr<TVehiclePhysics> compressor_vehicle(double p)
{
    vehicle_def def;
    def.name = "compressor";
    auto vehicle = make_vehicle(def);
    vehicle->Vv = 1.0;
    vehicle->MinCP = 6.5;
    vehicle->MaxCP = 8.0;
    vehicle->CompressorSpeed = 0.5;
    vehicle->CompressorPower = 1;
    vehicle->PowerCircuitOn = true;
    vehicle->CompressorAllow = true;
    vehicle->SCDelay = 1.0;
    // Well past SCDelay, so the start delay doesn't hold the compressor back on the first step.
    // The "just woken" row sets it to 0 to bring the delay into play.
    vehicle->IdleTime = 10.0;
    // With a volume of 1 the amount of air and the pressure are the same number, which lets the
    // tests compare either with the switching pressures.
    vehicle->CompressorTankAir = p * vehicle->Vv;
    vehicle->CompressorTankPressure = p;
    return vehicle;
}

// One step; IdleTime runs as the motion step advances it.
void step(TVehiclePhysics &vehicle, double drain)
{
    vehicle.IdleTime += dt;
    // The drain is taken before the compressor step, and the amount is held at zero so that a long
    // drain can't make it negative.
    vehicle.CompressorTankAir = std::max(0.0, vehicle.CompressorTankAir - drain * dt);
    vehicle.StepCompressor(dt);
}

// Fills the tank from 5.0 until the compressor stops, then drains it until the compressor starts
// again. Both switching points must lie within 0.01 of their limits, on the far side of each.
TEST(DemandCompressor, GovernorSwitchesBetweenItsPressures)
{
    auto vehicle = compressor_vehicle(5.0);
    double stopped_at = 0.0;
    // A pressure of 0.0 means "not stopped yet". The step count caps the wait at 1000 simulated
    // seconds, so a governor that never switches fails the checks below instead of hanging the
    // test.
    for (int i = 0; i < 100000 && stopped_at == 0.0; ++i) {
        step(*vehicle, 0.0);
        if (i > 0 && !vehicle->CompressorRunning)
            stopped_at = vehicle->CompressorTankPressure;
    }
    EXPECT_GT(stopped_at, 8.0);
    EXPECT_LT(stopped_at, 8.01);
    // The lock keeps the compressor off while the pressure falls through the band between 8.0 and
    // 6.5.
    EXPECT_TRUE(vehicle->CompressorGovernorLock);

    double started_at = 0.0;
    for (int i = 0; i < 100000 && started_at == 0.0; ++i) {
        // Takes 0.001 per step, so falling from 8.0 to 6.5 needs about 1500 steps and the 0.01
        // margin below leaves room for ten.
        step(*vehicle, 0.1); // the train uses air
        if (vehicle->CompressorRunning)
            started_at = vehicle->CompressorTankPressure;
    }
    EXPECT_LT(started_at, 6.5);
    EXPECT_GT(started_at, 6.49);
    // Exact equality works because step() advances the timer before the compressor step, which
    // then clears it.
    EXPECT_EQ(vehicle->IdleTime, 0.0) << "starting resets the timer";
    EXPECT_EQ(vehicle->CompressorListPos, 0);
}

// All rows start at 7.0, inside the band and unlocked, where the pressure alone would let the
// compressor run. Whatever stops it is therefore the one condition the row changes.
TEST(DemandCompressor, SupplyPermissionAndNeighbours)
{
    struct row {
        const char *name;
        void (*change)(TVehiclePhysics &);
        bool runs;
    };
    const row rows[] = {
        {"ready", [](TVehiclePhysics &) {}, true},
        {"no power circuit", [](TVehiclePhysics &v) { v.PowerCircuitOn = false; }, false},
        {"switched off", [](TVehiclePhysics &v) { v.CompressorAllow = false; }, false},
        {"just woken", [](TVehiclePhysics &v) { v.IdleTime = 0.0; }, false},
        {"converter-fed without converter", [](TVehiclePhysics &v) { v.CompressorPower = 2; }, false},
        {"converter-fed", [](TVehiclePhysics &v) { v.CompressorPower = 2; v.ConverterAllow = true; }, true},
        {"engine-driven without line breaker",
         [](TVehiclePhysics &v) {
             v.CompressorPower = 3;
             // Cleared on purpose: the next row shows that this kind runs without the permission
             // once the line breaker is closed.
             v.CompressorAllow = false;
         },
         false},
        {"engine-driven runs by itself",
         [](TVehiclePhysics &v) {
             v.CompressorPower = 3;
             v.CompressorAllow = false;
             v.LineBreakerClosed = true;
         },
         true},
        {"preset switches it off",
         [](TVehiclePhysics &v) {
             v.CompressorList1[0] = 1.0;
         },
         false},
    };
    for (const row &x : rows) {
        auto vehicle = compressor_vehicle(7.0);
        x.change(*vehicle);
        step(*vehicle, 0.0);
        EXPECT_EQ(vehicle->CompressorRunning, x.runs) << x.name;
        // Nothing is drained, so a rise above 7.0 can only be delivered air.
        EXPECT_EQ(vehicle->CompressorTankAir > 7.0, x.runs) << x.name;
    }

    for (int bits : {control_coupled, unit_coupled}) {
        auto vehicle = compressor_vehicle(7.0);
        auto neighbour = compressor_vehicle(8.5);
        // The neighbour stands above the upper pressure with its lock set. A unit coupling passes
        // that lock on and stops this compressor too; a control coupling alone doesn't.
        neighbour->CompressorGovernorLock = true;
        join(*vehicle, 1, *neighbour, 0, bits);
        step(*vehicle, 0.0);
        EXPECT_EQ(vehicle->CompressorGovernorLock, bits == unit_coupled);
        EXPECT_EQ(vehicle->CompressorRunning, bits != unit_coupled);
    }
}

TEST(DemandCompressor, DegenerateTanksStayFinite)
{
    auto no_tank = compressor_vehicle(0.0);
    // Pressure as air divided by volume would be 0/0 here. The expected 0.0 also rules out NaN,
    // which compares unequal to everything.
    no_tank->Vv = 0.0;
    step(*no_tank, 0.0);
    EXPECT_EQ(no_tank->CompressorTankPressure, 0.0);
    EXPECT_FALSE(no_tank->CompressorRunning);

    auto zero_upper = compressor_vehicle(5.0);
    zero_upper->MaxCP = 0.0;
    zero_upper->MinCP = 0.0;
    for (int i = 0; i < 100; ++i)
        step(*zero_upper, 0.0);
    EXPECT_TRUE(std::isfinite(zero_upper->CompressorTankAir));
    EXPECT_LE(zero_upper->CompressorTankAir, 5.0) << "no delivery without an upper pressure";

    auto none = compressor_vehicle(5.0);
    none->CompressorSpeed = 0.0;
    step(*none, 0.0);
    // With no delivery rate the step withdraws the permission itself, not just the running state.
    EXPECT_FALSE(none->CompressorAllow);
}

} // namespace
