// Event registry: insert and duplicates, the queue's order and launch times, the update loop, launchers and export.
#include <cmath>
#include <map>
#include <random>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "driver/auto_driver.h"
#include "events/event_launcher.h"
#include "events/memcell.h"
#include "events/sound_events.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "tests/events/registry_support.h"
#include "vehicle/dynamic_object.h"

namespace {

using registry_test::probe_event;
using strings = std::vector<std::string>;
auto &registry = simulation::event_registry;

class event_registry_test : public registry_test::registry_fixture {
protected:
    // The vehicle goes into the simulation's own table and not just into the fixture, because
    // commands find vehicles there by name. The table owns it; the returned pointer is for the
    // test's comparisons.
    TDynamicObject *add_vehicle(std::string const &name)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        auto *const raw = vehicle.get();
        simulation::vehicles().insert(std::move(vehicle), name);
        return raw;
    }
};

TEST_F(event_registry_test, queue_keeps_time_order_and_queueing_order_for_ties)
{
    step(1.0);
    auto *late = add("late", 3.0);
    auto *first = add("first", 1.0);
    auto *second = add("second", 1.0);
    auto *early = add("early", 0.5);
    auto *third = add("third", 1.0);
    // Measured from now, the launches fall at 3, 1, 1, 0.5 and 1. Insertion must place "early"
    // before entries already queued, and "third" after the other two that share its time.
    for (auto *event : {late, first, second, early, third}) {
        EXPECT_TRUE(registry.add_to_queue(event, nullptr));
    }
    EXPECT_EQ(queue_names(), (strings{"early", "first", "second", "third", "late"}));
    // Two seconds on, the four launches at 0.5 and 1 have run and "late" has one second left. The
    // next two land on either side of it, at 0.5 and 5, so both an insert at the head and an
    // append are checked after the queue has shrunk.
    step(2.0);
    EXPECT_EQ(lines_starting("EVENT LAUNCHED"),
              (strings{"EVENT LAUNCHED: early", "EVENT LAUNCHED: first", "EVENT LAUNCHED: second",
                       "EVENT LAUNCHED: third"}));
    EXPECT_EQ(queue_names(), strings{"late"});
    // An append after the last entry still walks in time order.
    auto *after = add("after", 5.0);
    auto *before = add("before", 0.5);
    registry.add_to_queue(after, nullptr);
    registry.add_to_queue(before, nullptr);
    EXPECT_EQ(queue_names(), (strings{"before", "late", "after"}));
}

TEST_F(event_registry_test, long_queues_keep_the_order_of_a_stable_time_sort)
{
    // Many ties and long walks, with runs taking events off the head between the inserts.
    std::mt19937 engine(7);
    std::multimap<double, std::string> expected; // equal keys keep their insertion order
    // Captures the map by reference, so each call lists what is expected at that moment, after the
    // inserts and erasures made so far.
    auto const compare = [&expected]() {
        strings order;
        for (auto const &[time, name] : expected) {
            order.push_back(name);
        }
        return order;
    };
    for (int index = 0; index < 3000; ++index) {
        // The delays are quarter seconds from 0 to 49.75, just 200 different values, so 3000
        // events are bound to share launch times. Quarters are exact in binary, which keeps the
        // ties exact.
        auto *event = add("e" + std::to_string(index), static_cast<double>(engine() % 200) * 0.25);
        registry.add_to_queue(event, nullptr);
        // The key is the launch time the registry computed, not a value worked out again here, so
        // that rounding cannot tear apart entries that are equal in the queue.
        expected.emplace(event->launch_time, event->name);
        if (index % 500 == 499) {
            ASSERT_EQ(queue_names(), compare()) << index;
            step(5.0);
            // lower_bound() keeps entries whose time equals now(), which matches the strict due
            // test of the update. upper_bound() would drop them one frame too early.
            expected.erase(expected.begin(), expected.lower_bound(now()));
            ASSERT_EQ(queue_names(), compare()) << index;
        }
    }
    EXPECT_EQ(queue_names(), compare());
    // No delay exceeds 49.75 seconds, so a step of 100 makes whatever is left due in one update
    // and must drain the queue.
    step(100.0);
    EXPECT_EQ(registry.queue_head, nullptr);
    // Queueing works again from an empty queue.
    auto *last = add("last", 1.0);
    registry.add_to_queue(last, nullptr);
    EXPECT_EQ(queue_names(), strings{"last"});
}

TEST_F(event_registry_test, launch_times_count_the_delay_as_its_size_and_clamp_at_zero)
{
    // Moves the clock away from its start, so that "clamped to 0" and "due right now" are
    // different times and cannot be confused.
    step(10.0);
    struct row {
        double delay;
        double extra;
        double expected_offset; // from now; NaN means clamped to 0
    };
    row const rows[] = {
        {0.0, 0.0, 0.0}, {2.0, 0.0, 2.0}, {-5.0, 0.0, 5.0}, {2.0, 1.5, 3.5}, {1.0, -1e9, NAN}, {-1.0, -0.5, 0.5},
    };
    int index = 0;
    for (auto const &r : rows) {
        SCOPED_TRACE(index);
        auto *event = add("e" + std::to_string(index++), r.delay);
        ASSERT_TRUE(registry.add_to_queue(event, nullptr, r.extra));
        EXPECT_DOUBLE_EQ(event->launch_time, std::isnan(r.expected_offset) ? 0.0 : now() + r.expected_offset);
    }
}

TEST_F(event_registry_test, the_due_test_is_strict_so_a_zero_delay_waits_for_the_next_frame)
{
    step(1.0);
    auto *event = add("e", 0.0);
    registry.add_to_queue(event, nullptr);
    // Calls update() without moving the clock, so the launch time equals the current time exactly.
    // Equal does not count as due.
    registry.update();
    EXPECT_EQ(event->runs, 0);
    EXPECT_EQ(event->queued, 1);
    step(0.1);
    EXPECT_EQ(event->runs, 1);
    EXPECT_EQ(event->queued, 0);
    EXPECT_EQ(registry.queue_head, nullptr);
}

TEST_F(event_registry_test, a_clamped_launch_runs_at_the_next_update)
{
    step(1.0);
    auto *event = add("e", 1.0);
    // The clamp gives a time of 0, which is earlier than the current time, so the strict test
    // already holds at the next update and the event's own delay plays no part.
    registry.add_to_queue(event, nullptr, -1e9);
    EXPECT_EQ(event->launch_time, 0.0);
    step(0.1);
    EXPECT_EQ(event->runs, 1);
}

TEST_F(event_registry_test, negative_delay_is_queued_at_init_and_waits_its_size_on_later_launches)
{
    auto *event = add("start", -5.0);
    // init_events() queues events with a negative delay by itself, here five seconds ahead. After
    // 4.9 seconds the event is still waiting; after 5.1 it has run.
    registry.init_events();
    EXPECT_EQ(event->inits, 1);
    EXPECT_EQ(queue_names(), strings{"start"});
    step(4.9);
    EXPECT_EQ(event->runs, 0);
    step(0.2);
    EXPECT_EQ(event->runs, 1);
    auto const queued_at = now();
    // The negative sign asks for the launch at start only. Later launches have to be requested,
    // and then wait the same five seconds.
    registry.add_to_queue(event, nullptr);
    EXPECT_DOUBLE_EQ(event->launch_time, queued_at + 5.0);
}

TEST_F(event_registry_test, refused_calls_change_nothing_and_ignored_events_are_accepted_unqueued)
{
    auto *first = add_vehicle("first");
    auto *other = add_vehicle("other");
    auto *queued = add("queued", 1.0);
    ASSERT_TRUE(registry.add_to_queue(queued, first));
    auto *passive = add("passive");
    passive->passive = true;
    auto *ignored = add("ignored");
    ignored->ignored = true;
    // Removes the line logged when `queued` was accepted, so the final check speaks for the
    // refused calls and the ignored event alone.
    log.clear();

    // The result says whether the call was accepted, not whether something was queued. Busy,
    // passive and null events give false; an ignored one gives true although its `queued` count
    // stays 0.
    EXPECT_FALSE(registry.add_to_queue(queued, other));
    EXPECT_EQ(queued->activator, first); // the pending launch keeps its vehicle
    EXPECT_EQ(queued->queued, 1);
    EXPECT_FALSE(registry.add_to_queue(passive, other));
    EXPECT_EQ(passive->activator, nullptr);
    EXPECT_FALSE(registry.add_to_queue(nullptr, other));
    EXPECT_TRUE(registry.add_to_queue(ignored, other));
    EXPECT_EQ(ignored->queued, 0);
    EXPECT_EQ(queue_names(), strings{"queued"});
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(event_registry_test, instant_events_run_inside_the_call_and_queue_only_the_next_usable_sibling)
{
    // Must be set before the events are added, because insert() decides at that moment whether a
    // repeated name is chained as a sibling or disabled.
    global_settings().joinduplicatedevents = true;
    auto *train = add_vehicle("train");
    auto *head = add("chain", 0.0, true);
    auto *passive = add("chain", 1.0);
    auto *busy = add("chain", 1.0);
    auto *next = add("chain", 1.0);
    auto *last = add("chain", 1.0);
    // Set after insertion on purpose, since joining an event to a chain clears its passive mark.
    // The count set on `busy` makes it look queued although it is in no queue.
    passive->passive = true;
    busy->queued = 1;
    log.clear();

    EXPECT_TRUE(registry.add_to_queue(head, train));
    EXPECT_EQ(head->runs, 1);
    // The launch line comes first because the head runs inside add_to_queue(). Then the chain is
    // searched: the passive and the busy sibling are stepped over, `next` is queued with the same
    // vehicle, and the search stops before `last`.
    EXPECT_EQ(log.lines(), (strings{"EVENT LAUNCHED by train: chain", "EVENT ADDED TO QUEUE by train: chain"}));
    EXPECT_EQ(head->queued, 0);
    EXPECT_EQ(next->queued, 1);
    EXPECT_EQ(next->activator, train);
    EXPECT_EQ(last->queued, 0);
    EXPECT_EQ(registry.queue_head, next);
    // No further entry follows, so `busy` was not linked in by mistake and `last` was not queued
    // along with `next`.
    EXPECT_EQ(registry.queue_head->queue_next, nullptr);
}

TEST_F(event_registry_test, an_instant_event_without_usable_siblings_queues_nothing)
{
    auto *head = add("alone", 0.0, true);
    EXPECT_TRUE(registry.add_to_queue(head, nullptr));
    EXPECT_EQ(head->runs, 1);
    EXPECT_EQ(registry.queue_head, nullptr);
    // Ignored instant events still hand on to their chain, but do not run themselves.
    head->ignored = true;
    EXPECT_TRUE(registry.add_to_queue(head, nullptr));
    EXPECT_EQ(head->runs, 1);
}

TEST_F(event_registry_test, the_script_kind_runs_instantly_without_delays)
{
    // Static, so that a lambda without captures can count in it. It is set back to zero because a
    // static keeps its value if the test is repeated in the same process.
    static int calls = 0;
    calls = 0;
    auto script = std::make_unique<lua_event>("script", 0.0, 0.0, [](basic_event *, TDynamicObject *) { ++calls; });
    auto *raw = script.get();
    ASSERT_TRUE(registry.insert(std::move(script)));
    EXPECT_TRUE(registry.add_to_queue(raw, nullptr));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(registry.queue_head, nullptr);
}

TEST_F(event_registry_test, an_instant_event_launched_from_its_own_run_is_queued_instead)
{
    auto *event = add("self", 0.0, true);
    // The handler launches its own event while it is still running. Running it again at once would
    // recurse without end, so the call is accepted and the event is put in the queue instead.
    event->on_run = [](probe_event &self) { EXPECT_TRUE(registry.add_to_queue(&self, nullptr)); };
    step(1.0);
    EXPECT_TRUE(registry.add_to_queue(event, nullptr));
    EXPECT_EQ(event->runs, 1);
    EXPECT_EQ(event->queued, 1);
    // The zero delay makes the queued copy due as soon as the clock moves. Its run queues the
    // event again, so there is one run per update and `queued` is back at 1 afterwards.
    step(0.1);
    EXPECT_EQ(event->runs, 2); // from the queue; its own relaunch is queued again
    EXPECT_EQ(event->queued, 1);
}

TEST_F(event_registry_test, a_handler_requeueing_itself_with_a_negative_total_waits_for_the_next_update)
{
    auto *event = add("again", 1.0);
    // The delay of 1 and the extra of -10 make a total of -9, a time already past. If that were
    // kept, the update in progress would find the event due again and again.
    event->on_run = [](probe_event &self) { registry.add_to_queue(&self, nullptr, -10.0); };
    registry.add_to_queue(event, nullptr);
    step(2.0);
    EXPECT_EQ(event->runs, 1);
    // The launch time is raised to the present instead. Because an event due exactly now has to
    // wait, the running update can finish and each later frame gives one run.
    EXPECT_DOUBLE_EQ(event->launch_time, now());
    for (int frame = 2; frame <= 4; ++frame) {
        step(0.1);
        EXPECT_EQ(event->runs, frame);
    }
}

// At 10:30:30 the clock counts as 30 + 30 * 0.0167 = 30.501 minutes. A departure at minute 35 is
// then 4.499 minutes or 269.94 seconds away, and the event's 30 seconds make it 299.94. For the
// train's driver, with minute 31, it is 0.499 minutes, 29.94 + 30 = 59.94.
TEST_F(event_registry_test, departure_delays_use_the_driving_or_controlling_driver_and_the_0_0167_factor)
{
    scenario_clock::hour = 10;
    scenario_clock::minute = 30;
    scenario_clock::second = 30;
    auto *loco = add_vehicle("loco");
    auto *wagon = add_vehicle("wagon");
    auto *loose = add_vehicle("loose");
    loco->Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
    // Fills in row 1 and makes it both the last and the current row, so the departure delay has
    // exactly one stop to work with.
    auto const departing = [](TTimetable &timetable, char const *station, float minute) {
        auto &stop = timetable.rows[1];
        stop.station_name = station;
        stop.arrival_hour = stop.departure_hour = 10;
        stop.arrival_minute = 20.f;
        stop.departure_minute = minute;
        timetable.stop_count = 1;
        timetable.current_row = 1;
    };
    departing(loco->Driver->Timetable(), "here", 35.f);
    TAutoDriver chief{false, nullptr, false};
    departing(chief.Timetable(), "there", 31.f);
    // The wagon has no driver of its own and reaches the loco's timetable through this link. The
    // loose vehicle has neither, so the departure delay has no effect on it.
    wagon->ControllingDriver = loco->Driver.get();
    step(2.0);

    struct row {
        TDynamicObject *vehicle;
        bool driving;               // the loco's own driver
        TAutoDriver *controlling;   // the loco's train driver
        double expected_offset;
    };
    row const rows[] = {
        {loco, true, &chief, 299.94}, // own driver while it drives; 1/60 would give 300
        {loco, false, &chief, 59.94}, // not driving: the train's driver
        {loco, false, nullptr, 0.0},  // neither: no timetable term, no departure delay
        {wagon, false, nullptr, 299.94},
        {loose, false, nullptr, 0.0},
        {nullptr, true, nullptr, 0.0},
    };
    int index = 0;
    for (auto const &r : rows) {
        SCOPED_TRACE(index);
        // A vehicle's own driver counts only while flagged as primary; otherwise its controlling
        // driver is asked. The rows switch the flag and the link separately to show which one
        // wins.
        loco->Driver->Flags = r.driving ? driver_flag::primary : 0;
        // The later rows set this to null, so the loco no longer points at `chief`, a local
        // object, when the test ends.
        loco->ControllingDriver = r.controlling;
        // With a delay of 0 the offset measured below comes from the departure term alone. Each
        // event gets its own name, as a repeated one would be treated as a duplicate.
        auto *event = add("d" + std::to_string(index++), 0.0);
        event->departure_delay = 30.0;
        registry.add_to_queue(event, r.vehicle);
        EXPECT_NEAR(event->launch_time - now(), r.expected_offset, 1e-9);
    }
    // The clock is global. Left at 10:30:30 it would move the departure times of any test that
    // runs later.
    scenario_clock::hour = scenario_clock::minute = scenario_clock::second = 0;
}

TEST_F(event_registry_test, random_delays_draw_from_the_seeded_simulation_engine)
{
    global_settings().simulation_random_engine.seed(5489u);
    step(3.0);
    auto *fixed = add("fixed", 1.0);
    // An event without a random delay must not touch the engine. If it did, the next event would
    // get the second draw and the expected number would be wrong.
    registry.add_to_queue(fixed, nullptr); // no random delay: no draw
    auto *event = add("random", 1.0);
    event->random_delay = 10.0;
    registry.add_to_queue(event, nullptr);
    // The first draw after seeding is 0.8147236920927473. Scaled by the random delay of 10 and
    // added to the fixed delay of 1 it gives 9.147236920927473.
    EXPECT_DOUBLE_EQ(event->launch_time - now(), 9.147236920927473);
}

TEST_F(event_registry_test, duplicates_with_joining_off_report_and_disable_the_name)
{
    auto *train = add_vehicle("train");
    auto *head = add("dup", 1.0);
    auto *second = add("dup", 1.0);
    EXPECT_EQ(log.lines(), strings{"Bad scenario: duplicate event name \"dup\""});
    // The duplicate is still stored and linked as a sibling, but the name leads to the head, and
    // the head is now ignored. Launching by name is therefore accepted and does nothing, for
    // either of the two.
    EXPECT_TRUE(head->ignored);
    EXPECT_EQ(head->sibling, second);
    EXPECT_EQ(registry.find_event("dup"), head);
    EXPECT_EQ(registry.find_index("dup"), 0);
    EXPECT_EQ(registry.all_events().size(), 2u);
    log.clear();
    EXPECT_TRUE(registry.add_to_queue(registry.find_event("dup"), train));
    step(5.0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(head->runs + second->runs, 0);
}

TEST_F(event_registry_test, duplicates_with_joining_on_run_in_one_update_with_the_first_launch)
{
    global_settings().joinduplicatedevents = true;
    auto *train = add_vehicle("train");
    auto *head = add("dup", 1.0);
    // Built by hand and not with add(), because the passive mark has to be there before insert()
    // for the test to see that joining removes it.
    auto passive = std::make_unique<probe_event>("dup", 7.0);
    passive->passive = true;
    auto *second = passive.get();
    ASSERT_TRUE(registry.insert(std::move(passive)));
    EXPECT_FALSE(second->passive); // joining clears it
    auto *third = add("dup", 9.0);
    EXPECT_TRUE(log.lines().empty());
    step(1.0);
    registry.add_to_queue(head, train);
    // Kept before the step, as the launch time that the siblings are expected to take over. Their
    // own delays of 7 and 9 do not count when the head carries them along.
    auto const due = head->launch_time;
    step(1.5);
    // One "added" line is followed by three "launched" lines: the siblings join the running update
    // without being logged as queued, and they inherit the activator.
    EXPECT_EQ(log.lines(), (strings{"EVENT ADDED TO QUEUE by train: dup", "EVENT LAUNCHED by train: dup",
                                    "EVENT LAUNCHED by train: dup", "EVENT LAUNCHED by train: dup"}));
    for (auto *event : {head, second, third}) {
        EXPECT_EQ(event->runs, 1);
        EXPECT_EQ(event->queued, 0);
        EXPECT_DOUBLE_EQ(event->launch_time, due);
    }
    EXPECT_EQ(registry.queue_head, nullptr);
}

// These names follow patterns whose repetition is expected, so the later event is turned away
// without a report. Unlike a plain duplicate, this leaves the first one active and unlinked, and
// the refused event does not enter the list: four names leave four events.
TEST_F(event_registry_test, marked_duplicates_are_refused_silently)
{
    for (auto const *name : {"#dup", "a_shp", "alineinfo:", "b_warning"}) {
        SCOPED_TRACE(name);
        auto *first = add(name, 1.0);
        log.clear();
        EXPECT_FALSE(registry.insert(std::make_unique<probe_event>(name, 2.0)));
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(first->ignored);
        EXPECT_EQ(first->sibling, nullptr);
        EXPECT_EQ(registry.find_event(name), first);
    }
    EXPECT_EQ(registry.all_events().size(), 4u);
    EXPECT_FALSE(registry.insert(nullptr));
}

TEST_F(event_registry_test, names_holding_onstart_are_queued_at_insert_but_not_their_duplicates)
{
    global_settings().joinduplicatedevents = true;
    // insert() itself queues the event because "onstart" stands somewhere in its name; it need not
    // be at the start or the end.
    auto *middle = add("x_onstart_y", 2.0);
    EXPECT_EQ(queue_names(), strings{"x_onstart_y"});
    // The second event of the name is joined to the first and runs along with it. Queueing it
    // separately as well would give it two launches.
    add("x_onstart_y", 2.0);
    EXPECT_EQ(queue_names(), strings{"x_onstart_y"});
    auto *ignored = std::make_unique<probe_event>("none_onstart", 0.0).release();
    ignored->ignored = true;
    registry.insert(std::unique_ptr<basic_event>(ignored));
    EXPECT_EQ(queue_names(), strings{"x_onstart_y"});
    // An instant one is not run before its targets are bound, but at the first update after.
    auto *instant = add("go_onstart", 0.0, true);
    EXPECT_EQ(instant->runs, 0);
    EXPECT_EQ(queue_names(), (strings{"go_onstart", "x_onstart_y"}));
    // Binding comes first, then the update. The instant event waited in the queue, ahead of the
    // one due in two seconds, so it does not run with targets that are not yet resolved.
    registry.init_events();
    step(0.1);
    EXPECT_EQ(instant->runs, 1);
    EXPECT_EQ(middle->runs, 0);
}

TEST_F(event_registry_test, an_already_queued_sibling_keeps_its_entry_so_the_update_ends)
{
    global_settings().joinduplicatedevents = true;
    auto *head = add("pair", -1.0);
    auto *tail = add("pair", -1.0);
    // Both events have a negative delay, so each is queued in its own right although the second is
    // also the sibling of the first. When the head runs it must leave the sibling's entry alone;
    // linking it a second time would corrupt the list or run it twice.
    registry.init_events();
    EXPECT_EQ(queue_names(), (strings{"pair", "pair"}));
    step(2.0);
    EXPECT_EQ(head->runs, 1);
    EXPECT_EQ(tail->runs, 1);
    EXPECT_EQ(registry.queue_head, nullptr);
    EXPECT_EQ(tail->queued, 0);
}

TEST_F(event_registry_test, repeated_launches_of_an_instant_head_with_a_delayed_duplicate_end)
{
    global_settings().joinduplicatedevents = true;
    auto *head = add("hit", 0.0, true);
    auto *later = add("hit", 2.0);
    auto *last = add("hit", 2.0);
    step(1.0);
    registry.add_to_queue(head, nullptr); // runs, queues `later`
    registry.add_to_queue(head, nullptr); // runs, `later` busy: queues `last`
    EXPECT_EQ(head->runs, 2);
    EXPECT_EQ(queue_names(), (strings{"hit", "hit"}));
    // Both are due in the same update. When `later` runs, its sibling `last` is already queued and
    // keeps its own entry, so each of them runs once.
    step(3.0);
    EXPECT_EQ(later->runs, 1);
    EXPECT_EQ(last->runs, 1);
    EXPECT_EQ(registry.queue_head, nullptr);
}

TEST_F(event_registry_test, a_dropped_sibling_leaves_the_queue_free_for_the_next_launch)
{
    global_settings().joinduplicatedevents = true;
    auto *head = add("chain", 1.0);
    auto *missing = add("chain", 1.0);
    auto *last = add("chain", 1.0);
    // The middle of the chain is switched off after joining. It must be passed over without
    // cutting off `last`, and without keeping a queue count that would make it look busy at the
    // second launch.
    missing->ignored = true; // e.g. a target that was not found
    for (int launch = 1; launch <= 2; ++launch) {
        registry.add_to_queue(head, nullptr);
        step(2.0);
        EXPECT_EQ(head->runs, launch);
        EXPECT_EQ(missing->runs, 0);
        EXPECT_EQ(last->runs, launch);
        EXPECT_EQ(missing->queued, 0);
    }
}

TEST_F(event_registry_test, launchers_report_missing_cells_and_events_but_not_none)
{
    scene::node_header header;
    header.type = "eventlauncher";
    // The header is shared and renamed for each launcher, so the type is set once outside. A table
    // is chosen later, at insertion, by the launcher's key, which is why that is not a parameter
    // here.
    auto make = [&header](std::string const &name, std::string const &cell, std::string const &first,
                          std::string const &second, int mask) {
        header.name = name;
        auto launcher = std::make_unique<TEventLauncher>(header);
        launcher->memcell_name = cell;
        launcher->event1_name = first;
        launcher->event2_name = second;
        launcher->check_mask = mask;
        return launcher;
    };
    auto *known = add("known");
    scene::node_header cell_header;
    cell_header.name = "cell";
    cell_header.type = "memcell";
    auto cell = std::make_unique<TMemCell>(cell_header);
    auto *cell_raw = cell.get();
    simulation::memcell_registry.insert(std::move(cell), "cell");

    ASSERT_TRUE(registry.insert_launcher(make("quiet", "none", "none", "none", 1)));
    ASSERT_TRUE(registry.insert_launcher(make("bound", "cell", "known", "known", 1)));
    // With a mask of 0 no cell is looked up, so "lost" goes unreported and the pointer stays null.
    // The empty second event name is reported, as only the word "none" counts as deliberately
    // absent.
    ASSERT_TRUE(registry.insert_launcher(make("nomask", "lost", "known", "", 0)));
    auto radio = make("radio", "lost", "gone", "none", 2);
    // The negative key has to be set before insertion, because it sends the launcher to the radio
    // table instead of the basic one.
    radio->key = -3;
    ASSERT_TRUE(registry.insert_launcher(std::move(radio)));
    log.clear();
    registry.init_launchers();
    // The basic launchers are reported before the radio ones, and within a launcher the cell comes
    // before the events. "quiet" and "bound" give no line.
    EXPECT_EQ(log.lines(), (strings{
                               "Bad scenario: event launcher \"nomask\" can't find event \"\"",
                               "Bad scenario: event launcher \"radio\" can't find memcell \"lost\"",
                               "Bad scenario: event launcher \"radio\" can't find event \"gone\"",
                           }));
    auto const &basic = registry.basic_launcher_table();
    EXPECT_EQ(basic.find("bound")->memcell, cell_raw);
    EXPECT_EQ(basic.find("bound")->event1, known);
    EXPECT_EQ(basic.find("bound")->event2, known);
    EXPECT_EQ(basic.find("quiet")->event1, nullptr);
    EXPECT_EQ(basic.find("nomask")->memcell, nullptr);
    EXPECT_NE(registry.radio_launcher_table().find("radio"), nullptr);
    EXPECT_EQ(basic.find("radio"), nullptr);
    // A taken name is refused, and the newer launcher answers to it.
    auto newer = make("bound", "none", "none", "none", 0);
    auto *newer_raw = newer.get();
    // False here signals that the name was taken, not that the launcher was turned away: a lookup
    // now finds the new one.
    EXPECT_FALSE(registry.insert_launcher(std::move(newer)));
    EXPECT_EQ(basic.find("bound"), newer_raw);
}

TEST_F(event_registry_test, global_launchers_queue_their_first_event_when_the_time_test_fires)
{
    auto *event = add("ring");
    scene::node_header header;
    header.name = "bell";
    header.type = "eventlauncher";
    auto launcher = std::make_unique<TEventLauncher>(header);
    launcher->event1_name = "ring";
    launcher->event2_name = "none";
    launcher->interval = 10000.0; // once
    auto *raw = launcher.get();
    ASSERT_TRUE(registry.insert_launcher(std::move(launcher)));
    // Insertion makes the launcher known by name; this call puts it on the list that update()
    // tests each frame. A null pointer is not added to that list.
    registry.add_launcher(raw);
    registry.add_launcher(nullptr);
    EXPECT_EQ(registry.global_launcher_list(), std::vector<TEventLauncher *>{raw});
    step(0.1); // unbound: never tested
    EXPECT_TRUE(log.lines().empty());
    registry.init_launchers();
    step(0.1);
    // The update that fires the launcher queues the event with no delay, so it is not yet due and
    // no launch line appears. It runs one step later, and the long interval prevents a second
    // firing.
    EXPECT_EQ(log.lines(), (strings{"Eventlauncher: bell", "EVENT ADDED TO QUEUE: ring"}));
    step(0.1);
    step(0.1);
    EXPECT_EQ(event->runs, 1);
}

TEST_F(event_registry_test, radio_launchers_fire_for_their_code_within_their_radius)
{
    auto *near_event = add("near_call");
    auto *any_event = add("any_call");
    scene::node_header header;
    header.type = "eventlauncher";
    // The radius is given squared, so 100 means 10 metres. A negative value means no limit.
    auto radio = [&header](std::string const &name, std::string const &event, int code, double radius_squared) {
        header.name = name;
        auto launcher = std::make_unique<TEventLauncher>(header);
        launcher->event1_name = event;
        launcher->event2_name = "none";
        launcher->key = code;
        launcher->radius_squared = radius_squared;
        launcher->location = glm::dvec3{100.0, 0.0, 0.0};
        return launcher;
    };
    registry.insert_launcher(radio("near", "near_call", -3, 100.0));
    registry.insert_launcher(radio("any", "any_call", -3, -1.0));
    registry.insert_launcher(radio("other_code", "near_call", -1, -1.0));
    registry.insert_launcher(radio("unbound", "none", -3, -1.0));
    registry.init_launchers();

    // The point lies exactly on the edge, 10 metres away, and the test is strict, so only the
    // unlimited launcher responds. The launcher with another code and the one without an event
    // stay silent.
    registry.trigger_radio_launchers(-3, glm::dvec3{100.0, 0.0, 10.0}); // distance² 100: not inside
    EXPECT_EQ(queue_names(), strings{"any_call"});
    // Lets "any_call" run and leave the queue. Still queued, it would refuse the second launch.
    step(0.1);
    // The difference is in height, which counts like the other axes: 9 squared is 81, below 100,
    // so this call is inside.
    registry.trigger_radio_launchers(-3, glm::dvec3{100.0, 9.0, 0.0});
    EXPECT_EQ(queue_names(), (strings{"near_call", "any_call"}));
    EXPECT_EQ(near_event->queued + any_event->queued, 2);
}

TEST_F(event_registry_test, a_queueevent_command_queues_the_named_event_with_the_named_vehicle)
{
    auto *train = add_vehicle("train");
    auto *event = add("called", 1.0);
    add("other", 1.0);
    auto const id = find_command_id("queueevent");
    ASSERT_EQ(id, 336);
    glm::vec3 location{1.f, 2.f, 3.f};
    // The payload is the event's name, a percent sign and the vehicle's name. An unknown event is
    // dropped without an entry, while an unknown vehicle merely leaves the launch without an
    // activator.
    for (auto const *payload : {"called%train", "missing%train", "other%nobody"}) {
        global_command_bus().post(id, 0.0, 0.0, command_action::press, 0, location, payload);
    }
    // Posting only collects the commands. They are taken out and handed back as a batch before
    // execute_commands() can process them.
    global_command_bus().push_batch(global_command_bus().take_pending());
    simulation::global_state().execute_commands();
    EXPECT_EQ(lines_starting("EVENT ADDED"),
              (strings{"EVENT ADDED TO QUEUE by train: called", "EVENT ADDED TO QUEUE: other"}));
    EXPECT_EQ(event->activator, train);
}

TEST_F(event_registry_test, export_writes_the_three_sections_without_grouped_or_script_events)
{
    auto message = [](std::string const &name, std::uint64_t group) {
        auto event = std::make_unique<message_event>();
        event->name = name;
        event->group = group;
        return event;
    };
    registry.insert(message("m1", 0));
    registry.insert(message("grouped", 7));
    // The callback may be null because the event is never launched here; it exists to show that
    // script events are left out of the written text.
    registry.insert(std::make_unique<lua_event>("script", 1.0, 0.0, nullptr));
    registry.insert(message("m2", 0));
    std::ostringstream text;
    registry.export_as_text(text);
    auto const written = text.str();
    // The headings appear even when their sections are empty, so the text has the same three parts
    // for a scenery without launchers.
    EXPECT_TRUE(written.starts_with("// events\nevent m1 message 0 none "));
    EXPECT_NE(written.find("\nevent m2 message 0 none "), std::string::npos);
    EXPECT_EQ(written.find("grouped"), std::string::npos);
    EXPECT_EQ(written.find("script"), std::string::npos);
    EXPECT_TRUE(written.ends_with("endevent\n// event launchers, basic\n// event launchers, radio driven\n"));
}

TEST_F(event_registry_test, clear_empties_events_queue_and_launchers)
{
    auto *event = add("e", 1.0);
    registry.add_to_queue(event, nullptr);
    scene::node_header header;
    header.name = "l";
    auto launcher = std::make_unique<TEventLauncher>(header);
    // The global list stores a plain pointer, taken before the move gives the launcher to the
    // registry. Clearing must therefore empty this list along with the table that owns the
    // launcher.
    registry.add_launcher(launcher.get());
    registry.insert_launcher(std::move(launcher));
    registry.clear();
    EXPECT_EQ(registry.queue_head, nullptr);
    EXPECT_EQ(registry.find_event("e"), nullptr);
    // Unlike find_event(), the index lookup cannot return null, so -1 stands for "not found"; 0 is
    // a valid position.
    EXPECT_EQ(registry.find_index("e"), -1);
    EXPECT_TRUE(registry.all_events().empty());
    EXPECT_TRUE(registry.global_launcher_list().empty());
    EXPECT_EQ(registry.basic_launcher_table().size(), 0u);
    // Queueing works again from an empty queue.
    auto *fresh = add("f", 1.0);
    EXPECT_TRUE(registry.add_to_queue(fresh, nullptr));
    EXPECT_EQ(queue_names(), strings{"f"});
}

} // namespace
