// DDS reader: block-compressed and half-float levels, cube maps, level skipping by the size limit.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/logs.h"
#include "resources/texture_reader_common.h"
#include "resources/texture_readers.h"

namespace {

using namespace texture_reading;
namespace fmt = texture_formats;

// Reads a DDS file in one pass: magic, header, optional DX10 extension, then pixel data. The pixel
// format is settled first because level_bytes needs it for every size that follows. Levels above
// size_limit are counted as skipped, the rest as kept, and both sums are checked against the bytes
// left in the source before pixels is allocated. Each face's kept levels are then copied back to
// back into the output. Data of another kind fails quietly, while truncated data is logged as
// malformed.
constexpr std::size_t header_size = 124;
constexpr std::size_t dx10_size = 20;

// Exactly one of block_bytes and pixel_bytes is non-zero; level_bytes and is_half_float both tell
// the two kinds apart by block_bytes == 0.
struct dds_format {
    unsigned int data_format = 0;
    unsigned int components = 0;
    std::size_t block_bytes = 0; // per 4 x 4 block; 0 for half floats
    std::size_t pixel_bytes = 0; // half floats only
};

bool format_from_dxgi(std::uint32_t dxgi, dds_format &format) {
    switch (dxgi) {
    case 10: format = {fmt::rgba16f, 0, 0, 8}; return true;
    case 34: format = {fmt::rg16f, 0, 0, 4}; return true;
    case 71: format = {fmt::dxt1, fmt::rgb, 8, 0}; return true;
    case 74: format = {fmt::dxt3, fmt::rgba, 16, 0}; return true;
    case 77: format = {fmt::dxt5, fmt::rgba, 16, 0}; return true;
    case 80: format = {fmt::rgtc1, fmt::red, 8, 0}; return true;
    case 83: format = {fmt::rgtc2, fmt::rg, 16, 0}; return true;
    case 98: format = {fmt::bptc_unorm, 0, 16, 0}; return true;
    default: return false;
    }
}

// Goes through the DXGI numbers so that an old-style code and its DX10 counterpart give the same
// format.
bool format_from_four_cc(std::uint8_t const *code, dds_format &format) {
    if (std::memcmp(code, "DXT1", 4) == 0) {
        return format_from_dxgi(71, format);
    }
    if (std::memcmp(code, "DXT3", 4) == 0) {
        return format_from_dxgi(74, format);
    }
    if (std::memcmp(code, "DXT5", 4) == 0) {
        return format_from_dxgi(77, format);
    }
    return false;
}

// Sides round up to whole 4 x 4 blocks: a 5 x 5 DXT1 level takes 2 * 2 * 8 = 32 bytes. Half floats
// have no blocks, so 5 x 5 at 8 bytes a pixel takes 200.
std::uint64_t level_bytes(dds_format const &format, std::uint64_t width, std::uint64_t height) {
    if (format.block_bytes == 0) {
        return saturating_multiply(saturating_multiply(width, height), format.pixel_bytes);
    }
    return saturating_multiply(saturating_multiply((width + 3) / 4, (height + 3) / 4), format.block_bytes);
}

// Counts the halvings of the longer side down to 1: 256 x 64 gives 9 levels.
int full_chain_length(std::uint32_t width, std::uint32_t height) {
    auto side = std::max(width, height);
    int levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

// Stops at 1, so the short side of a narrow picture stays valid while the long one goes on
// halving.
std::uint32_t half_side(std::uint32_t side) { return std::max<std::uint32_t>(1, side / 2); }

} // namespace

bool read_dds(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data) {
    reset(data);
    std::array<std::uint8_t, 4 + header_size> header{};
    if (source.read(header.data(), 4) != 4 || std::memcmp(header.data(), "DDS ", 4) != 0) {
        return fail_quietly(data);
    }
    if (!source.read_exact(header.data() + 4, header_size)) {
        return fail_malformed(name, data);
    }
    auto const *fields = header.data() + 4;
    auto const pixel_flags = load_u32(fields + 76);
    auto const *four_cc = fields + 80;
    dds_format format;
    if ((pixel_flags & 0x4) != 0 && std::memcmp(four_cc, "DX10", 4) == 0) {
        std::array<std::uint8_t, dx10_size> extension{};
        if (!source.read_exact(extension.data(), dx10_size)) {
            return fail_malformed(name, data);
        }
        if (!format_from_dxgi(load_u32(extension.data()), format)) {
            return fail_quietly(data);
        }
    } else if (!format_from_four_cc(four_cc, format)) {
        return fail_quietly(data);
    }
    std::uint32_t width = load_u32(fields + 12);
    std::uint32_t height = load_u32(fields + 8);
    if (width == 0 || height == 0) {
        return fail_quietly(data);
    }
    // The stored count is capped at the full chain, so a 256 x 64 file claiming 40 levels is read
    // as 9 and the loops below stay short.
    int const file_levels = static_cast<int>(std::min<std::uint32_t>(load_u32(fields + 24), full_chain_length(width, height)));
    // Any one of the cube map or face bits selects six faces; the length check then demands data
    // for all of them.
    int const face_count = (load_u32(fields + 108) & 0xFE00) != 0 ? 6 : 1;

    // Sizes of one face's levels, dropped ones first.
    std::uint64_t skipped = 0;
    int level_count = file_levels;
    auto const limit = static_cast<std::uint32_t>(std::max(size_limit, 0));
    // Both sides must fit. A limit of 0 or less fits nothing, so the loop uses up the levels and
    // the read fails below. Once it ends with a level left, the sides fit in an int.
    while (level_count > 0 && (width > limit || height > limit)) {
        skipped = saturating_add(skipped, level_bytes(format, width, height));
        width = half_side(width);
        height = half_side(height);
        --level_count;
        write_log_str("Texture pixelcount exceeds specified limits, skipping mipmap level", log_types::generic);
    }
    if (level_count < 1) {
        return fail_no_fitting_level(name, data);
    }
    std::uint64_t kept = 0;
    std::uint32_t level_width = width;
    std::uint32_t level_height = height;
    for (int level = 0; level < level_count; ++level) {
        auto const bytes = level_bytes(format, level_width, level_height);
        data.levels.push_back({static_cast<int>(level_width), static_cast<int>(level_height), bytes});
        kept = saturating_add(kept, bytes);
        level_width = half_side(level_width);
        level_height = half_side(level_height);
    }
    // Every face but the last holds its whole chain; the last one needs only its kept levels.
    auto const needed = saturating_multiply(saturating_add(skipped, kept), static_cast<std::uint64_t>(face_count));
    // An overflowing sum has saturated and fails here as well. Passing this test bounds the
    // allocation by the source's length and keeps the seek offsets below from wrapping.
    if (needed > source.remaining()) {
        return fail_malformed(name, data);
    }
    data.pixels.resize(kept * static_cast<std::size_t>(face_count));
    auto *out = data.pixels.data();
    auto const face_start = source.position();
    for (int face = 0; face < face_count; ++face) {
        // Steps over whole chains, then over this face's dropped levels. A 256 x 256 DXT1 cube map
        // with 9 levels and limit 128 skips 32768 bytes and keeps 10936 per face, so face 1 is
        // read from 43704 + 32768 = 76472 bytes after face_start.
        if (!source.seek(face_start + face * (skipped + kept) + skipped) || !source.read_exact(out, kept)) {
            return fail_malformed(name, data);
        }
        out += kept;
    }
    data.width = static_cast<int>(width);
    data.height = static_cast<int>(height);
    data.level_count = level_count;
    data.data_format = format.data_format;
    data.data_components = format.components;
    data.is_half_float = format.block_bytes == 0;
    data.face_count = face_count;
    data.target = face_count == 6 ? fmt::texture_cube_map : fmt::texture_2d;
    data.data_state = texture_data::ready;
    return true;
}
