// Little-endian stream helpers: bytes composed and decomposed one by one, whatever the host order.
#include "core/binary.h"

#include <bit>
#include <istream>
#include <ostream>

#include <glm/glm.hpp>

namespace {

// A throwing stream buffer leaves the stream bad, as the stream's own read and write do.
void mark_bad(std::ios &stream) {
    try {
        stream.setstate(std::ios_base::badbit);
    } catch (...) {
        // the state is set before the stream throws
    }
}

// Straight through the stream buffer: a sentry per value costs more than the value itself, and
// binary streams are never tied. The stream's state ends as read and write would leave it.
// Reads exactly `size` bytes; false when the stream could not deliver them all.
bool read_bytes(std::istream &stream, unsigned char *bytes, std::streamsize size) {
    try {
        auto *buffer = stream.rdbuf();
        // After one failure the later reads stop here without touching the buffer, so a caller may
        // read a whole record and check the state once. With exceptions enabled setstate throws,
        // and the handler below turns that into false.
        if (!stream.good() || buffer == nullptr) {
            stream.setstate(std::ios_base::failbit);
            return false;
        }
        // A short read still consumes what was there: four bytes wanted with three left takes the
        // three and fails.
        if (buffer->sgetn(reinterpret_cast<char *>(bytes), size) != size) {
            stream.setstate(std::ios_base::eofbit | std::ios_base::failbit);
            return false;
        }
        return true;
    } catch (std::ios_base::failure const &) {
        return false; // a stream with exceptions enabled; its state still tells the caller
    } catch (...) {
        mark_bad(stream);
        return false;
    }
}

// Mirrors read_bytes but returns nothing, so the stream's state is the only sign of failure. A
// short write sets badbit, which stops later writes at the check above it.
void write_bytes(std::ostream &stream, unsigned char const *bytes, std::streamsize size) {
    try {
        auto *buffer = stream.rdbuf();
        if (!stream.good() || buffer == nullptr) {
            stream.setstate(std::ios_base::failbit);
            return;
        }
        if (buffer->sputn(reinterpret_cast<char const *>(bytes), size) != size) {
            stream.setstate(std::ios_base::badbit);
        }
    } catch (std::ios_base::failure const &) {
        // the stream's state reports the failure
    } catch (...) {
        mark_bad(stream);
    }
}

// Yields the whole value or 0, never one built from part of the bytes. A 0 may therefore be real
// data or a failure, and only the stream's state tells them apart.
template <typename Unsigned>
Unsigned read_little_endian(std::istream &stream) {
    constexpr auto size = sizeof(Unsigned);
    unsigned char bytes[size];
    if (!read_bytes(stream, bytes, size)) {
        return 0;
    }
    return binary_load_le<Unsigned>(reinterpret_cast<char const *>(bytes));
}

template <typename Unsigned>
void write_little_endian(std::ostream &stream, Unsigned value) {
    constexpr auto size = sizeof(Unsigned);
    unsigned char bytes[size];
    for (std::size_t i = 0; i < size; ++i) {
        // Lowest byte first by shifting, so the host order does not matter: the 16-bit value
        // 0x1234 goes out as 34 12.
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    write_bytes(stream, bytes, size);
}

} // namespace

std::uint8_t binary_read_u8(std::istream &stream) {
    return read_little_endian<std::uint8_t>(stream);
}

std::uint16_t binary_read_u16(std::istream &stream) {
    return read_little_endian<std::uint16_t>(stream);
}

std::uint32_t binary_read_u32(std::istream &stream) {
    return read_little_endian<std::uint32_t>(stream);
}

std::uint64_t binary_read_u64(std::istream &stream) {
    return read_little_endian<std::uint64_t>(stream);
}

// Reinterprets the bits rather than converting the number, so the value comes back exactly as
// stored. A failed read gives zero bits, which is 0.0.
float binary_read_f32(std::istream &stream) {
    return std::bit_cast<float>(binary_read_u32(stream));
}

double binary_read_f64(std::istream &stream) {
    return std::bit_cast<double>(binary_read_u64(stream));
}

// Bytes 01 00 give true; 00 01 is 256 and gives false, as does a failed read.
bool binary_read_bool16(std::istream &stream) {
    return binary_read_u16(stream) == 1;
}

// One statement per component fixes the order. As constructor arguments in parentheses the reads
// could run in any order and swap components.
glm::vec3 binary_read_vec3(std::istream &stream) {
    glm::vec3 value;
    value.x = binary_read_f32(stream);
    value.y = binary_read_f32(stream);
    value.z = binary_read_f32(stream);
    return value;
}

glm::vec4 binary_read_vec4(std::istream &stream) {
    glm::vec4 value;
    value.x = binary_read_f32(stream);
    value.y = binary_read_f32(stream);
    value.z = binary_read_f32(stream);
    value.w = binary_read_f32(stream);
    return value;
}

glm::dvec3 binary_read_dvec3(std::istream &stream) {
    glm::dvec3 value;
    value.x = binary_read_f64(stream);
    value.y = binary_read_f64(stream);
    value.z = binary_read_f64(stream);
    return value;
}

std::string binary_read_string(std::istream &stream) {
    std::string text;
    text.reserve(32);
    char c = 0;
    try {
        // Reaching the end before a zero byte makes get set failbit, so an unterminated string
        // returns its text but leaves the stream failed, and later reads give 0.
        while (stream.get(c) && c != '\0') {
            text += c;
        }
    } catch (...) {
        // a stream with exceptions enabled: keep what was read
    }
    return text;
}

// Column is the outer index, matching glm's own layout. If the stream ends midway, the remaining
// elements are set to 0 rather than left as they were.
void binary_read_mat4(glm::mat4 &matrix, std::istream &stream) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            matrix[column][row] = binary_read_f32(stream);
        }
    }
}

// Takes 128 bytes from the stream where binary_read_mat4 takes 64, so choosing the wrong one
// misplaces everything read after it.
void binary_read_mat4_f64(glm::mat4 &matrix, std::istream &stream) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            matrix[column][row] = static_cast<float>(binary_read_f64(stream));
        }
    }
}

std::ostream &binary_write_u8(std::ostream &stream, std::uint8_t value) {
    write_little_endian(stream, value);
    return stream;
}

// Takes a wider value and cuts it without an error: 0x12345 is written as 45 23.
std::ostream &binary_write_u16(std::ostream &stream, std::uint32_t value) {
    write_little_endian(stream, static_cast<std::uint16_t>(value & 0xFFFFu));
    return stream;
}

std::ostream &binary_write_u32(std::ostream &stream, std::uint32_t value) {
    write_little_endian(stream, value);
    return stream;
}

// The cast to unsigned wraps modulo 2^32 and so keeps the two's complement pattern: -2 is written
// as FE FF FF FF.
std::ostream &binary_write_i32(std::ostream &stream, std::int32_t value) {
    write_little_endian(stream, static_cast<std::uint32_t>(value));
    return stream;
}

std::ostream &binary_write_u64(std::ostream &stream, std::uint64_t value) {
    write_little_endian(stream, value);
    return stream;
}

std::ostream &binary_write_i64(std::ostream &stream, std::int64_t value) {
    write_little_endian(stream, static_cast<std::uint64_t>(value));
    return stream;
}

// Stores the bit pattern, the inverse of binary_read_f32: 1.0 is 0x3F800000 and goes out as 00 00
// 80 3F.
std::ostream &binary_write_f32(std::ostream &stream, float value) {
    write_little_endian(stream, std::bit_cast<std::uint32_t>(value));
    return stream;
}

std::ostream &binary_write_f64(std::ostream &stream, double value) {
    write_little_endian(stream, std::bit_cast<std::uint64_t>(value));
    return stream;
}

std::ostream &binary_write_bool16(std::ostream &stream, bool value) {
    write_little_endian(stream, static_cast<std::uint16_t>(value ? 1 : 0));
    return stream;
}

// Components go out as separate writes, so a failure can leave the first ones in the stream; the
// rest are then skipped.
std::ostream &binary_write_vec3(std::ostream &stream, glm::vec3 const &value) {
    binary_write_f32(stream, value.x);
    binary_write_f32(stream, value.y);
    return binary_write_f32(stream, value.z);
}

std::ostream &binary_write_vec4(std::ostream &stream, glm::vec4 const &value) {
    binary_write_f32(stream, value.x);
    binary_write_f32(stream, value.y);
    binary_write_f32(stream, value.z);
    return binary_write_f32(stream, value.w);
}

std::ostream &binary_write_dvec3(std::ostream &stream, glm::dvec3 const &value) {
    binary_write_f64(stream, value.x);
    binary_write_f64(stream, value.y);
    return binary_write_f64(stream, value.z);
}

// The text must hold no zero byte of its own. Four characters "ab", zero, "c" would read back as
// "ab", and the next read would start at "c".
std::ostream &binary_write_string(std::ostream &stream, std::string_view value) {
    unsigned char const zero = 0;
    write_bytes(stream, reinterpret_cast<unsigned char const *>(value.data()), static_cast<std::streamsize>(value.size()));
    write_bytes(stream, &zero, 1);
    return stream;
}

// Must keep the loop order of binary_read_mat4, or matrices come back transposed.
void binary_write_mat4(glm::mat4 const &matrix, std::ostream &stream) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            binary_write_f32(stream, matrix[column][row]);
        }
    }
}
