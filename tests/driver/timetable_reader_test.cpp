// The timetable file reader over small fixture files: header, rows, times, speeds, platforms, errors, time shift.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "core/file_resolver.h"
#include "core/settings.h"
#include "driver/timetable.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"

namespace {

// Feeds small timetable texts to the reader and compares the header fields, rows and error codes
// it leaves behind. Most tests go through load_text, which writes the text into a scratch folder
// as scenery/tt_case.txt, clears the file resolver's cache and calls Load; the timetable comes
// back by value while Load's result stays in the fixture's loaded member. expect_rows then
// compares the listed rows field by field. The relative "scenery/" path relies on the scratch
// folder being the working directory, and the global settings are put back after each test because
// one test changes them.
std::filesystem::path const fixtures = std::filesystem::path(ZQ_TEST_DIR) / "fixtures";

std::string fixture_text(std::string const &name) { return test_support::read_file(fixtures / (name + ".txt")); }

class timetable_reader : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the cache is cleared when the scratch
    // folder is already the working directory, and nothing resolved by an earlier test carries
    // over.
    timetable_reader() { clear_file_resolver_cache(); }
    ~timetable_reader() override
    {
        // This body runs before the members are destroyed, so settings_before can still be read
        // here. The midnight test leaves its last scenario_time_offset behind and depends on this
        // line to undo it.
        global_settings() = settings_before;
        clear_file_resolver_cache();
    }

    // The timetable of that name after a load from "scenery/", with the load's result.
    TTimetable load(std::string const &name, int correction = 0)
    {
        TTimetable timetable(name);
        // Each load overwrites loaded, so a test has to check it before it loads again.
        loaded = timetable.Load("scenery/", correction);
        return timetable;
    }
    TTimetable load_text(std::string const &text, int correction = 0)
    {
        // Every call reuses the same file name, so the text of the previous call is replaced. The
        // name also shows in the results: a file whose header is never read keeps "tt_case" as its
        // TrainName.
        scratch.write("scenery/tt_case.txt", text);
        // Needed after the write, since a loop calls this repeatedly and an answer cached for the
        // same path must not stand in for the new file.
        clear_file_resolver_cache();
        return load("tt_case", correction);
    }
    TTimetable load_fixture(std::string const &name, int correction = 0)
    {
        return load_text(fixture_text(name), correction);
    }

    // Taken at construction, before a test body can touch the settings.
    sim_settings const settings_before = global_settings();
    test_support::scratch_directory scratch;
    // Declared after scratch because it is built from scratch's path; in the reverse order of
    // destruction it also goes first, while the folder still exists.
    test_support::working_directory working{scratch.path()};
    bool loaded = false;
};

// One expected table row. The row number is the index into rows and starts at 1 for the first
// station; -1 in an hour, a minute or the platform means that the row has none.
struct row_case {
    int row;
    char const *station;
    float km;
    int tracks;
    int arrival_hour;
    float arrival_minute;
    int departure_hour;
    float departure_minute;
    bool pt;
    int platform;
};

void expect_rows(TTimetable const &timetable, std::initializer_list<row_case> cases)
{
    // Only the listed rows are compared. The checks are not fatal, so one run reports every
    // differing field, with the row number from the trace.
    for (auto const &c : cases) {
        auto const &stop = timetable.rows[static_cast<std::size_t>(c.row)];
        SCOPED_TRACE("row " + std::to_string(c.row));
        EXPECT_EQ(stop.station_name, c.station);
        EXPECT_FLOAT_EQ(stop.km_position, c.km);
        EXPECT_EQ(stop.tracks, c.tracks);
        EXPECT_EQ(stop.arrival_hour, c.arrival_hour);
        EXPECT_FLOAT_EQ(stop.arrival_minute, c.arrival_minute);
        EXPECT_EQ(stop.departure_hour, c.departure_hour);
        EXPECT_FLOAT_EQ(stop.departure_minute, c.departure_minute);
        EXPECT_EQ(stop.pt_stop, c.pt);
        EXPECT_EQ(stop.platform, c.platform);
    }
}

TEST_F(timetable_reader, reads_the_header_and_the_rows_of_a_ruled_table)
{
    auto const timetable = load_fixture("tt_four");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(timetable.load_error, 0);
    EXPECT_EQ(timetable.TrainName, "4711");
    EXPECT_EQ(timetable.category, "EX");
    EXPECT_EQ(timetable.name, "Test");
    EXPECT_EQ(timetable.Relation(), "sta - stb");
    EXPECT_DOUBLE_EQ(timetable.braking_mass_ratio, 65.0);
    EXPECT_EQ(timetable.engine_type, "EU07");
    EXPECT_DOUBLE_EQ(timetable.engine_load, 400.0);
    ASSERT_EQ(timetable.stop_count, 4);
    // row 1 has no arrival but is the relation's first station; "lp Nowa Wies" keeps its first word;
    // R12 is no platform
    expect_rows(timetable, {{1, "sta", 0.f, 1, 12, 0.f, 12, 0.f, true, 1},
                            {2, "lp", 0.8f, 2, -1, -1.f, -1, -1.f, false, -1},
                            {3, "stm", 1.5f, 1, 12, 4.f, 12, 5.f, true, 2},
                            {4, "stb", 2.4f, 1, 12, 9.f, 12, 9.f, false, -1}});
    EXPECT_EQ(timetable.rows[3].track_data, "ph,R2,pt");
    EXPECT_EQ(timetable.rows[2].track_data, "ph");
    EXPECT_FLOAT_EQ(timetable.rows[3].closing_value, 3.5f);
    // Row 0 lies before the first station but has a section speed as well, so the loop starts
    // there. Row 5 is past the four stops and keeps the default of -1.
    for (int row = 0; row <= 4; ++row) {
        EXPECT_FLOAT_EQ(timetable.rows[static_cast<std::size_t>(row)].section_speed, 60.f) << row;
    }
    EXPECT_FLOAT_EQ(timetable.rows[5].section_speed, -1.f);
}

TEST_F(timetable_reader, reads_times_with_hours_or_as_minutes_of_the_previous_rows_hour)
{
    auto const timetable = load_fixture("tt_times");
    EXPECT_TRUE(loaded);
    ASSERT_EQ(timetable.stop_count, 4);
    // "|" copies the arrival; "30" after 11.50 is 11:30; a pass row copies its missing arrival, so the
    // minutes-only departure after it takes hour -1
    expect_rows(timetable, {{1, "aa", 0.f, 1, 11, 50.f, 11, 50.f, false, -1},
                            {2, "bb", 1.f, 1, 11, 30.f, 12, 5.f, false, -1},
                            {3, "cc", 2.f, 1, -1, -1.f, -1, -1.f, false, -1},
                            {4, "dd", 3.f, 1, 12, 20.f, -1, 25.f, false, -1}});
    EXPECT_EQ(timetable.Relation(), "elsewhere - dd");
}

TEST_F(timetable_reader, the_first_row_becomes_a_stop_only_for_the_relations_first_station)
{
    auto text = fixture_text("tt_four");
    // Renames the first station in the relation only, so row 1 no longer matches it. Its arrival
    // then stays at -1, where the unchanged file gives 12. If the text were not found, replace
    // would throw instead of testing an unchanged file.
    text.replace(text.find("sta Relacja"), 3, "other");
    auto const timetable = load_text(text);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(timetable.rows[1].arrival_hour, -1);
    EXPECT_EQ(timetable.rows[1].departure_hour, 12);
}

TEST_F(timetable_reader, section_speeds_are_set_only_at_markers_and_fill_back_to_a_set_row)
{
    auto const timetable = load_fixture("tt_speeds");
    EXPECT_TRUE(loaded);
    ASSERT_EQ(timetable.stop_count, 6);
    // Indexed by row from 0 to 6: rows 0 to 3 carry 60, rows 4 and 5 carry 80, and the last row
    // gets no value and stays at -1.
    float const expected[] = {60.f, 60.f, 60.f, 60.f, 80.f, 80.f, -1.f};
    for (int row = 0; row <= 6; ++row) {
        EXPECT_FLOAT_EQ(timetable.rows[static_cast<std::size_t>(row)].section_speed, expected[row]) << row;
    }
}

TEST_F(timetable_reader, the_start_time_correction_shifts_the_times_over_midnight)
{
    struct shift_case {
        int correction;
        float offset_hours;
        int arrival_hour;
        float arrival_minute;
        int departure_hour;
        float departure_minute;
    };
    // The times in the file are 23:40 and 23:45. Adding 30 minutes gives 0:10 and 0:15, and an
    // offset of 0.5 hours does the same; -30 minutes and 0.5 hours cancel out. In the last case
    // the three whole days drop out and the remaining -45 minutes give 22:55 and 23:00.
    for (auto const &c : {shift_case{0, 0.f, 23, 40.f, 23, 45.f}, shift_case{30, 0.f, 0, 10.f, 0, 15.f},
                          shift_case{-30, 0.5f, 23, 40.f, 23, 45.f}, shift_case{0, 0.5f, 0, 10.f, 0, 15.f},
                          shift_case{-1440 * 3 - 45, 0.f, 22, 55.f, 23, 0.f}}) {
        // Set before the load, because the expected row times already include the offset.
        global_settings().scenario_time_offset = c.offset_hours;
        auto const timetable = load_fixture("tt_late", c.correction);
        SCOPED_TRACE(c.correction);
        expect_rows(timetable, {{1, "zz", 0.f, 1, c.arrival_hour, c.arrival_minute, c.departure_hour,
                                 c.departure_minute, false, -1}});
        EXPECT_EQ(timetable.rows[2].arrival_hour, -1); // rows past the stop count stay as they are
    }
}

TEST_F(timetable_reader, a_name_without_a_file_may_give_the_timetable_speed)
{
    struct name_case {
        char const *name;
        bool result;
        int error;
        double speed;
    };
    // The name "80" is accepted as a speed, while "200" and "abc" fail with -8 and leave the speed
    // at 100.
    for (auto const &c : {name_case{"80", true, 0, 80.0}, name_case{"200", false, -8, 100.0},
                          name_case{"abc", false, -8, 100.0}, name_case{"", true, 0, 100.0}}) {
        auto const timetable = load(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loaded, c.result);
        EXPECT_EQ(timetable.load_error, c.error);
        EXPECT_EQ(timetable.stop_count, 0);
        EXPECT_DOUBLE_EQ(timetable.timetable_speed, c.speed);
        // Only the accepted 80 also becomes the section speed of row 0; otherwise that row keeps
        // -1.
        EXPECT_FLOAT_EQ(timetable.rows[0].section_speed, c.speed == 80.0 ? 80.f : -1.f);
    }
}

TEST_F(timetable_reader, a_path_out_of_the_data_tree_is_refused_and_counts_as_missing)
{
    // The file really exists at the path that "scenery/../tt_outside" leads to, so the -8 below
    // comes from the refusal and not from a file that is absent.
    scratch.write("tt_outside.txt", fixture_text("tt_four"));
    clear_file_resolver_cache();
    // Has to exist before the load to catch the line that the load logs.
    test_support::log_capture log;
    auto const timetable = load("../tt_outside");
    EXPECT_FALSE(loaded);
    EXPECT_EQ(timetable.load_error, -8);
    EXPECT_EQ(timetable.stop_count, 0);
    EXPECT_EQ(log.count_starting("Bad file: "), 1u);
}

TEST_F(timetable_reader, files_cut_short_keep_what_was_read)
{
    auto const four = fixture_text("tt_four");
    // Keeps the text up to and including the mark. The mark must occur in the fixture: for a
    // missing one, npos plus its size wraps round to a very short length.
    auto const cut_after = [&four](std::string const &mark) { return four.substr(0, four.find(mark) + mark.size()); };
    struct cut_case {
        char const *what;
        std::string text;
        bool result;
        int error;
        int stops;
        char const *relation;
        char const *train;
    };
    // The expectations follow how far the reader got: without a header the train keeps the file's
    // name and no relation, a cut at the relation still has the number 4711, and a cut right after
    // the "[___" line counts one stop and gives -4.
    for (auto const &c : {
             cut_case{"empty line before the rule", "Preamble\n\n____________________\n[ Rodzaj | 1 _______|\n", true,
                      0, 0, "", "tt_case"},
             cut_case{"no rule", "Preamble only\n", true, 0, 0, "", "tt_case"},
             cut_case{"header cut short", cut_after("Seria |"), true, 0, 0, "sta - stb", "4711"},
             cut_case{"relation missing", cut_after("\n[ |"), false, -5, 0, "", "4711"},
             cut_case{"first row without its bracket", four.substr(0, four.find('\n', four.find("[___")) + 1), false,
                      -4, 1, "sta - stb", "4711"},
             cut_case{"second row cut inside", cut_after("lp Nowa"), true, 0, 2, "sta - stb", "4711"},
         }) {
        SCOPED_TRACE(c.what);
        auto const timetable = load_text(c.text);
        EXPECT_EQ(loaded, c.result);
        EXPECT_EQ(timetable.load_error, c.error);
        EXPECT_EQ(timetable.stop_count, c.stops);
        EXPECT_EQ(timetable.Relation(), c.relation);
        EXPECT_EQ(timetable.TrainName, c.train);
        // In these cases the engine type is read exactly when at least one row is, as it stands
        // after "Seria |", where the header case is cut.
        EXPECT_EQ(timetable.engine_type.empty(), c.stops == 0);
    }
    // the cut row counts with what it read, the rest of it stays at the defaults
    auto const cut = load_text(cut_after("lp Nowa"));
    EXPECT_EQ(cut.rows[2].station_name, "lp");
    EXPECT_FLOAT_EQ(cut.rows[2].km_position, 0.8f);
    // The whole fixture gives this row 2 tracks, so the 1 here is the default.
    EXPECT_EQ(cut.rows[2].tracks, 1);
    EXPECT_EQ(cut.rows[2].departure_hour, -1);
}

// Builds a complete table whose row n is station "s" plus n at kilometre n, so a row's content
// tells its number. The minute is n % 60, which keeps it below 60: row 59 has 10.59 and row 60 has
// 10.0.
std::string many_rows(int count)
{
    std::string text = "Long table\n______________________________\n[ Rodzaj | 9 _______|\n[ | s1 Relacja | sz ]\n"
                       "Wymagany | 0% Seria | none 0 ]\n[____________________\n";
    for (int row = 1; row <= count; ++row) {
        text += "[ " + std::to_string(row) + " | | s" + std::to_string(row) + " 1 10." + std::to_string(row % 60) +
                " | ]\n[ | | 1 | | ]\n[ | | ]\n";
    }
    return text + "[_____|_____|_____]\n";
}

TEST_F(timetable_reader, a_table_of_101_rows_keeps_rows_1_to_100)
{
    auto const timetable = load_text(many_rows(101));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(timetable.stop_count, 100);
    // Row 100 must still hold its own station: the surplus row is dropped without overwriting the
    // last one, and the load still succeeds.
    EXPECT_EQ(timetable.rows[100].station_name, "s100");
    EXPECT_FLOAT_EQ(timetable.rows[100].km_position, 100.f);
}

TEST_F(timetable_reader, numbers_that_are_not_finite_read_as_0_and_bad_platform_items_give_none)
{
    auto const timetable = load_fixture("tt_bad_numbers");
    EXPECT_TRUE(loaded);
    ASSERT_EQ(timetable.stop_count, 3);
    EXPECT_DOUBLE_EQ(timetable.braking_mass_ratio, 0.0);
    EXPECT_DOUBLE_EQ(timetable.engine_load, 0.0);
    // "1e400.nan" reads its hour as atoi does: 1; "99999999999.5" saturates; 1e300 is beyond a float
    expect_rows(timetable, {{1, "aa", 0.f, 1, 0, 0.f, 1, 0.f, false, -1},
                            {2, "bb", 0.f, 1, 12, 0.f, 12, 0.f, false, -1},
                            {3, "cc", 0.f, 1, INT_MAX, 5.f, INT_MAX, 5.f, false, 3}});
    EXPECT_FLOAT_EQ(timetable.rows[1].closing_value, 0.f);
    EXPECT_FLOAT_EQ(timetable.rows[3].section_speed, 0.f); // the running speed "inf" read as 0
}

} // namespace
