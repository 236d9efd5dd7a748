// The ".sbt" region cache: the path rule and the bounded reader its records are decoded with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace scene {

inline constexpr char region_cache_extension[] = ".sbt";
inline constexpr std::uint32_t region_cache_magic = 0x3134515Au;  // "ZQ41" in file order
inline constexpr std::uint32_t region_cache_format = 0x01544253u; // "SBT" and version 1

// "scenery/" + the name without leading '$' and extension + ".sbt"; none for "$.scn" and for names
// that would leave the data tree (reported by the resolver).
std::optional<std::string> region_cache_path(std::string const &scenario);

// Little-endian reads over a byte range; any read past the end leaves it failed and answers zero.
class cache_reader {
public:
    explicit cache_reader(std::span<std::byte const> bytes) : bytes(bytes) {}

    std::uint32_t u32();
    float f32();
    double f64();
    bool bool16();
    glm::dvec3 dvec3();
    glm::vec4 vec4();
    // Up to a zero byte that must lie before the limit.
    std::string string();
    // The vertex records need count x 32 bytes before the limit.
    bool has_room(std::size_t count, std::size_t size) const;

    std::size_t position() const { return at; }
    std::span<std::byte const> rest() const { return bytes.subspan(at, limit - at); }
    void skip(std::size_t count);

    std::span<std::byte const> bytes;
    std::size_t at = 0;
    std::size_t limit = bytes.size(); // the end of the record being read
    bool failed = false;
};

} // namespace scene
