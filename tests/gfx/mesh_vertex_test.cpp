// Vertex packing, the two file forms, tangents and index merging.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "gfx/mesh_vertex.h"

namespace {

// Takes int literals, since a braced list of them does not convert to std::byte by itself. The
// overload for strings serves stream.str(), so stream and buffer output can both be compared with
// the same expected vector.
std::vector<std::byte> bytes_of(std::initializer_list<int> values) {
    std::vector<std::byte> bytes;
    for (int const value : values) {
        bytes.push_back(static_cast<std::byte>(value));
    }
    return bytes;
}

std::vector<std::byte> bytes_of(std::string const &text) {
    std::vector<std::byte> bytes;
    for (char const c : text) {
        bytes.push_back(static_cast<std::byte>(c));
    }
    return bytes;
}

// Each value survives the packed form exactly: 1, 2, 3, 0.5 and 0.25 are representable as halves,
// and 0, 1 and -1 fall on exact steps of the 10-bit and 2-bit fields. That is why the round trip
// can compare with == and no tolerance.
gfx::mesh_vertex sample_vertex() {
    gfx::mesh_vertex vertex;
    vertex.position = {1.f, 2.f, 3.f};
    vertex.normal = {0.f, 0.f, 1.f};
    vertex.texture = {0.5f, 0.25f};
    vertex.tangent = {1.f, 0.f, 0.f, -1.f};
    return vertex;
}

// u and v equal x and y, so u grows along +x and v along +y. With the normal on +z, cross(normal,
// +x) is +y, the direction of v, which gives the tangent (1, 0, 0, 1).
gfx::mesh_vertex planar(float x, float y) {
    gfx::mesh_vertex vertex;
    vertex.position = {x, y, 0.f};
    vertex.normal = {0.f, 0.f, 1.f};
    vertex.texture = {x, y};
    return vertex;
}

} // namespace

TEST(mesh_vertex, layout_is_the_gpu_layout) {
    EXPECT_EQ(offsetof(gfx::mesh_vertex, position), 0u);
    EXPECT_EQ(offsetof(gfx::mesh_vertex, normal), 12u);
    EXPECT_EQ(offsetof(gfx::mesh_vertex, texture), 24u);
    EXPECT_EQ(offsetof(gfx::mesh_vertex, tangent), 32u);
}

TEST(mesh_vertex, packs_signed_normalised_10_10_10_2) {
    // x takes the lowest ten bits and w the top two. Here z = 511 shifted by 20 is 0x1FF00000, and
    // w = 1 shifted by 30 adds 0x40000000.
    EXPECT_EQ(gfx::pack_2_10_10_10({0.f, 0.f, 1.f, 1.f}), 0x5FF00000u);
    // Negative fields are two's complement: -511 in ten bits is 1024 - 511 = 0x201, and -1 in two
    // bits is binary 11, giving 0xC0000000.
    EXPECT_EQ(gfx::pack_2_10_10_10({-1.f, 0.f, 0.f, -1.f}), 0xC0000201u);
    EXPECT_EQ(gfx::unpack_2_10_10_10(0x80000000u).w, -1.f) << "bit pattern 10 clamps to -1";
    EXPECT_EQ(gfx::pack_2_10_10_10({2.f, -3.f, 0.f, 0.f}), gfx::pack_2_10_10_10({1.f, -1.f, 0.f, 0.f}));
}

TEST(mesh_vertex, writes_the_exact_file_layouts) {
    struct row {
        char const *form;
        bool packed;
        bool tangent;
        std::vector<std::byte> expected;
    };
    // Floats are stored low byte first, so 1.f (0x3F800000) reads 00 00 80 3F. The head is 32
    // bytes, and the optional tangent of four floats brings the full form to 48.
    auto const head_full = std::initializer_list<int>{
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, // position
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, // normal
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E};                        // u, v
    auto full_tangent = bytes_of(head_full);
    for (auto const byte : bytes_of({0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0xBF})) {
        full_tangent.push_back(byte);
    }
    auto const head_packed = std::initializer_list<int>{
        0x00, 0x3C, 0x00, 0x40, 0x00, 0x42, 0x00, 0x00, // half x, y, z and a zero half
        0x00, 0x00, 0xF0, 0x1F,                         // normal, z = 511
        0x00, 0x38, 0x00, 0x34};                        // half u, v
    auto packed_tangent = bytes_of(head_packed);
    // The packed tangent is one 32-bit word, 0xC00001FF: x = 511 in the low bits and w = -1 in the
    // top two. It extends the packed form from 16 bytes to 20.
    for (auto const byte : bytes_of({0xFF, 0x01, 0x00, 0xC0})) {
        packed_tangent.push_back(byte);
    }
    std::vector<row> const rows{{"full", false, false, bytes_of(head_full)},
                                {"full+tangent", false, true, full_tangent},
                                {"packed", true, false, bytes_of(head_packed)},
                                {"packed+tangent", true, true, packed_tangent}};
    auto const vertex = sample_vertex();
    for (auto const &r : rows) {
        std::ostringstream stream;
        std::vector<std::byte> buffer;
        if (r.packed) {
            vertex.write_packed(stream, r.tangent);
            vertex.write_packed(buffer, r.tangent);
        } else {
            vertex.write_full(stream, r.tangent);
            vertex.write_full(buffer, r.tangent);
        }
        EXPECT_EQ(bytes_of(stream.str()), r.expected) << r.form;
        EXPECT_EQ(buffer, r.expected) << r.form;

        // both readers give the vertex back, and leave the tangent alone without the flag
        gfx::mesh_vertex from_stream;
        gfx::mesh_vertex from_buffer;
        // 9 is a value that no writer here produces, so a reader that touches the tangent without
        // the flag shows up in the comparison below.
        from_stream.tangent = from_buffer.tangent = {9.f, 9.f, 9.f, 9.f};
        std::istringstream input(stream.str());
        bool ok = false;
        if (r.packed) {
            from_stream.read_packed(input, r.tangent);
            // The returned span is what remains after one vertex; it is empty because the buffer
            // holds exactly one.
            EXPECT_TRUE(from_buffer.read_packed(buffer, r.tangent, ok).empty());
        } else {
            from_stream.read_full(input, r.tangent);
            EXPECT_TRUE(from_buffer.read_full(buffer, r.tangent, ok).empty());
        }
        EXPECT_TRUE(ok) << r.form;
        for (auto const *read : {&from_stream, &from_buffer}) {
            EXPECT_EQ(read->position, vertex.position) << r.form;
            EXPECT_EQ(read->normal, vertex.normal) << r.form;
            EXPECT_EQ(read->texture, vertex.texture) << r.form;
            EXPECT_EQ(read->tangent, r.tangent ? vertex.tangent : glm::vec4(9.f)) << r.form;
        }
    }
}

TEST(mesh_vertex, packed_position_rounds_to_half_and_ignores_the_top_bits) {
    gfx::mesh_vertex vertex;
    vertex.position = {0.1f, 0.f, 0.f};
    std::vector<std::byte> buffer;
    vertex.write_packed(buffer, false);
    // Bytes 6 and 7 are the fourth half, written as zero after x, y and z. Filling them with ones
    // shows that reading does not let them leak into the position.
    buffer[6] = buffer[7] = std::byte{0xFF};
    gfx::mesh_vertex read;
    bool ok = false;
    read.read_packed(buffer, false, ok);
    // Between 1/16 and 1/8 a half has steps of 1/16384. 0.1 * 16384 is 1638.4, which rounds to
    // 1638, and 1638 / 16384 is 0.0999755859375.
    EXPECT_EQ(read.position, glm::vec3(0.0999755859375f, 0.f, 0.f));
}

TEST(mesh_vertex, buffer_readers_refuse_short_input_and_walk_whole_chunks) {
    gfx::vertex_list vertices(3, sample_vertex());
    vertices[2].position.x = 7.f;
    std::vector<std::byte> buffer;
    for (auto const &vertex : vertices) {
        vertex.write_packed(buffer, true);
    }
    std::span<std::byte const> rest(buffer);
    gfx::vertex_list read(3);
    bool ok = false;
    for (auto &vertex : read) {
        // The reader hands back the span behind the vertex it took, so feeding that in again walks
        // the 60 bytes in chunks of 20. A wrong step would miss the 7 in the third vertex.
        rest = vertex.read_packed(rest, true, ok);
        ASSERT_TRUE(ok);
    }
    EXPECT_EQ(read[2].position.x, 7.f);

    gfx::mesh_vertex untouched;
    // One byte short of the 48 that a full vertex with tangent needs: the result is empty, ok
    // turns false and the vertex keeps its old values.
    EXPECT_TRUE(untouched.read_full(std::span<std::byte const>(buffer).first(47), true, ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(untouched.position, glm::vec3(0.f));
    // Likewise one byte short of the 16-byte packed form without a tangent.
    untouched.read_packed(std::span<std::byte const>(buffer).first(15), false, ok);
    EXPECT_FALSE(ok);
}

TEST(compute_tangents, follows_the_primitive_type) {
    struct row {
        char const *name;
        unsigned int type;
        gfx::vertex_list vertices;
        gfx::index_list indices;
        std::vector<glm::vec4> expected;
    };
    glm::vec4 const along_u{1.f, 0.f, 0.f, 1.f};
    glm::vec4 const fallback{0.f, 1.f, 0.f, 1.f}; // normalise(cross(n, x)) for n = z
    glm::vec4 const none{0.f};
    std::vector<row> const rows{
        {"strip of 4: both triangles", 5,
         {planar(0, 0), planar(0, 1), planar(1, 0), planar(1, 1)}, {}, {along_u, along_u, along_u, along_u}},
        {"triangles: a fourth vertex in no triangle", 4,
         {planar(0, 0), planar(1, 0), planar(0, 1), planar(1, 1)}, {}, {along_u, along_u, along_u, fallback}},
        {"fan around vertex 0", 6,
         {planar(0, 0), planar(1, 0), planar(1, 1), planar(0, 1)}, {}, {along_u, along_u, along_u, along_u}},
        {"strip of 2: no triangles", 5, {planar(0, 0), planar(1, 0)}, {}, {none, none}},
        {"lines: nothing", 1, {planar(0, 0), planar(1, 0), planar(0, 1)}, {}, {none, none, none}},
        {"index beyond the vertices is skipped", 4,
         {planar(0, 0), planar(1, 0), planar(0, 1), planar(5, 5)}, {0, 1, 2, 0, 1, 7}, {along_u, along_u, along_u, fallback}},
        {"mirrored u: handedness -1", 4,
         {planar(0, 0), planar(1, 0), planar(0, 1)}, {}, {}},
    };
    // Copied by value, because the row is altered below and compute_tangents writes into its
    // vertices while the table is const.
    for (auto r : rows) {
        // An empty expectation marks the mirrored row. Negating v turns the direction of growing v
        // to -y while cross(normal, tangent) stays +y, so w becomes -1 and the tangent itself
        // still points along +x.
        if (r.expected.empty()) {
            for (auto &vertex : r.vertices) {
                vertex.texture.y = -vertex.texture.y;
            }
            r.expected.assign(3, glm::vec4(1.f, 0.f, 0.f, -1.f));
        }
        gfx::compute_tangents(r.vertices, r.indices, r.type);
        for (std::size_t i = 0; i < r.expected.size(); ++i) {
            EXPECT_EQ(r.vertices[i].tangent, r.expected[i]) << r.name << ", vertex " << i;
        }
    }
}

TEST(compute_tangents, runs_once_and_never_leaves_non_finite_tangents) {
    gfx::vertex_list vertices{planar(0, 0), planar(1, 0), planar(0, 1)};
    gfx::compute_tangents(vertices, {}, 4);
    auto const first = vertices;
    for (auto &vertex : vertices) {
        vertex.normal = {1.f, 0.f, 0.f};
    }
    // The normals now lie along x, for which a fresh computation would give (0, 0, 1, 1), as the
    // parallel case below shows. Unchanged tangents therefore prove that the second call kept the
    // first result.
    gfx::compute_tangents(vertices, {}, 4);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(vertices[i].tangent, first[i].tangent);
    }

    // s along the normal, and a zero normal with no s at all
    gfx::vertex_list parallel{planar(0, 0), planar(1, 0), planar(0, 1)};
    for (auto &vertex : parallel) {
        vertex.normal = {1.f, 0.f, 0.f};
    }
    gfx::compute_tangents(parallel, {}, 4);
    // The texture direction and the normal are both +x, so nothing is left after removing the
    // normal's part, and cross(normal, x) is zero too. The expected +z equals cross(x, y).
    EXPECT_EQ(parallel[0].tangent, glm::vec4(0.f, 0.f, 1.f, 1.f));

    gfx::vertex_list flat(3);
    gfx::compute_tangents(flat, {}, 4);
    EXPECT_EQ(flat[0].tangent, glm::vec4(1.f, 0.f, 0.f, 1.f));
}

TEST(build_indices_by_merging, merges_repeated_vertices_within_the_window) {
    auto const a = planar(0, 0);
    auto const b = planar(1, 0);
    auto const c = planar(0, 1);
    auto const d = planar(1, 1);
    gfx::vertex_list const triangles{a, b, c, c, b, d};

    auto merged = triangles;
    gfx::index_list indices;
    // The repeated c and b map back to entries 2 and 1, so six vertices shrink to four and d moves
    // from place 5 to 3.
    gfx::build_indices_by_merging(merged, indices, 1.f, 1000);
    EXPECT_EQ(indices, (gfx::index_list{0, 1, 2, 2, 1, 3}));
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[3].position, d.position);

    auto unmerged = triangles;
    // With a window of 1 even the two neighbouring copies of c stay apart. The index list still
    // holds the previous result on entry and must be replaced, not extended.
    gfx::build_indices_by_merging(unmerged, indices, 1.f, 1);
    EXPECT_EQ(indices, (gfx::index_list{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(unmerged.size(), 6u);

    // the tolerance scales, and tangents take no part
    auto nearly = triangles;
    nearly[3].position.x += 0.5f;
    nearly[4].tangent = {1.f, 0.f, 0.f, 1.f};
    gfx::build_indices_by_merging(nearly, indices, 1.f, 1000);
    // The shifted c becomes an entry of its own, number 3, while b still merges into 1 in spite of
    // its different tangent.
    EXPECT_EQ(indices, (gfx::index_list{0, 1, 2, 3, 1, 4}));
    nearly = triangles;
    nearly[3].position.x += 0.5f;
    gfx::build_indices_by_merging(nearly, indices, 200000.f, 1000);
    EXPECT_EQ(nearly.size(), 1u) << "a tolerance of 2 merges everything";
}
