// Fuzz target of the stored screen picture: two int32 sizes, a GLES byte and the script's result bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_environment.h"
#include "scripting/python_screen_result.h"
#include "scripting/python_value_set.h"

namespace {

using fuzz_support::require;

bool const prepared = fuzz_support::enter_empty_directory();

std::int32_t read_int32(std::uint8_t const *data) {
    std::int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    (void)prepared;
    if (size < 9) {
        return 0;
    }
    auto const width = read_int32(data);
    auto const height = read_int32(data + 4);
    bool const gles = (data[8] & 1) != 0;
    // a copy of exactly the result, so that reading past it is a heap overflow the sanitizer reports
    std::vector<std::uint8_t> const result(data + 9, data + size);
    python_rt target;
    target.pixels = {1, 2, 3};
    bool const stored = store_screen_result(target, width, height, gles, result.data(), result.size());
    if (!stored) {
        require(target.pixels == std::vector<std::uint8_t>{1, 2, 3} && target.width == 0 && target.stamp == 0);
        return 0;
    }
    auto const pixel_count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    require(width > 0 && height > 0 && pixel_count * 3 <= result.size());
    require(target.pixels.size() == pixel_count * (gles ? 4 : 3));
    require(target.width == width && target.height == height && target.stamp > 0);
    for (std::size_t i = 0; i < pixel_count; ++i) {
        auto const *const stored_pixel = &target.pixels[i * (gles ? 4 : 3)];
        require(std::memcmp(stored_pixel, &result[i * 3], 3) == 0);
        require(!gles || stored_pixel[3] == 255);
    }
    return 0;
}
