// Memory-cell value events: reading and written forms, cell updates and hand-over, getvalues, putvalues routing, whois reports.
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "events/input_events.h"
#include "events/memcell.h"
#include "tests/support/copydata_recorder.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "scene/scratch_data.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/support/log_capture.h"
#include "ui/map_markers.h"
#include "vehicle/dynamic_object.h"

namespace {

// An "event" entry read through the factory and the common reader (the text starts after "event").
std::unique_ptr<basic_event> read_event(std::string const &entry, scene::scratch_data &scratch)
{
    cParser parser(entry, cParser::source_kind::text);
    auto event = make_event(parser);
    // The factory gives null when it makes no event from the entry. The null is passed on, so that
    // the caller's ASSERT reports it instead of a crash here.
    if (event != nullptr) {
        event->deserialize(parser, scratch);
    }
    return event;
}

// A fresh scratch has no origin pushed, so positions are read as they stand in the text. Tests
// that need an origin use the other overload.
std::unique_ptr<basic_event> read_event(std::string const &entry)
{
    scene::scratch_data scratch;
    return read_event(entry, scratch);
}

std::string exported(basic_event const &event)
{
    std::ostringstream stream;
    event.export_as_text(stream);
    return stream.str();
}

// The lines from the first one starting with the prefix on.
std::vector<std::string> lines_from(std::vector<std::string> const &lines, std::string const &prefix)
{
    // Gives an empty list when no line has the prefix, which whois_reports_by_mode relies on to
    // show that nothing was reported.
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        if (line->starts_with(prefix)) {
            // The braces pick the iterator-range constructor, so this copies the matching line and
            // whatever follows it. Tests that compare the result as a whole thus also catch
            // unexpected extra lines.
            return {line, lines.end()};
        }
    }
    return {};
}

class value_events : public ::testing::Test {
protected:
    // The settings are global and one test switches multiplayer on, so each test starts from
    // defaults. The marker flag is cleared because tests check whether a run sets it.
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0;
        scene_test::reset_world_state();
        map::markers_dirty = false;
    }
    void TearDown() override
    {
        scene_test::reset_world_state();
        // A test may install a sink that writes to one of its local vectors through a reference,
        // so the sink must not outlast that test.
        test_support::copydata_set_text_sink({});
    }

    // Cells must be added before load, which binds an event to its cells by name. The returned
    // reference is for checking the values after a run.
    TMemCell &add_cell(std::string const &name, std::string const &text, double value1, double value2,
                       glm::dvec3 location = {})
    {
        scene::node_header header;
        header.name = name;
        header.type = "memcell";
        auto cell = std::make_unique<TMemCell>(header);
        cell->text = text;
        cell->value1 = value1;
        cell->value2 = value2;
        cell->location = location;
        // The fields are filled directly, so the command kind has to be derived from the text
        // here. Without it a cell holding "SetVelocity" would not be known as a velocity command
        // when events bind to it.
        cell->ClassifyCommand();
        auto &raw = *cell;
        simulation::memcell_registry.insert(std::move(cell), name);
        return raw;
    }

    // Registers an empty track. Its VehicleList is filled by the test, and a cell reaches it only
    // once the test has set the cell's track pointer.
    TTrack &add_track(std::string const &name)
    {
        scene::node_header header;
        header.name = name;
        header.type = "track";
        auto track = std::make_unique<TTrack>(header);
        auto &raw = *track;
        simulation::track_registry.insert(std::move(track), name);
        return raw;
    }

    // Read, kept by the registry and bound, as after loading.
    basic_event *load(std::string const &entry)
    {
        auto event = read_event(entry);
        EXPECT_NE(event, nullptr) << entry;
        // EXPECT does not end the function, so a null event has to be returned before it is used.
        // Callers check for it with ASSERT_NE.
        if (event == nullptr) {
            return nullptr;
        }
        auto *raw = event.get();
        EXPECT_TRUE(simulation::event_registry.insert(std::move(event)));
        // Looks up the names given in the entry, so this is where missing cells are logged and the
        // ignored and passive flags settle. Tests that check those messages start their log
        // capture before load; the others start it after.
        raw->init();
        return raw;
    }

    // Runs the event without add_to_queue, so its delay plays no part and the activator has to be
    // set by hand. A null activator stands for a launch that no vehicle caused.
    static void run(basic_event &event, TDynamicObject *activator = nullptr)
    {
        event.activator = activator;
        event.run();
    }
};

// A loco with its own driving driver and a timetable, and a wagon of its train without a driver.
struct small_train {
    // The loco owns the driver and both vehicles point to it as the controlling one, so a command
    // sent to the wagon can find its way to the loco. The numbers are distinct so that a whois
    // report shows which field it came from.
    small_train()
    {
        loco.Name = "loco";
        loco.Destination = "Gdynia";
        loco.Direction = 0;
        loco.Physics = std::make_unique<TVehiclePhysics>(0.0, "ep07", "loco", 1);
        loco.Physics->PWR = 2000.0;
        loco.Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
        // The reference stays good after this block, because the driver belongs to the loco. The
        // wagon is declared after the loco and so is destroyed first, before the driver it points
        // to.
        auto &driver = *loco.Driver;
        driver.Vehicle = &loco;
        driver.Mover = loco.Physics.get();
        driver.Flags |= driver_flag::primary;
        driver.brake_wanted = 1.5;
        driver.obstacle_distance = 250.f;
        driver.Timetable().TrainName = "ic123";
        // Five stops with the current one at 2 leave 5 - 2 = 3, the "stations left" of the whois
        // report.
        driver.Timetable().stop_count = 5;
        driver.Timetable().current_stop = 2;
        driver.Timetable().next_station_name = "Alpha";
        driver.Timetable().rows[2].arrival_hour = 10; // it stops there
        loco.ControllingDriver = &driver;

        // Has a controlling driver but none of its own. That difference decides whether an event
        // passes it over, as in the hand-over on a track, or goes on to the loco, as putvalues
        // does.
        wagon.Name = "wagon";
        wagon.Physics = std::make_unique<TVehiclePhysics>(0.0, "wagon", "wagon", 0);
        wagon.Physics->LoadName = "coal";
        wagon.Physics->LoadAmount = 12.5f;
        wagon.Physics->MaxLoad = 60.f;
        wagon.ControllingDriver = &driver;

        lone.Name = "lone";
        lone.Physics = std::make_unique<TVehiclePhysics>(0.0, "sm42", "lone", 0);
    }

    TDynamicObject loco;
    TDynamicObject wagon;
    TDynamicObject lone; // no driver anywhere in its train
};

// ---------------------------------------------------------------- reading and written forms

struct written_case {
    char const *entry;         // after the word "event"
    char const *written;       // export_as_text
    // Update mask: 1 for the text, 2 for the first value, 4 for the second, 8 for adding instead
    // of setting. It is compared just for events that are an input_event.
    std::uint32_t flags;
};

TEST_F(value_events, reads_and_writes_back_every_kind)
{
    // An asterisk leaves its bit out: "* * 5" gives 4, and addvalues with "* 0.1 *" gives 8 + 2 =
    // 10. Copyvalues and whois take 7 when no mask is given and then write it out, unless
    // copyvalues has no source either. Values given as "none" in putvalues are written as 0.
    written_case const cases[] = {
        {"u updatevalues 0 c * * 5 endevent", "event u updatevalues 0 c * * 5 endevent\n", 4},
        {"u updatevalues 0 c Next 1.5 -2 endevent", "event u updatevalues 0 c Next 1.5 -2 endevent\n", 7},
        {"a addvalues 0 c *  0.1 * endevent", "event a addvalues 0 c * 0.1 * endevent\n", 8 | 2},
        {"u updatevalues 0 c \"Two Words;x\" * * endevent", "event u updatevalues 0 c \"Two Words;x\" * * endevent\n", 1},
        // unknown words before "condition" are passed over; the condition is kept
        {"u updatevalues 0 c1|c2 t 1 2 junk condition probability 0.5 endevent",
         "event u updatevalues 0 c1|c2 t 1 2 condition probability 0.5 endevent\n", 7},
        {"u updatevalues 0 c t 1 2 randomdelay 3 endevent", "event u updatevalues 0 c t 1 2 randomdelay 3 endevent\n", 7},
        // a tail keyword where the text should be ends the kind's words in any case
        {"u updatevalues 0 c EndEvent", "event u updatevalues 0 c * * * endevent\n", 0},
        {"k copyvalues 0 c src endevent", "event k copyvalues 0 c src 7 endevent\n", 7},
        {"k copyvalues 0 c src 9 extra words endevent", "event k copyvalues 0 c src 9 endevent\n", 9},
        {"k copyvalues 0 c src 0 endevent", "event k copyvalues 0 c src 0 endevent\n", 0},
        {"k copyvalues 0 c endevent", "event k copyvalues 0 c endevent\n", 7},
        {"w whois 0 c endevent", "event w whois 0 c 7 endevent\n", 7},
        {"w whois 0 c 48 99 endevent", "event w whois 0 c 48 endevent\n", 48},
        {"w whois 0 c -3 endevent", "event w whois 0 c -3 endevent\n", static_cast<std::uint32_t>(-3)},
        {"g getvalues 0 c endevent", "event g getvalues 0 c endevent\n", 0},
        {"l logvalues 0 none endevent", "event l logvalues 0 none endevent\n", 0},
        {"p putvalues 0 none 1 2.5 -3 Emergency_brake none none endevent",
         "event p putvalues 0 none 1 2.5 -3 Emergency_brake 0 0 endevent\n", 0},
        // the empty text has a word of its own, so that the values keep their places
        {"p putvalues 0 none 1 2 3 \"\\\"\\\"\" 4 5 endevent",
         "event p putvalues 0 none 1 2 3 \"\\\"\\\"\" 4 5 endevent\n", 0},
    };
    for (auto const &test : cases) {
        SCOPED_TRACE(test.entry);
        auto event = read_event(test.entry);
        ASSERT_NE(event, nullptr);
        auto const text = exported(*event);
        EXPECT_EQ(text, test.written);
        // Cases of other kinds skip this check, so the 0 in their row says nothing about them.
        if (auto const *input = dynamic_cast<input_event const *>(event.get())) {
            EXPECT_EQ(input->flags, test.flags);
        }
        // What is written reads back to the same text.
        cParser again(text, cParser::source_kind::text);
        // The written text starts with the word "event", which the factory does not expect, so it
        // is taken off first.
        ASSERT_EQ(again.take_string(), "event");
        auto copy = make_event(again);
        ASSERT_NE(copy, nullptr);
        scene::scratch_data scratch;
        copy->deserialize(again, scratch);
        EXPECT_EQ(exported(*copy), text);
        // An empty token means that the reader used up the whole entry, its "endevent" included,
        // and left nothing for a next one.
        EXPECT_EQ(again.next_token(), "");
    }
}

TEST_F(value_events, reading_stops_at_the_end_of_the_event)
{
    // A cut-off entry ends the read; the next entry is untouched.
    cParser parser("u updatevalues 0 c Go 1 endevent next", cParser::source_kind::text);
    auto event = make_event(parser);
    ASSERT_NE(event, nullptr);
    scene::scratch_data scratch;
    event->deserialize(parser, scratch);
    // Text and first value were given, so 1 + 2 = 3. The "endevent" in the place of the second
    // value must end the reading without setting bit 4 or being taken for a number.
    EXPECT_EQ(static_cast<input_event &>(*event).flags, 3u);
    EXPECT_EQ(parser.next_token(), "next");

    // These entries end with the source and have no "endevent". Reading must still come to an end
    // and give an event, whichever words are missing.
    for (auto const *entry : {"p putvalues 0 none 1 2", "u updatevalues 0 c Go 1", "w whois 0 c", "k copyvalues 0 c s"}) {
        SCOPED_TRACE(entry);
        EXPECT_NE(read_event(entry), nullptr);
    }
}

// The command word as it stands in the entry, the text the event keeps of it and the command kind
// it is recognised as.
struct put_case {
    char const *text;       // as written in the file
    char const *stored;
    command_kind kind;
};

// The kind decides how the event is used: with a known command it is passive, with an unknown one
// it is an event to be run.
TEST_F(value_events, putvalues_classifies_its_command_text)
{
    // For a passenger stop the "#" and what follows are cut off, and national letters turn into
    // plain ones; the space before the "#" stays, hence "Lolko " with a blank at its end. The
    // velocity words must match in full and in case: "setvelocity" and "SetVelocityX" are both
    // unknown.
    put_case const cases[] = {
        {"PassengerStopPoint:Stacja#note", "PassengerStopPoint:Stacja", cm_passenger_stop_point},
        {"\"PassengerStopPoint:\xA3\xF3\xB3ko # 2\"", "PassengerStopPoint:Lolko ", cm_passenger_stop_point},
        {"SetVelocity", "SetVelocity", cm_set_velocity},
        {"RoadVelocity", "RoadVelocity", cm_road_velocity},
        {"SectionVelocity", "SectionVelocity", cm_section_velocity},
        {"ShuntVelocity", "ShuntVelocity", cm_shunt_velocity},
        {"OutsideStation", "OutsideStation", cm_outside_station},
        {"CabSignal", "CabSignal", cm_cab_signal},
        {"setvelocity", "setvelocity", cm_unknown},
        {"Emergency_brake", "Emergency_brake", cm_unknown},
        {"Change_direction", "Change_direction", cm_unknown},
        {"SetProximityVelocity", "SetProximityVelocity", cm_unknown},
        {"SetVelocityX", "SetVelocityX", cm_unknown},
    };
    for (auto const &test : cases) {
        SCOPED_TRACE(test.text);
        auto event = read_event(std::string("p putvalues 0 none 0 0 0 ") + test.text + " 40 none endevent");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->input_text(), test.stored);
        EXPECT_EQ(event->input_command(), test.kind);
        EXPECT_EQ(event->passive, test.kind != cm_unknown);
        // Index 1 is the first number after the command and 2 the second. The word "none" there
        // reads as 0.
        EXPECT_EQ(event->input_value(1), 40.0);
        EXPECT_EQ(event->input_value(2), 0.0);
    }
}

TEST_F(value_events, putvalues_location_takes_the_origin_when_read)
{
    scene::scratch_data scratch;
    // The origin is added to the location while reading: 1000 + 1.5, 10 + 2 and -20 + 3 give
    // 1001.5, 12 and -17. The written form holds these sums, so it reads back to the same place
    // only without that origin.
    scratch.origins.push({1000.0, 10.0, -20.0});
    auto event = read_event("p putvalues 0 none 1.5 2 3 Go 0 0 endevent", scratch);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->input_location(), glm::dvec3(1001.5, 12.0, -17.0));
    EXPECT_EQ(exported(*event), "event p putvalues 0 none 1001.5 12 -17 Go 0 0 endevent\n");
}

// ---------------------------------------------------------------- cell updates

TEST_F(value_events, updatevalues_sets_masked_fields_and_hands_over_to_drivers_on_the_track)
{
    // Just the first cell is tied to a track, so the log shows which part of the run comes from
    // the cell update and which from the hand-over to a driver.
    small_train train;
    auto &track = add_track("t1");
    track.VehicleList.push_back(&train.wagon); // the wagon has no driver and is passed over
    track.VehicleList.push_back(&train.loco);
    auto &on_track = add_cell("c1", "Overhead", 1.0, 2.0, {1.0, 2.0, 3.0});
    on_track.track = &track;
    auto &plain = add_cell("c2", "Other", 3.0, 4.0);
    auto *event = load("u updatevalues 0 c1|c2 * * 5 endevent");
    ASSERT_NE(event, nullptr);

    // Started after load, so that the exact comparison below covers the run alone.
    test_support::log_capture log;
    run(*event);
    // Fields outside the mask are logged as [X], while the cell lines show the full contents after
    // the update. The vehicle line follows the cell whose track it stands on; c2 has no track and
    // gets none.
    std::vector<std::string> const expected{
        "EVENT LAUNCHED: u",
        "Type: UpdateValues & Track command - [X] [X] [5.00]",
        " Memcell: c1 - [Overhead] [1.00] [5.00]",
        " Vehicle: [loco]",
        " Memcell: c2 - [Other] [3.00] [5.00]",
    };
    EXPECT_EQ(log.lines(), expected);
    // the loco's driver took the cell's command
    EXPECT_EQ(train.loco.Driver->overhead_values, (std::array<double, 2>{1.0, 5.0}));
    // The loco's driver received 5.0 as second value, so the cell is updated before its command is
    // handed over. The second cell shows that the fields given as asterisks keep their old
    // contents.
    EXPECT_EQ(plain.text, "Other");
    EXPECT_EQ(plain.value1, 3.0);
    EXPECT_EQ(plain.value2, 5.0);
    EXPECT_TRUE(map::markers_dirty);
}

// The cell holds "Stop" and the condition wants "Other", so the run ends before the update.
// Neither the type line nor a cell line may appear, and the map markers must not be marked for a
// refresh.
TEST_F(value_events, updatevalues_with_a_failing_condition_changes_and_logs_nothing_of_its_own)
{
    auto &cell = add_cell("c1", "Stop", 1.0, 2.0);
    auto *event = load("u updatevalues 0 c1 Go 7 8 condition memcompare Other * * endevent");
    ASSERT_NE(event, nullptr);

    test_support::log_capture log;
    run(*event);
    EXPECT_EQ(log.count_starting("Type: "), 0u);
    EXPECT_EQ(log.count_starting(" Memcell: "), 0u);
    EXPECT_EQ(cell.text, "Stop");
    EXPECT_EQ(cell.value1, 1.0);
    EXPECT_FALSE(map::markers_dirty);
}

TEST_F(value_events, updatevalues_condition_tests_the_tracks_named_by_its_targets)
{
    small_train train;
    // A cell named like a track: the occupancy test reads that track.
    auto &shared = add_cell("t1", "Free", 0.0, 0.0);
    auto &track = add_track("t1");
    // The cell and the track can both be called t1 because they live in separate registries. The
    // same target name therefore serves for the cell to update and for the track to test.
    auto *watched = load("u1 updatevalues 0 t1 Busy * * condition trackoccupied endevent");
    // No track of the cell's name: the track test is dropped and the event runs unconditionally.
    auto &alone = add_cell("c2", "Free", 0.0, 0.0);
    auto *unwatched = load("u2 updatevalues 0 c2 Busy * * condition trackoccupied endevent");
    ASSERT_NE(watched, nullptr);
    ASSERT_NE(unwatched, nullptr);

    run(*watched);
    run(*unwatched);
    // The track is still empty at this point, so the first event's condition fails, while the
    // second one has lost its track test and writes. Only once the loco is put on the track does
    // the first event write too.
    EXPECT_EQ(shared.text, "Free");
    EXPECT_EQ(alone.text, "Busy");
    track.VehicleList.push_back(&train.loco);
    run(*watched);
    EXPECT_EQ(shared.text, "Busy");
}

// Adding joins the texts and sums the values: "a" and "b" give "ab", 1 + 10 gives 11, and the
// asterisk leaves the second value at 2.
TEST_F(value_events, addvalues_runs_at_once_only_with_delay_zero)
{
    auto &cell = add_cell("c1", "a", 1.0, 2.0);
    auto *instant = load("now addvalues 0 c1 b 10 * endevent");
    auto *later = load("later addvalues 1 c1 b 10 * endevent");
    ASSERT_NE(instant, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(instant->is_instant());
    EXPECT_FALSE(later->is_instant());

    test_support::log_capture log;
    // The run happens inside this call, so the cell is checked without stepping the clock, and the
    // event is not left in the queue.
    EXPECT_TRUE(simulation::event_registry.add_to_queue(instant, nullptr));
    EXPECT_EQ(log.count("Type: AddValues & Track command - [b] [10.00] [X]"), 1u);
    EXPECT_EQ(cell.text, "ab");
    EXPECT_EQ(cell.value1, 11.0);
    EXPECT_EQ(cell.value2, 2.0);
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);

    log.clear();
    EXPECT_TRUE(simulation::event_registry.add_to_queue(later, nullptr));
    EXPECT_EQ(log.count_starting("Type: "), 0u);
    EXPECT_EQ(simulation::event_registry.queue_head, later);
    // A run of the delayed event would have made this "abb". It waits at the head of the queue
    // instead.
    EXPECT_EQ(cell.text, "ab");
}

TEST_F(value_events, missing_target_cells_make_the_event_ignored_with_one_message_each)
{
    add_cell("c1", "a", 0.0, 0.0);
    // Opened before load, because the messages come from the binding and not from a run.
    test_support::log_capture log;
    auto *event = load("u updatevalues 0 x1|c1|x2 a 1 2 endevent");
    ASSERT_NE(event, nullptr);
    // One cell of the three exists, yet the event as a whole is ignored. The search goes on past
    // the first failure, so both missing names are logged in a single load.
    EXPECT_TRUE(event->ignored);
    EXPECT_EQ(log.count("Bad event: \"u\" (type: updatevalues) can't find memory cell \"x1\""), 1u);
    EXPECT_EQ(log.count("Bad event: \"u\" (type: updatevalues) can't find memory cell \"x2\""), 1u);
}

// The bits are those of updatevalues, with the source cell in the place of the written values. The
// log line shows what was read from the source, not the outcome in the target.
TEST_F(value_events, copyvalues_copies_by_its_mask)
{
    struct copy_case {
        char const *mask;
        char const *text;
        double value1;
        double value2;
        char const *logged;
    };
    // Mask 9 is 8 + 1: the text is appended, giving "DstSrc", and the values stay. Mask 14 is 8 +
    // 4 + 2: the values are added, 1 + 5 = 6 and 2 + 6 = 8. No mask at all means 7, a plain copy
    // of the three fields.
    copy_case const cases[] = {
        {"", "Src", 5.0, 6.0, "Type: CopyValues - [Src] [5.00] [6.00]"},
        {"9", "DstSrc", 1.0, 2.0, "Type: CopyValues - [Src] [X] [X]"},
        {"14", "Dst", 6.0, 8.0, "Type: CopyValues - [X] [5.00] [6.00]"},
        {"0", "Dst", 1.0, 2.0, "Type: CopyValues - [X] [X] [X]"},
    };
    for (auto const &test : cases) {
        SCOPED_TRACE(test.mask);
        // Every case uses the same cell, track and event names, so the registries are emptied
        // before they are filled again.
        scene_test::reset_world_state();
        add_cell("src", "Src", 5.0, 6.0);
        auto &target = add_cell("dst", "Dst", 1.0, 2.0);
        auto &track = add_track("t1");
        small_train train;
        track.VehicleList.push_back(&train.loco);
        target.track = &track;
        auto *event = load(std::string("k copyvalues 0 dst src ") + test.mask + " endevent");
        ASSERT_NE(event, nullptr);

        test_support::log_capture log;
        run(*event);
        EXPECT_EQ(target.text, test.text);
        EXPECT_EQ(target.value1, test.value1);
        EXPECT_EQ(target.value2, test.value2);
        auto const tail = lines_from(log.lines(), "Type: ");
        // Type line, cell line and vehicle line appear for mask 0 as well: a copy that changes no
        // field still hands the target's command to the driver on its track.
        ASSERT_EQ(tail.size(), 3u);
        EXPECT_EQ(tail[0], test.logged);
        EXPECT_EQ(tail[1], " Memcell: dst - " + target.ValuesText());
        EXPECT_EQ(tail[2], " Vehicle: [loco]");
    }
}

TEST_F(value_events, copyvalues_without_its_source_is_ignored)
{
    add_cell("dst", "Dst", 1.0, 2.0);
    test_support::log_capture log;
    auto *event = load("k copyvalues 0 dst nosuch endevent");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->ignored);
    EXPECT_EQ(log.count("Bad event: \"k\" (type: copyvalues) can't find memory cell \"nosuch\""), 1u);
    // The source name is kept although no cell was found for it, so an ignored event still writes
    // its entry, now with the default mask 7 spelled out.
    EXPECT_EQ(exported(*event), "event k copyvalues 0 dst nosuch 7 endevent\n");
}

// ---------------------------------------------------------------- getvalues

TEST_F(value_events, getvalues_hands_its_cell_command_to_the_activating_driver)
{
    small_train train;
    auto &cell = add_cell("c1", "Overhead", 1.0, 2.0, {4.0, 5.0, 6.0});
    add_cell("c2", "Ignored", 0.0, 0.0);
    auto *event = load("g getvalues 0 c1|c2 endevent");
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->passive);
    // With several targets the first is the source. Its command is not a velocity one, so the
    // event is run for the activating vehicle and not kept passive.
    EXPECT_EQ(static_cast<input_event &>(*event).data_cell, &cell);

    std::vector<std::string> sent;
    // Collects what would go out to a multiplayer partner, as text and message type. TearDown
    // removes the sink, since it refers to the local vector.
    test_support::copydata_set_text_sink([&sent](std::string const &name, int type) { sent.push_back(name + " " + std::to_string(type)); });
    test_support::log_capture log;
    run(*event, &train.loco);
    std::vector<std::string> const expected{
        "EVENT LAUNCHED by loco: g",
        "Type: GetValues - c1 - [Overhead] [1.00] [2.00]",
    };
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(train.loco.Driver->overhead_values, (std::array<double, 2>{1.0, 2.0}));
    // Multiplayer is off in the fresh settings, so handing the command to the driver sends no
    // report.
    EXPECT_TRUE(sent.empty());

    // A vehicle without a driver only gets the log line; multiplayer reports the launch.
    global_settings().multiplayer = 1;
    log.clear();
    run(*event, &train.wagon);
    // The launch line, the type line and the link's own line. The loco's driver is not reached
    // from the wagon, as this kind needs a driver in the activating vehicle itself.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.lines().back().ends_with(" 2 g sent")); // the window-message link's own line
    // The report joins the event's and the vehicle's names with a percent sign; the 2 at the end
    // is the message type that the sink above appended.
    EXPECT_EQ(sent, std::vector<std::string>{"g%wagon 2"});
}

TEST_F(value_events, getvalues_accessors_read_the_source_cell)
{
    add_cell("c1", "ShuntVelocity", 40.0, 100.0, {1.0, 2.0, 3.0});
    auto *event = load("g getvalues 0 c1 endevent");
    ASSERT_NE(event, nullptr);
    // The command of the cell makes the event passive. It is then a source that a driver reads
    // through the accessors below, not something to launch.
    EXPECT_TRUE(event->passive);
    EXPECT_EQ(event->input_text(), "ShuntVelocity");
    EXPECT_EQ(event->input_command(), cm_shunt_velocity);
    EXPECT_EQ(event->input_value(1), 40.0);
    // The indexes 1 and -1 give the first value, 2 and 0 the second, so no index tried here falls
    // outside the pair.
    EXPECT_EQ(event->input_value(-1), 40.0);
    EXPECT_EQ(event->input_value(2), 100.0);
    EXPECT_EQ(event->input_value(0), 100.0);
    EXPECT_EQ(event->input_location(), glm::dvec3(1.0, 2.0, 3.0));
    EXPECT_FALSE(event->is_command_pending());

    // A passive getvalues is never queued or run.
    test_support::log_capture log;
    EXPECT_FALSE(simulation::event_registry.add_to_queue(event, nullptr));
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
    EXPECT_EQ(log.count_starting("Type: "), 0u);

    // The pending flag lives in the cell and the event merely passes it on, so setting it here is
    // seen through the event at once.
    simulation::memcell_registry.find("c1")->command_pending = true;
    EXPECT_TRUE(event->is_command_pending());
    TAutoDriver driver{false, nullptr, false};
    // Sending hands the cell's command to the driver and also clears the pending flag. The
    // shunting command sets the signal velocity and the shunting velocity to the first value, 40,
    // and the next velocity to the second, 100.
    event->send_to_driver(&driver);
    EXPECT_EQ(driver.signal_velocity, 40.0);
    EXPECT_EQ(driver.next_velocity, 100.0);
    EXPECT_EQ(driver.shunt_velocity, 40.0);
    EXPECT_FALSE(event->is_command_pending());
}

TEST_F(value_events, getvalues_accessors_without_a_source_cell_give_the_defaults)
{
    // Read but not initialised, so no cell is bound although the entry names one. The accessors
    // must cope with that and give empty text, an unknown command and zeros.
    auto unbound = read_event("g getvalues 0 c1 endevent");
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->input_text(), "");
    EXPECT_EQ(unbound->input_command(), cm_unknown);
    EXPECT_EQ(unbound->input_value(1), 0.0);
    EXPECT_EQ(unbound->input_location(), glm::dvec3(0.0));
    EXPECT_FALSE(unbound->is_command_pending());
    TAutoDriver driver{false, nullptr, false};
    test_support::log_capture log;
    // Without a cell there is no command to send, and the call must return without touching the
    // driver or the log.
    unbound->send_to_driver(&driver);
    EXPECT_TRUE(log.lines().empty());
}

// A missing source and an empty target list both make the event ignored, but just the missing name
// is logged. That is why one message is expected for two failed events.
TEST_F(value_events, getvalues_binding_failures)
{
    add_cell("c1", "Go", 0.0, 0.0);
    test_support::log_capture log;
    auto *missing_first = load("g1 getvalues 0 nosuch|c1 endevent");
    auto *without_targets = load("g2 getvalues 0 none endevent");
    ASSERT_NE(missing_first, nullptr);
    ASSERT_NE(without_targets, nullptr);
    EXPECT_TRUE(missing_first->ignored);
    EXPECT_TRUE(without_targets->ignored);
    EXPECT_EQ(log.count_starting("Bad event: "), 1u);
    EXPECT_EQ(log.count("Bad event: \"g1\" (type: getvalues) can't find memory cell \"nosuch\""), 1u);

    // Any target with a velocity command makes it passive, not only the source.
    add_cell("v1", "SetVelocity", 60.0, 0.0);
    auto *velocity_second = load("g3 getvalues 0 c1|v1 endevent");
    ASSERT_NE(velocity_second, nullptr);
    EXPECT_TRUE(velocity_second->passive);
    // The velocity command in v1 changes the passive flag, yet the text still comes from c1, the
    // first target.
    EXPECT_EQ(velocity_second->input_text(), "Go");

    log.clear();
    // An ignored event is accepted with true but neither queued nor launched. This differs from a
    // passive one, for which add_to_queue gives false.
    EXPECT_TRUE(simulation::event_registry.add_to_queue(missing_first, nullptr));
    EXPECT_TRUE(simulation::event_registry.add_to_queue(without_targets, nullptr));
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
    EXPECT_TRUE(log.lines().empty());
}

// ---------------------------------------------------------------- putvalues

TEST_F(value_events, putvalues_reaches_the_own_driver_the_trains_driver_or_the_wagons_physics)
{
    // Shared by all cases, so whatever a run leaves in a vehicle's physics has to be cleared
    // before the next one.
    small_train train;
    // Where the command ends up: carried out by the driver, handed by the driver to its own
    // vehicle, put straight into the activating vehicle, or nowhere.
    enum class reaches { driver_takes, driver_passes_on, vehicle, nothing };
    struct {
        TDynamicObject *vehicle;
        char const *text;
        std::vector<std::string> after_type; // lines after the "Type: " line
        reaches where;
    } const cases[] = {
        {&train.loco, "Emergency_brake", {" Vehicle: [loco]"}, reaches::driver_takes},
        {&train.wagon, "Emergency_brake", {" Vehicle: [loco]"}, reaches::driver_takes},
        {&train.wagon, "Load=coal", {" Vehicle: [wagon]"}, reaches::vehicle},
        {&train.wagon, "UnLoad=coal", {" Vehicle: [wagon]"}, reaches::vehicle},
        // the test is case-sensitive: this one is no loading command, and no driver's either
        {&train.wagon, "load=coal", {" Vehicle: [loco]"}, reaches::driver_passes_on},
        {&train.lone, "Emergency_brake", {" Vehicle: [lone]"}, reaches::vehicle},
        {nullptr, "Emergency_brake", {}, reaches::nothing},
    };
    for (auto const &test : cases) {
        SCOPED_TRACE(std::string(test.text) + " to " + (test.vehicle != nullptr ? test.vehicle->Name : "nobody"));
        // Otherwise a command left from the previous case could satisfy the checks of this one, as
        // several cases send the same text.
        for (auto *vehicle : {&train.loco, &train.wagon, &train.lone}) {
            vehicle->Physics->PendingCommand.clear();
        }
        auto *event = load(std::string("p putvalues 0 none 10 20 30 ") + test.text + " 1 2 endevent");
        ASSERT_NE(event, nullptr);
        test_support::log_capture log;
        run(*event, test.vehicle);
        auto const tail = lines_from(log.lines(), "Type: ");
        ASSERT_FALSE(tail.empty());
        EXPECT_EQ(tail.front(), std::string("Type: PutValues - [") + test.text + "] [1.00] [2.00]");
        // The complete rest of the log is compared, so a command reported for two vehicles would
        // fail here.
        EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, tail.end()), test.after_type);
        // Without an activating vehicle there is no physics to look into. This case is the last in
        // the table, so "p" is not loaded again after it.
        if (test.where == reaches::nothing) {
            continue;
        }
        if (test.where == reaches::driver_takes) {
            // the driver's emergency brake: its own values, for the train's vehicle
            EXPECT_EQ(train.loco.Physics->PendingCommand, "Emergency_brake");
            // The entry carried 1 and 2, but both pending values are 1. That tells the driver's
            // own brake command from the original one merely passed through.
            EXPECT_EQ(train.loco.Physics->PendingValue1, 1.0);
            EXPECT_EQ(train.loco.Physics->PendingValue2, 1.0);
            simulation::event_registry.clear();
            continue;
        }
        // what no driver takes lands in the driver's vehicle or the activating one, as sent
        auto const *physics =
            test.where == reaches::driver_passes_on ? train.loco.Physics.get() : test.vehicle->Physics.get();
        // Here the values arrive as they were sent, 1 and 2, unlike the driver's own command
        // above.
        EXPECT_EQ(physics->PendingCommand, test.text);
        EXPECT_EQ(physics->PendingValue1, 1.0);
        EXPECT_EQ(physics->PendingValue2, 2.0);
        // The physics uses other axes than the scene: x changes its sign and the other two swap
        // places, so (10, 20, 30) arrives as (-10, 30, 20).
        EXPECT_EQ(physics->PendingLocation, glm::dvec3(-10.0, 30.0, 20.0));
        // The next case loads an event with the same name "p", so this one has to leave the
        // registry first.
        simulation::event_registry.clear();
    }
}

TEST_F(value_events, putvalues_with_a_driver_command_is_passive)
{
    small_train train;
    auto *event = load("p putvalues 0 none 1 2 3 SetVelocity 60 none endevent");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->passive);
    test_support::log_capture log;
    // A passive event is refused with false, and not even a launch line appears. Its command is
    // meant to be read through the accessors, which still give the location as written.
    EXPECT_FALSE(simulation::event_registry.add_to_queue(event, &train.loco));
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(event->input_location(), glm::dvec3(1.0, 2.0, 3.0));
    EXPECT_FALSE(event->is_command_pending());
}

// ---------------------------------------------------------------- whois

TEST_F(value_events, whois_reports_by_mode)
{
    // Stands in no registry, so it can serve all the cases although the world is reset for each.
    small_train train;
    // The low three bits of the mode say which cell fields are written, the bits 8, 16 and 32
    // which report is made. So 15 is 8 + 7, the destination report with every field, while 9 is 8
    // + 1 and writes the text alone, leaving both values at -9.
    struct whois_case {
        char const *mode;            // "" for the default
        TDynamicObject *vehicle;
        char const *logged;          // "" when nothing is logged
        char const *text;            // the cell afterwards
        double value1;
        double value2;
    } const cases[] = {
        {"", &train.loco, "Type: WhoIs (7) - [train: ic123], [stations left: 3], [stop at next station: yes]",
         "ic123", 3.0, 1.0},
        {"", &train.wagon, "", "old", -9.0, -9.0},
        {"", nullptr, "", "old", -9.0, -9.0},
        {"47", &train.loco, "Type: WhoIs (47) - [next station: Alpha], [X], [stop at next station: yes]", "Alpha",
         0.0, 1.0},
        {"47", &train.wagon, "Type: WhoIs (47) - [next station: Alpha], [X], [stop at next station: yes]", "Alpha",
         0.0, 1.0},
        {"47", &train.lone, "Type: WhoIs (47) - [next station: none], [X], [stop at next station: no]", "none", 0.0,
         0.0},
        {"39", &train.wagon, "Type: WhoIs (39) - [name: wagon], [X], [X]", "wagon", 0.0, 0.0},
        // 32 wins over 16; the update mask 48 & 7 changes no field
        {"48", &train.loco, "Type: WhoIs (48) - [name: loco], [X], [X]", "old", -9.0, -9.0},
        {"31", &train.wagon, "Type: WhoIs (31) - [type: wagon], [consist brake level: 1.50], [obstacle distance: 250.00 m]",
         "wagon", 1.5, 250.0},
        {"31", &train.lone, "Type: WhoIs (31) - [type: sm42], [consist brake level: -1.00], [obstacle distance: -1.00 m]",
         "sm42", -1.0, -1.0},
        {"23", &train.wagon, "Type: WhoIs (23) - [load type: coal], [current load: 12.50], [max load: 60.00]", "coal",
         12.5, 60.0},
        {"15", &train.loco, "Type: WhoIs (15) - [destination: Gdynia], [direction: -1], [engine power: 2000.00]",
         "Gdynia", -1.0, 2000.0},
        {"9", &train.wagon, "Type: WhoIs (9) - [destination: none], [direction: 1], [engine power: 0.00]", "none",
         -9.0, -9.0},
        // a negative mode holds every bit
        {"-1", &train.loco, "Type: WhoIs (4294967295) - [next station: Alpha], [X], [stop at next station: yes]",
         "Alpha", 0.0, 1.0},
    };
    for (auto const &test : cases) {
        SCOPED_TRACE(std::string("mode ") + test.mode + " of " + (test.vehicle != nullptr ? test.vehicle->Name : "nobody"));
        scene_test::reset_world_state();
        // The text "old" and the values -9 appear in none of the reports, so a field that the
        // event did not write is easily told from one it did.
        auto &cell = add_cell("c1", "old", -9.0, -9.0);
        // An empty mode leaves just blanks before "endevent", which gives the default of 7. That
        // report needs a driver in the vehicle itself: for the wagon nothing is logged or written,
        // although modes such as 47 do find its train's driver.
        auto *event = load(std::string("w whois 0 c1 ") + test.mode + " endevent");
        ASSERT_NE(event, nullptr);
        test_support::log_capture log;
        run(*event, test.vehicle);
        auto const tail = lines_from(log.lines(), "Type: ");
        if (*test.logged == '\0') {
            EXPECT_TRUE(tail.empty());
        } else {
            // Comparing with a one-line list also requires that nothing is logged after the
            // report, such as a vehicle line.
            EXPECT_EQ(tail, std::vector<std::string>{test.logged});
        }
        EXPECT_EQ(cell.text, test.text);
        EXPECT_EQ(cell.value1, test.value1);
        EXPECT_EQ(cell.value2, test.value2);
    }
}

TEST_F(value_events, whois_writes_one_report_per_target_cell)
{
    small_train train;
    auto &first = add_cell("c1", "", 0.0, 0.0);
    auto &second = add_cell("c2", "", 0.0, 0.0);
    auto *event = load("w whois 0 c1|c2 39 endevent");
    ASSERT_NE(event, nullptr);
    test_support::log_capture log;
    run(*event, &train.loco);
    // The report is logged once for each target cell and not once for the run. Mode 39 is 32 + 7,
    // so the name goes into both cells.
    EXPECT_EQ(log.count("Type: WhoIs (39) - [name: loco], [X], [X]"), 2u);
    EXPECT_EQ(first.text, "loco");
    EXPECT_EQ(second.text, "loco");
}

// ---------------------------------------------------------------- logvalues

TEST_F(value_events, logvalues_logs_its_targets_or_every_cell)
{
    add_cell("c1", "One", 1.0, 2.0);
    add_cell("c2", "Two", 3.0, 4.0);
    auto *some = load("l1 logvalues 0 c2 endevent");
    // An empty target list stands for the whole registry here. For getvalues the same "none" makes
    // the event ignored.
    auto *all = load("l2 logvalues 0 none endevent");
    ASSERT_NE(some, nullptr);
    ASSERT_NE(all, nullptr);
    test_support::log_capture log;
    run(*some);
    run(*all);
    // This kind has no "Type: " line: the cell lines follow directly on the launch line. The event
    // without targets logs the cells in the order c1, c2.
    std::vector<std::string> const expected{
        "EVENT LAUNCHED: l1",           "Memcell c2: [Two] [3.00] [4.00]", "EVENT LAUNCHED: l2",
        "Memcell c1: [One] [1.00] [2.00]", "Memcell c2: [Two] [3.00] [4.00]",
    };
    EXPECT_EQ(log.lines(), expected);
}

} // namespace
