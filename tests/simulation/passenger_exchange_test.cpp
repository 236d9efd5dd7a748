// The passenger exchange at a stop: the counts by kind of stop, the vehicles passed over, the walk along the consist.
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "driver/timetable.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "simulation/passenger_exchange.h"
#include "simulation/vehicle_registry.h"
#include "tests/simulation/scenery_reader_support.h"
#include "tests/support/hand_coupling.h"
#include "vehicle/dynamic_object.h"

namespace {

// Passed as the last argument of each exchange in these tests; with it the time halves, so 37
// leaving at 1 per second take 18.5 seconds.
constexpr int both_sides = 3;
// Put into Physics->Damage. A coach carrying it empties completely and takes nobody, at the first
// stop as well as in the middle.
constexpr int destroyed = 0x80;
constexpr int hooked_and_piped = coupling::mechanical | coupling::pneumatic;

// Bare vehicles coupled by hand: UnLoadSpeed 1 and LoadSpeed 2 per second, doors closed.
class passenger_exchange_test : public ::testing::Test {
protected:
    // The fixed seed makes each run draw the same numbers. saved_engine_ is initialised when the
    // fixture is constructed, before SetUp, so it holds the state from before this reseeding.
    void SetUp() override { engine() = std::mt19937{20270101u}; }
    void TearDown() override { engine() = saved_engine_; }

    // Gives the one engine held in the global settings, by reference. Tests that predict draws
    // store it with plain auto, which copies it, so advancing the prediction leaves the real
    // engine where it was.
    static std::mt19937 &engine() { return global_settings().simulation_random_engine; }

    TDynamicObject &vehicle(std::string const &name, float capacity, std::string const &load = "passengers",
                            float amount = 0.f)
    {
        // The fixture owns the vehicle through a unique_ptr, so the returned reference stays valid
        // when owned_ grows and moves its elements.
        auto &made = *owned_.emplace_back(std::make_unique<TDynamicObject>());
        made.Name = name;
        made.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 0);
        auto &physics = *made.Physics;
        physics.MaxLoad = capacity;
        // Each vehicle gets the same list, so the tests tell vehicles apart by capacity and by the
        // load on board.
        physics.LoadAccepted = {{"passengers"}, {"coal"}};
        physics.LoadName = load;
        physics.LoadAmount = amount;
        physics.LoadSpeed = 2.f;
        physics.UnLoadSpeed = 1.f;
        return made;
    }
    // With 100 places a draw has the range 0.15 x 100 x 2 = 30, or 15 at a short stop, which are
    // the figures in the table of stops.
    TDynamicObject &coach(std::string const &name, float amount = 0.f)
    {
        return vehicle(name, 100.f, "passengers", amount);
    }

    // In order along the train, none turned: each one's end 0 to the next one's end 1.
    static void chain(std::vector<TDynamicObject *> const &vehicles)
    {
        // Starts at the second vehicle and couples it to the one before, so a list of one or none
        // couples nothing.
        for (std::size_t i = 1; i < vehicles.size(); ++i) {
            test_support::couple_by_hand(*vehicles[i - 1], 0, *vehicles[i], 1, hooked_and_piped);
        }
    }

    // Rows are counted from 1, so with the default count of 4, index 1 is the first stop and 4 the
    // last. Only the current row is filled in; the index must be a valid row.
    static TTimetable stops(int index, int count = 4, std::string const &station = "Wola",
                            std::string const &track_data = "1")
    {
        TTimetable timetable{"train"};
        timetable.stop_count = count;
        timetable.current_stop = index;
        timetable.rows[static_cast<std::size_t>(index)].station_name = station;
        timetable.rows[static_cast<std::size_t>(index)].track_data = track_data;
        return timetable;
    }

    static float exchange(TDynamicObject &first, TTimetable const &timetable)
    {
        return simulation::exchange_passengers(&first, timetable, both_sides);
    }

private:
    std::mt19937 saved_engine_ = global_settings().simulation_random_engine;
    std::vector<std::unique_ptr<TDynamicObject>> owned_;
};

// How many get off: nobody, the whole load cut to a whole number, or a random number limited by
// those aboard.
enum class leave { none, all, drawn };
// A doubled count takes one draw and multiplies its result by two; it does not draw twice.
enum class board { none, drawn, doubled };

// Each row replays the expected draws on a copy of the engine, leaving before boarding, and then
// compares both the counts and the final engine state. Changing the order or the number of draws
// in the exchange fails here even where the counts happen to agree.
TEST_F(passenger_exchange_test, counts_by_kind_of_stop)
{
    struct row {
        char const *label;
        int index;
        char const *station;
        char const *track_data;
        int damage;
        float load;
        leave leaving;
        board boarding;
        double range; // of each draw: 0.15 x capacity x (1 at a short stop, else 2)
    };
    // A "po" in the station name or track data halves the range, and "pt" in the track data stops
    // both leaving and boarding. No row can overfill the 100 places: the most is 5 + 60 at the
    // first stop, so the expected boarding needs no limit.
    row const rows[] = {
        {"last stop", 4, "Wola", "1", 0, 37.6f, leave::all, board::none, 0.0},
        {"first stop", 1, "Wola", "1", 0, 5.f, leave::none, board::doubled, 30.0},
        {"middle stop", 2, "Wola", "1", 0, 25.f, leave::drawn, board::drawn, 30.0},
        {"empty coach still draws", 3, "Wola", "1", 0, 0.f, leave::drawn, board::drawn, 30.0},
        {"few aboard", 2, "Wola", "1", 0, 1.f, leave::drawn, board::drawn, 30.0},
        {"short by name", 2, "Wola po", "1", 0, 25.f, leave::drawn, board::drawn, 15.0},
        {"short by track data", 2, "Wola", "2 pox", 0, 25.f, leave::drawn, board::drawn, 15.0},
        {"no boarding", 2, "Wola", "1 pt", 0, 25.f, leave::none, board::none, 0.0},
        {"no boarding at the first stop", 1, "Wola", "pt", 0, 25.f, leave::none, board::none, 0.0},
        {"destroyed", 2, "Wola", "1", destroyed, 25.f, leave::all, board::none, 0.0},
        {"destroyed at the first stop", 1, "Wola", "1", destroyed, 25.f, leave::all, board::none, 0.0},
    };
    for (auto const &r : rows) {
        // A new uncoupled coach for each row keeps the walk to one vehicle and starts with no
        // pending counts from the row before.
        auto &one = coach(r.label, r.load);
        one.Physics->Damage = r.damage;
        // Copied anew in each row because the real engine runs on from row to row without being
        // reseeded.
        auto expected_engine = engine();
        // The engine yields 0 to 4294967295, so the quotient runs from 0 to 1 inclusive. A raw
        // value of 2147483648 with range 30 gives just over 15, cut to 15; the full 30 needs the
        // largest raw value.
        auto const draw = [&] { return std::trunc(r.range * (expected_engine() / 4294967295.0)); };
        float leaving = 0.f;
        if (r.leaving == leave::all) {
            leaving = std::trunc(r.load);
        } else if (r.leaving == leave::drawn) {
            // The draw is taken before the limit applies: with 25 aboard a draw of 28 lets 25
            // leave, and an empty coach lets 0 leave but still uses up one number.
            leaving = std::min(std::trunc(r.load), static_cast<float>(draw()));
        }
        float boarding = 0.f;
        if (r.boarding != board::none) {
            // The fraction is cut before doubling, so 17.8 becomes 17 and then 34, not 35.
            boarding = static_cast<float>(draw() * (r.boarding == board::doubled ? 2.0 : 1.0));
        }

        float const seconds = exchange(one, stops(r.index, 4, r.station, r.track_data));
        EXPECT_EQ(one.ExchangeUnload, leaving) << r.label;
        EXPECT_EQ(one.ExchangeLoad, boarding) << r.label;
        EXPECT_EQ(seconds, one.LoadExchangeTime()) << r.label;
        // Comparing whole engine states catches one draw too many or too few, which the counts
        // alone could miss.
        EXPECT_TRUE(engine() == expected_engine) << r.label << ": draws taken";
    }
}

TEST_F(passenger_exchange_test, seconds_of_the_longest_exchange)
{
    // unloading 37 at 1 per second and side, through both sides with the doors still closed
    auto &one = coach("c", 37.6f);
    EXPECT_FLOAT_EQ(exchange(one, stops(4)), 18.5f);
    // a second exchange adds to the pending one
    one.Physics->LoadAmount = 10.f;
    // Nothing carries out the first exchange in between, so 37 are still pending; the 10 now
    // aboard make 47, and 47 / 2 is 23.5 seconds.
    EXPECT_FLOAT_EQ(exchange(one, stops(4)), 23.5f);
}

TEST_F(passenger_exchange_test, vehicles_without_passengers_are_passed_over)
{
    auto &loco = vehicle("loco", 0.f, "");
    auto &wagon = vehicle("wagon", 20.f, "coal", 10.f);
    // Has room but no load name, and a leftover amount of 7. The exchange turns it into a
    // passenger vehicle and clears that amount, so the 7 never count as people getting off.
    auto &untyped = vehicle("untyped", 100.f, "", 7.f);
    chain({&loco, &wagon, &untyped});
    auto expected_engine = engine();
    // At the first stop nobody leaves, so a coach takes one number instead of two, and the engine
    // and the coal wagon take none.
    expected_engine(); // the untyped coach's boarding only

    exchange(loco, stops(1));
    EXPECT_EQ(wagon.Physics->LoadName, "coal");
    EXPECT_EQ(wagon.Physics->LoadAmount, 10.f);
    EXPECT_EQ(wagon.ExchangeUnload + wagon.ExchangeLoad, 0.f);
    EXPECT_EQ(loco.ExchangeUnload + loco.ExchangeLoad, 0.f);
    EXPECT_EQ(untyped.Physics->LoadName, "passengers");
    EXPECT_EQ(untyped.Physics->LoadAmount, 0.f);
    EXPECT_EQ(untyped.ExchangeUnload, 0.f);
    EXPECT_TRUE(engine() == expected_engine);

    // nothing that carries passengers: no time, no draw
    auto &flat = vehicle("flat", 0.f, "");
    auto &other_loco = vehicle("loco2", 0.f, "");
    chain({&other_loco, &flat});
    expected_engine = engine();
    EXPECT_EQ(exchange(other_loco, stops(2)), 0.f);
    EXPECT_TRUE(engine() == expected_engine);
    // A null vehicle is accepted and gives zero seconds.
    EXPECT_EQ(simulation::exchange_passengers(nullptr, stops(2), both_sides), 0.f);
}

TEST_F(passenger_exchange_test, any_vehicle_of_the_consist_reaches_every_coach)
{
    auto &loco = vehicle("loco", 0.f, "");
    auto &first = coach("c1", 10.f);
    auto &second = coach("c2", 20.f);
    chain({&loco, &first, &second});
    // Starts from the front, the middle and the rear in turn; from the middle one the walk has to
    // cover both directions.
    for (auto *given : {&loco, &first, &second}) {
        for (auto *each : {&first, &second}) {
            // Exchanges add to the pending counts while the load aboard stays as it was, so
            // without this reset the second round would find 20 and 40.
            each->ExchangeUnload = each->ExchangeLoad = 0.f;
        }
        // The consist needs the time of its slowest coach, 20 / 2 = 10 seconds, not the sum of
        // both coaches.
        EXPECT_FLOAT_EQ(exchange(*given, stops(4)), 10.f) << given->Name; // 20 through two sides
        EXPECT_EQ(first.ExchangeUnload, 10.f) << given->Name;
        EXPECT_EQ(second.ExchangeUnload, 20.f) << given->Name;
    }
}

TEST_F(passenger_exchange_test, turned_coaches_and_rings_visit_each_vehicle_once)
{
    // the middle coach's leading end faces the coach behind it: a walk through each one's leading end
    // turns back there
    auto &loco = vehicle("loco", 0.f, "");
    auto &turned = coach("turned", 10.f);
    auto &rear = coach("rear", 20.f);
    chain({&loco, &turned, &rear});
    // Changes only the direction; the couplings stay as chain() made them.
    turned.Direction = 0;
    for (auto *given : {&loco, &turned, &rear}) {
        turned.ExchangeUnload = rear.ExchangeUnload = 0.f;
        exchange(*given, stops(4));
        EXPECT_EQ(turned.ExchangeUnload, 10.f) << given->Name;
        EXPECT_EQ(rear.ExchangeUnload, 20.f) << given->Name;
    }

    auto &a = coach("a", 1.f);
    auto &b = coach("b", 2.f);
    auto &c = coach("c", 3.f);
    chain({&a, &b, &c});
    // Joins the last coach back to the first. From here a walk finds no free end, and a coach
    // visited twice would show double its load, such as 2 for the first.
    test_support::couple_by_hand(c, 0, a, 1, hooked_and_piped);
    exchange(b, stops(4));
    EXPECT_EQ(a.ExchangeUnload, 1.f);
    EXPECT_EQ(b.ExchangeUnload, 2.f);
    EXPECT_EQ(c.ExchangeUnload, 3.f);
}

TEST_F(passenger_exchange_test, walk_ends_after_three_hundred_vehicles)
{
    std::vector<TDynamicObject *> train;
    for (int i = 0; i < 310; ++i) {
        // One passenger each at the last stop means a visited coach shows exactly 1 and an
        // unvisited one 0, without any draw.
        train.push_back(&coach("c" + std::to_string(i), 1.f));
    }
    chain(train);
    exchange(*train.front(), stops(4));
    int exchanged = 0;
    for (auto const *each : train) {
        exchanged += each->ExchangeUnload == 1.f ? 1 : 0;
    }
    EXPECT_EQ(exchanged, 300);
    // The starting vehicle counts towards the limit, so index 299 is the three hundredth and last
    // one served, and index 300 gets nothing.
    EXPECT_EQ(train[299]->ExchangeUnload, 1.f);
    EXPECT_EQ(train[300]->ExchangeUnload, 0.f);
}

// The demo train read from its own files through the scenery reader.
class passenger_exchange_demo_test : public scenery_reader_test::reader_test {
protected:
    void SetUp() override
    {
        reader_test::SetUp();
        // The recursive copy below creates its target directory but not a missing parent, so
        // "dynamic" has to exist first.
        std::filesystem::create_directories(scratch.path() / "dynamic");
        std::filesystem::copy(std::filesystem::path(ZQ_SOURCE_DIR) / "content/dynamic/demo",
                              scratch.path() / "dynamic/demo", std::filesystem::copy_options::recursive);
        copy_fixture("tracks.inc", "scenery/tracks.inc");
        write("train.scn", "include tracks.inc end\n"
                           "trainset train t1 80 0\n"
                           "node -1 0 loco dynamic demo demo_loco demo_loco 0 nobody 39 0 enddynamic\n"
                           "node -1 0 coach1 dynamic demo demo_loco demo_coach 0 nobody 39 30 passengers "
                           "enddynamic\n"
                           "node -1 0 coach2 dynamic demo demo_loco demo_coach 0 nobody 0 30 passengers "
                           "enddynamic\n"
                           "endtrainset\n");
        // Has to come last, since it reads the files put in place above.
        load("train.scn");
    }
};

TEST_F(passenger_exchange_demo_test, both_coaches_exchange_at_a_middle_stop)
{
    auto *loco = simulation::vehicles().find("loco");
    auto *first = simulation::vehicles().find("coach1");
    auto *second = simulation::vehicles().find("coach2");
    ASSERT_NE(loco, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Makes sure the 30 passengers came through from the scenery text; the upper bound on those
    // leaving rests on it.
    ASSERT_EQ(first->Physics->LoadAmount, 30.f);
    // Either draw may be cut to 0, so a fixed seed keeps the check for a count above zero from
    // depending on chance.
    global_settings().simulation_random_engine.seed(11u);

    TTimetable timetable{"train"};
    timetable.stop_count = 4;
    for (int i = 1; i <= 4; ++i) {
        timetable.rows[static_cast<std::size_t>(i)].station_name = "station " + std::to_string(i);
        timetable.rows[static_cast<std::size_t>(i)].track_data = "1";
    }
    // Stop 2 of 4 is neither first nor last, so people both leave and board.
    timetable.current_stop = 2;
    float const seconds = simulation::exchange_passengers(loco, timetable, both_sides);

    for (auto const *coach : {first, second}) {
        EXPECT_GT(coach->ExchangeUnload + coach->ExchangeLoad, 0.f) << coach->Name;
        EXPECT_LE(coach->ExchangeUnload, 30.f) << coach->Name;
        EXPECT_LE(coach->ExchangeLoad, 18.f) << coach->Name; // 0.15 x 60 x 2
    }
    EXPECT_EQ(loco->ExchangeUnload + loco->ExchangeLoad, 0.f);
    EXPECT_GT(seconds, 0.f);
    // The longer of the two times decides, since both coaches exchange at once.
    EXPECT_EQ(seconds, std::max(first->LoadExchangeTime(), second->LoadExchangeTime()));
}

} // namespace
