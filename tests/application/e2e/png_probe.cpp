// Reads a PNG file with libpng for the end-to-end cases: prints its size and format, then the pixels asked for.
// Usage: e2e_png_probe FILE [X Y]...   Output: "WIDTH HEIGHT RGB|RGBA|OTHER", then "R G B A" per pixel (top row is y 0).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <png.h>

int main(int argc, char **argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s FILE [X Y]...\n", argv[0]);
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], image.message);
        return 1;
    }
    char const *format = image.format == PNG_FORMAT_RGB ? "RGB" : image.format == PNG_FORMAT_RGBA ? "RGBA" : "OTHER";
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot decode %s: %s\n", argv[1], image.message);
        return 1;
    }
    std::printf("%u %u %s\n", image.width, image.height, format);
    for (int i = 2; i + 1 < argc; i += 2) {
        long const x = std::strtol(argv[i], nullptr, 10);
        long const y = std::strtol(argv[i + 1], nullptr, 10);
        if (x < 0 || y < 0 || x >= static_cast<long>(image.width) || y >= static_cast<long>(image.height)) {
            std::fprintf(stderr, "pixel %ld,%ld is outside the picture\n", x, y);
            return 1;
        }
        png_byte const *pixel = &pixels[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
        std::printf("%d %d %d %d\n", pixel[0], pixel[1], pixel[2], pixel[3]);
    }
    return 0;
}
