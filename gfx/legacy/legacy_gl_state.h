// What all legacy drawing shares: the bound vertex buffer, its stream flags and coordinate units, the colour cache
// and the view's zoom.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

namespace legacy_gl {

// Positions, normals and texture coordinates: the streams of models and scenery chunks.
inline constexpr unsigned int geometry_streams = 11;
// The owner flags of a model drawn without its own.
inline constexpr std::uint32_t default_owner_flags = 0x30300030;

// The settings' view scale; one not above 0 (or not finite) counts as 1.
double zoom();

struct stream_state {
    std::uint32_t bound_buffer = 0; // the VBO banks' vertex buffer in GL_ARRAY_BUFFER
    unsigned int stream_flags = 0;
    std::vector<unsigned int> coordinate_units; // units whose coordinate arrays are on
};

stream_state &streams();

// Points the arrays at a bound vertex buffer from `base` (bytes) for the flags: 1 positions,
// 2 normals, 4 colours (from the normal field), 8 texture coordinates on every unit of the list.
void bind_streams(unsigned int flags, std::uint64_t base, std::vector<unsigned int> const &units);
// Switches off the vertex, normal, colour and enabled coordinate arrays.
void disable_streams();
// After something else bound GL_ARRAY_BUFFER: the next bank draw binds again.
void forget_bound_buffer();

// glColor through a cache: sent only when it changed, and always while "usevbo" is off (display lists).
void set_colour(glm::vec4 const &colour);
// GL leaves the current colour undefined after a draw with a colour array.
void forget_colour();

} // namespace legacy_gl
