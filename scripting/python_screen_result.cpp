// store_screen_result: the checks and the copy of a returned picture.
#include "scripting/python_screen_result.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include <glad/gl.h>

#include "core/timer.h"
#include "scripting/python_value_set.h"

bool store_screen_result(python_rt &target, std::int64_t width, std::int64_t height, bool gles,
                         std::uint8_t const *result, std::size_t size) {
    constexpr std::int64_t int_limit = std::numeric_limits<int>::max();
    if (width <= 0 || height <= 0 || width > int_limit || height > int_limit) {
        return false;
    }
    // both below 2^31: the product and three times it fit in 64 bits
    auto const pixel_count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (result == nullptr || pixel_count * 3 > size) {
        return false;
    }
    std::lock_guard lock(target.lock);
    auto &pixels = target.pixels;
    if (gles) {
        pixels.resize(pixel_count * 4);
        for (std::uint64_t i = 0; i < pixel_count; ++i) {
            pixels[i * 4] = result[i * 3];
            pixels[i * 4 + 1] = result[i * 3 + 1];
            pixels[i * 4 + 2] = result[i * 3 + 2];
            pixels[i * 4 + 3] = 255;
        }
        target.internal_format = GL_SRGB8_ALPHA8;
        target.format = GL_RGBA;
    } else {
        // the buffer is reused: a new picture of the same size allocates nothing
        pixels.assign(result, result + pixel_count * 3);
        target.internal_format = GL_SRGB8;
        target.format = GL_RGB;
    }
    target.width = static_cast<int>(width);
    target.height = static_cast<int>(height);
    // strictly later, so a viewer never mistakes a new picture for the one it copied
    target.stamp = std::max(interval_timer::now(), target.stamp + 1);
    return true;
}
