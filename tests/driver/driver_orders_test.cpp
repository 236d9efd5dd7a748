// The order table: names, pushes, jumps, the bounds of the table, the timetable's orders and the log dump.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/logs.h"
#include "driver/auto_driver.h"
#include "driver_fixture.h"

namespace {

using driver_test::driver_fixture;
namespace order = driver_order;

// Checks the order table of TAutoDriver through its own methods and its public fields, on drivers
// built without a vehicle, which is why the log names them [none]. Orders are stored from entry 1
// upward, entry 0 is the waiting entry, and order_top is the index one past the last stored order.
// Tests fill the table through OrderPush or OrdersInit, or write orders[] directly and then set
// order_index by hand before they call the method under test. Log checks remember the line count
// first and look at what was added after it.
class driver_orders : public driver_fixture {
protected:
    driver_orders() { lay_line({"a:300"}); }
    // Entry 0 is left out, so a table with order_top at 1 gives an empty list; with order_top at 3
    // the names of entries 1 and 2 come back. Anything left beyond order_top stays invisible here
    // and has to be checked on orders[] itself.
    std::vector<std::string> table(TAutoDriver const &driver) const
    {
        std::vector<std::string> names;
        for (int i = 1; i < driver.order_top; ++i) {
            names.push_back(TAutoDriver::OrderName(driver.orders[static_cast<std::size_t>(i)]));
        }
        return names;
    }
    // Copies the lines, so later logging does not change the result. The start must not exceed the
    // current line count; when it equals the count the result is empty.
    std::vector<std::string> lines_from(std::size_t first) const
    {
        return {log.lines().begin() + static_cast<std::ptrdiff_t>(first), log.lines().end()};
    }
};

TEST_F(driver_orders, names_of_single_combined_and_unknown_orders)
{
    struct row {
        int value;
        char const *name;
    };
    // The values are bits, yet a sum is not named in general: 36 is 4 + 32 and has a name of its
    // own, while 3 contains the Prepare_engine bit and still gives Undefined.
    row const rows[] = {
        {0, "Wait_for_orders"}, {1, "Prepare_engine"}, {4, "Change_direction"},  {16, "Disconnect"},
        {128, "Obey_train"},    {512, "Jump_to_first_order"}, {36, "Change_direction + Shunt"},
        {3, "Undefined"},       {1024, "Undefined"},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(TAutoDriver::OrderName(r.value), r.name) << r.value;
    }
}

TEST_F(driver_orders, descriptions_of_the_current_order)
{
    TAutoDriver driver{false, nullptr, false};
    EXPECT_EQ(driver.OrderDescription(), "Wait for orders");
    // A new driver has order_index 0, so writing entry 0 changes the current order without a push
    // or a jump.
    driver.orders[0] = order::disconnect;
    struct row {
        int count;
        char const *text;
    };
    // The count picks the wording while the order stays Disconnect: -1 reads as waiting, 0 and 1
    // have texts of their own, and from the plural form on the number itself is inserted, as with
    // 3.
    for (auto const &r : {row{-1, "Wait for orders"}, row{0, "Uncouple the engine"},
                          row{1, "Uncouple the engine plus the next vehicle"},
                          row{3, "Uncouple the engine plus 3 next vehicles"}}) {
        driver.uncouple_count = r.count;
        EXPECT_EQ(driver.OrderDescription(), r.text) << r.count;
    }
    // With both bits set one text has to win: the direction change while show_direction_order is
    // clear, the shunting once it is set.
    driver.orders[0] = order::change_direction | order::shunt;
    EXPECT_EQ(driver.OrderDescription(), "Change direction");
    driver.Flags |= driver_flag::show_direction_order; // the direction change is listed on its own
    EXPECT_EQ(driver.OrderDescription(), "Shunt according to signals");
    driver.orders[0] = order::jump_to_first_order;
    EXPECT_EQ(driver.OrderDescription(), "");
}

TEST_F(driver_orders, pushes_store_an_order_repeated_in_a_row_once_and_log_only_changes)
{
    TAutoDriver driver{false, nullptr, false};
    auto const before = log.lines().size();
    driver.OrderPush(order::prepare_engine);
    // This push equals the entry just stored, so it adds neither an entry nor a log line; the
    // count of 1 below depends on both.
    driver.OrderPush(order::prepare_engine);
    driver.OrderPush(order::obey_train);
    EXPECT_EQ(table(driver), (std::vector<std::string>{"Prepare_engine", "Obey_train"}));
    // Pushing fills the table but does not start it: the index stays on the waiting entry.
    EXPECT_EQ(driver.order_index, 0);
    auto const lines = lines_from(before);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "New order for [none]: OrderPush: [Prepare_engine]"), 1);
}

TEST_F(driver_orders, a_full_table_drops_pushes_reports_once_and_keeps_its_entries)
{
    TAutoDriver driver{false, nullptr, false};
    // Two kinds alternate because equal orders in a row are merged, and a single kind would never
    // fill the table.
    int const kinds[] = {order::shunt, order::obey_train};
    for (int i = 0; i < 70; ++i) {
        driver.OrderPush(kinds[i % 2]);
    }
    // Push i lands in entry i + 1, so i = 0 to 62 fill entries 1 to 63 and the last seven of the
    // 70 are dropped. The first one dropped is i = 63, an odd number, hence Obey_train in the
    // report.
    EXPECT_EQ(driver.order_top, 64);
    for (int i = 1; i < 64; ++i) {
        EXPECT_EQ(driver.orders[static_cast<std::size_t>(i)], kinds[(i - 1) % 2]) << i;
    }
    EXPECT_EQ(log.count("Bad driving: order table of [none] is full, dropped Obey_train"), 1u);
    EXPECT_EQ(log.count_starting("Bad driving: order table"), 1u);
    driver.OrdersClear(); // a cleared table may report again
    for (int i = 0; i < 70; ++i) {
        driver.OrderPush(kinds[i % 2]);
    }
    EXPECT_EQ(log.count_starting("Bad driving: order table"), 2u);
}

TEST_F(driver_orders, order_next_stays_inside_the_table)
{
    TAutoDriver driver{false, nullptr, false};
    for (int i = 1; i < 64; ++i) {
        driver.orders[static_cast<std::size_t>(i)] = order::prepare_engine; // preparatory all the way
    }
    driver.order_index = 1;
    // Looking onward from entry 1, the call meets nothing but preparatory orders. It ends at entry
    // 63 and overwrites it, as an index of 64 would lie outside the table. The loop above left
    // order_top alone, so the 64 checked below is set by this call.
    driver.OrderNext(order::shunt);
    EXPECT_EQ(driver.orders[63], order::shunt);
    EXPECT_EQ(driver.order_top, 64);

    TAutoDriver waiting{false, nullptr, false};
    waiting.OrderNext(order::obey_train); // from entry 0 the index moves to 1
    EXPECT_EQ(waiting.order_index, 1);
    EXPECT_EQ(waiting.orders[1], order::obey_train);
    EXPECT_EQ(waiting.order_top, 2);
}

TEST_F(driver_orders, order_next_replaces_what_was_still_to_come)
{
    // the table of a standing start with both ends joined, after a command gave Obey_train: its
    // Shunt under way, then that command's Prepare_engine and Obey_train
    TAutoDriver driver{false, nullptr, false};
    for (int const kind : {order::prepare_engine, order::shunt, order::prepare_engine, order::obey_train}) {
        driver.OrderPush(kind);
    }
    // Entry 2 is the Shunt under way; entries 3 and 4 hold the later Prepare_engine and
    // Obey_train. The new order takes the place of entry 2 and the two behind it are emptied.
    driver.order_index = 2;
    driver.OrderNext(order::obey_train); // standing at the first stop under Shunt
    EXPECT_EQ(table(driver), (std::vector<std::string>{"Prepare_engine", "Obey_train"}));
    // Read directly, because table() stops at order_top and would not show orders left behind it.
    EXPECT_EQ(driver.orders[3], 0);
    EXPECT_EQ(driver.orders[4], 0);
    // the end of the route moves on to the table's end, not to a stale Obey_train
    driver.JumpToNextOrder();
    EXPECT_EQ(driver.CurrentOrder(), order::wait_for_orders);
    EXPECT_EQ(driver.order_index, 0);
    EXPECT_EQ(driver.order_top, 1);
}

TEST_F(driver_orders, jumps_strip_the_direction_bit_wrap_round_and_stay_on_an_empty_entry)
{
    TAutoDriver driver{false, nullptr, false};
    driver.orders[1] = order::change_direction | order::shunt;
    driver.order_index = 1;
    driver.TravelDirection = 1;
    auto const before = log.lines().size();
    // Entry 1 holds two orders in one value. The first jump finishes the direction change by
    // taking its bit away, and the index stays so that the Shunt left over is still carried out.
    driver.JumpToNextOrder(false);
    EXPECT_EQ(driver.order_index, 1);
    EXPECT_EQ(driver.orders[1], order::shunt);
    EXPECT_TRUE(lines_from(before).empty()) << "stripping the bit logs nothing";

    // Entry 63 is the last one, so the next index is 0 and not 64. Entry 1 still holds the Shunt
    // from above, which makes the clearing visible.
    driver.orders[63] = order::obey_train;
    driver.order_index = 63;
    driver.JumpToNextOrder(true);
    EXPECT_EQ(driver.order_index, 0);
    EXPECT_EQ(driver.orders[1], 0) << "entry 0's check clears the table";

    driver.order_index = 5; // empty entry
    driver.JumpToNextOrder(false);
    EXPECT_EQ(driver.order_index, 5);
}

TEST_F(driver_orders, order_check_reacts_to_the_new_order)
{
    TAutoDriver driver{false, nullptr, false};
    driver.TravelDirection = 1;
    driver.timetable_marker = 7;
    // The wanted direction becomes the opposite of TravelDirection, here 1 to -1, and the marker
    // falls from 7 to -1.
    driver.orders[1] = order::change_direction;
    driver.order_index = 1;
    driver.OrderCheck();
    EXPECT_EQ(driver.wanted_direction, -1);
    EXPECT_EQ(driver.timetable_marker, -1);

    driver.orders[1] = order::disconnect;
    driver.OrderCheck();
    // Zero is the count that OrderDescription words as uncoupling the engine alone.
    EXPECT_EQ(driver.uncouple_count, 0);
    driver.orders[1] = order::connect;
    driver.OrderCheck();
    EXPECT_EQ(driver.Flags & driver_flag::keep_timetable, 0);
    EXPECT_NE(driver.Flags & driver_flag::departure_pending, 0);
    driver.orders[1] = order::obey_train;
    // The direction change has already reset the marker, so it needs a value again before the test
    // can show that Obey_train leaves it alone. Likewise Connect has just left keep_timetable
    // clear, so finding it set below is the work of this check.
    driver.timetable_marker = 7;
    driver.OrderCheck();
    EXPECT_NE(driver.Flags & driver_flag::keep_timetable, 0);
    EXPECT_EQ(driver.timetable_marker, 7) << "Obey_train keeps the marker";
}

TEST_F(driver_orders, timetable_orders_for_a_standing_start)
{
    TAutoDriver driver{false, nullptr, false};
    auto &timetable = driver.Timetable();
    timetable.stop_count = 2;
    // Timetable rows are filled from index 1, like the orders.
    timetable.rows[1].station_name = "a";
    timetable.rows[2].station_name = "b";
    driver.OrdersInit(0.0);
    EXPECT_EQ(table(driver), (std::vector<std::string>{"Prepare_engine", "Obey_train", "Shunt"}));
    EXPECT_EQ(driver.order_index, 0) << "a standing driver waits for a command";
    EXPECT_EQ(driver.wanted_velocity, 0.0);
    EXPECT_EQ(driver.stop_margin, -driver.brake_start_offset);
    EXPECT_EQ(driver.start_delay_flag, 1);

    timetable.rows[1].track_data = "@"; // reverses at its first stop
    // The second call rebuilds the table instead of adding to it: six names come out, not the
    // three from before plus six. The reversal puts Disconnect, Shunt and another Obey_train
    // before the final Shunt, and a starting speed above zero puts the index on entry 1 at once.
    driver.OrdersInit(50.0);
    EXPECT_EQ(table(driver), (std::vector<std::string>{"Prepare_engine", "Obey_train", "Disconnect", "Shunt",
                                                       "Obey_train", "Shunt"}));
    EXPECT_EQ(driver.order_index, 1);
    EXPECT_EQ(driver.wanted_velocity, -1.0);
    EXPECT_EQ(driver.start_delay_flag, 0);
    EXPECT_EQ(driver.initial_velocity, 50.0);
    EXPECT_NE(driver.Flags & driver_flag::timetable_start_moving, 0);
}

TEST_F(driver_orders, the_log_dump_ends_after_the_first_empty_entry)
{
    TAutoDriver driver{false, nullptr, false};
    driver.orders[1] = order::prepare_engine;
    driver.orders[2] = order::obey_train;
    driver.order_top = 3;
    driver.order_index = 1;
    auto const before = log.lines().size();
    driver.OrderLog("test", true);
    // The mark > stands at order_index. Entry 0 is empty too but does not end the dump; entry 3
    // does, and it is still printed although order_top is 3.
    EXPECT_EQ(lines_from(before), (std::vector<std::string>{"New order for [none]: test", " 0: Wait_for_orders",
                                                            ">1: Prepare_engine", " 2: Obey_train",
                                                            " 3: Wait_for_orders"}));
}

} // namespace
