// The speed table's upkeep: records moved and refreshed, switch changes, collection, order and texts.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "events/basic_event.h"
#include "events/event_registry.h"
#include "physics/vehicle_physics.h"
#include "route_scan_support.h"
#include "scene/track.h"
#include "simulation/registries.h"

namespace {

using driver_test::trace_fixture;

class speed_table_upkeep : public trace_fixture {
protected:
    // A hand-made record: active track or event record at a distance.
    TSpeedRecord &add(double distance, std::uint32_t flags = speed_flag::active, double velocity = -1.0)
    {
        driver->TableAddNew();
        auto &r = driver->SpeedTable.back();
        // The returned reference points into the table, so finish with it before the next add.
        r.Distance = distance;
        r.Flags = flags;
        r.Velocity = velocity;
        return r;
    }
    basic_event *event(std::string const &name) { return simulation::event_registry.find_event(name); }
};

TEST_F(speed_table_upkeep, moving_takes_the_distance_off_every_record)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    trace(2000.0);
    std::vector<double> before;
    for (auto const &r : d.SpeedTable) {
        before.push_back(r.Distance);
    }
    // Both counters are taken off together, 10 + 5 = 15 m, and both must be zero afterwards or the
    // same metres would be subtracted again by the next check.
    d.distance_moved = 10.0;
    d.TravelledDistance = 5.0; // what the vehicle ran since
    d.TableCheck(2000.0);
    ASSERT_EQ(d.SpeedTable.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(d.SpeedTable[i].Distance, before[i] - 15.0, 1e-9) << i;
    }
    EXPECT_EQ(d.distance_moved, 0.0);
    EXPECT_EQ(d.TravelledDistance, 0.0);
}

TEST_F(speed_table_upkeep, a_direction_change_traces_afresh)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    trace(2000.0);
    auto const fresh = d.SpeedTable.size();
    // Shifting the old records by 1000 m marks them, so any that survived the new trace would
    // stand out.
    for (auto &r : d.SpeedTable) {
        r.Distance += 1000.0;
    }
    d.TravelDirection = -1;
    // These 30 m belong to the old trace. Were they taken off the new records, the front one would
    // stand at -80 instead of -50.
    d.distance_moved = 30.0;
    d.TableCheck(2000.0);
    EXPECT_EQ(d.traced_direction, -1);
    ASSERT_EQ(d.SpeedTable.size(), fresh);
    EXPECT_NEAR(d.SpeedTable.front().Distance, -50.0, 0.01) << "the old records are gone";
    EXPECT_EQ(d.distance_moved, 0.0);
}

TEST_F(speed_table_upkeep, a_switch_thrown_ahead_re_traces_from_it_and_one_behind_does_not)
{
    auto &d = place({{"loco", "core_loco"}}, "c1", 50.0);
    trace(1000.0);
    ASSERT_EQ(records_of("c2").size(), 1u);
    // The route beyond the switch changes from c2 to c3, so the records after the switch must be
    // replaced while its own record stays single.
    track("csw")->SetSwitchState(1);
    d.TableCheck(1000.0);
    EXPECT_EQ(log.count("Speed table for loco detected switch change at csw (generating fresh trace)"), 1u);
    EXPECT_TRUE(records_of("c2").empty());
    ASSERT_EQ(records_of("c3").size(), 1u);
    ASSERT_EQ(records_of("csw").size(), 1u) << "cut back to the switch's record, not past it";

    d.distance_moved = 120.0; // the switch, 50 m ahead, now lies behind the front
    // This check moves the switch behind the front before it is thrown. The log is cleared
    // afterwards so that the count below covers the second throw alone.
    d.TableCheck(1000.0);
    log.clear();
    track("csw")->SetSwitchState(0);
    d.TableCheck(1000.0);
    EXPECT_EQ(log.count_starting("Speed table for loco detected switch change"), 0u);
    // The switch now leads to c2, but the train is already past it, so the c3 record has to stay.
    EXPECT_EQ(records_of("c3").size(), 1u);
}

TEST_F(speed_table_upkeep, records_behind_go_inactive_by_their_kind)
{
    struct passing_case {
        char const *type;
        char const *event;
        double distance;
        bool active;
    };
    for (auto const &c : {passing_case{"core_road", "b2:set", -1.0, false},
                          passing_case{"core_road", "b2:set", -0.5, true},
                          passing_case{"core_road", "b1:sig", -1.0, true}, // not putvalues: beyond the length
                          passing_case{"core_loco", "b2:set", -100.0, true}}) {
        // The loop places a new vehicle for each row, so the name is built from the row's values
        // to keep the vehicles apart.
        auto &d = place({{std::string("v") + c.type + c.event + std::to_string(c.distance), c.type}}, "a1", 50.0);
        auto *const passed = event(c.event);
        ASSERT_NE(passed, nullptr);
        add(c.distance, speed_flag::active | speed_flag::event).Event = passed;
        add(500.0); // the last record is left out of the pass
        // Without matching directions TableCheck would take this for a direction change and trace
        // afresh, throwing away the hand-made records.
        d.traced_direction = d.TravelDirection;
        d.TableCheck(750.0);
        // The event is compared too: if the record was collected, another one stands at the front
        // and its active bit says nothing about this case.
        EXPECT_EQ((d.SpeedTable.front().Flags & speed_flag::active) != 0 && d.SpeedTable.front().Event == passed,
                  c.active)
            << c.type << ' ' << c.event << ' ' << c.distance;
    }
}

TEST_F(speed_table_upkeep, track_records_behind_are_dropped)
{
    auto &d = place({{"loco", "core_loco"}, {"wagon", "core_wagon"}}, "a1", 50.0);
    trace(2000.0);
    auto *a1 = track("a1");
    d.distance_moved = 150.0 + 30.5 + 1.0; // the rear leaves a1 (50 m ahead of the front)
    log.clear();
    d.TableCheck(2000.0);
    EXPECT_TRUE(records_of("a1").empty());
    EXPECT_EQ(log.count("Speed table garbage collection for loco cut away 1 record"), 1u);

    // a passed plain piece without a limit is dead at once
    a1->VelocityLimit = -1.0;
    d.SpeedTable.insert(d.SpeedTable.begin(), TSpeedRecord{});
    d.SpeedTable.front().SetFromTrack(a1, -10.0, speed_flag::active);
    // A second copy of the dead record, so that the log line must report 2 records.
    d.SpeedTable.insert(d.SpeedTable.begin(), d.SpeedTable.front());
    // Inserting at the front bypasses TableAddNew, so the index of the last record has to be set
    // by hand.
    d.table_last = static_cast<int>(d.SpeedTable.size()) - 1;
    log.clear();
    d.TableCheck(2000.0);
    EXPECT_EQ(log.count("Speed table garbage collection for loco cut away 2 records"), 1u);
}

TEST_F(speed_table_upkeep, the_scan_distance_beyond_the_last_record_extends_the_trace)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    trace(750.0);
    EXPECT_TRUE(records_of("a6").empty());
    EXPECT_EQ(d.scan_distance, 750.0);
    d.TableCheck(1500.0);
    EXPECT_EQ(records_of("a6").size(), 1u);
    // the scan distance is kept within 750 ... 20000 m
    for (auto const &[asked, kept] : {std::pair{100.0, 750.0}, std::pair{1e9, 20000.0}, std::pair{std::nan(""), 750.0}}) {
        d.TableCheck(asked);
        EXPECT_EQ(d.scan_distance, kept) << asked;
    }
}

TEST_F(speed_table_upkeep, garbage_keeps_the_last_record_and_moves_the_signal_indices)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    // Flags of 0 lack the active bit, which makes the record dead and open to collection unless it
    // is the last.
    add(10.0, 0); // alone: never collected
    d.TableGarbage();
    EXPECT_EQ(d.SpeedTable.size(), 1u);
    add(20.0, 0); // the last, though dead, stays
    d.TableGarbage();
    EXPECT_EQ(d.SpeedTable.size(), 1u) << "the first, dead, goes";

    d.TableClear();
    add(1.0, 0);
    add(2.0); // the first signal
    add(3.0, 0);
    add(4.0); // the stop signal
    add(5.0, 0);
    d.first_signal_index = 1;
    d.stop_signal_index = 3;
    // The dead records 1.0 and 3.0 go, and 5.0 stays as the last. Of 2.0, 4.0 and 5.0 the first
    // signal moves from index 1 to 0 and the stop signal from 3 to 1.
    d.TableGarbage();
    ASSERT_EQ(d.SpeedTable.size(), 3u);
    EXPECT_EQ(d.SpeedTable[0].Distance, 2.0);
    EXPECT_EQ(d.first_signal_index, 0);
    EXPECT_EQ(d.stop_signal_index, 1);
    EXPECT_EQ(d.table_last, 2);
    EXPECT_EQ(log.count("Speed table garbage collection for loco cut away 2 records"), 1u);

    // The dead 5.0 record is no longer the last after this, so it is collected together with the
    // stop signal's record.
    add(6.0);
    d.SpeedTable[1].Flags = 0;
    d.TableGarbage();
    EXPECT_EQ(d.stop_signal_index, -1) << "its record was dropped";
    EXPECT_EQ(d.first_signal_index, 0);
    // The log is not cleared in this test, so this single line is the one from the two-record
    // table at the start.
    EXPECT_EQ(log.count("Speed table garbage collection for loco cut away 1 record"), 1u);
}

TEST_F(speed_table_upkeep, sort_makes_one_pass_and_moves_the_indices)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    add(2.0);
    add(1.0);
    d.TableSort();
    EXPECT_EQ(d.SpeedTable[0].Distance, 2.0) << "two records stay as they are";

    add(0.5);
    d.first_signal_index = 0; // 2.0
    d.stop_signal_index = 2;  // 0.5
    // The pass swaps neighbours: 2, 1, 0.5 becomes 1, 2, 0.5 and then 1, 0.5, 2. The index on 2.0
    // follows it from 0 to 2, and the one on 0.5 goes from 2 to 1.
    d.TableSort();
    ASSERT_EQ(d.SpeedTable.size(), 3u);
    EXPECT_EQ(d.SpeedTable[0].Distance, 1.0);
    EXPECT_EQ(d.SpeedTable[1].Distance, 0.5) << "one pass only";
    EXPECT_EQ(d.SpeedTable[2].Distance, 2.0);
    EXPECT_EQ(d.first_signal_index, 2);
    EXPECT_EQ(d.stop_signal_index, 1);
}

TEST_F(speed_table_upkeep, an_event_is_admitted_again_only_100_m_on)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    auto *signal = event("b2:set");
    EXPECT_TRUE(d.TableNotFound(signal, 50.0));
    auto &r = add(50.0, speed_flag::active | speed_flag::event);
    r.Event = signal;
    EXPECT_FALSE(d.TableNotFound(signal, 60.0));
    // The record stands at 50 m, so 150 m is exactly 100 m on and still refused; 150.5 m is the
    // first value tried that passes.
    EXPECT_FALSE(d.TableNotFound(signal, 150.0));
    EXPECT_TRUE(d.TableNotFound(signal, 150.5));
    r.Flags = speed_flag::event;
    EXPECT_TRUE(d.TableNotFound(signal, 60.0)) << "an inactive record does not count";
}

TEST_F(speed_table_upkeep, record_texts)
{
    auto &d = place({{"loco", "core_loco"}}, "a1", 50.0);
    auto &r = add(12.34, speed_flag::active | speed_flag::event | speed_flag::set_velocity, 40.0);
    r.Event = event("b2:set");
    r.Location = {100.0, 0.0, 800.0};
    // Distance is rounded to one decimal and the flags are printed as eight hexadecimal digits.
    // The numbers in brackets are the event's two values.
    EXPECT_EQ(r.Text(), "  12.3    40   00004101   b2:set [40, 40] (100.00, 0.00, 800.00)");
    auto &t = add(-3.0, speed_flag::active | speed_flag::track, -1.0);
    t.Track = track("a2");
    // A velocity of -1 is shown as a dash, and a record with a track in place of an event prints
    // the track's name without brackets.
    EXPECT_EQ(d.SpeedTableEntryText(1), "  -3.0     -   00000003   a2 (0.00, 0.00, 0.00)");
    t.Flags = speed_flag::track;
    EXPECT_EQ(d.SpeedTableEntryText(1), "Empty");
    // The table has indices 0 and 1, so 2 and -1 lie just outside either end and must give no text
    // instead of reading past it.
    EXPECT_EQ(d.SpeedTableEntryText(2), "");
    EXPECT_EQ(d.SpeedTableEntryText(-1), "");
}

} // namespace
