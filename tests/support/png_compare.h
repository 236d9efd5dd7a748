// Reading PNG pictures and the reference-picture rule the picture tests share (e2e_png_probe and in-process tests).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

struct rgba_picture {
    unsigned width = 0;
    unsigned height = 0;
    char const *format = "OTHER"; // of the file: RGB, RGBA or OTHER
    std::vector<unsigned char> rgba; // top row first
};

// False with a line on standard error when the file cannot be read.
bool read_png(char const *file, rgba_picture &out);
bool write_png(char const *file, rgba_picture const &picture);

struct picture_match {
    bool matched = false;
    std::string summary; // the shares and the largest difference, or why the sizes differ
};

// A match: every channel within 8/255 on at least 99.5 % of the pixels, and none beyond 64/255.
// The difference picture gets the per-channel differences, scaled up fourfold, as an RGB picture.
picture_match compare_pictures(rgba_picture const &shot, rgba_picture const &reference, char const *difference_file);

} // namespace test_support
