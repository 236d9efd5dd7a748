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
#include "tests/support/gl_window.h"

namespace screenshot_test {

// The context a test asks for.
struct context_request {
    bool gles = false; // GLES through EGL, otherwise desktop GL with a core profile
    int major = 3;
    int minor = 3;
};

// The shared hidden window, its context current for the object's lifetime; null window, with GLFW's reason in
// failure(), when none could be made.
class hidden_window : public test_support::gl_window {
public:
    hidden_window(int width, int height, context_request request)
        : gl_window({.gles = request.gles, .major = request.major, .minor = request.minor, .width = width, .height = height}) {}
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
