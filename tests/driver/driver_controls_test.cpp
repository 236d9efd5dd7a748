// The driver's control steps: the brake scale, brake release and application, traction, reverser and end lights.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "tests/driver/control_fixture.h"
#include "vehicle/dynamic_object.h"

namespace {

using control_test::control_fixture;

// Calls single control steps of the driver and reads the result from its fields or from the
// vehicle's physics. The brake scale tests need no vehicle; most others use a demo locomotive
// whose battery and cab are switched on by the fixture below, and the lights test builds a
// consist. Controller, relay and current values are often written straight into the physics,
// because no updates run between the calls to produce them.
TEST(driver_controls, brake_scale_steps_and_limits)
{
    // The scale runs from -2 to 6: 5.5 + 1 stops at 6, and -1.75 - 1 stops at -2. The result
    // reports whether room is left, and it is already false at -1.25, before the lower limit.
    struct row {
        double start, step, result;
        bool room;
    };
    for (auto const &r : {row{5.5, 1.0, 6.0, false}, row{4.0, 1.0, 5.0, true}, row{-1.0, -0.25, -1.25, false},
                          row{0.0, -0.25, -0.25, true}, row{-1.75, -1.0, -2.0, false}}) {
        TAutoDriver driver(false, nullptr, false);
        driver.brake_wanted = r.start;
        EXPECT_EQ(driver.StepBrakeWanted(r.step), r.room) << r.start << " " << r.step;
        EXPECT_DOUBLE_EQ(driver.brake_wanted, r.result) << r.start << " " << r.step;
    }
}

TEST(driver_controls, set_brake_wanted_reports_a_change_with_minus_two)
{
    TAutoDriver driver(false, nullptr, false);
    // A return of -2.0 means that the value changed; it is not the new setting, which is 9 limited
    // to 6.
    EXPECT_DOUBLE_EQ(driver.SetBrakeWanted(9.0), -2.0);
    EXPECT_DOUBLE_EQ(driver.brake_wanted, 6.0);
    EXPECT_DOUBLE_EQ(driver.SetBrakeWanted(6.0), 6.0) << "unchanged: the value itself";
    // Here the change mark and the limited value are both -2.0, so the field is checked
    // separately.
    EXPECT_DOUBLE_EQ(driver.SetBrakeWanted(-5.0), -2.0);
    EXPECT_DOUBLE_EQ(driver.brake_wanted, -2.0);
}

class driver_controls_on_vehicle : public control_fixture {
protected:
    // Members are initialised in the order of their declaration, so loco must stay declared before
    // the two references taken from it.
    driver_controls_on_vehicle() : loco(vehicle("loco")), driver(driver_of(loco)), physics(*loco->Physics)
    {
        physics.SetBattery(true, 2);
        // Ten updates run with the battery on before the cab is activated.
        step(0.1);
        physics.ActivateCab(true);
    }

    TDynamicObject *loco;
    TAutoDriver &driver;
    TVehiclePhysics &physics;
};

TEST_F(driver_controls_on_vehicle, brake_release_never_hovers_below_the_valve_threshold)
{
    driver.brake_control_kind = 1;
    driver.brake_wanted = 6.0;
    // The limit of 40 ends the loop if the release stalls, and the final check for zero then
    // fails.
    for (int step = 0; step < 40 && driver.brake_wanted > 0.0; ++step) {
        driver.DecreaseBrake();
        // The scale may be at zero or from 0.74 up, but must jump over the gap between them.
        EXPECT_FALSE(driver.brake_wanted > 0.0 && driver.brake_wanted < 0.74) << driver.brake_wanted;
    }
    EXPECT_DOUBLE_EQ(driver.brake_wanted, 0.0);
}

TEST_F(driver_controls_on_vehicle, brake_application_steps_up_by_the_consist_steps)
{
    driver.brake_control_kind = 1;
    driver.wanted_acceleration = -0.8;
    EXPECT_TRUE(driver.IncreaseBrake());
    // From a released brake the first application goes straight to the consist's own first step.
    EXPECT_DOUBLE_EQ(driver.brake_wanted, driver.brake_step_up);
    EXPECT_TRUE(driver.IncreaseBrake());
    EXPECT_GT(driver.brake_wanted, driver.brake_step_up);
    driver.brake_wanted = 5.0; // full service: only a hard demand goes on to the emergency step
    EXPECT_FALSE(driver.IncreaseBrake());
    driver.wanted_acceleration = -2.0;
    EXPECT_TRUE(driver.IncreaseBrake());
    EXPECT_DOUBLE_EQ(driver.brake_wanted, 6.0);
}

TEST_F(driver_controls_on_vehicle, kind_two_pipe_step_doubling_ends)
{
    driver.brake_control_kind = 2;
    // 0.5 bounds the doubling: 0.1 grows to 0.4 within one call, as 0.8 would be too much, and 0.3
    // stays because 0.6 would be. Zero never grows, so it shows that the loop ends.
    physics.BrakePressureTable[1].PipePressure = 0.5;
    for (auto const &[start, result] : {std::pair{0.3, 0.3}, std::pair{0.1, 0.4}, std::pair{0.0, 0.0}}) {
        driver.brake_pipe_step = start;
        driver.IncreaseBrake();
        EXPECT_DOUBLE_EQ(driver.brake_pipe_step, result) << start;
    }
}

TEST_F(driver_controls_on_vehicle, kind_two_blend_without_a_divisor_stays_finite)
{
    driver.brake_control_kind = 2;
    physics.TrainHandle.reset(); // no named positions: the blend is used
    driver.brake_delay = 0.0;
    driver.brake_threshold = 0.0;
    for (double wanted : {0.0, -0.5}) {
        driver.wanted_acceleration = wanted;
        // isfinite rejects both infinity and NaN, so either outcome of a division by zero is
        // caught.
        EXPECT_TRUE(std::isfinite(driver.BlendedHandlePosition())) << wanted;
        driver.IncreaseBrake();
        EXPECT_TRUE(std::isfinite(physics.BrakeHandlePosReal)) << wanted;
    }
}

TEST_F(driver_controls_on_vehicle, series_motor_traction_rises_to_the_top_and_falls_to_zero)
{
    ASSERT_TRUE(physics.ReverserForward());
    int steps = 0;
    // Both loops run until the driver reports that no further step was made; the count of 100 only
    // stops a loop that would not end.
    while (driver.IncreaseTraction() && steps < 100) {
        ++steps;
        EXPECT_LE(physics.MainCtrlPos, physics.MCPN);
    }
    EXPECT_GT(physics.MainCtrlPos, 0);
    EXPECT_LT(steps, 100);
    steps = 0;
    while (driver.DecreaseTraction(true) && steps < 100) {
        ++steps;
    }
    EXPECT_EQ(physics.MainCtrlPos, 0);
    EXPECT_EQ(physics.ScndCtrlPos, 0);
}

// Notching past the first notch before the line contactors close would leave them open for good.
TEST_F(driver_controls_on_vehicle, series_motor_traction_waits_for_the_line_contactors)
{
    ASSERT_TRUE(physics.ReverserForward());
    EXPECT_TRUE(driver.IncreaseTraction());
    EXPECT_EQ(physics.MainCtrlPos, 1);
    EXPECT_FALSE(driver.IncreaseTraction()) << "contactors open";
    EXPECT_EQ(physics.MainCtrlPos, 1);
    physics.LineContactorsClosed = true;
    // The relay position is set by hand to match the controller. After the next notch it lags by
    // one again, so the last call is refused although the contactors are closed.
    physics.NotchPos = 1;
    EXPECT_TRUE(driver.IncreaseTraction()) << "the relay is on the first notch";
    EXPECT_EQ(physics.MainCtrlPos, 2);
    EXPECT_FALSE(driver.IncreaseTraction()) << "the relay has not reached the second notch";
}

TEST_F(driver_controls_on_vehicle, reverser_backward_from_forward_makes_two_notches)
{
    ASSERT_TRUE(physics.ReverserForward());
    ASSERT_EQ(physics.ReverserPos, 1);
    // A reverser request left pending must be dropped by the new setting.
    driver.pending_reverser = 1;
    driver.SetReverser(false);
    EXPECT_EQ(physics.ReverserPos, -1);
    EXPECT_EQ(driver.pending_reverser, 0);
    driver.SetReverser(true);
    EXPECT_EQ(physics.ReverserPos, 1);
}

TEST_F(control_fixture, lights_of_both_ends_touch_only_the_outer_ends)
{
    auto *loco = train(2);
    auto &driver = driver_of(loco);
    auto *rear = train_rear;
    ASSERT_NE(rear, nullptr);
    driver.FirstVehicle = loco;
    driver.LastVehicle = rear;
    for (auto *vehicle : {loco, rear}) {
        vehicle->LightsAvailable = {0xff, 0xff};
        // 0x40 shares no bit with 0x15 or 0x22, so an end that was written by mistake shows up.
        vehicle->Physics->EndLights = {0x40, 0x40};
    }
    driver.SetLightsBothEnds(0x15, 0x22);
    // The outer end is 1 - Direction on the first vehicle and Direction on the last: with
    // Direction 1, these are ends 0 and 1.
    EXPECT_EQ(loco->Physics->EndLights[1 - loco->Direction], 0x15);
    EXPECT_EQ(loco->Physics->EndLights[loco->Direction], 0x40) << "the coupled end keeps its lamps";
    EXPECT_EQ(rear->Physics->EndLights[rear->Direction], 0x22);
    EXPECT_EQ(rear->Physics->EndLights[1 - rear->Direction], 0x40);
}

TEST_F(driver_controls_on_vehicle, a_series_notch_waits_for_the_speed_where_it_draws_its_relay_limit)
{
    // the series running notch: the first of the file's notches without starting resistance
    int running = 1;
    while (running < physics.MCPN && physics.RList[static_cast<std::size_t>(running)].R > 0.0) {
        ++running;
    }
    // Guarantees that running - 1 is a real notch with resistance and not the zero position.
    ASSERT_GT(running, 1);
    physics.SupplyVoltage = 3000.0;
    physics.MainCtrlPos = running - 1;
    double const velocity = driver.MotorCurrentVelocity(true);
    ASSERT_GT(velocity, 5.0);
    // at that speed the vehicle's own motor model draws 0.9 of the relay limit on the next notch
    physics.MainCtrlPos = physics.NotchPos = running;
    physics.LineContactorsClosed = physics.LineBreakerClosed = true;
    // Turns km/h into motor turns per second: 36 km/h is 10 m/s, which on a 1 m wheel is 3.18
    // turns, and a ratio of 4 makes that 12.7.
    double const motor_speed = velocity / 3.6 / (std::numbers::pi * physics.D) * physics.TransRatio;
    double const limit = physics.OverloadRelayHighSelected() ? physics.ImaxHi : physics.ImaxLo;
    EXPECT_NEAR(physics.SeriesMotorCurrent(motor_speed, 3000.0), 0.9 * limit, 0.5);
    // standing, that notch is refused; the first notch, whose resistance keeps the current under
    // the limit even at a stand, is not held at all
    physics.MainCtrlPos = running - 1;
    EXPECT_FALSE(driver.SeriesMotorStep());
    physics.MainCtrlPos = 0;
    EXPECT_EQ(driver.MotorCurrentVelocity(true), 0.0);
}

TEST_F(driver_controls_on_vehicle, series_mode_is_asked_for_when_the_parallel_current_falls)
{
    struct row {
        double current;
        bool heavy, hint;
    };
    // between the relay's lower and upper limit: 0.6 and 0.4 of them, 0.65 and 0.35 when heavy
    double const lower = physics.IminLo;
    double const upper = physics.ImaxLo;
    ASSERT_FALSE(physics.OverloadRelayHighSelected());
    // With limits of 100 and 200 the threshold is 140, or 135 when heavy. The rows then give 133,
    // 142, 138 and 128; the third would ask for series mode in a light train but not in a heavy
    // one.
    for (auto const &[current, heavy, hint] : std::vector<row>{
             {0.55 * lower + 0.39 * upper, false, true},
             {0.6 * lower + 0.41 * upper, false, false},
             {0.6 * lower + 0.39 * upper, true, false},
             {0.6 * lower + 0.34 * upper, true, true}}) {
        // The hint queue lasts from row to row, so an earlier hint would hide a missing one.
        driver.hints.clear();
        driver.AIControlled = false; // only the queue: the controller stays in parallel
        driver.heavy_train = heavy;
        physics.MainCtrlPos = physics.MCPN; // a parallel notch
        physics.MotorCurrent = current;
        driver.ChooseTractionAction();
        EXPECT_EQ(driver.HasHint(37), hint) << current << " " << heavy;
    }
}

} // namespace
