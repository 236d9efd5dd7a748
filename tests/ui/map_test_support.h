// The map tests' shared pieces: picture colours with the tolerance of a read-back, the list colours, and
// a stand-in "map_icons" strip.
#pragma once

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace map_test {

struct rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool near(rgb other) const {
        return std::abs(r - other.r) <= 8 && std::abs(g - other.g) <= 8 && std::abs(b - other.b) <= 8;
    }
    // The colour over part of a multisampled pixel: a share of it, over black.
    bool covered_by(rgb other) const {
        for (int twentieths = 4; twentieths <= 20; ++twentieths) {
            float const share = static_cast<float>(twentieths) / 20.f;
            if (near({static_cast<int>(std::lround(other.r * share)), static_cast<int>(std::lround(other.g * share)),
                      static_cast<int>(std::lround(other.b * share))})) {
                return true;
            }
        }
        return false;
    }
};

inline constexpr rgb black{0, 0, 0};
inline constexpr rgb grey{128, 128, 128};
inline constexpr rgb red{255, 0, 0};
inline constexpr rgb yellow{178, 178, 0};
inline constexpr rgb green{0, 255, 0};
inline constexpr rgb blue{77, 77, 255};

// Five 64 x 64 cells, each with a centred opaque square of its own colour (the first, plain
// semaphores, magenta; the second, stop semaphores, cyan) and transparent around it.
inline std::string icon_strip_tga(int opaque_edge) {
    constexpr int cell = 64;
    constexpr int width = 5 * cell;
    std::string file(18, '\0');
    file[2] = 2; // raw true colour
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(cell);
    file[16] = 32;
    file[17] = 8; // alpha bits
    std::array<std::array<unsigned char, 3>, 5> const colours{
        {{255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {255, 255, 255}, {0, 0, 128}}};
    int const low = (cell - opaque_edge) / 2;
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < width; ++x) {
            auto const &colour = colours[static_cast<std::size_t>(x / cell)];
            int const inside_x = x % cell - low;
            int const inside_y = y - low;
            bool const opaque = inside_x >= 0 && inside_x < opaque_edge && inside_y >= 0 && inside_y < opaque_edge;
            file += static_cast<char>(colour[2]); // BGRA
            file += static_cast<char>(colour[1]);
            file += static_cast<char>(colour[0]);
            file += static_cast<char>(opaque ? 255 : 0);
        }
    }
    return file;
}

} // namespace map_test
