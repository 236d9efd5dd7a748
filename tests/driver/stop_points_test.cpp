// The walk's handler of passenger stop points: matching, passes, the stop shift, the stand, departures and the route's end.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "driver/auto_driver.h"
#include "driver/driver_hooks.h"
#include "driver/driver_hints.h"
#include "driver_fixture.h"
#include "events/input_events.h"
#include "physics/vehicle_physics.h"
#include "simulation/scenario_clock.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::driver_fixture;

// Bit in the driver's Flags that tells a handled point from a skipped one: it stays clear under an
// order that does not drive and is raised under shunting.
constexpr int stop_point_seen = 0x100000;

// A negative time marks a row without a stop: "lp" carries -1 in all four fields and is treated as
// a pass. Hours are whole numbers, while minutes may have a fraction.
struct timetable_row {
    char const *station;
    int arrival_hour;
    float arrival_minute;
    int departure_hour;
    float departure_minute;
    char const *track_data = "";
};

// A three-vehicle, 50 m train on "a" whose AI driver runs the timetable "4711"
// sta (dep 12:00) - lp (pass) - stm (12:04 / 12:05) - stb (12:09), heading for row `current`.
class stop_points : public driver_fixture {
protected:
    // The driver has to be found before fill() runs, because fill() and head_for() write through
    // d. The clock is set last, to 12:04:00, one minute before stm's departure, so a test that
    // leaves it alone sees a train that still has to wait.
    stop_points()
    {
        global_settings().debuglog |= 8;
        lay_line({"a:2000"});
        train = consist({{"loco", "core_loco"}, {"car1", "core_wagon"}, {"car2", "core_wagon"}}, "a", 500.0);
        d = &driver_of(train.front());
        // Slot 1 is made the current order, so a test changes what the driver is doing by writing
        // orders[1].
        d->orders[1] = driver_order::obey_train;
        d->order_index = 1;
        d->order_top = 2;
        // The limits worked out in the tests rest on these numbers, for example the 415 m reach,
        // the 280 m drop limit and the platform room of 2 * 20 + 50. Changing one of them moves
        // the boundary cases.
        d->consist_length = 50.0;
        d->min_approach = 10.0;
        d->slow_down_distance = 20.0;
        d->braking_distance = 100.0;
        fill({{"sta", 12, 0.f, 12, 0.f},
              {"lp", -1, -1.f, -1, -1.f},
              {"stm", 12, 4.f, 12, 5.f},
              {"stb", 12, 9.f, 12, 9.f}});
        clock(12, 4, 0);
        saved_exchange = registered_driver_hooks().exchange_passengers;
    }
    // The hook table and the scenario clock outlive the test, so both are put back here; otherwise
    // a stubbed exchange or a shifted time would reach the next test.
    ~stop_points() override
    {
        registered_driver_hooks().exchange_passengers = saved_exchange;
        clock(saved_clock[0], saved_clock[1], saved_clock[2]);
    }

    // Rows count from 1: n is raised before it is used as an index, so "sta" lands in rows[1] and
    // "stb" in rows[4], and the final n is also the stop count. It ends by heading for row 3, so
    // the list needs at least three rows.
    void fill(std::initializer_list<timetable_row> rows)
    {
        auto &tt = d->Timetable();
        tt.Reset("4711");
        tt.relation_from = "sta";
        tt.relation_to = "stb";
        int n = 0;
        for (auto const &row : rows) {
            auto &stop = tt.rows[static_cast<std::size_t>(++n)];
            stop.station_name = row.station;
            stop.arrival_hour = row.arrival_hour;
            stop.arrival_minute = row.arrival_minute;
            stop.departure_hour = row.departure_hour;
            stop.departure_minute = row.departure_minute;
            stop.track_data = row.track_data;
        }
        tt.stop_count = n;
        head_for(3);
    }
    // The position is held in two indexes and the next name in two copies, one in the timetable
    // and one in the driver. All four are set together, since the handler is expected to keep them
    // in step. A test that renames a row must call this again.
    void head_for(int row)
    {
        auto &tt = d->Timetable();
        tt.current_stop = row;
        tt.current_row = row;
        tt.next_station_name = tt.rows[static_cast<std::size_t>(row)].station_name;
        d->next_station_name = tt.next_station_name;
    }
    // Writes the shared clock directly. Values are only narrowed to 16 bits, with no carry, so
    // minute 60 would not become the next hour.
    static void clock(int hour, int minute, int second)
    {
        scenario_clock::hour = static_cast<std::uint16_t>(hour);
        scenario_clock::minute = static_cast<std::uint16_t>(minute);
        scenario_clock::second = static_cast<std::uint16_t>(second);
    }
    void move(double kmh) { d->Mover->SpeedKmh = kmh; }

    // The record refers to the event by a raw pointer. The event therefore lives on the heap in
    // `events`, where its address holds even when the vector grows, and it lasts as long as the
    // fixture. p and q become value1 and value2, from which the handler takes the stop shift, the
    // platform room and the door side.
    TSpeedRecord point(std::string const &station, double distance, double p = 60.0, double q = 152.0)
    {
        auto &made = *events.emplace_back(std::make_unique<putvalues_event>());
        made.name = station + ":stop";
        made.text = "PassengerStopPoint:" + station;
        made.command = cm_passenger_stop_point;
        made.value1 = p;
        made.value2 = q;
        made.passive = true;
        TSpeedRecord record;
        record.SetFromEvent(&made, distance, d->consist_length, d->CurrentOrder());
        return record;
    }
    // A record whose shift is already taken, so its distance stays as given.
    TSpeedRecord placed(std::string const &station, double distance, double p = 60.0, double q = 152.0)
    {
        auto record = point(station, distance, p, q);
        record.StopShiftApplied = true;
        return record;
    }
    // True goes with a record that is skipped, dropped or finished with, and false with one that
    // still counts for the drive. The default stop distance of 10000 lies beyond every point used
    // here, so only a test that passes a nearer one meets the case of standing short.
    bool handle(TSpeedRecord &record, int &state, double stop_distance = 10000.0)
    {
        return d->TableUpdateStopPoint(state, record, stop_distance);
    }
    // For tests that do not look at the state; each call starts from a fresh 0.
    bool handle(TSpeedRecord &record)
    {
        int state = 0;
        return handle(record, state);
    }
    // Builds the expected log text from the clock at the moment of the call, so it must run before
    // the clock is changed again. Numbers are not padded and seconds are left out: 12:03:10 gives
    // "at 12:3".
    std::string line(std::string const &what) const
    {
        return d->VehicleName() + " as 4711: at " + std::to_string(scenario_clock::hour) + ":" +
               std::to_string(scenario_clock::minute) + " " + what;
    }

    std::vector<TDynamicObject *> train;
    TAutoDriver *d = nullptr;
    std::vector<std::unique_ptr<putvalues_event>> events;
    // A plain function pointer, so a test can only install a lambda without captures.
    float (*saved_exchange)(TDynamicObject *, TTimetable const &, int) = nullptr;
    // Filled by its initializer before the constructor body runs, which is why the clock() call
    // there does not overwrite the values to be restored.
    int saved_clock[3] = {scenario_clock::hour, scenario_clock::minute, scenario_clock::second};
};

// The order of the two halves matters: the seen bit is checked while still clear, and the shunting
// half then raises it with the same record.
TEST_F(stop_points, are_skipped_outside_the_driving_orders)
{
    d->orders[1] = driver_order::wait_for_orders;
    auto r = point("stm", 100.0);
    move(30.0);
    EXPECT_TRUE(handle(r));
    EXPECT_EQ(r.Velocity, 0.0);
    EXPECT_EQ(d->Flags & stop_point_seen, 0);

    d->orders[1] = driver_order::shunt;
    EXPECT_FALSE(handle(r)) << "shunting drives by the timetable too";
    EXPECT_NE(d->Flags & stop_point_seen, 0);
}

TEST_F(stop_points, another_stations_point_within_reach_sets_the_timetable)
{
    // reach: 1.15 * 100 + 300 = 415 m
    struct row {
        char const *text;
        double distance;
        bool matched_before;
        int current;
    };
    // One case matches and each other case breaks one condition: 420 m is past the 415 m reach, a
    // point was matched before, -5 m is already behind, and "nowhere" is in no row. "STB" also
    // shows that upper case is accepted.
    for (auto const &c : {row{"STB", 400.0, false, 4}, row{"stb", 420.0, false, 3}, row{"stb", 400.0, true, 3},
                          row{"stb", -5.0, false, 3}, row{"nowhere", 100.0, false, 3}}) {
        SCOPED_TRACE(c.text + std::to_string(c.distance));
        head_for(3);
        // Reset each round, because an accepted point raises this mark and would make the
        // following cases fail to match for the wrong reason.
        d->stop_point_matched = c.matched_before;
        auto r = point(c.text, c.distance);
        EXPECT_TRUE(handle(r));
        EXPECT_EQ(d->Timetable().current_stop, c.current);
        EXPECT_EQ(d->Timetable().current_row, c.current) << "the starting stop follows";
        EXPECT_EQ(d->next_station_name, c.current == 4 ? "stb" : "stm");
    }
    // 51 m behind is just more than the 50 m length of the train, so its tail has cleared the
    // point as well.
    auto behind = point("stb", -51.0);
    handle(behind);
    EXPECT_EQ(behind.Flags, 0u) << "inactive once the train is past it";
}

TEST_F(stop_points, a_station_name_of_40_characters_matches)
{
    std::string const name(40, 'w');
    auto &tt = d->Timetable();
    tt.rows[3].station_name = name;
    // Needed after the renaming, as fill() had already copied "stm" into both next names.
    head_for(3);
    move(30.0);
    auto r = point(name, 300.0);
    EXPECT_FALSE(handle(r)) << "the next station's point, approached";
    EXPECT_EQ(r.Velocity, 0.0);
    EXPECT_TRUE(d->stop_point_matched);
}

TEST_F(stop_points, a_pass_row_is_logged_within_200_m_and_moves_the_timetable_on)
{
    head_for(2);
    clock(12, 3, 10);
    move(60.0);
    auto r = point("lp", 250.0);
    EXPECT_FALSE(handle(r));
    EXPECT_EQ(r.Velocity, -1.0) << "no stop at a pass row";
    EXPECT_EQ(log.count_starting(d->VehicleName() + " as 4711"), 0u);

    // The same record is brought nearer, as a later pass of the walk would do: 250 m was outside
    // the 200 m limit and 150 m is inside it.
    r.Distance = 150.0;
    EXPECT_TRUE(handle(r));
    EXPECT_EQ(log.count(line("passed lp")), 1u);
    EXPECT_EQ(d->Timetable().current_stop, 3);
    EXPECT_EQ(d->Timetable().current_row, 3);
    EXPECT_EQ(d->next_station_name, "stm");
    EXPECT_EQ(r.Flags, 0u);
    // The odometer counts kilometres: 0.05 is the 50 m train, so the announcement is due 300 m
    // further on.
    EXPECT_NEAR(d->announcement_time, d->Mover->Odometer + 0.25 + 0.05, 1e-9);
}

TEST_F(stop_points, the_stop_shift_is_taken_once_or_the_point_is_dropped)
{
    move(30.0);
    struct row {
        double p, q;
        double shift; // < 0: the record goes inactive
    };
    // A p of -30 gives a shift of 30, so the distance goes from 300 to 270. The case with q = -40
    // drops the record, and p = 0 leaves the distance as it was.
    for (auto const &c : {row{-30.0, 200.0, 30.0}, row{100.0, 120.0, 60.0}, row{60.0, -40.0, -1.0},
                          row{0.0, 10.0, 0.0}}) {
        SCOPED_TRACE(std::to_string(c.p) + ", " + std::to_string(c.q));
        auto r = point("stm", 300.0, c.p, c.q);
        bool const skipped = handle(r);
        if (c.shift < 0.0) {
            EXPECT_TRUE(skipped);
            EXPECT_EQ(r.Flags, 0u);
            continue;
        }
        EXPECT_FALSE(skipped);
        EXPECT_DOUBLE_EQ(r.StopShift, c.shift);
        EXPECT_DOUBLE_EQ(r.Distance, 300.0 - c.shift);
        handle(r);
        EXPECT_DOUBLE_EQ(r.Distance, 300.0 - c.shift) << "subtracted once";
    }
}

TEST_F(stop_points, a_human_driver_drops_a_point_it_has_left_behind)
{
    move(10.0);
    d->AIControlled = false;
    // max(250, 50 + 100) + the shift of 30
    auto kept = placed("stm", -279.0, -30.0);
    // placed() only marks the shift as taken, so its size has to be given here. The limit becomes
    // 250 + 30 = 280 m, with -279 kept and -281 dropped.
    kept.StopShift = 30.0;
    EXPECT_FALSE(handle(kept));
    EXPECT_NE(kept.Flags, 0u);
    auto dropped = placed("stm", -281.0, -30.0);
    dropped.StopShift = 30.0;
    EXPECT_TRUE(handle(dropped));
    EXPECT_EQ(dropped.Flags, 0u);

    d->AIControlled = true;
    auto ai = placed("stm", -281.0, -30.0);
    ai.StopShift = 30.0;
    EXPECT_FALSE(handle(ai)) << "an AI driver keeps it";
}

TEST_F(stop_points, announcement_1_plays_between_250_and_750_m)
{
    move(60.0);
    for (auto const [distance, played] : {std::pair{240.0, false}, std::pair{500.0, true}, std::pair{760.0, false}}) {
        // Cleared each round; otherwise the 1 left by the 500 m case would still be there at 760 m
        // and count as played.
        d->last_announcement = 0;
        auto r = placed("stm", distance);
        EXPECT_FALSE(handle(r));
        EXPECT_EQ(r.Velocity, 0.0) << "a stop ahead";
        EXPECT_EQ(d->last_announcement == 1, played) << distance;
    }
}

TEST_F(stop_points, standing_short_of_the_point_drives_on)
{
    move(0.0);
    d->Flags &= ~driver_flag::timetable_start_moving;
    auto r = placed("stm", 80.0);
    int state = 0;
    EXPECT_FALSE(handle(r, state, 50.0)) << "the stop distance is nearer than the point";
    EXPECT_FALSE(d->at_stop_point);
    EXPECT_EQ(r.Velocity, -1.0);

    // with flag 0x1 the platform's room decides: max(2 * 20 + 50, 152) >= 80 + 50 + 0 - 5
    d->Flags |= driver_flag::timetable_start_moving;
    // The room is max(90, 152) = 152 and the need is 80 + 50 + 0 - 5 = 125, so the train counts as
    // standing at the point although it is 80 m short of it.
    handle(r, state, 50.0);
    EXPECT_TRUE(d->at_stop_point);
}

TEST_F(stop_points, at_the_stand_the_doors_the_exchange_and_announcement_2_are_set_once)
{
    // The returned 30 seconds show up as orders_wait_time = -30: the wait is stored as a negative
    // value.
    registered_driver_hooks().exchange_passengers = [](TDynamicObject *, TTimetable const &, int) { return 30.f; };
    move(0.0);
    // In these cases the expected side equals the units digit of q's whole part, whatever the
    // sign: 152 gives 2, 13.7 gives 3 and -121 gives 1.
    for (auto const [q, side] : {std::pair{152.0, 2}, std::pair{13.7, 3}, std::pair{-121.0, 1}}) {
        SCOPED_TRACE(q);
        head_for(3);
        // The handler remembers the station it last stopped at, and without clearing it the second
        // round would count as the same stop and set nothing. The repeat after the loop leaves it
        // at "stm" for exactly that reason.
        d->last_stopped_station.clear();
        d->last_announcement = 0;
        d->orders_wait_time = 0.0;
        auto r = placed("stm", 5.0, 60.0, q);
        EXPECT_FALSE(handle(r)) << "before the departure time";
        EXPECT_TRUE(d->at_stop_point);
        EXPECT_EQ(d->door_side_code, side);
        EXPECT_EQ(d->orders_wait_time, -30.0);
        EXPECT_EQ(d->last_announcement, 2);
        EXPECT_TRUE(d->arrival_announcement_pending);
        EXPECT_EQ(d->last_stopped_station, "stm");
        EXPECT_TRUE(d->HasHint(hint_wait_departure_time));
    }
    head_for(3);
    d->last_announcement = 0;
    auto again = placed("stm", 5.0);
    handle(again);
    EXPECT_EQ(d->last_announcement, 0) << "announcement 2 plays once per station";
    EXPECT_EQ(d->Timetable().current_stop, 3) << "the stop holds until the departure time";
}

TEST_F(stop_points, a_marked_stop_with_two_driving_ends_turns_the_train_round)
{
    d->Timetable().rows[3].track_data = "@";
    // The start flag is raised beforehand so that finding it cleared below proves the handler did
    // it.
    d->Flags |= driver_flag::controlled_ends | driver_flag::timetable_start_moving;
    move(0.0);
    auto r = placed("stm", 5.0);
    EXPECT_TRUE(handle(r));
    EXPECT_EQ(d->CurrentOrder(), driver_order::change_direction);
    EXPECT_EQ(d->orders[3], driver_order::obey_train);
    EXPECT_NE(d->Flags & driver_flag::stop_here, 0);
    EXPECT_EQ(d->Flags & driver_flag::timetable_start_moving, 0);
    EXPECT_EQ(r.Flags, 0u);
}

TEST_F(stop_points, in_the_last_tenth_of_a_minute_the_first_exchanging_vehicle_opens_its_doors)
{
    move(0.0);
    // The loco has no door time and is passed over, which makes car1 the first vehicle that
    // exchanges passengers.
    train[0]->Physics->DoorStayOpen = 0.f;
    train[1]->Physics->DoorStayOpen = 10.f;
    train[2]->Physics->DoorStayOpen = 10.f;
    // Here the sum is 4 + 0.0167 * 30 + 0.1 = 4.601, short of 5. The condition is first met at
    // second 54, with 5.0018.
    clock(12, 4, 30);
    auto early = placed("stm", 5.0);
    EXPECT_FALSE(handle(early));
    EXPECT_EQ(d->Flags & driver_flag::doors_reopened, 0);

    clock(12, 4, 56); // 4 + 0.0167 * 56 + 0.1 >= 5
    auto r = placed("stm", 5.0);
    EXPECT_FALSE(handle(r));
    EXPECT_NE(d->Flags & driver_flag::doors_reopened, 0);
    // door side code 2, the car as placed: side 0
    EXPECT_TRUE(train[1]->Physics->Doors[0].LocalOpen);
    EXPECT_FALSE(train[1]->Physics->Doors[1].LocalOpen);
    EXPECT_FALSE(train[2]->Physics->Doors[0].LocalOpen) << "only the first one";

    // The second call finds the flag raised and must clear it. The doors of car2 do not stand in,
    // although its value is still 10.
    train[1]->Physics->DoorStayOpen = -1.f;
    handle(r);
    EXPECT_EQ(d->Flags & driver_flag::doors_reopened, 0) << "a negative value opens nothing";
}

TEST_F(stop_points, at_the_departure_time_the_train_leaves_with_the_stop_request_of_p)
{
    move(0.0);
    for (auto const [p, stop_requested] : {std::pair{61.0, true}, std::pair{60.0, false}}) {
        SCOPED_TRACE(p);
        // The first round moves the timetable on to row 4, so the second has to be set back to
        // stm. Both leave at 12:05, which is why the same log line is counted twice at the end.
        head_for(3);
        clock(12, 5, 0);
        d->Flags ^= driver_flag::stop_here;
        int state = 0;
        auto r = placed("stm", 5.0, p);
        EXPECT_TRUE(handle(r, state));
        EXPECT_EQ(state, 1);
        EXPECT_EQ((d->Flags & driver_flag::stop_here) != 0, stop_requested);
        EXPECT_NE(d->Flags & driver_flag::timetable_start_moving, 0);
        EXPECT_NE(d->Flags & driver_flag::announcement_pending, 0);
        EXPECT_EQ(d->Timetable().current_stop, 4);
        EXPECT_EQ(d->Timetable().current_row, 4);
        EXPECT_EQ(d->next_station_name, "stb");
        EXPECT_FALSE(d->at_stop_point);
        EXPECT_EQ(r.Flags, 0u);
    }
    EXPECT_EQ(log.count(line("next stb")), 2u);
}

TEST_F(stop_points, the_last_stop_ends_the_route)
{
    // A further order is queued, and the top raised to cover it, so that there is something to
    // move on to when the route ends.
    d->orders[2] = driver_order::shunt;
    d->order_top = 3;
    head_for(4);
    // This is before stb's time of 12:09, so the end of the route does not wait for the timetable.
    clock(12, 8, 40);
    move(0.0);
    auto r = placed("stb", 5.0);
    EXPECT_TRUE(handle(r));
    EXPECT_EQ(log.count(line("end of route.")), 1u);
    EXPECT_EQ(d->Timetable().TrainName, "none");
    EXPECT_EQ(d->Timetable().stop_count, 0);
    EXPECT_EQ(d->CurrentOrder(), driver_order::shunt);
    EXPECT_NE(d->Flags & driver_flag::departure_armed, 0);
    EXPECT_NE(d->Flags & driver_flag::stop_here, 0);
    EXPECT_EQ(d->Flags & driver_flag::keep_timetable, 0);
    EXPECT_EQ(d->announcement_time, -1.0);
}

TEST_F(stop_points, a_train_whose_scan_just_started_stands_at_its_first_stop_from_the_first_step)
{
    // the preparation has just switched the scan on: nothing is traced yet, and the timetable
    // has not met its first station
    auto &made = *events.emplace_back(std::make_unique<putvalues_event>());
    made.name = "sta:stop";
    made.text = "PassengerStopPoint:sta";
    made.command = cm_passenger_stop_point;
    made.value1 = 60.0;
    made.value2 = 152.0;
    // The train was placed at 500 on the line, so this point lies 30 m ahead of it.
    made.location = {0.0, 0.0, 530.0};
    made.passive = true;
    track("a")->Event2.push_back({made.name, &made});
    auto &tt = d->Timetable();
    // Index 0 stands before the first row, and "nowhere" is the next name of a timetable that has
    // met no station.
    tt.current_stop = tt.current_row = 0;
    tt.next_station_name = d->next_station_name = "nowhere";
    d->Flags |= driver_flag::route_scan;
    d->TravelDirection = 1;
    clock(11, 55, 0);
    move(0.0);

    // A single call has to trace the track, match the point to row 1, accept the station and hold
    // the speed at 0. At 11:55 the 12:00 departure is still five minutes off.
    d->ChooseSpeed(750.0);
    EXPECT_EQ(tt.current_stop, 1) << "the point 30 m ahead is sta's";
    EXPECT_EQ(tt.NextStationName(), "lp") << "sta accepted as the stop the train stands at";
    EXPECT_EQ(d->wanted_velocity, 0.0) << "it waits for 12:00 instead of setting off";
}

} // namespace
