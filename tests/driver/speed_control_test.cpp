// Speed and brake control: order distances, the wanted acceleration's smoothing and bounds, and the
// approach to a stop.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "physics/brake_handles.h"
#include "physics/vehicle_physics.h"
#include "tests/driver/bare_driver.h"
#include "tests/driver/control_fixture.h"
#include "vehicle/dynamic_object.h"

namespace {

// A driver bound to a bare physics record: only the fields a test sets.
struct bound_driver : driver_test::bare_driver {
    explicit bound_driver(int category = 1) : bare_driver(true, false, category) {}
};

TEST(speed_control, smoothing_takes_a_fifth_of_a_new_wanted_acceleration)
{
    bound_driver bound;
    bound.driver.smoothed_acceleration = 0.0;
    bound.driver.wanted_acceleration = 0.5;
    bound.driver.wanted_velocity = 40.0;
    bound.driver.smooth_acceleration();
    EXPECT_NEAR(bound.driver.wanted_acceleration, 0.1, 1e-12);
    EXPECT_NEAR(bound.driver.smoothed_acceleration, 0.1, 1e-12);
    // braking is not smoothed, and a wanted stop always brakes
    bound.driver.wanted_acceleration = -0.6;
    bound.driver.smooth_acceleration();
    EXPECT_EQ(bound.driver.wanted_acceleration, -0.6);
    bound.driver.wanted_velocity = 0.0;
    bound.driver.wanted_acceleration = 0.0;
    bound.driver.smooth_acceleration();
    EXPECT_LE(bound.driver.wanted_acceleration, -0.05);
}

TEST(speed_control, the_wanted_acceleration_keeps_to_the_bounds_of_rail_and_road)
{
    struct row {
        int category;
        double wanted;
        double expected;
    };
    for (auto const &[category, wanted, expected] :
         std::vector<row>{{1, -5.0, -0.9}, {1, 5.0, 0.9}, {2, -5.0, -2.0}, {2, 5.0, 2.0}, {2, -1.5, -1.5}}) {
        bound_driver bound(category);
        bound.driver.accel_bound = 10.0;
        bound.driver.smoothed_acceleration = wanted; // a steady value comes through the smoothing whole
        bound.driver.wanted_acceleration = wanted;
        bound.driver.wanted_velocity = 40.0;
        bound.driver.smooth_acceleration();
        EXPECT_NEAR(bound.driver.wanted_acceleration, expected, 1e-12) << category << " " << wanted;
    }
}

TEST(speed_control, without_a_route_scan_the_driver_wants_to_stand)
{
    bound_driver bound;
    bound.move(30.0);
    bound.set_order(driver_order::obey_train);
    bound.driver.Flags &= ~driver_flag::route_scan;
    bound.driver.signal_velocity = 40.0;
    bound.driver.ChooseSpeed(1000.0);
    EXPECT_EQ(bound.driver.wanted_velocity, 0.0);
    EXPECT_EQ(bound.driver.next_velocity, 0.0);
    EXPECT_LE(bound.driver.wanted_acceleration, -0.05);
}

TEST(speed_control, order_distances_follow_the_order_and_the_consist)
{
    struct row {
        int order;
        int vehicles;
        double approach;
        double slow_down;
    };
    for (auto const &[order, vehicles, approach, slow_down] : std::vector<row>{
             {driver_order::shunt, 30, 25.0, 40.0},
             {driver_order::shunt, 3, 8.0, 13.0},
             {driver_order::disconnect, 3, 1.0, 10.0},
             {driver_order::loose_shunt, 3, -1.0, 0.0},
             {driver_order::connect, 3, 2.0, 5.0},
             {driver_order::obey_train, 3, 10.0, 50.0}, // standing: 50 m of slow-down
             {driver_order::wait_for_orders, 3, 5.0, 10.0},
         }) {
        bound_driver bound;
        bound.set_order(order);
        bound.driver.vehicle_count = vehicles;
        bound.driver.SetOrderDistances();
        EXPECT_EQ(bound.driver.min_approach, approach) << order << " " << vehicles;
        EXPECT_EQ(bound.driver.slow_down_distance, slow_down) << order << " " << vehicles;
    }
}

TEST(speed_control, closer_to_a_stop_than_half_the_minimum_approach_the_braking_stays_finite)
{
    // Creeping at 0.04 km/h: the approach step is not taken, the slow-down formula is; at exactly
    // half the minimum approach less 0.1 m its plain distance term is zero.
    for (double const distance : {4.9, 2.0, 0.0}) {
        bound_driver bound;
        bound.move(0.04);
        bound.set_order(driver_order::obey_train);
        bound.driver.min_approach = 10.0;
        bound.driver.slow_down_distance = 50.0;
        bound.driver.BrakeDeceleration = 0.0;
        bound.driver.wanted_velocity = 40.0;
        bound.driver.next_velocity = 0.0;
        bound.driver.next_velocity_distance = distance;
        bound.driver.AdjustForNextVelocity(1000.0);
        EXPECT_TRUE(std::isfinite(bound.driver.wanted_acceleration)) << distance;
        EXPECT_LT(bound.driver.wanted_acceleration, 0.0) << distance;
    }
}

TEST(speed_control, a_stop_ahead_within_the_braking_distance_brakes_towards_it)
{
    bound_driver bound;
    bound.move(40.0);
    bound.set_order(driver_order::obey_train);
    bound.driver.min_approach = 10.0;
    bound.driver.slow_down_distance = 15.0;
    bound.driver.braking_distance = 150.0;
    bound.driver.wanted_velocity = 40.0;
    bound.driver.next_velocity = 0.0;
    bound.driver.next_velocity_distance = 120.0;
    bound.driver.AdjustForNextVelocity(1000.0);
    // (0 - 40^2) / (120 * 25.92 + 0.1): the deceleration that stops the train at the point
    EXPECT_NEAR(bound.driver.wanted_acceleration, -1600.0 / (120.0 * 25.92 + 0.1), 1e-9);
    // far beyond the braking distance nothing brakes yet
    bound.driver.next_velocity_distance = 900.0;
    bound.driver.AdjustForNextVelocity(1000.0);
    EXPECT_EQ(bound.driver.wanted_acceleration, bound.driver.accel_bound);
}

TEST(speed_control, overspeed_beyond_the_margin_brakes_with_the_braking_deceleration)
{
    bound_driver bound;
    bound.move(50.0);
    bound.driver.accel_bound = 0.85;
    bound.driver.BrakeDeceleration = -0.4;
    bound.driver.overspeed_margin = 2.0;
    bound.driver.wanted_acceleration = 0.85;
    bound.driver.wanted_velocity = 40.0;
    bound.driver.LimitAcceleration();
    EXPECT_NEAR(bound.driver.wanted_acceleration, -0.45, 1e-12);
    // within the margin the reduction keeps it below the unreduced value and above the full brake
    bound.move(41.0);
    bound.driver.wanted_acceleration = 0.85;
    bound.driver.LimitAcceleration();
    EXPECT_LT(bound.driver.wanted_acceleration, 0.0);
    EXPECT_GT(bound.driver.wanted_acceleration, -0.45);
}

TEST(speed_control, braking_distance_factor_grows_at_low_speed_and_on_a_slippery_rail)
{
    bound_driver bound;
    EXPECT_FLOAT_EQ(bound.driver.BrakingDistanceFactor(80.f), 1.f);
    EXPECT_FLOAT_EQ(bound.driver.BrakingDistanceFactor(35.f), 2.f);
    EXPECT_FLOAT_EQ(bound.driver.BrakingDistanceFactor(5.f), 3.f);
}

TEST(speed_control, a_torque_converter_gives_a_shunting_train_more_room)
{
    bound_driver bound;
    bound.physics.EngineType = 5;
    bound.physics.IsTC = true;
    bound.driver.PowerMover = &bound.physics;
    bound.set_order(driver_order::shunt);
    bound.driver.vehicle_count = 3;
    bound.driver.SetOrderDistances();
    EXPECT_EQ(bound.driver.min_approach, 13.0);
    EXPECT_EQ(bound.driver.slow_down_distance, 18.0);
}

TEST(speed_control, the_braking_curve_allows_the_speed_that_stops_at_the_point)
{
    struct row {
        double wanted, next, distance, expected;
    };
    // 36 km/h braked at 0.5 m/s^2 stop in 100 m: 10 m/s squared over twice 0.5
    for (auto const &[wanted, next, distance, expected] : std::vector<row>{
             {120.0, 0.0, 110.0, 36.0}, {30.0, 0.0, 110.0, 30.0}, {120.0, 20.0, 5.0, 20.0}, {-1.0, 0.0, 110.0, 36.0}}) {
        bound_driver bound;
        bound.driver.BrakeDeceleration = -0.5;
        bound.driver.min_approach = 10.0;
        bound.driver.wanted_velocity = wanted;
        bound.driver.next_velocity = next;
        bound.driver.next_velocity_distance = distance;
        EXPECT_NEAR(bound.driver.BrakingCurveVelocity(), expected, 1e-9) << wanted << " " << next << " " << distance;
    }
}

// An AI driver in an active cab, its brake worked by the wanted level.
struct device_driver : bound_driver {
    device_driver()
    {
        physics.ActiveCab = 1;
        driver.brake_control_kind = 1;
        driver.PowerMover = &physics;
    }
};

TEST(speed_control, ten_position_handles_step_through_their_service_range_by_the_brake_level)
{
    struct row {
        double level, position;
    };
    // the service range ends in full service (9) and 10; running, charging and lap are named positions
    for (auto const &[level, position] : std::vector<row>{
             {5.0, 10.0}, {4.0, 9.0}, {2.0, 5.0}, {1.0, 2.0}, {0.0, 0.0}, {-1.0, -1.0}, {-2.0, 0.0}}) {
        device_driver bound;
        bound.physics.TrainHandle = std::make_shared<TMHZ_EN57>();
        bound.physics.BrakeHandle = 15;
        bound.physics.BrakeHandleLever = 99.0; // any first position counts as a move
        bound.driver.brake_wanted = level;
        bound.driver.UpdateControls();
        EXPECT_DOUBLE_EQ(bound.physics.BrakeHandlePosReal, position) << level;
    }
}

TEST(speed_control, an_fv4a_handle_takes_the_brake_level_as_its_position)
{
    for (double const level : {2.0, 5.5, 0.0, -1.0, -2.0}) {
        device_driver bound;
        bound.physics.TrainHandle = std::make_shared<TFV4aM>();
        bound.physics.BrakeHandle = 2;
        bound.physics.BrakeHandleLever = 99.0;
        bound.driver.brake_wanted = level;
        bound.driver.UpdateControls();
        EXPECT_DOUBLE_EQ(bound.physics.BrakeHandlePosReal, level) << level;
    }
}

TEST(speed_control, universal_keys_hold_the_filling_functions_while_releasing)
{
    device_driver bound;
    bound.physics.UBB1 = 8; // pipe filling
    bound.physics.UBB2 = 1; // releaser only
    bound.physics.UBB3 = 4; // overcharge
    bound.driver.brake_wanted = -1.0;
    bound.driver.UpdateControls();
    EXPECT_TRUE(bound.physics.UniversalKeys[0]);
    EXPECT_FALSE(bound.physics.UniversalKeys[1]);
    EXPECT_TRUE(bound.physics.UniversalKeys[2]);
    bound.driver.brake_wanted = 0.0;
    bound.driver.UpdateControls();
    EXPECT_FALSE(bound.physics.UniversalKeys[0]);
    EXPECT_FALSE(bound.physics.UniversalKeys[2]);
}

TEST(speed_control, induction_cruise_control_follows_the_wanted_or_the_braking_curve_speed)
{
    struct row {
        int mode;
        double set_point, wanted, next, distance, expected;
    };
    for (auto const &[mode, set_point, wanted, next, distance, expected] : std::vector<row>{
             {2, 0.0, 80.0, -1.0, 1000.0, 80.0},
             {3, 0.0, 80.0, 0.0, 40.0, 20.0}, // sqrt(25.92 * 0.5 * 30) = 19.7, rounded by the unit
             {4, 40.0, 80.0, -1.0, 1000.0, 50.0},
             {4, 40.0, 45.0, -1.0, 1000.0, 40.0}, // within the 10 km/h grid: kept
             {4, 40.0, 30.0, -1.0, 1000.0, 30.0},
             {1, 40.0, 80.0, -1.0, 1000.0, 40.0}, // not a cruise mode
         }) {
        device_driver bound;
        bound.physics.EngineType = 4;
        bound.physics.SpeedCtrl = true;
        bound.physics.SCPN = 4;
        bound.physics.ScndCtrlPos = mode;
        bound.physics.SpeedCtrlValue = set_point;
        bound.driver.BrakeDeceleration = -0.5;
        bound.driver.min_approach = 10.0;
        bound.driver.slow_down_distance = 15.0;
        bound.driver.wanted_velocity = wanted;
        bound.driver.next_velocity = next;
        bound.driver.next_velocity_distance = distance;
        bound.driver.UpdateControls();
        EXPECT_EQ(bound.physics.SpeedCtrlValue, expected) << mode << " " << wanted << " " << next;
    }
}

TEST(speed_control, speed_control_takes_the_set_point_and_the_full_power)
{
    device_driver bound;
    bound.physics.EngineType = 4;
    bound.physics.SpeedCtrl = true;
    bound.physics.SCPN = 5;
    bound.physics.Vmax = 100.0;
    bound.physics.SpeedCtrlPowerLimit = 0.5;
    bound.driver.SetSpeedControl(41.0);
    EXPECT_EQ(bound.physics.ScndCtrlPos, 3); // (41 - 1) / 100 * 5 + 1
    EXPECT_EQ(bound.physics.SpeedCtrlValue, 41.0);
    EXPECT_DOUBLE_EQ(bound.physics.SpeedCtrlPowerLimit, bound.physics.MaxPwr);
    // a diesel's speed control is switched off below 0.1 km/h
    device_driver diesel;
    diesel.physics.EngineType = 5;
    diesel.physics.SpeedCtrl = true;
    diesel.physics.SCPN = 2;
    diesel.physics.ScndCtrlPos = 2;
    diesel.physics.SpeedCtrlValue = 60.0;
    diesel.driver.SetSpeedControl(0.05);
    EXPECT_EQ(diesel.physics.ScndCtrlPos, 0);
    EXPECT_EQ(diesel.physics.SpeedCtrlValue, 0.0);
}

TEST(speed_control, a_manual_diesel_gearbox_shifts_past_gears_without_a_ratio)
{
    device_driver bound;
    auto &physics = bound.physics;
    physics.EngineType = 5;
    physics.SCPN = 3;
    physics.ScndCtrlPos = 1;
    physics.MotorParams[1] = {30.0, 1.8, 0.0, 10.0, 0.0, 0.0, false}; // up at 30, down at 10 km/h
    physics.MotorParams[2] = {};                                      // no ratio: not a gear
    physics.MotorParams[3] = {200.0, 1.1, 0.0, 20.0, 0.0, 0.0, false};
    bound.move(29.0);
    bound.driver.ShiftGears();
    EXPECT_EQ(physics.ScndCtrlPos, 1);
    bound.move(31.0);
    bound.driver.ShiftGears();
    EXPECT_EQ(physics.ScndCtrlPos, 3);
    EXPECT_EQ(bound.driver.action_clock, -5.0);
    bound.move(15.0);
    bound.driver.ShiftGears(); // right after a change the gearbox waits
    EXPECT_EQ(physics.ScndCtrlPos, 3);
    bound.driver.action_clock = 0.0;
    bound.driver.ShiftGears();
    EXPECT_EQ(physics.ScndCtrlPos, 1);
    // an automatic gear is the vehicle's own business
    physics.MotorParams[1].Flag = true;
    bound.move(60.0);
    bound.driver.action_clock = 0.0;
    bound.driver.ShiftGears();
    EXPECT_EQ(physics.ScndCtrlPos, 1);
}

TEST(speed_control, the_releaser_refills_a_low_pipe_and_an_empty_reservoir_releases)
{
    struct row {
        double pipe, unlock, reservoir;
        bool filling, actuate, release;
    };
    for (auto const &[pipe, unlock, reservoir, filling, actuate, release] : std::vector<row>{
             {2.5, -3.0, 8.0, false, true, false},  // no filling position: the releaser alone
             {2.5, -1.0, 8.0, true, false, false},  // filling first, the releaser once the handle is there
             {4.0, -3.0, 8.0, false, false, false}, // a charged pipe needs neither
             {4.0, -3.0, 4.0, false, false, true},  // too little air to hold a brake step
         }) {
        device_driver bound;
        bound.physics.BrakeValve = 2;
        bound.physics.BrakePipePressure = pipe;
        bound.physics.HandlePipeUnlockPos = unlock;
        bound.physics.CompressorTankPressure = reservoir;
        bound.physics.TrainHandle = std::make_shared<TFV4aM>();
        bound.physics.BrakeHandlePosReal = 4.0; // braking: a release is still to do
        bound.driver.AIControlled = false;      // only the queue
        bound.driver.wanted_acceleration = 0.0;
        bound.driver.StepControls();
        EXPECT_EQ(bound.driver.HasHint(51), filling) << pipe << " " << unlock << " " << reservoir;
        EXPECT_EQ(bound.driver.HasHint(99), actuate) << pipe << " " << unlock << " " << reservoir;
        EXPECT_EQ(bound.driver.HasHint(52), release) << pipe << " " << unlock << " " << reservoir;
    }
}

using load_exchange = control_test::control_fixture;

TEST_F(load_exchange, the_train_waits_for_the_longest_exchange_of_its_consist)
{
    auto *loco = train(2);
    auto &driver = driver_of(loco);
    driver.CheckConsist(0);
    ASSERT_EQ(driver.vehicle_count, 3);
    driver.orders[1] = driver_order::obey_train;
    driver.order_index = 1;
    driver.signal_velocity = 40.0;
    driver.wanted_velocity = 40.0;
    train_rear->ExchangeLoad = 20.f;
    train_rear->Physics->LoadSpeed = 2.f; // 10 s, no door open to speed it up
    driver.LimitVelocity();
    EXPECT_FLOAT_EQ(driver.exchange_time_left, 10.0);
    EXPECT_TRUE(driver.exchange_without_doors);
    EXPECT_DOUBLE_EQ(driver.orders_wait_time, -10.0);
    EXPECT_EQ(driver.wanted_velocity, 0.0);
    EXPECT_TRUE(driver.HasHint(92));
    // the wait runs out on the update loop's clock, then the train may go
    train_rear->ExchangeLoad = 0.f;
    driver.orders_wait_time = 0.0;
    driver.wanted_velocity = 40.0;
    driver.LimitVelocity();
    EXPECT_EQ(driver.wanted_velocity, 40.0);
    driver.UpdateHints();
    EXPECT_FALSE(driver.HasHint(92));
}

TEST_F(load_exchange, at_a_timetable_stop_the_doors_open_once_on_the_timetables_side)
{
    auto *loco = train(2);
    auto &driver = driver_of(loco);
    driver.CheckConsist(0);
    ASSERT_EQ(loco->Direction, 1);
    driver.orders[1] = driver_order::obey_train;
    driver.order_index = 1;
    driver.wanted_velocity = 40.0;
    loco->Physics->OpenCtrl = 1;
    driver.AIControlled = false; // only the queue
    driver.Timetable().stop_count = 2;
    driver.Timetable().current_stop = 1;
    driver.Timetable().rows[1].arrival_hour = 12;
    driver.at_stop_point = true;
    driver.stop_orientation = 1;
    driver.door_side_code = 1;
    driver.Flags &= ~driver_flag::departure_pending;
    driver.LimitVelocity();
    EXPECT_TRUE(driver.HasHint(hint_doors_right_open));
    EXPECT_FALSE(driver.HasHint(hint_doors_left_open));
    EXPECT_NE(driver.Flags & driver_flag::departure_pending, 0);
    // once done it is not asked again while the train stands there
    driver.RemoveHint(hint_doors_right_open);
    driver.LimitVelocity();
    EXPECT_FALSE(driver.HasHint(hint_doors_right_open));

    // a consist that turned round since the last step opens the other side
    driver.Flags &= ~driver_flag::departure_pending;
    driver.stop_orientation = -1;
    driver.LimitVelocity();
    EXPECT_EQ(driver.door_side_code, 2);
    EXPECT_TRUE(driver.HasHint(hint_doors_left_open));
    EXPECT_EQ(driver.stop_orientation, 1);

    // no doors while rolling, nor where the train does not stop
    for (bool const stop_row : {true, false}) {
        driver.hints.clear();
        driver.Flags &= ~driver_flag::departure_pending;
        driver.at_stop_point = stop_row;
        driver.Timetable().rows[1].arrival_hour = stop_row ? 12 : -1;
        if (stop_row) {
            loco->Physics->Velocity = 5.0;
            loco->Physics->SpeedKmh = 18.0;
        }
        driver.LimitVelocity();
        EXPECT_FALSE(driver.HasHint(hint_doors_left_open) || driver.HasHint(hint_doors_right_open)) << stop_row;
        loco->Physics->Velocity = 0.0;
        loco->Physics->SpeedKmh = 0.0;
    }
}

} // namespace

TEST(speed_control, a_standing_obstacle_is_a_stop_at_the_minimum_approach_distance)
{
    // 30 m behind a standing wagon at 8 km/h: the train creeps on and brakes towards it, and is told to
    // stand only within the minimum approach distance, not 65 m short of the wagon.
    for (double const obstacle : {30.0, 8.0}) {
        bound_driver bound;
        TDynamicObject wagon;
        wagon.Physics = std::make_unique<TVehiclePhysics>(0.0, "wagon", "wagon", 1);
        bound.move(8.0);
        bound.set_order(driver_order::obey_train);
        bound.driver.min_approach = 10.0;
        bound.driver.slow_down_distance = 15.0;
        bound.driver.braking_distance = 20.0;
        bound.driver.obstacle_vehicle = &wagon;
        bound.driver.obstacle_distance = static_cast<float>(obstacle);
        bound.driver.wanted_velocity = 40.0;
        bound.driver.next_velocity_distance = 1000.0;
        bound.driver.AdjustForObstacle();
        EXPECT_EQ(bound.driver.next_velocity, 0.0) << obstacle;
        EXPECT_DOUBLE_EQ(bound.driver.next_velocity_distance, obstacle);
        bound.driver.AdjustForNextVelocity(1000.0);
        EXPECT_LT(bound.driver.wanted_acceleration, 0.0) << obstacle;
        if (obstacle > bound.driver.min_approach) {
            EXPECT_GT(bound.driver.wanted_velocity, 0.0) << obstacle;
        } else {
            EXPECT_EQ(bound.driver.wanted_velocity, 0.0) << obstacle;
        }
    }
}
