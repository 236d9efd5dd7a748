// Vertex file forms, tangent computation and index merging.
#include "gfx/mesh_vertex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

#include <glm/geometric.hpp>
#include <glm/gtc/packing.hpp>

#include "core/binary.h"
#include "core/settings.h"

namespace gfx {

namespace {

// Converts vertices to and from two byte forms, derives tangents from texture coordinates and
// turns plain vertex lists into indexed ones. The stream and memory versions of a form share field
// order and packing helpers, so a layout change must be made in both readers and both writers, and
// in the size functions. Tangent w links the steps: 0 on the first vertex means that
// compute_tangents still has work to do. Merging compares position, normal and texture but not
// tangents, and the vertex that is kept brings its own tangent along.
constexpr unsigned int gl_triangles = 4;
constexpr unsigned int gl_triangle_strip = 5;
constexpr unsigned int gl_triangle_fan = 6;

// Puts x in bits 0-15, y in 16-31 and z in 32-47; (1, 2, 0) becomes 0x40003C00. Each half is
// widened first, since a 32-bit shift of a plain int is undefined. Halves are coarse for large
// values: between 512 and 1024 the step is 0.5, so 1000.3 comes back as 1000.5, and values well
// past 65504 become infinite.
std::uint64_t pack_position(glm::vec3 const &position) {
    return std::uint64_t{glm::packHalf1x16(position.x)} | (std::uint64_t{glm::packHalf1x16(position.y)} << 16) |
           (std::uint64_t{glm::packHalf1x16(position.z)} << 32);
}

// Bits 48-63 hold a zero half float and are not read.
glm::vec3 unpack_position(std::uint64_t bits) {
    return {glm::unpackHalf1x16(static_cast<std::uint16_t>(bits)),
            glm::unpackHalf1x16(static_cast<std::uint16_t>(bits >> 16)),
            glm::unpackHalf1x16(static_cast<std::uint16_t>(bits >> 32))};
}

// Copies instead of casting the pointer, because the bytes may lie at an address not aligned for
// Value. The caller must have checked that sizeof(Value) bytes are there.
template <typename Value> Value load_le(std::byte const *bytes) {
    // every target is little-endian, as the file forms are
    Value value;
    std::memcpy(&value, bytes, sizeof(Value));
    return value;
}

template <typename Value> void store_le(std::vector<std::byte> &bytes, Value value) {
    auto const at = bytes.size();
    bytes.resize(at + sizeof(Value));
    // The address is taken after the resize, which may have moved the storage.
    std::memcpy(bytes.data() + at, &value, sizeof(Value));
}

} // namespace

// Clamps each part to -1..1. The first three keep 511 steps per side, so 0.5 is stored as 256 and
// reads back as about 0.501; w has two bits and keeps only -1, 0 or 1.
std::uint32_t pack_2_10_10_10(glm::vec4 const &value) { return glm::packSnorm3x10_1x2(value); }

glm::vec4 unpack_2_10_10_10(std::uint32_t value) { return glm::unpackSnorm3x10_1x2(value); }

void mesh_vertex::read_full(std::istream &stream, bool with_tangent) {
    position = binary_read_vec3(stream);
    normal = binary_read_vec3(stream);
    texture.x = binary_read_f32(stream);
    texture.y = binary_read_f32(stream);
    // When the form has no tangent, the vertex keeps the one it had. On a fresh vertex that is
    // zero, which compute_tangents takes as not computed.
    if (with_tangent) {
        tangent = binary_read_vec4(stream);
    }
}

void mesh_vertex::write_full(std::ostream &stream, bool with_tangent) const {
    binary_write_vec3(stream, position);
    binary_write_vec3(stream, normal);
    binary_write_f32(stream, texture.x);
    binary_write_f32(stream, texture.y);
    if (with_tangent) {
        binary_write_vec4(stream, tangent);
    }
}

void mesh_vertex::read_packed(std::istream &stream, bool with_tangent) {
    position = unpack_position(binary_read_u64(stream));
    normal = glm::vec3(unpack_2_10_10_10(binary_read_u32(stream)));
    texture.x = glm::unpackHalf1x16(binary_read_u16(stream));
    texture.y = glm::unpackHalf1x16(binary_read_u16(stream));
    if (with_tangent) {
        tangent = unpack_2_10_10_10(binary_read_u32(stream));
    }
}

void mesh_vertex::write_packed(std::ostream &stream, bool with_tangent) const {
    binary_write_u64(stream, pack_position(position));
    // The w of 0 only fills the two spare bits; both packed readers drop it.
    binary_write_u32(stream, pack_2_10_10_10(glm::vec4(normal, 0.f)));
    binary_write_u16(stream, glm::packHalf1x16(texture.x));
    binary_write_u16(stream, glm::packHalf1x16(texture.y));
    if (with_tangent) {
        // Two bits are enough for w, as a handedness of -1 or 1 and the 0 for not computed all
        // survive exactly.
        binary_write_u32(stream, pack_2_10_10_10(tangent));
    }
}

std::span<std::byte const> mesh_vertex::read_full(std::span<std::byte const> bytes, bool with_tangent, bool &ok) {
    auto const size = full_vertex_size(with_tangent);
    // An exact fit also returns an empty span, so only this flag tells the last vertex of a chunk
    // from a failed read.
    ok = bytes.size() >= size;
    if (!ok) {
        return {};
    }
    auto const *at = bytes.data();
    // Room for the longer form of 48 bytes. Without a tangent only the first eight values are
    // filled, and the last four must not be read.
    float values[12];
    std::memcpy(values, at, size);
    position = {values[0], values[1], values[2]};
    normal = {values[3], values[4], values[5]};
    texture = {values[6], values[7]};
    if (with_tangent) {
        tangent = {values[8], values[9], values[10], values[11]};
    }
    return bytes.subspan(size);
}

std::span<std::byte const> mesh_vertex::read_packed(std::span<std::byte const> bytes, bool with_tangent, bool &ok) {
    auto const size = packed_vertex_size(with_tangent);
    ok = bytes.size() >= size;
    if (!ok) {
        return {};
    }
    auto const *at = bytes.data();
    // The offsets 0, 8, 12, 14 and 16 follow from the sizes that write_packed appends: 8, 4, 2, 2
    // and 4 bytes.
    position = unpack_position(load_le<std::uint64_t>(at));
    normal = glm::vec3(unpack_2_10_10_10(load_le<std::uint32_t>(at + 8)));
    texture.x = glm::unpackHalf1x16(load_le<std::uint16_t>(at + 12));
    texture.y = glm::unpackHalf1x16(load_le<std::uint16_t>(at + 14));
    if (with_tangent) {
        tangent = unpack_2_10_10_10(load_le<std::uint32_t>(at + 16));
    }
    return bytes.subspan(size);
}

// Appends to what the buffer already holds, so calls in a row build up a chunk.
void mesh_vertex::write_full(std::vector<std::byte> &bytes, bool with_tangent) const {
    for (float const value : {position.x, position.y, position.z, normal.x, normal.y, normal.z, texture.x, texture.y}) {
        store_le(bytes, value);
    }
    if (with_tangent) {
        for (int i = 0; i < 4; ++i) {
            store_le(bytes, tangent[i]);
        }
    }
}

void mesh_vertex::write_packed(std::vector<std::byte> &bytes, bool with_tangent) const {
    store_le(bytes, pack_position(position));
    store_le(bytes, pack_2_10_10_10(glm::vec4(normal, 0.f)));
    // The stored width comes from the argument's type: packHalf1x16 returns 16 bits, so two bytes
    // are added. Passing a wider type would shift all that follows.
    store_le(bytes, glm::packHalf1x16(texture.x));
    store_le(bytes, glm::packHalf1x16(texture.y));
    if (with_tangent) {
        store_le(bytes, pack_2_10_10_10(tangent));
    }
}

namespace {

// Leftover entries are dropped: 7 entries make 2 separate triangles, while a strip or fan of 5
// makes 3. The test for three entries keeps the unsigned subtraction from wrapping. Other
// primitive types count as no triangles.
std::size_t triangle_count(unsigned int type, std::size_t entries) {
    switch (type) {
    case gl_triangles:
        return entries / 3;
    case gl_triangle_strip:
    case gl_triangle_fan:
        return entries >= 3 ? entries - 2 : 0;
    default:
        return 0;
    }
}

// Gives places in the entry list, not vertex numbers; compute_tangents maps them through the
// indices. Strip triangle 1 is {2, 1, 3}, which keeps the winding of triangle 0. The default case
// serves fans, as types without triangles have a count of 0.
std::array<std::size_t, 3> triangle_corners(unsigned int type, std::size_t i) {
    switch (type) {
    case gl_triangles:
        return {3 * i, 3 * i + 1, 3 * i + 2};
    case gl_triangle_strip:
        // odd strip triangles wind the other way
        return (i % 2 == 0) ? std::array<std::size_t, 3>{i, i + 1, i + 2} : std::array<std::size_t, 3>{i + 1, i, i + 2};
    default:
        return {0, i + 1, i + 2};
    }
}

// Any unit vector square to n: a zero or parallel s-direction leaves nothing to orthogonalise.
glm::vec3 fallback_tangent(glm::vec3 const &n) {
    // A zero normal would give a zero cross product, and normalising that yields NaN.
    if (n == glm::vec3(0.f)) {
        return {1.f, 0.f, 0.f};
    }
    auto const magnitude = glm::abs(n);
    glm::vec3 axis{0.f};
    // Takes the axis along which n is smallest, as it is furthest from parallel to n and keeps the
    // cross product well away from zero. For n (0, 0, 1) that is x, and the result is (0, 1, 0).
    if (magnitude.x <= magnitude.y && magnitude.x <= magnitude.z) {
        axis.x = 1.f;
    } else if (magnitude.y <= magnitude.z) {
        axis.y = 1.f;
    } else {
        axis.z = 1.f;
    }
    return glm::normalize(glm::cross(n, axis));
}

bool is_finite(glm::vec3 const &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// Sums the texture directions of the triangles at each vertex, then makes each sum square to the
// normal. The first vertex speaks for the whole list: if its w is set, nothing is recomputed. With
// no triangles the list stays as it was, so a later call can still fill it.
void compute_tangents(vertex_list &vertices, index_list const &indices, unsigned int type) {
    if (vertices.empty() || vertices.front().tangent.w != 0.f) {
        return;
    }
    auto const entries = indices.empty() ? vertices.size() : indices.size();
    auto const triangles = triangle_count(type, entries);
    if (triangles == 0) {
        return;
    }
    std::vector<glm::vec3> s_directions(vertices.size(), glm::vec3(0.f));
    std::vector<glm::vec3> t_directions(vertices.size(), glm::vec3(0.f));
    for (std::size_t i = 0; i < triangles; ++i) {
        auto corners = triangle_corners(type, i);
        bool named_outside = false;
        for (auto &corner : corners) {
            if (!indices.empty()) {
                corner = indices[corner];
            }
            named_outside = named_outside || corner >= vertices.size();
        }
        // One bad corner drops the whole triangle before its vertices are read.
        if (named_outside) {
            continue;
        }
        auto const &a = vertices[corners[0]];
        auto const &b = vertices[corners[1]];
        auto const &c = vertices[corners[2]];
        auto const e1 = b.position - a.position;
        auto const e2 = c.position - a.position;
        float const s1 = b.texture.x - a.texture.x;
        float const s2 = c.texture.x - a.texture.x;
        float const t1 = b.texture.y - a.texture.y;
        float const t2 = c.texture.y - a.texture.y;
        float const d = s1 * t2 - s2 * t1;
        // d is zero when the texture triangle has no area; 1 then stands in for the infinite
        // reciprocal. If all three corners share one texture point, both directions are zero and
        // add nothing.
        float const r = (d == 0.f) ? 1.f : 1.f / d;
        auto const s_direction = (t2 * e1 - t1 * e2) * r;
        auto const t_direction = (s1 * e2 - s2 * e1) * r;
        for (auto const corner : corners) {
            s_directions[corner] += s_direction;
            t_directions[corner] += t_direction;
        }
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        auto &vertex = vertices[i];
        auto const &n = vertex.normal;
        auto const &s = s_directions[i];
        // Removes the part of s that lies along the normal, which is exact only for a normal of
        // unit length.
        auto const orthogonal = s - n * glm::dot(n, s);
        float const length = glm::length(orthogonal);
        if (length > 0.f && std::isfinite(length) && is_finite(orthogonal)) {
            // The sign records mirrored mapping. With normal (0, 0, 1), edges along x and y, and
            // texture steps s1 = 1 and t2 = 1, w is 1; with s1 = -1, s turns to (-1, 0, 0) and w
            // is -1.
            vertex.tangent = glm::vec4(orthogonal / length, glm::dot(glm::cross(n, s), t_directions[i]) < 0.f ? -1.f : 1.f);
        } else {
            // Vertices in no triangle end up here too, so every vertex leaves with a w of 1 or -1.
            vertex.tangent = glm::vec4(fallback_tangent(n), 1.f);
        }
    }
}

namespace {

bool near_equal(mesh_vertex const &left, mesh_vertex const &right, float epsilon) {
    // The comparison is strict: an epsilon of 0 merges nothing, not even identical vertices, and a
    // NaN never matches.
    auto const close = [epsilon](float a, float b) { return std::abs(a - b) < epsilon; };
    for (int axis = 0; axis < 3; ++axis) {
        if (!close(left.position[axis], right.position[axis]) || !close(left.normal[axis], right.normal[axis])) {
            return false;
        }
    }
    return close(left.texture.x, right.texture.x) && close(left.texture.y, right.texture.y);
}

} // namespace

void build_indices_by_merging(vertex_list &vertices, index_list &indices, float scale) {
    build_indices_by_merging(vertices, indices, scale, global_settings().convertindexrange);
}

// Corners A B C C B D with a window of 4 or more leave the vertices A B C D and the indices 0 1 2
// 2 1 3. The index list keeps the original vertex count.
void build_indices_by_merging(vertex_list &vertices, index_list &indices, float scale, int window) {
    auto const count = vertices.size();
    indices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        indices[i] = static_cast<std::uint32_t>(i);
    }
    // The tolerance grows with scale: 0.00001 at scale 1, 0.01 at scale 1000.
    float const epsilon = scale * 0.00001f;
    auto const reach = static_cast<std::size_t>(std::max(window, 0));
    vertex_list merged;
    merged.reserve(std::max<std::size_t>(count / 3, 100));
    for (std::size_t i = 0; i < count; ++i) {
        // Indices start out equal to their own position, and a merge always writes a smaller
        // number, so a smaller value marks a vertex that needs no entry of its own.
        if (indices[i] < i) {
            continue; // already merged into an earlier vertex
        }
        indices[i] = static_cast<std::uint32_t>(merged.size());
        merged.push_back(vertices[i]);
        // The window counts the vertex itself: 4 looks at the next three, and 1, 0 or a negative
        // setting merges nothing.
        auto const end = std::min(count, i + reach);
        for (std::size_t k = i + 1; k < end; ++k) {
            if (near_equal(vertices[k], vertices[i], epsilon)) {
                // A vertex that already has a match is compared again, so the last kept vertex
                // within the tolerance wins.
                indices[k] = indices[i];
            }
        }
    }
    vertices = std::move(merged);
}

} // namespace gfx
