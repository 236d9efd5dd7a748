// The screen viewer windows: touch points, the transform, which entries open a window, and a real window's picture.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_access.hpp>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "scripting/python_screen_result.h"
#include "scripting/python_screen_viewer.h"
#include "scripting/python_value_set.h"
#include "tests/scripting/python_queue_support.h"
#include "tests/support/gl_window.h"
// Last: it brings Xlib's macros.
#include "tests/scripting/x_window_probe.h"

namespace {

using test_support::near_colour;
using test_support::x_pixel;

// Checks python_screen_viewer from its arithmetic up to a real window. The first two tests call
// viewer_touch_point and viewer_transform as plain functions and open no window. The fixtures then
// steer the viewer's constructor through global_settings().python_viewport, first with entries
// that must open nothing, then with one that opens a 100 x 40 window. In the last test a picture
// goes in through store_screen_result on the shared python_rt and is read back as X pixels, while
// clicks sent through the X server come back in the shared touch list.
TEST(screen_viewer, touch_points_map_the_click_to_the_pixel_under_it) {
    struct row {
        glm::ivec2 cursor;
        glm::ivec2 window;
        glm::vec2 offset;
        glm::vec2 scale;
        glm::vec2 point;
    };
    // The point is (s + offset) / scale, with s counted from the left and t from the bottom. In
    // the second row (50, 10) gives s = 0.5 and t = 1 - 10 / 40 = 0.75, so x = (0.5 + 0.5) / 2 =
    // 0.5 and y = (0.75 + 0.25) / 0.5 = 2. The result is not clamped to 0..1.
    for (auto const &[cursor, window, offset, scale, point] :
         {row{{0, 0}, {100, 40}, {0.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}},
          row{{50, 10}, {100, 40}, {0.5f, 0.25f}, {2.f, 0.5f}, {0.5f, 2.f}},
          row{{100, 40}, {100, 40}, {0.f, 0.f}, {1.f, 1.f}, {1.f, 0.f}}}) {
        auto const touch = viewer_touch_point(cursor, window, offset, scale);
        ASSERT_TRUE(touch.has_value());
        EXPECT_FLOAT_EQ(touch->x, point.x);
        EXPECT_FLOAT_EQ(touch->y, point.y);
    }
    // no area, or a scale that would divide by zero: no point
    EXPECT_FALSE(viewer_touch_point({0, 0}, {0, 40}, {0.f, 0.f}, {1.f, 1.f}).has_value());
    EXPECT_FALSE(viewer_touch_point({0, 0}, {100, 0}, {0.f, 0.f}, {1.f, 1.f}).has_value());
    EXPECT_FALSE(viewer_touch_point({0, 0}, {100, 40}, {0.f, 0.f}, {0.f, 1.f}).has_value());
}

TEST(screen_viewer, the_transform_maps_window_corners_to_the_shown_part) {
    // The diagonal holds 1 / scale (1 / 2 and 1 / 0.5), the third column offset / scale (0.5 / 2
    // and 0.25 / 0.5).
    auto const m = viewer_transform({0.5f, 0.25f}, {2.f, 0.5f});
    EXPECT_EQ(glm::column(m, 0), glm::vec4(0.5f, 0.f, 0.f, 0.f));
    EXPECT_EQ(glm::column(m, 1), glm::vec4(0.f, 2.f, 0.f, 0.f));
    EXPECT_EQ(glm::column(m, 2), glm::vec4(0.25f, 0.5f, 1.f, 0.f));
    EXPECT_EQ(glm::column(m, 3), glm::vec4(0.f, 0.f, 0.f, 1.f));
    // the click mapping and the drawing agree: the top-left corner (s, t) = (0, 1)
    auto const touch = viewer_touch_point({0, 0}, {100, 40}, {0.5f, 0.25f}, {2.f, 0.5f});
    // The 1 in the third component brings in the offset column; with 0 there the offset would be
    // lost. Here x = 0 + 0.25 and y = 2 + 0.5.
    auto const drawn = m * glm::vec4(0.f, 1.f, 1.f, 0.f);
    EXPECT_FLOAT_EQ(touch->x, drawn.x);
    EXPECT_FLOAT_EQ(touch->y, drawn.y);
}

// The settings are global, so what a test writes there would reach later tests unless TearDown put
// the copy back.
class screen_viewer_entries : public ::testing::Test {
protected:
    void TearDown() override { global_settings() = saved; }
    // Initialised while the fixture is built, so the copy is taken before the test body changes
    // the settings.
    sim_settings saved = global_settings();
    test_support::shared_log log;
};

TEST_F(screen_viewer_entries, entries_that_cannot_open_a_window_open_none) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Four reasons to open nothing: another screen's name, an unknown monitor, a zero scale and a
    // NaN scale. NaN compares unequal to zero, so it needs more than a test for zero. The last two
    // share one message, hence the count of 2 below.
    global_settings().python_viewport = {
        {"other-screen", "window", 100, 40, {0.f, 0.f}, {1.f, 1.f}},
        {"screen", "NoSuchMonitor:0,0", 100, 40, {0.f, 0.f}, {1.f, 1.f}},
        {"screen", "window", 100, 40, {0.f, 0.f}, {0.f, 1.f}},
        {"screen", "window", 100, 40, {0.f, 0.f}, {1.f, nan}},
    };
    python_screen_viewer viewer(std::make_shared<python_rt>(), std::make_shared<python_screen_viewer::touch_list>(),
                                "screen");
    EXPECT_EQ(viewer.window_count(), 0u);
    EXPECT_FALSE(viewer.has_thread());
    EXPECT_EQ(log.count("Python Screen: monitor \"NoSuchMonitor:0,0\" not found"), 1u);
    EXPECT_EQ(log.count("Python Screen: bad viewport scale for \"screen\""), 2u);
}

class screen_viewer_gl : public test_support::gl_test {
protected:
    void SetUp() override {
        gl_test::SetUp();
        // The test runs inside the scratch directory, so the shaders are copied there under the
        // same relative path, before a viewer is built.
        for (auto const *name : {"texturewindow.vert", "texturewindow.frag"}) {
            scratch.write(std::string("shaders/") + name,
                          test_support::read_file(std::filesystem::path(ZQ_SOURCE_DIR) / "shaders" / name));
        }
        clear_file_resolver_cache();
        auto &settings = global_settings();
        // No offset and a unit scale, so the whole picture fills the window and a click gives its
        // plain window fraction.
        settings.python_viewport = {{"screen", "window", 100, 40, {0.f, 0.f}, {1.f, 1.f}}};
        settings.python_mipmaps = false;
        settings.python_vsync = false;
        settings.python_sharectx = false;
        // as the main window asks for it: the viewer writes sRGB
        glfwWindowHint(GLFW_SRGB_CAPABLE, GLFW_TRUE);
    }

    static std::string describe(GLFWwindow *window) {
        std::string text;
        // The centres of the window's four quarters, the same points the picture test waits on;
        // the text explains a failed wait.
        for (auto const &[x, y] : {std::pair{25, 30}, std::pair{75, 30}, std::pair{25, 10}, std::pair{75, 10}}) {
            auto const pixel = x_pixel(window, x, y);
            text += "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(pixel.x) + " " +
                    std::to_string(pixel.y) + " " + std::to_string(pixel.z) + "; ";
        }
        return text;
    }
    void click(GLFWwindow *window, int x, int y) {
        // The helper ends with XSync, so the server has handled the move, press and release before
        // GLFW polls for them.
        test_support::send_left_click(window, x, y, time);
        glfwPollEvents();
    }

    test_support::scratch_directory scratch;
    // Must stay below scratch: members are initialised in order of declaration, and this one needs
    // the scratch path.
    test_support::working_directory directory{scratch.path()};
    // Passed by reference and raised by 100 for the move, the press and the release. The first
    // click is stamped 1100, 1200 and 1300, and time stamps keep rising over later clicks.
    long time = 1000;
};

TEST_F(screen_viewer_gl, a_window_shows_the_latest_picture_and_records_clicks) {
    auto target = std::make_shared<python_rt>();
    auto touches = std::make_shared<python_screen_viewer::touch_list>();
    auto viewer = std::make_unique<python_screen_viewer>(target, touches, "screen");
    ASSERT_EQ(viewer->window_count(), 1u);
    ASSERT_TRUE(viewer->has_thread());
    GLFWwindow *const shown = viewer->window(0);
    int width = 0;
    int height = 0;
    glfwGetWindowSize(shown, &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 40);
    EXPECT_EQ(viewer->draw_count(0), 0); // nothing to show yet

    // 6 x 4 in four 3 x 2 quarters, rows bottom-up; 18 bytes a row, so the unpack alignment matters
    glm::ivec3 const bottom_left(200, 40, 40), bottom_right(40, 200, 40), top_left(40, 40, 200), top_right(230, 230, 30);
    // With OpenGL's default unpack alignment of 4 an 18-byte row would be read as 20 bytes, and
    // the colours would shift from the second row on.
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            auto const colour = y < 2 ? (x < 3 ? bottom_left : bottom_right) : (x < 3 ? top_left : top_right);
            for (int c = 0; c < 3; ++c) {
                rgb.push_back(static_cast<std::uint8_t>(colour[c]));
            }
        }
    }
    ASSERT_TRUE(store_screen_result(*target, 6, 4, false, rgb.data(), rgb.size()));
    // The picture may reach the window some time after the store call returns, so the pixels are
    // read repeatedly until all four quarters match.
    ASSERT_TRUE(test_support::wait_until([&] {
        // at the texels' centres, where linear filtering gives the texel itself
        return near_colour(x_pixel(shown, 25, 30), bottom_left) && near_colour(x_pixel(shown, 75, 30), bottom_right) &&
               near_colour(x_pixel(shown, 25, 10), top_left) && near_colour(x_pixel(shown, 75, 10), top_right);
    })) << describe(shown);
    EXPECT_EQ(viewer->draw_count(0), 1); // drawn again only for a new picture

    click(shown, 0, 0);
    ASSERT_EQ(touches->size(), 1u);
    EXPECT_FLOAT_EQ((*touches)[0].x, 0.f);
    EXPECT_FLOAT_EQ((*touches)[0].y, 1.f);
    // s = 50 / 100 and t = 1 - 30 / 40, so a click in the lower part of the window gives a small
    // y.
    click(shown, 50, 30);
    ASSERT_EQ(touches->size(), 2u);
    EXPECT_FLOAT_EQ((*touches)[1].x, 0.5f);
    EXPECT_FLOAT_EQ((*touches)[1].y, 0.25f);

    // After the viewer is gone the fixture's own window must hold the current context, and a count
    // of 1 means that only the test still owns the python_rt.
    viewer.reset();
    EXPECT_EQ(glfwGetCurrentContext(), window->get());
    EXPECT_EQ(target.use_count(), 1);
}

} // namespace
