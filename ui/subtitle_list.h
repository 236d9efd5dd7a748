// Stand-in until the panels issue: the one list of timed subtitle lines, kept as they are added;
// nothing expires them yet.
#pragma once

#include <string>
#include <vector>

class subtitle_list {
public:
    // Stand-in until the panels issue: the texts are kept, not yet parsed into timed lines.
    void add_transcript(std::string const &text) { transcripts.push_back(text); }

    // One line: due start seconds after it was added, gone end seconds after; its kind.
    struct line {
        std::string text;
        float start = 0.f;
        float end = 0.f;
        int kind = 0;
    };
    // Stand-in until the panels issue: the line is kept as given; nothing draws or expires it.
    void add_line(std::string const &text, float start, float end, int kind)
    {
        lines.push_back({text, start, end, kind});
    }

    // Removes the lines that have expired.
    void update() {}

    std::vector<std::string> transcripts;
    std::vector<line> lines;
    float expiry_mark = 360.f; // time of day in degrees before which update has nothing to do; 360 = none
};

subtitle_list &global_subtitles();
