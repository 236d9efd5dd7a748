// Helpers shared by the texture readers: the GL values they produce and their common log lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/texture_data.h"

namespace texture_formats {
constexpr unsigned int red = 0x1903;
constexpr unsigned int rgb = 0x1907;
constexpr unsigned int rgba = 0x1908;
constexpr unsigned int rg = 0x8227;
constexpr unsigned int bgra = 0x80E1;
constexpr unsigned int rgba16f = 0x881A;
constexpr unsigned int rg16f = 0x822F;
constexpr unsigned int dxt1_rgb = 0x83F0;
constexpr unsigned int dxt1 = 0x83F1;
constexpr unsigned int dxt3 = 0x83F2;
constexpr unsigned int dxt5 = 0x83F3;
constexpr unsigned int rgtc1 = 0x8DBB;
constexpr unsigned int rgtc2 = 0x8DBD;
constexpr unsigned int bptc_unorm = 0x8E8C;
constexpr unsigned int etc2_rgba8 = 0x9278;
constexpr unsigned int texture_2d = 0x0DE1;
constexpr unsigned int texture_cube_map = 0x8513;
} // namespace texture_formats

namespace texture_reading {

// Pictures decoded whole into memory may have no side above this.
constexpr int max_decoded_side = 16384;

// Empties what a reader fills, keeping nothing of an earlier read.
void reset(texture_data &data);
// "Bad texture: file ... is malformed and holds no texture data." to the program log; false.
bool fail_malformed(std::string const &name, texture_data &data);
// Sets data_state failed; false.
bool fail_quietly(texture_data &data);
// "Texture ... has no mipmaps which can fit ..." to the program log; false.
bool fail_no_fitting_level(std::string const &name, texture_data &data);
// Marks a single-level picture ready.
bool finish_single_level(texture_data &data, unsigned int format, unsigned int components);
// The whole rest of the source; empty when it cannot be read.
std::vector<std::uint8_t> read_rest(texture_byte_source &source);

// Byte counts saturate, so that absurd header sizes fail the length checks instead of wrapping.
inline std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

std::uint32_t load_u32(std::uint8_t const *bytes);
std::uint16_t load_u16(std::uint8_t const *bytes);

} // namespace texture_reading
