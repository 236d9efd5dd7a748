// The notching relay of a series-motor locomotive and the traction interlock it obeys.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics/physics_types.h"
#include "physics_fixtures.h"

namespace {

using namespace physics_test;

constexpr double dt = 0.01;

// Rows 1-3 with resistance, 3 and 4 in two parallel groups; manual notching, 1 s to close the
// line contactors, 0.5 s per step up, 0.3 s per step down.
std::unique_ptr<TVehiclePhysics> notching_locomotive()
{
    vehicle_def def;
    def.engine_type = engine_type::electric_series_motor;
    def.axle = "Bo'Bo'";
    def.power = 2000.0;
    def.mcpn = 4;
    auto vehicle = make_vehicle(def);
    const double resistance[] = {0.0, 3.0, 2.0, 1.0, 0.0};
    const int groups[] = {0, 1, 1, 2, 2};
    for (int row = 0; row < 5; ++row)
        vehicle->RList[row] = {.MainPos = row, .R = resistance[row], .ParallelGroups = groups[row],
                               .SeriesMotors = 4 / std::max(groups[row], 1)};
    vehicle->RListSize = 4;
    vehicle->IniCDelay = 1.0;
    vehicle->SCDelay = 0.5;
    vehicle->SCDDelay = 0.3;
    vehicle->LineBreakerClosed = true;
    vehicle->ReverserPos = 1;
    vehicle->ActiveCab = 1;
    vehicle->BrakePipePressure = 5.0;
    return vehicle;
}

// Steps as the systems step does, with the notching timer advanced by the force step; returns
// the times at which the relay stepped.
std::vector<double> run_relay(TVehiclePhysics &vehicle, double seconds)
{
    std::vector<double> steps;
    const int count = static_cast<int>(seconds / dt + 0.5);
    for (int i = 1; i <= count; ++i) {
        vehicle.NotchTimer += dt;
        if (vehicle.StepNotchingRelay())
            steps.push_back(i * dt);
    }
    return steps;
}

TEST(DemandNotching, ContactorsCloseAfterTheInitialDelayAndStepsFollowTheirDelay)
{
    auto loco = notching_locomotive();
    loco->MainCtrlPos = 1;
    auto steps = run_relay(*loco, 3.0);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0], 1.0, dt + 1e-9);
    EXPECT_TRUE(loco->LineContactorsClosed);
    EXPECT_EQ(loco->NotchPos, 1);
    EXPECT_EQ(loco->SoundFlags & 9, 9);

    loco->MainCtrlPos = 4;
    steps = run_relay(*loco, 5.0);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(loco->NotchPos, 4);
    // the timer has run on since the contactors closed, so the first step comes at once
    EXPECT_NEAR(steps[0], 0.0 + dt, dt + 1e-9);
    EXPECT_NEAR(steps[1] - steps[0], 0.5, dt + 1e-9);
    EXPECT_NEAR(steps[2] - steps[1], 0.5, dt + 1e-9);

    loco->MainCtrlPos = 0;
    steps = run_relay(*loco, 1.0);
    EXPECT_FALSE(loco->LineContactorsClosed);
    EXPECT_EQ(loco->NotchPos, 0) << "a plain relay drops out at once";
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(loco->MotorCurrent, 0.0);
}

TEST(DemandNotching, ReversingKeepsOutOfParallelGroups)
{
    auto loco = notching_locomotive();
    loco->ReverserPos = -1;
    loco->MainCtrlPos = 1;
    run_relay(*loco, 1.5);
    loco->MainCtrlPos = 4;
    for (int i = 0; i < 1000; ++i) {
        loco->NotchTimer += dt;
        loco->StepNotchingRelay();
        ASSERT_LE(loco->RList[loco->NotchPos].ParallelGroups, 1) << "step " << i;
    }
    EXPECT_EQ(loco->NotchPos, 2);

    loco->ReverserPos = 1;
    run_relay(*loco, 2.0);
    EXPECT_EQ(loco->NotchPos, 4);
}

TEST(DemandNotching, TractionPowerAllowed)
{
    struct row {
        const char *name;
        void (*change)(TVehiclePhysics &);
        bool allowed;
        bool tripped;
    };
    const row rows[] = {
        {"ready", [](TVehiclePhysics &) {}, true, false},
        {"cylinder above 2", [](TVehiclePhysics &v) { v.BrakeCylinderPressure = 2.1; }, false, true},
        {"pipe below 3.6", [](TVehiclePhysics &v) { v.BrakePipePressure = 3.5; }, false, true},
        {"no pressure switch", [](TVehiclePhysics &v) { v.PressureSwitch = false; v.BrakePipePressure = 0.0; }, true, false},
        {"line breaker open", [](TVehiclePhysics &v) { v.LineBreakerClosed = false; }, false, false},
        {"motor overload", [](TVehiclePhysics &v) { v.MotorOverloadTripped = true; }, false, false},
        {"converter overload", [](TVehiclePhysics &v) { v.ConverterOverloadTripped = true; }, false, false},
        {"reverser neutral", [](TVehiclePhysics &v) { v.ReverserPos = 0; }, false, false},
    };
    for (const row &x : rows) {
        auto loco = notching_locomotive();
        loco->PressureSwitchTripped = !x.tripped; // the latch is rewritten either way
        x.change(*loco);
        EXPECT_EQ(loco->TractionPowerAllowed(), x.allowed) << x.name;
        EXPECT_EQ(loco->PressureSwitchTripped, x.tripped) << x.name;
    }
}

} // namespace
