// Memory cells: command classification, value updates, comparisons, the ":sent" report, binding and the node text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "core/parser.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "events/sound_events.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/support/log_capture.h"

namespace {

// Drives memory cells both directly and through the registries, from text or UpdateValues to the
// classified command, and on to the driver or the queued ":sent" event. A cell's text decides its
// command and whether that command is pending; MarkCommandSent acts only on a pending one. Tracks
// and events have to be registered before bind_tracks links them to the cells. The cell, track and
// event registries are shared by the tests, so the fixture resets the world before and after each
// one.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Leaves the ranges at their defaults, which the written form shows as -1 and 0.
scene::node_header header_of(std::string const &name)
{
    scene::node_header header;
    header.name = name;
    header.type = "memcell";
    return header;
}

// The pointer is taken before the move, because the registry owns the cell afterwards. It can be
// used for as long as the registry keeps the cell.
TMemCell *add_cell(std::string const &name, std::string const &track_name = "")
{
    auto cell = std::make_unique<TMemCell>(header_of(name));
    cell->track_name = track_name;
    auto *const raw = cell.get();
    simulation::memcell_registry.insert(std::move(cell), name);
    return raw;
}

// Reads "node" entries of the text, memcell nodes included, into the cell registry.
void load_cells(std::string const &text)
{
    scene_test::node_loader loader;
    // The vector argument goes unused, since Load fills the location itself; NodeTextRoundTrips
    // checks that.
    loader.on("memcell", [](cParser &parser, scene::node_header const &header, glm::dvec3 const &) {
        auto cell = std::make_unique<TMemCell>(header);
        cell->Load(parser);
        // The name is copied first: reading it in the same call that moves the cell away could go
        // through an emptied pointer.
        auto const name = cell->name;
        simulation::memcell_registry.insert(std::move(cell), name);
    });
    loader.load_text(text);
}

std::string exported(TMemCell const &cell)
{
    std::ostringstream stream;
    cell.export_text(stream);
    return stream.str();
}

class memcell_test : public ::testing::Test {
protected:
    void SetUp() override { scene_test::reset_world_state(); }
    void TearDown() override { scene_test::reset_world_state(); }
};

// In these rows pending and velocity are never both true: the velocity commands are not pending,
// while Change_direction and unknown texts are.
struct classification_row {
    char const *text;
    command_kind kind;
    bool pending;
    bool velocity;
};

TEST_F(memcell_test, ClassifiesTextsExactlyAndByCase)
{
    // A match needs the exact case and length, so a trailing space makes the text unknown.
    // PassengerStopPoint is the exception in length: it matches as a prefix, but only together
    // with its colon.
    classification_row const rows[] = {
        {"SetVelocity", cm_set_velocity, false, true},
        {"setvelocity", cm_unknown, true, false},
        {"SetVelocity ", cm_unknown, true, false},
        {"ShuntVelocity", cm_shunt_velocity, false, true},
        {"Change_direction", cm_change_direction, true, false},
        {"OutsideStation", cm_outside_station, false, false},
        {"PassengerStopPoint:Gdansk Glowny", cm_passenger_stop_point, false, false},
        {"PassengerStopPoint:", cm_passenger_stop_point, false, false},
        {"PassengerStopPoint", cm_unknown, true, false},
        {"passengerstoppoint:a", cm_unknown, true, false},
        {"SetProximityVelocity", cm_set_proximity_velocity, false, true},
        {"Emergency_brake", cm_emergency_brake, false, false},
        {"CabSignal", cm_cab_signal, false, false},
        {"RoadVelocity", cm_unknown, true, false}, // only putvalues makes kind 3
        {"", cm_unknown, true, false},
    };
    TMemCell cell(header_of("c"));
    for (auto const &row : rows) {
        // Setting the field does not classify the text, so ClassifyCommand has to follow. One cell
        // serves all rows, so each call must also replace the command and flags of the row before.
        cell.text = row.text;
        EXPECT_EQ(cell.ClassifyCommand(), row.kind) << '"' << row.text << '"';
        EXPECT_EQ(cell.command, row.kind) << '"' << row.text << '"';
        EXPECT_EQ(cell.command_pending, row.pending) << '"' << row.text << '"';
        EXPECT_EQ(cell.IsVelocityCommand(), row.velocity) << '"' << row.text << '"';
    }
}

TEST_F(memcell_test, UpdateAppendsOrAddsByMask)
{
    TMemCell cell(header_of("c"));
    cell.text = "Set";
    cell.value1 = 1.0;
    cell.value2 = 2.0;
    cell.ClassifyCommand();

    // Mask 9 is 8 + 1: bit 8 turns setting into adding, and bit 1 selects the text. Set and
    // Velocity become SetVelocity, while the values 5 and 6 are ignored.
    cell.UpdateValues("Velocity", 5.0, 6.0, 9); // append the text only, then reclassify
    EXPECT_EQ(cell.text, "SetVelocity");
    EXPECT_EQ(cell.command, cm_set_velocity);
    EXPECT_FALSE(cell.command_pending);
    EXPECT_EQ(cell.value1, 1.0);
    EXPECT_EQ(cell.value2, 2.0);

    cell.text = "Change_direction";
    cell.ClassifyCommand();
    // Classifying Change_direction would make it pending again, so the flag still being false
    // after the update shows that a change of numbers alone does not classify.
    cell.command_pending = false; // taken by a vehicle
    // Mask 14 is 8 + 4 + 2, so the numbers become 1 + 5 = 6 and 2 + 6 = 8.
    cell.UpdateValues("ignored", 5.0, 6.0, 14); // add to both numbers, text and kind untouched
    EXPECT_EQ(cell.text, "Change_direction");
    EXPECT_EQ(cell.command, cm_change_direction);
    EXPECT_FALSE(cell.command_pending);
    EXPECT_EQ(cell.value1, 6.0);
    EXPECT_EQ(cell.value2, 8.0);

    cell.UpdateValues("OutsideStation", -1.0, 0.5, 7); // set everything
    EXPECT_EQ(cell.text, "OutsideStation");
    EXPECT_EQ(cell.command, cm_outside_station);
    EXPECT_EQ(cell.value1, -1.0);
    EXPECT_EQ(cell.value2, 0.5);
}

struct compare_row {
    char const *cell_text;
    double cell_value1;
    double cell_value2;
    char const *text;
    double value1;
    double value2;
    // Bit 1 tests the text, bit 2 the first value and bit 4 the second. A kind given for an
    // untested part has no effect.
    int mask;
    comparison_kind text_kind;
    comparison_kind value1_kind;
    comparison_kind value2_kind;
    // Mode 0 asks that all tested parts hold, 1 that at least one does, 2 that none does. With
    // nothing tested, modes 0 and 2 are therefore true and 1 is false. Mode 3 answers false even
    // for equal texts.
    int mode;
    bool expected;
};

TEST_F(memcell_test, CompareTable)
{
    // The cell is the left operand, so cmp_less asks whether the cell's text or value is below the
    // given one. A star in the given text ends the comparison there: abc* and abc*zzz both accept
    // abcdef, but ab is too short. Bytes compare as unsigned, which puts 0xB9, 185, after z, 122.
    compare_row const rows[] = {
        // prefix matching with '*'
        {"abcdef", 0, 0, "abc*", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 0, true},
        {"abxdef", 0, 0, "abc*", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 0, false},
        {"ab", 0, 0, "abc*", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 0, false},
        {"abcdef", 0, 0, "abc*zzz", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 0, true},
        {"anything", 0, 0, "*", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 0, true},
        {"abc", 0, 0, "abcd", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 0, false},
        {"ABC", 0, 0, "abc", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 0, false},
        // byte-wise order: a prefix sorts first, bytes are unsigned
        {"a", 0, 0, "ab", 0, 0, 1, cmp_less, cmp_equal, cmp_equal, 0, true},
        {"ab", 0, 0, "a", 0, 0, 1, cmp_less, cmp_equal, cmp_equal, 0, false},
        {"\xB9", 0, 0, "z", 0, 0, 1, cmp_greater, cmp_equal, cmp_equal, 0, true},
        {"z", 0, 0, "\xB9", 0, 0, 1, cmp_less_equal, cmp_equal, cmp_equal, 0, true},
        // nothing tested
        {"x", 0, 0, "y", 0, 0, 0, cmp_equal, cmp_equal, cmp_equal, 0, true},
        {"x", 0, 0, "y", 0, 0, 0, cmp_equal, cmp_equal, cmp_equal, 1, false},
        {"x", 0, 0, "y", 0, 0, 0, cmp_equal, cmp_equal, cmp_equal, 2, true},
        {"x", 0, 0, "x", 0, 0, 1, cmp_equal, cmp_equal, cmp_equal, 3, false},
        // modes over one holding and one failing comparison
        {"abc", 1, 0, "xyz", 1, 0, 3, cmp_equal, cmp_equal, cmp_equal, 0, false},
        {"abc", 1, 0, "xyz", 1, 0, 3, cmp_equal, cmp_equal, cmp_equal, 1, true},
        {"abc", 1, 0, "xyz", 1, 0, 3, cmp_equal, cmp_equal, cmp_equal, 2, false},
        {"abc", 1, 0, "xyz", 2, 0, 3, cmp_equal, cmp_equal, cmp_equal, 2, true},
        // values, the cell's on the left
        {"", 1, 5, "", 2, 5, 6, cmp_equal, cmp_less, cmp_greater_equal, 0, true},
        {"", 1, 5, "", 2, 5, 6, cmp_equal, cmp_greater, cmp_greater_equal, 0, false},
        {"", 1, 5, "", 2, 5, 4, cmp_equal, cmp_greater, cmp_not_equal, 0, false},
        {"", 1, 5, "", 2, 6, 4, cmp_equal, cmp_greater, cmp_less_equal, 0, true},
    };
    TMemCell cell(header_of("c"));
    for (auto const &row : rows) {
        cell.text = row.cell_text;
        cell.value1 = row.cell_value1;
        cell.value2 = row.cell_value2;
        EXPECT_EQ(cell.Compare(row.text, row.value1, row.value2, row.mask, row.text_kind, row.value1_kind,
                               row.value2_kind, row.mode),
                  row.expected)
            << '"' << row.cell_text << "\" vs \"" << row.text << "\" mask " << row.mask << " mode " << row.mode;
    }
}

TEST_F(memcell_test, NaNHoldsOnlyForNotEqual)
{
    TMemCell cell(header_of("c"));
    // The loop relies on the kinds being consecutive numbers from cmp_equal to cmp_greater_equal.
    // Mask 2 limits the test to the first value, with NaN on one side and then on the other.
    for (int kind = cmp_equal; kind <= cmp_greater_equal; ++kind) {
        auto const comparison = static_cast<comparison_kind>(kind);
        bool const expected = comparison == cmp_not_equal;
        cell.value1 = nan;
        EXPECT_EQ(cell.Compare("", 1.0, 0.0, 2, cmp_equal, comparison), expected) << "cell NaN, kind " << kind;
        cell.value1 = 1.0;
        EXPECT_EQ(cell.Compare("", nan, 0.0, 2, cmp_equal, comparison), expected) << "given NaN, kind " << kind;
        EXPECT_EQ(compare_values(nan, nan, comparison), expected) << kind;
    }
    // A kind outside the known ones answers false even though the operands are equal.
    EXPECT_FALSE(compare_values(1.0, 1.0, static_cast<comparison_kind>(6)));
    EXPECT_FALSE(compare_texts("a", "a", static_cast<comparison_kind>(-1)));
}

TEST_F(memcell_test, SentEventQueuedOncePerPendingText)
{
    auto *const cell = add_cell("c1");
    auto sent = std::make_unique<message_event>();
    // The binding finds the event by the cell's name followed by :sent, so the event has to be
    // registered under this name before bind_tracks runs.
    sent->name = "c1:sent";
    auto *const event = sent.get();
    ASSERT_TRUE(simulation::event_registry.insert(std::move(sent)));
    simulation::memcell_registry.bind_tracks();
    ASSERT_EQ(cell->sent_event, event);

    // Moves the timer on by one second and then runs the queue, in that order, so that a queued
    // event comes due and leaves the queue.
    auto const run_queue = [] {
        timer_set_delta_override(1.0);
        timer_update(false);
        simulation::event_registry.update();
    };

    test_support::log_capture log;
    cell->UpdateValues("Change_direction", 0, 0, 1);
    ASSERT_TRUE(cell->command_pending);
    cell->MarkCommandSent();
    EXPECT_FALSE(cell->command_pending);
    EXPECT_EQ(simulation::event_registry.queue_head, event);
    run_queue();
    ASSERT_EQ(simulation::event_registry.queue_head, nullptr);

    cell->MarkCommandSent(); // already taken
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);

    // The text is the same as before, yet setting it makes the command pending again, so it is
    // reported a second time.
    cell->UpdateValues("Change_direction", 0, 0, 1); // set again: pending again
    cell->MarkCommandSent();
    EXPECT_EQ(simulation::event_registry.queue_head, event);
    run_queue();

    cell->UpdateValues("SetVelocity", 40, 40, 7); // never pending
    cell->MarkCommandSent();
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
    // Of the four MarkCommandSent calls, only the two that met a pending command queue the event.
    EXPECT_EQ(log.count("EVENT ADDED TO QUEUE: c1:sent"), 2u);
    EXPECT_EQ(log.count("EVENT LAUNCHED: c1:sent"), 2u);
}

TEST_F(memcell_test, BindingFindsTracksAndReportsMissingOnes)
{
    scene::node_header track_header;
    track_header.name = "t1";
    track_header.type = "track";
    simulation::track_registry.insert(std::make_unique<TTrack>(track_header), "t1");
    auto *const on_track = add_cell("c1", "t1");
    auto *const lost = add_cell("c2", "t9");
    auto *const plain = add_cell("c3");

    test_support::log_capture log;
    simulation::memcell_registry.bind_tracks();
    EXPECT_EQ(on_track->track, simulation::track_registry.find("t1"));
    EXPECT_EQ(lost->track, nullptr);
    EXPECT_EQ(plain->track, nullptr);
    EXPECT_EQ(plain->sent_event, nullptr);
    // The whole list is compared, so it also shows that c3, added without a track name, and the
    // absent :sent events cause no line.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Bad memcell: track \"t9\" referenced in memcell \"c2\" doesn't exist"}));
    // The unresolved name is kept for the written form.
    EXPECT_EQ(exported(*lost), "node -1 0 c2 memcell 0 0 0 \"\\\"\\\"\" 0 0 t9 endmemcell\n");
}

TEST_F(memcell_test, ValuesLogsAndCommandHandOver)
{
    auto *const first = add_cell("c1");
    first->UpdateValues("SetVelocity", 40.0, 2.5, 7);
    // The log has two decimals and no exponent: -0.126 is rounded to -0.13 and 1e6 is written out
    // in full.
    add_cell("c2")->UpdateValues("", -0.126, 1e6, 7);

    TAutoDriver driver{false, nullptr, false};
    glm::dvec3 const where{1.0, 2.0, 3.0};
    test_support::log_capture log;
    simulation::memcell_registry.log_all();
    first->SendCommand(&driver, &where);
    // A null driver has to be accepted. The values checked below come from the call before.
    first->SendCommand(nullptr, &where);
    std::vector<std::string> cells;
    // The capture also holds whatever else was logged meanwhile, so only the cell lines are picked
    // out.
    for (auto const &line : log.lines()) {
        if (line.starts_with("Memcell ")) {
            cells.push_back(line);
        }
    }
    EXPECT_EQ(cells, (std::vector<std::string>{
                         "Memcell c1: [SetVelocity] [40.00] [2.50]",
                         "Memcell c2: [] [-0.13] [1000000.00]",
                     }));
    // the driver took the cell's command with the cell's place
    EXPECT_EQ(driver.signal_velocity, 40.0);
    EXPECT_EQ(driver.next_velocity, 2.5);
    EXPECT_EQ(driver.command_location, where);
}

// Reads three cells, writes them, and reads and writes the result again. The track name is
// lower-cased, T1 becoming t1, while the command text keeps its case, on which classification
// depends. The track name none is held as an empty one and written as none again.
TEST_F(memcell_test, NodeTextRoundTrips)
{
    load_cells("node -1 0 c1 memcell 1.5 -2 300000.125 \"Set Velocity; now\" 60 0.1 T1 endmemcell\n"
               "node 500 10 c2 memcell 0 0 0 \"\\\"\\\"\" 0 0 none endmemcell\n"
               "node -1 0 c3 memcell 1 2 3 PassengerStopPoint:Lodz 4 5 none endmemcell\n");
    auto const *c1 = simulation::memcell_registry.find("c1");
    auto const *c2 = simulation::memcell_registry.find("c2");
    auto const *c3 = simulation::memcell_registry.find("c3");
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c1->location, glm::dvec3(1.5, -2.0, 300000.125));
    EXPECT_EQ(c1->text, "Set Velocity; now");
    EXPECT_EQ(c1->value1, 60.0);
    EXPECT_EQ(c1->value2, 0.1);
    EXPECT_EQ(c1->track_name, "t1");
    EXPECT_EQ(c2->text, "");
    EXPECT_EQ(c2->command, cm_unknown);
    EXPECT_TRUE(c2->command_pending);
    EXPECT_TRUE(c3->track_name.empty());
    EXPECT_EQ(c3->text, "PassengerStopPoint:Lodz"); // case kept
    EXPECT_EQ(c3->command, cm_passenger_stop_point);

    std::string const first_export = exported(*c1) + exported(*c2) + exported(*c3);
    EXPECT_EQ(first_export, "node -1 0 c1 memcell 1.5 -2 300000.125 \"Set Velocity; now\" 60 0.1 t1 endmemcell\n"
                            "node 500 10 c2 memcell 0 0 0 \"\\\"\\\"\" 0 0 none endmemcell\n"
                            "node -1 0 c3 memcell 1 2 3 PassengerStopPoint:Lodz 4 5 none endmemcell\n");

    // The registry is emptied so that the second pass sees just the cells read again. The pointers
    // c1, c2 and c3 must not be used after this, which is why the first export is taken above.
    simulation::memcell_registry.clear();
    load_cells(first_export);
    ASSERT_EQ(simulation::memcell_registry.size(), 3u);
    std::string second_export;
    for (auto const &cell : simulation::memcell_registry) {
        second_export += exported(*cell);
    }
    EXPECT_EQ(second_export, first_export);
}

TEST_F(memcell_test, MissingEndKeywordLeavesTheNextEntryWhole)
{
    test_support::log_capture log;
    // The first cell has no endmemcell, and the node that follows must stay for the next entry, or
    // c2 would be lost. The third is cut off before its track name but still keeps its values.
    // These two give the two log lines.
    load_cells("node -1 0 c1 memcell 0 0 0 abc 1 2 none\n"
               "node -1 0 c2 memcell 0 0 0 def 3 4 none endmemcell\n"
               "node -1 0 c3 memcell 0 0 0 ghi 5 6");
    auto const *c1 = simulation::memcell_registry.find("c1");
    auto const *c2 = simulation::memcell_registry.find("c2");
    auto const *c3 = simulation::memcell_registry.find("c3");
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c1->ValuesText(), "[abc] [1.00] [2.00]");
    EXPECT_EQ(c2->ValuesText(), "[def] [3.00] [4.00]");
    EXPECT_EQ(c3->ValuesText(), "[ghi] [5.00] [6.00]");
    EXPECT_EQ(log.count("endmemcell statement missing"), 2u);
}

// The copy takes over the name as well, so it no longer answers to other. Command and pending flag
// are copied too, without another call to classify the text.
TEST_F(memcell_test, AssignmentCopiesEveryField)
{
    TMemCell source(header_of("__simulation.time"));
    source.location = {1.0, 2.0, 3.0};
    source.track_name = "t1";
    source.exportable = false;
    source.UpdateValues("Change_direction", 12.0, 30.0, 7);
    auto event = std::make_unique<message_event>();
    // The cells hold a plain pointer and the test keeps the ownership, so source and copy can
    // share one event.
    source.sent_event = event.get();

    TMemCell copy(header_of("other"));
    copy = source;
    EXPECT_EQ(copy.name, "__simulation.time");
    EXPECT_EQ(copy.location, source.location);
    EXPECT_EQ(copy.track_name, "t1");
    EXPECT_FALSE(copy.exportable);
    EXPECT_EQ(copy.ValuesText(), "[Change_direction] [12.00] [30.00]");
    EXPECT_EQ(copy.command, cm_change_direction);
    EXPECT_TRUE(copy.command_pending);
    EXPECT_EQ(copy.sent_event, event.get());
}

} // namespace
