// The one vertex type of renderer geometry, its two file forms, tangents and index merging.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace gfx {

struct mesh_vertex {
    glm::vec3 position{};
    glm::vec3 normal{};
    glm::vec2 texture{};
    glm::vec4 tangent{}; // w: handedness; 0 = not computed yet

    // Full form: plain floats, 32 bytes, 48 with the tangent.
    void read_full(std::istream &stream, bool with_tangent);
    void write_full(std::ostream &stream, bool with_tangent) const;
    // Packed form: half floats and 10-10-10-2 values, 16 bytes, 20 with the tangent.
    void read_packed(std::istream &stream, bool with_tangent);
    void write_packed(std::ostream &stream, bool with_tangent) const;

    // The same forms over memory, for whole chunks at a time. Each reader takes its bytes from
    // the front of the span and returns the rest; a span shorter than the form leaves the
    // vertex unchanged and returns an empty span with `ok` false.
    std::span<std::byte const> read_full(std::span<std::byte const> bytes, bool with_tangent, bool &ok);
    std::span<std::byte const> read_packed(std::span<std::byte const> bytes, bool with_tangent, bool &ok);
    void write_full(std::vector<std::byte> &bytes, bool with_tangent) const;
    void write_packed(std::vector<std::byte> &bytes, bool with_tangent) const;
};

static_assert(sizeof(mesh_vertex) == 48, "the GPU vertex layout is 48 bytes");

using vertex_list = std::vector<mesh_vertex>;
using index_list = std::vector<std::uint32_t>;

constexpr std::size_t full_vertex_size(bool with_tangent) { return with_tangent ? 48 : 32; }
constexpr std::size_t packed_vertex_size(bool with_tangent) { return with_tangent ? 20 : 16; }

// Signed-normalised 10-10-10-2.
std::uint32_t pack_2_10_10_10(glm::vec4 const &value);
glm::vec4 unpack_2_10_10_10(std::uint32_t value);

// Fills the tangents in place unless the first vertex already has them (w != 0). Triangles
// naming a vertex beyond the list are skipped; indices may be empty.
void compute_tangents(vertex_list &vertices, index_list const &indices, unsigned int type);

// Replaces the vertices by their distinct ones within the "convertindexrange" window, and the
// indices by the list that redraws the original.
void build_indices_by_merging(vertex_list &vertices, index_list &indices, float scale);
// The same with an explicit look-ahead window.
void build_indices_by_merging(vertex_list &vertices, index_list &indices, float scale, int window);

} // namespace gfx
