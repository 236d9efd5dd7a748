// The text model reader: block fields, materials, triangle processing, tree order and its reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "../core/test_support.h"
#include "../support/log_capture.h"
#include "core/settings.h"
#include "model_test_support.h"
#include "resources/material.h"
#include "resources/model3d.h"

namespace {

using model_testing::read_text_model;
using model_testing::text_block;
using model_testing::triangle_geometry;

// Runs short text models through TModel3d::ReadTextModel and checks the submodel tree, the stored
// fields and the lines logged on the way. Tests usually take a text_block, whose defaults describe
// a complete one-triangle mesh, change a field or two and read the joined text from memory; two
// tests go through files in a scratch directory instead. The fixture holds the state the reader
// touches outside the model: the global renderer, the global settings and the log. Log lines pile
// up within a test, so code that counts the same message again clears the log first.
class text_model : public ::testing::Test {
protected:
    // The settings are global and outlive a test. tree_order sets convertmodels to 4, and without
    // this reset the tests run after it would read under that value.
    void SetUp() override { global_settings() = sim_settings{}; }

    // Searches inside each line, for messages of which a test knows or checks just a part, such as
    // one that ends in an excerpt of the model data.
    bool logged_containing(std::string const &part) const {
        auto const &lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&part](std::string const &line) { return line.find(part) != std::string::npos; });
    }

    // Goes through the global renderer, which the renderer member has replaced, so a reference
    // taken from a model is resolved by the same renderer that handed it out.
    std::string renderer_material_name(material_ref material) const {
        return global_renderer()->Material_Data(material).name;
    }

    // Members are built in this order and destroyed in reverse, so the recording renderer is in
    // place before the log capture starts and is removed after it ends.
    model_testing::renderer_scope renderer;
    test_support::log_capture log;
};

// The block keeps the defaults for everything but its name: a root mesh with one triangle, opacity
// 100, no texture and an identity matrix.
text_block mesh(std::string const &name) {
    text_block block;
    block.name = name;
    return block;
}

// Each row is a whole model of one block, so the block under test is the root. Flags are compared
// through masks, because a row is about certain bits and says nothing of the others.
TEST_F(text_model, block_fields) {
    struct row {
        char const *what;
        std::string text;
        // A plain function pointer, so the checks must be lambdas without captures and can depend
        // on nothing but the node passed in.
        void (*check)(TSubModel const &);
    };
    // Builds a fresh default block for each call, so a change made for one row can't reach
    // another.
    auto with = [](auto change) {
        auto block = mesh("x");
        change(block);
        return block.text();
    };
    // Several rows pin a choice between two scales. Opacity 50 and -50 are percentages and give
    // 0.5 and -0.5, 0.3 is taken as a fraction already, and 150 is capped at 1. The
    // self-illumination threshold takes words as well as numbers: TRUE in any case gives 2, false
    // gives -1, and 0.5 stays 0.5.
    std::vector<row> const rows{
        {"group reads only its diffuse colour",
         "parent: none type: group name: x anim: false diffuse: 255 0 0 selfillum: false "
         "maxdistance: 100 mindistance: 0 transform: 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
         [](TSubModel const &node) {
             EXPECT_EQ(node.type, 256);
             // Red 255 is divided by 255 and gives 1. The alpha is 1/255 rather than 1, so code
             // that compares whole colours has to expect that small value.
             EXPECT_EQ(node.diffuse, glm::vec4(1.f, 0.f, 0.f, 1.f / 255.f));
             // The text has no ambient colour, so the node shows the value it had before reading.
             EXPECT_EQ(node.ambient, glm::vec4(1.f));
             // Distances are stored squared: 100 becomes 10000.
             EXPECT_EQ(node.max_distance, 10000.f);
             // The low six bits stay clear for a node without geometry, while the drawable rows
             // further down set 0x10, 0x20 or 0x2 among them.
             EXPECT_EQ(node.flags & 0x3fu, 0u);
         }},
        {"unknown geometry keyword", with([](text_block &b) { b.geometry = "vertices: 3"; }),
         [](TSubModel const &node) {
             // The block says "mesh", yet with no geometry keyword that the reader knows, it ends
             // up with the same type as the group above and no vertices.
             EXPECT_EQ(node.type, 256);
             EXPECT_EQ(node.vertex_count, 0);
             EXPECT_EQ(node.flags & 0x3fu, 0u);
         }},
        {"colour", with([](text_block &b) { b.colours = "ambient: 0 0 0 diffuse: 255 128 0 specular: 0 0 0"; }),
         [](TSubModel const &node) {
             EXPECT_FLOAT_EQ(node.diffuse.r, 1.f);
             // 128 / 255 is about 0.50196, which has no exact float form, hence the tolerance.
             EXPECT_NEAR(node.diffuse.g, 0.50196f, 1e-5f);
             EXPECT_EQ(node.diffuse.b, 0.f);
             EXPECT_FLOAT_EQ(node.diffuse.a, 1.f / 255.f);
         }},
        {"threshold TRUE", with([](text_block &b) { b.threshold = "TRUE"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.light_threshold, 2.f); }},
        {"threshold false", with([](text_block &b) { b.threshold = "false"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.light_threshold, -1.f); }},
        {"threshold 0.5", with([](text_block &b) { b.threshold = "0.5"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.light_threshold, 0.5f); }},
        {"opacity 50", with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 50 map: none"; }),
         [](TSubModel const &node) { EXPECT_FLOAT_EQ(node.opacity, 0.5f); }},
        {"opacity 150", with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 150 map: none"; }),
         [](TSubModel const &node) { EXPECT_FLOAT_EQ(node.opacity, 1.f); }},
        {"opacity -50", with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: -50 map: none"; }),
         [](TSubModel const &node) { EXPECT_FLOAT_EQ(node.opacity, -0.5f); }},
        {"opacity 0.3", with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 0.3 map: none"; }),
         [](TSubModel const &node) { EXPECT_FLOAT_EQ(node.opacity, 0.3f); }},
        {"texture none", mesh("x").text(),
         [](TSubModel const &node) {
             // "none" is replaced by a real material name and gives a positive reference, in
             // contrast to the negative ones of the replaceable skins below.
             EXPECT_EQ(node.material_name, "colored");
             EXPECT_GT(node.material, 0);
         }},
        {"texture path",
         with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 100 map: Textures\\Wall"; }),
         [](TSubModel const &node) {
             // The name is lowercased and its backslash turned into a forward slash, so different
             // spellings of one path meet in one name.
             EXPECT_EQ(node.material_name, "textures/wall");
             // The mask covers both bits, so this checks that 0x10 is set and 0x20 is not. The row
             // after it, at opacity 50, expects the reverse.
             EXPECT_EQ(node.flags & 0x30u, 0x10u);
         }},
        {"translucent texture",
         with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 50 map: glass"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.flags & 0x3fu, 0x20u); }},
        {"skin -2 opaque", with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 100 map: -2"; }),
         [](TSubModel const &node) {
             // A negative number in place of a texture name is kept as the material reference
             // itself, and the name stays empty. The opaque case sets 0x10 like an ordinary
             // texture; the translucent one in the next row sets 0x2, not the 0x20 of a
             // translucent texture.
             EXPECT_EQ(node.material, -2);
             EXPECT_EQ(node.flags & 0x3fu, 0x10u);
             EXPECT_EQ(node.material_name, "");
         }},
        {"skin -2 translucent",
         with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 50 map: -2"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.flags & 0x3fu, 0x2u); }},
        {"replaceable skin word",
         with([](text_block &b) { b.material = "wire: false wirewidth: 1 opacity: 100 map: xx_replacableskin_a"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.material, -1); }},
        {"wire", with([](text_block &b) { b.material = "wire: true wirewidth: 2.5 opacity: 100 map: none"; }),
         [](TSubModel const &node) {
             EXPECT_TRUE(node.wire);
             EXPECT_EQ(node.wire_size, 2.5f);
         }},
        {"maximum distance 0", with([](text_block &b) { b.distances = "maxdistance: 0 mindistance: 5 transform:"; }),
         [](TSubModel const &node) {
             // A maximum distance of 0 does not mean "never visible": it is replaced by 15000 and
             // then squared like other distances. The minimum has its own path, 5 giving 25.
             EXPECT_EQ(node.max_distance, 15000.f * 15000.f);
             EXPECT_EQ(node.min_distance, 25.f);
         }},
        {"maximum distance 100", with([](text_block &b) { b.distances = "maxdistance: 100 mindistance: 0 transform:"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.max_distance, 10000.f); }},
        {"animation keywords", with([](text_block &b) { b.anim = "Hours24_Jump"; }),
         [](TSubModel const &node) {
             // The keyword is matched without regard to case, and the mode is written to both
             // fields, which must agree right after reading.
             EXPECT_EQ(node.animation_mode, 7);
             EXPECT_EQ(node.animation_mode_in_force, 7);
             // Animated nodes carry bit 0x4000. The "false" row below checks that the bit stays
             // clear without animation.
             EXPECT_NE(node.flags & 0x4000u, 0u);
         }},
        {"other animation keyword", with([](text_block &b) { b.anim = "true"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.animation_mode, 18); }},
        {"no anim keyword", with([](text_block &b) { b.anim = "false"; }),
         [](TSubModel const &node) {
             EXPECT_EQ(node.animation_mode, 0);
             EXPECT_EQ(node.flags & 0x4000u, 0u);
         }},
        {"cien has no specular",
         with([](text_block &b) {
             // The name decides here: the text asks for a full white specular colour, and the node
             // must still end with black and an alpha of 1.
             b.name = "cien";
             b.colours = "ambient: 0 0 0 diffuse: 0 0 0 specular: 255 255 255";
         }),
         [](TSubModel const &node) { EXPECT_EQ(node.specular, glm::vec4(0.f, 0.f, 0.f, 1.f)); }},
        {"spotlight cones",
         "parent: none type: freespotlight name: x anim: false diffuse: 255 255 255 selfillum: false "
         "nearattenstart: 10 nearattenend: 20 nearattenon: true farattendecaytype: 2 farattendecayradius: 30 "
         "falloffangle: 60 hotspotangle: 0.9 maxdistance: 100 mindistance: 0 transform: "
         "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
         [](TSubModel const &node) {
             EXPECT_EQ(node.type, 257);
             // 60 is above 1, so it is read as the full cone angle in degrees and stored as the
             // cosine of its half: cos 30 = 0.866025. The hotspot value 0.9 is taken as a cosine
             // already and kept.
             EXPECT_NEAR(node.cone_falloff, 0.866025f, 1e-6f);
             EXPECT_EQ(node.cone_hotspot, 0.9f);
             EXPECT_EQ(node.near_atten_start, 10.f);
             EXPECT_EQ(node.near_atten_end, 20.f);
             EXPECT_TRUE(node.near_atten_on);
             EXPECT_EQ(node.far_decay_kind, 2);
             EXPECT_EQ(node.far_decay_radius, 30.f);
             // A spotlight has no geometry in the text but still gets one vertex.
             EXPECT_EQ(node.vertex_count, 1);
             // All three bits 0x4000, 0x20 and 0x10 must be set, the first of them even though the
             // block says "anim: false".
             EXPECT_EQ(node.flags & 0x4030u, 0x4030u);
         }},
        {"stars",
         "parent: none type: stars name: x anim: false diffuse: 255 255 255 selfillum: false "
         "maxdistance: 100 mindistance: 0 transform: 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 "
         "count: 4 a 1 2 3 16711935 b 4 5 6 255 c 7 8 9 65280 d e 1 1 1 0 f\n",
         [](TSubModel const &node) {
             // The single letters in the text are filler that the reader must step over. Two of
             // them, d and e, stand between the third and fourth star, so the fourth position is
             // right only when both are skipped.
             ASSERT_EQ(node.vertices.size(), 4u);
             EXPECT_EQ(node.vertices[0].position, glm::vec3(1.f, 2.f, 3.f));
             // The packed colour is unfolded into the normal: 16711935 is 0xFF00FF, so the first
             // and third parts are 1 and the middle one 0. For the third star, 65280 is 0x00FF00
             // and gives the middle part alone.
             EXPECT_EQ(node.vertices[0].normal, glm::vec3(1.f, 0.f, 1.f));
             EXPECT_EQ(node.vertices[2].normal, glm::vec3(0.f, 1.f, 0.f));
             EXPECT_EQ(node.vertices[3].position, glm::vec3(1.f));
             EXPECT_EQ(node.flags & 0x10u, 0x10u);
         }},
        {"scaling matrix",
         with([](text_block &b) { b.matrix = "2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1"; }),
         [](TSubModel const &node) {
             // Equal factors on the three axes give state 1 and a single usable scale of 2. The
             // next row has the factors 1, 2 and 0.5, which no one scale can express, and expects
             // state 2.
             EXPECT_EQ(node.normal_state, 1);
             EXPECT_FLOAT_EQ(node.scale, 2.f);
             EXPECT_NE(node.flags & 0x8000u, 0u);
         }},
        {"non-uniform matrix",
         with([](text_block &b) { b.matrix = "1 0 0 0 0 2 0 0 0 0 0.5 0 0 0 0 1"; }),
         [](TSubModel const &node) { EXPECT_EQ(node.normal_state, 2); }},
    };
    for (auto const &each : rows) {
        SCOPED_TRACE(each.what);
        auto const model = read_text_model(each.text, false);
        // Stops the test when nothing was read, because the check below dereferences the root.
        ASSERT_NE(model->root, nullptr);
        each.check(*model->root);
    }
}

// The stored name and the name asked of the renderer are separate results, so both are checked:
// the conversion has to happen before the lookup.
TEST_F(text_model, looks_textures_up_by_their_converted_names) {
    auto block = mesh("x");
    block.material = "wire: false wirewidth: 1 opacity: 100 map: Textures\\Wall";
    auto const model = read_text_model(block.text(), false);
    // An assertion, not an expectation, since back() on an empty vector is undefined.
    ASSERT_FALSE(renderer.renderer().lookups.empty());
    EXPECT_EQ(renderer.renderer().lookups.back().name, "textures/wall");
    // Follows the reference stored in the node back to its material, which shows that the node
    // kept the result of this lookup.
    EXPECT_EQ(renderer_material_name(model->root->material), "textures/wall");
}

// Checks the wording of the report, with the factors of the three axes in order and rounded to two
// decimals.
TEST_F(text_model, scaling_matrix_is_reported_with_its_factors) {
    auto block = mesh("big");
    block.matrix = "1 0 0 0 0 2 0 0 0 0 0.5 0 0 0 0 1";
    // The model is dropped at once, as the log line is all that matters.
    read_text_model(block.text(), false);
    EXPECT_TRUE(logged_containing("Bad model: transformation matrix for sub-model \"big\" imposes geometry scaling "
                                  "(factors: 1.00, 2.00, 0.50)"));
}

// A node can start hidden because of its name, and the rule depends on the dynamic argument. In a
// dynamic model the ending "_on" hides it, so "lamp_on_x" stays visible. In a static one
// "Light_On1" is hidden, with the case of its letters significant, and "lamp_on" is left alone.
TEST_F(text_model, lamp_names) {
    struct row {
        char const *name;
        bool dynamic;
        int visible;
    };
    for (auto const &each : {row{"lamp_on", true, 0}, row{"lamp_on", false, 1}, row{"lamp_on_x", true, 1},
                             row{"Light_On1", false, 0}, row{"Light_On1", true, 1}, row{"light_on1", false, 1},
                             row{"light_on1", true, 1}, row{"_on", true, 0}}) {
        SCOPED_TRACE(std::string(each.name) + (each.dynamic ? " dynamic" : ""));
        auto const model = read_text_model(mesh(each.name).text(), each.dynamic);
        EXPECT_EQ(model->root->visible, each.visible);
    }
}

// Triangles the reader refuses are dropped one by one, each with a report, and their neighbours
// are kept.
TEST_F(text_model, triangles_degenerate_and_too_large) {
    auto block = mesh("tri");
    block.geometry = "numverts: 9 "
                     "1 0 0 0 0 0  1 0 0 1 0  0 1 0 0 1 "
                     "1 0 0 0 0 0  1 1 1 1 0  2 2 2 0 1 " // on one line: no area
                     "1 0 0 0 0 0  0 0 1 1 0  1 0 0 0 1";
    auto const model = read_text_model(block.text(), false);
    auto const &node = *model->root;
    EXPECT_EQ(node.index_count, 6); // one entry per kept vertex before merging
    // The middle triangle has its corners on one line. The report numbers vertices from 1 over the
    // whole list, so the second triangle is 4-6.
    EXPECT_TRUE(log.count("Bad model: degenerated triangle ignored in: \"tri\", vertices 4-6") == 1);

    struct row {
        char const *edge;
        int kept;
    };
    // The limit is on edge length and includes its bound: an edge of exactly 1000 is kept, one of
    // 1000.5 drops the triangle. The other two edges are about 707 long and play no part.
    for (auto const &each : {row{"1000.5", 0}, row{"1000", 3}}) {
        SCOPED_TRACE(each.edge);
        auto large = mesh("large");
        large.geometry = std::string("numverts: 3 1 0 0 0 0 0  ") + each.edge + " 0 0 1 0  500 500 0 0 1";
        // Both rows use the same submodel name, so a report left from the first would be counted
        // for the second.
        log.clear();
        auto const read = read_text_model(large.text(), false);
        EXPECT_EQ(read->root->index_count, each.kept);
        EXPECT_EQ(log.count("Bad model: too large triangle ignored in: \"large\""), each.kept == 0 ? 1u : 0u);
    }
}

// The number in front of each triangle is a bit mask of smoothing groups. Corners at the same
// position share an averaged normal when the masks of their triangles have a bit in common.
TEST_F(text_model, smoothing_groups_share_normals_only_with_a_common_bit) {
    // two triangles folded along the edge (0,0,0)-(1,0,0): one in the z = 0 plane, one in x-z
    auto normals_at_shared_edge = [this](int first, int second) {
        auto block = mesh("fold");
        block.geometry = "numverts: 6 " + std::to_string(first) + " 0 0 0 0 0  1 0 0 1 0  0 1 0 0 1 " +
                         std::to_string(second) + " 1 0 0 0 0  0 0 0 1 0  0 0 1 0 1";
        auto const model = read_text_model(block.text(), false);
        auto const &node = *model->root;
        std::vector<glm::vec3> result;
        // Walks the indices, not the vertices, to get one normal for each triangle corner at the
        // origin, in file order, even where corners share a stored vertex.
        for (auto index : node.indices) {
            if (node.vertices[index].position == glm::vec3(0.f)) {
                result.push_back(node.vertices[index].normal);
            }
        }
        return result;
    };
    // 1 & 3 is 1, so the groups meet. The unit normals along z and y are averaged and normalised,
    // giving sqrt(0.5), about 0.707, in both parts. Signs are ignored, since they follow from the
    // winding.
    auto const shared = normals_at_shared_edge(1, 3);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0], shared[1]);
    EXPECT_NEAR(std::abs(shared[0].z), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(std::abs(shared[0].y), std::sqrt(0.5f), 1e-6f);

    // 1 & 2 is 0, so each triangle keeps its own flat normal although the positions are the same.
    auto const apart = normals_at_shared_edge(1, 2);
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_NEAR(std::abs(apart[0].z), 1.f, 1e-6f);
    EXPECT_NEAR(std::abs(apart[1].y), 1.f, 1e-6f);
}

// With -1 in place of a smoothing mask, each corner carries its own normal: eight numbers for
// position, normal and texture coordinates.
TEST_F(text_model, given_normals_are_kept_and_zero_ones_reported) {
    auto block = mesh("n");
    block.geometry = "numverts: 3 -1 0 0 0 0 0 1 0 0  1 0 0 0 0 0 1 0  0 1 0 0 0 1 0 1";
    auto const model = read_text_model(block.text(), false);
    // The second corner has the zero normal. This report counts from 0 and calls it vertex 1,
    // unlike the one for degenerate triangles.
    EXPECT_EQ(log.count("Bad model: zero length normal vector specified in submodel \"n\", vertex 1"), 1u);
    auto const &node = *model->root;
    EXPECT_EQ(node.vertices[node.indices[0]].normal, glm::vec3(0.f, 0.f, 1.f));
    // The zero normal is reported but stored as it is; no face normal takes its place.
    EXPECT_EQ(node.vertices[node.indices[1]].normal, glm::vec3(0.f));
}

// The indexed form has twelve numbers a vertex: position, normal, texture coordinates and a
// four-part tangent. Nothing is computed or merged, so the index order 0 2 1 must survive.
TEST_F(text_model, indexed_mesh_is_stored_as_given) {
    auto block = mesh("ix");
    block.geometry = "numindices: 3 0 2 1 numverts: 3 "
                     "0 0 0 0 0 1 0 0 1 0 0 1 "
                     "1 0 0 0 0 1 1 0 1 0 0 -1 "
                     "0 1 0 0 0 1 0 1 1 0 0 1";
    auto const model = read_text_model(block.text(), false);
    auto const &node = *model->root;
    EXPECT_EQ(node.indices, (gfx::index_list{0, 2, 1}));
    ASSERT_EQ(node.vertices.size(), 3u);
    // The fourth part of the tangent keeps its sign; the vertices on either side have +1 there.
    EXPECT_EQ(node.vertices[1].tangent, glm::vec4(1.f, 0.f, 0.f, -1.f));
    EXPECT_EQ(model->total_index_count, 3);
    EXPECT_EQ(model->total_vertex_count, 3);
}

// Covers how blocks are linked: each new node goes in front of its siblings, at the top level as
// well as below a parent.
TEST_F(text_model, tree_order) {
    auto const two = read_text_model(mesh("first").text() + mesh("second").text(), false);
    ASSERT_NE(two->root, nullptr);
    EXPECT_EQ(two->root->name, "second");
    ASSERT_NE(two->root->next, nullptr);
    EXPECT_EQ(two->root->next->name, "first");
    EXPECT_EQ(two->node_count, 2);

    auto child_a = mesh("a");
    // The parent is found without regard to case, so "FIRST" and "first" lead to the same node.
    child_a.parent = "FIRST";
    auto child_b = mesh("b");
    child_b.parent = "first";
    auto const children = read_text_model(mesh("first").text() + child_a.text() + child_b.text(), false);
    EXPECT_EQ(children->root->child->name, "b"); // children stand in reverse file order
    EXPECT_EQ(children->root->child->next->name, "a");
    EXPECT_EQ(children->root->child->parent, children->root);

    // With this setting and a dynamic model, several top-level nodes are gathered under one extra
    // nameless node, which is why the count below is 3 for two blocks.
    global_settings().convertmodels = 4;
    auto const grouped = read_text_model(mesh("first").text() + mesh("second").text(), true);
    EXPECT_EQ(grouped->root->name, "");
    EXPECT_NE(grouped->root->flags & 0x4000u, 0u);
    EXPECT_EQ(grouped->root->child->name, "second");
    EXPECT_EQ(grouped->root->child->parent, grouped->root);
    EXPECT_EQ(grouped->node_count, 3);
    // A lone top-level node gets no extra parent, yet it still receives the 0x4000 bit.
    auto const single = read_text_model(mesh("only").text(), true);
    EXPECT_EQ(single->root->name, "only");
    EXPECT_NE(single->root->flags & 0x4000u, 0u);

    auto early = mesh("early");
    early.parent = "late";
    log.clear();
    // convertmodels is still 4 here, but the model is read as not dynamic, so the two nodes stay
    // side by side without a common parent.
    auto const later = read_text_model(early.text() + mesh("late").text(), false);
    EXPECT_EQ(log.count("Bad model: parent for sub-model \"early\" doesn't exist or is located later in the model "
                        "data"),
              1u);
    // A parent must stand earlier in the text. Otherwise the block is reported and kept as a
    // top-level node rather than lost.
    EXPECT_EQ(later->root->next->name, "early");
    EXPECT_EQ(later->root->next->parent, nullptr);
}

// The first block has "kind:" where "type:" is required. The reader gives it up, looks for the
// next block and goes on from there.
TEST_F(text_model, missing_type_is_reported_and_reading_resumes) {
    auto const text = "parent: none kind: mesh name: lost one two three four five six seven eight nine ten\n" +
                      mesh("found").text();
    test_support::scratch_directory scratch;
    // Built from the scratch path and therefore undone before the scratch directory itself. The
    // relative model paths below depend on it.
    test_support::working_directory cwd(scratch.path());
    scratch.write("models/odd.t3d", text);
    auto const model = std::make_unique<TModel3d>();
    model->ReadTextModel("models/odd.t3d", false);
    EXPECT_TRUE(logged_containing("Bad model: expected submodel type definition not found while loading model "
                                  "\"models/odd.t3d\"\ncurrent model data stream content: \""));
    // The excerpt starts after the unexpected word, which has been consumed, and shows nine words
    // before "(...)": from "mesh" to "six".
    EXPECT_TRUE(logged_containing("current model data stream content: \"mesh name: lost one two three four five "
                                  "six (...)\""));
    ASSERT_NE(model->root, nullptr);
    EXPECT_EQ(model->root->name, "found");
    // The abandoned block still counts as a node, so two are counted though one was read in full.
    EXPECT_EQ(model->node_count, 2);
}

// A wrong keyword is reported, but the word after it is still taken as the value, so the fields
// that follow stay in step.
TEST_F(text_model, missing_keywords_are_reported_and_values_still_read) {
    auto surface = mesh("m");
    surface.material = "wire: false wirewidth: 1 opacity: 100 texture: none";
    auto const a = read_text_model(surface.text(), false);
    EXPECT_EQ(log.count("Model map parse failure!"), 1u);
    EXPECT_EQ(a->root->material_name, "colored");

    auto const b = read_text_model(
        "parent: none type: freespotlight name: x anim: false diffuse: 255 255 255 selfillum: false "
        "start: 10 nearattenend: 20 nearattenon: true farattendecaytype: 2 farattendecayradius: 30 "
        "falloffangle: 0.5 hotspotangle: 0.4 maxdistance: 100 mindistance: 0 transform: "
        "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n",
        false);
    // No clearing is needed, as this message differs from the one counted above.
    EXPECT_EQ(log.count("Model light parse failure!"), 1u);
    EXPECT_EQ(b->root->near_atten_start, 10.f);
    // The last of the light's own fields is right, so the wrong keyword at the start shifted
    // nothing.
    EXPECT_EQ(b->root->cone_hotspot, 0.4f);
}

// Errors that make the rest of a block unreadable. In the first row four vertices don't divide
// into triangles; the threshold rows show that a number must fill the whole word, so "0.5x" is
// refused and not cut to 0.5.
TEST_F(text_model, abandoned_blocks_keep_no_geometry_and_the_next_block_reads) {
    struct row {
        char const *what;
        std::string geometry;
        std::string threshold;
        std::string message;
    };
    std::vector<row> const rows{
        {"incomplete triangles", "numverts: 4 1 0 0 0 0 0 1 0 0 1 0 0 1 0 0 1 1 5 5 5 0 0", "-1",
         "Bad model: incomplete triangle encountered in submodel \"bad\""},
        {"negative vertex count", "numverts: -3 1 2 3", "-1", "Bad model: invalid value \"-3\" in sub-model \"bad\""},
        {"negative index count", "numindices: -1 numverts: 3", "-1",
         "Bad model: invalid value \"-1\" in sub-model \"bad\""},
        {"threshold that is no number", "numverts: 0", "bright",
         "Bad model: invalid value \"bright\" in sub-model \"bad\""},
        {"threshold with trailing text", "numverts: 0", "0.5x",
         "Bad model: invalid value \"0.5x\" in sub-model \"bad\""},
    };
    for (auto const &each : rows) {
        SCOPED_TRACE(each.what);
        log.clear();
        auto bad = mesh("bad");
        bad.geometry = each.geometry;
        bad.threshold = each.threshold;
        auto const model = read_text_model(bad.text() + mesh("good").text(), false);
        // Exactly one report: the leftover words of the bad block must be skipped without further
        // messages.
        EXPECT_EQ(log.count(each.message), 1u);
        ASSERT_NE(model->root, nullptr);
        EXPECT_EQ(model->root->name, "good");
        // The bad block stays in the tree and can be found by name, but without geometry, even
        // where a full triangle had been read before the error.
        auto const *abandoned = model->FindSubModel("bad");
        ASSERT_NE(abandoned, nullptr);
        EXPECT_TRUE(abandoned->vertices.empty());
        EXPECT_EQ(abandoned->vertex_count, 0);
        EXPECT_EQ(model->total_vertex_count, 3); // the good block's only
    }
}

TEST_F(text_model, input_ending_inside_a_list_keeps_no_geometry) {
    // Three places to run out of data: inside the second triangle, inside an index list that
    // promises 100 entries, and inside a vertex after a complete index list.
    for (auto const *geometry : {"numverts: 6 1 0 0 0 0 0 1 0 0 1 0 0 1 0 0 1 1 5 5", "numindices: 100 0 1 2",
                                 "numindices: 3 0 1 2 numverts: 3 0 0 0 0 0 1"}) {
        SCOPED_TRACE(geometry);
        log.clear();
        // Geometry is the last field a block writes, so cutting it short also ends the input.
        auto cut = mesh("cut");
        cut.geometry = geometry;
        auto const model = read_text_model(cut.text(), false);
        EXPECT_EQ(log.count("Bad model: unexpected end of data in sub-model \"cut\""), 1u);
        ASSERT_NE(model->root, nullptr);
        EXPECT_TRUE(model->root->vertices.empty());
        // In the third case all three indices had been read. They must go too, since they would
        // point at vertices that don't exist.
        EXPECT_TRUE(model->root->indices.empty());
        EXPECT_EQ(model->total_vertex_count, 0);
        EXPECT_EQ(model->total_index_count, 0);
    }
}

TEST_F(text_model, includes_and_an_unreadable_file) {
    test_support::scratch_directory scratch;
    // The include path in the model text is relative, so it resolves only while the scratch
    // directory is the current one.
    test_support::working_directory cwd(scratch.path());
    scratch.write("models/part.inc", mesh("included").text());
    scratch.write("models/whole.t3d", mesh("outer").text() + "include models/part.inc end\n");
    TModel3d model;
    model.ReadTextModel("models/whole.t3d", false);
    EXPECT_NE(model.FindSubModel("included"), nullptr);
    EXPECT_NE(model.FindSubModel("outer"), nullptr);

    // A file that can't be opened leaves the model empty, with no root and a count of 0, and the
    // call returns normally.
    TModel3d missing;
    missing.ReadTextModel("models/none.t3d", false);
    EXPECT_EQ(missing.root, nullptr);
    EXPECT_EQ(missing.node_count, 0);
}

} // namespace
