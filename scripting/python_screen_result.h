// store_screen_result: a screen script's returned picture stored in its render target.
#pragma once

#include <cstddef>
#include <cstdint>

struct python_rt;

// Stores the first width * height RGB pixels of a result of size bytes (converted to RGBA with
// alpha 255 for GLES) with their formats, size and a new stamp, and frees the old picture. False,
// the target untouched, when a size is not positive or the result is shorter than the picture.
bool store_screen_result(python_rt &target, std::int64_t width, std::int64_t height, bool gles,
                         std::uint8_t const *result, std::size_t size);
