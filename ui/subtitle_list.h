// Stand-in until the panels issue: the one list of timed subtitle lines. Nothing adds lines yet,
// so there is never anything to expire.
#pragma once

#include <string>
#include <vector>

class subtitle_list {
public:
    // Stand-in until the panels issue: the texts are kept, not yet parsed into timed lines.
    void add_transcript(std::string const &text) { transcripts.push_back(text); }

    // Removes the lines that have expired.
    void update() {}

    std::vector<std::string> transcripts;
    float expiry_mark = 360.f; // time of day in degrees before which update has nothing to do; 360 = none
};

subtitle_list &global_subtitles();
