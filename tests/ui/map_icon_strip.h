// A stand-in "map_icons" picture for the map tests: five 64 x 64 cells, each with a centred opaque
// square of its own colour (the first, plain semaphores, magenta) and transparent around it.
#pragma once

#include <array>
#include <cstdlib>
#include <string>

namespace map_test {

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
