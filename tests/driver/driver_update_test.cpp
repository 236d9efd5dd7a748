// The update loop: its gates and clocks, the braking distance and scan range, the consist sample's
// table lookup, and switching automatic driving on and off.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/application.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "core/settings.h"
#include "driver/driver_hints.h"
#include "physics/physics_types.h"
#include "tests/driver/bare_driver.h"
#include "tests/driver/control_fixture.h"
#include "tests/driver/driver_fixture.h"
#include "vehicle/dynamic_object.h"

namespace {

// The driving mode's ready flag for the life of a test.
struct started_simulation {
    bool const before = simulation_started;
    started_simulation() { simulation_started = true; }
    ~started_simulation() { simulation_started = before; }
};

// A watching driver bound to a bare physics record, its consist checked.
struct bound_driver : driver_test::bare_driver {
    bound_driver() : bare_driver(false, true) {}
    // A decision step leaves its braking distance, which is never 0.
    bool decided()
    {
        bool const made = driver.braking_distance > 0.0;
        driver.braking_distance = 0.0;
        return made;
    }
};

TEST(driver_update, nothing_runs_before_the_consist_is_checked_and_the_simulation_is_ready)
{
    for (bool const checked : {false, true}) {
        for (bool const ready : {false, true}) {
            if (checked && ready) {
                continue;
            }
            bool const before = simulation_started;
            simulation_started = ready;
            TAutoDriver driver{false, nullptr, checked};
            driver.Update(5.0);
            simulation_started = before;
            EXPECT_EQ(driver.run_time, 0.0) << checked << ready;
            EXPECT_EQ(driver.reaction_clock, 0.0) << checked << ready;
        }
    }
}

TEST(driver_update, a_long_reaction_time_still_decides_every_two_seconds)
{
    started_simulation started;
    bound_driver bound;
    bound.driver.reaction_time = 3.0;
    for (int step = 0; step < 19; ++step) {
        bound.driver.Update(0.1);
    }
    EXPECT_FALSE(bound.decided());
    bound.driver.Update(0.11);
    EXPECT_TRUE(bound.decided());
    // the gate subtracts its time, and a long step still takes one decision
    EXPECT_NEAR(bound.driver.reaction_clock, 0.01, 1e-9);
    bound.driver.reaction_time = 3.0;
    bound.driver.Update(7.0);
    EXPECT_TRUE(bound.decided());
    EXPECT_NEAR(bound.driver.reaction_clock, 5.01, 1e-9);
}

TEST(driver_update, the_standing_clock_counts_only_under_a_driving_order)
{
    struct row {
        int order;
        double speed;
        double expected;
    };
    for (auto const &[order, speed, expected] : std::vector<row>{{driver_order::obey_train, 0.0, 1.0},
                                                                 {driver_order::shunt, 0.04, 1.0},
                                                                 {driver_order::wait_for_orders, 0.0, 0.0},
                                                                 {driver_order::obey_train, 5.0, 0.0}}) {
        started_simulation started;
        bound_driver bound;
        if (order != driver_order::wait_for_orders) {
            bound.set_order(order);
        }
        bound.move(speed);
        for (int step = 0; step < 10; ++step) {
            bound.driver.Update(0.1);
        }
        EXPECT_NEAR(bound.driver.standing_clock, expected, 1e-9) << order << " " << speed;
    }
}

TEST(driver_update, braking_distance_and_scan_range_of_a_heavy_train)
{
    bound_driver bound;
    bound.move(60.0);
    bound.driver.consist_mass = 1200000.0;
    bound.driver.brake_gain = 0.06;
    bound.driver.BrakeDeceleration = 0.0; // no braking deceleration known: the coefficient rule
    bound.driver.measure_braking_distance();
    EXPECT_NEAR(bound.driver.braking_distance, 720.0, 1e-9);
    EXPECT_NEAR(bound.driver.scan_range, 1120.0, 1e-9);
    // standing, the scan reaches 30 start distances, at least 750 m
    bound.move(0.0);
    bound.driver.measure_braking_distance();
    EXPECT_NEAR(bound.driver.scan_range, 30.0 * bound.driver.brake_start_offset, 1e-9);
    bound.driver.brake_start_offset = 3.0;
    bound.driver.measure_braking_distance();
    EXPECT_EQ(bound.driver.scan_range, 750.0);
    // a known braking deceleration gives the physical distance: v^2 / (2 * 3.6^2 * -a)
    bound.move(60.0);
    bound.driver.consist_mass = 100000.0;
    bound.driver.BrakeDeceleration = -0.5;
    bound.driver.measure_braking_distance();
    EXPECT_NEAR(bound.driver.braking_distance, 3600.0 / 25.92 / 0.5, 1e-9);
}

TEST(driver_update, the_acceleration_tables_are_read_within_their_twenty_entries)
{
    bound_driver bound;
    for (std::size_t i = 0; i < 20; ++i) {
        bound.driver.brake_force_table_low[i] = 0.01 * static_cast<double>(i + 1);
        bound.driver.brake_force_table_high[i] = 1.0 + 0.01 * static_cast<double>(i + 1);
    }
    struct row {
        double speed;
        double vmax;
        double low;
    };
    for (auto const &[speed, vmax, low] : std::vector<row>{{120.0, 120.0, 0.20}, // the top step, entry 19
                                                           {200.0, 120.0, 0.20},
                                                           {0.0, 120.0, 0.01},
                                                           {66.0, 120.0, 0.11},
                                                           {50.0, 0.0, 0.01}}) {
        bound.physics.Vmax = vmax;
        bound.move(speed);
        bound.driver.SampleConsist();
        EXPECT_NEAR(bound.driver.brake_threshold, low, 1e-12) << speed << " " << vmax;
        EXPECT_NEAR(bound.driver.brake_delay, low + 1.0, 1e-12) << speed << " " << vmax;
    }
}

TEST(driver_update, switching_ai_off_on_a_released_vehicle)
{
    TAutoDriver driver{true, nullptr, false};
    driver.vehicle_state = 4;
    driver.SetAIControl(false, false);
    EXPECT_FALSE(driver.AIControlled);
    EXPECT_EQ(driver.vehicle_state, 0);
    EXPECT_EQ(driver.Flags & driver_flag::primary, 0); // no consist check
    // with force the consist is checked again (an empty one ends checked)
    driver.SetAIControl(false, true);
    EXPECT_NE(driver.Flags & driver_flag::primary, 0);
}

TEST(driver_update, compartment_lights_follow_the_daylight_with_a_band)
{
    struct row {
        bool lit;
        float daylight;
        int hint; // -1: none
    };
    float const saved = global_settings().light_level;
    for (auto const &[lit, daylight, hint] : std::vector<row>{
             {false, 0.3f, 75}, {false, 0.37f, -1}, {true, 0.37f, -1}, {true, 0.5f, 76}, {true, 0.3f, -1}}) {
        bound_driver bound;
        bound.driver.PowerMover = &bound.physics;
        bound.physics.CompartmentLightsStart = 1; // switched from the cab
        bound.physics.CompartmentLightsOn = lit;
        global_settings().light_level = daylight;
        bound.driver.light_factor_mean = 1.0;
        bound.driver.UpdateCompartmentLights();
        EXPECT_EQ(bound.driver.HasHint(75), hint == 75) << lit << " " << daylight;
        EXPECT_EQ(bound.driver.HasHint(76), hint == 76) << lit << " " << daylight;
    }
    global_settings().light_level = saved;
}

// A watching driver of a unit with two pantographs, both down, its tank full: the pantograph
// step's hints stay queued, so each shows what the step asks for.
struct pantograph_unit : bound_driver {
    pantograph_unit()
    {
        physics.EnginePowerSource.SourceType = power_source_kind::current_collector;
        physics.EnginePowerSource.CollectorParameters.CollectorsNo = 2;
        physics.PantographPressure = 5.0;
        driver.PowerMover = driver.UnitMover = &physics;
    }
    void up(bool a, bool b)
    {
        physics.Pantographs[0].Raised = a;
        physics.Pantographs[1].Raised = b;
    }
    // The pantograph hints asked for, in id order.
    std::vector<int> asked() const
    {
        std::vector<int> ids;
        for (int id : {hint_pantograph_valve_primary, hint_pantograph_a_up, hint_pantograph_a_down,
                       hint_pantograph_b_up, hint_pantograph_b_down, hint_master_neutral}) {
            if (driver.HasHint(id)) {
                ids.push_back(id);
            }
        }
        return ids;
    }
};

TEST(driver_update, pantographs_follow_the_driving_direction_the_speed_and_the_section)
{
    struct row {
        double speed;
        int direction;
        bool a_up, b_up;
        double section; // the second overhead value: above 0 the section asks for the pantographs down
        double timer;
        std::vector<int> hints;
    };
    for (auto const &r : std::vector<row>{
             // starting forward: both are raised, the leading one wanted only up to 5 km/h
             {3.0, 1, false, false, -1.0, 0.0, {hint_pantograph_a_up, hint_pantograph_b_up}},
             {30.0, 1, false, false, -1.0, 0.0, {hint_pantograph_b_up}},
             {30.0, -1, false, false, -1.0, 0.0, {hint_pantograph_a_up}},
             // not before the wait after a loss of air has run out
             {30.0, 1, false, false, -1.0, -0.5, {}},
             // at speed the leading one of two comes down; the only one up stays
             {100.0, 1, true, true, -1.0, 0.0, {hint_pantograph_a_down}},
             {100.0, -1, true, true, -1.0, 0.0, {hint_pantograph_b_down}},
             {100.0, 1, true, false, -1.0, 0.0, {hint_pantograph_b_up}},
             {50.0, 1, true, true, -1.0, 0.0, {}},
             // a section that asks for it: power off and both down, nothing raised
             {30.0, 1, true, true, 1.0, 0.0, {hint_pantograph_a_down, hint_pantograph_b_down, hint_master_neutral}},
         }) {
        pantograph_unit unit;
        unit.move(r.speed);
        unit.driver.TravelDirection = r.direction;
        unit.up(r.a_up, r.b_up);
        unit.driver.overhead_values[1] = r.section;
        unit.driver.pantograph_timer = r.timer;
        unit.physics.MainCtrlPos = 2; // power on: a call for the controller to neutral shows
        unit.driver.UpdatePantographs();
        EXPECT_EQ(unit.asked(), r.hints) << r.speed << " km/h, direction " << r.direction << ", up " << r.a_up
                                         << r.b_up << ", section " << r.section << ", timer " << r.timer;
    }
}

TEST(driver_update, a_long_stand_without_power_raises_the_leading_pantograph)
{
    struct row {
        double standing;
        int direction;
        int controller;
        std::vector<int> hints;
    };
    for (auto const &r : std::vector<row>{{50.0, 1, 0, {hint_pantograph_a_up}},
                                          {50.0, -1, 0, {hint_pantograph_b_up}},
                                          {40.0, 1, 0, {}},
                                          {50.0, 1, 1, {}}}) {
        pantograph_unit unit;
        unit.driver.TravelDirection = r.direction;
        unit.driver.standing_clock = r.standing;
        unit.physics.MainCtrlPos = r.controller;
        unit.driver.UpdatePantographs();
        EXPECT_EQ(unit.asked(), r.hints) << r.standing << " s, direction " << r.direction << ", controller "
                                         << r.controller;
    }
}

TEST(driver_update, a_falling_pantograph_tank_sets_a_random_wait_before_the_next_raise)
{
    pantograph_unit unit;
    unit.driver.pantograph_timer = 2.0;
    unit.driver.UpdatePantographs(); // the first sample is the mean
    EXPECT_EQ(unit.driver.pantograph_pressure_mean, 5.0);
    unit.physics.PantographPressure = 0.0;
    unit.driver.UpdatePantographs(); // a running mean: one low sample leaves it above the minimum
    EXPECT_NEAR(unit.driver.pantograph_pressure_mean, 4.5, 1e-12);
    EXPECT_EQ(unit.driver.pantograph_timer, 2.0);
    for (int step = 0; step < 3 && unit.driver.pantograph_timer == 2.0; ++step) {
        unit.driver.UpdatePantographs();
    }
    EXPECT_LT(unit.driver.pantograph_pressure_mean, 3.5);
    EXPECT_LE(unit.driver.pantograph_timer, -2.0);
    EXPECT_GE(unit.driver.pantograph_timer, -12.0);
    // a wait under way is not drawn again, however low the tank
    double const wait = unit.driver.pantograph_timer;
    unit.driver.UpdatePantographs();
    EXPECT_EQ(unit.driver.pantograph_timer, wait);
    // the update's clocks run the wait out
    started_simulation started;
    unit.driver.Update(-wait);
    EXPECT_NEAR(unit.driver.pantograph_timer, 0.0, 1e-12);
}

// A diesel railcar standing on a level line, driven by its own driver.
class consist_sample : public driver_test::driver_fixture {
protected:
    consist_sample()
    {
        lay_line({"a:500"});
        railcar = vehicle("railcar", "control_diesel", "a", 300.0, "headdriver");
        driver_of(railcar).BindVehicles();
    }
    TDynamicObject *railcar = nullptr;
};

TEST_F(consist_sample, an_open_line_breaker_anywhere_in_the_consist_drops_engine_ready)
{
    auto &driver = driver_of(railcar);
    driver.CheckConsist(0);
    driver.engine_ready = true;
    railcar->Physics->LineBreakerClosed = false;
    driver.SampleConsist();
    EXPECT_TRUE(driver.main_switch_off);
    EXPECT_FALSE(driver.engine_ready);
    // the bytes start afresh each sample: a closed breaker keeps readiness
    railcar->Physics->LineBreakerClosed = true;
    driver.engine_ready = true;
    driver.SampleConsist();
    EXPECT_FALSE(driver.main_switch_off);
    EXPECT_TRUE(driver.engine_ready);
}

TEST_F(consist_sample, a_standing_diesel_holds_its_train_only_above_idle)
{
    auto &driver = driver_of(railcar);
    driver.CheckConsist(0);
    auto &physics = *railcar->Physics;
    ASSERT_GT(physics.nmin, 0.0);
    physics.EngineSpeed = 0.5 * physics.nmin; // still starting
    EXPECT_FALSE(driver.DieselEnginesAboveIdle());
    physics.EngineSpeed = physics.nmin;
    EXPECT_TRUE(driver.DieselEnginesAboveIdle());
    physics.EngineSpeed = 0.0; // a stopped engine is not asked
    EXPECT_TRUE(driver.DieselEnginesAboveIdle());
}

using door_closing = control_test::control_fixture;

TEST_F(door_closing, open_doors_close_once_moving_or_when_a_person_applies_power)
{
    struct row {
        bool ai;
        double speed;
        int controller;
        bool closes;
    };
    for (auto const &[ai, speed, controller, closes] : std::vector<row>{
             {false, 0.0, 1, true}, {false, 0.0, 0, false}, {true, 0.0, 1, false}, {true, 5.0, 0, true}}) {
        auto *loco = vehicle("loco" + std::to_string(ai) + std::to_string(controller) + std::to_string(int(speed)));
        auto &driver = driver_of(loco);
        auto &physics = *loco->Physics;
        driver.AIControlled = ai;
        driver.FirstVehicle = loco;
        physics.Doors[0].IsOpen = true;
        driver.doors_open[0] = true;
        physics.MainCtrlPos = controller;
        physics.SpeedKmh = speed;
        driver.door_timer = 0.0;
        driver.CloseDoorsWhenMoving();
        // a closing restarts the door timer at -2 s or less
        EXPECT_EQ(driver.door_timer <= -2.0, closes) << ai << " " << speed << " " << controller;
    }
}

} // namespace
