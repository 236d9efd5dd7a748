// PNG, BMP and JPEG fixture bytes through libpng's simplified writer and stb_image_write.
#include "tests/resources/texture_fixture_writers.h"

#include <png.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace texture_fixtures {

namespace {

// Encodes raw pixels into PNG, BMP and JPEG bytes held in a std::string, with no file on disk. The
// stb writers hand over their output in pieces, so this callback appends to the string passed as
// context.
void append_bytes(void *context, void *data, int size) {
    static_cast<std::string *>(context)->append(static_cast<char const *>(data), static_cast<std::size_t>(size));
}

} // namespace

std::string png_file(int width, int height, int channels, std::string const &top_down_pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // Any channel count other than 4 is read as 3 bytes per pixel.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call fills the string and
    // sets size to the bytes written, which the resize then applies.
    png_image_write_to_memory(&image, nullptr, &size, 0, top_down_pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, top_down_pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::string bmp_file(int width, int height, int channels, std::string const &top_down_pixels) {
    std::string out;
    stbi_write_bmp_to_func(append_bytes, &out, width, height, channels, top_down_pixels.data());
    return out;
}

std::string jpg_file(int width, int height, int channels, std::string const &top_down_pixels, int quality) {
    std::string out;
    stbi_write_jpg_to_func(append_bytes, &out, width, height, channels, top_down_pixels.data(), quality);
    return out;
}

} // namespace texture_fixtures
