// Speed-table records: set from tracks and command events, the command table, refresh, and the table's reset.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver/speed_record.h"
#include "events/input_events.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "tests/scene/cursor_support.h"

namespace {

using cursor_test::track_node;

// Order values handed to SetFromEvent as its last argument. The same command can count as a stop
// under one of them and not under the other.
constexpr int obey_train = 0x80;
constexpr int shunt = 0x20;

// GoogleTest builds a new fixture for each test, so a switch or turntable state changed in one
// test does not reach the next.
class speed_records : public ::testing::Test {
protected:
    speed_records()
    {
        // The pieces stand at x = 0, 50, 100 and 200 and do not touch. The rail piece gets a
        // velocity of 60 so that its own limit can be told apart from the 0, 20 and 30 expected
        // for special cases.
        world.load(track_node("rail", "normal", {0, 0, 0}, {0, 0, 100}, "velocity 60") +
                   track_node("road", "road", {50, 0, 0}, {50, 0, 100}) +
                   "node -1 0 sw track switch 1 1.435 0.15 25 20 0 flat unvis "
                   "100 0 0 0 0 0 0 0 0 0 100 0 30 0 0 "
                   "100 0 0 0 0 0 10 0 0 -10 102 0 30 0 0 endtrack\n" +
                   track_node("table", "turn", {200, 0, 0}, {200, 0, 20}));
        world.bind();
    }

    TTrack *track(std::string const &name) const
    {
        auto *found = world.track(name);
        // A fatal assertion cannot be used in a function that returns a value, so a missing name
        // is reported here and the null pointer still goes back to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A command event with its own values, as a putvalues event carries them.
    static void aim(putvalues_event &event, command_kind kind, double value1, double value2)
    {
        event.command = kind;
        event.value1 = value1;
        event.value2 = value2;
        // A non-zero place, because a new record's Location is zero and a missing copy would
        // otherwise go unnoticed.
        event.location = {1.0, 2.0, 3.0};
    }

    cursor_test::world world;
};

TEST_F(speed_records, track_record_takes_flags_limit_and_start_point)
{
    TSpeedRecord record;
    record.SetFromTrack(track("rail"), 12.5, speed_flag::active);
    // The track bit is added by SetFromTrack itself; the caller passes just the active bit.
    EXPECT_EQ(record.Flags, speed_flag::active | speed_flag::track);
    EXPECT_DOUBLE_EQ(record.Distance, 12.5);
    EXPECT_DOUBLE_EQ(record.Velocity, 60.0);
    EXPECT_EQ(record.Location, track("rail")->Segment->StartPoint);

    // The reversed bit makes the far end of the segment the place where the train enters, so
    // Location moves from StartPoint to EndPoint.
    record.SetFromTrack(track("rail"), 0.0, speed_flag::active | speed_flag::reversed);
    EXPECT_EQ(record.Location, track("rail")->Segment->EndPoint);
}

TEST_F(speed_records, end_of_track_is_a_stop_at_a_buffer_stop_and_a_slow_approach_elsewhere)
{
    struct row {
        char const *track;
        int turntable_state; // -1: not a turntable
        double velocity;
    };
    for (auto const &r : {row{"rail", -1, 0.0}, row{"road", -1, 20.0}, row{"table", 1, 0.0}, row{"table", 0, 20.0}}) {
        auto *piece = track(r.track);
        if (r.turntable_state >= 0) {
            // Stops the test before the null pointer would be dereferenced on the next line.
            ASSERT_NE(piece->SwitchExtension, nullptr);
            piece->SwitchExtension->State = r.turntable_state;
        }
        TSpeedRecord record;
        record.SetFromTrack(piece, 0.0, speed_flag::active | speed_flag::track_end);
        EXPECT_DOUBLE_EQ(record.Velocity, r.velocity) << r.track << " state " << r.turntable_state;
        // The refresh must keep the end-of-track velocity. If it fell back to the piece's own
        // limit, the rail row would show 60 instead of 0.
        record.Update();
        EXPECT_DOUBLE_EQ(record.Velocity, r.velocity) << "refreshed " << r.track;
    }
}

TEST_F(speed_records, switch_record_notices_a_change_only_ahead_of_the_train)
{
    auto *points = track("sw");
    ASSERT_NE(points->SwitchExtension, nullptr);
    // The state is set before the record is made, so the record starts from position 0 and the
    // later change to 1 is a real difference.
    points->SwitchExtension->State = 0;
    TSpeedRecord record;
    record.SetFromTrack(points, 30.0, speed_flag::active);
    EXPECT_EQ(record.Flags & (speed_flag::not_plain | speed_flag::switch_position), speed_flag::not_plain);

    points->SwitchExtension->State = 1;
    // Update compares the switch with the position bit kept in the record and then stores the new
    // one. That is why the first call reports a change and the second, with the switch untouched,
    // does not.
    EXPECT_TRUE(record.Update());
    EXPECT_NE(record.Flags & speed_flag::switch_position, 0u);
    EXPECT_FALSE(record.Update()) << "the same position again";

    // Passed: the bit follows the switch, but the table needs no rebuild.
    record.Distance = -5.0;
    points->SwitchExtension->State = 0;
    EXPECT_FALSE(record.Update());
    EXPECT_NE(record.Flags & speed_flag::passed, 0u);
    EXPECT_EQ(record.Flags & speed_flag::switch_position, 0u);
}

TEST_F(speed_records, cross_route_two_and_up_is_taken_slowly)
{
    TSpeedRecord record;
    // The route number is packed into the flags from cross_route_shift upwards. Route 2 brings the
    // limit of 60 down to 30 after Update, while route 1 leaves it at 60.
    record.SetFromTrack(track("rail"), 10.0, speed_flag::active | (2u << speed_flag::cross_route_shift));
    record.Update();
    EXPECT_DOUBLE_EQ(record.Velocity, 30.0);
    record.SetFromTrack(track("rail"), 10.0, speed_flag::active | (1u << speed_flag::cross_route_shift));
    record.Update();
    EXPECT_DOUBLE_EQ(record.Velocity, 60.0);
}

TEST_F(speed_records, command_kinds_set_their_bits_and_velocity)
{
    // The bits column holds what the command adds to the base flags, and velocity is what the
    // record must show afterwards, with -1 where the command sets no limit.
    struct row {
        command_kind kind;
        double value1, value2;
        std::uint32_t bits;
        double velocity;
    };
    constexpr std::uint32_t base = speed_flag::event | speed_flag::active;
    // The first three rows trace the fallback of set_velocity: 40 is taken as it is, 0 with a
    // second value of 30 gives 30 and an extra bit, and 0 with 0 stays a stop.
    for (auto const &r : {
             row{cm_set_velocity, 40, 30, speed_flag::set_velocity, 40},
             row{cm_set_velocity, 0, 30, speed_flag::set_velocity | speed_flag::velocity_from_second, 30},
             row{cm_set_velocity, 0, 0, speed_flag::set_velocity, 0},
             row{cm_road_velocity, 50, 0, speed_flag::road_velocity, 50},
             row{cm_section_velocity, 70, 300, speed_flag::section_velocity, 70},
             row{cm_shunt_velocity, 25, 0, speed_flag::shunt_velocity, 25},
             row{cm_set_proximity_velocity, 25, 0, speed_flag::proximity_velocity, -1},
             row{cm_passenger_stop_point, 25, 0, speed_flag::passenger_stop, 0},
             row{cm_outside_station, 25, 0, speed_flag::outside_station, -1},
             row{cm_emergency_brake, 25, 0, 0, -1},
             row{cm_cab_signal, 25, 0, 0, -1},
             row{cm_change_direction, 25, 0, 0, 0},
             row{cm_unknown, 25, 0, 0, 0},
         }) {
        putvalues_event event;
        aim(event, r.kind, r.value1, r.value2);
        TSpeedRecord record;
        record.SetFromEvent(&event, 100.0, 50.0, obey_train);
        // The whole flag word is compared, so a stray bit fails the row as surely as a missing
        // one.
        EXPECT_EQ(record.Flags, base | r.bits) << "kind " << r.kind;
        EXPECT_DOUBLE_EQ(record.Velocity, r.velocity) << "kind " << r.kind;
        EXPECT_EQ(record.Location, event.location);
        if (r.kind == cm_section_velocity) {
            // The second value is kept as well, since a section limit needs its length once the
            // train has passed the event.
            EXPECT_DOUBLE_EQ(record.SecondValue, 300.0);
        }
    }
}

TEST_F(speed_records, set_velocity_clears_the_earlier_command_bits)
{
    putvalues_event shunting;
        aim(shunting, cm_shunt_velocity, 20, 0);
    TSpeedRecord record;
    record.SetFromEvent(&shunting, 100.0, 50.0, shunt);
    putvalues_event signal;
        aim(signal, cm_set_velocity, 0, 40);
    // The event is swapped by hand and ReadCommand called directly. Going through SetFromEvent
    // would set up the flags again and hide whether ReadCommand itself removes the old shunt bit.
    record.Event = &signal;
    record.ReadCommand();
    EXPECT_EQ(record.Flags & speed_flag::shunt_velocity, 0u);
    EXPECT_NE(record.Flags & speed_flag::velocity_from_second, 0u);
    // With a non-zero first value the second is no longer used, so its bit must go although value2
    // is still 40.
    signal.value1 = 60;
    record.ReadCommand();
    EXPECT_EQ(record.Flags & speed_flag::velocity_from_second, 0u);
    EXPECT_DOUBLE_EQ(record.Velocity, 60.0);
}

TEST_F(speed_records, stop_result_depends_on_the_order)
{
    struct row {
        command_kind kind;
        double value1;
        int order;
        bool stop;
    };
    for (auto const &r : {
             row{cm_set_velocity, 0, shunt, true},
             row{cm_shunt_velocity, 0, shunt, true},
             row{cm_outside_station, 0, shunt, true},
             row{cm_shunt_velocity, 10, shunt, false},
             row{cm_set_velocity, 0, obey_train, true},
             row{cm_shunt_velocity, 0, obey_train, false},
             row{cm_outside_station, 0, obey_train, false},
             row{cm_set_velocity, 40, obey_train, false},
         }) {
        putvalues_event event;
        // The second value is 0, so a set_velocity of 0 has nothing to fall back on and remains a
        // stop.
        aim(event, r.kind, r.value1, 0);
        TSpeedRecord record;
        EXPECT_EQ(record.SetFromEvent(&event, 100.0, 50.0, r.order), r.stop) << "kind " << r.kind << " order " << r.order;
    }
}

TEST_F(speed_records, an_event_the_whole_train_has_passed_stays_inactive_unless_it_is_a_stop_point)
{
    putvalues_event signal;
        aim(signal, cm_set_velocity, 0, 0);
    TSpeedRecord record;
    // The event lies 60 m behind the front and the train is 50 m long, so its rear is already 10 m
    // past. The command's 0 is not read, which leaves Velocity at -1.
    EXPECT_FALSE(record.SetFromEvent(&signal, -60.0, 50.0, obey_train));
    EXPECT_EQ(record.Flags, speed_flag::event);
    EXPECT_DOUBLE_EQ(record.Velocity, -1.0) << "not read";

    putvalues_event stop_point;
        aim(stop_point, cm_passenger_stop_point, 0, 0);
    // Same record, same distance: the stop point alone brings the active bit back.
    record.SetFromEvent(&stop_point, -60.0, 50.0, obey_train);
    EXPECT_EQ(record.Flags, speed_flag::event | speed_flag::active | speed_flag::passenger_stop);
}

TEST_F(speed_records, passed_event_keeps_its_limit_but_rereads_a_stop)
{
    putvalues_event signal;
        aim(signal, cm_set_velocity, 40, 40);
    TSpeedRecord record;
    record.SetFromEvent(&signal, 10.0, 50.0, obey_train);
    // The distance is changed by hand after the record was made ahead, which is how a signal ends
    // up behind a moving train.
    record.Distance = -10.0;
    signal.value1 = 0.0;
    signal.value2 = 0.0;
    record.Update();
    EXPECT_NE(record.Flags & speed_flag::passed, 0u);
    EXPECT_DOUBLE_EQ(record.Velocity, 40.0) << "a signal that turns to stop behind the train does not halt it";

    // Zero is what makes Update read a passed event again. With the 40 from above still in place,
    // the new value would be ignored.
    record.Velocity = 0.0;
    signal.value1 = 40.0;
    record.Update();
    EXPECT_DOUBLE_EQ(record.Velocity, 40.0) << "a passed stop is read again";
}

TEST_F(speed_records, event_ahead_follows_its_signal)
{
    putvalues_event signal;
        aim(signal, cm_set_velocity, 0, 0);
    TSpeedRecord record;
    record.SetFromEvent(&signal, 300.0, 50.0, obey_train);
    signal.value1 = 80.0;
    // The velocity goes from 0 to 80, yet the result is false: a new signal value is taken into
    // the record and needs no new trace.
    EXPECT_FALSE(record.Update());
    EXPECT_DOUBLE_EQ(record.Velocity, 80.0);
}

TEST_F(speed_records, clear_and_add_reset_the_table_state)
{
    TAutoDriver driver(false, nullptr, false);
    EXPECT_TRUE(driver.TableAddNew());
    EXPECT_TRUE(driver.TableAddNew());
    // table_last is the index of the last record, not a count: two records give 1, and an empty
    // table gives -1.
    EXPECT_EQ(driver.table_last, 1);
    auto const &fresh = driver.SpeedTable.back();
    EXPECT_DOUBLE_EQ(fresh.Distance, 0.0);
    EXPECT_DOUBLE_EQ(fresh.Velocity, -1.0);
    EXPECT_DOUBLE_EQ(fresh.SecondValue, 0.0);
    EXPECT_EQ(fresh.Flags, 0u);
    EXPECT_EQ(fresh.Track, nullptr);
    EXPECT_EQ(fresh.Event, nullptr);
    EXPECT_EQ(fresh.Location, glm::dvec3(0.0));

    // Each field gets a value other than its reset value, so one that TableClear forgot would show
    // up below.
    driver.traced_direction = 1;
    driver.last_traced_limit = 60.0;
    driver.first_signal_index = 1;
    driver.stop_signal_index = 1;
    driver.last_traced_track = world.track("rail");
    driver.TableClear();
    EXPECT_TRUE(driver.SpeedTable.empty());
    EXPECT_EQ(driver.table_last, -1);
    EXPECT_EQ(driver.traced_direction, 0);
    EXPECT_EQ(driver.last_traced_track, nullptr);
    EXPECT_DOUBLE_EQ(driver.last_traced_limit, -1.0);
    EXPECT_EQ(driver.first_signal_index, -1);
    EXPECT_EQ(driver.stop_signal_index, -1);
}

} // namespace
