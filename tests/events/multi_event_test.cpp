// The multiple event: its two branches as read and written, the children it queues, its condition, self repeats and reports.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "events/multi_event.h"
#include "multi_event_support.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace multi_event_test;

// One row of the reading test. The words are placed between the fixed head "event m1 multiple 0
// none " and " endevent", so a row can hold names, "else", tail keywords or nothing at all.
struct branch_case {
    std::string words;                                  // between the target list and "endevent"
    std::vector<std::pair<bool, std::string>> children; // main branch, name
    // The state after the last word, not whether "else" occurred: "a else b else c" ends on the
    // main branch, so it is false there although "b" is an else child.
    bool has_else;
    // Ends with a space unless empty, because "endevent" is joined straight onto it when the
    // expected text is built.
    std::string written_words;
};

class multi_event_reading : public event_kind_test {};

// Reads each row, compares the children with their branch, then writes the event and reads that
// text again. The rows show what writing normalises: "A" comes back as "a", "none_x" is dropped,
// two "else" words in a row cancel out, and "junk" after the random delay is lost. An "else" with
// no name behind it is kept, since it still sets has_else.
TEST_F(multi_event_reading, else_words_switch_the_branch_and_write_back_in_read_order)
{
    std::vector<branch_case> const cases{
        {"", {}, false, ""},
        {"a b", {{true, "a"}, {true, "b"}}, false, "a b "},
        {"A else b c", {{true, "a"}, {false, "b"}, {false, "c"}}, true, "a else b c "},
        {"else b", {{false, "b"}}, true, "else b "},
        {"a else", {{true, "a"}}, true, "a else "},
        // a second "else" goes back to the main list; the names between stay in the text
        {"a else b else c", {{true, "a"}, {false, "b"}, {true, "c"}}, false, "a else b else c "},
        {"else else a", {{true, "a"}}, false, "a "},
        {"a none_x b", {{true, "a"}, {true, "b"}}, false, "a b "},
        {"a b randomdelay 2 junk", {{true, "a"}, {true, "b"}}, false, "a b randomdelay 2 "},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.words);
        auto const text = "event m1 multiple 0 none " + c.words + " endevent";
        auto const event = read_event(text);
        // The pointer borrows from `event`, which has to stay alive for the row. The assertion
        // ends the test on a wrong kind, because the lines below dereference it.
        auto const *multi = dynamic_cast<multi_event const *>(event.get());
        ASSERT_NE(multi, nullptr);
        std::vector<std::pair<bool, std::string>> children;
        for (auto const &entry : multi->children) {
            children.emplace_back(entry.main_branch, entry.name);
        }
        EXPECT_EQ(children, c.children);
        EXPECT_EQ(multi->has_else, c.has_else);
        EXPECT_TRUE(multi->targets.empty());

        auto const expected = "event m1 multiple 0 none " + c.written_words + "endevent\n";
        EXPECT_EQ(written(*multi), expected);
        // The written form must be a fixed point: reading it and writing it once more gives the
        // same text, even where the row's own words were changed by the first pass.
        EXPECT_EQ(written(*read_event(expected)), expected);
    }
}

// The name starting with "none_" is dropped while the entry is read, so the message is already in
// the log without any binding. child_names() then gives the main child "a" and the else child "b"
// in one list.
TEST_F(multi_event_reading, ignored_link_is_logged_once_and_names_cover_both_branches)
{
    auto const event = read_event("event m multiple 0 none a none_x else b endevent");
    auto const &multi = dynamic_cast<multi_event const &>(*event);
    EXPECT_EQ(log.count("Multi-event \"m\" ignored link to event \"none_x\""), 1u);
    EXPECT_EQ(multi.child_names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(multi_event_reading, condition_follows_the_children_and_reads_back)
{
    auto const text = "event m multiple 2.5 c1|c2 a else b condition memcompareex any == Go >= 1 * endevent";
    auto const event = read_event(text);
    auto const &multi = dynamic_cast<multi_event const &>(*event);
    // Two bits are set, for the text and the first number; the last place is "*" and adds none.
    // The compared text keeps its capital, unlike the child names, which are lowered.
    EXPECT_EQ(multi.condition.flags, 3u);
    EXPECT_EQ(multi.condition.text, "Go");
    auto const expected =
        "event m multiple 2.5 c1|c2 a else b condition memcompareex any == Go >= 1 * endevent\n";
    EXPECT_EQ(written(multi), expected);
    EXPECT_EQ(written(*read_event(expected)), expected);
}

// Adds a named vehicle to pass as the activator. Queued events hold its plain address, which works
// because the base TearDown clears the tables before the member is destroyed.
class multi_event_running : public event_kind_test {
protected:
    void SetUp() override
    {
        // This override replaces the base one, so the call is needed to get fresh settings and
        // empty tables before a test adds its own.
        event_kind_test::SetUp();
        vehicle.Name = "loco";
    }
    TDynamicObject vehicle;
};

// The event has no delay and runs in the first 0.3 s step, while its children wait 1 s and are
// still queued when the step ends. The second launch shows that the events can be queued again
// once they have run.
TEST_F(multi_event_running, queues_the_main_children_in_order_with_the_launching_vehicle)
{
    read_events("event m multiple 0 none a b endevent "
                "event a message 1 none endevent "
                "event b message 1 none endevent");
    simulation::event_registry.init_events();

    for (auto launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch);
        log.clear();
        simulation::event_registry.add_to_queue(find<multi_event>("m"), &vehicle);
        step_frame(0.3);
        // Compares everything from the launch line to the end of the log, so an extra line after
        // the two children would fail as well as a wrong order.
        EXPECT_EQ(lines_from("EVENT LAUNCHED by loco: m"),
                  (std::vector<std::string>{"EVENT LAUNCHED by loco: m", "Type: Multi-event",
                                            "EVENT ADDED TO QUEUE by loco: a", "EVENT ADDED TO QUEUE by loco: b"}));
        ASSERT_EQ(queued_names(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(simulation::event_registry.queue_head->activator, &vehicle);
        EXPECT_EQ(simulation::event_registry.queue_head->queue_next->activator, &vehicle);
        for (auto frame = 0; frame < 5; ++frame) {
            // Five steps add 1.5 s, which is past the children's delay of 1 s.
            step_frame(0.3); // the children run; the queue is empty again
        }
        EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
    }
}

// One launch with the given cell text: the condition passes on "go" and fails on "stop". The queue
// is read right after the step, while the chosen child still waits out its 1 s delay.
struct branch_run_case {
    std::string event;
    std::string cell_text;
    bool logs_type;
    std::vector<std::string> queued;
    std::vector<std::pair<std::string, int>> reports; // window messages with "multiplayer" on
};

// "no_else" contains two "else" words: "b" is stored as an else child, but has_else ends false. A
// failed condition therefore queues nothing and does not even log the type line. "with_else" runs
// its else branch on "stop", yet reports in neither case. The one report is the event name, "%"
// and the vehicle name, with type 2.
TEST_F(multi_event_running, condition_picks_the_branch_and_only_a_passed_event_without_else_reports)
{
    std::vector<branch_run_case> const cases{
        {"with_else", "go", true, {"a"}, {}},
        {"with_else", "stop", true, {"b"}, {}},
        {"no_else", "go", true, {"a"}, {{"no_else%loco", 2}}},
        {"no_else", "stop", false, {}, {}},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.event + " " + c.cell_text);
        // The rows use the same names again, so the events and the cell of the row before must go
        // first.
        reset_tables();
        global_settings().multiplayer = 1;
        std::vector<std::pair<std::string, int>> reports;
        // The sink refers to this row's vector. It is replaced in the next row before any event
        // runs, and TearDown removes the last one.
        test_support::copydata_set_text_sink([&reports](std::string const &name, int type) { reports.emplace_back(name, type); });
        // The cell has to be registered before init_events(), which looks up the names the events
        // refer to.
        add_cell("c1", c.cell_text);
        read_events("event with_else multiple 0 c1 a else b condition memcompare go * * endevent "
                    "event no_else multiple 0 c1 a else b else condition memcompare go * * endevent "
                    "event a message 1 none endevent "
                    "event b message 1 none endevent");
        simulation::event_registry.init_events();
        log.clear();

        simulation::event_registry.add_to_queue(simulation::event_registry.find_event(c.event), &vehicle);
        step_frame(0.3);
        EXPECT_EQ(log.count("Type: Multi-event"), c.logs_type ? 1u : 0u);
        EXPECT_EQ(queued_names(), c.queued);
        EXPECT_EQ(reports, c.reports);
    }
}

// Frames count from 1, and each list holds the frames whose log shows a launch of that event. A
// launch counts as a repeat even when its condition fails, as in frame 51.
struct repeat_case {
    double delay;
    std::vector<int> repeats;     // frames in which the multiple event ran
    std::vector<int> else_frames; // frames in which its else child ran
};

// With a 5 s delay the event queues itself in frames 17 and 34. In frame 51 the cell holds "stop",
// so it queues "done" instead, which has no delay and runs in frame 52. Nothing queues "m" again,
// so frame 68 stays quiet. With 4.9 s the wait also ends in frame 17 (16 frames are only 4.8 s),
// but the self link is not followed.
TEST_F(multi_event_running, self_link_repeats_while_the_cell_holds_then_takes_the_else_branch)
{
    // Frames of 0.3 s: a 5 s wait ends in the 17th frame. The cell changes in frame 40.
    std::vector<repeat_case> const cases{
        {5.0, {17, 34, 51}, {52}},
        {4.9, {17}, {}}, // below 5 s the self link is skipped
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.delay);
        reset_tables();
        auto &cell = add_cell("c1", "go");
        read_events("event m multiple " + std::to_string(c.delay) +
                    " c1 m else done condition memcompare go * * endevent "
                    "event done message 0 none endevent");
        simulation::event_registry.init_events();
        simulation::event_registry.add_to_queue(find<multi_event>("m"), nullptr);

        std::vector<int> repeats;
        std::vector<int> else_frames;
        for (auto frame = 1; frame <= 80; ++frame) {
            if (frame == 40) {
                // Changed before the step, so the new text holds from frame 40 on. It is first
                // seen in frame 51, when the event next runs.
                cell.text = "stop";
            }
            // Emptied each frame, so a count above zero means that the event ran in this very
            // frame.
            log.clear();
            step_frame(0.3);
            if (log.count("EVENT LAUNCHED: m") > 0) {
                repeats.push_back(frame);
            }
            if (log.count("EVENT LAUNCHED: done") > 0) {
                else_frames.push_back(frame);
            }
        }
        EXPECT_EQ(repeats, c.repeats);
        EXPECT_EQ(else_frames, c.else_frames);
    }
}

// A child that can't be found keeps its entry with a null event and is passed over at each run;
// the message comes from binding, not from running. Two entries share the name "a", and the child
// is bound to the one that find_event() returns.
TEST_F(multi_event_running, missing_child_is_reported_once_and_the_others_still_run)
{
    global_settings().joinduplicatedevents = true;
    read_events("event m multiple 0 none ghost a endevent "
                "event a message 1 none endevent "
                "event a message 2 none endevent");
    simulation::event_registry.init_events();
    EXPECT_EQ(log.count("Bad event: \"m\" (type: multiple) can't find event \"ghost\""), 1u);
    auto const &multi = *find<multi_event>("m");
    EXPECT_FALSE(multi.ignored);
    EXPECT_EQ(multi.children[0].event, nullptr);
    EXPECT_EQ(multi.children[1].event, simulation::event_registry.find_event("a")); // the head of the name

    // The two launches are 0.3 s apart and "a" waits 1 s or more, so it is still in the queue when
    // "m" runs again and is not added twice.
    for (auto launch = 0; launch < 2; ++launch) {
        simulation::event_registry.add_to_queue(find<multi_event>("m"), nullptr);
        step_frame(0.3);
    }
    EXPECT_EQ(log.count("Bad event: \"m\" (type: multiple) can't find event \"ghost\""), 1u);
    EXPECT_EQ(log.count("EVENT ADDED TO QUEUE: a"), 1u); // the second launch finds it still queued
}

// The flags are those left after binding. Bit 32 belongs to the probability test and must survive
// the loss of the cell.
struct missing_cell_case {
    std::string condition;
    std::size_t messages;
    std::uint32_t flags_after;
};

// The cell is asked for only when the condition compares it, so the first two rows log nothing. In
// the last row the track test goes too, leaving flags 0, and an empty condition passes. A
// probability of 1 passes as well, so "a" is queued in each row.
TEST_F(multi_event_running, missing_cell_drops_only_the_comparison_and_never_disables_the_event)
{
    std::vector<missing_cell_case> const cases{
        {"", 0, 0},
        {"condition probability 1", 0, 32},
        {"condition memcompare go * * probability 1", 1, 32},
        {"condition trackfree memcompare * 1 *", 1, 0}, // no track by that name either
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.condition);
        reset_tables();
        read_events("event m multiple 0 nocell a " + c.condition + " endevent event a message 1 none endevent");
        log.clear();
        simulation::event_registry.init_events();
        EXPECT_EQ(log.count("Bad event: \"m\" (type: multiple) can't find memory cell \"nocell\""), c.messages);
        auto const &multi = *find<multi_event>("m");
        EXPECT_EQ(multi.condition.flags, c.flags_after);
        EXPECT_FALSE(multi.ignored);

        simulation::event_registry.add_to_queue(find<multi_event>("m"), nullptr);
        step_frame(0.3);
        EXPECT_EQ(queued_names(), std::vector<std::string>{"a"});
    }
}

} // namespace
