// Stand-in until the panels issue: the one list of timed subtitle lines. Nothing adds lines yet,
// so there is never anything to expire.
#pragma once

class subtitle_list {
public:
    // Removes the lines that have expired.
    void update() {}

    float expiry_mark = 360.f; // time of day in degrees before which update has nothing to do; 360 = none
};

subtitle_list &global_subtitles();
