// Reading, writing and comparing PNG pictures with libpng's simplified interface.
#include "tests/support/png_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <png.h>

namespace test_support {

// The header is read first for the size and layout, then the pixels are decoded as RGBA whatever
// the file holds. A failed decode leaves the new format and a resized buffer in out, but the old
// width and height.
bool read_png(char const *file, rgba_picture &out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", file, image.message);
        return false;
    }
    // Must come before the next line, which replaces the file's layout with the one wanted for
    // decoding. A greyscale file gives OTHER.
    out.format = image.format == PNG_FORMAT_RGB ? "RGB" : image.format == PNG_FORMAT_RGBA ? "RGBA" : "OTHER";
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format just set, four bytes a pixel: 64 x 64 needs 16384 bytes.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot decode %s: %s\n", file, image.message);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    return true;
}

bool write_png(char const *file, rgba_picture const &picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGBA;
    // The zero row stride means tightly packed rows, so rgba must hold width * height * 4 bytes.
    if (png_image_write_to_file(&image, file, 0, picture.rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", file, image.message);
        return false;
    }
    return true;
}

picture_match compare_pictures(rgba_picture const &shot, rgba_picture const &reference, char const *difference_file) {
    picture_match result;
    char text[160];
    // Pixels are paired by index, so unequal sizes end here, unmatched and with no difference
    // picture written.
    if (shot.width != reference.width || shot.height != reference.height) {
        std::snprintf(text, sizeof text, "size %ux%u, reference %ux%u", shot.width, shot.height, reference.width,
                      reference.height);
        result.summary = text;
        return result;
    }
    std::size_t const count = static_cast<std::size_t>(shot.width) * shot.height;
    std::vector<png_byte> difference(count * 3);
    std::size_t close = 0;
    std::size_t far = 0;
    int largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int pixel_largest = 0;
        // Alpha is left out: only the three colour channels are compared.
        for (std::size_t c = 0; c < 3; ++c) {
            int const d = std::abs(int(shot.rgba[i * 4 + c]) - int(reference.rgba[i * 4 + c]));
            pixel_largest = std::max(pixel_largest, d);
            // Held at 255, since a difference of 64 gives 256, which would wrap to black in a
            // byte.
            difference[i * 3 + c] = static_cast<png_byte>(std::min(255, d * 4));
        }
        // The worst channel decides for the whole pixel. One that is off by 9 to 64 counts in
        // neither tally and only lowers the share.
        close += pixel_largest <= 8 ? 1 : 0;
        far += pixel_largest > 64 ? 1 : 0;
        largest = std::max(largest, pixel_largest);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = shot.width;
    image.height = shot.height;
    image.format = PNG_FORMAT_RGB;
    // A failed write is only reported; the verdict does not depend on it.
    if (png_image_write_to_file(&image, difference_file, 0, difference.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", difference_file, image.message);
    }
    double const share = count > 0 ? 100.0 * static_cast<double>(close) / static_cast<double>(count) : 100.0;
    std::snprintf(text, sizeof text, "%.3f %% of the pixels within 8/255, largest difference %d/255, %zu beyond 64/255",
                  share, largest, far);
    result.summary = text;
    // Whole numbers keep rounding out of the verdict: of 4096 pixels at least 4076 must be close,
    // so 20 may miss. Two empty pictures match.
    result.matched = close * 1000 >= count * 995 && far == 0;
    return result;
}

} // namespace test_support
