// Event launchers: reading the node, key codes, the interval and time-of-day tests, the condition and the written form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/parser.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/event_launcher.h"
#include "events/memcell.h"
#include "simulation/scenario_clock.h"
#include "tests/events/launcher_support.h"
#include "tests/support/log_capture.h"

namespace {

using launcher_test::exported;
using launcher_test::read_body;
using launcher_test::read_launcher;

// Feeds launcher nodes written as text through read_launcher and checks the fields read, the
// answers of CheckTime, CheckCondition and IsGlobal, and the text written back. The tests share
// the global settings, the timer's step override and the scenario clock, so the fixture resets the
// settings around each test, zeroes the clock before it and lifts the override after it. The time
// offset has to be set before a launcher is read, because reading applies it.
class launcher_reading : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0;
        scenario_clock::hour = 0;
        scenario_clock::minute = 0;
    }
    void TearDown() override
    {
        // The step override lives in the timer, not in the launcher, so a 0.5 s step left behind
        // would reach later tests.
        timer_set_delta_override(frame_clock::no_override);
        global_settings() = sim_settings{};
    }
};

// A single letter gives its upper-case code, 'a' being 65. A longer number is taken as a code and
// gains 256 for shift if it is a letter's: 65 becomes 321 and 90 becomes 346, but 09 stays 9.
TEST_F(launcher_reading, key_words_give_glfw_codes_with_shift_only_from_numbers)
{
    struct row {
        std::string word;
        std::int32_t key;
        bool radio;
        std::string error; // empty: none expected
    };
    // One character counts as itself, so 1 gives 49, the code of the digit. The byte 0xFD is 253,
    // or -3 as a signed byte, the same as radio_call3. Refused codes leave the key at 0 and are
    // logged, while xyz, which is no number, gives 0 in silence.
    std::vector<row> const rows{
        {"a", 65, false, ""},       {"z", 90, false, ""},
        {"65", 321, false, ""},     {"90", 346, false, ""},
        {"1", 49, false, ""},       {"[", 91, false, ""},
        {"none", 0, false, ""},     {"radio_call3", -3, true, ""},
        {"radio_call1", -1, true, ""}, {"\xFD", -3, true, ""},
        {"200", 0, false, "unknown key: 200"}, {"{", 0, false, "unknown key: 123"},
        {"xyz", 0, false, ""},      {"09", 9, false, ""},
    };
    for (auto const &r : rows) {
        test_support::log_capture log;
        auto const launcher = read_body("50 " + r.word + " 0 ev1 end");
        EXPECT_EQ(launcher->key, r.key) << r.word;
        EXPECT_EQ(launcher->IsRadioActivated(), r.radio) << r.word;
        if (r.error.empty()) {
            EXPECT_EQ(log.count_starting("unknown key"), 0u) << r.word;
        } else {
            EXPECT_EQ(log.count(r.error), 1u) << r.word;
        }
    }
}

// Call 62 is the first to find more than 30 s gathered, 61 steps of 0.5 s making 30.5 s. The count
// then starts again from zero, so the next firing comes another 62 calls later. The node holds the
// interval as a negative number.
TEST_F(launcher_reading, interval_fires_once_the_gathered_time_exceeds_it_and_restarts)
{
    timer_set_delta_override(0.5);
    auto const launcher = read_body("50 none -30 ev1 end");
    ASSERT_EQ(launcher->interval, 30.0);
    std::vector<int> fired;
    for (int call = 1; call <= 124; ++call) {
        if (launcher->CheckTime()) {
            fired.push_back(call);
        }
    }
    // 60 steps reach exactly 30 s, which is not beyond the interval; the next test adds one more.
    EXPECT_EQ(fired, (std::vector<int>{62, 124}));
}

// The value -10000 is due at the first check, unlike -30 above, which waits its interval out. The
// 100 further checks add up to only 50 s.
TEST_F(launcher_reading, once_only_launcher_fires_at_the_first_check_only)
{
    timer_set_delta_override(0.5);
    auto const launcher = read_body("50 none -10000 ev1 end");
    EXPECT_TRUE(launcher->CheckTime());
    for (int call = 0; call < 100; ++call) {
        EXPECT_FALSE(launcher->CheckTime());
    }
}

// The offset is in hours and the result wraps at midnight: 12:30 with 1.5 is 750 + 90 = 840
// minutes, or 14:00, and 0:30 with -1.5 is 30 - 90 = -60, or 23:00. The written form gives the
// time without the offset.
TEST_F(launcher_reading, time_of_day_applies_the_offset_logs_and_writes_back_as_read)
{
    struct row {
        std::string time;
        float offset;
        int hour;
        int minute;
        std::string log; // empty: no line expected
        std::string written;
    };
    // With no offset the digits are kept, so 1275 stays minute 75. Midnight is written as 0.1
    // because a plain 0 means no time of day, which the last row shows as hour and minute -1.
    std::vector<row> const rows{
        {"1230", 1.5f, 14, 0, "EventLauncher at 14:00 (ev1)", "1230"},
        {"905", 0.f, 9, 5, "EventLauncher at 9:05 (ev1)", "905"},
        {"0030", -1.5f, 23, 0, "EventLauncher at 23:00 (ev1)", "30"},
        {"2350", 0.25f, 0, 5, "EventLauncher at 0:05 (ev1)", "2350"},
        {"1275", 0.f, 12, 75, "EventLauncher at 12:75 (ev1)", "1275"},
        {"0.5", 0.f, 0, 0, "EventLauncher at 0:00 (ev1)", "0.1"},
        {"2400", 0.5f, 0, 30, "EventLauncher at 0:30 (ev1)", "0.1"},
        // Saturated on the way: 2^63 - 1 gives minute 7 and an hour beyond any clock.
        {"1e300", 0.f, std::numeric_limits<std::int32_t>::max(), 7, "EventLauncher at 2147483647:07 (ev1)",
         "214748364707"},
        {"0", 0.f, -1, -1, "", "0"},
    };
    for (auto const &r : rows) {
        global_settings().scenario_time_offset = r.offset;
        test_support::log_capture log;
        auto const launcher = read_body("-1 none " + r.time + " ev1 end");
        EXPECT_EQ(launcher->hour, r.hour) << r.time;
        EXPECT_EQ(launcher->minute, r.minute) << r.time;
        EXPECT_EQ(launcher->interval, 0.0) << r.time;
        if (!r.log.empty()) {
            EXPECT_EQ(log.count(r.log), 1u) << r.time;
        } else {
            EXPECT_EQ(log.count_starting("EventLauncher at "), 0u) << r.time;
        }
        EXPECT_EQ(exported(*launcher), "node -1 0 l eventlauncher 0 0 0 -1 none " + r.written + " ev1 none end\n")
            << r.time;
    }
}

TEST_F(launcher_reading, the_log_names_both_events_unless_the_second_is_none)
{
    test_support::log_capture log;
    // The launcher can be dropped at once, since the line is logged during the read.
    read_body("-1 none 905 e1 e2 end");
    read_body("-1 none 905 e1 none end");
    EXPECT_EQ(log.count("EventLauncher at 9:05 (e1 / e2)"), 1u);
    EXPECT_EQ(log.count("EventLauncher at 9:05 (e1)"), 1u);
}

TEST_F(launcher_reading, time_of_day_fires_once_in_its_minute_and_rearms_after_the_hour_changes)
{
    global_settings().scenario_time_offset = 1.5f;
    auto const launcher = read_body("-1 none 1230 ev1 end");
    struct step {
        int hour;
        int minute;
        bool fires;
    };
    // The launcher waits for 14:00, which is 12:30 plus the offset, so the last step does not
    // fire. After firing it stays quiet while the hour is 14, even when the clock returns to
    // 14:00. The check at 15:00 arms it again, so the order of the steps matters.
    for (auto const &s : {step{13, 59, false}, step{14, 0, true}, step{14, 0, false}, step{14, 1, false},
                          step{14, 0, false}, step{15, 0, false}, step{14, 0, true}, step{12, 30, false}}) {
        scenario_clock::hour = static_cast<std::uint16_t>(s.hour);
        scenario_clock::minute = static_cast<std::uint16_t>(s.minute);
        EXPECT_EQ(launcher->CheckTime(), s.fires) << s.hour << ":" << s.minute;
    }
    // A time that never exists never fires.
    global_settings().scenario_time_offset = 0.f;
    auto const never = read_body("-1 none 1275 ev1 end");
    for (int minute = 0; minute < 60; ++minute) {
        scenario_clock::hour = 12;
        scenario_clock::minute = static_cast<std::uint16_t>(minute);
        EXPECT_FALSE(never->CheckTime());
    }
}

// IsGlobal needs both a time of day and a negative radius. An interval such as -30 or a time of 0
// is no time of day, and a radius of 0 is a real range, not an unlimited one.
TEST_F(launcher_reading, global_only_with_a_time_of_day_and_an_unlimited_radius)
{
    struct row {
        std::string body;
        bool global;
        double radius_squared;
    };
    for (auto const &r : {row{"-1 none 1230 ev1 end", true, -1.0}, row{"50 none 1230 ev1 end", false, 2500.0},
                          row{"0 none 1230 ev1 end", false, 0.0}, row{"-1 none -30 ev1 end", false, -1.0},
                          row{"-1 none 0 ev1 end", false, -1.0}, row{"-1 a 0030 ev1 end", true, -1.0}}) {
        auto const launcher = read_body(r.body);
        EXPECT_EQ(launcher->IsGlobal(), r.global) << r.body;
        EXPECT_EQ(launcher->radius_squared, r.radius_squared) << r.body;
    }
    // The root of the stored -1 is NaN, which equals nothing, itself included, so the check goes
    // through isnan.
    EXPECT_TRUE(std::isnan(read_body("-1 none 0 ev1 end")->radius()));
    EXPECT_EQ(read_body("50 none 0 ev1 end")->radius(), 50.f);
}

// The words end, condition and traintriggered in the place of the second name are keywords, not
// names, and event2_name is then none.
TEST_F(launcher_reading, the_second_name_looks_ahead_and_end_is_consumed_in_every_form)
{
    struct row {
        std::string body;
        std::string event2;
        std::string memcell;
        std::int32_t mask;
        bool train;
    };
    std::vector<row> const rows{
        {"ev1 ev2 end", "ev2", "", 0, false},
        {"ev1 end", "none", "", 0, false},
        {"ev1 ev2 condition c1 abc 1 2 end", "ev2", "c1", 7, false},
        {"ev1 condition c1 abc 1 2 end", "none", "c1", 7, false},
        {"ev1 traintriggered end", "none", "", 0, true},
        {"ev1 ev2 traintriggered end", "ev2", "", 0, true},
        {"ev1 condition c1 * * * traintriggered end", "none", "c1", 0, true},
    };
    for (auto const &r : rows) {
        // The read takes the first node word itself, so the node at the tail belongs to the next
        // entry. If end were left unread, the last check would get end instead.
        cParser parser("node -1 0 l eventlauncher 0 0 0 50 none 0 " + r.body + " node next",
                       cParser::source_kind::text);
        auto const launcher = read_launcher(parser);
        EXPECT_EQ(launcher->event1_name, "ev1") << r.body;
        EXPECT_EQ(launcher->event2_name, r.event2) << r.body;
        EXPECT_EQ(launcher->memcell_name, r.memcell) << r.body;
        EXPECT_EQ(launcher->check_mask, r.mask) << r.body;
        EXPECT_EQ(launcher->train_triggered, r.train) << r.body;
        EXPECT_EQ(parser.take_string(), "node") << r.body;
    }
}

// If the launcher swallowed the node standing in the place of end, the next entry would lose its
// first word.
TEST_F(launcher_reading, a_word_in_place_of_end_is_left_for_the_scenery_reader)
{
    cParser parser("node -1 0 l eventlauncher 0 0 0 50 none 0 ev1 ev2 traintriggered node -1 0 next",
                   cParser::source_kind::text);
    auto const launcher = read_launcher(parser);
    EXPECT_TRUE(launcher->train_triggered);
    EXPECT_EQ(parser.take_string(), "node");
    EXPECT_EQ(parser.take_string(), "-1");

    // Cut off after the first name: nothing hangs, nothing is left.
    cParser cut("node -1 0 l eventlauncher 0 0 0 50 none 0 ev1", cParser::source_kind::text);
    auto const short_launcher = read_launcher(cut);
    EXPECT_EQ(short_launcher->event1_name, "ev1");
    EXPECT_EQ(cut.take_string(), "");
}

// Bits 1, 2 and 4 stand for the text, the first and the second value, and a star leaves its bit
// clear: abc 1 2 gives 1 + 2 + 4 = 7. A word that is no number still sets its bit and counts as 0,
// so abc x * gives 3.
TEST_F(launcher_reading, condition_mask_follows_the_stars)
{
    struct row {
        std::string condition;
        std::int32_t mask;
        double value1;
        double value2;
    };
    for (auto const &r : {row{"* * *", 0, 0.0, 0.0}, row{"abc * *", 1, 0.0, 0.0}, row{"* 1.5 *", 2, 1.5, 0.0},
                          row{"* * -2", 4, 0.0, -2.0}, row{"abc 1 2", 7, 1.0, 2.0}, row{"abc x *", 3, 0.0, 0.0}}) {
        auto const launcher = read_body("50 none 0 ev1 condition c1 " + r.condition + " end");
        EXPECT_EQ(launcher->check_mask, r.mask) << r.condition;
        EXPECT_EQ(launcher->value1, r.value1) << r.condition;
        EXPECT_EQ(launcher->value2, r.value2) << r.condition;
    }
}

TEST_F(launcher_reading, condition_compares_the_bound_cell_and_keeps_the_text_lower_cased)
{
    TMemCell cell(scene::node_header{0.0, -1.0, "c1", "memcell"});
    cell.text = "abc";
    cell.value1 = 1.0;
    cell.value2 = 2.0;
    struct row {
        std::string condition;
        bool holds;
    };
    for (auto const &r : {row{"abc 1 2", true}, row{"abc 1 3", false}, row{"abd * *", false}, row{"* * 2", true},
                          row{"* * *", true}, row{"ABC * *", true}}) {
        auto const launcher = read_body("50 none 0 ev1 condition c1 " + r.condition + " end");
        // Without a bound cell the condition holds whatever it asks for, even abc 1 3.
        EXPECT_TRUE(launcher->CheckCondition()) << "unbound: " << r.condition;
        launcher->memcell = &cell;
        EXPECT_EQ(launcher->CheckCondition(), r.holds) << r.condition;
    }
    // The launcher's text is lower-cased, the cell's is not: an upper-case cell text never matches.
    cell.text = "ABC";
    auto const upper = read_body("50 none 0 ev1 condition c1 \"ABC\" * * end");
    EXPECT_EQ(upper->text, "abc");
    upper->memcell = &cell;
    EXPECT_FALSE(upper->CheckCondition());
}

// Reads each text, writes it, reads the result and writes again. Equal texts alone could hide a
// field that both exports drop, so the fields are compared as well. Under the offset of -2.25,
// 1230 is held as 750 - 135 = 615 minutes, or 10:15, yet written as 1230.
TEST_F(launcher_reading, written_forms_read_back_the_same)
{
    global_settings().scenario_time_offset = -2.25f;
    std::vector<std::string> const texts{
        "node 500 10 l1 eventlauncher 1.5 -2 300000.125 50 a 1230 ev1 ev2 end",
        "node -1 0 l2 eventlauncher 0 0 0 -1 65 0030 ev1 none condition c1 abc 1.25 * end",
        "node -1 0 l3 eventlauncher 0 0 0 0.8 none -10000.0 obstacle_collision traintriggered end",
        "node -1 0 l4 eventlauncher 0 0 0 1e200 radio_call3 -30 \"ev one\" none condition \"cell;2\" * * 7 end",
        "node -1 0 l5 eventlauncher 0 0 0 -1 radio_call1 0.5 ev1 end",
        "node -1 0 l6 eventlauncher 0 0 0 -1 1 0 ev1 ev2 condition c1 \"two words\" 1 2 traintriggered end",
    };
    for (auto const &text : texts) {
        auto const first = read_launcher(text);
        auto const written = exported(*first);
        auto const second = read_launcher(written);
        EXPECT_EQ(exported(*second), written) << text;
        EXPECT_EQ(second->key, first->key) << text;
        EXPECT_EQ(second->radius_squared, first->radius_squared) << text;
        EXPECT_EQ(second->interval, first->interval) << text;
        EXPECT_EQ(second->hour, first->hour) << text;
        EXPECT_EQ(second->minute, first->minute) << text;
        EXPECT_EQ(second->check_mask, first->check_mask) << text;
        EXPECT_EQ(second->text, first->text) << text;
        EXPECT_EQ(second->event1_name, first->event1_name) << text;
        EXPECT_EQ(second->memcell_name, first->memcell_name) << text;
        EXPECT_EQ(second->location, first->location) << text;
    }
    // The loop shows only that writing is stable, so the exact words are pinned here: 0030 loses
    // its leading zeros, -10000.0 its fraction, and an absent second event becomes none.
    EXPECT_EQ(exported(*read_launcher(texts[0])),
              "node 500 10 l1 eventlauncher 1.5 -2 300000.125 50 a 1230 ev1 ev2 end\n");
    EXPECT_EQ(exported(*read_launcher(texts[1])),
              "node -1 0 l2 eventlauncher 0 0 0 -1 65 30 ev1 none condition c1 abc 1.25 * end\n");
    EXPECT_EQ(exported(*read_launcher(texts[2])),
              "node -1 0 l3 eventlauncher 0 0 0 0.8 none -10000 obstacle_collision none traintriggered end\n");
    // The radius square saturates instead of becoming infinite.
    EXPECT_EQ(read_launcher(texts[3])->radius_squared, std::numeric_limits<double>::max());
}

// Codes 321 and 346 lose their 256 and come out as 65 and 90. Space, semicolon and the double
// quote are written as numbers rather than as bare characters.
TEST_F(launcher_reading, keys_without_a_one_character_form_are_written_as_numbers)
{
    struct row {
        std::int32_t key;
        std::string written;
    };
    // Code 9 needs its leading zero, because a lone 9 is one character and would be read as the
    // digit's code, 57.
    for (auto const &r : {row{321, "65"}, row{346, "90"}, row{65, "a"}, row{32, "32"}, row{59, "59"}, row{34, "34"},
                          row{9, "09"}, row{49, "1"}, row{-3, "\xFD"}, row{-1, "\xFF"}, row{0, "none"}}) {
        auto launcher = read_body("50 none 0 ev1 end");
        launcher->key = r.key;
        auto const written = exported(*launcher);
        EXPECT_EQ(written, "node -1 0 l eventlauncher 0 0 0 50 " + r.written + " 0 ev1 none end\n") << r.key;
        EXPECT_EQ(read_launcher(written)->key, r.key) << r.key;
    }
}

} // namespace
