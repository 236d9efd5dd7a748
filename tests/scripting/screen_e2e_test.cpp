// End to end: the demo cab's Python screen is painted by its script, through the worker's own context or
// the main thread's uploads, and shown in a viewer window that turns clicks into touches.
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <glad/gl.h>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "resources/texture.h"
#include "scripting/python_screen_viewer.h"
#include "scripting/python_value_set.h"
#include "simulation/state_controller.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/support/gl_display.h"
// Last: it brings Xlib's macros.
#include "tests/scripting/x_window_probe.h"

namespace {

using test_support::near_colour;
using test_support::x_pixel;

constexpr int screen_width = 50;
constexpr int screen_height = 20;

// The demo screen as its description gives it: the background by the battery, rows 0-3 with
// floor(velocity / 2) bar columns, a 2 x 2 white marker at the last touch.
std::vector<std::uint8_t> demo_picture(bool battery, std::optional<glm::vec2> touch = std::nullopt) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < screen_width * screen_height; ++i) {
        for (std::uint8_t channel : battery ? std::array<std::uint8_t, 3>{0, 80, 0} : std::array<std::uint8_t, 3>{24, 24, 24}) {
            pixels.push_back(channel);
        }
    }
    if (touch) {
        int const mx = std::min(48, static_cast<int>(std::floor(touch->x * screen_width)));
        int const my = std::min(18, static_cast<int>(std::floor(touch->y * screen_height)));
        for (int y = my; y < my + 2; ++y) {
            for (int x = mx; x < mx + 2; ++x) {
                for (int c = 0; c < 3; ++c) {
                    pixels[static_cast<std::size_t>((y * screen_width + x) * 3 + c)] = 255;
                }
            }
        }
    }
    return pixels;
}

class python_screen_e2e : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override {
        ZQ_REQUIRE_DISPLAY();
        driving_e2e_fixture::SetUp();
        // a standing train: no bar on the screen
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\npython.enabled yes\ndeltaoverride 50\n" << test_support::light_render_lines;
    }
    void add_lines(std::string const &lines) { std::ofstream(scratch.path() / "zq41.ini", std::ios::app) << lines; }

    void enter() {
        ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", "demo_loco"}));
        ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 120)) << log();
        ASSERT_EQ(cab().screens.size(), 1u);
    }
    static TDriverCab &cab() { return *simulation::player_cab; }
    static python_screen &screen() { return cab().screens[0]; }
    static GLuint texture_name() { return screen().render_target->texture_name; }

    struct texture_state {
        glm::ivec2 size{0};
        glm::ivec2 level_1{0};
        GLint min_filter = 0;
        std::vector<std::uint8_t> rgb;
    };
    // The screen's texture as the main context sees it.
    static texture_state read_texture() {
        texture_state state;
        glBindTexture(GL_TEXTURE_2D, texture_name());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &state.size.x);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &state.size.y);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &state.level_1.x);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_HEIGHT, &state.level_1.y);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &state.min_filter);
        state.rgb.resize(static_cast<std::size_t>(std::max(state.size.x * state.size.y, 0) * 3));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, state.rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        opengl_texture::forget_unit_bindings();
        return state;
    }
    bool frames_until_picture(std::vector<std::uint8_t> const &picture) {
        return run_until([&] { return read_texture().rgb == picture; }, 3000);
    }
    void paints_both_pictures(GLint min_filter);
    void expect_clean_logs() {
        auto const text = log();
        EXPECT_EQ(test_support::occurrences(text, "Python Interpreter: setup complete"), 1u);
        EXPECT_EQ(test_support::occurrences(text, "Python Renderer:"), 0u) << text;
        EXPECT_EQ(test_support::occurrences(text, "Python Screen:"), 0u) << text;
        EXPECT_TRUE(errors().empty() || (errors().size() == 1 && errors()[0].empty()));
    }
};

// The battery-off picture, then the battery-on one after "batterytoggle" and an update interval.
void python_screen_e2e::paints_both_pictures(GLint min_filter) {
    ASSERT_NO_FATAL_FAILURE(enter());
    // 50 x 20: rows of 150 bytes, which only an unpack alignment of 1 keeps in place
    ASSERT_TRUE(frames_until_picture(demo_picture(false))) << log();
    auto const state = read_texture();
    EXPECT_EQ(state.size, glm::ivec2(screen_width, screen_height));
    EXPECT_EQ(state.min_filter, min_filter);
    if (min_filter == GL_LINEAR_MIPMAP_LINEAR) {
        EXPECT_EQ(state.level_1, glm::ivec2(25, 10));
    }
    post(find_command_id("batterytoggle"), 0.0, 0.0, command_action::press);
    post(find_command_id("batterytoggle"), 0.0, 0.0, command_action::release);
    ASSERT_TRUE(frames_until_picture(demo_picture(true))) << log();
    expect_clean_logs();
}

TEST_F(python_screen_e2e, the_worker_uploads_on_its_own_context) {
    add_lines("python.threadedupload yes\npython.mipmaps yes\n");
    paints_both_pictures(GL_LINEAR_MIPMAP_LINEAR);
}

TEST_F(python_screen_e2e, the_main_thread_uploads_what_the_worker_left) {
    add_lines("python.threadedupload no\npython.mipmaps no\n");
    paints_both_pictures(GL_LINEAR);
}

TEST_F(python_screen_e2e, without_uploadmain_the_placeholder_stays) {
    add_lines("python.uploadmain no\n");
    ASSERT_NO_FATAL_FAILURE(enter());
    auto &target = *screen().render_target;
    // the pictures are made, but never reach the texture
    ASSERT_TRUE(run_until([&] {
        std::lock_guard lock(target.lock);
        return target.width == screen_width;
    }, 3000));
    run_until([] { return false; }, 20);
    EXPECT_EQ(read_texture().size, glm::ivec2(2, 2));
    expect_clean_logs();
}

class python_viewer_e2e : public python_screen_e2e {
protected:
    static void click(GLFWwindow *window, int x, int y) {
        long time = 1000;
        test_support::send_left_click(window, x, y, time);
    }
    static python_screen_viewer &viewer() { return *screen().viewer; }

    // Draws of the viewer's window over 2 s of frames, and the pictures made meanwhile.
    std::pair<int, int> draws_over_two_seconds() {
        auto &target = *screen().render_target;
        auto const stamp = [&] {
            std::lock_guard lock(target.lock);
            return target.stamp;
        };
        int const draws_before = viewer().draw_count(0);
        int pictures = 0;
        auto last = stamp();
        double const until = timer_real_total() + 2.0;
        run_until([&] {
            if (auto const now = stamp(); now != last) {
                last = now;
                ++pictures;
            }
            return timer_real_total() >= until;
        }, 100000);
        return {viewer().draw_count(0) - draws_before, pictures};
    }
};

TEST_F(python_viewer_e2e, a_window_shows_the_screen_and_a_click_reaches_the_script) {
    add_lines("python.displaywindows yes\npython.sharectx no\npython.vsync no\n"
              "python.viewport dynamic/demo/demo_screen window 100 40 0 0 1 1\n");
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(screen().viewer, nullptr);
    ASSERT_EQ(viewer().window_count(), 1u);
    GLFWwindow *const shown = viewer().window(0);
    int width = 0;
    int height = 0;
    glfwGetWindowSize(shown, &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 40);
    // beside the main window, which opened at the same corner: an X image holds only what is not covered
    glfwSetWindowPos(shown, 700, 100);
    // the battery-off background at sample points
    ASSERT_TRUE(run_until([&] {
        return near_colour(x_pixel(shown, 10, 10), {24, 24, 24}) &&
               near_colour(x_pixel(shown, 90, 30), {24, 24, 24});
    }, 3000)) << glm::to_string(x_pixel(shown, 10, 10)) << " after " << viewer().draw_count(0) << " draws";

    click(shown, 0, 0);
    ASSERT_TRUE(frames_until_picture(demo_picture(false, glm::vec2(0.f, 1.f)))) << log();
    // the marker in the window's top-left corner
    ASSERT_TRUE(run_until([&] { return near_colour(x_pixel(shown, 1, 1), {255, 255, 255}); }, 3000));

    // only new pictures are drawn
    auto const [draws, pictures] = draws_over_two_seconds();
    EXPECT_LE(draws, pictures + 1);
    expect_clean_logs();
}

TEST_F(python_viewer_e2e, a_shared_context_redraws_every_pass) {
    add_lines("python.displaywindows yes\npython.sharectx yes\npython.vsync no\n"
              "python.viewport dynamic/demo/demo_screen window 100 40 0 0 1 1\n");
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(screen().viewer, nullptr);
    ASSERT_EQ(viewer().window_count(), 1u);
    auto const [draws, pictures] = draws_over_two_seconds();
    EXPECT_GE(draws, 50);
    expect_clean_logs();
}

} // namespace
