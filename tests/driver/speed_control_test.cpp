// Speed and brake control: order distances, the wanted acceleration's smoothing and bounds, and the
// approach to a stop.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "tests/driver/bare_driver.h"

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

} // namespace
