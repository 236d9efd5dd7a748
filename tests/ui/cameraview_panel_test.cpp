// The camera preview: its capture and recorder threads, their children, restarts, stopping and the picture.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"
#include "tests/ui/support/gui_probe.h"
#include "ui/cameraview_panel.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Runs the camera preview panel against real child processes and checks what its capture and
// recorder threads do with them. A case puts the commands and frame size into the global settings,
// then draws the panel and polls its states and frame count until they change or a bound passes.
// Drawing drives the panel: it starts the capture, takes a finished one back to idle and starts it
// again after the pause. The restart cases move the panel's clock by hand, while the polling runs
// on real time. The last case opens the window on a GL context and reads the texture back.
std::string const frame_source = ZQ_FRAME_SOURCE;
std::string const frame_sink = ZQ_FRAME_SINK;

// Polls (sleeping a little between tries) until the condition holds; false after the bound.
bool within(std::chrono::milliseconds bound, std::function<bool()> const &condition) {
    // The condition is tried before the deadline is looked at, so it runs at least once even with
    // a bound of zero.
    auto const deadline = steady::now() + bound;
    while (!condition()) {
        if (steady::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Draws the panel (closed, so no GUI is needed) until the condition holds; false after the bound.
bool draw_until(ui::cameraview_panel &panel, std::function<bool()> const &condition,
                std::chrono::milliseconds bound = 10s) {
    // Each try draws first, so the condition sees the state that this draw left behind.
    return within(bound, [&] {
        panel.draw();
        return condition();
    });
}

std::string file_bytes(std::filesystem::path const &path) {
    std::ifstream input(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

// Children of this process that have ended but were never collected.
bool zombie_left() {
    int status = 0;
    // With WNOHANG the call gives 0 while children still run and -1 when there are none, so only a
    // positive pid means an ended child. It also collects that child, so a second call would not
    // report it again.
    return ::waitpid(-1, &status, WNOHANG) > 0;
}

class camera_preview : public ::testing::Test {
protected:
    // At three bytes a pixel, 4 x 2 makes a frame of 24 bytes; the byte counts in the cases rest
    // on this.
    void SetUp() override { global_settings().extcam_res = {4, 2}; }
    void TearDown() override { global_settings() = saved_; }

    // A panel on a clock the test moves.
    std::unique_ptr<ui::cameraview_panel> make_panel() {
        auto panel = std::make_unique<ui::cameraview_panel>("Camera preview", false);
        // The panel reads the fixture's clock through this pointer, so it must not outlive the
        // fixture. The restart pause passes only when a case adds to clock_.
        panel->now = [this] { return clock_; };
        return panel;
    }

    // Copied when the fixture is built, before SetUp changes the frame size, so TearDown puts back
    // the settings as they were.
    sim_settings saved_ = global_settings();
    steady::time_point clock_ = steady::now();
};

} // namespace

TEST_F(camera_preview, a_camera_that_ends_within_its_second_frame_gives_one_frame_and_restarts_a_second_later) {
    global_settings().extcam_cmd = "head -c 36 /dev/zero"; // 1.5 frames of 4 x 2
    auto panel = make_panel();
    EXPECT_EQ(panel->capture_state(), ui::cameraview_panel::idle);
    panel->draw();
    // Nothing is drawn while waiting: the capture reaches finished by itself, and only the next
    // draw takes it to idle.
    ASSERT_TRUE(within(10s, [&] { return panel->capture_state() == ui::cameraview_panel::finished; }));
    // 36 bytes are one frame of 24 and 12 left over; the unfinished frame is not counted.
    EXPECT_EQ(panel->frame_count(), 1);
    panel->draw();
    EXPECT_EQ(panel->capture_state(), ui::cameraview_panel::idle);
    // The clock has stood still since the panel was made, so 999 ms is one short of the pause and
    // the next 1 ms completes it exactly.
    clock_ += 999ms;
    panel->draw();
    EXPECT_EQ(panel->capture_state(), ui::cameraview_panel::idle);
    clock_ += 1ms;
    panel->draw();
    EXPECT_NE(panel->capture_state(), ui::cameraview_panel::idle);
    ASSERT_TRUE(within(10s, [&] { return panel->capture_state() == ui::cameraview_panel::finished; }));
    // The count runs on across restarts: one frame from each of the two runs.
    EXPECT_EQ(panel->frame_count(), 2);
}

TEST_F(camera_preview, a_command_that_cannot_start_is_logged_once_until_a_start_succeeds) {
    test_support::log_capture log;
    auto panel = make_panel();
    // One full round: a second on the clock ends any restart pause, the first draw starts the
    // command and the last one returns the panel to idle. The clock stands still in between, so
    // that last draw cannot start another run.
    auto run_once = [&](char const *command) {
        global_settings().extcam_cmd = command;
        clock_ += 1s;
        panel->draw();
        ASSERT_NE(panel->capture_state(), ui::cameraview_panel::idle);
        ASSERT_TRUE(within(10s, [&] { return panel->capture_state() == ui::cameraview_panel::finished; }));
        panel->draw();
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        run_once("/nonexistent/zq41-camera");
    }
    EXPECT_EQ(log.count("piped_proc: CreateProcess failed!"), 1u);
    // Eight bytes are only a third of a frame. The start itself is what counts here: it lets the
    // next failure be logged again.
    run_once("head -c 8 /dev/zero");
    run_once("/nonexistent/zq41-camera");
    run_once("/nonexistent/zq41-camera");
    // One line for the first three failures and one for the two after the good start.
    EXPECT_EQ(log.count("piped_proc: CreateProcess failed!"), 2u);
}

TEST_F(camera_preview, the_recorder_gets_whole_frames_under_the_record_name_until_recording_is_switched_off) {
    test_support::scratch_directory folder;
    global_settings().extcam_cmd = frame_source + " 4 2 200 1 2 3";
    // The quotes keep the path one argument, since the record name put in for {RECORD} holds a
    // space.
    global_settings().extcam_rec = frame_sink + " \"" + folder.path().string() + "/rec_{RECORD}.raw\"";
    auto panel = make_panel();
    panel->record_name = "take one";
    EXPECT_TRUE(panel->set_recording(true));
    // The result tells whether the switch moved, so asking for the same state again gives false.
    EXPECT_FALSE(panel->set_recording(true));
    auto const file = folder.path() / "rec_take one.raw";
    ASSERT_TRUE(draw_until(*panel, [&] {
        std::error_code error;
        // On failure file_size returns the largest possible value, which would pass the size
        // check; the error code keeps a file that does not exist yet from counting as ready.
        return std::filesystem::file_size(file, error) >= 5 * 24 && !error;
    }));
    EXPECT_TRUE(panel->set_recording(false));
    // The file is read only after the recorder is idle, so no write is still under way. The
    // capture must keep running meanwhile.
    ASSERT_TRUE(draw_until(*panel, [&] { return panel->recorder_state() == ui::cameraview_panel::idle; }));
    EXPECT_EQ(panel->capture_state(), ui::cameraview_panel::running);
    auto const bytes = file_bytes(file);
    ASSERT_GE(bytes.size(), 5u * 24u);
    // A remainder would mean that switching off cut a frame in two.
    EXPECT_EQ(bytes.size() % 24, 0u);
    std::string pattern;
    // One triple for each pixel, as many as the file holds; a lost or shifted byte would break the
    // comparison.
    for (std::size_t i = 0; i < bytes.size() / 3; ++i) {
        pattern += "\x01\x02\x03";
    }
    EXPECT_TRUE(bytes == pattern);
}

TEST_F(camera_preview, destroying_the_panel_with_children_that_never_end_returns_within_five_seconds) {
    struct row {
        std::string camera;
        char const *why;
    };
    // The first camera sends nothing, so its reader waits; the second streams frames of 64 x 48 x
    // 3 = 9216 bytes into a recorder that stalls.
    for (auto const &r : {row{frame_source + " silent", "the capture blocked in a read"},
                          row{frame_source + " 64 48 200 9 9 9", "the recorder blocked in a write"}}) {
        SCOPED_TRACE(r.why);
        global_settings().extcam_cmd = r.camera;
        global_settings().extcam_rec = frame_sink + " stall";
        global_settings().extcam_res = {64, 48};
        auto panel = make_panel();
        panel->set_recording(true);
        // Both children must be up before the panel goes, or the case would time an easier
        // shutdown.
        ASSERT_TRUE(draw_until(*panel, [&] {
            return panel->capture_state() == ui::cameraview_panel::running &&
                   panel->recorder_state() == ui::cameraview_panel::running;
        }));
        std::this_thread::sleep_for(200ms); // a streaming camera fills the stalled recorder's pipe
        auto const start = steady::now();
        panel.reset();
        EXPECT_LT(steady::now() - start, 5s);
        // Ending the children is not enough: the panel must also have waited for them.
        EXPECT_FALSE(zombie_left());
    }
}

TEST_F(camera_preview, without_a_camera_command_nothing_starts_and_no_window_shows) {
    global_settings().extcam_cmd.clear();
    // The recorder has a command and recording is switched on below, so the empty camera command
    // alone holds both back.
    global_settings().extcam_rec = frame_sink + " stall";
    auto panel = make_panel();
    panel->is_open = true;
    panel->set_recording(true);
    gui_probe::probe probe;
    for (int frame = 0; frame < 3; ++frame) {
        probe.frame([&] { panel->draw(); });
    }
    EXPECT_EQ(gui_probe::probe::window("Camera preview###Camera preview"), nullptr);
    EXPECT_EQ(panel->capture_state(), ui::cameraview_panel::idle);
    EXPECT_EQ(panel->recorder_state(), ui::cameraview_panel::idle);
}

class camera_picture : public test_support::gl_test {};

TEST_F(camera_picture, the_newest_frame_fills_an_rgb8_texture_of_the_frame_size_shown_in_the_window) {
    // rows of 15 bytes: not a multiple of the default unpack alignment
    global_settings().extcam_res = {5, 3};
    global_settings().extcam_cmd = frame_source + " 5 3 100 200 40 160";
    ui::cameraview_panel panel("Camera preview", true);
    gui_probe::probe probe;
    // Two frames are awaited, so the texture is checked after the picture has been replaced and
    // not just first filled.
    ASSERT_TRUE(within(10s, [&] {
        probe.frame([&] { panel.draw(); });
        return panel.frame_count() >= 2 && panel.texture_name() != 0;
    }));
    probe.frame([&] { panel.draw(); });
    EXPECT_NE(gui_probe::probe::drawn_window("Camera preview###Camera preview"), nullptr);
    glBindTexture(GL_TEXTURE_2D, panel.texture_name());
    opengl_texture::note_direct_bind(panel.texture_name());
    GLint width = 0;
    GLint height = 0;
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(format, GL_RGB8);
    // Read back as RGBA, a row is 20 bytes and fits GL's default pack alignment of 4; RGB rows of
    // 15 would be padded to 16 and overrun a tightly sized buffer.
    std::vector<unsigned char> texels(5 * 3 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Steps over whole texels; the fourth byte is the alpha GL fills in for an RGB texture and is
    // not checked.
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        EXPECT_EQ(texels[i], 200);
        EXPECT_EQ(texels[i + 1], 40);
        EXPECT_EQ(texels[i + 2], 160);
    }
}
