// Little-endian readers and writers of every binary format, over standard byte streams.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include <glm/fwd.hpp>

// Values from memory that the caller has checked holds them, little-endian whatever the host order.
template <typename Unsigned>
Unsigned binary_load_le(char const *bytes) {
    Unsigned value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes, sizeof value);
    } else {
        for (std::size_t i = sizeof value; i-- > 0;) {
            value = static_cast<Unsigned>((value << 8) | static_cast<unsigned char>(bytes[i]));
        }
    }
    return value;
}
inline std::uint16_t binary_load_u16(char const *bytes) { return binary_load_le<std::uint16_t>(bytes); }
inline std::uint32_t binary_load_u32(char const *bytes) { return binary_load_le<std::uint32_t>(bytes); }
inline std::uint64_t binary_load_u64(char const *bytes) { return binary_load_le<std::uint64_t>(bytes); }
inline float binary_load_f32(char const *bytes) { return std::bit_cast<float>(binary_load_u32(bytes)); }
inline double binary_load_f64(char const *bytes) { return std::bit_cast<double>(binary_load_u64(bytes)); }

// Readers. A value whose bytes the stream can't deliver reads as 0 (a zero vector, a truncated
// string); callers judge errors by the stream's state. They never throw.
std::uint8_t binary_read_u8(std::istream &stream);
std::uint16_t binary_read_u16(std::istream &stream);
std::uint32_t binary_read_u32(std::istream &stream);
std::uint64_t binary_read_u64(std::istream &stream);
float binary_read_f32(std::istream &stream);
double binary_read_f64(std::istream &stream);
// Two bytes; true only for exactly 1.
bool binary_read_bool16(std::istream &stream);
glm::vec3 binary_read_vec3(std::istream &stream);
glm::vec4 binary_read_vec4(std::istream &stream);
glm::dvec3 binary_read_dvec3(std::istream &stream);
// Bytes up to the first zero byte (consumed, not kept) or the end of the stream.
std::string binary_read_string(std::istream &stream);
// Sixteen floats, column by column.
void binary_read_mat4(glm::mat4 &matrix, std::istream &stream);
// Sixteen doubles, column by column, each narrowed to float.
void binary_read_mat4_f64(glm::mat4 &matrix, std::istream &stream);

// Writers; each value goes to the stream in one write.
std::ostream &binary_write_u8(std::ostream &stream, std::uint8_t value);
// The low 16 bits of the value.
std::ostream &binary_write_u16(std::ostream &stream, std::uint32_t value);
std::ostream &binary_write_u32(std::ostream &stream, std::uint32_t value);
std::ostream &binary_write_i32(std::ostream &stream, std::int32_t value);
std::ostream &binary_write_u64(std::ostream &stream, std::uint64_t value);
std::ostream &binary_write_i64(std::ostream &stream, std::int64_t value);
std::ostream &binary_write_f32(std::ostream &stream, float value);
std::ostream &binary_write_f64(std::ostream &stream, double value);
// 00 00 or 01 00.
std::ostream &binary_write_bool16(std::ostream &stream, bool value);
std::ostream &binary_write_vec3(std::ostream &stream, glm::vec3 const &value);
std::ostream &binary_write_vec4(std::ostream &stream, glm::vec4 const &value);
std::ostream &binary_write_dvec3(std::ostream &stream, glm::dvec3 const &value);
// The characters and one zero byte; no length field.
std::ostream &binary_write_string(std::ostream &stream, std::string_view value);
void binary_write_mat4(glm::mat4 const &matrix, std::ostream &stream);
