// Binary model reading: malformed files refused with their errors, and the cases that load.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/ext/matrix_transform.hpp>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "model_formats_support.h"
#include "model_test_support.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "resources/model_cache.h"
#include "../core/test_support.h"
#include "../support/log_capture.h"

namespace {

using namespace model_formats_testing;

class model_binary_read : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global and outlive a test, so each one starts from the defaults.
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // console only: the capture sees it, no log files
    }

    // Each call overwrites the same m.e3d in the scratch directory and reads it into a new model.
    // A refused file throws out of here; error_of turns that into text.
    std::unique_ptr<TModel3d> read(std::string const &file, bool dynamic = false) {
        scratch.write("m.e3d", file);
        auto model = std::make_unique<TModel3d>();
        model->ReadBinaryModel("m.e3d", dynamic);
        return model;
    }
    // An empty string means the file loaded, so the same helper serves for the cases that must
    // succeed.
    std::string error_of(std::string const &file) {
        try {
            read(file);
        } catch (std::runtime_error const &error) {
            return error.what();
        }
        return "";
    }
    // One node of the given record, with its vertices and indices.
    std::unique_ptr<TModel3d> read_node(record r, bool dynamic = false, std::string const &extra = "") {
        // The record chunk comes first and the extra chunks after it, because vertices or indices
        // placed before their sub-models are refused.
        return read(e3d_file(sub0({r}) + extra), dynamic);
    }
    gfx::vertex_list const &vertices_of(TSubModel const &node) const {
        return global_renderer()->Geometry_Vertices(node.geometry);
    }

    // The order matters: cwd is initialised from scratch.path(), so scratch has to be declared,
    // and thus built, before it.
    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    model_testing::renderer_scope renderer;
    test_support::log_capture log;
};

// Builds a tree with one node on each level: for depth 3, record 0 has child 1, record 1 has child
// 2, and record 2 keeps the default of no child.
std::string repeated_chain(int depth) {
    std::vector<record> records(static_cast<std::size_t>(depth));
    for (int i = 0; i + 1 < depth; ++i) {
        records[static_cast<std::size_t>(i)].child = i + 1;
    }
    return sub0(records);
}

// The stream offsets and links keep their defaults; a test that places the geometry elsewhere sets
// first_vertex and first_index itself.
record with_counts(int vertices, int indices) {
    record r;
    r.type = 4;
    r.vertex_count = vertices;
    r.index_count = indices;
    return r;
}

TEST_F(model_binary_read, malformed_files_are_refused_and_remembered_by_the_cache) {
    // This is a model that loads on its own, so when a row adds something to it, the addition is
    // what causes the error.
    auto const one = sub0({record{}});
    auto const identity = tra0({glm::mat4(1.f)});
    auto const mesh = sub0({with_counts(3, 3)});
    auto const vertices = vnt_full(triangle(), false);
    // Links are record positions, and each of these breaks the tree differently. The first points
    // to record 5 of a single-record file; self_link sits at position 1 and names itself; backward
    // sits at position 2 and points back to 1; twice reaches record 1 both as sibling and as
    // child.
    record next_far;
    next_far.next = 5;
    record self_link;
    self_link.next = 1;
    record backward;
    backward.child = 1;
    record twice;
    twice.next = 1;
    twice.child = 1;
    // The rows using these offer one matrix or one name, so 0 is the only valid index and 1 is the
    // first beyond the end. The matrix index is also refused when there is no matrix chunk at all.
    record matrix_one;
    matrix_one.matrix = 1;
    record name_one;
    name_one.name = 1;
    std::string const short_header = one + "ABC0"; // fewer than 8 bytes left for a header
    std::string past_file = chunk("E3D0", one);
    // Raises the low byte of the length that follows the four-letter tag, so the main chunk claims
    // one byte more than the file holds.
    past_file[4] = static_cast<char>(past_file[4] + 1);

    struct row {
        std::string file;
        std::string error;
    };
    // The shortage rows miss by one: four vertices wanted and three stored, four indices wanted
    // and three stored. In the index range row, the mesh has vertices 0 to 2, so index 3 is the
    // first that does not exist.
    std::vector<row> const rows = {
        {chunk("E3D1", one), "e3d: unknown main chunk"},
        {e3d_file(one + one), "e3d: duplicated SUB chunk"},
        {e3d_file(vertices + one), "e3d: VNT chunk encountered before SUB chunk"},
        {e3d_file(idx(1, {0}) + one), "e3d: IDX chunk encountered before SUB chunk"},
        {e3d_file(one + identity + identity), "e3d: duplicated TRA chunk"},
        {e3d_file(one + names_chunk("TEX0", {""}) + names_chunk("TEX0", {""})), "e3d: duplicated TEX chunk"},
        {e3d_file(one + names_chunk("NAM0", {"a"}) + names_chunk("NAM0", {"b"})), "e3d: duplicated NAM chunk"},
        {e3d_file(identity), "e3d: no submodels"},
        {e3d_file(short_header), "e3d: chunk length out of range"},
        {e3d_file(one + "ABC0" + std::string("\x03\0\0\0", 4)), "e3d: chunk length out of range"},
        {e3d_file(one + chunk("ABC0", "xyz").substr(0, 9)), "e3d: chunk length out of range"},
        {past_file, "e3d: chunk length out of range"},
        {e3d_file(chunk("SUBx", record{}.bytes())), "e3d: bad SUB chunk version"},
        {e3d_file(one + chunk("VNT3", "")), "e3d: unsupported VNT chunk version"},
        {e3d_file(one + chunk("IDX3", "")), "e3d: unsupported IDX chunk version"},
        {e3d_file(sub0({with_counts(-1, 0)})), "e3d: negative vertex or index count"},
        {e3d_file(sub0({with_counts(0, -3)})), "e3d: negative vertex or index count"},
        {e3d_file(sub0({with_counts(4, 0)}) + vertices), "e3d: VNT chunk shorter than its sub-models need"},
        {e3d_file(sub0({with_counts(3, 4)}) + vertices + idx(1, {0, 1, 2})),
         "e3d: IDX chunk shorter than its sub-models need"},
        {e3d_file(mesh + vertices + idx(2, {0, 1, 3})), "e3d: index out of range in sub-model"},
        {e3d_file(sub0({next_far})), "e3d: sub-model links do not form a tree"},
        {e3d_file(sub0({record{}, self_link})), "e3d: sub-model links do not form a tree"},
        {e3d_file(sub0({record{}, record{}, backward})), "e3d: sub-model links do not form a tree"},
        {e3d_file(sub0({twice, record{}})), "e3d: sub-model links do not form a tree"},
        {e3d_file(sub0({matrix_one}) + identity), "e3d: matrix index out of range"},
        {e3d_file(sub0({matrix_one})), "e3d: matrix index out of range"},
        {e3d_file(sub0({name_one}) + names_chunk("NAM0", {"a"})), "e3d: name index out of range"},
        {e3d_file(repeated_chain(300)), "e3d: sub-model tree too deep"},
    };
    // One cache serves all rows, so each row needs its own file name or it would get the
    // remembered result of an earlier one.
    model_cache cache;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto const &r = rows[i];
        // Read directly, the model throws. The cache below turns the same fault into a null result
        // and one log line with the path.
        EXPECT_EQ(error_of(r.file), r.error) << "row " << i;

        auto const name = "bad" + std::to_string(i);
        scratch.write("models/" + name + ".e3d", r.file);
        // Drops whatever the direct read logged, so the count covers the fetch alone.
        log.clear();
        EXPECT_EQ(cache.fetch(name, false, true, 0), nullptr);
        EXPECT_EQ(log.count("Bad model: " + r.error + " in \"models/" + name + ".e3d\""), 1u) << "row " << i;
        // remembered: not read again, so a repaired file changes nothing and nothing is reported
        scratch.write("models/" + name + ".e3d", e3d_file(one));
        log.clear();
        // The first fetch used the bare name and this one includes the directory; both have to
        // lead to the same remembered failure.
        EXPECT_EQ(cache.fetch("models/" + name, false, true, 0), nullptr);
        EXPECT_TRUE(log.lines().empty()) << "row " << i;
    }
    // The other side of the depth limit: 256 levels still load, while the 300 in the table do not.
    EXPECT_EQ(error_of(e3d_file(repeated_chain(256))), "");
}

TEST_F(model_binary_read, record_sizes_versions_and_skipped_chunks) {
    record first;
    first.child = 1;
    first.next = 0; // 0 means no sibling
    record second;
    second.type = 4;
    second.first_index = 77;
    // SUB0 with 88 spare bytes: two records
    auto model = read(e3d_file(chunk("SUB0", first.bytes() + second.bytes() + std::string(88, 'x'))));
    ASSERT_EQ(model->node_count, 2);
    EXPECT_EQ(model->root->next, nullptr);
    // Child pointers lead into the model's own node array, so they are valid only while that model
    // lives. Assigning the next model below frees this one.
    EXPECT_EQ(model->root->child, &model->node_array[1]);
    EXPECT_EQ(model->node_array[1].parent, model->root);
    EXPECT_EQ(model->node_array[1].first_index, 77);

    // SUB1: 320-byte records, of which only the first 164 bytes are read
    auto const sub1 = chunk("SUB1", first.bytes(320, '\x7f') + second.bytes(320, '\x7f'));
    model = read(e3d_file(sub1));
    ASSERT_EQ(model->node_count, 2);
    EXPECT_EQ(model->node_array[1].type, 4);
    EXPECT_EQ(model->node_array[1].first_index, 77);

    // an unknown chunk between SUB0 and VNT1 is skipped
    std::vector<std::byte> packed;
    for (auto const &v : triangle()) {
        v.write_packed(packed, true);
    }
    auto const vnt1 = chunk("VNT1", std::string(reinterpret_cast<char const *>(packed.data()), packed.size()));
    // The 1000 bytes of the unknown chunk have to be stepped over by its declared length, or the
    // vertex chunk after it would not be found.
    model = read(e3d_file(sub0({with_counts(3, 0)}) + chunk("QQQ7", std::string(1000, 'q')) + vnt1));
    ASSERT_EQ(vertices_of(*model->root).size(), 3u);
    EXPECT_EQ(vertices_of(*model->root)[1].position, glm::vec3(1.f, 0.f, 0.f));
    EXPECT_EQ(model->total_vertex_count, 3);
}

TEST_F(model_binary_read, streams_are_read_in_first_vertex_order) {
    // the second record's geometry comes first in the streams
    auto a = with_counts(3, 3);
    a.first_vertex = 3;
    a.first_index = 3;
    a.next = 1;
    auto b = with_counts(3, 3);
    // Raised to z = 5 so that the two triangles can be told apart once they are loaded.
    auto moved = triangle();
    for (auto &v : moved) {
        v.position.z = 5.f;
    }
    auto const plain = triangle();
    auto vertices = moved;
    vertices.insert(vertices.end(), plain.begin(), plain.end());
    auto const model = read(e3d_file(sub0({a, b}) + vnt_full(vertices, true) + idx(1, {0, 1, 2, 2, 1, 0})));
    EXPECT_EQ(vertices_of(model->node_array[0])[0].position.z, 0.f);
    EXPECT_EQ(vertices_of(model->node_array[1])[0].position.z, 5.f);
    // Node 0 gets the second group of three, unchanged: indices count from the sub-model's own
    // first vertex, so 3 is not added to them.
    EXPECT_EQ(global_renderer()->Geometry_Indices(model->node_array[0].geometry), (gfx::index_list{2, 1, 0}));
    EXPECT_EQ(model->node_array[1].parent, nullptr); // a top-level sibling
}

TEST_F(model_binary_read, names_keep_or_convert_their_slashes) {
    record r;
    // Indices into the name lists start at 0, so material 1 is the second texture name and name 0
    // is the first node name.
    r.material = 1;
    r.name = 0;
    auto const model =
        read_node(r, false, names_chunk("TEX0", {"", "Walls\\Brick"}) + names_chunk("NAM0", {"arm\\left"}));
    // Backslashes become forward slashes in texture names only; the node name checked below keeps
    // its own.
    EXPECT_EQ(model->material_names, (std::vector<std::string>{"", "Walls/Brick"}));
    EXPECT_EQ(model->root->material_name, "Walls/Brick");
    EXPECT_EQ(model->root->name, "arm\\left");
    EXPECT_EQ(renderer.renderer().lookups.back().name, "Walls/Brick");
    // a positive material picks the pass from the material (the null renderer's are opaque)
    EXPECT_EQ(model->root->flags & 0x30u, 0x10u);

    // a last name without its zero byte ends at the chunk's end
    r.name = -1;
    // The length is given because the text starts with a zero byte, where a plain literal would
    // end. It holds an empty name followed by an unterminated abc.
    auto const unterminated = read_node(r, false, chunk("TEX0", std::string("\0abc", 4)));
    EXPECT_EQ(unterminated->root->material_name, "abc");
}

TEST_F(model_binary_read, vnt0_gets_tangents_and_its_normals_checked_once) {
    auto vertices = triangle();
    // Two normals, of lengths 2 and 3, are wrong, yet a single message is expected for the whole
    // sub-model.
    vertices[0].normal = {0.f, 0.f, 2.f};
    vertices[1].normal = {0.f, 3.f, 0.f};
    auto const model = read_node(with_counts(3, 3), false, vnt_full(vertices, false) + idx(1, {0, 1, 2}));
    EXPECT_EQ(model->root->normal_state, 2);
    EXPECT_EQ(log.count("Bad model: non-unit normal vector(s) encountered during sub-model geometry deserialization"),
              1u);
    for (auto const &v : vertices_of(*model->root)) {
        // The chunk was written without tangents, so a nonzero w shows that they were computed
        // during loading.
        EXPECT_NE(v.tangent.w, 0.f);
    }
    EXPECT_EQ(model->total_index_count, 3);

    // The same mesh with its normals left alone gives state 0, so the 2 above comes from the
    // changed normals.
    auto const sound = read_node(with_counts(3, 3), false, vnt_full(triangle(), false) + idx(1, {0, 1, 2}));
    EXPECT_EQ(sound->root->normal_state, 0);
}

TEST_F(model_binary_read, lamps_shadows_and_cones) {
    struct row {
        std::string name;
        bool dynamic;
        int visible;
    };
    // A name starting with Light_On is hidden in either kind of model, while lamp_on is hidden
    // only in a dynamic one. The comparison respects case: light_on1 and lamp_ON stay visible.
    row const rows[] = {
        {"Light_On1", false, 0}, {"Light_On1", true, 0}, {"lamp_on", false, 1},
        {"lamp_on", true, 0},    {"light_on1", true, 1}, {"lamp_ON", true, 1},
    };
    for (auto const &r : rows) {
        record node;
        node.name = 0;
        auto const model = read_node(node, r.dynamic, names_chunk("NAM0", {r.name}));
        EXPECT_EQ(model->root->visible, r.visible) << r.name << (r.dynamic ? " dynamic" : "");
    }

    record shadow;
    shadow.name = 0;
    shadow.specular = {0.5f, 2.f, -1.f, 0.5f};
    shadow.cone_falloff = 60.f;
    shadow.cone_hotspot = 0.9f;
    auto model = read_node(shadow, false, names_chunk("NAM0", {"cien"}));
    // The name cien replaces the specular colour outright; clamping alone would have given (0.5,
    // 1, 0, 0.5), as the unnamed record below shows.
    EXPECT_EQ(model->root->specular, glm::vec4(0.f, 0.f, 0.f, 1.f));
    // A falloff of 60 is taken as a full angle in degrees and stored as the cosine of its half:
    // cos 30 = 0.866025. The hotspot of 0.9 is kept as it is.
    EXPECT_NEAR(model->root->cone_falloff, 0.866025f, 1e-6f);
    EXPECT_EQ(model->root->cone_hotspot, 0.9f);

    shadow.name = -1;
    model = read_node(shadow);
    EXPECT_EQ(model->root->specular, glm::vec4(0.5f, 1.f, 0.f, 0.5f)); // clamped to [0, 1]
}

TEST_F(model_binary_read, scaled_matrices_are_reported_with_their_normal_state) {
    struct row {
        glm::vec3 scale;
        int normal_state;
        std::string factors;
    };
    // No scaling gives state 0, equal factors on all axes give 1, and unequal factors give 2.
    row const rows[] = {
        {{1.f, 1.f, 1.f}, 0, ""},
        {{2.f, 2.f, 2.f}, 1, "2.00, 2.00, 2.00"},
        {{1.f, 2.f, 0.5f}, 2, "1.00, 2.00, 0.50"},
    };
    for (auto const &r : rows) {
        record node;
        node.matrix = 0;
        node.name = 0;
        log.clear();
        // Each matrix also moves by 3 along x, so the first row shows that a translation by itself
        // is not reported as scaling.
        auto const matrix = glm::scale(glm::translate(glm::mat4(1.f), glm::vec3(3.f, 0.f, 0.f)), r.scale);
        auto const model = read_node(node, false, tra0({matrix}) + names_chunk("NAM0", {"arm"}));
        EXPECT_EQ(model->root->normal_state, r.normal_state);
        ASSERT_NE(model->root->matrix, nullptr);
        // The scaling is reported but not removed: the stored matrix equals the one in the file
        // exactly.
        EXPECT_EQ(*model->root->matrix, matrix);
        auto const report = "Bad model: transformation matrix for sub-model \"arm\" imposes geometry scaling (factors: " +
                            r.factors + ")";
        EXPECT_EQ(log.count(report), r.factors.empty() ? 0u : 1u) << r.factors;
    }
    auto const unmatrixed = read_node(record{});
    EXPECT_EQ(unmatrixed->root->matrix, nullptr);
}

TEST_F(model_binary_read, materials_by_index) {
    record skin;
    // Negative material numbers are kept as they are and not looked up in the texture names.
    skin.material = -2;
    EXPECT_EQ(read_node(skin)->root->material, -2);

    auto const plain = read_node(record{});
    // A record that names no material still gets a real one, called colored, so its reference is
    // above zero.
    ASSERT_GT(plain->root->material, 0);
    EXPECT_EQ(global_renderer()->Material_Data(plain->root->material).name, "colored");

    struct row {
        int name;
        std::string report;
    };
    // The report ends with the node's name in quotes if it has one; a name index of -1 leaves that
    // part out.
    row const rows[] = {
        {0, "Bad model: reference to nonexistent texture index in sub-model \"pane\""},
        {-1, "Bad model: reference to nonexistent texture index in sub-model"},
    };
    for (auto const &r : rows) {
        record missing;
        // With two texture names the valid indices are 0 and 1, so 2 is the first beyond them. The
        // model still loads, with material 0 in place of the missing one.
        missing.material = 2;
        missing.name = r.name;
        log.clear();
        auto const model = read_node(missing, false, names_chunk("TEX0", {"", "a"}) + names_chunk("NAM0", {"pane"}));
        EXPECT_EQ(model->root->material, 0);
        EXPECT_EQ(log.count(r.report), 1u) << r.report;
    }

    record stars;
    // The node type alone selects the stars material, with no texture name in the file.
    stars.type = 258;
    auto const sky = read_node(stars);
    EXPECT_EQ(global_renderer()->Material_Data(sky->root->material).name, "stars");
    EXPECT_EQ(sky->root->flags & 0x10u, 0x10u);

    record spotlight;
    spotlight.type = 257;
    spotlight.flags = 0x10 | 0x200;
    auto const lamp = read_node(spotlight);
    EXPECT_EQ(lamp->root->flags, 0x30u); // the translucent pass added, 0x200 cleared
}

} // namespace
