// The map panels' driving run: map.scn with the player in loco1, the map and training settings,
// and an external camera made of the test programs built beside the test executable.
#pragma once

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <glad/gl.h> // before GLFW, which would include the system GL header
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_internal.h>

#include "application/application.h"
#include "application/driver_mode.h"
#include "application/driver_ui.h"
#include "core/timer.h"
#include "core/translation.h"
#include "tests/support/driving_e2e_support.h"
#include "ui/subtitle_list.h"

namespace test_support {

// The folder of the running test executable; frame_source and frame_sink are built there.
inline std::filesystem::path test_program_folder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The run's lines on top of the light profile. A command with blanks is one quoted token.
inline std::string map_run_lines()
{
    auto const programs = test_program_folder();
    return "multisampling 0\n"
           "gui.defaultwindows no\n"
           "gui.trainingdefault yes\n"
           "debugmode yes\n"
           "map.manualswitchcontrol yes\n"
           "extcam.cmd \"" +
           (programs / "frame_source").string() +
           " 64 48 25 200 40 160\"\n"
           "extcam.res 64 48\n"
           "extcam.rec \"" +
           (programs / "frame_sink").string() + " rec_{RECORD}.raw\"\n";
}

// The scenery folder of these tests: map.scn, the AI train's timetable (91234.txt) and the signal's
// two-lamp model (scenery/map_mast.t3d). A run needs all three in its scenery/.
inline std::filesystem::path map_scenery_folder()
{
    return std::filesystem::path(ZQ_SOURCE_DIR) / "tests" / "ui" / "fixtures" / "scenery";
}

inline void copy_map_scenery(std::filesystem::path const &run_folder)
{
    namespace fs = std::filesystem;
    for (auto const &entry : fs::directory_iterator(map_scenery_folder())) {
        fs::copy(entry.path(), run_folder / "scenery" / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
}

// One run per test: SetUp prepares the folder, start_map_run starts "-s map.scn -v loco1" and runs
// frames until driving has begun.
class map_run : public driving_e2e_fixture {
protected:
    std::string profile_lines() const override
    {
        return default_profile_lines() + "\n" + light_render_lines + map_run_lines();
    }
    void SetUp() override
    {
        driving_e2e_fixture::SetUp();
        // no device to open here: OpenAL Soft's null back-end, before the run's first AL call
        setenv("ALSOFT_DRIVERS", "null", 1);
        global_subtitles() = subtitle_list{}; // as a new process has it
        copy_map_scenery(scratch.path());
    }
    void TearDown() override
    {
        timer_set_delta_override(-1.0);
        driving_e2e_fixture::TearDown();
        // the run's labels and lookups, which a later test's language would not replace
        global_translation_table() = translation_table{};
        global_subtitles() = subtitle_list{};
    }

    void start_map_run() { start({"-s", "map.scn", "-v", "loco1"}); }

    static driver_ui &gui() { return dynamic_cast<driver_mode &>(*global_application().top_mode()).gui_layer(); }
    static GLFWwindow *window() { return global_application().windows().front(); }

    // A key as the window's callback gets it: pressed, then released.
    static void key(int code)
    {
        sim_application::on_glfw_key(window(), code, 0, GLFW_PRESS, 0);
        sim_application::on_glfw_key(window(), code, 0, GLFW_RELEASE, 0);
    }

    // The display's pointer moved to a point of the window as a hand moves it: the window's callback
    // gets the move, then two frames pass, since the menu bar that a pointer over the GUI calls up
    // takes the focus in the frame it appears. False when the pointer did not get there (GLFW moves
    // it only for a focused window) or the run ended.
    bool point_at(ImVec2 point)
    {
        glfwSetCursorPos(window(), point.x, point.y);
        double x = 0.0;
        double y = 0.0;
        glfwGetCursorPos(window(), &x, &y);
        if (std::abs(x - point.x) >= 1.0 || std::abs(y - point.y) >= 1.0) {
            ADD_FAILURE() << "the pointer went to (" << x << ", " << y << "), not (" << point.x << ", " << point.y << ")";
            return false;
        }
        sim_application::on_glfw_cursor_pos(window(), x, y);
        // the pointer counts while it is over the window, focused or not
        ImGui_ImplGlfw_CursorEnterCallback(window(), GLFW_TRUE);
        return frames(2);
    }
    // A press and release of a mouse button where the pointer is, through the window's callbacks.
    bool click(int button)
    {
        sim_application::on_glfw_mouse_button(window(), button, GLFW_PRESS, 0);
        if (!frames(1)) {
            return false;
        }
        sim_application::on_glfw_mouse_button(window(), button, GLFW_RELEASE, 0);
        return frames(2);
    }
    // One frame of ImGui's activation of the map's own button of that label (as a keyboard press
    // gives it), and one more: the activation is taken at the next frame's start.
    bool activate_map_button(char const *label)
    {
        auto const *map_window = ImGui::FindWindowByName(("###" + gui().map.name).c_str());
        if (map_window == nullptr) {
            return false;
        }
        ImGui::ActivateItem(ImHashStr(label, 0, map_window->ID));
        return frames(2);
    }
    // The map window brought to the front by a left click on a corner of its picture, inside the
    // display, that no other window covers (at 640 x 480 the training windows open over each other).
    bool raise_map()
    {
        auto const &map = gui().map;
        auto const *map_window = ImGui::FindWindowByName(("###" + map.name).c_str());
        auto const picture = map.picture_rectangle();
        float const inset = 4.f;
        for (auto const corner : {ImVec2(picture.x + inset, picture.y + picture.w - inset),
                                  ImVec2(picture.x + inset, picture.y + inset),
                                  ImVec2(picture.x + picture.z - inset, picture.y + picture.w - inset),
                                  ImVec2(picture.x + picture.z - inset, picture.y + inset)}) {
            auto const display = ImGui::GetIO().DisplaySize;
            if (corner.x >= display.x || corner.y >= display.y) {
                continue;
            }
            if (!point_at(corner)) {
                return false;
            }
            auto const *hovered = GImGui->HoveredWindow;
            if (map_window != nullptr && hovered != nullptr && hovered->RootWindow == map_window) {
                return click(GLFW_MOUSE_BUTTON_LEFT) && GImGui->NavWindow == map_window;
            }
        }
        ADD_FAILURE() << "every corner of the map's picture is covered";
        return false;
    }

    bool frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            if (!run_until([] { return true; }, 1)) {
                return false;
            }
        }
        return true;
    }
    // Frames for this much wall-clock time.
    bool frames_for(std::chrono::milliseconds span)
    {
        auto const until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            if (!frames(1)) {
                return false;
            }
        }
        return true;
    }
    // One frame that runs at least one 0.02 s tick (a posted command executes in a tick): the
    // ticks follow the real time since the last frame, so the frame waits a little longer first.
    bool tick_frame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return run_until([] { return true; }, 1);
    }
    bool tick_frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            if (!tick_frame()) {
                return false;
            }
        }
        return true;
    }
};

} // namespace test_support
