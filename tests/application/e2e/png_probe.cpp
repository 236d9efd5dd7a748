// Reads PNG files with libpng for the end-to-end cases: prints a picture's size, format and pixels, or
// compares a screenshot with its reference picture.
// Usage: e2e_png_probe FILE [X Y]...   Output: "WIDTH HEIGHT RGB|RGBA|OTHER", then "R G B A" per pixel (top row is y 0).
//        e2e_png_probe --compare SHOT REFERENCE DIFFERENCE   Exit 0 when they match (see below), 1 when not;
//        DIFFERENCE gets the per-channel differences, scaled up fourfold, as an RGB picture.
//        e2e_png_probe --count FILE X Y W H R G B   The number of pixels of the rectangle within 8/255 of
//        (R, G, B) in every channel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

namespace {

struct picture {
    unsigned width = 0;
    unsigned height = 0;
    char const *format = "OTHER";
    std::vector<png_byte> rgba;
};

bool read_picture(char const *file, picture &out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, file) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", file, image.message);
        return false;
    }
    out.format = image.format == PNG_FORMAT_RGB ? "RGB" : image.format == PNG_FORMAT_RGBA ? "RGBA" : "OTHER";
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot decode %s: %s\n", file, image.message);
        return false;
    }
    out.width = image.width;
    out.height = image.height;
    return true;
}

// A match: every channel within 8/255 on at least 99.5 % of the pixels, and none beyond 64/255.
int compare(char const *shot_file, char const *reference_file, char const *difference_file) {
    picture shot;
    picture reference;
    if (!read_picture(shot_file, shot) || !read_picture(reference_file, reference)) {
        return 1;
    }
    if (shot.width != reference.width || shot.height != reference.height) {
        std::printf("size %ux%u, reference %ux%u\n", shot.width, shot.height, reference.width, reference.height);
        return 1;
    }
    std::size_t const count = static_cast<std::size_t>(shot.width) * shot.height;
    std::vector<png_byte> difference(count * 3);
    std::size_t close = 0;
    std::size_t far = 0;
    int largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int pixel_largest = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            int const d = std::abs(int(shot.rgba[i * 4 + c]) - int(reference.rgba[i * 4 + c]));
            pixel_largest = std::max(pixel_largest, d);
            difference[i * 3 + c] = static_cast<png_byte>(std::min(255, d * 4));
        }
        close += pixel_largest <= 8 ? 1 : 0;
        far += pixel_largest > 64 ? 1 : 0;
        largest = std::max(largest, pixel_largest);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = shot.width;
    image.height = shot.height;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, difference_file, 0, difference.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", difference_file, image.message);
    }
    double const share = count > 0 ? 100.0 * static_cast<double>(close) / static_cast<double>(count) : 100.0;
    std::printf("%.3f %% of the pixels within 8/255, largest difference %d/255, %zu beyond 64/255\n", share, largest, far);
    return close * 1000 >= count * 995 && far == 0 ? 0 : 1;
}

int count_colour(char const *file, char **numbers) {
    picture image;
    if (!read_picture(file, image)) {
        return 1;
    }
    long value[7];
    for (int i = 0; i < 7; ++i) {
        value[i] = std::strtol(numbers[i], nullptr, 10);
    }
    long const x0 = std::max(0L, value[0]);
    long const y0 = std::max(0L, value[1]);
    long const x1 = std::min(static_cast<long>(image.width), value[0] + value[2]);
    long const y1 = std::min(static_cast<long>(image.height), value[1] + value[3]);
    std::size_t count = 0;
    for (long y = y0; y < y1; ++y) {
        for (long x = x0; x < x1; ++x) {
            png_byte const *pixel = &image.rgba[(static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4];
            bool near = true;
            for (int c = 0; c < 3; ++c) {
                near = near && std::abs(int(pixel[c]) - static_cast<int>(value[4 + c])) <= 8;
            }
            count += near ? 1 : 0;
        }
    }
    std::printf("%zu\n", count);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::strcmp(argv[1], "--compare") == 0) {
        return compare(argv[2], argv[3], argv[4]);
    }
    if (argc == 10 && std::strcmp(argv[1], "--count") == 0) {
        return count_colour(argv[2], argv + 3);
    }
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s FILE [X Y]... | --compare SHOT REFERENCE DIFFERENCE | --count FILE X Y W H R G B\n",
                     argv[0]);
        return 2;
    }
    picture image;
    if (!read_picture(argv[1], image)) {
        return 1;
    }
    std::printf("%u %u %s\n", image.width, image.height, image.format);
    auto const &pixels = image.rgba;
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
