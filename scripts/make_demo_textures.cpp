// Generator of the demo world's pictures in content/textures/demo/; the same bytes on every run.
// Built and run by scripts/make-demo-textures.
#include <png.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int side = 256;

struct rgb {
    int r, g, b;
};

// Fixed linear congruential sequence: reproducible, no library randomness.
class sequence {
public:
    explicit sequence(std::uint32_t seed) : state_(seed) {}
    int next(int range) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(range));
    }

private:
    std::uint32_t state_;
};

int clamp_byte(int value) { return std::clamp(value, 0, 255); }

// Running bond of 64 x 32 bricks with 4-pixel mortar; rows top first.
std::vector<rgb> brick_picture(int lighten, int darken, bool snow_on_top) {
    std::vector<rgb> pixels(side * side);
    sequence shades(7);
    std::array<int, 64> brick_shade{};
    for (auto &shade : brick_shade) {
        shade = shades.next(40) - 20;
    }
    sequence grain(11);
    for (int y = 0; y < side; ++y) {
        int const row = y / 32;
        int const offset = (row % 2) * 32;
        for (int x = 0; x < side; ++x) {
            int const column = ((x + offset) / 64) % 8;
            bool const mortar = y % 32 < 4 || (x + offset) % 64 < 4;
            int const noise = grain.next(16) - 8;
            rgb colour = mortar ? rgb{170, 165, 155} : rgb{150, 60, 45};
            if (!mortar) {
                int const shade = brick_shade[(row * 8 + column) % 64];
                colour = {colour.r + shade, colour.g + shade / 2, colour.b + shade / 2};
            }
            bool const snow = snow_on_top && (y % 32 < 9 || mortar);
            if (snow) {
                // flat snow gives the run-length file its runs
                pixels[y * side + x] = {235, 240, 250};
                continue;
            }
            pixels[y * side + x] = {clamp_byte(colour.r + noise + lighten - darken),
                                    clamp_byte(colour.g + noise + lighten - darken),
                                    clamp_byte(colour.b + noise + lighten - darken / 2)};
        }
    }
    return pixels;
}

std::uint16_t pack_565(rgb const &c) {
    return static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

rgb unpack_565(std::uint16_t v) {
    int const r = (v >> 11) & 31;
    int const g = (v >> 5) & 63;
    int const b = v & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

int distance(rgb const &a, rgb const &b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

void put_u16(std::string &out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put_u32(std::string &out, std::uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

// One DXT1 block: the darkest and brightest texels as end points, four-colour mode.
void encode_block(std::vector<rgb> const &pixels, int width, int height, int bx, int by, std::string &out) {
    std::array<rgb, 16> block{};
    for (int i = 0; i < 16; ++i) {
        int const x = std::min(bx * 4 + i % 4, width - 1);
        int const y = std::min(by * 4 + i / 4, height - 1);
        block[i] = pixels[y * width + x];
    }
    auto luma = [](rgb const &c) { return 2 * c.r + 5 * c.g + c.b; };
    auto const [low, high] = std::minmax_element(block.begin(), block.end(),
                                                 [&](rgb const &a, rgb const &b) { return luma(a) < luma(b); });
    std::uint16_t c0 = pack_565(*high);
    std::uint16_t c1 = pack_565(*low);
    if (c0 < c1) {
        std::swap(c0, c1);
    }
    std::uint32_t indices = 0;
    if (c0 != c1) {
        rgb const e0 = unpack_565(c0);
        rgb const e1 = unpack_565(c1);
        std::array<rgb, 4> const palette{e0, e1, rgb{(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3},
                                         rgb{(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3}};
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            for (int p = 1; p < 4; ++p) {
                if (distance(block[i], palette[p]) < distance(block[i], palette[best])) {
                    best = p;
                }
            }
            indices |= static_cast<std::uint32_t>(best) << (2 * i);
        }
    }
    put_u16(out, c0);
    put_u16(out, c1);
    put_u32(out, indices);
}

std::vector<rgb> half_size(std::vector<rgb> const &pixels, int width, int height) {
    int const w = std::max(1, width / 2);
    int const h = std::max(1, height / 2);
    std::vector<rgb> out(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgb sum{0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    auto const &c = pixels[std::min(2 * y + dy, height - 1) * width + std::min(2 * x + dx, width - 1)];
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            out[y * w + x] = {sum.r / 4, sum.g / 4, sum.b / 4};
        }
    }
    return out;
}

// DXT1 with the full mip chain, rows in file order (top first).
std::string dds_dxt1(std::vector<rgb> pixels) {
    int levels = 1;
    for (int s = side; s > 1; s /= 2) {
        ++levels;
    }
    std::string out = "DDS ";
    put_u32(out, 124);
    put_u32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000); // caps, sizes, pixel format, mips, linear size
    put_u32(out, side);
    put_u32(out, side);
    put_u32(out, side * side / 2);
    put_u32(out, 0);
    put_u32(out, levels);
    out.append(44, '\0');
    put_u32(out, 32);
    put_u32(out, 0x4);
    out += "DXT1";
    out.append(20, '\0');
    put_u32(out, 0x1000 | 0x400000 | 0x8);
    out.append(16, '\0');
    int w = side;
    int h = side;
    for (int level = 0; level < levels; ++level) {
        for (int by = 0; by < (h + 3) / 4; ++by) {
            for (int bx = 0; bx < (w + 3) / 4; ++bx) {
                encode_block(pixels, w, h, bx, by, out);
            }
        }
        pixels = half_size(pixels, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return out;
}

// 24-bit run-length TGA, bottom-left origin: rows bottom first, BGR.
std::string tga_rle24(std::vector<rgb> const &pixels) {
    std::string out;
    out += std::string("\0\0\x0A", 3);
    out.append(9, '\0');
    put_u16(out, side);
    put_u16(out, side);
    out.push_back(24);
    out.push_back(0);
    std::vector<std::array<char, 3>> bottom_up;
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            auto const &c = pixels[y * side + x];
            bottom_up.push_back({static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)});
        }
    }
    std::size_t i = 0;
    while (i < bottom_up.size()) {
        std::size_t run = 1;
        while (i + run < bottom_up.size() && run < 128 && bottom_up[i + run] == bottom_up[i]) {
            ++run;
        }
        if (run > 1) {
            out.push_back(static_cast<char>(0x80 | (run - 1)));
            out.append(bottom_up[i].data(), 3);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        while (i + literal < bottom_up.size() && literal < 128 &&
               (i + literal + 1 >= bottom_up.size() || bottom_up[i + literal] != bottom_up[i + literal + 1])) {
            ++literal;
        }
        out.push_back(static_cast<char>(literal - 1));
        for (std::size_t k = 0; k < literal; ++k) {
            out.append(bottom_up[i + k].data(), 3);
        }
        i += literal;
    }
    return out;
}

std::vector<unsigned char> bytes_of(std::vector<rgb> const &pixels, int alpha) {
    std::vector<unsigned char> out;
    for (auto const &c : pixels) {
        out.insert(out.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                               static_cast<unsigned char>(c.b)});
        if (alpha >= 0) {
            out.push_back(static_cast<unsigned char>(alpha));
        }
    }
    return out;
}

bool write_png(std::string const &path, std::vector<unsigned char> const &pixels, bool alpha, int width = side,
               int height = side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Light blue with a faint frame, alpha 96.
std::vector<rgb> glass_picture() {
    std::vector<rgb> pixels(side * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            bool const frame = x < 8 || y < 8 || x >= side - 8 || y >= side - 8;
            int const sheen = (x + y) % 64 < 6 ? 30 : 0;
            pixels[y * side + x] = frame ? rgb{90, 100, 110} : rgb{170 + sheen, 205 + sheen / 2, 225};
        }
    }
    return pixels;
}

// Vehicle skins: one picture holds a body side (left part) and a body end (right part), painted in metres
// from the body's lower edge; "along" runs the side's length, "across" the end's width.
struct skin_layout {
    int width, height;
    double side_part;                // the side's share of the picture's width
    double length, breadth, tall;    // the body's length, width and height, m
    rgb (*side)(double along, double up, double length);
    rgb (*end)(double across, double up, double breadth);
};

bool inside(double v, double low, double high) { return v >= low && v < high; }

// A glazed opening with a light rubber frame 4 cm wide.
rgb window_at(double a, double u, double a0, double a1, double u0, double u1, rgb around) {
    if (!inside(a, a0, a1) || !inside(u, u0, u1)) {
        return around;
    }
    bool const frame = a < a0 + 0.04 || a >= a1 - 0.04 || u < u0 + 0.04 || u >= u1 - 0.04;
    int const sheen = (a - a0) + (u1 - u) < 0.35 * (a1 - a0) ? 25 : 0;
    return frame ? rgb{200, 200, 195} : rgb{45 + sheen, 62 + sheen, 80 + sheen};
}

// Red and yellow-black warning stripes of a buffer beam.
rgb buffer_beam(double a, double u) {
    return std::fmod(a + u + 10.0, 0.3) < 0.15 ? rgb{200, 160, 30} : rgb{30, 30, 30};
}

// A body's horizontal bands from its lower edge: a dark solebar, the livery band, the base colour and a
// grey roof edge.
struct livery {
    double solebar, band_low, band_high, roof;
    rgb band, base;
};

rgb body_at(double up, livery const &paint) {
    if (up < paint.solebar) {
        return {35, 35, 38};
    }
    if (inside(up, paint.band_low, paint.band_high)) {
        return paint.band;
    }
    if (up >= paint.roof) {
        return {95, 100, 110};
    }
    return paint.base;
}

// The locomotive: blue, a cream livery band under the windows, a dark solebar, cab side windows at both
// ends, louvres of the machine room between the doors, and red buffer beams at the ends.
constexpr livery loco_livery{0.15, 1.1, 1.35, 2.9, {230, 220, 180}, {60, 100, 170}};

rgb loco_side(double along, double up, double length) {
    double const end = std::min(along, length - along);
    if (end < 0.25 && up < 0.45) {
        return {185, 35, 28};
    }
    rgb colour = body_at(up, loco_livery);
    bool const louvres = inside(along, 6.9, 9.6) && inside(up, 1.6, 2.6);
    if (louvres) {
        colour = std::fmod(along, 0.12) < 0.05 ? rgb{35, 55, 95} : rgb{75, 115, 185};
    }
    colour = window_at(end, up, 0.7, 1.6, 1.75, 2.6, colour);
    return colour;
}

rgb loco_end(double across, double up, double breadth) {
    if (up < 0.45) {
        return inside(up, 0.1, 0.35) && (across < 0.4 || across > breadth - 0.4) ? buffer_beam(across, up)
                                                                                 : rgb{185, 35, 28};
    }
    rgb colour = body_at(up, loco_livery);
    colour = window_at(across, up, 0.3, breadth - 0.3, 1.85, 2.9, colour);
    return colour;
}

// The coaches: dark green below, a cream band with a row of windows, doors near both ends and a gangway door.
constexpr livery coach_livery{0.1, 0.85, 1.65, 1.9, {228, 218, 178}, {40, 95, 62}};
constexpr rgb coach_door{30, 72, 48};

rgb door_at(double a, double u, double a0, double a1, rgb around) {
    if (!inside(a, a0, a1) || u >= 1.9) {
        return around;
    }
    if (a < a0 + 0.03 || a >= a1 - 0.03 || u >= 1.87) {
        return {20, 25, 22};
    }
    return window_at(a, u, a0 + 0.15, a1 - 0.15, 1.05, 1.6, coach_door);
}

rgb coach_side(double along, double up, double length) {
    double const end = std::min(along, length - along);
    rgb colour = door_at(end, up, 2.0, 3.0, body_at(up, coach_livery));
    colour = window_at(end, up, 0.8, 1.4, 1.0, 1.5, colour);
    for (int k = 0; k < 10; ++k) {
        double const start = 4.2 + 1.6 * k;
        colour = window_at(along, up, start, start + 1.2, 0.95, 1.6, colour);
    }
    return colour;
}

rgb coach_end(double across, double up, double breadth) {
    if (up < 0.2) {
        return {35, 35, 38};
    }
    return door_at(across, up, 0.5 * breadth - 0.4, 0.5 * breadth + 0.4, body_at(up, coach_livery));
}

std::vector<rgb> skin_picture(skin_layout const &layout) {
    std::vector<rgb> pixels(static_cast<std::size_t>(layout.width) * layout.height);
    int const side_columns = static_cast<int>(std::lround(layout.width * layout.side_part));
    for (int y = 0; y < layout.height; ++y) {
        double const up = (layout.height - y - 0.5) / layout.height * layout.tall;
        for (int x = 0; x < layout.width; ++x) {
            pixels[static_cast<std::size_t>(y) * layout.width + x] =
                x < side_columns
                    ? layout.side((x + 0.5) / side_columns * layout.length, up, layout.length)
                    : layout.end((x - side_columns + 0.5) / (layout.width - side_columns) * layout.breadth, up,
                                 layout.breadth);
        }
    }
    return pixels;
}

// The locomotive's body is 16.5 x 3 x 3 m, the coach's 24 x 3 x 2 m.
constexpr skin_layout loco_skin{1024, 256, 0.8125, 16.5, 3.0, 3.0, loco_side, loco_end};
constexpr skin_layout coach_skin{1024, 128, 0.875, 24.0, 3.0, 2.0, coach_side, coach_end};

bool write_vehicle_skins(std::string const &directory) {
    return write_png(directory + "loco_skin.png", bytes_of(skin_picture(loco_skin), -1), false, loco_skin.width,
                     loco_skin.height) &&
           write_png(directory + "coach_skin.png", bytes_of(skin_picture(coach_skin), -1), false, coach_skin.width,
                     coach_skin.height);
}

// The vehicle parameters thumbnail, 512 x 118 on a clear ground: a locomotive's side with its two
// pantographs, horn and equipment panel, and at the right its front with the three lamps, each where the
// window puts the label of its state.
class mini_canvas {
public:
    static constexpr int width = 512;
    static constexpr int height = 118;

    void rect(int x0, int y0, int x1, int y1, rgb colour) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                set(x, y, colour);
            }
        }
    }
    void disc(double cx, double cy, double radius, rgb colour) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < radius) {
                    set(x, y, colour);
                }
            }
        }
    }
    // A bar of the given thickness between two points.
    void line(double x0, double y0, double x1, double y1, double thickness, rgb colour) {
        double const length = std::max(std::hypot(x1 - x0, y1 - y0), 1e-9);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double const px = x + 0.5 - x0;
                double const py = y + 0.5 - y0;
                double const along = std::clamp((px * (x1 - x0) + py * (y1 - y0)) / (length * length), 0.0, 1.0);
                if (std::hypot(px - along * (x1 - x0), py - along * (y1 - y0)) < thickness / 2.0) {
                    set(x, y, colour);
                }
            }
        }
    }
    std::vector<unsigned char> const &bytes() const { return bytes_; }

private:
    void set(int x, int y, rgb colour) {
        auto *texel = &bytes_[(static_cast<std::size_t>(y) * width + x) * 4];
        texel[0] = static_cast<unsigned char>(colour.r);
        texel[1] = static_cast<unsigned char>(colour.g);
        texel[2] = static_cast<unsigned char>(colour.b);
        texel[3] = 255;
    }
    std::vector<unsigned char> bytes_ = std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4, 0);
};

// A pantograph folded up to the wire: its base on the roof at y 27, its head bar at y 10.
void mini_pantograph(mini_canvas &canvas, double centre) {
    rgb const frame{60, 60, 65};
    canvas.rect(static_cast<int>(centre) - 26, 24, static_cast<int>(centre) + 26, 28, frame);
    canvas.line(centre - 20, 25, centre + 8, 17, 2.5, frame);
    canvas.line(centre + 8, 17, centre - 6, 11, 2.5, frame);
    canvas.line(centre - 24, 10, centre + 24, 10, 3.0, rgb{90, 90, 95});
}

std::vector<unsigned char> vehicle_mini_picture() {
    mini_canvas canvas;
    rgb const body{38, 92, 150};
    rgb const band{225, 225, 220};
    rgb const roof{150, 155, 160};
    rgb const glass{45, 62, 80};
    rgb const dark{30, 30, 32};
    rgb const lamp{205, 205, 200};
    // the side: roof, body with its band and cab windows, equipment louvres, bogies and buffers
    canvas.rect(14, 26, 406, 32, roof);
    canvas.rect(10, 32, 410, 92, body);
    canvas.rect(10, 74, 410, 80, band);
    canvas.rect(20, 38, 48, 58, glass);
    canvas.rect(372, 38, 400, 58, glass);
    canvas.rect(62, 44, 340, 66, rgb{28, 70, 118});
    for (int x = 66; x < 336; x += 8) {
        canvas.rect(x, 47, x + 4, 63, rgb{22, 55, 95});
    }
    canvas.rect(4, 80, 10, 86, dark);
    canvas.rect(410, 80, 416, 86, dark);
    for (double const bogie : {90.0, 330.0}) {
        canvas.rect(static_cast<int>(bogie) - 38, 92, static_cast<int>(bogie) + 38, 100, dark);
        canvas.disc(bogie - 20, 104, 10, rgb{55, 55, 58});
        canvas.disc(bogie + 20, 104, 10, rgb{55, 55, 58});
    }
    mini_pantograph(canvas, 126);
    mini_pantograph(canvas, 290);
    // the horn on a post, its bell towards the front
    canvas.rect(359, 14, 363, 26, dark);
    canvas.line(350, 11, 368, 11, 4.0, rgb{70, 70, 74});
    canvas.line(368, 7, 368, 15, 3.0, rgb{70, 70, 74});
    // the front: its outline, windscreen, buffers and the three lamps
    canvas.rect(432, 10, 502, 14, roof);
    canvas.rect(428, 14, 506, 92, body);
    canvas.rect(428, 78, 506, 84, band);
    canvas.rect(436, 28, 498, 52, glass);
    canvas.rect(432, 92, 502, 100, dark);
    canvas.disc(436, 88, 5, dark);
    canvas.disc(498, 88, 5, dark);
    canvas.disc(467, 18, 5, lamp);
    canvas.disc(443, 71, 6, lamp);
    canvas.disc(490, 71, 6, lamp);
    return canvas.bytes();
}

// The demo cab's instrument panel, 1.24 m by 0.42 m on 512 x 128 pixels: dark green with the dial faces
// of the speed meter, the two pressure gauges and the clock along its middle, and the distance counter's
// window above the speed meter. Heights count from the panel's foot (the picture's last row).
std::vector<rgb> cab_panel_picture() {
    constexpr int width = 512;
    constexpr int height = 128;
    constexpr double panel_width = 1.24;
    constexpr double panel_height = 0.42;
    constexpr double dial_height = 0.2;
    constexpr double radius = 0.075;
    constexpr std::array<double, 4> dials{0.26, 0.5, 0.74, 0.98}; // from the left edge, m
    constexpr double pi = 3.14159265358979323846;
    std::vector<rgb> pixels(width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double const mx = (x + 0.5) / width * panel_width;
            double const my = (height - y - 0.5) / height * panel_height;
            rgb colour{52, 68, 60};
            if (std::abs(mx - 0.26) < 0.1 && std::abs(my - 0.36) < 0.032) {
                colour = {15, 15, 15}; // the counter's window
            }
            for (double const centre : dials) {
                double const d = std::hypot(mx - centre, my - dial_height);
                if (d >= radius) {
                    continue;
                }
                double const turn = std::atan2(my - dial_height, mx - centre) / (2.0 * pi) * 12.0;
                bool const tick = d > 0.056 && std::abs(turn - std::round(turn)) < 0.06;
                colour = d > 0.069 || tick ? rgb{25, 25, 25} : rgb{232, 230, 218};
            }
            pixels[y * width + x] = colour;
        }
    }
    return pixels;
}

// Earth and grass blotches from a coarse value grid.
std::vector<rgb> ground_picture() {
    sequence values(23);
    std::array<int, 17 * 17> grid{};
    for (auto &v : grid) {
        v = values.next(256);
    }
    sequence grain(29);
    std::vector<rgb> pixels(side * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int const gx = x / 16;
            int const gy = y / 16;
            int const fx = x % 16;
            int const fy = y % 16;
            int const top = grid[gy * 17 + gx] * (16 - fx) + grid[gy * 17 + gx + 1] * fx;
            int const bottom = grid[(gy + 1) * 17 + gx] * (16 - fx) + grid[(gy + 1) * 17 + gx + 1] * fx;
            int const v = (top * (16 - fy) + bottom * fy) / 256;
            int const noise = grain.next(24) - 12;
            rgb const earth{110, 85, 55};
            rgb const grass{70, 115, 45};
            pixels[y * side + x] = {clamp_byte((earth.r * v + grass.r * (255 - v)) / 255 + noise),
                                    clamp_byte((earth.g * v + grass.g * (255 - v)) / 255 + noise),
                                    clamp_byte((earth.b * v + grass.b * (255 - v)) / 255 + noise / 2)};
        }
    }
    return pixels;
}

// Cloud banks for the demo's cloud shell: white, the form in the alpha, from a coarse value grid
// that wraps round horizontally so the shell shows no seam.
std::vector<unsigned char> clouds_picture() {
    constexpr int cells = 8;
    constexpr int cell = side / cells;
    sequence values(31);
    std::array<int, cells * (cells + 1)> grid{};
    for (auto &v : grid) {
        v = values.next(256);
    }
    auto const at = [&grid](int gx, int gy) { return grid[gy * cells + gx % cells]; };
    std::vector<unsigned char> out;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            int const gx = x / cell;
            int const gy = y / cell;
            int const fx = x % cell;
            int const fy = y % cell;
            int const top = at(gx, gy) * (cell - fx) + at(gx + 1, gy) * fx;
            int const bottom = at(gx, gy + 1) * (cell - fx) + at(gx + 1, gy + 1) * fx;
            int const v = (top * (cell - fy) + bottom * fy) / (cell * cell);
            // thin cover fades out towards the top and bottom rows of the band
            int const fade = std::min({y, side - 1 - y, 48}) * 255 / 48;
            int const alpha = clamp_byte((v - 110) * 2) * fade / 255;
            int const grey = 235 - (255 - v) / 8;
            out.insert(out.end(), {static_cast<unsigned char>(clamp_byte(grey)), static_cast<unsigned char>(clamp_byte(grey)),
                                   static_cast<unsigned char>(clamp_byte(grey + 8)), static_cast<unsigned char>(alpha)});
        }
    }
    return out;
}

// The track and road surfaces: width x height pixels of a base colour with grain, plus a pattern.
struct surface {
    int width = 64;
    int height = 64;
    rgb base{};
    int grain = 0;
    std::uint32_t seed = 1;
};

std::vector<rgb> surface_picture(surface const &kind, rgb (*pattern)(int x, int y, rgb colour)) {
    sequence noise(kind.seed);
    std::vector<rgb> pixels(static_cast<std::size_t>(kind.width * kind.height));
    for (int y = 0; y < kind.height; ++y) {
        for (int x = 0; x < kind.width; ++x) {
            int const n = kind.grain > 0 ? noise.next(2 * kind.grain + 1) - kind.grain : 0;
            rgb const grained{clamp_byte(kind.base.r + n), clamp_byte(kind.base.g + n), clamp_byte(kind.base.b + n)};
            pixels[static_cast<std::size_t>(y * kind.width + x)] = pattern(x, y, grained);
        }
    }
    return pixels;
}

rgb plain(int, int, rgb colour) { return colour; }
// A polished running band along the middle of the rail head.
rgb rail_band(int x, int, rgb colour) { return x > 24 && x < 40 ? rgb{190, 190, 195} : colour; }
// Dark sleepers across the ballast every 16 rows.
rgb sleepers(int x, int y, rgb colour) { return y % 16 < 5 && x > 4 && x < 60 ? rgb{70, 55, 40} : colour; }
// A broken centre line on the asphalt.
rgb centre_line(int x, int y, rgb colour) { return x >= 62 && x < 66 && y % 32 < 16 ? rgb{230, 230, 220} : colour; }
// Faint ripples across the water.
rgb ripples(int x, int y, rgb colour) { return (x + 2 * y) % 23 < 2 ? rgb{clamp_byte(colour.r + 40), clamp_byte(colour.g + 40), clamp_byte(colour.b + 30)} : colour; }

bool write_surfaces(std::string const &directory) {
    struct entry {
        char const *name;
        surface kind;
        rgb (*pattern)(int, int, rgb);
    };
    entry const entries[] = {
        {"rail", {64, 64, {120, 115, 110}, 6, 41}, rail_band},
        {"trackbed", {64, 64, {125, 120, 112}, 28, 43}, sleepers},
        {"road", {128, 64, {75, 75, 78}, 10, 47}, centre_line}, // twice as wide as long
        {"verge", {64, 64, {85, 120, 55}, 18, 53}, plain},
        {"water", {64, 64, {40, 80, 120}, 6, 59}, ripples},
        {"bank", {64, 64, {115, 95, 70}, 20, 61}, plain},
    };
    for (auto const &[name, kind, pattern] : entries) {
        if (!write_png(directory + name + ".png", bytes_of(surface_picture(kind, pattern), -1), false, kind.width,
                       kind.height)) {
            return false;
        }
    }
    return true;
}

// The renderer's effect pictures: white shapes whose alpha carries the form, 64 x 64 RGBA.
using alpha_shape = double (*)(double x, double y); // x, y in -1..1, result 0..1

double glare_shape(double x, double y) { return std::clamp(1.0 - std::sqrt(x * x + y * y), 0.0, 1.0) * std::clamp(1.0 - std::sqrt(x * x + y * y), 0.0, 1.0); }

double sun_shape(double x, double y) { return std::clamp((0.8 - std::sqrt(x * x + y * y)) * 10.0, 0.0, 1.0); }

double smoke_shape(double x, double y) {
    auto const r = std::sqrt(x * x + y * y);
    return std::clamp(1.0 - r, 0.0, 1.0) * (0.75 + 0.25 * std::sin(5.0 * x + 3.0 * y));
}

double headlight_shape(double x, double y) {
    auto const r = std::sqrt(x * x * 0.6 + y * y * 1.6);
    return std::clamp(1.0 - r, 0.0, 1.0);
}

std::vector<unsigned char> fx_picture(alpha_shape shape, rgb colour) {
    std::vector<unsigned char> out;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            auto const u = (x + 0.5) / side * 2.0 - 1.0;
            auto const v = (y + 0.5) / side * 2.0 - 1.0;
            auto const alpha = static_cast<int>(std::lround(shape(u, v) * 255.0));
            out.insert(out.end(), {static_cast<unsigned char>(colour.r), static_cast<unsigned char>(colour.g),
                                   static_cast<unsigned char>(colour.b), static_cast<unsigned char>(clamp_byte(alpha))});
        }
    }
    return out;
}

// The moon in nine phases, a 3 x 3 atlas over 256 x 256 (a power of two): the lit part grows from new to full.
std::vector<unsigned char> moon_atlas() {
    int const cells = 3;
    int const width = 256;
    double const cell_side = width / static_cast<double>(cells);
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * width * 4, 0);
    for (int py = 0; py < width; ++py) {
        for (int px = 0; px < width; ++px) {
            int const column = std::min(static_cast<int>(px / cell_side), cells - 1);
            int const row = std::min(static_cast<int>(py / cell_side), cells - 1);
            auto const lit = (row * cells + column) / 8.0; // 0 new .. 1 full
            auto const u = (px + 0.5 - column * cell_side) / cell_side * 2.0 - 1.0;
            auto const v = (py + 0.5 - row * cell_side) / cell_side * 2.0 - 1.0;
            auto const disc = std::clamp((0.8 - std::sqrt(u * u + v * v)) * 10.0, 0.0, 1.0);
            auto const light = u > 0.8 - 1.6 * lit ? 1.0 : 0.15;
            auto *texel = &out[(static_cast<std::size_t>(py) * width + px) * 4];
            auto const grey = static_cast<unsigned char>(clamp_byte(static_cast<int>(std::lround(230 * light))));
            texel[0] = grey;
            texel[1] = grey;
            texel[2] = static_cast<unsigned char>(clamp_byte(static_cast<int>(std::lround(215 * light))));
            texel[3] = static_cast<unsigned char>(clamp_byte(static_cast<int>(std::lround(disc * 255.0))));
        }
    }
    return out;
}

// The scenario loader's background: a dusk sky over a dark horizon band.
std::vector<unsigned char> logo_picture() {
    std::vector<rgb> pixels(side * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            auto const sky = y * 100 / side;
            pixels[y * side + x] = y > side * 3 / 4 ? rgb{25, 30, 35} : rgb{40 + sky, 60 + sky, 110 + sky / 2};
        }
    }
    return bytes_of(pixels, -1);
}

// The map's marker icons: five 64 x 64 cells in a strip, read by the marker's u span (cell i from
// 0.2 i to 0.2 (i + 1)): a signal showing green (vehicles and plain signals), a signal showing red
// (stop), a fork (switches and launchers), a lever knob (simple launchers), a warning triangle
// (obstacles). The ground is clear; edges are smoothed over a pixel.
constexpr int icon_side = 64;
constexpr int icon_count = 5;

double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); } // distance in pixels, < 0 inside

double disc(double x, double y, double cx, double cy, double radius) {
    return coverage(std::hypot(x - cx, y - cy) - radius);
}

double box(double x, double y, double x0, double y0, double x1, double y1) {
    return coverage(std::max({x0 - x, x - x1, y0 - y, y - y1}));
}

// A thick segment from (ax, ay) to (bx, by).
double stroke(double x, double y, double ax, double ay, double bx, double by, double half_width) {
    double const dx = bx - ax;
    double const dy = by - ay;
    double const t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return coverage(std::hypot(x - ax - t * dx, y - ay - t * dy) - half_width);
}

struct icon_layer {
    rgb colour;
    double alpha;
};

// The layers of one cell at a pixel centre, bottom first.
std::vector<icon_layer> icon_layers(int cell, double x, double y) {
    rgb const outline{20, 20, 20};
    switch (cell) {
    case 0:
    case 1: {
        rgb const lamp = cell == 0 ? rgb{40, 230, 70} : rgb{235, 40, 40};
        return {{outline, box(x, y, 20, 6, 44, 58)}, {{70, 70, 70}, box(x, y, 23, 9, 41, 55)},
                {lamp, disc(x, y, 32, cell == 0 ? 44 : 20, 8)}};
    }
    case 2:
        return {{outline, std::max({stroke(x, y, 32, 58, 32, 32, 7), stroke(x, y, 32, 32, 14, 8, 7),
                                    stroke(x, y, 32, 32, 50, 8, 7)})},
                {{240, 210, 60}, std::max({stroke(x, y, 32, 58, 32, 32, 4), stroke(x, y, 32, 32, 14, 8, 4),
                                           stroke(x, y, 32, 32, 50, 8, 4)})}};
    case 3:
        return {{outline, std::max(stroke(x, y, 32, 54, 44, 18, 5), box(x, y, 14, 48, 50, 60))},
                {{110, 150, 235}, disc(x, y, 44, 16, 9)}};
    default: {
        // the distance outside the apex-up triangle (32, 6), (6, 58), (58, 58), less the inset
        auto const outside = [x, y](double inset) {
            return coverage(std::max({y - 58 + inset, (x - 32) * 0.894 - (y - 6) * 0.447 + inset,
                                      -(x - 32) * 0.894 - (y - 6) * 0.447 + inset}));
        };
        double const outer = outside(0.0);
        double const inner = outside(5.5);
        return {{outline, outer}, {{250, 140, 30}, inner},
                {outline, std::max(box(x, y, 30, 24, 34, 42), disc(x, y, 32, 48, 2.5))}};
    }
    }
}

std::vector<unsigned char> map_icons_picture() {
    int const width = icon_side * icon_count;
    std::vector<unsigned char> out(static_cast<std::size_t>(width * icon_side) * 4, 0);
    for (int y = 0; y < icon_side; ++y) {
        for (int x = 0; x < width; ++x) {
            double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0; // premultiplied, "over" each layer
            for (auto const &layer : icon_layers(x / icon_side, x % icon_side + 0.5, y + 0.5)) {
                red = layer.colour.r * layer.alpha + red * (1.0 - layer.alpha);
                green = layer.colour.g * layer.alpha + green * (1.0 - layer.alpha);
                blue = layer.colour.b * layer.alpha + blue * (1.0 - layer.alpha);
                alpha = layer.alpha + alpha * (1.0 - layer.alpha);
            }
            auto *texel = &out[(static_cast<std::size_t>(y) * width + x) * 4];
            if (alpha > 0.0) {
                texel[0] = static_cast<unsigned char>(std::lround(red / alpha));
                texel[1] = static_cast<unsigned char>(std::lround(green / alpha));
                texel[2] = static_cast<unsigned char>(std::lround(blue / alpha));
            }
            texel[3] = static_cast<unsigned char>(std::lround(alpha * 255.0));
        }
    }
    return out;
}

// Rain and snow for the precipitation layers: light streaks or flakes on a clear ground, alpha carrying
// the form. The layers repeat the picture round the viewer and scroll it downwards, so every mark wraps
// across the edges and the picture tiles both ways.
void blend_texel(std::vector<unsigned char> &out, int x, int y, rgb colour, double alpha) {
    auto *texel = &out[(static_cast<std::size_t>((y % side + side) % side) * side + (x % side + side) % side) * 4];
    auto const value = std::max<int>(texel[3], static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0)));
    texel[0] = static_cast<unsigned char>(colour.r);
    texel[1] = static_cast<unsigned char>(colour.g);
    texel[2] = static_cast<unsigned char>(colour.b);
    texel[3] = static_cast<unsigned char>(value);
}

std::vector<unsigned char> clear_picture(rgb colour) {
    std::vector<unsigned char> out;
    for (int i = 0; i < side * side; ++i) {
        out.insert(out.end(), {static_cast<unsigned char>(colour.r), static_cast<unsigned char>(colour.g),
                               static_cast<unsigned char>(colour.b), 0});
    }
    return out;
}

// Thin falling streaks, brightest in their middle.
std::vector<unsigned char> rain_picture(int streaks, double strength, std::uint32_t seed) {
    rgb const colour{210, 220, 235};
    auto out = clear_picture(colour);
    sequence random(seed);
    for (int i = 0; i < streaks; ++i) {
        int const x = random.next(side);
        int const top = random.next(side);
        int const length = 24 + random.next(40);
        double const weight = strength * (0.6 + 0.4 * random.next(100) / 100.0);
        for (int step = 0; step < length; ++step) {
            double const along = (step + 0.5) / length;
            blend_texel(out, x, top + step, colour, weight * std::sin(along * 3.14159265358979));
        }
    }
    return out;
}

// Soft round flakes of a few sizes.
std::vector<unsigned char> snow_picture(int flakes, double strength, std::uint32_t seed) {
    rgb const colour{250, 250, 255};
    auto out = clear_picture(colour);
    sequence random(seed);
    for (int i = 0; i < flakes; ++i) {
        int const cx = random.next(side);
        int const cy = random.next(side);
        double const radius = 1.5 + random.next(20) / 10.0;
        int const reach = static_cast<int>(std::ceil(radius));
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                double const r = std::sqrt(static_cast<double>(dx * dx + dy * dy)) / radius;
                if (r < 1.0) {
                    blend_texel(out, cx + dx, cy + dy, colour, strength * (1.0 - r * r));
                }
            }
        }
    }
    return out;
}

// The names the precipitation's texture choice asks for: light below an overcast of 1.35, medium above.
bool write_precipitation(std::string const &directory) {
    return write_png(directory + "rain_light.png", rain_picture(40, 0.35, 11u), true) &&
           write_png(directory + "rain_medium.png", rain_picture(110, 0.5, 12u), true) &&
           write_png(directory + "snow_light.png", snow_picture(60, 0.7, 13u), true) &&
           write_png(directory + "snow_medium.png", snow_picture(160, 0.85, 14u), true);
}

// 8 x 8 magenta and black squares of one texel: the placeholder of an unusable material.
std::vector<unsigned char> invalid_picture() {
    std::vector<unsigned char> out;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool const lit = ((x + y) & 1) == 0;
            out.insert(out.end(), {static_cast<unsigned char>(lit ? 255 : 0), 0, static_cast<unsigned char>(lit ? 255 : 0)});
        }
    }
    return out;
}

// 64 x 64 sphere-map gradient: sky blue above, fading through the horizon to ground brown below.
std::vector<unsigned char> reflections_picture() {
    std::vector<unsigned char> out;
    for (int y = 0; y < 64; ++y) {
        double const t = y / 63.0; // 0 top row
        double const sky = std::clamp(1.0 - 2.0 * t, 0.0, 1.0);
        double const ground = std::clamp(2.0 * t - 1.0, 0.0, 1.0);
        double const horizon = 1.0 - sky - ground;
        auto const mix = [&](double a, double b, double c) {
            return static_cast<unsigned char>(std::lround(std::clamp(a * sky + b * horizon + c * ground, 0.0, 255.0)));
        };
        for (int x = 0; x < 64; ++x) {
            out.insert(out.end(), {mix(90, 200, 110), mix(140, 200, 90), mix(220, 200, 60)});
        }
    }
    return out;
}

bool write_effects(std::string const &directory) {
    return write_png(directory + "lightglare.png", fx_picture(glare_shape, {255, 255, 255}), true) &&
           write_png(directory + "sun.png", fx_picture(sun_shape, {255, 250, 230}), true) &&
           write_png(directory + "moon.png", moon_atlas(), true, 256, 256) &&
           write_png(directory + "smoke.png", fx_picture(smoke_shape, {200, 200, 200}), true) &&
           write_png(directory + "headlights.png", fx_picture(headlight_shape, {255, 255, 255}), true) &&
           write_png(directory + "invalid.png", invalid_picture(), false, 8, 8) &&
           write_png(directory + "reflections.png", reflections_picture(), false, 64, 64);
}

// The launcher's pictures: 64 x 30 thumbnails of the skins, types and group, the default "other", a
// background in blue tones and the demo scenario's picture. Opaque RGB, drawn from rectangles and discs.
class thumb_canvas {
public:
    thumb_canvas(int width, int height, rgb ground) : width_(width), height_(height), pixels_(width * height, ground) {}

    void rect(int x0, int y0, int x1, int y1, rgb colour) {
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
                pixels_[y * width_ + x] = colour;
            }
        }
    }
    void disc(double cx, double cy, double radius, rgb colour) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < radius) {
                    pixels_[y * width_ + x] = colour;
                }
            }
        }
    }
    bool write(std::string const &path) const { return write_png(path, bytes_of(pixels_, -1), false, width_, height_); }

private:
    int width_;
    int height_;
    std::vector<rgb> pixels_;
};

constexpr int thumb_width = 64;
constexpr int thumb_height = 30;
constexpr rgb thumb_sky{205, 215, 225};
constexpr rgb thumb_dark{35, 35, 38};

// Body, roof and running gear of a vehicle side spanning x0..x1, its roof at y 9 and floor at y 23.
void thumb_vehicle(thumb_canvas &canvas, int x0, int x1, rgb body, rgb roof) {
    canvas.rect(x0 + 1, 8, x1 - 1, 10, roof);
    canvas.rect(x0, 10, x1, 23, body);
    canvas.rect(x0 + 3, 23, x1 - 3, 25, thumb_dark);
    for (double const wheel : {x0 + 7.0, x0 + 13.0, x1 - 13.0, x1 - 7.0}) {
        canvas.disc(wheel, 26, 2.6, rgb{60, 60, 64});
    }
}

void thumb_windows(thumb_canvas &canvas, int x0, int x1, int step, rgb glass) {
    for (int x = x0; x + 4 <= x1; x += step) {
        canvas.rect(x, 12, x + 4, 17, glass);
    }
}

void thumb_pantograph(thumb_canvas &canvas, int centre) {
    canvas.rect(centre - 5, 7, centre + 5, 8, thumb_dark);
    canvas.rect(centre - 1, 3, centre + 1, 7, thumb_dark);
    canvas.rect(centre - 7, 2, centre + 7, 3, thumb_dark);
}

void thumb_rail(thumb_canvas &canvas) { canvas.rect(0, 28, thumb_width, 30, rgb{120, 110, 100}); }

// The demo locomotive in its blue livery with a white band and two pantographs.
thumb_canvas loco_thumbnail() {
    thumb_canvas canvas(thumb_width, thumb_height, thumb_sky);
    thumb_rail(canvas);
    thumb_pantograph(canvas, 20);
    thumb_pantograph(canvas, 44);
    thumb_vehicle(canvas, 4, 60, rgb{38, 92, 150}, rgb{150, 155, 160});
    canvas.rect(4, 18, 60, 20, rgb{225, 225, 220});
    canvas.rect(6, 12, 11, 17, rgb{45, 62, 80});
    canvas.rect(53, 12, 58, 17, rgb{45, 62, 80});
    return canvas;
}

// The demo coach: green with a row of windows.
thumb_canvas coach_thumbnail() {
    thumb_canvas canvas(thumb_width, thumb_height, thumb_sky);
    thumb_rail(canvas);
    thumb_vehicle(canvas, 2, 62, rgb{40, 110, 60}, rgb{140, 145, 150});
    thumb_windows(canvas, 7, 58, 7, rgb{200, 215, 225});
    return canvas;
}

// The demo wagon: a low brown box with planks.
thumb_canvas wagon_thumbnail() {
    thumb_canvas canvas(thumb_width, thumb_height, thumb_sky);
    thumb_rail(canvas);
    canvas.rect(6, 13, 58, 23, rgb{120, 70, 40});
    for (int x = 10; x < 58; x += 8) {
        canvas.rect(x, 13, x + 1, 23, rgb{90, 50, 30});
    }
    canvas.rect(9, 23, 55, 25, thumb_dark);
    for (double const wheel : {14.0, 22.0, 42.0, 50.0}) {
        canvas.disc(wheel, 26, 2.6, rgb{60, 60, 64});
    }
    return canvas;
}

// The category pictures: a plain silhouette on a pale yellow ground.
thumb_canvas electric_thumbnail() {
    thumb_canvas canvas(thumb_width, thumb_height, rgb{235, 225, 170});
    thumb_pantograph(canvas, 32);
    thumb_vehicle(canvas, 6, 58, rgb{70, 70, 80}, rgb{70, 70, 80});
    thumb_windows(canvas, 9, 14, 7, rgb{235, 225, 170});
    thumb_windows(canvas, 51, 56, 7, rgb{235, 225, 170});
    return canvas;
}

thumb_canvas carriage_thumbnail() {
    thumb_canvas canvas(thumb_width, thumb_height, rgb{235, 225, 170});
    thumb_vehicle(canvas, 4, 60, rgb{70, 70, 80}, rgb{70, 70, 80});
    thumb_windows(canvas, 9, 56, 7, rgb{235, 225, 170});
    return canvas;
}

// The demo group: the locomotive's front half coupled to a coach.
thumb_canvas group_thumbnail() {
    thumb_canvas canvas(thumb_width, thumb_height, thumb_sky);
    thumb_rail(canvas);
    thumb_pantograph(canvas, 14);
    thumb_vehicle(canvas, 1, 31, rgb{38, 92, 150}, rgb{150, 155, 160});
    canvas.rect(1, 18, 31, 20, rgb{225, 225, 220});
    thumb_vehicle(canvas, 33, 63, rgb{40, 110, 60}, rgb{140, 145, 150});
    thumb_windows(canvas, 37, 60, 6, rgb{200, 215, 225});
    return canvas;
}

// Anything without a picture of its own: a grey card with a dark question mark.
thumb_canvas other_thumbnail() {
    thumb_canvas canvas(thumb_width, thumb_height, rgb{150, 150, 150});
    rgb const mark{50, 50, 55};
    canvas.rect(27, 5, 37, 8, mark);
    canvas.rect(35, 7, 38, 14, mark);
    canvas.rect(31, 13, 36, 16, mark);
    canvas.rect(31, 15, 34, 20, mark);
    canvas.rect(31, 22, 34, 25, mark);
    canvas.rect(26, 7, 29, 10, mark);
    return canvas;
}

// The launcher's background: deep blue at the top through a lighter blue horizon, with a pale track
// running towards it.
thumb_canvas launcher_background() {
    constexpr int width = 512;
    constexpr int height = 256;
    thumb_canvas canvas(width, height, rgb{0, 0, 0});
    for (int y = 0; y < height; ++y) {
        int const shade = y < 160 ? y * 80 / 160 : 80 - (y - 160) * 50 / 96;
        canvas.rect(0, y, width, y + 1, rgb{15 + shade / 2, 35 + shade, 90 + shade});
    }
    for (int y = 160; y < height; ++y) {
        int const spread = (y - 160) * 2;
        int const thickness = 2 + (y - 160) / 16;
        rgb const rail{150, 175, 215};
        canvas.rect(width / 2 - 6 - spread - thickness, y, width / 2 - 6 - spread, y + 1, rail);
        canvas.rect(width / 2 + 6 + spread, y, width / 2 + 6 + spread + thickness, y + 1, rail);
    }
    return canvas;
}

// The demo scenario's picture: red top half, blue bottom half, so that its orientation shows.
thumb_canvas scenario_picture() {
    thumb_canvas canvas(128, 64, rgb{40, 60, 200});
    canvas.rect(0, 0, 128, 32, rgb{200, 40, 40});
    return canvas;
}

bool write_launcher_pictures(std::string const &textures, std::string const &scenery_images) {
    std::string const mini = textures + "mini/";
    return loco_thumbnail().write(mini + "demo_loco.png") && coach_thumbnail().write(mini + "demo_coach.png") &&
           wagon_thumbnail().write(mini + "demo_wagon.png") && electric_thumbnail().write(mini + "electric.png") &&
           carriage_thumbnail().write(mini + "carriage.png") && group_thumbnail().write(mini + "demo.png") &&
           other_thumbnail().write(mini + "other.png") &&
           launcher_background().write(textures + "logo/launcher_blue.png") &&
           scenario_picture().write(scenery_images + "demo.png");
}

bool write_file(std::string const &path, std::string const &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_demo_textures DEMO_DIRECTORY SURFACE_DIRECTORY SCENERY_IMAGE_DIRECTORY\n");
        return 2;
    }
    std::string const directory = std::string(argv[1]) + "/";
    std::string const surfaces = std::string(argv[2]) + "/";
    std::string const scenery_images = std::string(argv[3]) + "/";
    auto const ground = bytes_of(ground_picture(), -1);
    bool const written = write_file(directory + "brick.dds", dds_dxt1(brick_picture(0, 0, false))) &&
                         write_file(directory + "brick_snow.tga", tga_rle24(brick_picture(0, 0, true))) &&
                         write_png(directory + "brick_wet.png", bytes_of(brick_picture(0, 45, false), -1), false) &&
                         write_png(directory + "glass.png", bytes_of(glass_picture(), 96), true) &&
                         write_png(directory + "clouds.png", clouds_picture(), true) &&
                         write_png(directory + "cabpanel.png", bytes_of(cab_panel_picture(), -1), false, 512, 128) &&
                         write_vehicle_skins(directory) &&
                         write_png(surfaces + "vehicle_mini.png", vehicle_mini_picture(), true, mini_canvas::width,
                                   mini_canvas::height) &&
                         stbi_write_jpg((directory + "ground.jpg").c_str(), side, side, 3, ground.data(), 90) != 0 &&
                         write_surfaces(surfaces) && write_effects(surfaces + "fx/") &&
                         write_precipitation(surfaces + "fx/") &&
                         write_png(surfaces + "logo.png", logo_picture(), false) &&
                         write_png(surfaces + "map_icons.png", map_icons_picture(), true, icon_side * icon_count,
                                   icon_side) &&
                         write_launcher_pictures(surfaces, scenery_images);
    if (!written) {
        std::fprintf(stderr, "make_demo_textures: could not write into %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
