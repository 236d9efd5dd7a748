// The one list of timed subtitle lines: sound transcripts and vehicle messages, due and expiring by the scenario clock.
#pragma once

#include <deque>
#include <string>

// All times are times of day in degrees of the scenario clock (240 s a degree); a line's may pass 360 around midnight.
class subtitle_list {
public:
    struct line {
        float start = 0.f; // due from here
        float end = 0.f;   // gone after here
        std::string text;  // '|' already a blank
        int kind = 0;
    };

    // Entries "[s e]word|word" (s in tenths of a second, e in units of 0.12 s); fewer than three tokens
    // left become a line each, due now and lasting 0.12 s a character.
    void add_transcript(std::string const &text);
    // One line due start seconds from now and gone end seconds from now; none when the two are equal.
    void add_line(std::string const &text, float start, float end, int kind);
    // Removes the lines that have expired, strictly from the front.
    void update();

    std::deque<line> lines; // oldest first
    float expiry_mark = 360.f; // update has nothing to do before it; 360 = no line
};

subtitle_list &global_subtitles();
// The current time of day in degrees, as the subtitle times count it.
double subtitle_now();
// The start compared with now across midnight: now + 360 when the start lies more than 180 degrees ahead.
bool subtitle_due(subtitle_list::line const &line, double now);
