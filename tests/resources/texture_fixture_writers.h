// Byte writers of small texture files for the tests and the fuzz seeds: DDS, KTX, TGA and TEX here,
// PNG, BMP and JPEG through their libraries (texture_fixture_writers.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace texture_fixtures {

inline void put_u8(std::string &out, unsigned value) { out.push_back(static_cast<char>(value & 0xFF)); }
inline void put_u16(std::string &out, unsigned value) {
    put_u8(out, value);
    put_u8(out, value >> 8);
}
inline void put_u32(std::string &out, std::uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}
inline void put_u32_big(std::string &out, std::uint32_t value) {
    put_u8(out, value >> 24);
    put_u8(out, value >> 16);
    put_u8(out, value >> 8);
    put_u8(out, value);
}

// Bytes per level: 4 x 4 blocks of block_bytes, or whole pixels of pixel_bytes when block_bytes is 0.
inline std::size_t level_size(int width, int height, std::size_t block_bytes, std::size_t pixel_bytes = 0) {
    if (block_bytes == 0) {
        return static_cast<std::size_t>(width) * height * pixel_bytes;
    }
    return static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4) * block_bytes;
}

// Every byte of level l of face f is 16 * f + l + 1, so a test can tell which level it holds.
inline std::string labelled_levels(int width, int height, int levels, int faces, std::size_t block_bytes,
                                   std::size_t pixel_bytes = 0) {
    std::string out;
    for (int face = 0; face < faces; ++face) {
        int w = width;
        int h = height;
        for (int level = 0; level < levels; ++level) {
            out.append(level_size(w, h, block_bytes, pixel_bytes), static_cast<char>(16 * face + level + 1));
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
        }
    }
    return out;
}

// One DXT1 block of a solid 5:6:5 colour: both end points the colour, every index 0.
inline std::string dxt1_solid_block(std::uint16_t colour) {
    std::string out;
    put_u16(out, colour);
    put_u16(out, colour);
    put_u32(out, 0);
    return out;
}

struct dds_fixture {
    int width = 4;
    int height = 4;
    int mip_count = 1;
    char const *four_cc = "DXT1"; // ignored when dxgi is set
    std::uint32_t dxgi = 0;       // non-zero: a "DX10" extension header with this format
    bool cube = false;
    std::string payload{}; // the data after the headers
};

// A well-formed header (flags, caps, pixel-format size) followed by the payload.
inline std::string dds_file(dds_fixture const &fixture) {
    std::string out = "DDS ";
    put_u32(out, 124);
    put_u32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000); // caps, height, width, pixel format, mipmap count
    put_u32(out, fixture.height);
    put_u32(out, fixture.width);
    put_u32(out, 0);                  // pitch or linear size
    put_u32(out, 0);                  // depth
    put_u32(out, fixture.mip_count);
    out.append(44, '\0');             // reserved
    put_u32(out, 32);                 // pixel-format size
    put_u32(out, 0x4);                // four-character code present
    out.append(fixture.dxgi != 0 ? "DX10" : fixture.four_cc, 4);
    out.append(20, '\0');             // bit count and masks
    put_u32(out, 0x1000 | 0x400000 | 0x8); // texture, mipmap, complex
    put_u32(out, fixture.cube ? 0x200 | 0xFC00 : 0);
    out.append(12, '\0');             // caps3, caps4, reserved
    if (fixture.dxgi != 0) {
        put_u32(out, fixture.dxgi);
        put_u32(out, 3); // 2-D
        put_u32(out, fixture.cube ? 0x4 : 0);
        put_u32(out, 1); // array size
        put_u32(out, 0);
    }
    return out + fixture.payload;
}

constexpr std::uint32_t gl_etc2_rgba8 = 0x9278;
constexpr std::uint32_t gl_dxt5 = 0x83F3;

struct ktx_fixture {
    std::uint32_t internal_format = gl_etc2_rgba8;
    int width = 8;
    int height = 8;
    int levels = 1;
    int faces = 1;
    bool big_endian = false;
    std::string key_values{}; // bytesOfKeyValueData bytes
};

// KTX 1 with ETC2-sized images; every byte of level l of face f is 16 * f + l + 1.
inline std::string ktx_file(ktx_fixture const &fixture) {
    std::string out = "\xABKTX 11\xBB\r\n\x1A\n";
    auto put = fixture.big_endian ? put_u32_big : put_u32;
    put(out, 0x04030201);
    put(out, 0);      // glType (compressed)
    put(out, 1);      // glTypeSize
    put(out, 0);      // glFormat
    put(out, fixture.internal_format);
    put(out, 0x1908); // glBaseInternalFormat
    put(out, fixture.width);
    put(out, fixture.height);
    put(out, 0);      // depth
    put(out, 0);      // array elements
    put(out, fixture.faces);
    put(out, fixture.levels);
    put(out, static_cast<std::uint32_t>(fixture.key_values.size()));
    out += fixture.key_values;
    int w = fixture.width;
    int h = fixture.height;
    for (int level = 0; level < fixture.levels; ++level) {
        auto const image = level_size(w, h, 16);
        put(out, static_cast<std::uint32_t>(image));
        for (int face = 0; face < fixture.faces; ++face) {
            out.append(image, static_cast<char>(16 * face + level + 1));
        }
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return out;
}

struct tga_fixture {
    int image_type = 2; // 2 raw, 10 run-length
    int bits = 32;
    int width = 1;
    int height = 1;
    bool top_left = false;
    std::string id{};
    int colour_map_type = 0;
    std::string pixels{}; // width * height * bits / 8 bytes, file order
};

// Run-length packets of up to 128 pixels: repeats of one pixel, else literal runs.
inline std::string tga_run_length(std::string const &pixels, std::size_t pixel_bytes) {
    std::string out;
    auto const count = pixels.size() / pixel_bytes;
    auto pixel = [&](std::size_t i) { return pixels.substr(i * pixel_bytes, pixel_bytes); };
    std::size_t i = 0;
    while (i < count) {
        std::size_t run = 1;
        while (i + run < count && run < 128 && pixel(i + run) == pixel(i)) {
            ++run;
        }
        if (run > 1) {
            put_u8(out, 0x80 | (run - 1));
            out += pixel(i);
        } else {
            std::size_t literal = 1;
            while (i + literal < count && literal < 128 &&
                   (i + literal + 1 >= count || pixel(i + literal) != pixel(i + literal + 1))) {
                ++literal;
            }
            put_u8(out, literal - 1);
            out += pixels.substr(i * pixel_bytes, literal * pixel_bytes);
            run = literal;
        }
        i += run;
    }
    return out;
}

inline std::string tga_file(tga_fixture const &fixture) {
    std::string out;
    put_u8(out, static_cast<unsigned>(fixture.id.size()));
    put_u8(out, fixture.colour_map_type);
    put_u8(out, fixture.image_type);
    out.append(5, '\0'); // no colour map: first entry, length and entry size
    put_u16(out, 0);
    put_u16(out, 0);
    put_u16(out, fixture.width);
    put_u16(out, fixture.height);
    put_u8(out, fixture.bits);
    put_u8(out, fixture.top_left ? 0x20 | (fixture.bits == 32 ? 8 : 0) : (fixture.bits == 32 ? 8 : 0));
    out += fixture.id;
    bool const run_length = fixture.image_type == 10 || fixture.image_type == 11;
    return out + (run_length ? tga_run_length(fixture.pixels, std::max(1, fixture.bits / 8)) : fixture.pixels);
}

inline std::string tex_file(char const *tag, std::int32_t width, std::int32_t height, std::string const &pixels) {
    std::string out(tag, 4);
    put_u32(out, static_cast<std::uint32_t>(width));
    put_u32(out, static_cast<std::uint32_t>(height));
    return out + pixels;
}

// Picture files of the given pixels, rows top first as the files store them.
std::string png_file(int width, int height, int channels, std::string const &top_down_pixels);
std::string bmp_file(int width, int height, int channels, std::string const &top_down_pixels);
std::string jpg_file(int width, int height, int channels, std::string const &top_down_pixels, int quality = 95);

} // namespace texture_fixtures
