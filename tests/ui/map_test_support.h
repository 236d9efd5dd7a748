// The map tests' shared pieces: picture colours with the tolerance of a read-back, the list colours, a
// stand-in "map_icons" strip, and the shown picture read back with its world-to-pixel places.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <glm/vec2.hpp>
#include <imgui.h>

#include "resources/texture.h"
#include "ui/map_panel.h"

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

// The shown picture, w x h, row 0 at the bottom as GL keeps it.
struct map_picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    rgb at(int x, int row) const {
        if (x < 0 || row < 0 || x >= ui::map_panel::fb_size || row >= ui::map_panel::fb_size) {
            return {-255, -255, -255}; // near no colour
        }
        auto const index = static_cast<std::size_t>((row * ui::map_panel::fb_size + x) * 3);
        return {pixels[index], pixels[index + 1], pixels[index + 2]};
    }
    // Pixels of that colour, as (x, row).
    std::vector<glm::ivec2> of_colour(rgb colour) const {
        std::vector<glm::ivec2> found;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                if (at(x, row).near(colour)) {
                    found.push_back({x, row});
                }
            }
        }
        return found;
    }
};

inline map_picture read_picture(ui::map_panel const &panel) {
    map_picture picture;
    auto const rectangle = panel.picture_rectangle();
    picture.width = static_cast<int>(rectangle.z);
    picture.height = static_cast<int>(rectangle.w);
    picture.pixels.resize(static_cast<std::size_t>(ui::map_panel::fb_size * ui::map_panel::fb_size * 3));
    auto const name = static_cast<std::uint32_t>(panel.picture_texture()->id);
    glBindTexture(GL_TEXTURE_2D, name);
    opengl_texture::note_direct_bind(name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return picture;
}

// The texture pixel (x, GL row) a world point is drawn at.
inline glm::ivec2 texture_pixel(ui::map_panel const &panel, glm::vec3 world) {
    auto const clip = panel.view_matrix() * glm::vec4(world, 1.f);
    auto const rectangle = panel.picture_rectangle();
    return {static_cast<int>(std::floor((clip.x * 0.5f + 0.5f) * rectangle.z)),
            static_cast<int>(std::floor((clip.y * 0.5f + 0.5f) * rectangle.w))};
}

// The screen point a world point is shown at, over the picture (y down).
inline ImVec2 screen_point(ui::map_panel const &panel, glm::vec3 world) {
    auto const clip = panel.view_matrix() * glm::vec4(world, 1.f);
    auto const rectangle = panel.picture_rectangle();
    return {rectangle.x + (clip.x * 0.5f + 0.5f) * rectangle.z, rectangle.y + (-clip.y * 0.5f + 0.5f) * rectangle.w};
}

// Whether the colour is within two pixels of the world point.
inline bool colour_near(map_picture const &picture, ui::map_panel const &panel, glm::vec3 world, rgb colour) {
    auto const centre = texture_pixel(panel, world);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (picture.at(centre.x + dx, centre.y + dy).near(colour)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace map_test
