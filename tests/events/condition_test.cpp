// Event conditions: reading and writing the block, track binding, and the "Test: " lines of every test kind.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/parser.h"
#include "core/settings.h"
#include "events/basic_event.h"
#include "events/event_condition.h"
#include "events/memcell.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/support/log_capture.h"
#include "vehicle/dynamic_object.h"

namespace {

using lines = std::vector<std::string>;

// Reads a block that starts at "condition", as the owning event's reader hands it over.
event_condition read_condition(std::string const &text, std::string *left_waiting = nullptr)
{
    // Fetching one token brings the opening word into the parser's buffer, where deserialize()
    // expects to find it pending. Without this the block would be read from a parser that has
    // nothing fetched yet.
    cParser parser(text, cParser::source_kind::text);
    parser.fetch_tokens(1);
    event_condition condition;
    condition.deserialize(parser);
    // Peeking leaves the word in the parser, so this reports the word at which the block's reader
    // stopped: a tail keyword, "endevent", or an empty string when the input ran out.
    if (left_waiting != nullptr) {
        *left_waiting = parser.peek();
    }
    return condition;
}

// Keeps the trailing space that the block is written with. Tests rely on it, both in the expected
// strings and when they append the next word directly to the result.
std::string written(event_condition const &condition)
{
    std::ostringstream stream;
    condition.export_as_text(stream);
    return stream.str();
}

class condition_test : public ::testing::Test {
protected:
    // The registries and the settings are global, so the world is reset on both sides of a test:
    // before, against what other suites left, and after, for those that follow. TearDown() runs
    // while `vehicles` still exists, since the fixture's members are destroyed later.
    void SetUp() override { scene_test::reset_world_state(); }
    void TearDown() override { scene_test::reset_world_state(); }

    TTrack *add_track(std::string const &name)
    {
        scene::node_header header;
        header.name = name;
        header.type = "track";
        auto track = std::make_unique<TTrack>(header);
        // The raw pointer has to be taken before the move, which leaves `track` empty. From then
        // on the registry owns the track and the test merely borrows it.
        auto *const raw = track.get();
        simulation::track_registry.insert(std::move(track), name);
        return raw;
    }

    TMemCell *add_cell(std::string const &name, std::string const &text, double value1, double value2)
    {
        scene::node_header header;
        header.name = name;
        header.type = "memcell";
        auto cell = std::make_unique<TMemCell>(header);
        cell->UpdateValues(text, value1, value2, 7);
        auto *const raw = cell.get();
        simulation::memcell_registry.insert(std::move(cell), name);
        return raw;
    }

    void put_vehicle(TTrack *track, std::string const &name)
    {
        // The track gets a plain pointer while the fixture keeps ownership. Holding each vehicle
        // through a unique_ptr means its address stays the same when the vector grows; the
        // `vehicle` reference itself is good only until the next emplace_back().
        auto &vehicle = vehicles.emplace_back(std::make_unique<TDynamicObject>());
        vehicle->Name = name;
        track->VehicleList.push_back(vehicle.get());
    }

    // The owning event's targets: cells bound as its binding would leave them.
    void name_targets(std::vector<std::string> const &names)
    {
        // Replaces the former list, so a condition that was bound earlier and still points at
        // `targets` sees the new names. A name with no cell stays in the list as an unbound
        // target, which is also how track names get here.
        targets.clear();
        for (auto const &name : names) {
            targets.push_back({simulation::memcell_registry.find(name), name});
        }
    }

    // The condition bound against the targets; the log lines of one test.
    lines bind_and_test(event_condition &condition, bool &passed)
    {
        // bind_tracks() works from the target names, so `cells` must be set first. The condition
        // keeps the address of the fixture's vector, and must not be tested after the fixture is
        // gone. The log capture starts after binding, so the returned lines come from test()
        // alone.
        condition.cells = &targets;
        condition.bind_tracks();
        test_support::log_capture log;
        passed = condition.test();
        return log.lines();
    }

    std::vector<std::unique_ptr<TDynamicObject>> vehicles;
    std::vector<event_target> targets;
};

// "Busy" needs a vehicle on each named track, "free" needs none on any. A track's first vehicle
// stands for it in the line, so v1b is not mentioned. With t1, t2, t3 the busy test logs v1, meets
// the empty t2, prints it without a vehicle and ends there; t3 is never reached. The free test
// names a track only when it fails.
TEST_F(condition_test, TrackTestsListVehiclesAndStopAtTheFirstFailure)
{
    auto *const t1 = add_track("t1");
    add_track("t2");
    auto *const t3 = add_track("t3");
    put_vehicle(t1, "v1");
    put_vehicle(t1, "v1b");
    put_vehicle(t3, "v3");

    struct row {
        char const *block;
        std::vector<std::string> names;
        bool passed;
        char const *line;
    } const rows[] = {
        {"condition trackoccupied", {"t1", "t3"}, true, "Test: Track busy - [v1] @ [t1], [v3] @ [t3] - Pass"},
        {"condition trackoccupied", {"t1", "t2", "t3"}, false, "Test: Track busy - [v1] @ [t1][t2] - Fail"},
        {"condition trackoccupied", {"t2", "t1"}, false, "Test: Track busy - [t2] - Fail"},
        {"condition trackfree", {"t2"}, true, "Test: Track free - Pass"},
        {"condition trackfree", {"t2", "t3", "t1"}, false, "Test: Track free - [v3] @ [t3] - Fail"},
    };
    for (auto const &case_row : rows) {
        auto condition = read_condition(case_row.block);
        name_targets(case_row.names);
        bool passed = false;
        EXPECT_EQ(bind_and_test(condition, passed), lines{case_row.line}) << case_row.block;
        EXPECT_EQ(passed, case_row.passed) << case_row.line;
    }
}

TEST_F(condition_test, RandomDrawFromTheSimulationEngine)
{
    // A fixed seed makes the draws repeatable. The expected numbers are the first two draws after
    // it, so one more draw anywhere in between would shift them.
    global_settings().simulation_random_engine.seed(5489);
    auto condition = read_condition("condition probability 0.25 endevent");
    bool first = true;
    bool second = false;
    // Each test takes a fresh draw, even on the same condition. The first, 0.814724, is above 0.25
    // and fails; the second, 0.135477, is below it and passes.
    auto const first_lines = bind_and_test(condition, first);
    auto const second_lines = bind_and_test(condition, second);
    EXPECT_EQ(first_lines, lines{"Test: Random integer - [0.814724] / [0.250000] - Fail"});
    EXPECT_FALSE(first);
    EXPECT_EQ(second_lines, lines{"Test: Random integer - [0.135477] / [0.250000] - Pass"});
    EXPECT_TRUE(second);

    // The spelling "propability" is accepted as the same keyword. With a probability of 1 the
    // outcome no longer depends on the draw, so twenty further values from the running engine must
    // pass.
    auto certain = read_condition("condition propability 1");
    for (int draw = 0; draw < 20; ++draw) {
        bool passed = false;
        bind_and_test(certain, passed);
        EXPECT_TRUE(passed);
    }
}

// The joiner shows the mode: && for all, || for any, !! for none. Plain memcompare behaves as
// "all" with equality. A field given as * is skipped and logged as [*]. It does not count as a
// match either: in the "none" row with < 1, both real comparisons are false and the test passes
// despite the *. With >= 1 the same row fails, because 1.00 >= 1.00 holds.
TEST_F(condition_test, CellComparisonsLogEachCellWithTheModeJoiner)
{
    add_cell("c1", "abc", 1.0, 2.0);
    add_cell("c2", "abd", 1.0, 3.0);
    struct row {
        char const *block;
        std::vector<std::string> names;
        bool passed;
        lines expected;
    } const rows[] = {
        {"condition memcompare * 1 2", {"c1"}, true,
         {"Test: MemCompare - c1 - [*] && [1.00] == [1.00] && [2.00] == [2.00] - Pass"}},
        {"condition memcompareex any == xyz >= 1 *", {"c1"}, true,
         {"Test: MemCompare - c1 - [abc] == [xyz] || [1.00] >= [1.00] || [*] - Pass"}},
        {"condition memcompareex none == xyz >= 1 *", {"c1"}, false,
         {"Test: MemCompare - c1 - [abc] == [xyz] !! [1.00] >= [1.00] !! [*] - Fail"}},
        {"condition memcompareex none == xyz < 1 *", {"c1"}, true,
         {"Test: MemCompare - c1 - [abc] == [xyz] !! [1.00] < [1.00] !! [*] - Pass"}},
        // every cell must hold: the first failing one ends the test
        {"condition memcompare ab* * 2", {"c1", "c2", "c1"}, false,
         {"Test: MemCompare - c1 - [abc] == [ab*] && [*] && [2.00] == [2.00] - Pass",
          "Test: MemCompare - c2 - [abd] == [ab*] && [*] && [3.00] == [2.00] - Fail"}},
        // an unbound target is passed over
        {"condition memcompare abc * *", {"missing", "c1"}, true,
         {"Test: MemCompare - c1 - [abc] == [abc] && [*] && [*] - Pass"}},
    };
    for (auto const &case_row : rows) {
        auto condition = read_condition(case_row.block);
        name_targets(case_row.names);
        // Starts as the opposite of the expected result, so the later check can succeed only
        // through the value that test() returned.
        bool passed = !case_row.passed;
        EXPECT_EQ(bind_and_test(condition, passed), case_row.expected) << case_row.block;
        EXPECT_EQ(passed, case_row.passed) << case_row.block;
    }
}

// The order of the words in the block does not set the order of the tests: the random draw comes
// before the track test although "trackfree" is written first. A failed draw ends the test, so the
// first run has no track line.
TEST_F(condition_test, LaterTestsRunOnlyAfterEarlierOnesPass)
{
    auto *const t1 = add_track("t1");
    global_settings().simulation_random_engine.seed(5489);
    auto condition = read_condition("condition trackfree probability 0.5");
    name_targets({"t1"});
    bool passed = true;
    EXPECT_EQ(bind_and_test(condition, passed), lines{"Test: Random integer - [0.814724] / [0.500000] - Fail"});
    EXPECT_FALSE(passed);

    // The second draw, 0.135477, is under 0.5, so the test now gets as far as the track, and the
    // vehicle put there makes that part fail. Both lines appear, one for each part that ran.
    put_vehicle(t1, "v1");
    EXPECT_EQ(bind_and_test(condition, passed),
              (lines{"Test: Random integer - [0.135477] / [0.500000] - Pass", "Test: Track free - [v1] @ [t1] - Fail"}));
    EXPECT_FALSE(passed);

    // A default condition has nothing to check, so it passes without logging or drawing. It is
    // also written as nothing, not even the word "condition", which keeps events without a
    // condition free of an empty block.
    event_condition empty;
    EXPECT_EQ(bind_and_test(empty, passed), lines{});
    EXPECT_TRUE(passed);
    EXPECT_EQ(written(empty), "");
}

TEST_F(condition_test, ReadsUpToTheTailAndWritesBack)
{
    std::string waiting;
    // The unknown word "extra" is consumed as part of the block, while "randomdelay" belongs to
    // the event's tail and stops the reader before it is taken. The text keeps its capital letter.
    auto const condition = read_condition("condition memcompareex all >= Abc* >= 1.5 != 2 extra randomdelay 3", &waiting);
    EXPECT_EQ(waiting, "randomdelay");
    // Three bits are set because the text and both values take part in the comparison. A field
    // given as * would leave its bit clear.
    EXPECT_EQ(condition.flags, 7u);
    EXPECT_EQ(condition.text, "Abc*");
    EXPECT_EQ(condition.text_comparison, cmp_greater_equal);
    EXPECT_EQ(condition.value1_comparison, cmp_greater_equal);
    EXPECT_EQ(condition.value2_comparison, cmp_not_equal);
    EXPECT_EQ(condition.value1, 1.5);
    EXPECT_EQ(condition.value2, 2.0);
    EXPECT_EQ(condition.mode, 0);
    EXPECT_EQ(written(condition), "condition memcompareex all >= Abc* >= 1.5 != 2 ");

    // an unknown comparison word reads as equal, an unknown mode as all
    auto const odd = read_condition("condition memcompareex some => x * =< 4 endevent", &waiting);
    EXPECT_EQ(waiting, "endevent");
    EXPECT_EQ(written(odd), "condition memcompareex all == x * == 4 ");

    // cut off by the end of input
    auto const cut = read_condition("condition trackfree memcompareex any ==", &waiting);
    EXPECT_EQ(waiting, "");
    EXPECT_EQ(written(cut), "condition trackfree ");
}

// Covers the inputs that are easiest to lose on the way: quoted text with a space, escaped quotes,
// very small and very large numbers, skipped fields, and the second spelling of the probability
// keyword, which need not be written as it was read but must give the same block again.
TEST_F(condition_test, WrittenBlockReadsBackTheSame)
{
    char const *const blocks[] = {
        "condition trackoccupied",
        "condition trackfree propability 0.1",
        "condition probability 1 memcompare \"Set Velocity\" * 40.25",
        "condition memcompare \"\\\"quoted\\\"\" -1e-7 1e300",
        "condition memcompareex any < PassengerStopPoint:A* * > 3",
        "condition memcompareex none != x <= 0.1 >= -2 trackoccupied",
    };
    for (auto const *block : blocks) {
        auto const first = read_condition(block);
        auto const text = written(first);
        // "endevent" can be appended without a separator because the written block ends in a
        // space. It also gives the reader a proper end word in place of the end of input.
        auto const second = read_condition(text + "endevent");
        EXPECT_EQ(written(second), text) << block;
        EXPECT_EQ(second.flags, first.flags) << block;
        // Numbers are compared exactly, not within a tolerance. The written decimals must
        // therefore carry enough digits to give back the same double, for 0.1 as well as for
        // 1e300.
        EXPECT_EQ(second.probability, first.probability) << block;
        EXPECT_EQ(second.value1, first.value1) << block;
        EXPECT_EQ(second.value2, first.value2) << block;
        EXPECT_EQ(second.text, first.text) << block;
        EXPECT_EQ(second.text_comparison, first.text_comparison) << block;
        EXPECT_EQ(second.value1_comparison, first.value1_comparison) << block;
        EXPECT_EQ(second.value2_comparison, first.value2_comparison) << block;
        EXPECT_EQ(second.mode, first.mode) << block;
    }
    // The quotes are part of the written form only; the stored text is without them, since it is
    // compared with the text of a cell.
    EXPECT_EQ(read_condition("condition memcompare \"Set Velocity\" * 40.25").text, "Set Velocity");
    // Being exact must not make the output long: 0.1 is written as "0.1" and not with its full
    // binary expansion.
    EXPECT_EQ(written(read_condition("condition probability 0.1")), "condition probability 0.1 ");
}

TEST_F(condition_test, CellNamesDropTheTrackTests)
{
    add_track("t1");
    add_cell("c1", "x", 0, 0);
    struct row {
        std::vector<std::string> names;
        std::uint32_t flags_after;
    } const rows[] = {
        {{"t1"}, 8u | 16u | 2u},
        {{"c1"}, 2u},
        {{"t1", "c1"}, 2u},
        {{"t1", "nothing"}, 2u},
    };
    // Bits 8 and 16 belong to the two track tests and 2 to the first value, the one field of "* 0
    // *" that is compared. The track bits survive only when the whole list resolves to tracks. In
    // {"t1", "c1"} the second name is no track, so both bits go, although t1 exists.
    for (auto const &case_row : rows) {
        auto condition = read_condition("condition trackoccupied trackfree memcompare * 0 *");
        name_targets(case_row.names);
        // The target list must be in place before bind_tracks(), which looks the names up among
        // the tracks and then settles the flags.
        condition.cells = &targets;
        condition.bind_tracks();
        EXPECT_EQ(condition.flags, case_row.flags_after) << case_row.names.size();
    }

    // "trackoccupied" on cell names never runs: only the comparison is logged.
    auto condition = read_condition("condition trackoccupied memcompare x * *");
    name_targets({"c1"});
    bool passed = false;
    EXPECT_EQ(bind_and_test(condition, passed), lines{"Test: MemCompare - c1 - [x] == [x] && [*] && [*] - Pass"});
    EXPECT_TRUE(passed);
}

TEST(comparison_words, ReadAndWritten)
{
    char const *const words[] = {"==", "!=", "<", ">", "<=", ">="};
    // The index doubles as the enum value, so the array must follow the order of comparison_kind.
    // A reordering of the enum would show up here.
    for (int kind = 0; kind < 6; ++kind) {
        EXPECT_EQ(parse_comparison(words[kind]), kind);
        EXPECT_EQ(comparison_text(static_cast<comparison_kind>(kind)), words[kind]);
    }
    EXPECT_EQ(parse_comparison("=>"), cmp_equal);
    EXPECT_EQ(parse_comparison(""), cmp_equal);
    // 6 is the first value past the end and -1 lies just before the start. Neither may be used to
    // index a table of words, so both give the placeholder text.
    EXPECT_EQ(comparison_text(static_cast<comparison_kind>(6)), "??");
    EXPECT_EQ(comparison_text(static_cast<comparison_kind>(-1)), "??");
}

} // namespace
