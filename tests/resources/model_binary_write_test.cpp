// Binary model writing: chunk choice, index widths, shared tables, numbering, packing and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "model_formats_support.h"
#include "model_test_support.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "../core/test_support.h"
#include "../support/log_capture.h"

namespace {

using namespace model_formats_testing;

// Puts each vertex at x = its index with y and z fixed, so vertex 299 sits at (299, 1, 2) and a
// vertex can be told apart by its position. All of them lie on one line, so triangles made from
// them have no area.
gfx::vertex_list numbered_vertices(std::size_t count) {
    gfx::vertex_list vertices(count);
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i].position = {static_cast<float>(i), 1.f, 2.f};
        vertices[i].normal = {0.f, 1.f, 0.f};
        vertices[i].tangent = {1.f, 0.f, 0.f, 1.f};
    }
    return vertices;
}

// Each test builds a model, passes it to written() and looks at the raw bytes, at what read_back()
// returns, or at both. The two helpers share a default file name, so read_back() sees the latest
// write under that name.
class model_binary_write : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global to the process; without this reset a convertmodels value set by
        // one test would carry over into the next.
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // console only: the capture sees it, no log files
    }

    // Prepares the model, writes it and returns the file's bytes.
    std::string written(TModel3d &model, std::string const &name = "out.e3d") {
        // The check below is an EXPECT because ASSERT returns without a value and does not compile
        // in a function that returns a string. After a failed write the helper therefore still
        // goes on to read the file.
        model.PrepareForUse();
        EXPECT_TRUE(model.WriteBinaryModel((scratch.path() / name).string()));
        return test_support::read_file(scratch.path() / name);
    }
    std::unique_ptr<TModel3d> read_back(std::string const &name = "out.e3d") {
        auto model = std::make_unique<TModel3d>();
        model->ReadBinaryModel((scratch.path() / name).string(), false);
        return model;
    }
    // Keeps file order, so comparing the result checks the sequence of the chunks as well as which
    // ones are present.
    static std::vector<std::string> chunk_ids(std::string const &file) {
        std::vector<std::string> ids;
        for (auto const &c : sub_chunks(file)) {
            ids.push_back(c.id);
        }
        return ids;
    }

    // Members are destroyed in reverse order: log capture first, then renderer, then directory.
    // Models are locals of the test body and are gone before any of them.
    test_support::scratch_directory scratch;
    model_testing::renderer_scope renderer;
    test_support::log_capture log;
};

// Each row writes one mesh and expects the chunk for its index width. The 65536 row is a boundary:
// its largest index, 65535, would still fit two bytes, yet four are expected.
TEST_F(model_binary_write, index_width_follows_count_and_largest_index) {
    struct row {
        std::size_t vertices;
        std::size_t indices;
        std::string chunk;
    };
    row const rows[] = {
        {255, 255, "IDX1"},
        {300, 300, "IDX2"},
        {65536, 65536, "IDX4"},
        {300, 6, "IDX2"}, // six indices, one naming vertex 299: one byte would truncate it
    };
    for (auto const &r : rows) {
        TModel3d model;
        gfx::index_list indices(r.indices);
        for (std::size_t i = 0; i < r.indices; ++i) {
            indices[i] = static_cast<std::uint32_t>(i % r.vertices);
        }
        // Forces the highest vertex into the list. Where both counts are equal this changes
        // nothing (254 stays 254 in the first row); in the last row it turns 0 1 2 3 4 5 into 0 1
        // 2 3 4 299.
        indices.back() = static_cast<std::uint32_t>(r.vertices - 1);
        model.AddSubModelFromMesh("mesh", "none", numbered_vertices(r.vertices), indices);
        auto const file = written(model);
        EXPECT_EQ(chunk_ids(file), (std::vector<std::string>{"SUB0", "TRA0", r.chunk, "VNT1", "TEX0", "NAM0"}));
        auto const back = read_back();
        // Whatever width the file used, the indices must come back as the same list that went in.
        EXPECT_EQ(global_renderer()->Geometry_Indices(back->root->geometry), indices) << r.chunk;
    }
}

// The empty index list selects VNT0 and leaves out the IDX chunk; the empty node name leaves out
// NAM0.
TEST_F(model_binary_write, without_indices_vertices_go_unpacked_and_without_tangents) {
    TModel3d model;
    model.AddSubModelFromMesh("", "none", numbered_vertices(3), {});
    auto const file = written(model);
    EXPECT_EQ(chunk_ids(file), (std::vector<std::string>{"SUB0", "TRA0", "VNT0", "TEX0"}));
    // 32 bytes are eight floats: three for position, three for normal, two for texture. A tangent
    // would add four more floats and make it 48.
    EXPECT_EQ(find_chunk(sub_chunks(file), "VNT0")->size, 3u * 32u);
    // The 32-bit value at byte 4 holds the length of the whole file, header included.
    EXPECT_EQ(load<std::uint32_t>(file, 4), file.size());
}

TEST_F(model_binary_write, equal_matrices_and_names_share_one_entry) {
    TModel3d model;
    model.AddSubModelFromMesh("arm", "none", numbered_vertices(3), {0, 1, 2});
    model.AddSubModelFromMesh("arm", "none", numbered_vertices(3), {0, 1, 2});
    model.AddSubModelFromMesh("leg", "none", numbered_vertices(3), {0, 1, 2});
    auto const file = written(model);
    auto const chunks = sub_chunks(file);
    // One matrix of 16 floats is 64 bytes, so three nodes with equal matrices must not write 192.
    EXPECT_EQ(find_chunk(chunks, "TRA0")->size, 64u);
    // The explicit length 8 is needed because the literal holds zero bytes; without it the string
    // would end after "arm". The second "arm" adds nothing to the table.
    EXPECT_EQ(find_chunk(chunks, "NAM0")->size, std::string("arm\0leg\0", 8).size());
    // TEX0 starts with the empty name, then the shared "colored"
    EXPECT_EQ(file.substr(find_chunk(chunks, "TEX0")->payload, find_chunk(chunks, "TEX0")->size),
              std::string("\0colored\0", 9));
}

TEST_F(model_binary_write, nodes_are_numbered_sibling_before_child) {
    TModel3d model;
    // Pairs of node name and parent name. A node added later comes before its earlier siblings,
    // which is why d, added last, becomes the root and c precedes b.
    for (auto const &[name, parent] : std::vector<std::pair<std::string, std::string>>{
             {"a", "none"}, {"b", "a"}, {"c", "a"}, {"e", "c"}, {"d", "none"}}) {
        model.AddSubModelFromMesh(name, parent, numbered_vertices(3), {0, 1, 2});
    }
    // the tree: d, then a beside it; a's children c then b; e below c
    written(model);
    auto const back = read_back();
    std::vector<std::string> order;
    for (int i = 0; i < back->node_count; ++i) {
        order.push_back(back->node_array[static_cast<std::size_t>(i)].name);
    }
    // Numbering goes through the nodes in order and appends each one's sibling, then its child: d
    // adds a, a adds c, c adds b and then e.
    EXPECT_EQ(order, (std::vector<std::string>{"d", "a", "c", "b", "e"}));
    auto *c = back->FindSubModel("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->next, back->FindSubModel("b"));
    EXPECT_EQ(c->child, back->FindSubModel("e"));
    EXPECT_EQ(c->parent, back->FindSubModel("a"));
    // b is reached through c's sibling link, yet its parent must still be a.
    EXPECT_EQ(back->FindSubModel("b")->parent, back->FindSubModel("a"));
    EXPECT_EQ(back->root->next, back->FindSubModel("a"));
}

TEST_F(model_binary_write, pass_bits_are_stripped_on_request_and_recomputed) {
    // Option 0 keeps the pass bits in the file, option 16 strips them.
    for (int option : {0, 16}) {
        global_settings().convertmodels = option;
        TModel3d model;
        model.AddSubModelFromMesh("m", "none", numbered_vertices(3), {0, 1, 2});
        auto const file = written(model);
        // The node's flags are read straight from the file, 20 bytes into the node record, so that
        // the reader's own correction of them cannot hide what was written.
        auto const flags = load<std::uint32_t>(file, find_chunk(sub_chunks(file), "SUB0")->payload + 20);
        EXPECT_EQ(flags & 0x30u, option == 16 ? 0u : 0x10u);
        // Both files must read back alike: the reader restores 0x10 where the bits were stripped
        // and leaves it where they were kept.
        EXPECT_EQ(read_back()->root->flags & 0x30u, 0x10u) << option;
    }
}

TEST_F(model_binary_write, packed_vertices_keep_unit_normals_and_handedness) {
    TModel3d model;
    auto vertices = numbered_vertices(3);
    for (auto &v : vertices) {
        v.normal = {0.f, 0.f, 1.f}; // an animated mesh node keeps its vertices as given
        v.tangent = {1.f, 0.f, 0.f, -1.f};
    }
    model.AddSubModelFromMesh("m", "none", vertices, {0, 1, 2});
    auto const file = written(model);
    auto const chunks = sub_chunks(file);
    auto const vnt = find_chunk(chunks, "VNT1");
    ASSERT_NE(vnt, nullptr);
    // The packed normal starts 8 bytes into the vertex, after the packed position.
    auto const normal = load<std::uint32_t>(file, vnt->payload + 8);
    // Each component takes ten signed bits, with z in bits 20 to 29. 511 is the largest such value
    // and stands for 1.0; x and y fill the low 20 bits and must be zero.
    EXPECT_EQ((normal >> 20) & 0x3ffu, 511u);
    EXPECT_EQ(normal & 0xfffffu, 0u);
    auto const back = read_back();
    auto const &read = global_renderer()->Geometry_Vertices(back->root->geometry);
    ASSERT_EQ(read.size(), 3u);
    // Exact equality is fair here, because 0 and 1 survive the packing without rounding.
    EXPECT_EQ(read[0].normal, glm::vec3(0.f, 0.f, 1.f));
    EXPECT_EQ(read[0].tangent.w, -1.f);
}

TEST_F(model_binary_write, full_vertices_and_materials_round_trip) {
    // Option 8 asks for full vertices, which shows as VNT2 and allows the bitwise comparison at
    // the end.
    global_settings().convertmodels = 8;
    TModel3d model;
    auto vertices = numbered_vertices(4);
    // Neither 0.1 nor 0.7 has an exact half-float form, so a vertex that was packed after all
    // would fail the comparison.
    vertices[2].texture = {0.1f, 0.7f};
    auto *skin = model.AddSubModelFromMesh("skin", "none", vertices, {0, 1, 2, 2, 1, 3});
    auto *plain = model.AddSubModelFromMesh("plain", "skin", numbered_vertices(3), {0, 1, 2});
    // A negative material number must survive as it is, while 0 comes back as a real material
    // named "colored" with a positive number.
    skin->material = -3;
    plain->material = 0;
    auto const file = written(model);
    ASSERT_NE(find_chunk(sub_chunks(file), "VNT2"), nullptr);

    auto const back = read_back();
    EXPECT_EQ(back->FindSubModel("skin")->material, -3);
    auto const *colored = back->FindSubModel("plain");
    ASSERT_GT(colored->material, 0);
    EXPECT_EQ(global_renderer()->Material_Data(colored->material).name, "colored");
    auto const &original = global_renderer()->Geometry_Vertices(skin->geometry);
    auto const &read = global_renderer()->Geometry_Vertices(back->FindSubModel("skin")->geometry);
    ASSERT_EQ(read.size(), original.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(std::memcmp(&read[i], &original[i], sizeof(gfx::mesh_vertex)), 0) << i;
    }
}

TEST_F(model_binary_write, a_failed_write_leaves_no_file_and_no_done) {
    TModel3d model;
    model.AddSubModelFromMesh("m", "none", numbered_vertices(3), {0, 1, 2});
    // Called directly instead of through written(), which expects the write to succeed.
    model.PrepareForUse();
    auto const target = (scratch.path() / "missing" / "out.e3d").string();
    // Drops the messages logged so far, so the counts below belong to the write alone.
    log.clear();
    EXPECT_FALSE(model.WriteBinaryModel(target));
    EXPECT_EQ(log.count("Bad file: failed to write 3d model file \"" + target + "\""), 1u);
    EXPECT_EQ(log.count("saving e3d model.."), 1u);
    EXPECT_EQ(log.count("..done."), 0u);
    // The writer must not create the missing directory on its own.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "missing"));

    // A model without any nodes is refused as well, and no empty file is left behind.
    TModel3d empty;
    EXPECT_FALSE(empty.WriteBinaryModel((scratch.path() / "empty.e3d").string()));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "empty.e3d"));

    // a clean write leaves only the file, no temporary beside it
    written(model, "fine.e3d");
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "fine.e3d"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "fine.e3d.tmp"));
}

} // namespace
