// Screenshots from a desktop GL 3.3 core context: picture orientation, file names and failures.
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include <glad/gl.h>

#include "application/screenshot.h"
#include "core/logs.h"
#include "core/settings.h"
#include "screenshot_gl_support.h"
#include "tests/core/test_support.h"

namespace {

namespace fs = std::filesystem;
using screenshot_test::decode_png;
using screenshot_test::hidden_window;
using screenshot_test::save_lines;

// At 3 bytes per pixel a row takes 1001 * 3 = 3003 bytes. With GL's default pack alignment of 4 it
// would be padded to 3004, and the picture would shear by one byte per row.
constexpr int frame_width = 1001; // odd, so RGB rows are not a multiple of 4 bytes
constexpr int frame_height = 64;

// Used with regex_match, which must match the whole string, so the cases strip the log text and
// the directory first. The last number may have one digit or more.
std::regex const file_name_form(R"(\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}_\d+\.png)");

// A case gets its own hidden window, context and scratch directory. It draws a known picture,
// captures it, waits for the writer and then judges the result by the log lines and the files on
// disk.
class screenshot_gl : public testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_DISPLAY();
        window_ = std::make_unique<hidden_window>(frame_width, frame_height, screenshot_test::context_request{});
        ASSERT_NE(window_->get(), nullptr) << window_->failure() << " (GL 3.3 core)";
        // The GL entry points are null until this succeeds, so it has to come before the first gl
        // call. A result of 0 means the load failed.
        ASSERT_NE(gladLoadGL(glfwGetProcAddress), 0);
        // As the renderers set it at start-up: rows tightly packed.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);

        // the checks read the recent log lines: only this case's
        global_log_sink().start_over();
        auto &settings = global_settings();
        settings.debuglog = 0; // keep log files out of the test's directory
        settings.gfx_usegles = false;
        // The framebuffer is measured in pixels and can differ from the window size on a scaled
        // display. The expected picture is worked out from the constants, so a different size ends
        // the case here.
        glfwGetFramebufferSize(window_->get(), &settings.framebuffer_width, &settings.framebuffer_height);
        ASSERT_EQ(settings.framebuffer_width, frame_width);
        ASSERT_EQ(settings.framebuffer_height, frame_height);
    }

    void TearDown() override {
        // The writers must be done before the settings are put back and before the scratch
        // directory goes away with the fixture. gtest runs TearDown after a failed ASSERT as well,
        // so a case that stopped halfway is covered.
        EXPECT_TRUE(wait_for_screenshot_writers());
        global_settings() = saved_settings;
    }

    // Initialised when the fixture is constructed, before SetUp changes the global settings.
    sim_settings const saved_settings = global_settings();

    // Top half red, bottom half blue.
    static void draw_red_over_blue() {
        glClearColor(0.0F, 0.0F, 1.0F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so y = 32 with height 32 selects rows 32 to 63, the
        // upper half. Clears obey the scissor box, which keeps the blue below.
        glScissor(0, frame_height / 2, frame_width, frame_height / 2);
        glClearColor(1.0F, 0.0F, 0.0F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left enabled, the scissor box would also cut down the blue clear of a later call.
        glDisable(GL_SCISSOR_TEST);
        glFinish();
    }

    // Captures once and waits for the writer.
    static void capture_and_wait() {
        capture_screenshot();
        // A failed ASSERT leaves only this helper; the calling case carries on with its own
        // checks.
        ASSERT_TRUE(wait_for_screenshot_writers());
    }

    std::unique_ptr<hidden_window> window_;
    test_support::scratch_directory scratch_;
};

TEST_F(screenshot_gl, frame_is_written_upright_and_unskewed_as_rgb) {
    fs::path const directory = scratch_.path() / "shots";
    fs::create_directory(directory);
    global_settings().screenshotsdir = directory.string();

    draw_red_over_blue();
    capture_and_wait();

    auto const lines = save_lines();
    ASSERT_EQ(lines.size(), 1U);
    std::string const prefix = "saved " + directory.string() + "/";
    // rfind with position 0 can match only at the start, which makes it a test for a leading
    // prefix.
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0U) << lines[0];
    std::string const name = lines[0].substr(prefix.size());
    EXPECT_TRUE(std::regex_match(name, file_name_form)) << name;

    auto const png = decode_png(directory / name, PNG_FORMAT_RGB);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.file_format, static_cast<std::uint32_t>(PNG_FORMAT_RGB));
    ASSERT_EQ(png.width, static_cast<std::uint32_t>(frame_width));
    ASSERT_EQ(png.height, static_cast<std::uint32_t>(frame_height));
    int wrong = 0;
    for (int y = 0; y < frame_height; ++y) {
        // Row 0 of the decoded picture is the top one, while GL reads back from the bottom row up.
        // An unflipped capture would therefore get all 1001 * 64 = 64064 pixels wrong.
        bool const top = y < frame_height / 2;
        for (int x = 0; x < frame_width; ++x) {
            // Three bytes per pixel without row padding: x = 1, y = 2 starts at byte (2 * 1001 +
            // 1) * 3 = 6009.
            auto const *pixel = &png.pixels[(static_cast<std::size_t>(y) * frame_width + x) * 3];
            bool const red = pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
            bool const blue = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255;
            // Counting the misses gives one failure message at the end instead of thousands.
            if (top ? !red : !blue) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(screenshot_gl, two_captures_in_one_second_get_different_names) {
    global_settings().screenshotsdir = scratch_.path().string();
    draw_red_over_blue();
    // Both captures are made before any waiting, so the second is not held back until the first
    // file is written.
    capture_screenshot();
    capture_screenshot();
    ASSERT_TRUE(wait_for_screenshot_writers());

    auto const lines = save_lines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_NE(lines[0], lines[1]);
    for (auto const &line : lines) {
        ASSERT_EQ(line.rfind("saved ", 0), 0U) << line;
        // The text before the path is 6 characters long, so substr(6) leaves the path alone.
        EXPECT_TRUE(fs::exists(line.substr(6))) << line;
    }
}

TEST_F(screenshot_gl, unwritable_directory_only_logs_the_failure) {
    // A regular file cannot have children, so the second row's directory could not even be
    // created.
    scratch_.write("plain_file", "x");
    struct case_row {
        char const *label;
        fs::path directory;
    };
    case_row const rows[] = {
        {"missing directory", scratch_.path() / "missing"},
        {"below a regular file", scratch_.path() / "plain_file" / "shots"},
    };
    draw_red_over_blue();
    for (auto const &row : rows) {
        SCOPED_TRACE(row.label);
        global_settings().screenshotsdir = row.directory.string();
        // The log keeps growing over the rows, so the check is for exactly one more line: 0 to 1
        // in the first row, 1 to 2 in the second.
        auto const before = save_lines().size();
        capture_and_wait();

        auto const lines = save_lines();
        ASSERT_EQ(lines.size(), before + 1);
        std::string const prefix = "failed to save " + row.directory.string() + "/";
        EXPECT_EQ(lines.back().rfind(prefix, 0), 0U) << lines.back();
        EXPECT_TRUE(std::regex_match(lines.back().substr(prefix.size()), file_name_form)) << lines.back();
        EXPECT_FALSE(fs::exists(row.directory)); // never created
    }
    // Searches the whole scratch tree, so a picture put somewhere other than the requested
    // directory is found too.
    for (auto const &entry : fs::recursive_directory_iterator(scratch_.path())) {
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
    }
}

TEST_F(screenshot_gl, empty_directory_writes_into_the_working_directory) {
    // The relative file name resolves against this directory, so the write has to finish while the
    // object lives. It is destroyed at the end of the case body, before the fixture removes the
    // scratch directory.
    test_support::working_directory inside(scratch_.path());
    global_settings().screenshotsdir.clear();
    draw_red_over_blue();
    capture_and_wait();

    auto const lines = save_lines();
    ASSERT_EQ(lines.size(), 1U);
    ASSERT_EQ(lines[0].rfind("saved ", 0), 0U) << lines[0];
    std::string const name = lines[0].substr(6);
    // The form has no slash in it, so the logged name must be bare, without a leading "/" or "./".
    EXPECT_TRUE(std::regex_match(name, file_name_form)) << name;
    EXPECT_TRUE(fs::exists(scratch_.path() / name));
}

} // namespace
