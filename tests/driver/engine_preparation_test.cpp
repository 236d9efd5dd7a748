// Engine preparation: a cold demo locomotive made ready by its hints, the direction it takes and the spring brake.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver/driver_hints.h"
#include "physics/vehicle_physics.h"
#include "tests/driver/control_fixture.h"
#include "vehicle/dynamic_object.h"

namespace {

using control_test::control_fixture;

// Takes a cold locomotive to readiness by repeating PrepareEngine, which queues hints for what is
// missing, UpdateHints, which works through the queue, and half a second of simulation. The
// remaining tests change single physics or driver values and look at the answer of one call or a
// few. The order in which hints first appeared is collected in queued, since the driver's own list
// holds just those still pending.
class engine_preparation : public control_fixture {
protected:
    engine_preparation() : loco(vehicle("loco")), driver(driver_of(loco)), physics(*loco->Physics) {}

    // Decision steps of 0.5 s until ready; the hint ids in the order they were first queued.
    int prepare(int limit)
    {
        // Returns the number of the step that reported ready, or -1 at the limit. The last step
        // adds no time, so ready on step 41 means 20 s have passed; a limit of 300 allows 150 s.
        for (int steps = 1; steps <= limit; ++steps) {
            bool const ready = driver.PrepareEngine();
            // Noted before UpdateHints, because a hint it completes is gone from the list
            // afterwards.
            note_hints();
            driver.UpdateHints();
            if (ready) {
                return steps;
            }
            step(0.5);
        }
        return -1;
    }

    void note_hints()
    {
        // A hint can stay pending over many steps; only its first sighting is stored, so an index
        // in queued gives the order of first appearance.
        for (auto const &record : driver.hints) {
            if (std::find(queued.begin(), queued.end(), record.id) == queued.end()) {
                queued.push_back(record.id);
            }
        }
    }

    // Members are initialised in the order they are declared, and driver and physics are both
    // taken from loco, so loco has to stay first.
    TDynamicObject *loco;
    TAutoDriver &driver;
    TVehiclePhysics &physics;
    std::vector<int> queued;
};

TEST_F(engine_preparation, cold_electric_locomotive_becomes_ready_in_the_parts_order)
{
    // Guards the starting state: with the breaker already closed, the check for a closed one after
    // preparation would prove nothing.
    ASSERT_FALSE(physics.LineBreakerClosed);
    int const steps = prepare(300);
    ASSERT_GT(steps, 0) << "not ready within 300 decision steps";
    EXPECT_TRUE(driver.engine_ready);
    EXPECT_TRUE(physics.LineBreakerClosed);
    EXPECT_NE(physics.ReverserPos, 0);
    EXPECT_NE(driver.Flags & 0x4, 0) << "the route scan may start";

    // Of the hints that had to wait, each group comes after the one before it.
    std::vector<int> const order{hint_battery_on,      hint_cab_activate,      hint_pantographs_valve_on,
                                 hint_master_position, hint_line_breaker_close, hint_converter_on,
                                 hint_compressor_on,   hint_wait_main_reservoir};
    auto position = [this](int id) {
        // A hint that was never queued gives queued.size(). The loop below skips it and leaves
        // last as it was, so the hints on either side of it are still compared with each other.
        return static_cast<int>(std::find(queued.begin(), queued.end(), id) - queued.begin());
    };
    int last = -1;
    for (int id : order) {
        int const at = position(id);
        if (at < static_cast<int>(queued.size())) {
            EXPECT_GT(at, last) << "hint " << id;
            last = at;
        }
    }
    // Nothing of the preparation is left to do.
    driver.UpdateHints();
    for (auto const &record : driver.hints) {
        // The preparation hints are the ids up to hint_wait_warm_up; cab activation is named
        // separately. Other hints may remain once the engine is ready.
        EXPECT_FALSE(record.id <= hint_wait_warm_up || record.id == hint_cab_activate) << "hint " << record.id;
    }
}

TEST_F(engine_preparation, applied_spring_brake_stays_applied_on_the_next_step)
{
    ASSERT_GT(prepare(300), 0);
    ASSERT_TRUE(physics.SpringBrakeActive) << "applied before pulling away";
    // PrepareEngine keeps being called after readiness, so a step that switched the brake over
    // instead of checking its state would release it here.
    for (int steps = 0; steps < 3; ++steps) {
        driver.PrepareEngine();
        step(0.5);
        EXPECT_TRUE(physics.SpringBrakeActive) << "step " << steps;
    }
}

TEST_F(engine_preparation, no_compressor_counts_as_a_full_main_reservoir)
{
    ASSERT_GT(prepare(300), 0);
    // The same empty reservoir is judged twice. With a compressor speed of 0 nothing could ever
    // fill it, so it does not hold up readiness; with the speed restored the driver has to wait,
    // which also shows that readiness is worked out anew on each call.
    physics.CompressorTankPressure = 0.0;
    double const speed = physics.CompressorSpeed;
    physics.CompressorSpeed = 0.0;
    EXPECT_TRUE(driver.PrepareEngine());
    EXPECT_FALSE(driver.HasHint(hint_wait_main_reservoir));
    physics.CompressorSpeed = speed;
    EXPECT_FALSE(driver.PrepareEngine());
    EXPECT_TRUE(driver.HasHint(hint_wait_main_reservoir));
}

TEST_F(engine_preparation, missing_direction_comes_from_the_cab_or_the_motion)
{
    struct row {
        int occupied_cab;
        double velocity; // m/s
        int wanted;
        int hint;
    };
    driver.AIControlled = false; // only the hints are looked at
    // Standing, the occupied cab decides. In the last two rows the vehicle moves against its cab
    // and the motion wins: cab 1 at -5 m/s gives -1.
    for (auto const &r : {row{-1, 0.0, -1, hint_reverser_backward}, row{1, 0.0, 1, hint_reverser_forward},
                          row{1, -5.0, -1, hint_reverser_backward}, row{-1, 5.0, 1, hint_reverser_forward}}) {
        // Both are reset for each row: an old hint would satisfy HasHint, and a direction already
        // set would no longer be missing.
        driver.hints.clear();
        driver.wanted_direction = 0;
        physics.OccupiedCab = r.occupied_cab;
        physics.Velocity = r.velocity;
        // SpeedKmh carries no sign, 5 m/s either way being 18 km/h, so the direction of motion can
        // come from Velocity alone.
        physics.SpeedKmh = std::abs(r.velocity) * 3.6;
        driver.StartDirectionHints();
        EXPECT_EQ(driver.wanted_direction, r.wanted) << r.occupied_cab << " " << r.velocity;
        EXPECT_TRUE(driver.HasHint(r.hint)) << r.occupied_cab << " " << r.velocity;
    }
}

TEST_F(engine_preparation, standing_with_the_timer_running_waits)
{
    // A negative timer means the wait is still running. No simulation step follows, so it cannot
    // run out during the test.
    driver.preparation_timer = -1.0;
    EXPECT_FALSE(driver.PrepareEngine());
    EXPECT_TRUE(driver.hints.empty()) << "no hint before the wait is over";
}

} // namespace
