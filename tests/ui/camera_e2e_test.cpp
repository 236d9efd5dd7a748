// End to end: the camera preview and the performance graph in the map run, then the quit, after
// which no camera child is left.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <sys/wait.h>

#include "core/command_catalog.h"
#include "core/timer.h"
#include "resources/texture.h"
#include "tests/ui/map_run.h"

namespace {

constexpr char const *camera_window = "Camera preview###Camera preview";
constexpr char const *performance_window = "Performance###Performance";
constexpr int frame_bytes = 64 * 48 * 3;

class camera_run : public test_support::map_run {
protected:
    // Frames for this much wall-clock time.
    bool frames_for(std::chrono::milliseconds span) {
        auto const until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            if (!frames(1)) {
                return false;
            }
        }
        return true;
    }
    static ImGuiWindow *drawn(char const *name) {
        auto *found = ImGui::FindWindowByName(name);
        return found != nullptr && found->Active ? found : nullptr;
    }
    // One frame of activation of the widget of that label, as a press would give it.
    bool activate(ImGuiWindow const &window, char const *label) {
        ImGui::ActivateItem(ImHashStr(label, 0, window.ID));
        return frames(1);
    }
    // The preview texture's texels, RGB.
    static std::vector<unsigned char> preview_texels(unsigned texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        opengl_texture::note_direct_bind(texture);
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        if (width != 64 || height != 48) {
            return {};
        }
        std::vector<unsigned char> texels(static_cast<std::size_t>(width * height * 3));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return texels;
    }
};

} // namespace

TEST_F(camera_run, the_preview_shows_and_records_the_camera_the_graph_plots_sim_total_and_the_quit_leaves_no_child) {
    ASSERT_NO_FATAL_FAILURE(start_map_run());
    auto &preview = gui().camera_preview;

    // A training begins: what the training link does with its recording name.
    std::string const name = "20243597_Kursant Żółw_Instruktor Łoś";
    ASSERT_TRUE(preview.set_recording(true));
    preview.record_name = name;
    preview.is_open = true;
    auto const frames_before = preview.frame_count();
    ASSERT_TRUE(frames_for(std::chrono::milliseconds(2000)));
    auto const grown = preview.frame_count() - frames_before;
    EXPECT_GE(grown, 40); // the camera sends 25 frames a second
    EXPECT_LE(grown, 60);
    EXPECT_NE(drawn(camera_window), nullptr);
    // the recorder got the whole name, blanks and all, as one argument
    auto const recording = scratch.path() / ("rec_" + name + ".raw");
    EXPECT_TRUE(std::filesystem::exists(recording));
    ASSERT_NE(preview.texture_name(), 0u);
    auto const texels = preview_texels(preview.texture_name());
    ASSERT_EQ(texels.size(), static_cast<std::size_t>(frame_bytes));
    std::size_t other = 0;
    for (std::size_t i = 0; i < texels.size(); i += 3) {
        other += texels[i] != 200 || texels[i + 1] != 40 || texels[i + 2] != 160 ? 1 : 0;
    }
    EXPECT_EQ(other, 0u);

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
    std::error_code error;
    auto const recorded = std::filesystem::file_size(recording, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(recorded % frame_bytes, 0u); // whole frames only
}
