// PNG reader through libpng's simplified API: 8-bit RGB or RGBA, bottom row first.
#include <png.h>

#include "core/logs.h"
#include "resources/texture_reader_common.h"
#include "resources/texture_readers.h"

namespace {

using namespace texture_reading;

// Decodes a whole PNG held in memory in libpng's two steps: the first fills in size and format,
// the second writes pixels in the format chosen in between. Each return in read_png after the
// first step frees the png_image, and this helper builds its log line before freeing it. Warnings
// count as failures in both steps.
bool fail_with_library_message(std::string const &name, png_image &image, texture_data &data) {
    report_error(name + " error: " + image.message, log_types::generic);
    png_image_free(&image);
    return fail_quietly(data);
}

} // namespace

bool read_png(texture_byte_source &source, std::string const &name, int, texture_data &data) {
    reset(data);
    auto const file = read_rest(source);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0 || image.warning_or_error != 0) {
        return fail_with_library_message(name, image, data);
    }
    // The sides are tested before the resize, so a huge declared size never turns into an
    // allocation.
    if (image.width > max_decoded_side || image.height > max_decoded_side) {
        png_image_free(&image);
        return fail_malformed(name, data);
    }
    bool const alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Overwriting format makes libpng convert, so palette, grey and 16-bit files also arrive as
    // 8-bit channels.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    auto const channels = alpha ? 4u : 3u;
    // Signed because it is negated below. Rows carry no padding: 5 RGB pixels give a stride of 15,
    // passed as -15.
    auto const stride = static_cast<png_int_32>(channels * image.width);
    data.pixels.resize(static_cast<std::size_t>(stride) * image.height);
    // The negative stride stores the last row first.
    if (png_image_finish_read(&image, nullptr, data.pixels.data(), -stride, nullptr) == 0 ||
        image.warning_or_error != 0) {
        return fail_with_library_message(name, image, data);
    }
    data.width = static_cast<int>(image.width);
    data.height = static_cast<int>(image.height);
    png_image_free(&image);
    auto const format = alpha ? texture_formats::rgba : texture_formats::rgb;
    return finish_single_level(data, format, format);
}
