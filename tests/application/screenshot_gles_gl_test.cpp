// Screenshots from a GLES 3.0 context through EGL: RGBA read-back written fully opaque.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <glad/gl.h> // the merged loader also holds gladLoadGLES2

#include "application/screenshot.h"
#include "core/logs.h"
#include "core/settings.h"
#include "screenshot_gl_support.h"
#include "tests/core/test_support.h"

namespace {

namespace fs = std::filesystem;

// Four bytes per pixel make a row 33 * 4 = 132 bytes, a multiple of 4 even at an odd width, so row
// padding plays no part here.
constexpr int frame_width = 33;
constexpr int frame_height = 16;

TEST(screenshot_gles, rgba_frame_is_written_upright_with_alpha_255) {
    ZQ_REQUIRE_DISPLAY();
    // the settings as found, for the cases that run after this one in the process
    struct settings_restore {
        // Copied when the object is made, before the first change below. Being the first local, it
        // is destroyed last, after the scratch directory and the window, and also when an ASSERT
        // returns early.
        sim_settings const saved = global_settings();
        ~settings_restore() { global_settings() = saved; }
    } const restore;
    screenshot_test::hidden_window window(frame_width, frame_height, {.gles = true, .major = 3, .minor = 0});
    ASSERT_NE(window.get(), nullptr) << window.failure() << " (GLES 3.0 through EGL)";
    // Fills the GLES entry points, so it must precede the first gl call; 0 means failure.
    ASSERT_NE(gladLoadGLES2(glfwGetProcAddress), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    test_support::scratch_directory scratch;
    global_log_sink().start_over(); // the checks read the recent log lines: only this case's
    auto &settings = global_settings();
    settings.debuglog = 0;
    settings.gfx_usegles = true;
    settings.screenshotsdir = scratch.path().string();
    glfwGetFramebufferSize(window.get(), &settings.framebuffer_width, &settings.framebuffer_height);
    ASSERT_EQ(settings.framebuffer_width, frame_width);
    ASSERT_EQ(settings.framebuffer_height, frame_height);

    // Transparent on purpose: the file must be opaque whatever the framebuffer's alpha holds.
    glClearColor(0.0F, 1.0F, 0.0F, 0.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The upper half in GL's bottom-up rows, 8 to 15, turns magenta; rows 0 to 7 stay green.
    glScissor(0, frame_height / 2, frame_width, frame_height / 2);
    glClearColor(1.0F, 0.0F, 1.0F, 0.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glFinish();

    capture_screenshot();
    ASSERT_TRUE(wait_for_screenshot_writers());

    auto const lines = screenshot_test::save_lines();
    ASSERT_EQ(lines.size(), 1U);
    // The reference names the global settings themselves, so this is the very directory the
    // capture was given.
    std::string const prefix = "saved " + settings.screenshotsdir + "/";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0U) << lines[0];

    auto const png = screenshot_test::decode_png(fs::path(lines[0].substr(6)), PNG_FORMAT_RGBA);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.file_format, static_cast<std::uint32_t>(PNG_FORMAT_RGBA));
    ASSERT_EQ(png.width, static_cast<std::uint32_t>(frame_width));
    ASSERT_EQ(png.height, static_cast<std::uint32_t>(frame_height));
    int wrong = 0;
    for (int y = 0; y < frame_height; ++y) {
        bool const top = y < frame_height / 2;
        for (int x = 0; x < frame_width; ++x) {
            // Four bytes per pixel: x = 1, y = 2 starts at byte (2 * 33 + 1) * 4 = 268.
            auto const *pixel = &png.pixels[(static_cast<std::size_t>(y) * frame_width + x) * 4];
            // Rows 0 to 7 of the file expect 255, 0, 255, 255 and rows 8 to 15 expect 0, 255, 0,
            // 255. The two colours differ in all three channels, so a flipped picture fails
            // throughout.
            std::uint8_t const expected[4] = {
                static_cast<std::uint8_t>(top ? 255 : 0), static_cast<std::uint8_t>(top ? 0 : 255),
                static_cast<std::uint8_t>(top ? 255 : 0), 255};
            // Alpha is compared as well. Copying the framebuffer's alpha of 0 would make all 33 *
            // 16 = 528 pixels wrong.
            if (!std::equal(expected, expected + 4, pixel)) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
