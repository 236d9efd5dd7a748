// The command intake: the command table, the commanded velocities and the timetable command.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "tests/driver/bare_driver.h"
#include "tests/support/log_capture.h"

namespace {

// Sends commands to a driver that has no vehicle and reads back what they changed: orders,
// velocities, flags, horn, lights, radio channel and timetable. The result of HandleCommand tells
// whether the command was taken, which is separate from whether it had an effect. Table tests
// build a new driver for each row, so no orders or flags carry over. send() passes 8 as the
// reason, and a test that needs another one calls HandleCommand itself. NaN serves as an input
// that no range check or conversion may mishandle.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A driver without a vehicle: the intake's bookkeeping alone.
struct bare_driver {
    TAutoDriver driver{true, nullptr, false};

    bool send(std::string const &command, double value1 = 0.0, double value2 = 0.0)
    {
        return driver.HandleCommand(command, value1, value2, nullptr, 8);
    }
    // Lists the orders from entry 1 up to, but not including, order_top. Entry 0 is left out
    // because it is the empty one, and the bound of 64 keeps the index inside the table. The
    // result is empty when nothing is stored.
    std::vector<int> orders() const
    {
        std::vector<int> stored;
        for (int i = 1; i < driver.order_top && i < 64; ++i) {
            stored.push_back(driver.orders[static_cast<std::size_t>(i)]);
        }
        return stored;
    }
};

TEST(driver_commands, set_proximity_velocity_is_taken_and_changes_nothing)
{
    bare_driver bare;
    auto const flags = bare.driver.Flags;
    auto const orders = bare.orders();
    EXPECT_TRUE(bare.send("SetProximityVelocity", 40.0, 30.0));
    EXPECT_EQ(bare.driver.Flags, flags);
    EXPECT_EQ(bare.orders(), orders);
    // -1.0 is the value before a velocity command arrives, so the 40 and 30 that were sent must
    // not show up here.
    EXPECT_EQ(bare.driver.signal_velocity, -1.0);
    EXPECT_EQ(bare.driver.next_velocity, -1.0);
}

TEST(driver_commands, keywords_compare_exactly_and_unknown_ones_are_not_taken)
{
    bare_driver bare;
    EXPECT_FALSE(bare.send("setvelocity", 40.0, 40.0));
    EXPECT_FALSE(bare.send("MainCtrl", 1.0));
    // The timetable command carries its name after a colon, so the bare word is not a match.
    EXPECT_FALSE(bare.send("Timetable", 0.0));
    EXPECT_EQ(bare.driver.signal_velocity, -1.0);
}

TEST(driver_commands, set_velocity_at_wait_for_orders_makes_the_preparation_current)
{
    // Applying the order on the empty entry 0 must not clear what the command just pushed.
    bare_driver bare;
    bare.driver.OrdersClear();
    EXPECT_TRUE(bare.send("SetVelocity", 40.0, 40.0));
    // The command stores its two orders in entries 1 and 2, and the index must move off entry 0
    // for the preparation to be current.
    EXPECT_EQ(bare.driver.order_index, 1);
    EXPECT_EQ(bare.driver.CurrentOrder(), driver_order::prepare_engine);
    EXPECT_EQ(bare.orders(), (std::vector<int>{driver_order::prepare_engine, driver_order::obey_train}));
    EXPECT_EQ(bare.driver.signal_velocity, 40.0);
    EXPECT_EQ(bare.driver.next_velocity, 40.0);
    EXPECT_EQ(bare.driver.Flags & driver_flag::stop_here, 0);
}

TEST(driver_commands, a_zero_set_velocity_requests_a_stop_with_its_reason)
{
    bare_driver bare;
    bare.driver.stop_wait = 65.0;
    EXPECT_TRUE(bare.driver.HandleCommand("SetVelocity", 0.0, 0.0, nullptr, 10));
    EXPECT_NE(bare.driver.Flags & driver_flag::stop_here, 0);
    EXPECT_EQ(bare.driver.stop_reason, 10);
    // The clock starts at minus the waiting time, here 65.
    EXPECT_EQ(bare.driver.stop_wait_clock, -65.0);
    EXPECT_EQ(bare.driver.CurrentOrder(), driver_order::wait_for_orders); // no order for a stop
    bare.send("SetVelocity", 30.0, 0.0);
    // A velocity above zero also clears the reason left by the stop.
    EXPECT_EQ(bare.driver.stop_reason, 0);
}

TEST(driver_commands, shunt_and_loose_shunt_below_minus_two_and_a_half_push_driving_orders)
{
    struct row {
        char const *command;
        double value1;
        int order;
        bool stop_requested;
    };
    for (auto const &[command, value1, order, stop_requested] : std::vector<row>{
             {"Shunt", -3.0, driver_order::obey_train, true},
             {"Loose_shunt", -3.0, driver_order::bank, true},
             {"Shunt", -1.0, driver_order::shunt, false},
             {"Loose_shunt", -2.0, driver_order::loose_shunt, true},
         }) {
        bare_driver bare;
        EXPECT_TRUE(bare.send(command, value1, 0.0));
        auto const orders = bare.orders();
        ASSERT_FALSE(orders.empty()) << command << " " << value1;
        // Only the last order is compared, since a command may push a preparation before it, as
        // SetVelocity does.
        EXPECT_EQ(orders.back(), order) << command << " " << value1;
        EXPECT_EQ((bare.driver.Flags & driver_flag::stop_here) != 0, stop_requested) << command << " " << value1;
        // The first value doubles as the wagon count, so -3.0 is stored as -3 even where it
        // selects a driving order.
        EXPECT_EQ(bare.driver.uncouple_count, static_cast<int>(std::floor(value1)));
    }
}

TEST(driver_commands, jump_to_order_takes_indices_below_the_table_size)
{
    struct row {
        double value;
        int index;
    };
    // Fractions are cut off, so 5.7 gives 5, and 0 gives 1. The last four values leave the index
    // alone; -0.5 among them would become 0 if it were converted before the range check.
    for (auto const &[value, index] : std::vector<row>{{0.0, 1}, {5.7, 5}, {63.0, 63}, {64.0, 3}, {1e300, 3}, {nan, 3},
                                                       {-0.5, 3}}) {
        bare_driver bare;
        // Starting at 3 tells an ignored value apart from a jump to the first order.
        bare.driver.order_index = 3;
        // The command counts as taken even when its value is ignored.
        EXPECT_TRUE(bare.send("Jump_to_order", value)) << value;
        EXPECT_EQ(bare.driver.order_index, index) << value;
    }
}

TEST(driver_commands, jump_to_order_logs_the_table_under_its_own_title)
{
    bare_driver bare;
    test_support::log_capture log;
    bare.send("Jump_to_order", 2.0);
    EXPECT_EQ(log.count_starting("New order for [none]: Jump_to_order"), 1u);
}

TEST(driver_commands, warning_signal_needs_a_positive_duration_and_horn)
{
    struct row {
        double seconds;
        double horn;
        double countdown;
    };
    for (auto const &[seconds, horn, countdown] :
         std::vector<row>{{0.0, 1.0, 0.0}, {2.0, 0.0, 0.0}, {-1.0, 1.0, 0.0}, {2.5, 1.0, 2.5}}) {
        bare_driver bare;
        EXPECT_TRUE(bare.send("Warning_signal", seconds, horn));
        EXPECT_EQ(bare.driver.horn_countdown, countdown) << seconds << " " << horn;
    }
}

TEST(driver_commands, set_signal_sets_one_flag_bit_and_is_passed_on)
{
    // The bit number is rounded and then wrapped to 32: 2.6 gives 3, 33 gives 1 and -1 gives 31.
    // Values that no integer can hold, and NaN, give 0.
    struct row {
        double bit;
        unsigned expected_bit;
    };
    // a negative or huge value is still a bit of the word, never a shift out of range
    for (auto const &[bit, expected_bit] :
         std::vector<row>{{3.0, 3u}, {-1.0, 31u}, {33.0, 1u}, {2.6, 3u}, {1e300, 0u}, {nan, 0u}}) {
        bare_driver bare;
        // Bits 30 and 31 start set and must be gone afterwards, unless 31 is the bit asked for.
        // 0x20 is masked out of the comparison, so its state is not tested.
        bare.driver.Flags = static_cast<int>(0xc0000000u | 0x20u);
        EXPECT_FALSE(bare.send("SetSignal", bit, 1.0)) << bit;
        auto const flags = static_cast<unsigned>(bare.driver.Flags);
        EXPECT_EQ(flags & ~0x20u, 1u << expected_bit) << bit;
    }
}

TEST(driver_commands, a_warning_signal_beyond_int_sounds_every_horn)
{
    struct row {
        double horn;
        int flags;
    };
    // The largest int has all 31 value bits set, so a saturated number selects every horn flag.
    constexpr int every = std::numeric_limits<int>::max();
    for (auto const &[horn, flags] : std::vector<row>{{2.0, 2},
                                                      {3e9, every},
                                                      {1e300, every},
                                                      {std::numeric_limits<double>::infinity(), every}}) {
        // This test needs the shared helper of the same name, which has physics for PowerMover to
        // point at.
        driver_test::bare_driver bare(true, true);
        bare.driver.PowerMover = &bare.physics;
        EXPECT_TRUE(bare.driver.HandleCommand("Warning_signal", 1.0, horn, nullptr, 8));
        EXPECT_EQ(bare.driver.horn_flags, flags) << horn;
    }
}

TEST(driver_commands, numbers_beyond_int_read_as_its_minimum)
{
    bare_driver bare;
    bare.driver.AIControlled = true;
    bare.send("SetLights", 1e300, nan);
    // Unlike the horn number, which stops at the largest int, these conversions turn anything out
    // of range, and NaN, into the smallest.
    EXPECT_EQ(bare.driver.requested_lights[0], std::numeric_limits<int>::min());
    EXPECT_EQ(bare.driver.requested_lights[1], std::numeric_limits<int>::min());
    bare.send("Radio_channel", 1e10);
    EXPECT_EQ(bare.driver.RadioChannel, std::numeric_limits<int>::min());
    bare.send("Radio_channel", 4.9);
    EXPECT_EQ(bare.driver.RadioChannel, 4);
}

TEST(driver_commands, prepare_engine_rebuilds_the_orders_by_its_value)
{
    struct row {
        double value;
        std::vector<int> orders;
    };
    for (auto const &[value, orders] : std::vector<row>{{1.0, {driver_order::prepare_engine}},
                                                        {0.0, {driver_order::release_engine}},
                                                        {-1.0, {}}}) {
        bare_driver bare;
        // An order is stored first, so the rows show replacement: 1 leaves only the preparation, 0
        // only the release, and -1 nothing.
        bare.send("Obey_train");
        EXPECT_TRUE(bare.send("Prepare_engine", value));
        EXPECT_EQ(bare.orders(), orders) << value;
        EXPECT_EQ(bare.driver.order_index, 0) << value;
    }
}

TEST(driver_commands, receive_command_turns_the_location_into_scene_axes)
{
    bare_driver bare;
    bare.driver.ReceiveCommand("SetVelocity", 0.0, 0.0, glm::dvec3{1.0, 2.0, 3.0}, 8);
    // The first axis changes sign and the other two swap places.
    EXPECT_EQ(bare.driver.command_location, glm::dvec3(-1.0, 3.0, 2.0));
}

TEST(driver_commands, a_timetable_name_leaving_the_data_tree_is_refused)
{
    // The names cover a direct step up, an absolute path, and a path that enters a directory
    // before climbing out past its start.
    for (std::string const name : {"../x", "/etc/passwd", "a/../../b"}) {
        bare_driver bare;
        test_support::log_capture log;
        // The command is still taken; the refusal shows in the log and in the train name, which
        // stays empty.
        EXPECT_TRUE(bare.send("Timetable:" + name, 0.0, 0.0));
        EXPECT_EQ(log.count_starting("Bad file: "), 1u) << name;
        EXPECT_EQ(log.count_starting("Missed timetable: " + name), 1u) << name;
        EXPECT_EQ(bare.driver.Timetable().TrainName, "") << name;
    }
}

TEST(driver_commands, timetable_none_loads_nothing_and_sets_up_the_orders)
{
    bare_driver bare;
    test_support::log_capture log;
    EXPECT_TRUE(bare.send("Timetable:none", 0.0, 0.0));
    EXPECT_EQ(log.count("New timetable for none: none"), 1u);
    EXPECT_EQ(log.count_starting("Cannot load timetable file"), 0u);
    EXPECT_EQ(bare.driver.Timetable().TrainName, "none");
    EXPECT_EQ(bare.orders(), (std::vector<int>{driver_order::prepare_engine, driver_order::shunt}));
}

} // namespace
