// Shared pieces of the screenshot GL tests: a hidden GLFW window, a PNG decoder and the log lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <png.h>

#include "core/logs.h"
#include "tests/support/gl_display.h"

namespace screenshot_test {

// The context a test asks for.
struct context_request {
    bool gles = false; // GLES through EGL, otherwise desktop GL with a core profile
    int major = 3;
    int minor = 3;
};

// A hidden window whose context is current for the object's lifetime; null window when none could be made,
// with GLFW's reason in failure().
class hidden_window {
public:
    hidden_window(int width, int height, context_request request) {
        if (glfwInit() == GLFW_FALSE) {
            failure_ = test_support::glfw_failure("glfwInit");
            return;
        }
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, request.major);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, request.minor);
        if (request.gles) {
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
            glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
        } else {
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        }
        window_ = glfwCreateWindow(width, height, "screenshot test", nullptr, nullptr);
        if (window_ == nullptr) {
            failure_ = test_support::glfw_failure("a hidden " + std::to_string(width) + " x " + std::to_string(height) +
                                                  " window");
            return;
        }
        glfwMakeContextCurrent(window_);
    }
    ~hidden_window() {
        if (window_ != nullptr) {
            glfwDestroyWindow(window_);
        }
        glfwTerminate();
    }
    hidden_window(hidden_window const &) = delete;
    hidden_window &operator=(hidden_window const &) = delete;

    GLFWwindow *get() const { return window_; }
    std::string const &failure() const { return failure_; }

private:
    GLFWwindow *window_ = nullptr;
    std::string failure_;
};

// A PNG file read back through libpng: its own format and the pixels converted to `format`, top row first.
struct decoded_png {
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t file_format = 0;
    std::vector<std::uint8_t> pixels;
};

inline decoded_png decode_png(std::filesystem::path const &file, std::uint32_t format) {
    decoded_png result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file.c_str()) == 0) {
        return result;
    }
    result.file_format = image.format;
    image.format = format;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    result.width = image.width;
    result.height = image.height;
    result.ok = png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return result;
}

// Program-log lines that mention saving, in order.
inline std::vector<std::string> save_lines() {
    std::vector<std::string> lines;
    for (auto const &line : log_recent_lines()) {
        if (line.find("save") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace screenshot_test
