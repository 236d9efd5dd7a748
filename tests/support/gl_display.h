// The rule of every GL test: it never skips; without a display, or with one whose window cannot be made, it fails.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace test_support {

inline bool display_set() {
    char const *const display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// Why GLFW could not give the window or context of `what`, for the failure message; clears GLFW's last error.
inline std::string glfw_failure(std::string const &what) {
    char const *description = nullptr;
    int const code = glfwGetError(&description);
    char const *const display = std::getenv("DISPLAY");
    std::string text = what + " on display \"" + (display != nullptr ? display : "") + "\": ";
    if (code == GLFW_NO_ERROR) {
        return text + "GLFW reported no error";
    }
    return text + (description != nullptr ? description : "no description") + " (GLFW error " + std::to_string(code) +
           ")";
}

} // namespace test_support

// First in a GL test's set-up or body: without a display the test fails (scripts/test provides one).
#define ZQ_REQUIRE_DISPLAY()                                                                                           \
    do {                                                                                                               \
        if (!::test_support::display_set()) {                                                                          \
            GTEST_FAIL() << "no display set: GL tests need an X server (scripts/test starts one)";                     \
        }                                                                                                              \
    } while (false)
