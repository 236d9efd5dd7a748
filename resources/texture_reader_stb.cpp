// BMP and JPEG reader through stb_image, built here once with only those two decoders.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <cstring>
#include <limits>

#include "core/logs.h"
#include "resources/texture_reader_common.h"
#include "resources/texture_readers.h"

// Loads the rest of the source into memory, has stb_image decode it to four bytes per pixel, and
// copies the result into data. Files longer than an int can count are refused first, because
// stb_image takes the length as an int.
bool read_stb_image(texture_byte_source &source, std::string const &name, int, texture_data &data) {
    using namespace texture_reading;
    reset(data);
    auto const file = read_rest(source);
    if (file.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return fail_malformed(name, data);
    }
    auto const length = static_cast<int>(file.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The info call reads only the header, so an oversized picture is refused before it is
    // decoded. When the header can't be parsed, control falls through and the load below supplies
    // the failure reason.
    if (stbi_info_from_memory(file.data(), length, &width, &height, &channels) != 0 &&
        (width > max_decoded_side || height > max_decoded_side)) {
        return fail_malformed(name, data);
    }
    // The flip switch is process-wide: set it before every decode.
    stbi_set_flip_vertically_on_load(1);
    // channels receives the file's own count, not the 4 requested: a 24-bit picture yields 3, so
    // its RGBA pixels are recorded with rgb components.
    auto *decoded = stbi_load_from_memory(file.data(), length, &width, &height, &channels, 4);
    if (decoded == nullptr) {
        auto const *reason = stbi_failure_reason();
        report_error(reason != nullptr ? reason : "", log_types::generic);
        return fail_quietly(data);
    }
    data.pixels.assign(decoded, decoded + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(decoded);
    data.width = width;
    data.height = height;
    return finish_single_level(data, texture_formats::rgba, channels == 4 ? texture_formats::rgba : texture_formats::rgb);
}
