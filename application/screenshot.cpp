// Screenshots: framebuffer read-back, the detached PNG writer threads and the wait for them.
#include "application/screenshot.h"

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <glad/gl.h>
#include <png.h>

#include "core/logs.h"
#include "core/settings.h"
#include "platform/counter.h"

namespace {

// How many writers are running; shut-down waits on it.
struct writer_count {
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
};

// Never destroyed: a detached writer may still end while the static objects are torn down.
writer_count &writers() {
    static auto *count = new writer_count;
    return *count;
}

void writer_started() {
    auto &count = writers();
    std::lock_guard guard(count.lock);
    ++count.running;
}

void writer_ended() {
    auto &count = writers();
    {
        std::lock_guard guard(count.lock);
        --count.running;
    }
    count.idle.notify_all();
}

// Counts a writer as running from before its thread starts until it is destroyed.
class running_writer {
public:
    running_writer() { writer_started(); }
    ~running_writer() {
        if (counted_) {
            writer_ended();
        }
    }
    running_writer(running_writer &&other) noexcept : counted_(other.counted_) { other.counted_ = false; }
    running_writer(running_writer const &) = delete;
    running_writer &operator=(running_writer const &) = delete;
    running_writer &operator=(running_writer &&) = delete;

private:
    bool counted_ = true;
};

// Local calendar time as "%Y-%m-%d_%H-%M-%S".
std::string time_text() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::size_t length = std::strftime(text, sizeof(text), "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(text, length);
}

// An empty directory means the working directory, never the file-system root.
std::string screenshot_path() {
    std::string name = time_text() + "_" + std::to_string(static_cast<std::uint64_t>(platform_counter_value())) + ".png";
    std::string const &directory = global_settings().screenshotsdir;
    return directory.empty() ? name : directory + "/" + name;
}

} // namespace

void write_screenshot(screenshot_pixels pixels, int width, int height) {
    bool const rgba = global_settings().gfx_usegles;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

    int const channels = rgba ? 4 : 3;
    if (rgba) {
        // The framebuffer's alpha is meaningless in a picture: the file is fully opaque.
        std::size_t const count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        for (std::size_t pixel = 0; pixel < count; ++pixel) {
            pixels[pixel * 4 + 3] = 255;
        }
    }
    // Negative: the buffer's first row is the picture's bottom row.
    png_int_32 const stride = -(width * channels);

    std::string const path = screenshot_path();
    if (png_image_write_to_file(&image, path.c_str(), 0, pixels.get(), stride, nullptr) == 1) {
        write_log_str("saved " + path, log_types::generic);
    } else {
        write_log_str("failed to save " + path, log_types::generic);
    }
    png_image_free(&image);
}

void capture_screenshot() {
    auto const &settings = global_settings();
    int const width = settings.framebuffer_width > 0 ? settings.framebuffer_width : 0;
    int const height = settings.framebuffer_height > 0 ? settings.framebuffer_height : 0;

    // Four bytes a pixel whatever the format, so the writer can never read past the end.
    auto pixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glReadPixels(0, 0, width, height, settings.gfx_usegles ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, pixels.get());

    try {
        std::thread writer([buffer = std::move(pixels), width, height, running = running_writer()]() mutable {
            write_screenshot(std::move(buffer), width, height);
        });
        writer.detach();
    } catch (std::system_error const &error) {
        // The lambda, with the buffer and the running count, is gone already.
        write_log_str(std::string("failed to save screenshot: ") + error.what(), log_types::generic);
    }
}

bool wait_for_screenshot_writers(std::chrono::milliseconds limit) {
    auto &count = writers();
    std::unique_lock guard(count.lock);
    return count.idle.wait_for(guard, limit, [&count] { return count.running == 0; });
}
