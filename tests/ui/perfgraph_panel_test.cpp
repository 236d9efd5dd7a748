// The performance graph: the readings it keeps, its overlay, the plot's order and the timer choice.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/timer.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/perfgraph_panel.h"

namespace {

constexpr char const *window_name = "Performance###Performance";

class perfgraph : public ::testing::Test {
protected:
    void SetUp() override { saved_ = stopwatch_table(); }
    void TearDown() override { stopwatch_table() = saved_; }

    void frames(int count, std::size_t timer, std::int64_t microseconds) {
        for (int frame = 0; frame < count; ++frame) {
            stopwatch_table()[timer].last = microseconds;
            probe_.frame(body_);
        }
    }

    // The vertical places of the plotted line's vertices, in drawing order.
    static std::vector<float> line_heights() {
        auto const *window = gui_probe::probe::drawn_window(window_name);
        std::vector<float> heights;
        if (window == nullptr) {
            return heights;
        }
        ImU32 const colour = ImGui::GetColorU32(ImGuiCol_PlotLines);
        for (auto const &vertex : window->DrawList->VtxBuffer) {
            if (vertex.col == colour) {
                heights.push_back(vertex.pos.y);
            }
        }
        return heights;
    }

    std::array<interval_timer, stopwatch::count> saved_{};
    perfgraph_panel panel_{"Performance", true};
    gui_probe::probe probe_;
    gui_probe::frame_body body_ = [this] { panel_.draw(); };
};

} // namespace

TEST_F(perfgraph, starts_on_the_main_loop_total_and_shows_each_reading_in_milliseconds) {
    EXPECT_EQ(panel_.selected_timer(), 10);
    EXPECT_EQ(panel_.range(), 50.f);
    frames(2, stopwatch::mainloop_total, 16667); // a new window shows from its second frame
    EXPECT_EQ(panel_.history()[0], 16.667f);
    EXPECT_EQ(panel_.history()[1], 16.667f);
    EXPECT_EQ(panel_.write_position(), 2);
    EXPECT_EQ(panel_.overlay(), "16.667000ms");
    auto const text = gui_probe::probe::drawn_text();
    EXPECT_NE(text.find("mainloop_total"), std::string::npos) << text;
    EXPECT_NE(text.find("16.667000ms"), std::string::npos) << text;
}

TEST_F(perfgraph, after_401_readings_the_plot_starts_at_the_oldest_one) {
    for (int frame = 0; frame < 401; ++frame) {
        frames(1, stopwatch::mainloop_total, (frame == 400 ? 400 : 2) * 1000); // only the newest above the range
    }
    EXPECT_EQ(panel_.write_position(), 1);
    EXPECT_EQ(panel_.history()[0], 400.f);
    EXPECT_EQ(panel_.history()[1], 2.f);
    auto const heights = line_heights();
    ASSERT_FALSE(heights.empty());
    auto const [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
    // screen y grows downwards: the oldest readings are low in the plot, the newest is cut at its top
    // (a line's vertices lie a pixel or two either side of it)
    EXPECT_NEAR(heights.front(), *highest, 4.f);
    EXPECT_NEAR(heights.back(), *lowest, 4.f);
    EXPECT_GT(*highest - *lowest, 150.f);
}

TEST_F(perfgraph, choosing_another_timer_keeps_the_history_and_records_the_new_one_after_it) {
    frames(3, stopwatch::mainloop_total, 5000);
    auto const combo = probe_.find("Timer", window_name, body_);
    ASSERT_TRUE(combo);
    probe_.click(*combo, body_);
    auto const entry = probe_.find("sim_total", "##Combo_00", body_);
    ASSERT_TRUE(entry);
    auto const before = panel_.history();
    int const from = panel_.write_position();
    stopwatch_table()[stopwatch::sim_total].last = 1234;
    probe_.click(*entry, body_);
    ASSERT_EQ(panel_.selected_timer(), static_cast<int>(stopwatch::sim_total));
    frames(2, stopwatch::sim_total, 1234);
    int const size = perfgraph_panel::history_size;
    int const written = (panel_.write_position() - from + size) % size;
    ASSERT_GE(written, 2);
    for (int age = 0; age < size; ++age) {
        auto const at = static_cast<std::size_t>((from + age) % size);
        if (age >= written) {
            EXPECT_EQ(panel_.history()[at], before[at]) << at; // older readings stay
        } else if (age >= written - 2) {
            EXPECT_EQ(panel_.history()[at], 1.234f) << at;
        }
    }
}
