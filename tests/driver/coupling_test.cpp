// Coupling to the vehicle ahead, uncoupling part of the consist, and the shunting commands that
// set them up, on real consists.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver_fixture.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::driver_fixture;

// Runs the driver's coupling and uncoupling one stage at a time and compares couplers, orders and
// log lines after the stages. The tests write the driver's fields directly, then call StepCoupling
// or StepUncoupling by hand; no simulation time passes between the calls, so a test must itself
// supply what movement would have changed, such as distances and the travel direction. Inside this
// class the plain name coupling means the fixture, which is why the coupler bits are written with
// a leading ::.
class coupling : public driver_fixture {
protected:
    coupling() { lay_line({"a:1000"}); }

    // Makes one order current without going through the command intake. Entry 0 stays empty and
    // order_top is one past the last used entry, so 2 means a single order; a test that adds
    // orders[2] must raise order_top to 3.
    static void set_order(TAutoDriver &driver, int order)
    {
        driver.OrdersClear();
        driver.orders[1] = order;
        driver.order_index = 1;
        driver.order_top = 2;
    }
    std::vector<std::string> uncoupling_lines() const
    {
        std::vector<std::string> found;
        for (auto const &line : log.lines()) {
            // Other messages are dropped and the log order is kept, so the tests can compare the
            // whole sequence exactly.
            if (line.starts_with("Uncoupling [")) {
                found.push_back(line);
            }
        }
        return found;
    }
};

TEST_F(coupling, shunt_with_a_vehicle_behind_the_cab_pushes_disconnect_and_keeps_the_count)
{
    auto const train = consist({{"loco", "core_loco"}, {"w1", "core_wagon"}, {"w2", "core_wagon"}}, "a", 500.0, 3);
    auto &driver = driver_of(train[0]);
    driver.OrdersClear();
    ASSERT_EQ(train[0]->Physics->OccupiedCab, 1);
    EXPECT_TRUE(driver.HandleCommand("Shunt", 2.0, 0.0, nullptr, 8));
    // The copy skips the empty entry 0 and ends before order_top.
    std::vector<int> stored(driver.orders.begin() + 1, driver.orders.begin() + driver.order_top);
    EXPECT_NE(std::find(stored.begin(), stored.end(), driver_order::disconnect), stored.end());
    // With the disconnect found above and the shunt in last place, the cut must come before the
    // shunting.
    EXPECT_EQ(stored.back(), driver_order::shunt);
    EXPECT_EQ(driver.uncouple_count, 2);
}

TEST_F(coupling, shunt_with_nothing_coupled_stops_with_its_reason)
{
    auto *loco = vehicle("loco", "core_loco", "a", 500.0, "headdriver");
    auto &driver = driver_of(loco);
    driver.OrdersClear();
    driver.HandleCommand("Shunt", 0.0, 0.0, nullptr, 8);
    // The command was sent with 8 as its reason, yet 6 is stored: with nothing coupled the driver
    // sets its own reason.
    EXPECT_EQ(driver.stop_reason, 6);
    EXPECT_EQ(driver.signal_velocity, 0.0);
    EXPECT_NE(driver.Flags & driver_flag::stop_here, 0);
}

TEST_F(coupling, a_target_fifteen_metres_away_is_approached_and_joined_below_two_metres)
{
    auto *loco = vehicle("loco", "core_loco", "a", 500.0, "headdriver");
    // touching, so that only the driver's distance rule keeps the couplers apart
    auto *wagon = vehicle("wagon", "core_wagon", "a", 514.0);
    auto &driver = driver_of(loco);
    set_order(driver, driver_order::connect);
    driver.coupling_flags_wanted = ::coupling::mechanical | ::coupling::pneumatic;
    driver.TravelDirection = 1;
    // A reference, so the later change of Distance reaches the record the driver reads.
    // obstacle_distance is changed with it each time to keep the two in agreement.
    auto &front = loco->Physics->Neighbours[0];
    front = {wagon, 1, 15.f};
    driver.obstacle_distance = 15.f;
    driver.StepCoupling(); // takes the target
    driver.StepCoupling(); // too far to join
    // The flag shows that the approach is under way, while the empty coupler and the unchanged
    // order show that nothing has been joined yet.
    EXPECT_NE(driver.Flags & driver_flag::coupling, 0);
    EXPECT_EQ(loco->Physics->Couplers[0].CouplingBits, 0);
    EXPECT_EQ(driver.CurrentOrder(), driver_order::connect);

    // 1.5 m is under the two metre limit, so one more step joins the wanted kinds, clears the flag
    // and the wanted bits, and moves on from order 1.
    front.Distance = 1.5f;
    driver.obstacle_distance = 1.5f;
    driver.StepCoupling();
    EXPECT_EQ(loco->Physics->Couplers[0].CouplingBits, ::coupling::mechanical | ::coupling::pneumatic);
    EXPECT_EQ(driver.Flags & driver_flag::coupling, 0);
    EXPECT_EQ(driver.coupling_flags_wanted, 0);
    EXPECT_TRUE(loco->IsCoupledWith(wagon, ::coupling::mechanical));
    EXPECT_NE(driver.order_index, 1) << "the next order follows";
}

TEST_F(coupling, uncoupling_with_count_zero_cuts_off_the_first_vehicle_behind_the_engine)
{
    auto const train = consist({{"loco", "core_loco"}, {"w1", "core_wagon"}, {"w2", "core_wagon"}}, "a", 500.0, 3);
    auto &driver = driver_of(train[0]);
    set_order(driver, driver_order::disconnect);
    driver.uncouple_count = 0;
    driver.TravelDirection = driver.wanted_direction = 1;
    // With this flag already set and both directions equal, the brake and reversal stages are
    // skipped; the expected log therefore starts at the buffers.
    driver.Flags |= driver_flag::buffer_move;
    log.clear();
    driver.StepUncoupling();
    EXPECT_FALSE(train[0]->IsCoupledWith(train[1], ::coupling::mechanical));
    EXPECT_TRUE(train[1]->IsCoupledWith(train[2], ::coupling::mechanical));
    // The count ends at -2 after a cut, and also when there was nothing to cut.
    EXPECT_EQ(driver.uncouple_count, -2);
    EXPECT_EQ(uncoupling_lines(), (std::vector<std::string>{"Uncoupling [loco]: actuating and compressing buffers...",
                                                            "Uncoupling [loco]: from front",
                                                            "Uncoupling [loco]: uncoupled"}));
}

TEST_F(coupling, a_full_uncoupling_logs_every_step_in_order)
{
    auto const train = consist({{"loco", "core_loco"}, {"w1", "core_wagon"}, {"w2", "core_wagon"}}, "a", 500.0, 3);
    auto &driver = driver_of(train[0]);
    set_order(driver, driver_order::disconnect);
    driver.orders[2] = driver_order::shunt;
    driver.order_top = 3;
    driver.uncouple_count = 1;
    driver.TravelDirection = driver.wanted_direction = 1;
    log.clear();
    // False holds the first call at the brake stage; setting it to true lets the second call ask
    // for the reversal.
    driver.buffer_compression = false;
    driver.StepUncoupling(); // brakes first
    driver.buffer_compression = true;
    driver.StepUncoupling(); // then back against the buffers
    EXPECT_EQ(driver.wanted_direction, -1);
    driver.TravelDirection = -1; // the reverser followed
    driver.StepUncoupling();     // cut off behind the first wagon
    // A count of 1 leaves one wagon on the locomotive, so the cut falls between w1 and w2.
    EXPECT_TRUE(train[0]->IsCoupledWith(train[1], ::coupling::mechanical));
    EXPECT_FALSE(train[1]->IsCoupledWith(train[2], ::coupling::mechanical));
    driver.StepUncoupling(); // the saved direction back
    EXPECT_EQ(driver.wanted_direction, 1);
    // The reverser is played by the test again: the order is finished only once the travel
    // direction matches the restored wanted direction.
    driver.TravelDirection = 1;
    driver.StepUncoupling();
    EXPECT_EQ(driver.CurrentOrder(), driver_order::shunt);
    EXPECT_EQ(driver.Flags & driver_flag::buffer_move, 0);
    EXPECT_EQ(uncoupling_lines(), (std::vector<std::string>{"Uncoupling [loco]: applying consist brakes...",
                                                            "Uncoupling [loco]: direction change",
                                                            "Uncoupling [loco]: actuating and compressing buffers...",
                                                            "Uncoupling [loco]: from front",
                                                            "Uncoupling [loco]: uncoupled",
                                                            "Uncoupling [loco]: second direction change"}));
}

TEST_F(coupling, a_disconnect_with_nothing_coupled_says_so_and_goes_on)
{
    auto *loco = vehicle("loco", "core_loco", "a", 500.0, "headdriver");
    auto &driver = driver_of(loco);
    set_order(driver, driver_order::disconnect);
    // A following order makes it visible that the driver moves on instead of staying at the failed
    // disconnect.
    driver.orders[2] = driver_order::shunt;
    driver.order_top = 3;
    driver.uncouple_count = 0;
    driver.TravelDirection = driver.wanted_direction = 1;
    driver.Flags |= driver_flag::buffer_move;
    driver.StepUncoupling();
    EXPECT_EQ(log.count("Uncoupling [loco]: didn't find anything to disconnect"), 1u);
    EXPECT_EQ(driver.uncouple_count, -2);
    driver.StepUncoupling();
    EXPECT_EQ(driver.CurrentOrder(), driver_order::shunt);
}

} // namespace
