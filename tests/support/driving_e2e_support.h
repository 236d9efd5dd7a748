// The end-to-end fixture: a copy of content/ as the working directory, the real start-up and main-loop frames.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "application/application.h"
#include "application/application_mode.h"
#include "core/logs.h"
#include "core/settings.h"
#include "application/main_loop.h"
#include "core/command_bus.h"
#include "core/timer.h"
#include "gfx/gfx_renderer.h"
#include "input/keyboard_input.h"
#include "simulation/state_controller.h"
#include "tests/application/app_test_support.h"
#include "tests/core/test_support.h"
#include "vehicle/dynamic_object.h"

namespace test_support {

// Frames as short as they go: no frame limit and the light render lines, for runs that do not
// look at the picture.
inline constexpr char const *light_render_lines =
    "fpslimit 0\ngfx.shadowmap.enabled no\ngfx.envmap.enabled no\nanisotropicfiltering 1\n"
    "gfx.postfx.motionblur.enabled no\ngfx.postfx.chromaticaberration.enabled no\n"
    "gfx.bloom.layers 1\ngfx.smoke no\n";

// The profile lines of the test executable's fixtures ("fixtures/driving_profile.ini"), empty
// when it has none.
inline std::string default_profile_lines()
{
    auto const path = std::filesystem::path(ZQ_TEST_DIR) / "fixtures" / "driving_profile.ini";
    return std::filesystem::exists(path) ? read_file(path) : std::string();
}

// content/ copied without what a run writes, and the test profile: the light profile plus the
// given lines.
inline void prepare_content(std::filesystem::path const &target, std::string const &profile_lines)
{
    namespace fs = std::filesystem;
    fs::path const content = fs::path(ZQ_SOURCE_DIR) / "content";
    for (auto const &entry : fs::directory_iterator(content)) {
        auto const name = entry.path().filename().string();
        if (name == "ci" || name == "zq41.ini" || name == "log.txt" || name == "errors.txt" || name == "screenshots") {
            continue;
        }
        fs::copy(entry.path(), target / name, fs::copy_options::recursive);
    }
    for (auto const &entry : fs::recursive_directory_iterator(target / "scenery")) {
        if (entry.path().extension() == ".sbt") {
            fs::remove(entry.path()); // the cache is the run's own
        }
    }
    // the program finds them beside itself; a test executable sits elsewhere
    fs::copy(fs::path(ZQ_SOURCE_DIR) / "shaders", target / "shaders", fs::copy_options::recursive);
    fs::create_directories(target / "screenshots");
    std::ofstream profile(target / "zq41.ini", std::ios::binary);
    profile << read_file(content / "ci" / "zq41.ini") << "\n" << profile_lines;
}

inline void prepare_content(std::filesystem::path const &target)
{
    prepare_content(target, default_profile_lines());
}

inline std::vector<std::string> lines_of(std::string const &text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

inline std::size_t occurrences(std::string const &text, std::string const &part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A point of the vehicle's models (its own or its cab's) in the world.
inline glm::dvec3 world_point(TDynamicObject const &vehicle, glm::vec3 const &model)
{
    glm::dmat4 transform;
    std::copy(vehicle.ModelMatrix.begin(), vehicle.ModelMatrix.end(), &transform[0][0]);
    return vehicle.Position + glm::dvec3(transform * glm::dvec4(glm::dvec3(model), 1.0));
}

// The window point (origin top-left) where a pass of this projection, view rotation and camera shows a world point.
inline glm::vec2 window_point(glm::mat4 const &projection, glm::mat4 const &view, glm::dvec3 const &camera,
                              glm::dvec3 const &world)
{
    auto const clip = projection * view * glm::vec4(glm::vec3(world - camera), 1.f);
    glm::vec2 const ndc = glm::vec2(clip) / clip.w;
    auto const &settings = global_settings();
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(settings.width),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(settings.height)};
}

class driving_e2e_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // the settings as a new process has them, before the run reads its own
        global_settings() = sim_settings{};
        debug_mode = false;
        physics_log = false;
        keyboard_input::key_states = {}; // no key held
        // a log file an earlier test opened in another directory would take this run's lines
        global_log_sink().start_over();
        prepare_content(scratch.path(), profile_lines());
    }
    // The lines added to the light profile; a test class gives its own.
    virtual std::string profile_lines() const { return default_profile_lines(); }
    void TearDown() override
    {
        app_test::reset_global_application();
        global_settings() = settings_before;
        free_fly = free_fly_before;
        debug_mode = debug_mode_before;
        physics_log = physics_log_before;
    }

    // The real start-up with these arguments and a runner of its frames; no frame has run yet.
    void launch(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "zq41");
        std::vector<char const *> argv;
        for (auto const &argument : arguments) {
            argv.push_back(argument.c_str());
        }
        ASSERT_EQ(global_application().start_up(static_cast<int>(argv.size()), argv.data()), 0) << log();
        started = true;
        runner = std::make_unique<main_loop_runner>(global_application());
        ASSERT_TRUE(runner->can_start());
    }

    // launch, then frames until the driving mode has run once.
    void start(std::vector<std::string> arguments)
    {
        ASSERT_NO_FATAL_FAILURE(launch(std::move(arguments)));
        ASSERT_TRUE(run_until([] { return driving_on_top() && simulation::is_ready; }, 600)) << log();
    }

    static bool mode_on_top(int index)
    {
        auto const &stack = global_application().mode_stack();
        return !stack.empty() && stack.back() == index;
    }
    static bool driving_on_top() { return mode_on_top(mode_index::driver); }

    // Frames until the condition holds; false when the loop ended or the frames ran out first.
    bool run_until(std::function<bool()> const &condition, int max_frames)
    {
        for (int frame = 0; frame < max_frames; ++frame) {
            if (!runner->step()) {
                ended = true;
                return condition();
            }
            if (condition()) {
                return true;
            }
        }
        return false;
    }

    // This many frames; false when the loop ended on the way.
    bool frames(int count) { return run_until([] { return false; }, count) || !ended; }

    // The control (or node) under the settings' cursor position, as the renderer's tick resolves it;
    // nothing when no answer came within the frames.
    // (The answer is shared with the callback, which may still come after the frames ran out.)
    std::optional<TSubModel const *> pick_control(int max_frames)
    {
        auto picked = std::make_shared<std::optional<TSubModel const *>>();
        global_renderer()->Queue_Control_Pick([picked](TSubModel const *part, glm::vec2) { *picked = part; });
        run_until([&] { return picked->has_value(); }, max_frames);
        return *picked;
    }
    std::optional<scene::basic_node *> pick_node(int max_frames)
    {
        auto picked = std::make_shared<std::optional<scene::basic_node *>>();
        global_renderer()->Queue_Node_Pick([picked](scene::basic_node *node) { *picked = node; });
        run_until([&] { return picked->has_value(); }, max_frames);
        return *picked;
    }

    // Frames for about this much real time.
    void run_for(double seconds)
    {
        double const until = timer_real_total() + seconds;
        run_until([until] { return timer_real_total() >= until; }, 100000);
    }

    static void post(command_id command, double p1, double p2 = 0.0, int action = command_action::press)
    {
        glm::vec3 origin{0.f};
        global_command_bus().post(command, p1, p2, action, 0, origin);
    }

    // ctrl + the digit, as the keyboard sends them: the free camera takes that preset.
    static void take_preset(int digit)
    {
        auto *mode = global_application().top_mode();
        mode->on_key(GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, 0);
        mode->on_key(GLFW_KEY_0 + digit, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
        mode->on_key(GLFW_KEY_0 + digit, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
        mode->on_key(GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    }

    std::string log() const { return read_file(scratch.path() / "log.txt"); }
    // errors.txt without its header line.
    std::vector<std::string> errors() const
    {
        auto lines = lines_of(read_file(scratch.path() / "errors.txt"));
        if (!lines.empty()) {
            lines.erase(lines.begin());
        }
        return lines;
    }

    sim_settings const settings_before = global_settings();
    bool const free_fly_before = free_fly;
    bool const debug_mode_before = debug_mode;
    bool const physics_log_before = physics_log;
    scratch_directory scratch;
    working_directory working{scratch.path()};
    std::unique_ptr<main_loop_runner> runner;
    bool started = false;
    bool ended = false;
};

} // namespace test_support
