// End to end: the camera preview and the performance graph in the map run, then the quit, after
// which no camera child is left.
#include <cerrno>
#include <cstddef>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <sys/wait.h>

#include "core/command_catalog.h"
#include "core/timer.h"
#include "tests/ui/map_run.h"
#include "ui/cameraview_panel.h"

namespace {

constexpr char const *camera_window = "Camera preview###Camera preview";
constexpr char const *performance_window = "Performance###Performance";

class camera_run : public test_support::map_run {
protected:
    static ImGuiWindow *drawn(char const *name) {
        auto *found = ImGui::FindWindowByName(name);
        return found != nullptr && found->Active ? found : nullptr;
    }
    // One frame of activation of the widget of that label, as a press would give it.
    bool activate(ImGuiWindow const &window, char const *label) {
        ImGui::ActivateItem(ImHashStr(label, 0, window.ID));
        return frames(1);
    }
};

} // namespace

TEST_F(camera_run, the_preview_shows_the_camera_the_graph_plots_sim_total_and_the_quit_leaves_no_child) {
    ASSERT_NO_FATAL_FAILURE(start_map_run());
    auto &preview = gui().camera_preview;

    // The preview opened from the menu: its camera's capture runs until the quit.
    preview.is_open = true;
    ASSERT_TRUE(run_until([&] { return preview.frame_count() > 0; }, 600));
    EXPECT_NE(drawn(camera_window), nullptr);
    EXPECT_EQ(preview.capture_state(), ui::cameraview_panel::running);

    // The performance graph on "sim_total".
    auto &graph = gui().performance;
    graph.is_open = true;
    ASSERT_TRUE(frames(2));
    auto const *graph_window = drawn(performance_window);
    ASSERT_NE(graph_window, nullptr);
    ASSERT_TRUE(activate(*graph_window, "Timer"));
    auto const *list = drawn("##Combo_00");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(activate(*list, "sim_total"));
    ASSERT_EQ(graph.selected_timer(), static_cast<int>(stopwatch::sim_total));
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(tick_frame());
        auto const newest = static_cast<std::size_t>((graph.write_position() + perfgraph_panel::history_size - 1) %
                                                     perfgraph_panel::history_size);
        EXPECT_EQ(graph.history()[newest],
                  static_cast<float>(stopwatch_table()[stopwatch::sim_total].last) / 1000.f)
            << "frame " << frame;
    }

    // The quit: both camera threads joined, their children ended and collected.
    post(find_command_id("quitsimulation"), 0.0);
    run_until([] { return false; }, 30);
    ASSERT_TRUE(ended);
    global_application().shut_down();
    int status = 0;
    errno = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
