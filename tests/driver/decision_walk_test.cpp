// The decision walk over hand-made track records: the velocity wanted now, the next one and the acceleration.
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "physics/vehicle_physics.h"
#include "route_scan_support.h"
#include "scene/track.h"

namespace {

using driver_test::trace_fixture;

constexpr double comfortable = 0.5;

class decision_walk : public trace_fixture {
protected:
    void SetUp() override
    {
        auto &d = place({{"loco", "core_loco"}, {"wagon", "core_wagon"}}, "a1", 50.0);
        // the blend takes the driver's braking deceleration, not the brake control's aim
        d.BrakeDeceleration = -0.5;
        d.deceleration_limit = -0.2;
        speed(72.0);
    }
    void speed(double kmh) { driver->Mover->SpeedKmh = kmh; }
    // An active record of plain track a2 (200 m long).
    TSpeedRecord &add(double distance, double velocity, std::uint32_t extra = 0)
    {
        driver->TableAddNew();
        auto &r = driver->SpeedTable.back();
        r.SetFromTrack(track("a2"), distance, speed_flag::active | extra);
        r.Velocity = velocity;
        return r;
    }
    struct outputs {
        double velocity = 100.0;
        double distance = 5000.0;
        double next = -1.0;
        double acceleration = comfortable;
        int state = 0;
    };
    outputs walk()
    {
        outputs o;
        o.state = driver->TableScan(o.velocity, o.distance, o.next, o.acceleration);
        return o;
    }
};

TEST_F(decision_walk, no_records_leave_the_outputs)
{
    driver->stop_distance = 1.0;
    auto const o = walk();
    EXPECT_EQ(o.state, 0);
    EXPECT_EQ(o.velocity, 100.0);
    EXPECT_EQ(o.distance, 5000.0);
    EXPECT_EQ(o.next, -1.0);
    EXPECT_EQ(o.acceleration, comfortable);
    EXPECT_EQ(driver->stop_distance, 10000.0);
}

TEST_F(decision_walk, a_lower_velocity_ahead_wins_with_its_deceleration)
{
    add(300.0, 36.0);
    auto const o = walk();
    EXPECT_NEAR(o.acceleration, -0.5, 1e-9);
    EXPECT_EQ(o.next, 36.0);
    EXPECT_EQ(o.distance, 300.0);
    EXPECT_EQ(o.velocity, 100.0);
    EXPECT_EQ(driver->stop_distance, 300.0);
}

TEST_F(decision_walk, blending_near_and_far)
{
    struct blend_case {
        double distance;
        double velocity;
        double acceleration; // NaN: the required one, below comfortable
        double next;
    };
    // blend distance of 0 from 72 km/h with -0.5 m/s^2: 1.2 * 72^2 / (25.92 * 0.5) = 480 m
    for (auto const &c : {blend_case{1000.0, 0.0, comfortable, 0.0}, // beyond twice the blend distance
                          blend_case{50.0, 100.0, comfortable, 100.0}, // above the speed: never lower
                          blend_case{480.0, 0.0, -5184.0 / (25.92 * 480.0), 0.0},
                          // halfway between the blend distance and twice it: half of each
                          blend_case{720.0, 0.0, 0.5 * (-5184.0 / (25.92 * 720.0) + comfortable), 0.0}}) {
        driver->TableClear();
        add(c.distance, c.velocity);
        auto const o = walk();
        EXPECT_NEAR(o.acceleration, c.acceleration, 1e-9) << c.distance << " " << c.velocity;
        EXPECT_EQ(o.next, c.next) << c.distance;
    }
}

TEST_F(decision_walk, a_rail_end_stops_the_train_at_the_track_end)
{
    // 60 km/h from 100 m is weaker than stopping at the end, 300 m on
    add(100.0, 60.0, speed_flag::track_end);
    auto const o = walk();
    EXPECT_EQ(o.next, 0.0);
    EXPECT_NEAR(o.distance, 300.0, 1e-9);
    EXPECT_NEAR(o.acceleration, -5184.0 / (25.92 * 300.0), 1e-9);

    driver->Mover->Category = 2; // a road vehicle keeps the record's own result
    auto const road = walk();
    EXPECT_EQ(road.next, 60.0);
    EXPECT_EQ(road.distance, 100.0);
}

TEST_F(decision_walk, the_first_winning_stop_ends_the_walk)
{
    add(1000.0, 0.0);
    add(900.0, 10.0); // nearer and lower, but after the stop in the table
    auto const o = walk();
    EXPECT_EQ(o.next, 0.0);
    EXPECT_EQ(o.distance, 1000.0);
}

TEST_F(decision_walk, records_under_the_train_and_limits_in_force_lower_the_velocity_now)
{
    add(-100.0, 40.0); // the train still stands on a2 (to 100 m ahead)
    auto o = walk();
    EXPECT_EQ(o.velocity, 40.0);
    EXPECT_EQ(o.next, -1.0) << "no part in the choice";

    driver->TableClear();
    add(-300.0, 80.0); // left behind and not slower than the train: nothing
    EXPECT_EQ(walk().next, -1.0);

    struct in_force_case {
        double section;
        double road;
        double signal;
        double expected;
    };
    for (auto const &c : {in_force_case{50.0, -1.0, 30.0, 30.0}, in_force_case{-1.0, 20.0, -1.0, 20.0},
                          in_force_case{-1.0, -1.0, -1.0, 100.0}, in_force_case{0.0, 60.0, -1.0, 0.0}}) {
        driver->section_velocity = c.section;
        driver->road_velocity = c.road;
        driver->passed_signal_velocity = c.signal;
        EXPECT_EQ(walk().velocity, c.expected) << c.section << ' ' << c.road << ' ' << c.signal;
    }
}

TEST_F(decision_walk, a_switch_ahead_or_under_the_train_sets_its_flag)
{
    for (auto const &[distance, flagged] : {std::pair{50.0, true}, std::pair{-220.0, true}, std::pair{-240.0, false}}) {
        driver->TableClear();
        add(distance, -1.0, speed_flag::not_plain); // 200 m piece, 30.5 m consist
        walk();
        EXPECT_EQ((driver->Flags & 0x4000) != 0, flagged) << distance;
    }
}

TEST_F(decision_walk, standing_trains_divide_by_no_zero)
{
    speed(0.0);
    add(0.0, 0.0);
    add(0.05, 30.0);
    auto const o = walk();
    EXPECT_TRUE(std::isfinite(o.acceleration));
    EXPECT_EQ(o.velocity, 0.0) << "the stop at the front is under the train";
}

} // namespace
