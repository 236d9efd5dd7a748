// Window services on a real GLFW display: extra windows, the window list and the quit request.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app_test_support.h"
#include "tests/support/gl_display.h"

namespace {

// Runs the window calls of a local sim_application against real GLFW windows, with fake modes in
// place of the program's own. Windows made by a case are collected in a list, and the tear-down
// destroys them before it ends GLFW. The quit cases enter a mode first, because the mode decides
// whether an unforced quit reaches the window.
class window_services : public ::testing::Test {
protected:
    void SetUp() override {
        ZQ_REQUIRE_DISPLAY();
        ASSERT_EQ(glfwInit(), GLFW_TRUE) << test_support::glfw_failure("glfwInit");
        application.set_mode_factory(modes.factory());
    }
    void TearDown() override {
        // GoogleTest runs this even after a fatal failure in SetUp; the list is then empty, and
        // glfwTerminate may be called without a successful glfwInit.
        for (auto *window : made) {
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }

    // A hidden window that the test destroys itself.
    GLFWwindow *keep_window() {
        // Index -1 asks for a new window, while 0 and up look one up in the list.
        auto *window = application.get_window(-1, false, 64, 48, nullptr, true, true);
        if (window != nullptr) {
            made.push_back(window);
        }
        return window;
    }

    // Members are destroyed in reverse order: the application goes before the factory object that
    // its mode factory points to.
    app_test::logged_scratch scratch;
    app_test::fake_mode_factory modes;
    sim_application application;
    std::vector<GLFWwindow *> made;
};

TEST_F(window_services, kept_windows_join_the_list_and_indices_past_it_give_null) {
    auto *first = keep_window();
    auto *second = keep_window();
    ASSERT_NE(first, nullptr) << test_support::glfw_failure("a hidden window");
    ASSERT_NE(second, nullptr) << test_support::glfw_failure("a hidden window");
    EXPECT_EQ(application.windows(), (std::vector<GLFWwindow *>{first, second}));
    EXPECT_EQ(application.get_window(0), first);
    EXPECT_EQ(application.get_window(1), second);
    EXPECT_EQ(application.get_window(5), nullptr);

    int width = 0;
    int height = 0;
    glfwGetWindowSize(second, &width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(glfwGetWindowAttrib(second, GLFW_VISIBLE), GLFW_FALSE);
}

TEST_F(window_services, an_unkept_window_stays_out_of_the_list) {
    keep_window();
    auto *loose = application.get_window(-1, false, 32, 32, nullptr, false, false);
    ASSERT_NE(loose, nullptr) << test_support::glfw_failure("a hidden window");
    // Added by hand, since this window did not come through keep_window and would miss the
    // tear-down.
    made.push_back(loose);
    EXPECT_EQ(application.windows().size(), 1u);
}

TEST_F(window_services, quit_outside_the_command_mode_closes_window_0) {
    auto *window = keep_window();
    ASSERT_NE(window, nullptr) << test_support::glfw_failure("a hidden window");
    application.enter_mode(mode_index::launcher);
    // The fake factory gives the command role to index 2 only; without that role an unforced quit
    // sets the close flag at once.
    application.request_quit(false);
    EXPECT_EQ(glfwWindowShouldClose(window), GLFW_TRUE);
}

TEST_F(window_services, quit_in_the_command_mode_keeps_the_window_open_until_forced) {
    auto *window = keep_window();
    ASSERT_NE(window, nullptr) << test_support::glfw_failure("a hidden window");
    application.enter_mode(mode_index::driver);
    application.request_quit(false);
    EXPECT_EQ(glfwWindowShouldClose(window), GLFW_FALSE);
    // Forcing sets the flag even in the command mode. The window itself still exists, so the
    // tear-down can destroy it.
    application.request_quit(true);
    EXPECT_EQ(glfwWindowShouldClose(window), GLFW_TRUE);
}

} // namespace
