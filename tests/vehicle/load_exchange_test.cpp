// The load exchange at a stop: queueing, its time, the doors it opens and closes, the batches and the wake-up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/random.h"
#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "vehicle_support.h"

namespace {

// The tests queue an exchange on a coach with QueueLoadExchange and advance it with step(), which
// runs the exchange logic and then the doors by the same dt, so a door command given in one step
// has already moved the doors when the next one looks at them. Progress is read back from
// LoadAmount, the pending ExchangeLoad and ExchangeUnload, and LoadStatus, which stands at 4 once
// an exchange has ended. The closing tests also depend on the global random engine, so the order
// of seeding and stepping matters there. The last test drives the coach through the registry
// instead of step().
constexpr double dt = 0.01; // s

// The coach: MaxLoad 40, LoadSpeed 2, UnLoadSpeed 1 per second and side, LoadMinOffset 0.1.
class load_exchange : public vehicle_test::vehicle_fixture {
protected:
    // A coach of its own, standing on the line; rows of a table each take a new one.
    TDynamicObject &coach(bool reversed = false)
    {
        // The track is laid on the first call only; the later coaches of a table stand on the same
        // one.
        if (track("t1") == nullptr) {
            lay_line({"t1:2000"});
        }
        auto const name = "coach" + std::to_string(++coaches_);
        auto vehicle = vehicle_test::bare_vehicle(name);
        // The raw pointer is taken before ownership moves to the registry; the object itself stays
        // where it is, so the returned reference remains valid.
        auto *raw = vehicle.get();
        // The counter was raised just before, so the first coach stands at 50, the second at 100,
        // and no two share a place or a name.
        EXPECT_GT(init(*raw, "coach", "t1", 50.0 * coaches_, "nobody", 0.0, "", reversed), 0.0);
        simulation::vehicles().insert(std::move(vehicle), name);
        return *raw;
    }

    // The exchange step and the door motion it commands, as the vehicle update runs them.
    static void step(TDynamicObject &vehicle, double seconds = dt)
    {
        // The small margin absorbs the rounding of the repeated additions, which could otherwise
        // add a step: 0.02 s gives two steps, at t = 0 and t = 0.01.
        for (double t = 0.0; t < seconds - 1e-9; t += dt) {
            vehicle.LoadExchangeStep(dt);
            vehicle.Physics->StepDoors(dt);
        }
    }

    static void board(TDynamicObject &vehicle, float amount)
    {
        // ASSERT_TRUE leaves this helper only, not the test that called it; the test goes on with
        // the failure recorded.
        ASSERT_TRUE(vehicle.Physics->SetLoad("passengers", amount));
    }

    // The next draw of the simulation engine, without taking it.
    static double next_draw()
    {
        // The engine is copied by value, so drawing from the copy leaves the shared one where it
        // was.
        auto engine = global_settings().simulation_random_engine;
        return engine() / 4294967295.0;
    }
    // Seeds the simulation engine so that its next draw falls in [low, high).
    static void seed_next_draw(double low, double high)
    {
        for (unsigned seed = 1; seed < 10000; ++seed) {
            // The engine keeps the seed that passes, and because next_draw() works on a copy the
            // matching draw is still waiting for the code under test.
            global_settings().simulation_random_engine.seed(seed);
            if (double const c = next_draw(); c >= low && c < high) {
                return;
            }
        }
        FAIL() << "no seed gives a draw in [" << low << ", " << high << ")";
    }

    int coaches_ = 0;
};

TEST_F(load_exchange, queueing_adds_to_the_pending_amounts_and_ignores_no_sides)
{
    auto &vehicle = coach();
    vehicle.QueueLoadExchange(10, 20, 0);
    EXPECT_EQ(vehicle.ExchangeUnload, 0.f);
    EXPECT_EQ(vehicle.ExchangeLoad, 0.f);
    EXPECT_EQ(vehicle.LoadExchangeTime(), 0.f);

    // A timer that is not zero beforehand lets the last check show that queueing resets it.
    vehicle.ExchangeTimer = 0.5f;
    vehicle.QueueLoadExchange(4, 6, 1);
    vehicle.QueueLoadExchange(6, 14, 3);
    EXPECT_EQ(vehicle.ExchangeUnload, 10.f);
    EXPECT_EQ(vehicle.ExchangeLoad, 20.f);
    EXPECT_EQ(vehicle.ExchangeSides, 3);
    EXPECT_EQ(vehicle.ExchangeTimer, 0.f);
}

TEST_F(load_exchange, remaining_time_shares_the_work_between_the_open_sides)
{
    // Both sides requested share the 20 s into 10 s, also while all doors are still closed, since
    // both are expected to open. With only the left one open a single side does the work, so 20 s
    // remain. With sides 1 an open right door does not help.
    struct row {
        int sides;
        bool left_open;
        bool right_open;
        float seconds;
    };
    // 10 to unload at 1/s and 20 to load at 2/s: 20 s of one side's work
    for (row const r : {row{3, true, true, 10.f}, row{3, false, false, 10.f}, row{1, false, false, 20.f},
                        row{1, true, true, 20.f}, row{3, true, false, 20.f}}) {
        SCOPED_TRACE(testing::Message() << r.sides << r.left_open << r.right_open);
        // The time needs only the speeds, the door states and the queued amounts, so a vehicle
        // without a track or a registry entry is enough.
        TDynamicObject vehicle;
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "coach", "coach", 0);
        vehicle.Physics->LoadSpeed = 2.f;
        vehicle.Physics->UnLoadSpeed = 1.f;
        vehicle.Physics->Doors[1].IsOpen = r.left_open;
        vehicle.Physics->Doors[0].IsOpen = r.right_open;
        vehicle.QueueLoadExchange(10, 20, r.sides);
        EXPECT_FLOAT_EQ(vehicle.LoadExchangeTime(), r.seconds);
    }
}

TEST_F(load_exchange, a_zero_speed_adds_no_time_and_its_amount_is_dropped)
{
    auto &vehicle = coach();
    vehicle.Physics->LoadSpeed = 0.f;
    board(vehicle, 5.f);
    vehicle.QueueLoadExchange(2, 20, 3);
    // 2 to unload at 1/s, shared by two sides, takes 1 s; dividing the 20 to load by a speed of
    // zero must not enter the sum.
    EXPECT_FLOAT_EQ(vehicle.LoadExchangeTime(), 1.f) << "only the unloading counts";
    step(vehicle, 4.0);
    EXPECT_EQ(vehicle.ExchangeLoad, 0.f);
    EXPECT_EQ(vehicle.LoadExchangeTime(), 0.f);
    EXPECT_FLOAT_EQ(vehicle.Physics->LoadAmount, 3.f);
    EXPECT_EQ(vehicle.Physics->LoadStatus, 4) << "the exchange ended instead of waiting forever";
}

TEST_F(load_exchange, the_side_bits_open_the_doors_of_the_travel_frame)
{
    struct row {
        bool reversed;
        int sides;
        int door; // the door record commanded open
    };
    // Bit 1 means door 1 and bit 2 door 0 for a coach facing forward; a reversed coach swaps them,
    // so the bits keep their meaning along the line.
    for (row const r : {row{false, 1, 1}, row{false, 2, 0}, row{true, 1, 0}, row{true, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << r.reversed << " sides " << r.sides);
        auto &vehicle = coach(r.reversed);
        ASSERT_EQ(vehicle.Direction, r.reversed ? 0 : 1);
        vehicle.QueueLoadExchange(0, 4, r.sides);
        // One exchange step without StepDoors is enough, because only the command is checked and
        // not the door's position.
        vehicle.LoadExchangeStep(dt);
        EXPECT_TRUE(vehicle.Physics->Doors[r.door].LocalOpen);
        EXPECT_FALSE(vehicle.Physics->Doors[1 - r.door].LocalOpen);
    }
}

TEST_F(load_exchange, unloads_then_loads_in_batches_per_second_of_open_doors)
{
    auto &vehicle = coach();
    board(vehicle, 12.f);
    vehicle.QueueLoadExchange(10, 20, 3);
    // A negative value means that both doors have not yet been seen open.
    double opened = -1.0;
    double t = 0.0;
    float previous = vehicle.Physics->LoadAmount;
    bool unloaded = false;
    double time_left = 0.0;
    // The limit of 60 s turns an exchange that never ends into a failed assertion instead of an
    // endless loop.
    while (vehicle.Physics->LoadStatus != 4 && t < 60.0) {
        step(vehicle);
        t += dt;
        if (opened < 0.0 && vehicle.ExchangeDoorCount() == 2.f) {
            opened = t;
            // Taken once both doors are open: 10/1 + 20/2 = 20 s of work, shared by two sides,
            // leaves 10 s. The batches agree: five of 2 bring 12 down to 2, then five of 4 bring
            // it up to 22.
            time_left = vehicle.LoadExchangeTime();
        }
        float const amount = vehicle.Physics->LoadAmount;
        if (amount != previous) {
            // two sides: each batch is twice the speed
            EXPECT_FLOAT_EQ(std::abs(amount - previous), amount < previous ? 2.f : 4.f) << t;
            if (vehicle.Physics->LoadStatus != 4) { // the last batch ends the exchange in its call
                EXPECT_EQ(vehicle.Physics->LoadStatus, amount < previous ? 1 : 2);
            }
            if (amount > previous) {
                // Set at the first rise of the load; a fall after that means unloading resumed
                // after loading had begun.
                unloaded = true;
            } else {
                EXPECT_FALSE(unloaded) << "unloading comes first";
            }
            previous = amount;
        }
    }
    ASSERT_EQ(vehicle.Physics->LoadStatus, 4);
    EXPECT_FLOAT_EQ(vehicle.Physics->LoadAmount, 22.f);
    ASSERT_GT(opened, 0.0);
    EXPECT_NEAR(t - opened, time_left, 1.0);
    EXPECT_GT(vehicle.Physics->TotalMass, vehicle.Physics->M + vehicle.Physics->Mred) << "the mass follows the load";
}

TEST_F(load_exchange, loading_stops_at_the_maximum_and_a_larger_load_is_cut_first)
{
    auto &vehicle = coach();
    board(vehicle, 35.f);
    vehicle.QueueLoadExchange(0, 20, 1);
    // Two steps are too short for a batch, so the cut from 20 to 5 (40 - 35) comes from the limit
    // and not from passengers already taken in.
    step(vehicle, 0.02);
    EXPECT_FLOAT_EQ(vehicle.ExchangeLoad, 5.f);
    step(vehicle, 10.0);
    EXPECT_FLOAT_EQ(vehicle.Physics->LoadAmount, 40.f);
    EXPECT_EQ(vehicle.Physics->LoadStatus, 4);
}

TEST_F(load_exchange, leaving_drops_the_rest_and_closes_the_doors_at_once)
{
    auto &vehicle = coach();
    vehicle.Physics->CloseCtrl = 4; // a draw could otherwise leave them open
    vehicle.QueueLoadExchange(0, 20, 3);
    // Long enough for the doors to open and a first batch, but too short for all 20, which need
    // five batches of 4; something is left to drop.
    step(vehicle, 3.0);
    ASSERT_GT(vehicle.Physics->LoadAmount, 0.f);
    ASSERT_TRUE(vehicle.Physics->Doors[0].IsOpen);
    global_settings().simulation_random_engine.seed(5489u);
    auto const draw_before = next_draw();

    // The coach is given a speed directly; the next exchange step takes this as leaving.
    vehicle.Physics->SpeedKmh = 2.5;
    vehicle.LoadExchangeStep(dt);
    EXPECT_EQ(vehicle.ExchangeLoad, 0.f);
    EXPECT_EQ(vehicle.Physics->LoadStatus, 4);
    EXPECT_TRUE(vehicle.Physics->Doors[0].LocalClose);
    EXPECT_TRUE(vehicle.Physics->Doors[1].LocalClose);
    EXPECT_EQ(next_draw(), draw_before) << "no draw when leaving";
}

TEST_F(load_exchange, closing_the_doors_at_a_stop_takes_one_draw)
{
    struct row {
        int close_ctrl;
        double low, high; // the draw
        bool closes;
    };
    // The rows stand on both sides of 0.75 for CloseCtrl 0 and of 0.5 for CloseCtrl 4; with
    // CloseCtrl 1 even a very low draw leaves the doors open.
    for (row const r : {row{0, 0.5, 0.75, true}, row{0, 0.75, 1.0, false}, row{4, 0.25, 0.5, true},
                        row{4, 0.5, 0.75, false}, row{1, 0.0, 0.1, false}}) {
        SCOPED_TRACE(testing::Message() << "CloseCtrl " << r.close_ctrl << " draw " << r.low);
        auto &vehicle = coach();
        vehicle.Physics->CloseCtrl = r.close_ctrl;
        vehicle.QueueLoadExchange(0, 2, 1);
        while (vehicle.ExchangeDoorCount() == 0.f) {
            step(vehicle);
        }
        // Seeded only after the door has opened, so that the draw at the end of the exchange is
        // the next one taken from the shared engine.
        seed_next_draw(r.low, r.high);
        step(vehicle, 1.5);
        ASSERT_EQ(vehicle.Physics->LoadStatus, 4);
        EXPECT_EQ(vehicle.Physics->Doors[1].LocalClose, r.closes);
        // The command alone does not shut the door; these 3 s let it run its course before IsOpen
        // is read.
        step(vehicle, 3.0);
        EXPECT_EQ(vehicle.Physics->Doors[1].IsOpen, !r.closes) << "a failed draw leaves them to the crew";
    }
}

TEST_F(load_exchange, emptying_the_vehicle_clears_its_load_type_and_lifts_the_body)
{
    auto &vehicle = coach();
    board(vehicle, 3.f);
    vehicle.LoadExchangeStep(dt);
    // The sag shrinks with the share of MaxLoad taken: 0.1 * (1 - 3/40) = 0.0925. The step updates
    // it although nothing is queued.
    EXPECT_NEAR(vehicle.LoadSag, 0.1f * (1.f - 3.f / 40.f), 1e-6);
    vehicle.QueueLoadExchange(3, 0, 3);
    step(vehicle, 5.0);
    EXPECT_EQ(vehicle.Physics->LoadAmount, 0.f);
    EXPECT_EQ(vehicle.Physics->LoadName, "");
    EXPECT_FLOAT_EQ(vehicle.LoadSag, 0.1f);
}

TEST_F(load_exchange, a_queued_exchange_wakes_a_sleeping_car_and_keeps_it_awake)
{
    auto &vehicle = coach();
    auto &physics = *vehicle.Physics;
    // An idle time this long makes the next EvaluateForces put the standing coach to sleep.
    physics.IdleTime = 10.0;
    physics.EvaluateForces(dt);
    ASSERT_FALSE(physics.Awake);

    vehicle.QueueLoadExchange(0, 30, 3);
    EXPECT_TRUE(physics.Awake);
    double t = 0.0;
    while (physics.LoadStatus != 4 && t < 60.0) {
        // Sleep is decided in this call, so it runs before every exchange step to show that a
        // pending exchange holds the coach awake.
        physics.EvaluateForces(dt);
        ASSERT_TRUE(physics.Awake) << t;
        step(vehicle);
        t += dt;
    }
    EXPECT_GT(t, 5.0) << "longer than the sleep delay";
    EXPECT_FLOAT_EQ(physics.LoadAmount, 30.f);
}

TEST_F(load_exchange, a_sleeping_coach_boards_through_the_registry_step)
{
    auto &vehicle = coach();
    auto const run = [](double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 0.02) {
            // Two sub-steps of 0.01 s make one registry step of 0.02 s, the amount the loop
            // counts.
            simulation::vehicles().update(0.01, 2);
        }
    };
    // Here the registry itself has to put the coach to sleep; no idle time is set by hand.
    run(10.0);
    ASSERT_FALSE(vehicle.Physics->Awake);

    vehicle.QueueLoadExchange(0, 10, 3);
    double t = 0.0;
    while (vehicle.Physics->LoadAmount < 10.f && t < 30.0) {
        run(0.02);
        t += 0.02;
        ASSERT_TRUE(vehicle.Physics->Awake) << t;
    }
    EXPECT_FLOAT_EQ(vehicle.Physics->LoadAmount, 10.f);
    EXPECT_EQ(vehicle.LoadExchangeTime(), 0.f);
}

} // namespace
