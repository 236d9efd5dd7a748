// The demo models written in the binary form and read back: the same sub-model trees, and vertices equal to
// what the one-vertex decoders make of the file's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/test_support.h"
#include "core/settings.h"
#include "gfx/mesh_vertex.h"
#include "model_test_support.h"
#include "resources/model3d.h"

namespace {

// Holds copies only, so a summary can outlive the model and be compared with one from another
// model. Links are kept as names because node addresses differ between two loads of the same tree.
struct node_summary {
    std::string name;
    std::string material_name;
    std::string child;
    std::string next;
    int type = 0;
    unsigned flags = 0;
    int visible = 0;
    bool has_matrix = false;
    gfx::vertex_list vertices;
    gfx::index_list indices;
};

// Flattens each vertex to 12 floats, so that a plain vector comparison covers every component,
// tangents included.
std::vector<float> values_of(gfx::vertex_list const &vertices) {
    std::vector<float> values;
    for (auto const &v : vertices) {
        for (float const value : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                                  v.texture.x, v.texture.y, v.tangent.x, v.tangent.y, v.tangent.z, v.tangent.w}) {
            values.push_back(value);
        }
    }
    return values;
}

void expect_same(std::vector<node_summary> const &read, std::vector<node_summary> const &expected,
                 std::string const &model) {
    // The sizes must match before the loop indexes both lists. ASSERT leaves only this function,
    // so the caller goes on to its next model.
    ASSERT_EQ(read.size(), expected.size()) << model;
    for (std::size_t i = 0; i < read.size(); ++i) {
        auto const &a = read[i];
        auto const &b = expected[i];
        auto const where = model + " / " + b.name;
        EXPECT_EQ(a.name, b.name) << where;
        EXPECT_EQ(a.material_name, b.material_name) << where;
        EXPECT_EQ(a.child, b.child) << where;
        EXPECT_EQ(a.next, b.next) << where;
        EXPECT_EQ(a.type, b.type) << where;
        EXPECT_EQ(a.flags, b.flags) << where;
        EXPECT_EQ(a.visible, b.visible) << where;
        EXPECT_EQ(a.has_matrix, b.has_matrix) << where;
        // Compared without tolerance: expected values must already have been through any rounding
        // that the file form applies.
        EXPECT_EQ(values_of(a.vertices), values_of(b.vertices)) << where;
        EXPECT_EQ(a.indices, b.indices) << where;
    }
}

std::string name_of(TSubModel const *node) {
    // The placeholder keeps a missing link distinct from a link to a node whose name is empty.
    return node == nullptr ? "(none)" : node->name;
}

// Every node, depth first from the root, with its geometry as the renderer holds it.
void summarise(TSubModel const *node, std::vector<node_summary> &into) {
    // Siblings are followed by this loop and children by recursion, so only the depth of the tree
    // adds to the call stack.
    for (; node != nullptr; node = node->next) {
        node_summary summary;
        summary.name = node->name;
        summary.material_name = node->material_name;
        summary.child = name_of(node->child);
        summary.next = name_of(node->next);
        summary.type = node->type;
        summary.flags = node->flags & ~submodel_flags::node_by_node; // a read never keeps it
        summary.visible = node->visible;
        summary.has_matrix = node->matrix != nullptr;
        // A node without geometry keeps empty lists, which must match empty lists on the other
        // side.
        if (!node->geometry.is_null()) {
            summary.vertices = global_renderer()->Geometry_Vertices(node->geometry);
            summary.indices = global_renderer()->Geometry_Indices(node->geometry);
        }
        // Stored before going down to the children, so a parent always precedes them and both
        // trees are listed in the same order.
        into.push_back(std::move(summary));
        summarise(node->child, into);
    }
}

// The vertices as the packed form stores them: each one written and read back on its own.
void through_packed_form(std::vector<node_summary> &nodes) {
    for (auto &node : nodes) {
        for (auto &vertex : node.vertices) {
            // A new buffer for each vertex, so that read_packed starts at the bytes just written.
            std::vector<std::byte> bytes;
            vertex.write_packed(bytes, true);
            // Starts as false, so the check below passes only if the read itself reports success.
            bool ok = false;
            vertex.read_packed(bytes, true, ok);
            ASSERT_TRUE(ok);
        }
    }
}

class model_binary_same : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2; // console only: nothing is written into content/
    }
    // round_trip changes convertmodels in the global settings, and later tests in the same process
    // must not inherit that.
    void TearDown() override { global_settings() = sim_settings{}; }

    // The model as loaded from its text form, then written with the given options and read back.
    std::vector<node_summary> round_trip(std::string const &name, int options, std::vector<node_summary> &original) {
        TModel3d text;
        text.ReadTextModel("models/demo/" + name + ".t3d", false);
        text.PrepareForUse();
        // The expected tree is taken before writing, so nothing the writer does to the model can
        // reach it.
        summarise(text.root, original);
        // Set before WriteBinaryModel so that the file is written with these options. The setting
        // stays in place afterwards, until TearDown.
        global_settings().convertmodels = options;
        // The output goes to the scratch directory, since the working directory is the source
        // tree's own content folder.
        auto const file = (scratch.path() / (name + ".e3d")).string();
        EXPECT_TRUE(text.WriteBinaryModel(file));
        TModel3d binary;
        binary.ReadBinaryModel(file, false);
        std::vector<node_summary> read;
        summarise(binary.root, read);
        return read;
    }

    test_support::scratch_directory scratch;
    // The models are opened by paths relative to this directory.
    test_support::working_directory cwd{ZQ_SOURCE_DIR "/content"};
    model_testing::renderer_scope renderer;
};

// Each name must have a .t3d file under models/demo in the content folder; a new entry here is
// covered by both tests.
constexpr char const *demo_models[] = {"cube", "signal", "shelter", "clocktower", "lever"};

TEST_F(model_binary_same, full_vertices_read_back_as_written) {
    for (auto const *name : demo_models) {
        std::vector<node_summary> original;
        auto const read = round_trip(name, convert_models::full_vertices, original);
        // Two empty trees would compare as equal, so a load that gave nothing has to be caught
        // first.
        ASSERT_FALSE(read.empty()) << name;
        expect_same(read, original, name);
    }
}

TEST_F(model_binary_same, packed_vertices_read_back_as_each_vertex_decodes) {
    for (auto const *name : demo_models) {
        std::vector<node_summary> original;
        auto const read = round_trip(name, 0, original);
        // Packing does not keep every value exactly, so the expected vertices take the same trip
        // one at a time. The exact comparison then tests whether the model reader decodes a whole
        // chunk just as read_packed decodes a single vertex.
        through_packed_form(original);
        ASSERT_FALSE(read.empty()) << name;
        expect_same(read, original, name);
    }
}

} // namespace
