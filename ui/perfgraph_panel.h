// The performance graph: the last 400 readings of one frame stopwatch, plotted as a line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "application/ui_panel.h"

class perfgraph_panel : public ui_panel {
public:
    static constexpr int history_size = 400;

    // Titled with the translation of "Performance"; starts at the main-loop total with a 50 ms range.
    perfgraph_panel(std::string name, bool is_open);

    // The timer combo, this frame's reading into the history, the range slider and the plot.
    void draw_contents() override;

    std::array<float, history_size> const &history() const { return history_; }
    int write_position() const { return position_; }
    int selected_timer() const { return selected_; }
    float range() const { return range_; }
    // The latest reading as the plot shows it ("16.667000ms").
    std::string const &overlay() const { return overlay_; }

private:
    void draw_timer_choice();
    void record_reading();

    std::int32_t selected_ = 10; // the main-loop total
    float range_ = 50.f;         // ms at the top of the plot
    std::array<float, history_size> history_{};
    int position_ = 0; // where the next reading goes; the oldest one is there
    std::string overlay_;
};
