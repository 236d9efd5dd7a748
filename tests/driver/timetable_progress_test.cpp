// Timetable progress: station updates, stop-point matching, stop and departure queries, announcements, exports.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/openal_renderer.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "driver/timetable.h"
#include "scripting/python_value_set.h"
#include "tests/audio/audio_test_support.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"

namespace {

std::filesystem::path const fixtures = std::filesystem::path(ZQ_TEST_DIR) / "fixtures";

// Each test gets its own directory tree with a copy of the four-stop table and runs inside it, so
// relative paths such as "scenery/" lead to files the test has written.
class timetable_progress : public ::testing::Test {
protected:
    timetable_progress()
    {
        scratch.write("scenery/tt_four.txt", test_support::read_file(fixtures / "tt_four.txt"));
        // Drops lookups remembered from an earlier test's directory, where the same relative names
        // stood for other files.
        clear_file_resolver_cache();
    }
    ~timetable_progress() override
    {
        global_settings() = settings_before;
        clear_file_resolver_cache();
    }

    // The cache is cleared again because tests add files after the constructor has run. A failed
    // load is reported, but the timetable is still returned, so later checks may fail along with
    // it.
    TTimetable loaded(std::string const &name = "tt_four")
    {
        clear_file_resolver_cache();
        TTimetable timetable(name);
        EXPECT_TRUE(timetable.Load("scenery/", 0));
        return timetable;
    }

    // The order of these members matters. The settings are copied before a test can change them,
    // and the scratch directory must exist before it is entered. Destruction runs the other way,
    // so the directory is left before it is removed.
    sim_settings const settings_before = global_settings();
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
};

TEST_F(timetable_progress, next_station_name_is_nowhere_then_the_end_of_route)
{
    TTimetable timetable("none");
    EXPECT_EQ(timetable.NextStationName(), "nowhere");
    timetable.NextStop();
    EXPECT_EQ(timetable.NextStationName(), "[End of route]");
}

// Accepting a station changes the next name, the speed and the direction but not current_stop;
// moving the index is left to NextStop(). Name and speed come from the row after the current one:
// at index 3 they are row 4's "stb" and 40.
TEST_F(timetable_progress, update_station_accepts_the_next_station_and_leaves_the_index)
{
    auto timetable = loaded();
    timetable.current_stop = 3;
    timetable.next_station_name = "stm";
    // A value that differs from row 4's 40, so the check below shows that the speed was taken
    // over.
    timetable.timetable_speed = 100.0;
    timetable.rows[4].section_speed = 40.f;
    EXPECT_FALSE(timetable.UpdateStation(12, 2, 0, "STM")); // exact comparison
    EXPECT_TRUE(timetable.UpdateStation(12, 2, 0, "stm"));
    EXPECT_EQ(timetable.current_stop, 3);
    EXPECT_EQ(timetable.next_station_name, "stb");
    EXPECT_DOUBLE_EQ(timetable.timetable_speed, 40.0);
    EXPECT_EQ(timetable.km_direction, 1);

    timetable.rows[4].km_position = 1.f; // the route runs towards falling positions
    // The first acceptance moved the next name on to "stb", so it must be set back before "stm"
    // can be accepted again.
    timetable.next_station_name = "stm";
    EXPECT_TRUE(timetable.UpdateStation(12, 2, 0, "stm"));
    EXPECT_EQ(timetable.km_direction, -1);

    // at the last row the next name empties; past the end nothing is accepted
    timetable.current_stop = 4;
    timetable.next_station_name = "stb";
    EXPECT_TRUE(timetable.UpdateStation(12, 9, 0, "stb"));
    EXPECT_EQ(timetable.next_station_name, "");
    // The index is now 5 of 4. The empty name equals the next name emptied above, so the refusal
    // has to come from the index and not from the comparison.
    timetable.NextStop();
    EXPECT_FALSE(timetable.UpdateStation(12, 9, 0, ""));
}

// Row 100 has no successor, so there is no position to compare with and the direction falls back
// to rising. Rows count from 1, so index 100 is the last stop itself.
TEST_F(timetable_progress, update_station_at_row_100_of_100_keeps_the_direction_rising)
{
    TTimetable timetable("full");
    timetable.stop_count = 100;
    timetable.current_stop = 100;
    timetable.next_station_name = "last";
    // Starts as falling, so the 1 expected below must have been written by the call.
    timetable.km_direction = -1;
    timetable.rows[100].km_position = 1.0e9f; // whatever lies past the array would read as falling
    EXPECT_TRUE(timetable.UpdateStation(10, 0, 0, "last"));
    EXPECT_EQ(timetable.km_direction, 1);
    EXPECT_EQ(timetable.next_station_name, "");
}

// stm leaves at 12:05. At 12:03:30 the margin is 5 - 3 - 0.0167 * 30 = 1.499 and counts; at
// 12:04:30 it is 0.499, which is kept in departure_margin while DepartureMargin() gives 0. At
// 12:06 the train is a minute late and -1 counts in full.
TEST_F(timetable_progress, departure_margin_counts_above_one_minute_or_late_with_seconds_weighed_0_0167)
{
    struct margin_case {
        std::uint16_t minute;
        std::uint16_t second;
        double margin;
        double counted;
    };
    for (auto const &c : {margin_case{2, 0, 3.0, 3.0}, margin_case{4, 30, 0.499, 0.0}, margin_case{3, 30, 1.499, 1.499},
                          margin_case{6, 0, -1.0, -1.0}}) {
        auto timetable = loaded();
        timetable.current_stop = 3;
        timetable.next_station_name = "stm";
        // The margin is worked out when the station is accepted, so after a refusal the checks
        // below would mean nothing; hence the assertion that ends the test.
        ASSERT_TRUE(timetable.UpdateStation(12, c.minute, c.second, "stm"));
        EXPECT_NEAR(timetable.departure_margin, c.margin, 1e-9) << c.minute << ":" << c.second;
        EXPECT_NEAR(timetable.DepartureMargin(), c.counted, 1e-9) << c.minute << ":" << c.second;
    }
}

// Without the exact prefix the text is compared as it stands, so "STM" fails and a lower-case
// prefix becomes part of the name. Names are compared at full length: the first 32 of 40
// characters do not match.
TEST_F(timetable_progress, match_passenger_stop_point_lower_cases_only_behind_the_prefix)
{
    std::string const long_name(40, 'q');
    struct match_case {
        std::string text;
        bool matches;
        int index;
    };
    for (auto const &c : {match_case{"PassengerStopPoint:STM", true, 3}, match_case{"stm", true, 3},
                          match_case{"STM", false, 0}, match_case{"passengerstoppoint:stm", false, 0},
                          match_case{"PassengerStopPoint:" + long_name, true, 2},
                          match_case{"PassengerStopPoint:" + long_name.substr(0, 32), false, 0}}) {
        auto timetable = loaded();
        timetable.rows[2].station_name = long_name;
        // Row 3 gets a speed of its own, so that 50 can only come from the matched row. Matching
        // takes name and speed from the row found, unlike UpdateStation(), which takes them from
        // the one after it.
        timetable.rows[3].section_speed = 50.f;
        SCOPED_TRACE(c.text);
        EXPECT_EQ(timetable.MatchPassengerStopPoint(c.text), c.matches);
        EXPECT_EQ(timetable.current_stop, c.index);
        if (c.matches) {
            EXPECT_EQ(timetable.next_station_name, timetable.rows[static_cast<std::size_t>(c.index)].station_name);
            EXPECT_DOUBLE_EQ(timetable.timetable_speed, c.index == 3 ? 50.0 : 60.0);
        } else {
            // A failed match leaves the timetable untouched: index 0 and no next station.
            EXPECT_EQ(timetable.next_station_name, "nowhere");
        }
    }
}

TEST_F(timetable_progress, stop_queries_follow_the_current_index)
{
    auto timetable = loaded();
    timetable.rows[2].track_data = "@";
    // The last row carries the mark too, yet IsMarkedStop() is expected to be false there: the
    // mark does not count at the end of the route.
    timetable.rows[4].track_data = "@";
    // From the stop count onwards IsStop() stays true while IsTimeToDepart() stays false, so a
    // train at its end never gets a departure. Before the first row and at a pass row it is the
    // reverse: no stop, and free to go at once.
    struct index_case {
        int index;
        bool stop;
        bool pt;
        bool marked;
        int platform;
        bool depart_at_1204;
        bool depart_at_1205;
    };
    // 0: before the first row; 2: a pass row; 4: the last stop (the stop count); 5: past the end
    for (auto const &c : {index_case{0, false, false, false, -1, true, true},
                          index_case{1, true, true, false, 1, true, true},
                          index_case{2, false, false, true, -1, true, true},
                          index_case{3, true, true, false, 2, false, true},
                          index_case{4, true, false, false, -1, false, false},
                          index_case{5, true, false, false, -1, false, false}}) {
        timetable.current_stop = c.index;
        SCOPED_TRACE(c.index);
        EXPECT_EQ(timetable.IsStop(), c.stop);
        EXPECT_EQ(timetable.IsPtStop(), c.pt);
        EXPECT_EQ(timetable.IsMarkedStop(), c.marked);
        EXPECT_EQ(timetable.CurrentPlatform(), c.platform);
        EXPECT_EQ(timetable.IsTimeToDepart(12, 4), c.depart_at_1204);
        EXPECT_EQ(timetable.IsTimeToDepart(12, 5), c.depart_at_1205);
    }
}

// From 23:58 to 0:05 is 7 minutes, or 420 seconds. A plain subtraction would give 5 - 1438 = -1433
// minutes, which would read as long overdue and send the train off.
TEST_F(timetable_progress, a_departure_after_midnight_is_minutes_ahead_not_a_day_behind)
{
    TTimetable timetable("night");
    timetable.stop_count = 2;
    auto &stop = timetable.rows[1];
    stop.arrival_hour = 0;
    stop.arrival_minute = 1.f;
    stop.departure_hour = 0;
    stop.departure_minute = 5.f;
    timetable.current_stop = 1;
    timetable.current_row = 1;
    EXPECT_FALSE(timetable.IsTimeToDepart(23, 58));
    EXPECT_DOUBLE_EQ(timetable.SecondsToDeparture(23, 58), 420.0);
    EXPECT_TRUE(timetable.IsTimeToDepart(0, 5));
    // current_stop stays at 1, so the 0 shows that SecondsToDeparture() goes by current_row. Row 2
    // was never given any times and therefore counts as a pass.
    timetable.current_row = 2; // a pass row
    EXPECT_DOUBLE_EQ(timetable.SecondsToDeparture(23, 58), 0.0);
}

// Keeps the order of the list, so comparing the result checks the sequence of keys as well as
// their presence. It takes a list of pairs with any value type.
std::vector<std::string> names(auto const &list)
{
    std::vector<std::string> result;
    for (auto const &[name, value] : list) {
        result.push_back(name);
    }
    return result;
}

// Keys are kept in three lists by type. The header gives 6 texts, 2 floats and 3 ints, which is
// 11, and each stop adds 2, 4 and 3, which is 9. Two stops make 11 + 18 = 29 keys.
TEST_F(timetable_progress, export_gives_the_header_then_nine_keys_per_stop_in_order)
{
    TTimetable timetable("ex12");
    timetable.stop_count = 2;
    // The byte \xb9 is not printable ASCII and is expected to come out as a plain "a". The escape
    // ends before the "s", since that is no hex digit.
    timetable.rows[1].station_name = "Gd\xb9sk_g";
    timetable.rows[2].track_data = "ph,R2";
    timetable.rows[2].departure_hour = 7;
    timetable.rows[2].departure_minute = 30.5f;
    timetable.current_stop = 1;
    python_value_set values;
    timetable.ExportValues(values);
    EXPECT_EQ(names(values.texts),
              (std::vector<std::string>{"trainnumber", "traincategory", "trainname", "train_enginetype",
                                        "train_stationfrom", "train_stationto", "train_station1_name",
                                        "train_station1_fclt", "train_station2_name", "train_station2_fclt"}));
    EXPECT_EQ(names(values.floats),
              (std::vector<std::string>{"train_brakingmassratio", "train_engineload", "train_station1_lctn",
                                        "train_station1_vmax", "train_station1_am", "train_station1_dm",
                                        "train_station2_lctn", "train_station2_vmax", "train_station2_am",
                                        "train_station2_dm"}));
    EXPECT_EQ(names(values.ints),
              (std::vector<std::string>{"train_stationindex", "train_stationcount", "train_stationstart",
                                        "train_station1_ah", "train_station1_dh", "train_station1_tracks",
                                        "train_station2_ah", "train_station2_dh", "train_station2_tracks"}));
    EXPECT_EQ(values.texts.size() + values.floats.size() + values.ints.size(), 11u + 18u);
    EXPECT_EQ(values.texts[0].second, "ex12");
    EXPECT_EQ(values.texts[6].second, "Gdask_g"); // printable, underscores kept
    EXPECT_EQ(values.texts[9].second, "ph,R2");
    // Positions follow from the key lists above: in the ints, three header keys and three of
    // station 1 come first, so index 7 is station 2's departure hour.
    EXPECT_EQ(values.ints[0].second, 1);
    EXPECT_EQ(values.ints[7].second, 7);
    EXPECT_DOUBLE_EQ(values.floats[9].second, 30.5);
}

// Four stops give 11 + 4 * 9 = 47 keys.
TEST_F(timetable_progress, the_loaded_demo_like_table_exports_47_keys)
{
    auto timetable = loaded();
    timetable.current_stop = 3;
    python_value_set values;
    timetable.ExportValues(values);
    EXPECT_EQ(values.texts.size() + values.floats.size() + values.ints.size(), 47u);
    // An absent key is reported as a failure and yields a default value, so the remaining checks
    // still run. The front() call sits inside decltype and is not executed, so an empty list does
    // no harm.
    auto const find = [](auto const &list, std::string const &key) {
        for (auto const &[name, value] : list) {
            if (name == key) {
                return value;
            }
        }
        ADD_FAILURE() << key;
        return decltype(list.front().second){};
    };
    EXPECT_EQ(find(values.ints, "train_stationindex"), 3);
    EXPECT_EQ(find(values.ints, "train_stationcount"), 4);
    EXPECT_EQ(find(values.texts, "train_station3_name"), "stm");
    EXPECT_EQ(find(values.ints, "train_station3_dh"), 12);
    EXPECT_DOUBLE_EQ(find(values.floats, "train_station3_dm"), 5.0);
    EXPECT_EQ(find(values.texts, "trainnumber"), "4711");
}

// Follows a sound to the buffer its main part uses and returns the path loaded into it, which
// shows which candidate file was chosen.
std::string buffer_path(sound_source const &sound) { return global_audio().buffer(sound.main_part().buffer).path; }

TEST_F(timetable_progress, announcements_prefer_the_scenery_directory_and_ogg_flac_wav_in_turn)
{
    auto text = test_support::read_file(fixtures / "tt_four.txt");
    // Only the three letters of the name are replaced. The fixture must contain the searched text:
    // if find() comes back empty-handed, replace() throws. The station becomes "sta_po" but is
    // still announced by the file "sta", so the ending plays no part in the lookup.
    text.replace(text.find("sta Relacja"), 3, "sta_po");
    text.replace(text.find("sta 1"), 3, "sta_po");
    scratch.write("scenery/tt_four.txt", text);
    auto const write = [this](std::string const &name, int format) {
        audio_test::write_sound(scratch.path() / name, 16, 1, 22050, format);
    };
    int const wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int const flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    int const ogg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // The directory outweighs the format: for sta the wav in the scenery directory wins over the
    // ogg in sounds/sip. Within one directory the format decides, so stm takes flac before wav and
    // stb takes ogg before wav.
    write("scenery/sta.wav", wav);
    write("sounds/sip/sta.ogg", ogg);
    write("sounds/sip/lp.wav", wav); // a pass row has no announcement
    write("scenery/stm.wav", wav);
    write("scenery/stm.flac", flac);
    write("sounds/sip/stb.wav", wav);
    write("sounds/sip/stb.ogg", ogg);
    auto timetable = loaded();
    EXPECT_EQ(buffer_path(timetable.rows[1].announcement), "scenery/sta.wav");
    EXPECT_EQ(buffer_path(timetable.rows[3].announcement), "scenery/stm.flac");
    EXPECT_EQ(buffer_path(timetable.rows[4].announcement), "sounds/sip/stb.ogg");
    EXPECT_EQ(timetable.rows[3].announcement.placement, 2);
    EXPECT_FLOAT_EQ(timetable.rows[3].announcement.get_range(), -10.f);
    EXPECT_TRUE(timetable.rows[2].announcement.empty());
    EXPECT_FLOAT_EQ(timetable.rows[2].announcement.get_range(), 50.f);

    // Row 2 is the pass row: it has nothing to play itself, while the next announcement is row 3's
    // and the last one row 4's. At index 5, past the end, both the current and the next are empty.
    timetable.current_stop = 2;
    EXPECT_TRUE(timetable.CurrentStopAnnouncement().empty());
    EXPECT_EQ(buffer_path(timetable.NextStopAnnouncement()), "scenery/stm.flac");
    EXPECT_EQ(buffer_path(timetable.LastStopAnnouncement()), "sounds/sip/stb.ogg");
    timetable.current_stop = 5;
    EXPECT_TRUE(timetable.CurrentStopAnnouncement().empty());
    EXPECT_TRUE(timetable.NextStopAnnouncement().empty());
}

TEST_F(timetable_progress, a_station_name_leaving_the_data_tree_finds_no_announcement)
{
    auto text = test_support::read_file(fixtures / "tt_four.txt");
    // Only the row's name is replaced, as the search includes the character after it.
    text.replace(text.find("stb 1"), 3, "../../x");
    scratch.write("scenery/tt_four.txt", text);
    // The file really exists where the path leads, so an empty announcement shows that the name
    // was refused and not merely that nothing was found.
    audio_test::write_sound(scratch.path() / "x.wav", 16); // "sounds/sip/../../x" would reach it
    // Must exist before the load, because the lines counted below are written while the table is
    // read.
    test_support::log_capture log;
    auto const timetable = loaded();
    EXPECT_EQ(timetable.rows[4].station_name, "../../x");
    EXPECT_TRUE(timetable.rows[4].announcement.empty());
    EXPECT_EQ(log.count_starting("Bad file: "), 2u);
}

} // namespace
