// Chunk identifiers of the binary model form: three letters and a version digit, first letter lowest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace e3d {

constexpr std::uint32_t chunk_id(char a, char b, char c, char version) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(version)) << 24;
}

// The three letters, without the version.
constexpr std::uint32_t kind_of(std::uint32_t id) { return id & 0x00ffffffu; }
constexpr char version_of(std::uint32_t id) { return static_cast<char>(id >> 24); }

constexpr std::size_t header_size = 8; // identifier, whole chunk length
constexpr std::size_t record_size = 256;
constexpr std::size_t record_fields_size = 164; // the part every record version shares

constexpr std::uint32_t main_chunk = chunk_id('E', '3', 'D', '0');
constexpr std::uint32_t sub = kind_of(chunk_id('S', 'U', 'B', 0));
constexpr std::uint32_t vnt = kind_of(chunk_id('V', 'N', 'T', 0));
constexpr std::uint32_t idx = kind_of(chunk_id('I', 'D', 'X', 0));
constexpr std::uint32_t tra = kind_of(chunk_id('T', 'R', 'A', 0));
constexpr std::uint32_t tex = kind_of(chunk_id('T', 'E', 'X', 0));
constexpr std::uint32_t nam = kind_of(chunk_id('N', 'A', 'M', 0));

} // namespace e3d
