// The series-motor current: the characteristic's root, its guards and the protection draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "physics/physics_types.h"
#include "motion_support.h"

namespace {

using namespace physics_test;

// Puts one vehicle with a known motor circuit through SeriesMotorCurrent and judges both the
// returned current and the state the call leaves behind. The same call solves the circuit, obeys
// the contactors, the breaker and the dynamic brake, and may open the breaker or damage the
// engine. Those effects stay in the vehicle, so cases that must not influence each other start
// from a fresh one. The protection acts by random draws, so its tests restart the simulation with
// a fixed argument and repeat the call over many steps.
constexpr double voltage = 3000.0;

// Notch 1 of a Bo'Bo': one group of four motors, 1 ohm in circuit, contactors closed.
std::unique_ptr<TVehiclePhysics> series_motor()
{
    vehicle_def def;
    def.engine_type = engine_type::electric_series_motor;
    def.axle = "Bo'Bo'";
    def.power = 2000.0;
    def.mcpn = 1;
    auto vehicle = make_vehicle(def);
    vehicle->RList[1] = {.MainPos = 1, .R = 1.0, .ParallelGroups = 1, .SeriesMotors = 4};
    vehicle->NotchPos = 1;
    vehicle->WindingRes = 0.1;
    vehicle->CircuitRes = 0.2;
    vehicle->LineContactorsClosed = true;
    vehicle->LineBreakerClosed = true;
    vehicle->PowerCircuitOn = true;
    // Far above the 1875 A that 3000 V drives through this 1.6 ohm circuit at standstill, so the
    // overload protection stays quiet unless a test lowers the limit.
    vehicle->OverloadCurrent = 100000;
    vehicle->nmax = 2.0;
    vehicle->MotorParams[0] = {.P3 = 30.0, .P4 = 100.0, .P5 = 0.01};
    vehicle->MotorParams[1] = {.P3 = 20.0, .P4 = 50.0, .P5 = 0.05};
    vehicle->MotorParams[2] = {.P3 = 40.0, .P4 = 300.0, .P5 = -0.02};
    return vehicle;
}

TEST(DemandSeriesMotor, CurrentSolvesTheMotorCharacteristic)
{
    reset_simulation();
    for (int row = 0; row < 3; ++row) {
        for (double u : {voltage, -voltage}) {
            for (double n : {0.0, 5.0, 20.0}) {
                SCOPED_TRACE(testing::Message() << "row " << row << " U " << u << " n " << n);
                // A new vehicle for each case, because n = 20 is ten times nmax and may open the
                // breaker, which would cut the current of the next case.
                auto vehicle = series_motor();
                vehicle->ScndNotchPos = row;
                const double current = vehicle->SeriesMotorCurrent(n, u);
                EXPECT_DOUBLE_EQ(vehicle->MotorCurrent, current);

                const auto &m = vehicle->MotorParams[row];
                const double rt = 4 * 0.1 + 0.2 + 1.0;
                // With flux = P3 x (I / (I + s) - P5), the balance u = rt x I + 4 x n x flux,
                // multiplied by I + s, becomes the quadratic whose three terms are checked below.
                const double e = u + 4 * n * m.P5 * m.P3;
                const double s = m.P4 * (e >= 0.0 ? 1.0 : -1.0);
                const double p = n * 4 * m.P3;
                const double terms[] = {rt * current * current, (p + s * rt - e) * current, s * e};
                const double largest = std::max({std::abs(terms[0]), std::abs(terms[1]), std::abs(terms[2])});
                EXPECT_LT(std::abs(terms[0] + terms[1] - terms[2]), 1e-6 * largest);
                EXPECT_EQ(current > 0.0, u > 0.0) << "the supply drives the current";
            }
        }
    }
}

TEST(DemandSeriesMotor, DegenerateCircuitsGiveFiniteCurrents)
{
    reset_simulation();
    struct row {
        const char *name;
        void (*change)(TVehiclePhysics &);
        bool zero;
    };
    // A false zero flag demands a current that is finite and also not 0. In the negative
    // discriminant row, with P5 at 0, 160 x 160 - 4 x 1.6 x 300000 is below zero, and its plain
    // square root would be NaN.
    const row rows[] = {
        {"no resistance",
         [](TVehiclePhysics &v) {
             v.WindingRes = 0.0;
             v.CircuitRes = 0.0;
             v.RList[1].R = 0.0;
         },
         true},
        {"negative discriminant", [](TVehiclePhysics &v) { v.MotorParams[0] = {.P3 = 150.0, .P4 = -100.0}; }, false},
        {"contactors open", [](TVehiclePhysics &v) { v.LineContactorsClosed = false; }, true},
        {"line breaker open", [](TVehiclePhysics &v) { v.LineBreakerClosed = false; }, true},
        {"dynamic brake without a resistor",
         [](TVehiclePhysics &v) {
             v.DynamicBrake = 8;
             v.DynamicBrakeActive = true;
             v.BrakeCylinderPressure = 1.0;
             v.Vadd = 50.0;
             v.DynBrakeRes = 0.0;
         },
         true},
        {"dynamic brake field at zero",
         [](TVehiclePhysics &v) {
             v.DynamicBrake = 8;
             v.Type = train_type::ezt;
             v.DynamicBrakeRequest = true;
             v.DynamicBrakeDirect = true;
             // P4 is 100 here, so the denominator of Vadd / (Vadd + P4) becomes 0.
             v.Vadd = -100.0;
         },
         true},
        {"a unit's motors in parallel beyond int's range",
         [](TVehiclePhysics &v) {
             v.Type = train_type::ezt;
             v.ScndS = true;
             // 65536 x 65536 is 2 to the power 32, too large for a 32-bit int product of the two
             // counts.
             v.RList[v.NotchPos].ParallelGroups = 1 << 16;
             v.RList[v.NotchPos].SeriesMotors = 1 << 16;
         },
         false},
        {"switched dynamic brake with the brakes applied",
         [](TVehiclePhysics &v) {
             v.DynamicBrake = 2;
             v.BrakeCylinderPressure = 2.5;
         },
         true},
    };
    for (const row &x : rows) {
        auto vehicle = series_motor();
        x.change(*vehicle);
        const double current = vehicle->SeriesMotorCurrent(5.0, voltage);
        EXPECT_TRUE(std::isfinite(current)) << x.name;
        EXPECT_EQ(current == 0.0, x.zero) << x.name;
    }
}

TEST(DemandSeriesMotor, AutomaticDynamicBrakeDrivesCurrentBackwards)
{
    reset_simulation();
    auto vehicle = series_motor();
    vehicle->DynamicBrake = 8;
    vehicle->DynamicBrakeActive = true;
    vehicle->BrakeCylinderPressure = 1.0; // an applied brake keeps it on
    vehicle->Vadd = 0.5;
    vehicle->DynBrakeRes = 5.8;
    vehicle->MotorParams[0] = {.P3 = 30.0, .P4 = 50.0, .P5 = 0.1};
    // the base valve asks for no dynamic brake, so at low excitation it switches off
    const double current = vehicle->SeriesMotorCurrent(10.0, voltage);
    // The flag was set by hand above, so finding it false shows that the call itself cleared it.
    EXPECT_FALSE(vehicle->DynamicBrakeActive);
    EXPECT_GT(current, 0.0) << "motoring again";

    auto ezt = series_motor();
    ezt->Type = train_type::ezt;
    ezt->DynamicBrake = 8;
    ezt->DynamicBrakeRequest = true;
    ezt->Vadd = 50.0;
    ezt->TUHEX_MinIw = 60.0;
    ezt->DynBrakeRes = 5.8;
    ezt->MotorParams[0] = {.P3 = 30.0, .P4 = 50.0, .P5 = 0.1};
    ezt->SeriesMotorCurrent(10.0, voltage);
    EXPECT_FALSE(ezt->DynamicBrakeActive) << "below the minimum excitation";
    // Only the excitation changes, from 50 to 70 across the minimum of 60, so it alone switches
    // the brake on.
    ezt->Vadd = 70.0;
    const double braking = ezt->SeriesMotorCurrent(10.0, voltage);
    EXPECT_TRUE(ezt->DynamicBrakeActive);
    EXPECT_TRUE(ezt->ResistorsInCircuit);
    // flux (70 / 120 - 0.1) x 30 = 14.5, current -10 x 14.5 x 2 / 5.8
    EXPECT_NEAR(braking, -50.0, 1e-9);
}

// Counts the steps until the condition holds, with current flowing all the time.
template <typename Condition>
int steps_until(TVehiclePhysics &vehicle, double n, bool reclose, Condition condition)
{
    for (int step = 1; step <= 3000; ++step) {
        // An opened breaker stops the current, so a test waiting for damage has to close it again
        // before each call.
        if (reclose)
            vehicle.LineBreakerClosed = true;
        vehicle.SeriesMotorCurrent(n, voltage);
        if (condition(vehicle))
            return step;
    }
    // Steps count from 1, so 0 can only mean that the condition never held.
    return 0;
}

TEST(DemandSeriesMotor, OverspeedOpensTheBreakerAndBurnsTheEngine)
{
    auto breaker_open = [](const TVehiclePhysics &v) { return !v.LineBreakerClosed; };
    auto burnt = [](const TVehiclePhysics &v) { return (v.Damage & damage::engine) != 0; };

    reset_simulation(7u);
    auto normal = series_motor();
    // 2.18 stays under the trip speed through all 3000 steps, while 2.21 in the next case is
    // already over it.
    EXPECT_EQ(steps_until(*normal, 2.0 * 1.09, false, breaker_open), 0);
    EXPECT_EQ(normal->Damage, 0);
    EXPECT_FALSE(normal->EventFlag);

    reset_simulation(7u);
    auto fast = series_motor();
    EXPECT_GT(steps_until(*fast, 2.0 * 1.105, false, breaker_open), 0);
    EXPECT_TRUE(fast->EventFlag);
    EXPECT_EQ(fast->Damage & damage::engine, 0) << "below 1.11 x nmax the engine survives";

    reset_simulation(7u);
    auto faster = series_motor();
    EXPECT_GT(steps_until(*faster, 2.0 * 1.2, true, burnt), 0);
    EXPECT_TRUE(faster->EventFlag);

    // an overload current burns it at any speed
    reset_simulation(7u);
    auto overloaded = series_motor();
    // At n = 1, half of nmax, the circuit carries about 1805 A, so the overload is the cause here
    // and not the speed.
    overloaded->OverloadCurrent = 500;
    EXPECT_GT(steps_until(*overloaded, 1.0, true, burnt), 0);
}

} // namespace
