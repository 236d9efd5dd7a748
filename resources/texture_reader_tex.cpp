// TEX reader: this system's own uncompressed RGB or RGBA pictures, bottom row first.
#include <array>
#include <cstring>

#include "core/logs.h"
#include "resources/texture_reader_common.h"
#include "resources/texture_readers.h"

// Reads a 12-byte header, a four-character tag followed by width and height as little-endian
// 32-bit numbers, then takes the pixel bytes over unchanged.
bool read_tex(texture_byte_source &source, std::string const &name, int, texture_data &data) {
    using namespace texture_reading;
    reset(data);
    std::array<std::uint8_t, 12> header{};
    if (!source.read_exact(header.data(), header.size())) {
        return fail_malformed(name, data);
    }
    std::size_t pixel_bytes = 0;
    if (std::memcmp(header.data(), "RGB ", 4) == 0) {
        pixel_bytes = 3;
    } else if (std::memcmp(header.data(), "RGBA", 4) == 0) {
        pixel_bytes = 4;
    } else {
        // The tag has no terminator of its own, so strnlen stops at four characters or at an
        // earlier zero byte.
        auto const *tag = reinterpret_cast<char const *>(header.data());
        report_error("Bad texture: unrecognized TEX texture sub-format: " + std::string(tag, strnlen(tag, 4)),
                     log_types::texture);
        return fail_quietly(data);
    }
    auto const width = static_cast<std::int32_t>(load_u32(header.data() + 4));
    auto const height = static_cast<std::int32_t>(load_u32(header.data() + 8));
    // The sides are signed here, so a stored 0xFFFFFFFF becomes -1 and is refused.
    if (width <= 0 || height <= 0) {
        return fail_malformed(name, data);
    }
    // A product too big for the type sticks at the maximum instead of wrapping to a small number
    // that would pass the next test. A 2 x 2 RGB picture needs 12 bytes; extra bytes after the
    // pixels are ignored.
    auto const bytes = saturating_multiply(saturating_multiply(width, height), pixel_bytes);
    if (bytes > source.remaining()) {
        return fail_malformed(name, data);
    }
    data.pixels.resize(bytes);
    if (!source.read_exact(data.pixels.data(), bytes)) {
        return fail_malformed(name, data);
    }
    data.width = width;
    data.height = height;
    auto const format = pixel_bytes == 4 ? texture_formats::rgba : texture_formats::rgb;
    return finish_single_level(data, format, format);
}
