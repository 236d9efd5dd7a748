// KTX reader: the KTX 1 container and the DDS layout, of which only ETC2 RGBA8 is accepted.
#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>

#include "core/logs.h"
#include "resources/texture_reader_common.h"
#include "resources/texture_readers.h"

namespace {

using namespace texture_reading;
namespace fmt = texture_formats;

// Loads the whole source into memory and decodes it from there. parse_container picks the layout
// from the first bytes and fills a container with format, dimensions and data offset. Only ETC2
// RGBA8 goes further; other known formats are reported as unsupported, and anything else as a
// parsing failure. locate_levels then checks each level against the file length and records where
// its first image lies, after which read_ktx copies the levels that fit size_limit. No offset is
// used to copy pixels before that check has passed.
enum class container_format { unknown, other, etc2_rgba8 };

// The two differ in how levels follow each other: ktx1 puts a size field before each level and
// keeps all elements and faces of a level together, while dds has no size fields and finishes one
// face's chain before the next.
enum class container_layout { ktx1, dds };

// The fields are 64 bits wide although the headers store 32, so sums and products such as
// array_elements * faces do not wrap. It is meaningful only after a parse function has returned
// true.
struct container {
    container_layout layout = container_layout::ktx1;
    container_format format = container_format::unknown;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t depth = 1;
    std::uint64_t array_elements = 1;
    std::uint64_t faces = 1;
    std::uint64_t level_count = 1;
    std::uint64_t data_offset = 0;
};

constexpr std::array<std::uint8_t, 12> ktx1_identifier{0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31,
                                                       0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// glInternalFormat values the container knows; all but ETC2 RGBA8 are unsupported here.
constexpr std::uint32_t known_ktx_formats[] = {
    0x83F1, 0x83F2, 0x83F3,                                 // S3TC DXT1 RGBA, DXT3, DXT5
    0x8C70, 0x8C72,                                         // LATC1, LATC2
    0x8E8F, 0x8E8C,                                         // BPTC signed float, RGBA unorm
    0x8D64, 0x9274, 0x9278, 0x9276,                         // ETC1, ETC2 RGB8, RGBA8, punch-through
    0x8C00, 0x8C01, 0x8C02, 0x8C03, 0x9137, 0x9138,         // PVRTC 1 and 2
    0x8C92, 0x8C93, 0x87EE,                                 // ATC
    0x93B0, 0x93B2, 0x93B4, 0x93B5, 0x93B6, 0x93B8,         // ASTC 4x4 5x5 6x6 8x5 8x6 10x5
    0x1906, 0x8229, 0x8058, 0x8F97, 0x822C, 0x8051, 0x822A, // ALPHA R8 RGBA8 RGBA8_SNORM RG16 RGB8 R16
    0x822E, 0x822D, 0x822F, 0x8F99, 0x881A, 0x805B, 0x80E1, // R32F R16F RG16F RG16_SNORM RGBA16F RGBA16 BGRA
    0x8059, 0x8C3A, 0x822B, 0x8F95,                         // RGB10_A2 R11F_G11F_B10F RG8 RG8_SNORM
    0x803C, 0x1903, 0x1907, 0x1908, 0x83F0,                 // ALPHA8 RED RGB RGBA DXT1 RGB
};

// The size test comes first because every header field up to byte 63 is read without another
// check. A file whose byte-order mark does not read as 0x04030201 is refused, so no field needs
// swapping.
bool parse_ktx1(std::vector<std::uint8_t> const &file, container &parsed) {
    if (file.size() < 64 || !std::equal(ktx1_identifier.begin(), ktx1_identifier.end(), file.begin()) ||
        load_u32(file.data() + 12) != 0x04030201) {
        return false;
    }
    auto const internal_format = load_u32(file.data() + 28);
    if (std::find(std::begin(known_ktx_formats), std::end(known_ktx_formats), internal_format) ==
        std::end(known_ktx_formats)) {
        return false;
    }
    // 0 is accepted and becomes 1 below; other counts besides 1 and 6 are refused.
    auto const faces = load_u32(file.data() + 52);
    if (faces != 0 && faces != 1 && faces != 6) {
        return false;
    }
    parsed.layout = container_layout::ktx1;
    parsed.format = internal_format == fmt::etc2_rgba8 ? container_format::etc2_rgba8 : container_format::other;
    parsed.width = load_u32(file.data() + 36);
    // A stored 0 means the dimension or count is not used, and 1 keeps the size arithmetic from
    // collapsing to 0. Width has no such default and must be positive.
    parsed.height = std::max<std::uint32_t>(1, load_u32(file.data() + 40));
    parsed.depth = std::max<std::uint32_t>(1, load_u32(file.data() + 44));
    parsed.array_elements = std::max<std::uint32_t>(1, load_u32(file.data() + 48));
    parsed.faces = std::max<std::uint32_t>(1, faces);
    parsed.level_count = std::max<std::uint32_t>(1, load_u32(file.data() + 56));
    // The key and value data follows the 64-byte header and is stepped over unread. The 64-bit
    // constant keeps a huge length from wrapping, so the return test can refuse it.
    parsed.data_offset = 64ull + load_u32(file.data() + 60);
    return parsed.width > 0 && parsed.data_offset <= file.size();
}

// "ET2A" is the one code that leads to an accepted picture. The others are listed only so that
// they end as unsupported instead of as a parsing failure.
container_format dds_four_cc_format(std::uint8_t const *code) {
    if (std::memcmp(code, "ET2A", 4) == 0) {
        return container_format::etc2_rgba8;
    }
    for (char const *known : {"DXT1", "DXT3", "DXT5", "ATI1", "ATI2", "BC4U", "BC5U", "ETC1", "ETC2"}) {
        if (std::memcmp(code, known, 4) == 0) {
            return container_format::other;
        }
    }
    return container_format::unknown;
}

bool parse_dds(std::vector<std::uint8_t> const &file, container &parsed) {
    // 128 is the 4-byte magic plus the 124-byte header, which covers every fixed field read below.
    if (file.size() < 128 || load_u32(file.data() + 4) != 124) {
        return false;
    }
    auto const *header = file.data() + 4;
    auto const flags = load_u32(header + 4);
    auto const caps = load_u32(header + 104);
    auto const caps2 = load_u32(header + 108);
    // Height and width must be flagged as present, the pixel format block must state its own size
    // of 32, and the texture bit must be set.
    if ((flags & 0x6) != 0x6 || load_u32(header + 72) != 32 || (caps & 0x1000) == 0) {
        return false;
    }
    bool const cube = (caps2 & 0x200) != 0;
    // A cube map must carry all six faces; a partial one is refused.
    if (cube && (caps2 & 0xFC00) != 0xFC00) {
        return false;
    }
    auto const pixel_flags = load_u32(header + 76);
    auto const *four_cc = header + 80;
    parsed.data_offset = 128;
    if ((pixel_flags & 0x4) != 0 && std::memcmp(four_cc, "DX10", 4) == 0) {
        // The extension adds 20 bytes, and both its fields and the later pixel offset depend on
        // them being there.
        if (file.size() < 148) {
            return false;
        }
        auto const dxgi = load_u32(file.data() + 128);
        parsed.array_elements = std::max<std::uint32_t>(1, load_u32(file.data() + 140));
        parsed.data_offset = 148;
        // No DXGI number maps to ETC2 here, so a file with this extension gets no further than the
        // unsupported message.
        parsed.format = dxgi >= 1 && dxgi <= 132 ? container_format::other : container_format::unknown;
    } else if ((pixel_flags & 0x4) != 0) {
        parsed.format = dds_four_cc_format(four_cc);
    } else {
        auto const bits = load_u32(header + 84);
        // Uncompressed RGB(A), luminance or alpha data: known, never accepted.
        parsed.format = (bits == 8 || bits == 16 || bits == 24 || bits == 32) ? container_format::other
                                                                              : container_format::unknown;
    }
    if (parsed.format == container_format::unknown) {
        return false;
    }
    parsed.layout = container_layout::dds;
    parsed.height = load_u32(header + 8);
    parsed.width = load_u32(header + 12);
    parsed.depth = std::max<std::uint32_t>(1, load_u32(header + 20));
    parsed.faces = cube ? 6 : 1;
    // The stored level count is used only when the mipmap bit is set; without it the picture has
    // one level.
    parsed.level_count = (caps & 0x400000) != 0 ? std::max<std::uint32_t>(1, load_u32(header + 24)) : 1;
    return parsed.width > 0 && parsed.height > 0;
}

// Whatever lacks the DDS magic goes to parse_ktx1, which checks its own identifier. An empty file,
// as when the source cannot be read, therefore fails there on its size.
bool parse_container(std::vector<std::uint8_t> const &file, container &parsed) {
    if (file.size() >= 4 && std::memcmp(file.data(), "DDS ", 4) == 0) {
        return parse_dds(file, parsed);
    }
    return parse_ktx1(file, parsed);
}

// Each 4 x 4 block takes 16 bytes and partial blocks count whole: 5 x 5 gives 2 * 2 * 16 = 64
// bytes, and 1 x 1 still gives 16.
std::uint64_t etc2_image_bytes(std::uint64_t width, std::uint64_t height) {
    return saturating_multiply(16, saturating_multiply((width + 3) / 4, (height + 3) / 4));
}

// Adds 3 and clears the low two bits: 133 becomes 136, while 132 stays.
std::uint64_t round_up_4(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

// The file's levels as {offset of the image of element 0, face 0, slice 0; width; height}.
struct located_level {
    // Counted from the start of the file; offset + bytes has been checked against the file length
    // before an entry is added.
    std::uint64_t offset;
    std::uint64_t width;
    std::uint64_t height;
    std::uint64_t bytes;
};

// False when a level or its image-size field lies outside the file.
bool locate_levels(std::vector<std::uint8_t> const &file, container const &parsed, std::vector<located_level> &levels) {
    auto const size = static_cast<std::uint64_t>(file.size());
    auto width = parsed.width;
    auto height = parsed.height;
    auto depth = parsed.depth;
    auto offset = parsed.data_offset;
    // Every level holds at least one image of 16 bytes, so the file bounds the loop.
    for (std::uint64_t level = 0; level < parsed.level_count; ++level) {
        auto const image = etc2_image_bytes(width, height);
        if (parsed.layout == container_layout::ktx1) {
            // The field must fit before it is read, and the first test also keeps the subtraction
            // in the second from wrapping. The stored size is only checked against the file; the
            // step to the next level uses the computed size.
            if (offset + 4 > size || load_u32(file.data() + offset) > size - offset - 4) {
                return false;
            }
            offset += 4;
            if (image > size - offset) {
                return false;
            }
            levels.push_back({offset, width, height, image});
            // Slices are whole images; each face is padded to 4 bytes.
            auto const face_bytes = round_up_4(saturating_multiply(image, depth));
            // For an 8 x 8 picture with one face and data at 64, the size field is at 64 and the
            // image at 68. Its 64 bytes put the next field at 132 and the 4 x 4 image at 136.
            auto const level_bytes = saturating_multiply(parsed.array_elements * parsed.faces, face_bytes);
            if (level_bytes > size - offset) {
                return false;
            }
            offset = round_up_4(offset + level_bytes);
        } else {
            if (offset > size || image > size - offset) {
                return false;
            }
            levels.push_back({offset, width, height, image});
            // The step covers all depth slices of the level. It may pass the end of the file,
            // which the test at the next level catches; after the last level it does not matter.
            offset = saturating_add(offset, saturating_multiply(image, depth));
        }
        // Sides and depth halve separately and stop at 1, so an 8 x 2 picture goes on as 4 x 1, 2
        // x 1 and 1 x 1.
        width = std::max<std::uint64_t>(1, width / 2);
        height = std::max<std::uint64_t>(1, height / 2);
        depth = std::max<std::uint64_t>(1, depth / 2);
    }
    return true;
}

} // namespace

bool read_ktx(texture_byte_source &source, std::string const &name, int size_limit, texture_data &data) {
    reset(data);
    auto const file = read_rest(source);
    container parsed;
    if (!parse_container(file, parsed)) {
        report_error("Bad texture: KTX parsing failed", log_types::texture);
        return fail_quietly(data);
    }
    // Must come before locate_levels, whose sizes hold only for ETC2 RGBA8 blocks.
    if (parsed.format != container_format::etc2_rgba8) {
        report_error("Bad texture: currently unsupported KTX type", log_types::texture);
        return fail_quietly(data);
    }
    // The DDS layout stores every level of element 0, face 0 before the next face.
    std::vector<located_level> levels;
    if (!locate_levels(file, parsed, levels)) {
        return fail_malformed(name, data);
    }
    auto const limit = static_cast<std::uint64_t>(std::max(size_limit, 0));
    bool found_fit = false;
    for (auto const &level : levels) {
        // Levels run from largest to smallest, so once one fits, all later ones do and the test is
        // dropped. A limit of 0 or less lets none through.
        if (!found_fit && (level.width > limit || level.height > limit)) {
            continue;
        }
        if (!found_fit) {
            // The first level that fits gives the picture its size: 1024 x 512 with a limit of 300
            // starts at 256 x 128. Being within the limit, both sides also fit in an int.
            data.width = static_cast<int>(level.width);
            data.height = static_cast<int>(level.height);
            found_fit = true;
        }
        data.levels.push_back({static_cast<int>(level.width), static_cast<int>(level.height), level.bytes});
        // Copies one image per level, that of element 0, face 0, slice 0, so pixels holds the kept
        // levels back to back in the same order as data.levels.
        data.pixels.insert(data.pixels.end(), file.begin() + static_cast<std::ptrdiff_t>(level.offset),
                           file.begin() + static_cast<std::ptrdiff_t>(level.offset + level.bytes));
    }
    if (!found_fit) {
        return fail_no_fitting_level(name, data);
    }
    data.level_count = static_cast<int>(data.levels.size());
    data.data_format = fmt::etc2_rgba8;
    data.data_components = fmt::rgba;
    data.data_state = texture_data::ready;
    return true;
}
