// Subtitle lines read from transcripts, timed on the scenario clock and expired across midnight; the transcripts window.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "core/clock_angle_values.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/subtitle_list.h"
#include "ui/transcripts_panel.h"

namespace {

// A full day is 360 degrees: 15 an hour, 0.25 a minute, 1/240 a second. 10:00:00 gives 150, and
// 23:59:50 gives 345 + 14.75 + 0.2083 = 359.9583.
double clock_degrees(int hour, int minute, double second) { return hour * 15.0 + minute * 0.25 + second / 240.0; }

class subtitles : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The list and the clock are globals shared by the whole test program, so they are cleared
    // before and after each case. Assigning a new list replaces the contents in place, which keeps
    // the list_ reference valid.
    static void reset() {
        global_subtitles() = subtitle_list{};
        simulation::clock_angles = {};
    }
    static void set_clock(double degrees) { simulation::clock_angles.hand = degrees; }
    // The hand is not wrapped at 360; a case that crosses midnight has to subtract the full turn
    // itself.
    static void advance(double seconds) { simulation::clock_angles.hand += seconds / 240.0; }
    // A line's start and end in seconds from the given time.
    static std::pair<double, double> seconds_from(subtitle_list::line const &line, double degrees) {
        return {(line.start - degrees) * 240.0, (line.end - degrees) * 240.0};
    }
    static std::vector<std::string> texts() {
        std::vector<std::string> result;
        for (auto const &line : global_subtitles().lines) {
            result.push_back(line.text);
        }
        return result;
    }

    subtitle_list &list_ = global_subtitles();
};

TEST_F(subtitles, transcripts_become_timed_lines) {
    double const now = clock_degrees(10, 0, 0);
    // times in seconds from now; float degrees hold about 1 ms at this hour
    struct expected_line {
        std::string text;
        double start;
        double end;
    };
    struct row {
        std::string transcript;
        std::vector<expected_line> lines;
    };
    // Bracketed numbers are tenths of a second, and the expected end is stretched by 1.2: [10 20]
    // starts at 1.0 and ends at 2.0 * 1.2 = 2.4. Without brackets a line starts at once and lasts
    // 0.12 s a character, so the five of "defgh" give 0.6. A [0 0] line is dropped.
    for (auto const &[transcript, expected] : {
             row{"", {}},
             row{"abc\ndefgh", {{"abc", 0.0, 0.36}, {"defgh", 0.0, 0.6}}},
             row{"[10 20]a|b", {{"a b", 1.0, 2.4}}},
             row{"[0 50]The|train\n[30 100]goes", {{"The train", 0.0, 6.0}, {"goes", 3.0, 12.0}}},
             row{"[0 0]x", {}},
             row{"[5 10]x\nlast|one", {{"x", 0.5, 1.2}, {"last one", 0.0, 0.96}}},
         }) {
        SCOPED_TRACE(transcript);
        reset();
        set_clock(now);
        list_.add_transcript(transcript);
        ASSERT_EQ(list_.lines.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            auto const [start, end] = seconds_from(list_.lines[i], now);
            EXPECT_EQ(list_.lines[i].text, expected[i].text);
            EXPECT_NEAR(start, expected[i].start, 0.005);
            EXPECT_NEAR(end, expected[i].end, 0.005);
            EXPECT_EQ(list_.lines[i].kind, 0);
        }
        // The mark is the end of the line added last, not the latest end: in the final row it
        // follows "last one" at 0.96 s although "x" runs to 1.2 s. An empty list has 360.
        EXPECT_EQ(list_.expiry_mark, expected.empty() ? 360.f : list_.lines.back().end);
    }
}

TEST_F(subtitles, a_line_stays_across_midnight_until_its_end) {
    set_clock(clock_degrees(23, 59, 50));
    // Added at 23:59:50 for 20 seconds, the line ends at 00:00:10, when the hand has already gone
    // back to nearly zero. The updates at 9.9 and 10.1 seconds past midnight bracket that end.
    list_.add_line("night", 0.f, 20.f, 0);
    for (double const second : {55.0, 59.9}) {
        set_clock(clock_degrees(23, 59, second));
        list_.update();
    }
    set_clock(clock_degrees(0, 0, 9.9));
    list_.update();
    EXPECT_EQ(texts(), std::vector<std::string>{"night"});
    set_clock(clock_degrees(0, 0, 10.1));
    list_.update();
    EXPECT_TRUE(list_.lines.empty());
    EXPECT_EQ(list_.expiry_mark, 360.f);
}

TEST_F(subtitles, a_line_without_delay_is_due_at_once_whichever_way_its_time_rounds) {
    // the line keeps its times in single precision: 100.000005 rounds up, 100.000003 down
    for (double const degrees : {100.000005, 100.000003, clock_degrees(12, 0, 8.35)}) {
        reset();
        set_clock(degrees);
        list_.add_line("now", 0.f, 1.f, 0);
        ASSERT_EQ(list_.lines.size(), 1u);
        // Floats near 100 are about 0.0000076 apart, so 100.000005 is stored as roughly
        // 100.0000076, later than the clock's own double. Comparing that start with the unrounded
        // clock would call the line not yet due.
        EXPECT_TRUE(subtitle_due(list_.lines.front(), subtitle_now())) << degrees;
    }
}

TEST_F(subtitles, lines_leave_in_order_from_the_front) {
    set_clock(clock_degrees(12, 0, 0));
    list_.add_line("long", 0.f, 10.f, 0);
    list_.add_line("short", 0.f, 2.f, 0);
    // At 5 seconds "short" is over but "long" is not, and expiry stops at the first line still
    // running. At 11 seconds both can go.
    advance(5.0);
    list_.update();
    EXPECT_EQ(texts(), (std::vector<std::string>{"long", "short"})); // the short one waits behind
    advance(6.0);
    list_.update();
    EXPECT_TRUE(list_.lines.empty());
    EXPECT_EQ(list_.expiry_mark, 360.f);
}

TEST_F(subtitles, numbers_out_of_reason_still_leave_within_half_a_day) {
    set_clock(clock_degrees(12, 1, 0));
    // lines long past queued behind ones lasting half a day must not read as ahead after midnight
    list_.add_transcript("[-99999999 1e30]a\n[1e38 -1e38]b\n[nan inf]c\n[0 -1e30]d\n[2 1e9]e\n[0 -5]f\n[0 1]g");
    // At least one line must have been accepted, or the empty list at the end would prove nothing.
    EXPECT_FALSE(list_.lines.empty());
    for (int step = 0; step < 12 * 60 * 2 + 2; ++step) { // half a day and a minute, in half minutes
        advance(30.0);
        // Each step adds exactly 0.125 degrees to 180.25, so the hand reaches 360 after 1438 steps
        // and the last four run past midnight, to 00:02.
        if (simulation::clock_angles.hand >= 360.0) {
            simulation::clock_angles.hand -= 360.0;
        }
        list_.update();
    }
    EXPECT_TRUE(list_.lines.empty());
}

class transcripts_window : public subtitles {
protected:
    transcripts_panel panel_{"Transcripts", true};
    gui_probe::probe probe_;
    gui_probe::frame_body body_ = [this] { panel_.draw(); };

    // This draws a frame but does not update the panel, so the answer reflects the rows left by
    // the last update.
    bool window_shown() {
        probe_.frame(body_);
        return gui_probe::probe::drawn_window("Transcripts###Transcripts") != nullptr;
    }
};

TEST_F(transcripts_window, shows_only_due_lines_in_white_with_blanks_for_bars) {
    set_clock(clock_degrees(8, 0, 0));
    panel_.update();
    EXPECT_FALSE(window_shown());

    list_.add_line("later", 5.f, 20.f, 0);
    // Pushed straight into the list, so the bars stay in the stored text and the panel has to turn
    // them into blanks. One degree is 240 seconds: with "later" starting in 5 seconds, this line
    // started 235 seconds ago and is already due.
    list_.lines.push_back({list_.lines.back().start - 1.f, list_.lines.back().end, "now|and|here", 0});
    panel_.update();
    ASSERT_EQ(panel_.text_lines.size(), 1u); // the future line keeps its place but is not shown
    EXPECT_EQ(panel_.text_lines[0].text, "now and here");
    EXPECT_EQ(panel_.text_lines[0].color, glm::vec4(1.f, 1.f, 1.f, 1.f));
    ASSERT_TRUE(window_shown());
    auto const text = probe_.capture([this] { panel_.draw_contents(); });
    EXPECT_NE(text.find("now and here"), std::string::npos) << text;

    advance(6.0);
    panel_.update();
    // Both lines are due after 6 seconds, and the rows keep the list's order, not the order of
    // start times: "later" was queued first.
    ASSERT_EQ(panel_.text_lines.size(), 2u);
    EXPECT_EQ(panel_.text_lines[0].text, "later");
}

TEST_F(transcripts_window, closed_the_lines_still_expire_and_reopened_it_shows_what_is_due) {
    set_clock(clock_degrees(8, 0, 0));
    list_.add_line("first", 0.f, 1.f, 0);
    panel_.update();
    ASSERT_EQ(panel_.text_lines.size(), 1u);
    panel_.is_open = false;
    advance(2.0);
    // The list is updated directly, so expiry does not depend on the panel being open.
    list_.update();
    panel_.update();
    EXPECT_TRUE(list_.lines.empty());
    list_.add_line("second", 2.f, 20.f, 0);
    panel_.is_open = true;
    // The panel is open again but not yet updated, so a row kept from "first" would show up here.
    EXPECT_FALSE(window_shown()); // nothing stale from before it closed
    panel_.update();
    EXPECT_TRUE(panel_.text_lines.empty());
    // "second" was queued with a delay of 2 seconds, so it is absent from the update before this
    // step and due after it.
    advance(3.0);
    panel_.update();
    ASSERT_EQ(panel_.text_lines.size(), 1u);
    EXPECT_EQ(panel_.text_lines[0].text, "second");
}

} // namespace
