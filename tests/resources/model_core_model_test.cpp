// The model object: loading either form, preparation (axes, baking, radii, smoke), attaching and matrix helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "../core/test_support.h"
#include "../support/log_capture.h"
#include "core/settings.h"
#include "model_test_support.h"
#include "resources/model3d.h"

namespace {

using model_testing::prepared_text_model;
using model_testing::read_text_model;
using model_testing::text_block;

// Drives the model object through loading, preparation, attaching and writing, mostly with small
// text models built in memory. Each test starts from default settings, and the tests that need
// binary output or baking switch it on through convertmodels before they load. Loading with a
// false second argument prepares the model at once, while true leaves that to a later
// PrepareForUse. The log capture shows which faults were reported and how often.
class model_object : public ::testing::Test {
protected:
    void SetUp() override { global_settings() = sim_settings{}; }

    model_testing::renderer_scope renderer;
    test_support::log_capture log;
};

// Builds a block with only its name and parent changed; the parent "none" puts the node on the top
// level.
text_block mesh(std::string const &name, std::string const &parent = "none") {
    text_block block;
    block.name = name;
    block.parent = parent;
    return block;
}

// The node must hold at least one vertex, since front() on an empty list is undefined.
glm::vec3 first_position(TSubModel const &node) { return node.GeometryVertices().front().position; }

TEST_F(model_object, reads_the_binary_form_first_and_writes_it_only_when_asked) {
    test_support::scratch_directory scratch;
    // Declared after the scratch directory, so it is destroyed first.
    test_support::working_directory cwd(scratch.path());
    auto const text = mesh("house").text();
    scratch.write("models/house.t3d", text);
    global_settings().convertmodels = 1;

    TModel3d written;
    ASSERT_TRUE(written.ReadModelFile("models/house", false));
    ASSERT_TRUE(std::filesystem::exists(scratch.path() / "models/house.e3d"));
    // The load wrote the file itself, so no path is left waiting for a later preparation.
    EXPECT_TRUE(written.pending_binary_path.empty());

    // Time stamp and size are taken before the second load, so a rewrite of the binary file would
    // show in the comparisons below.
    auto const stamp = std::filesystem::last_write_time(scratch.path() / "models/house.e3d");
    auto const size = std::filesystem::file_size(scratch.path() / "models/house.e3d");
    TModel3d binary;
    ASSERT_TRUE(binary.ReadModelFile("models/house", false));
    EXPECT_EQ(binary.flags & 0x200u, 0u); // one node array: the binary form
    EXPECT_NE(binary.flags & 0x8000u, 0u);
    EXPECT_EQ(std::filesystem::last_write_time(scratch.path() / "models/house.e3d"), stamp);
    EXPECT_EQ(std::filesystem::file_size(scratch.path() / "models/house.e3d"), size);

    scratch.write("models/cab.t3d", text);
    TModel3d dynamic;
    ASSERT_TRUE(dynamic.ReadModelFile("models/cab", true));
    EXPECT_EQ(dynamic.flags & 0x8000u, 0u);
    // For a dynamic model the write waits: the file must hold prepared data, and it appears only
    // after the PrepareForUse below.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "models/cab.e3d"));
    dynamic.PrepareForUse();
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "models/cab.e3d"));

    TModel3d missing;
    EXPECT_FALSE(missing.ReadModelFile("models/none", false));
    EXPECT_EQ(log.count("Bad model: failed to load 3d model \"models/none\""), 1u);
    // The file exists but yields no node, and that counts as a failed load just like a missing
    // file.
    scratch.write("models/empty.t3d", "// nothing\n");
    TModel3d empty;
    EXPECT_FALSE(empty.ReadModelFile("models/empty", false));
}

// Preparation has to be repeatable. The axis conversion maps (x, y, z) to (-x, z, y), which is its
// own inverse, so a second pass would turn a converted (-1, 3, 2) back into (1, 2, 3). A repeat
// could also list the smoke source twice.
TEST_F(model_object, second_preparation_changes_nothing) {
    text_block smoke;
    smoke.kind = "group";
    smoke.name = "SmokeSource_top";
    smoke.colours = "diffuse: 255 255 255";
    smoke.material = "";
    smoke.geometry = "";
    smoke.matrix = "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1";
    auto const model = prepared_text_model(mesh("body").text() + smoke.text());
    ASSERT_EQ(model->smoke_sources.size(), 1u);
    EXPECT_EQ(model->smoke_sources[0].name, "SmokeSource_top");
    // The last four matrix values hold the translation (1, 2, 3), which converts to (-1, 3, 2).
    EXPECT_EQ(model->smoke_sources[0].position, glm::vec3(-1.f, 3.f, 2.f));
    auto const flags = model->flags;
    auto const *body = model->FindSubModel("body");
    auto const geometry = body->geometry;
    auto const position = first_position(*body);
    model->PrepareForUse();
    EXPECT_EQ(model->smoke_sources.size(), 1u);
    EXPECT_EQ(model->flags, flags);
    EXPECT_EQ(body->geometry, geometry);
    EXPECT_EQ(first_position(*body), position);
}

// A new top-level node goes to the head of the root chain. An unknown parent is reported, yet the
// node is kept on the top level instead of being dropped.
TEST_F(model_object, attach_parents) {
    TModel3d model;
    auto *top = model.AddSubModelFromMesh("top", "none", {}, {});
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(model.root, top);
    EXPECT_EQ(top->flags & 0x3fu, 0u); // no vertices: in no drawing pass

    auto *orphan = model.AddSubModelFromMesh("orphan", "missing", {gfx::mesh_vertex{}}, {0});
    EXPECT_EQ(log.count("Bad model: parent for sub-model \"orphan\" doesn't exist or is located later in the model "
                        "data"),
              1u);
    EXPECT_EQ(orphan->parent, nullptr);
    EXPECT_EQ(model.root, orphan);
    // The former root is now the second node of the chain.
    EXPECT_EQ(orphan->next, top);
    EXPECT_EQ(orphan->flags & 0xc010u, 0xc010u);
    EXPECT_EQ(orphan->material_name, "colored");
    EXPECT_EQ(model.total_vertex_count, 1);
    EXPECT_EQ(model.total_index_count, 1);

    auto *attached = model.AddSubModelFromMesh("attached", "", {}, {});
    // An empty parent name is not "none": it resolves to the current root, which is the orphan by
    // now.
    EXPECT_EQ(attached->parent, orphan);
    EXPECT_EQ(orphan->child, attached);
    EXPECT_EQ(model.node_count, 3);
    EXPECT_NE(model.flags & 0x200u, 0u);
}

TEST_F(model_object, axis_conversion) {
    auto top = mesh("top");
    top.geometry = "numverts: 3 1 1 2 3 0 0 1 0 0 0 0 0 1 0 0 0";
    auto child = mesh("child", "top");
    // The child gets the same vertices, to show that the conversion also reaches nested nodes.
    child.geometry = top.geometry;
    auto turned = mesh("turned");
    turned.matrix = "-1 0 0 0 0 0 1 0 0 1 0 0 0 0 0 1"; // the file's axes: converts to the identity
    auto const model = prepared_text_model(top.text() + child.text() + turned.text());
    EXPECT_EQ(first_position(*model->FindSubModel("top")), glm::vec3(-1.f, 3.f, 2.f));
    EXPECT_EQ(first_position(*model->FindSubModel("child")), glm::vec3(-1.f, 3.f, 2.f));
    auto const *converted = model->FindSubModel("turned");
    // The flag for a matrix that matters has to go once the conversion leaves the identity.
    EXPECT_EQ(converted->flags & 0x8000u, 0u);
    EXPECT_TRUE(is_identity_matrix(*converted->matrix));
}

TEST_F(model_object, baking_leaf_matrices) {
    // The value 2 turns on baking, which moves a leaf's matrix into its vertices and leaves the
    // identity behind.
    global_settings().convertmodels = 2;
    auto leaf = mesh("leaf");
    leaf.matrix = "1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1";
    leaf.geometry = "numverts: 3 1 1 2 3 0 0 1 0 0 0 0 0 1 0 0 0";
    text_block smoke;
    smoke.kind = "group";
    // Mixed case on purpose: the smoke source prefix is recognised whatever its case.
    smoke.name = "sMoKeSoUrCe_stack";
    smoke.colours = "diffuse: 255 255 255";
    smoke.material = "";
    smoke.geometry = "";
    smoke.matrix = leaf.matrix;
    auto const model = prepared_text_model(leaf.text() + smoke.text());
    auto const *baked = model->FindSubModel("leaf");
    EXPECT_TRUE(is_identity_matrix(*baked->matrix));
    EXPECT_EQ(baked->flags & 0x8000u, 0u);
    // (1, 2, 3) in the system's axes is (-1, 3, 2), moved by the converted translation (-1, 0, 0)
    EXPECT_EQ(first_position(*baked), glm::vec3(-2.f, 3.f, 2.f));
    auto const *kept = model->FindSubModel("smokesource_stack");
    // The smoke source has no vertices to carry the offset and its position is read from the
    // matrix, so baking it would lose the place.
    EXPECT_NE(kept->flags & 0x8000u, 0u);
    EXPECT_EQ(glm::vec3((*kept->matrix)[3]), glm::vec3(-1.f, 0.f, 0.f));
}

TEST_F(model_object, bounding_radii) {
    auto indexed = mesh("line");
    // The x values 99, 100 and 101 become -99, -100 and -101 in the system's axes, with a mean of
    // -100.
    indexed.geometry = "numindices: 3 0 1 2 numverts: 3 "
                       "99 0 0 0 0 1 0 0 1 0 0 1 100 0 0 0 0 1 0 0 1 0 0 1 101 0 0 0 0 1 0 0 1 0 0 1";
    auto const line = prepared_text_model(indexed.text());
    // the vertices plus their mean: |-101 + -100|
    EXPECT_FLOAT_EQ(line->root->bounding_radius, 201.f);

    auto sized = [](std::string const &name, std::string const &extent) {
        auto block = mesh(name);
        block.geometry = "numindices: 1 0 numverts: 1 " + extent + " 0 0 0 0 1 0 0 1 0 0 1";
        return block.text();
    };
    // With a single vertex the mean equals the vertex, so each radius is twice the extent: 2, 10
    // and 4. The root is "c", read last; it takes the largest radius of the chain, 10, while "a"
    // keeps its own 2.
    auto const three = prepared_text_model(sized("a", "1") + sized("b", "5") + sized("c", "2"));
    EXPECT_FLOAT_EQ(three->root->bounding_radius, 10.f);
    EXPECT_FLOAT_EQ(three->FindSubModel("a")->bounding_radius, 2.f);
}

TEST_F(model_object, matrix_helpers) {
    struct row {
        int column, row;
        float value;
        bool identity;
    };
    // The comparison is exact. Negative zero equals zero and passes, the next float above 1
    // already fails, and NaN fails because it equals nothing.
    for (auto const &each : {row{0, 1, -0.f, true}, row{1, 1, 1.0000001f, false}, row{3, 0, 0.5f, false},
                             row{2, 3, std::numeric_limits<float>::quiet_NaN(), false}}) {
        glm::mat4 matrix(1.f);
        matrix[each.column][each.row] = each.value;
        EXPECT_EQ(is_identity_matrix(matrix), each.identity) << each.column << each.row << each.value;
    }
    EXPECT_EQ(format_scale_factors({1.f, 2.f, 0.5f}), "1.00, 2.00, 0.50");
}

TEST_F(model_object, failed_write_leaves_nothing) {
    test_support::scratch_directory scratch;
    auto const model = prepared_text_model(mesh("x").text());
    // The parent directory does not exist, so the file cannot be opened; neither the target nor
    // its temporary file may remain, and no success line may be logged.
    auto const path = (scratch.path() / "missing/dir/x.e3d").string();
    EXPECT_FALSE(model->WriteBinaryModel(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_EQ(log.count("..done."), 0u);
}

} // namespace
