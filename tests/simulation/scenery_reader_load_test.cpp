// The scenery reader's load: start and end of a file, unexpected tokens and their lines, slices, caches and failures.
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "scenery_reader_support.h"

namespace {

using scenery_reader_test::reader_test;

std::string lines_before(int count) { return std::string(static_cast<std::size_t>(count), '\n'); }

TEST_F(reader_test, empty_file_ends_in_the_first_call_with_the_group_stack_empty)
{
    write("empty.scn", "");
    auto &state = simulation::global_state();
    auto loading = state.load_begin("empty.scn");
    // load_begin opens one file-wide group, and the end of the text has to close it, or the depth
    // would not return to 0.
    EXPECT_EQ(simulation::node_groups().open_depth(), 1u);
    EXPECT_FALSE(state.load_continue(loading));
    EXPECT_EQ(simulation::node_groups().open_depth(), 0u);
    // The end of the text runs the initialization by itself when no firstinit came before it.
    EXPECT_TRUE(loading->scratch.initialized);
    EXPECT_FALSE(state.load_continue(loading)); // a finished load stays finished
}

TEST_F(reader_test, firstinit_mid_file_runs_once_and_later_launchers_stay_unbound)
{
    // firstinit binds the launchers read so far to their events by name. The end of the file does
    // not repeat it, so a launcher read later keeps a null event1 although ev1 exists.
    write("init.scn", "event ev1 logvalues 0 none endevent\n"
                      "node -1 0 before eventlauncher 0 0 0 50 none 0 ev1 end\n"
                      "firstinit\n"
                      "node -1 0 after eventlauncher 0 0 0 50 none 0 ev1 end\n");
    load("init.scn");
    auto const &launchers = simulation::event_registry.basic_launcher_table();
    ASSERT_NE(launchers.find("before"), nullptr);
    ASSERT_NE(launchers.find("after"), nullptr);
    EXPECT_NE(launchers.find("before")->event1, nullptr);
    EXPECT_EQ(launchers.find("after")->event1, nullptr);
}

TEST_F(reader_test, unexpected_tokens_name_file_and_line_minus_one)
{
    struct row {
        std::string file;
        std::string text;
        std::vector<std::string> expected;
    };
    // The reported number counts the line breaks read by the time the token is complete, including
    // one that directly ends it. In b.scn foo is ended by a space and gets 11, while bar is ended
    // by the twelfth break and gets 12. The foo of a.scn is ended by a break itself and gets 12.
    std::vector<row> const rows{
        {"a.scn", lines_before(11) + "foo\n",
         {"Bad scenario: unexpected token \"foo\" defined in file \"scenery/a.scn\" (line 12)"}},
        {"b.scn", lines_before(11) + "foo bar\n",
         {"Bad scenario: unexpected token \"foo\" defined in file \"scenery/b.scn\" (line 11)",
          "Bad scenario: unexpected token \"bar\" defined in file \"scenery/b.scn\" (line 12)"}},
        {"c.scn", "include a/b.inc end\n",
         {"Bad scenario: unexpected token \"baz\" defined in file \"scenery/a/b.inc\" (line 2)"}},
    };
    // It is written ahead of the loop because c.scn includes it. A token inside it is reported
    // under the included file's name and with that file's own line count.
    write("a/b.inc", "\nbaz\n");
    for (auto const &entry : rows) {
        write(entry.file, entry.text);
        log.clear();
        load(entry.file);
        EXPECT_EQ(errors(), entry.expected) << entry.file;
    }
}

TEST_F(reader_test, keywords_are_read_in_any_case)
{
    write("upper.scn", "NODE -1 0 Cell1 MEMCELL 1 2 3 text 1 2 none ENDMEMCELL\n");
    load("upper.scn");
    EXPECT_TRUE(errors().empty());
    // Names are lowered along with the keywords: Cell1 is indexed as cell1.
    EXPECT_NE(simulation::memcell_registry.find("cell1"), nullptr);
}

TEST_F(reader_test, prepended_text_is_read_before_the_file)
{
    // Hour and minute end up coming from different texts, which proves the order: read the other
    // way round, the clock would stand at 12:30.
    global_settings().prepend_scn = "time 12:30 endtime";
    write("later.scn", "time 8 endtime\n"); // an hour alone keeps the minute in force
    load("later.scn");
    EXPECT_EQ(scenario_clock::hour, 8);
    EXPECT_EQ(scenario_clock::minute, 30);
}

TEST_F(reader_test, prepended_text_over_an_empty_file_reports_full_progress)
{
    global_settings().prepend_scn = "time 12:30 endtime";
    auto &serializer = simulation::global_state().serializer;
    auto now = std::chrono::steady_clock::time_point{};
    // Each reading lies 250 ms after the last, so the prepended keyword alone exceeds the slice
    // and forces a progress report. The file has no length to take a percentage of, and 100 is
    // expected for both values.
    serializer.slice_clock = [&now] { return now += std::chrono::milliseconds(250); };
    write("empty.scn", "");
    EXPECT_EQ(load("empty.scn"), 1);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress.front(), std::make_pair(100.f, 100.f));
    EXPECT_EQ(scenario_clock::minute, 30);
}

TEST_F(reader_test, a_slice_ends_after_the_keyword_that_passed_200_ms)
{
    auto &serializer = simulation::global_state().serializer;
    auto now = std::chrono::steady_clock::time_point{};
    serializer.slice_clock = [&now] { return now += std::chrono::milliseconds(250); }; // read once per keyword
    write("three.scn", "rotate 0 0 0\nrotate 0 0 0\nrotate 0 0 0\n");
    auto &state = simulation::global_state();
    auto loading = state.load_begin("three.scn");
    // Each rotate overruns the slice by itself, so three calls read one keyword each and return
    // true. The fourth finds nothing but the end of the text and returns false.
    for (int call = 1; call <= 3; ++call) {
        EXPECT_TRUE(state.load_continue(loading)) << call;
        EXPECT_EQ(progress.size(), static_cast<std::size_t>(call));
    }
    EXPECT_FALSE(state.load_continue(loading));
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].second, progress[i].first);
        EXPECT_LE(progress[i].second, 100.f);
        if (i > 0) {
            EXPECT_GE(progress[i].first, progress[i - 1].first);
            EXPECT_GE(progress[i].second, progress[i - 1].second);
        }
    }
}

TEST_F(reader_test, region_cache_is_written_except_for_the_scratch_scenario)
{
    global_settings().file_binary_terrain = true;
    auto const shape = std::string("node 200 0 ground triangles grass\n"
                                   "100 0 100 0 1 0 0 0 end 120 0 100 0 1 0 1 0 end 110 0 130 0 1 0 0 1 endtri\n");
    // This triangle lies at x from 900 to 920, the other one at 100 to 120, so the x of a point
    // tells which file it came from.
    auto const elsewhere = std::string("node 200 0 ground triangles grass\n"
                                       "900 0 900 0 1 0 0 0 end 920 0 900 0 1 0 1 0 end 910 0 930 0 1 0 0 1 endtri\n");
    write("$.scn", shape);
    write("plain.scn", elsewhere);
    load("$.scn");
    EXPECT_FALSE(last_state->scratch.terrain_cached);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "scenery/$.sbt"));
    load("plain.scn");
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "scenery/plain.sbt"));
    load("plain.scn");
    EXPECT_TRUE(last_state->scratch.terrain_cached);

    // a valid cache under the scratch name is not read either: the triangles come from the text
    std::filesystem::copy_file(scratch.path() / "scenery/plain.sbt", scratch.path() / "scenery/$.sbt");
    // With the world emptied, the three points counted below come from this load and not from the
    // ones before.
    scenery_reader_test::reset_world();
    load("$.scn");
    EXPECT_FALSE(last_state->scratch.terrain_cached);
    auto const points = scenery_reader_test::region_shape_points();
    ASSERT_EQ(points.size(), 3u);
    for (auto const &point : points) {
        EXPECT_LT(point.x, 200.0); // the scratch scenario's own triangle, not the one of the cache
    }
}

TEST_F(reader_test, unopenable_file_throws_after_the_region_exists)
{
    try {
        // load_begin sets up the region and the two built-in memory cells before it opens the
        // file, so they are present even after the throw. The log names the path, the exception
        // does not.
        simulation::global_state().load_begin("nosuch.scn");
        FAIL() << "no exception";
    } catch (invalid_scenery_exception const &error) {
        EXPECT_STREQ(error.what(), "cannot load scenery");
    }
    EXPECT_EQ(log.count("Failed to open file \"scenery/nosuch.scn\""), 1u);
    EXPECT_NE(simulation::region, nullptr);
    EXPECT_NE(simulation::memcell_registry.find("__simulation.weather"), nullptr);
    EXPECT_NE(simulation::memcell_registry.find("__simulation.date"), nullptr);
}

TEST_F(reader_test, a_throwing_handler_is_reported_and_reading_goes_on)
{
    write("throws.scn", "rotate 0 0 0\nnode -1 0 c1 memcell 0 0 0 none 0 0 none endmemcell\n");
    auto &serializer = simulation::global_state().serializer;
    serializer.progress = [](float, float) {};
    auto &state = simulation::global_state();
    auto loading = state.load_begin("throws.scn");
    // a handler that fails half way through its tokens
    loading->functionmap["rotate"] = [](cParser &input, scene::scratch_data &) {
        input.fetch_tokens(3);
        throw std::runtime_error("broken");
    };
    while (state.load_continue(loading)) {
    }
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "Bad scenario: failed to read \"rotate\" (broken) in file \"scenery/throws.scn\" (line 1)"});
    EXPECT_NE(simulation::memcell_registry.find("c1"), nullptr);
}

TEST_F(reader_test, a_file_including_itself_ends_the_load)
{
    copy_fixture("self.scn", "scenery/self.scn");
    load("self.scn");
    // The inner include counts as a file that can't be opened, which ends the recursion at once.
    // Had the file been read a second time, self_cell would also be reported as a duplicate.
    EXPECT_EQ(errors(), std::vector<std::string>{"Bad include: can't open file \"self.scn\""});
    EXPECT_TRUE(last_state->finished);
    EXPECT_NE(simulation::memcell_registry.find("self_cell"), nullptr);
}

} // namespace

namespace {

TEST_F(reader_test, errors_fixture_gives_its_expected_lines_in_order)
{
    copy_fixture("errors.scn", "scenery/errors.scn");
    test_support::write_tiny_wav(scratch.path() / "sounds/none.wav");
    load("errors.scn");
    std::vector<std::string> expected;
    std::istringstream lines(test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "scenery/errors.expected"));
    // getline removes just the line feed, so a carriage return left in the text would make the
    // comparison fail.
    for (std::string line; std::getline(lines, line);) {
        // The file holds the whole error log; the capture here keeps the reader's own reports.
        if (line.starts_with("Bad ") || line.starts_with("Missed file: ")) {
            expected.push_back(line);
        }
    }
    EXPECT_EQ(errors(), expected);
}

} // namespace
