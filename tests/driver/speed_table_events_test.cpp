// The walk's handler of event records: signal indices, emergency and cab-signal commands, velocities in force, state word.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "driver/auto_driver.h"
#include "driver_fixture.h"
#include "events/input_events.h"
#include "events/memcell.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::driver_fixture;

// Bits of the driver's Flags word. The tests below set or clear them by hand and read them back
// after an update.
constexpr int no_way_beyond = 0x2000;
constexpr int switch_ahead = 0x4000;

// One loco, front at 100 m on the 1000 m track "a", its AI driver under the order set first.
class speed_table_events : public driver_fixture {
protected:
    speed_table_events()
    {
        global_settings().debuglog |= 8;
        lay_line({"a:1000", "b:1000"});
        loco = consist({{"loco", "core_loco"}}, "a", 100.0).front();
        d = &driver_of(loco);
        set_order(driver_order::obey_train);
    }

    // CurrentOrder has to find the order in the slot that order_index names. record() reads it
    // from there, so set the order before making a record that depends on it.
    void set_order(int order)
    {
        d->orders[1] = order;
        d->order_index = 1;
        d->order_top = 2;
    }

    putvalues_event &event(std::string const &name, command_kind kind, double value1, double value2 = 0.0)
    {
        // The vector holds pointers, so the returned reference stays valid when later calls make
        // the vector grow.
        auto &made = *events.emplace_back(std::make_unique<putvalues_event>());
        made.name = name;
        made.command = kind;
        made.value1 = value1;
        made.value2 = value2;
        made.passive = true;
        return made;
    }

    TSpeedRecord record(basic_event &source, double distance)
    {
        TSpeedRecord made;
        // Length and order come from the driver at this moment; changing either afterwards does
        // not alter a record already made.
        made.SetFromEvent(&source, distance, d->consist_length, d->CurrentOrder());
        return made;
    }

    // TableUpdate with the walk's copy of the record's velocity; the state and stop distance fresh.
    struct outcome {
        bool skip;
        double velocity;
        int state;
        double stop_distance;
    };
    outcome update(TSpeedRecord &r, std::int64_t index = 0, int state = 0)
    {
        // The handler may change velocity, state and stop distance through its arguments, so it
        // works on locals that are returned together. The record itself is passed through and may
        // be emptied.
        double velocity = r.Velocity;
        double stop_distance = 10000.0;
        bool const skip = d->TableUpdate(velocity, state, r, stop_distance, index);
        return {skip, velocity, state, stop_distance};
    }

    // Event is left out on purpose: emptying a record resets its flags and velocity but can leave
    // the event pointer in place.
    static bool empty(TSpeedRecord const &r) { return r.Flags == 0 && r.Velocity == -1.0 && r.Track == nullptr; }

    TDynamicObject *loco = nullptr;
    TAutoDriver *d = nullptr;
    std::vector<std::unique_ptr<putvalues_event>> events;
};

TEST_F(speed_table_events, passed_first_and_stop_signal_is_logged_and_forgotten)
{
    auto &signal = event("sig", cm_set_velocity, 40.0);
    // The record really sits at index 0 of the table, so the two signal indices set below point at
    // it.
    d->SpeedTable = {record(signal, 50.0)};
    auto &r = d->SpeedTable[0];
    d->first_signal_index = 0;
    d->stop_signal_index = 0;
    // Made 50 m ahead and then moved, so the record is active and has its velocity before it
    // counts as passed.
    r.Distance = -1.0;
    std::string const description = r.Description();
    update(r);
    // Two lines are expected because the record is both the first signal and the stop signal, and
    // each role is given up with its own line.
    EXPECT_EQ(log.count("Speed table update for " + d->VehicleName() + ", passed semaphor " + description), 2u);
    EXPECT_EQ(d->first_signal_index, -1);
    EXPECT_EQ(d->stop_signal_index, -1);

    // ahead: the first signal is taken and logged, the stop signal follows a later 0
    TSpeedRecord ahead = record(signal, 200.0);
    // The index is just the number handed in. The table holds one record, yet 3 must appear in
    // both signal indices.
    update(ahead, 3);
    EXPECT_EQ(d->first_signal_index, 3);
    EXPECT_EQ(d->stop_signal_index, 3);
    EXPECT_EQ(log.count("Speed table update for " + d->VehicleName() + ", next semaphor is " + ahead.Description()),
              1u);
}

TEST_F(speed_table_events, passed_emergency_brake_stops_by_radio_and_is_emptied)
{
    loco->Physics->SafetySystem.RadioStop = true;
    loco->Physics->RadioOn = true;
    auto &brake = event("stop", cm_emergency_brake, 0.0);
    // The result is true both ahead and behind, so the walk skips the record either way; the
    // pending command is what tells the two cases apart.
    TSpeedRecord ahead = record(brake, 20.0);
    EXPECT_TRUE(update(ahead).skip);
    EXPECT_EQ(d->Mover->PendingCommand, "") << "nothing before it is passed";

    TSpeedRecord r = record(brake, -0.5);
    EXPECT_TRUE(update(r).skip);
    EXPECT_EQ(d->Mover->PendingCommand, "Emergency_brake");
    EXPECT_TRUE(empty(r));
    EXPECT_EQ(r.Event, &brake) << "the event stays";
}

TEST_F(speed_table_events, cab_signal_is_sent_between_its_magnet_and_one_metre_on)
{
    auto &safety = loco->Physics->SafetySystem;
    // With the magnet at 4 m the command is due while the event is between 4 and 5 m behind the
    // front. So -3.5 is too early, -4.5 sends it, and -5.5 is past the range.
    safety.MagnetLocation = 4.0;
    safety.CabSignal = true;
    safety.Powered = true;
    auto &magnet = event("shp", cm_cab_signal, 1.0, 2.0);
    magnet.text = "CabSignal";
    struct row {
        double distance;
        bool ai;
        double speed;
        bool sent;
        bool emptied;
        bool magnet_passed;
    };
    // At -5.5 m the driver matters: the AI row just empties the record, while the human row at 20
    // km/h still sends the command first. MagnetPassed is expected in the human row at standstill
    // alone.
    for (auto const &c : {row{-3.5, true, 0.0, false, false, false}, row{-4.5, true, 0.0, true, false, false},
                          row{-4.5, false, 0.0, true, false, true}, row{-5.5, true, 0.0, false, true, false},
                          row{-5.5, false, 20.0, true, true, false}}) {
        SCOPED_TRACE(c.distance);
        d->AIControlled = c.ai;
        d->Mover->SpeedKmh = c.speed;
        // The vehicle is shared by the rows, so what an earlier row left behind must be cleared
        // before the next one.
        safety.Alarm = false;
        safety.MagnetPassed = false;
        TSpeedRecord r = record(magnet, 10.0);
        r.Distance = c.distance;
        EXPECT_TRUE(update(r).skip);
        EXPECT_EQ(safety.Alarm, c.sent) << "the cab signal's command reached the vehicle";
        EXPECT_EQ(empty(r), c.emptied);
        EXPECT_EQ(safety.MagnetPassed, c.magnet_passed);
    }
}

TEST_F(speed_table_events, a_road_vehicle_drops_a_stop_inside_its_stopping_room)
{
    d->Mover->Category = 2;
    // The speed term is 0.2 * 50 = 10 and the braking term 0.2 * 40 = 8, so here the braking
    // distance decides the room.
    d->Mover->SpeedKmh = 50.0;
    d->braking_distance = 40.0;
    auto &signal = event("sig", cm_set_velocity, 0.0);
    // room: min(0.2 * 50, 0.2 * 40) - 0.5 = 7.5 m
    TSpeedRecord inside = record(signal, 7.0);
    EXPECT_TRUE(update(inside).skip);
    EXPECT_TRUE(empty(inside));
    TSpeedRecord beyond = record(signal, 8.0);
    EXPECT_FALSE(update(beyond).skip);
    EXPECT_EQ(beyond.Flags & speed_flag::active, speed_flag::active);

    d->Mover->Category = 1;
    // The same 7 m that made the road vehicle drop the stop; the category is the one thing that
    // differs.
    TSpeedRecord rail = record(signal, 7.0);
    EXPECT_FALSE(update(rail).skip) << "a rail vehicle keeps it";
}

TEST_F(speed_table_events, outside_station_frees_a_train_and_holds_a_shunt_without_a_command_ahead)
{
    auto &limit = event("out", cm_outside_station, 0.0);
    TSpeedRecord r = record(limit, 300.0);
    // A value other than -1, so that the update can be seen to release it.
    d->passed_signal_velocity = 40.0;
    EXPECT_EQ(update(r).velocity, -1.0);
    EXPECT_EQ(d->passed_signal_velocity, -1.0);

    d->passed_signal_velocity = 40.0;
    d->Flags |= switch_ahead;
    EXPECT_EQ(update(r).velocity, -1.0) << "the record's own velocity";
    EXPECT_EQ(d->passed_signal_velocity, 40.0) << "kept ahead while a switch is ahead";
    d->Flags &= ~switch_ahead;

    set_order(driver_order::shunt);
    // At 300 m the point is far beyond these 10 m, so the result rests on whether a command event
    // is found on the way.
    d->slow_down_distance = 10.0;
    TSpeedRecord shunt = record(limit, 300.0);
    EXPECT_EQ(update(shunt).velocity, 0.0);
    EXPECT_NE(d->Flags & no_way_beyond, 0) << "no command event between the rear and the point";

    // a command event on the rear's track: the way beyond is open
    d->Flags &= ~no_way_beyond;
    auto &ahead = event("sv", cm_set_velocity, 40.0);
    // The event is hung on the track under the loco, where the search from the rear of the train
    // begins.
    track("a")->Event2.push_back({"sv", &ahead});
    update(shunt);
    EXPECT_EQ(d->Flags & no_way_beyond, 0);

    // within the slow-down distance it is set whatever lies there
    TSpeedRecord near = record(limit, 5.0);
    update(near);
    EXPECT_NE(d->Flags & no_way_beyond, 0);
}

TEST_F(speed_table_events, a_passed_signal_is_dropped_only_by_a_human_driver_far_behind)
{
    auto &signal = event("sig", cm_set_velocity, 60.0);
    struct row {
        double length;
        double distance;
        bool ai;
        bool dropped;
    };
    // The rows bracket the limit: 250 m for a train of 100 m and 400 m for one of 300 m. The last
    // row shows that under the AI even 5000 m does not drop the signal.
    for (auto const &c : {row{100.0, -249.0, false, false}, row{100.0, -251.0, false, true},
                          row{300.0, -399.0, false, false}, row{300.0, -401.0, false, true},
                          row{100.0, -5000.0, true, false}}) {
        SCOPED_TRACE(c.distance);
        d->consist_length = c.length;
        d->AIControlled = c.ai;
        // The two velocities start apart, so a dropped signal shows as signal_velocity reset to -1
        // and a kept one as passed_signal_velocity raised to 60.
        d->signal_velocity = 60.0;
        d->passed_signal_velocity = -1.0;
        TSpeedRecord r = record(signal, 10.0);
        r.Distance = c.distance;
        // a state word already set: the handler's last step would empty any passed signal
        auto const result = update(r, 5, 2);
        EXPECT_EQ(empty(r), c.dropped);
        if (c.dropped) {
            EXPECT_TRUE(result.skip);
            EXPECT_EQ(d->signal_velocity, -1.0);
        } else {
            EXPECT_EQ(d->passed_signal_velocity, 60.0);
        }
    }
}

TEST_F(speed_table_events, section_velocity_is_in_force_over_its_length)
{
    d->consist_length = 50.0;
    auto &open = event("sv0", cm_section_velocity, 30.0, 0.0);
    // Must survive the update, because a section of length 0 is emptied without its 30 ever being
    // applied.
    d->section_velocity = 70.0;
    TSpeedRecord zero = record(open, 10.0);
    zero.Distance = -1.0;
    EXPECT_TRUE(update(zero).skip);
    EXPECT_TRUE(empty(zero));
    EXPECT_EQ(d->section_velocity, 70.0) << "no velocity changes";
    EXPECT_EQ(log.count("TableUpdate: Event is behind. SVD = 0: sv0"), 1u);

    auto &section = event("sv300", cm_section_velocity, 40.0, 300.0);
    d->section_velocity = -1.0;
    TSpeedRecord r = record(section, 10.0);
    // A 300 m section and a 50 m train put the end at 350 m behind the front: the limit holds
    // until the rear has left the section. At -349 it is in force, at -351 it is lifted.
    for (double const distance : {-1.0, -200.0, -349.0}) {
        r.Distance = distance;
        EXPECT_FALSE(update(r).skip) << distance;
        EXPECT_EQ(d->section_velocity, 40.0) << distance;
    }
    r.Distance = -351.0;
    EXPECT_TRUE(update(r).skip);
    EXPECT_EQ(d->section_velocity, -1.0);
    EXPECT_TRUE(empty(r));
    EXPECT_EQ(log.count("TableUpdate: Event is behind. SVD > 0: sv300"), 1u);

    // A negative second value gives no length. Nothing is taken at -10, and at -51, with the 50 m
    // train fully past, the velocity becomes 50 and the record is emptied.
    auto &negative = event("svn", cm_section_velocity, 50.0, -1.0);
    d->section_velocity = 20.0;
    TSpeedRecord n = record(negative, 10.0);
    n.Distance = -10.0;
    EXPECT_FALSE(update(n).skip);
    n.Distance = -51.0;
    EXPECT_TRUE(update(n).skip);
    EXPECT_EQ(d->section_velocity, 50.0) << "taken once the train is past it";
}

TEST_F(speed_table_events, velocity_records_give_the_state_word)
{
    set_order(driver_order::shunt);
    auto &shunt = event("sh", cm_shunt_velocity, 20.0);
    TSpeedRecord s = record(shunt, 100.0);
    // Zero here lets the shunting velocity of 20 be taken over.
    d->signal_velocity = 0.0;
    EXPECT_EQ(update(s).state, 5);
    EXPECT_EQ(d->signal_velocity, 20.0) << "a signal velocity of 0 takes it";

    set_order(driver_order::obey_train);
    auto &signal = event("sig", cm_set_velocity, 40.0);
    TSpeedRecord v = record(signal, 100.0);
    auto const ahead = update(v);
    EXPECT_EQ(ahead.state, 2);
    EXPECT_EQ(ahead.velocity, 40.0);
    // The stop distance started at 10000 and is brought down to the distance of the record.
    EXPECT_EQ(ahead.stop_distance, 100.0);
    EXPECT_EQ(update(v, 0, 5).state, 5) << "only a state word of 0 changes";

    auto &zero_shunt = event("sh0", cm_shunt_velocity, 0.0);
    TSpeedRecord z = record(zero_shunt, 100.0);
    // The record was made with velocity 0, but under a train order the walk gets -1, which is no
    // limit.
    EXPECT_EQ(update(z).velocity, -1.0) << "a train order passes a shunting stop";
}

TEST_F(speed_table_events, a_stop_whose_cell_command_waits_gives_state_12_within_the_slow_down_distance)
{
    scene::node_header header;
    header.name = "cell";
    header.type = "memcell";
    TMemCell cell(header);
    cell.text = "Change_direction";
    // The text is assigned directly, so the cell has to classify it again before the reader can
    // report a pending command.
    cell.ClassifyCommand();
    getvalues_event reader;
    reader.name = "cell:get";
    reader.data_cell = &cell;
    reader.passive = true;
    ASSERT_TRUE(reader.is_command_pending());

    d->slow_down_distance = 50.0;
    // The bit is cleared first because it widens the reach of the rule; left set, the check at 60
    // m could not show the limit of 50 m.
    d->Flags &= ~driver_flag::stop_here;
    TSpeedRecord r;
    r.SetFromEvent(&reader, 40.0, d->consist_length, d->CurrentOrder());
    ASSERT_EQ(r.Velocity, 0.0);
    auto const near = update(r);
    EXPECT_EQ(near.state, 12);
    // The driver remembers which event holds it, here by the address of the reader.
    EXPECT_EQ(d->stop_event, &reader);

    r.Distance = 60.0;
    EXPECT_EQ(update(r).state, 0) << "beyond the slow-down distance";
    d->Flags |= driver_flag::stop_here;
    EXPECT_EQ(update(r).state, 12) << "a stop requested reaches farther";
}

} // namespace
