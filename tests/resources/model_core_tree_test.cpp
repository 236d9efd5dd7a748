// The sub-model tree: searches, queries, setters, the owner gate, animation modes and the flag walk.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "../support/log_capture.h"
#include "core/settings.h"
#include "gfx/transform_stacks.h"
#include "model_test_support.h"
#include "resources/model3d.h"
#include "simulation/clock_angles.h"
#include "simulation/scenario_clock.h"

namespace {

using model_testing::read_text_model;
using model_testing::text_block;

// Builds small trees by hand and checks how nodes are found, changed, animated and summarised in
// flags. Nodes go into the fixture's model through a helper that attaches by parent name, so a
// parent has to be added before its children. Animation tests set a node's mode or pass one in,
// then compare the matrix it produces. Settings, clock and transform stacks are global: settings
// are reset before each test and the stack after it, while the clock is set where it is needed.
class submodel_tree : public ::testing::Test {
protected:
    void SetUp() override { global_settings() = sim_settings{}; }
    // The stack outlives the fixture, so a matrix left on it would leak into whatever test runs
    // next.
    void TearDown() override { gfx::global_transform_stacks().load(glm::mat4(1.f)); }

    // Top-level nodes are put at the head of the root chain, so the chain runs in the reverse
    // order of the calls: adding "a" and then "b" makes "b" the root.
    TSubModel *add(std::string const &name, char const *parent) {
        auto *node = new TSubModel();
        node->name = name;
        model.AttachSubModel(parent, node);
        return node;
    }

    model_testing::renderer_scope renderer;
    TModel3d model;
};

// The turn of a matrix about y, in degrees within (-180, 180].
double y_turn_degrees(glm::mat4 const &matrix) {
    return std::atan2(static_cast<double>(matrix[2][0]), static_cast<double>(matrix[0][0])) * 180.0 / M_PI;
}

// Compares cosine and sine instead of the angle, so 412.75 and 52.75 count as the same turn and
// there is no jump at 180. The last check makes sure that the y axis itself stays put.
void expect_y_turn(glm::mat4 const &matrix, double degrees) {
    double const radians = degrees * M_PI / 180.0;
    EXPECT_NEAR(matrix[0][0], std::cos(radians), 2e-5) << degrees;
    EXPECT_NEAR(matrix[2][0], std::sin(radians), 2e-5) << degrees << " (got " << y_turn_degrees(matrix) << ")";
    EXPECT_NEAR(matrix[1][1], 1.0, 1e-6);
}

TEST_F(submodel_tree, find_sub_model) {
    auto *first = add("First", "none");
    auto *unnamed = add("", "none");
    // The parent is found although its case differs from the stored "First".
    auto *deep = add("Deep", "first");
    // An empty name yields the root, whatever other nodes are there.
    EXPECT_EQ(model.FindSubModel(""), model.root);
    EXPECT_EQ(model.root, unnamed);
    EXPECT_EQ(model.FindSubModel("FIRST"), first);
    EXPECT_EQ(model.FindSubModel("deep"), deep);
    EXPECT_EQ(model.FindSubModel("nothing"), nullptr);
    EXPECT_EQ(first->NumberOfChildren(), 1);
    EXPECT_EQ(deep->NumberOfChildren(), 0);
}

TEST_F(submodel_tree, search_order_takes_siblings_before_children) {
    // root chain b, a; "x" stands under a and, one level deeper, under b's child c
    add("a", "none");
    auto *b = add("b", "none");
    auto *under_a = add("x", "a");
    add("c", "b");
    // A search that took children before siblings would go b, c and return this node instead.
    add("x", "c");
    EXPECT_EQ(model.root, b);
    // b, a, a's subtree, then b's subtree
    EXPECT_EQ(model.FindSubModel("x"), under_a);
}

TEST_F(submodel_tree, setters_take_the_owner_and_the_gate_uses_it) {
    // Only the addresses of these two matter; they stand for two different owners.
    int owner_a = 0;
    int owner_b = 0;
    TSubModel node;
    global_settings().current_animation_owner = &owner_a;
    node.SetAxisRotation({0.f, 1.f, 0.f}, 0.f);
    // A zero turn records the owner but does not switch a resting node into rotation mode.
    EXPECT_EQ(node.animation_mode, 0);
    EXPECT_EQ(node.animation_owner, &owner_a);

    node.SetAxisRotation({0.f, 1.f, 0.f}, 90.f);
    EXPECT_EQ(node.animation_mode, 1);
    EXPECT_EQ(node.animation_mode_in_force, 1);
    global_settings().current_animation_owner = &owner_b;
    glm::mat4 matrix(1.f);
    // The node was last set by the first owner, so under the second one the animation leaves the
    // matrix untouched.
    node.ApplyAnimation(matrix, node.animation_mode_in_force);
    EXPECT_EQ(matrix, glm::mat4(1.f));
    global_settings().current_animation_owner = &owner_a;
    node.ApplyAnimation(matrix, node.animation_mode_in_force);
    expect_y_turn(matrix, 90.0);

    node.SetOffset({1.f, 2.f, 3.f});
    EXPECT_EQ(node.animation_mode, 3);
    matrix = glm::mat4(1.f);
    node.ApplyAnimation(matrix, 3);
    EXPECT_EQ(glm::vec3(matrix[3]), glm::vec3(1.f, 2.f, 3.f));

    node.SetEulerRotation({0.0, 90.0, 0.0});
    EXPECT_EQ(node.animation_mode, 2);
    matrix = glm::mat4(1.f);
    node.ApplyAnimation(matrix, 2);
    // Mode 2 applies the offset along with the angles, so the translation set by SetOffset above
    // is still in effect.
    EXPECT_EQ(glm::vec3(matrix[3]), glm::vec3(1.f, 2.f, 3.f));
    expect_y_turn(matrix, 90.0);

    // a zero axis turns nothing instead of spreading NaN
    node.SetAxisRotation({0.f, 0.f, 0.f}, 45.f);
    matrix = glm::mat4(1.f);
    node.ApplyAnimation(matrix, 1);
    EXPECT_EQ(matrix, glm::mat4(1.f));
}

TEST_F(submodel_tree, extra_transform_is_applied_once_in_any_mode) {
    TSubModel node;
    node.extra_transform = std::make_shared<glm::mat4>(glm::translate(glm::mat4(1.f), {1.f, 2.f, 3.f}));
    glm::mat4 matrix(1.f);
    node.ApplyAnimation(matrix, 0);
    EXPECT_EQ(glm::vec3(matrix[3]), glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(node.extra_transform, nullptr);
    node.ApplyAnimation(matrix, 0);
    // The pointer was cleared by the first call, so the translation stays at (1, 2, 3); applied
    // twice it would be (2, 4, 6).
    EXPECT_EQ(glm::vec3(matrix[3]), glm::vec3(1.f, 2.f, 3.f));
}

TEST_F(submodel_tree, matrix_animation_and_the_stack) {
    TSubModel node;
    node.SetMatrixAnimation(glm::translate(glm::mat4(1.f), {0.f, 5.f, 0.f}));
    EXPECT_EQ(node.animation_mode, 17);
    auto &stacks = gfx::global_transform_stacks();
    // Starts from a translated stack, to show that the animation is multiplied onto the top and
    // does not replace it: (1, 0, 0) and (0, 5, 0) give (1, 5, 0).
    stacks.load(glm::translate(glm::mat4(1.f), {1.f, 0.f, 0.f}));
    node.ApplyAnimationToStack(node.animation_mode_in_force);
    EXPECT_EQ(glm::vec3(stacks.current().top()[3]), glm::vec3(1.f, 5.f, 0.f));
}

TEST_F(submodel_tree, clock_modes) {
    scenario_clock::hour = 13;
    scenario_clock::minute = 45;
    scenario_clock::second = 30;
    scenario_clock::millisecond = 500;
    // The modes read angles stored by this call, not the clock itself, so it has to follow the
    // four assignments.
    simulation::update_clock_angles();
    // This hand goes round once in 24 hours: 13 * 15 + 45 * 0.25 + 30.5 / 240 = 206.377083, half
    // the 412.754167 of mode 10.
    EXPECT_NEAR(simulation::clock_angles.hand, 206.377083, 1e-6);

    struct row {
        int mode;
        double degrees;
    };
    // Modes 4 and 5 jump by whole units, 30 * 6 = 180 and 45 * 6 = 270, while 8 and 9 run
    // smoothly: 30.5 * 6 = 183 and 270 + 30.5 * 0.1 = 273.05. Mode 14 is 52 less the 24-hour hand.
    for (auto const &each : {row{4, 180}, row{5, 270}, row{6, 195}, row{7, 48.75}, row{8, 183}, row{9, 273.05},
                             row{10, 412.754167}, row{11, 206.377083}, row{13, -0.388229},
                             row{14, 52.0 - 206.377083}}) {
        SCOPED_TRACE(each.mode);
        // A fresh node for each row keeps one mode's state out of the next.
        TSubModel node;
        glm::mat4 matrix(1.f);
        node.ApplyAnimation(matrix, each.mode);
        expect_y_turn(matrix, each.degrees);
    }

    // digit wheels: units and tens of seconds, minutes and hours
    auto *counter = add("digiclk", "none");
    for (auto const *name : {"0", "1", "2", "3", "4", "5", "x"}) {
        add(name, "digiclk");
    }
    glm::mat4 matrix(1.f);
    counter->ApplyAnimation(matrix, 16);
    // The counter turns its children and not itself, so its own matrix is unchanged.
    EXPECT_EQ(matrix, glm::mat4(1.f));
    struct wheel {
        char const *name;
        int mode;
        float angle;
    };
    // Each digit turns its wheel by -36 degrees. 13:45:30 gives, from "0" to "5", the digits 0, 3,
    // 5, 4, 3, 1, hence -108 for "1" and -180 for "2". The child "x" is no digit wheel and stays
    // as it was.
    for (auto const &each : {wheel{"0", 0, 0.f}, wheel{"1", 1, -108.f}, wheel{"2", 1, -180.f}, wheel{"3", 1, -144.f},
                             wheel{"4", 1, -108.f}, wheel{"5", 1, -36.f}, wheel{"x", 0, 0.f}}) {
        SCOPED_TRACE(each.name);
        auto const *node = model.FindSubModel(each.name);
        EXPECT_EQ(node->animation_mode, each.mode);
        EXPECT_EQ(node->rotation_angle, each.angle);
    }
    EXPECT_EQ(model.FindSubModel("1")->rotation_axis, glm::vec3(0.f, 1.f, 0.f));
}

TEST_F(submodel_tree, billboard_faces_the_viewer_from_the_stack_translation) {
    auto &stacks = gfx::global_transform_stacks();
    // The tilt about x must not survive: the billboard takes only the translation from the stack.
    auto view = glm::rotate(glm::mat4(1.f), 0.7f, glm::vec3(1.f, 0.f, 0.f));
    view[3] = glm::vec4(3.f, 0.f, 4.f, 1.f);
    stacks.load(view);
    TSubModel node;
    glm::mat4 matrix = glm::scale(glm::mat4(1.f), glm::vec3(7.f)); // replaced, not multiplied
    node.ApplyAnimation(matrix, 12);
    EXPECT_EQ(glm::vec3(matrix[3]), glm::vec3(3.f, 0.f, 4.f));
    // Seen from (3, 0, 4) the turn is atan2(3, 4), about 36.87 degrees, with sine 0.6 and cosine
    // 0.8.
    expect_y_turn(matrix, std::atan2(3.0, 4.0) * 180.0 / M_PI);
}

TEST_F(submodel_tree, highest_point_and_geometry_centre) {
    TSubModel point;
    point.type = 0;
    point.vertices.resize(1);
    point.vertices[0].position = {0.f, 5.f, 0.f};
    // A node of type 0 is left out of the height, so its vertex at 5 does not count.
    EXPECT_EQ(point.HighestPoint(glm::mat4(1.f)), 0.f);

    TSubModel mesh;
    mesh.type = 4;
    mesh.vertices.resize(2);
    mesh.vertices[0].position = {0.f, -3.f, 0.f};
    mesh.vertices[1].position = {2.f, -1.f, 0.f};
    // The result never falls below 0, although both vertices lie lower; raised by 4 they stand at
    // 1 and 3, which gives the 3 below.
    EXPECT_EQ(mesh.HighestPoint(glm::mat4(1.f)), 0.f);
    EXPECT_EQ(mesh.HighestPoint(glm::translate(glm::mat4(1.f), {0.f, 4.f, 0.f})), 3.f);

    // Marks the node as prepared, so that its matrix is taken as it is, without the axis
    // conversion.
    mesh.geometry_prepared = 1;
    mesh.OwnMatrix() = glm::translate(glm::mat4(1.f), {10.f, 0.f, 0.f});
    EXPECT_EQ(mesh.GeometryCentre(0.f), glm::vec3(10.f, 0.f, 0.f));
    // The vertices' mean is (1, -2, 0), and the matrix moves it by 10 along x. With the argument 0
    // above, only the matrix origin is returned.
    EXPECT_EQ(mesh.GeometryCentre(100.f), glm::vec3(11.f, -2.f, 0.f));
}

TEST_F(submodel_tree, accumulated_matrix_converts_an_unprepared_root) {
    auto *root = add("root", "none");
    auto *leaf = add("leaf", "root");
    root->OwnMatrix() = glm::translate(glm::mat4(1.f), {1.f, 2.f, 3.f});
    leaf->OwnMatrix() = glm::translate(glm::mat4(1.f), {0.f, 0.f, 1.f});
    glm::mat4 result;
    leaf->AccumulatedMatrix(result);
    // the root's translation in the system's axes, then the leaf's own
    EXPECT_EQ(glm::vec3(result[3]), glm::vec3(-1.f, 3.f, 2.f) + glm::vec3(0.f, 1.f, 0.f));
    // Once the root counts as prepared the conversion is skipped and the translations simply add
    // up; converting again would swap the axes a second time.
    root->geometry_prepared = 1;
    leaf->AccumulatedMatrix(result);
    EXPECT_EQ(glm::vec3(result[3]), glm::vec3(1.f, 2.f, 4.f));
}

TEST_F(submodel_tree, spotlight_colour) {
    auto *plain = add("plain", "none");
    auto *spot = add("spot", "none");
    spot->type = 257;
    spot->diffuse = {0.2f, 0.4f, 0.6f, 1.f};
    // As long as no override colour is set, the diffuse colour is returned.
    EXPECT_EQ(spot->GetSpotlightColor(false), glm::vec3(0.2f, 0.4f, 0.6f));
    spot->SetSpotlightColor({1.f, 0.f, 0.f}, false, false);
    EXPECT_EQ(spot->GetSpotlightColor(false), glm::vec3(1.f, 0.f, 0.f));

    // the root chain is spot, plain; a search from plain's child finds a spotlight below
    auto *holder = add("holder", "plain");
    auto *inner = add("inner", "holder");
    inner->type = 257;
    inner->override_colour = {0.f, 1.f, 0.f};
    EXPECT_EQ(plain->GetSpotlightColor(false), glm::vec3(0.f, 1.f, 0.f));
    EXPECT_EQ(holder->GetSpotlightColor(true), glm::vec3(0.f, 1.f, 0.f));
    TSubModel lone;
    // With no spotlight in reach the result is empty, not black, so callers have to test it before
    // use.
    EXPECT_FALSE(lone.GetSpotlightColor(true).has_value());
}

TEST_F(submodel_tree, subtree_setters) {
    auto *second = add("second", "none");
    auto *first = add("first", "none"); // root chain: first, second
    auto *child = add("child", "first");
    auto *grandchild = add("grandchild", "child");
    auto *sibling_of_child = add("other", "first");

    // The first flag extends a setter to all descendants and the second to the siblings that
    // follow; with both false only the node itself changes.
    first->SetGlowThreshold(0.5f, false, false);
    EXPECT_EQ(first->light_threshold, 0.5f);
    EXPECT_EQ(second->light_threshold, -1.f);
    EXPECT_EQ(child->light_threshold, -1.f);

    first->SetEmissionLevel(0.25f, true, false);
    for (auto const *node : {first, child, grandchild, sibling_of_child}) {
        EXPECT_EQ(node->emission_level, 0.25f) << node->name;
    }
    EXPECT_EQ(second->emission_level, 1.f);

    first->SetDiffuseColor({0.1f, 0.2f, 0.3f, 0.4f}, false, true);
    // The alpha does not go into the diffuse colour: it stays 1 there, and 0.4 lands in the
    // emission's alpha.
    EXPECT_EQ(second->diffuse, glm::vec4(0.1f, 0.2f, 0.3f, 1.f));
    EXPECT_EQ(second->emission.a, 0.4f);
    EXPECT_EQ(child->diffuse, glm::vec4(1.f));

    child->type = 257;
    first->SetSpotlightColor({0.5f, 0.5f, 0.5f}, true, true);
    EXPECT_EQ(child->override_colour, glm::vec3(0.5f));
    // Only nodes of type 257 take a spotlight colour, so the starting node keeps its unset value
    // of -1 although the call passed through it.
    EXPECT_EQ(first->override_colour, glm::vec3(-1.f));

    grandchild->material = -4;
    grandchild->light_threshold = 0.7f;
    EXPECT_EQ(model.root->FindSkin4User(), std::make_pair(true, grandchild));
    // This node is last in the chain and has no children, so the search ends with no match.
    EXPECT_EQ(second->FindSkin4User(), std::make_pair(false, static_cast<TSubModel *>(nullptr)));
}

TEST_F(submodel_tree, flag_walk_on_three_nodes) {
    // root R (material 1, opaque) with child C (material 2, opaque) and next sibling S (material 3, translucent)
    auto *sibling = add("S", "none");
    auto *root = add("R", "none");
    auto *child = add("C", "R");
    root->material = 1;
    root->flags = 0x200 | 0x10;
    child->material = 2;
    child->flags = 0x200 | 0x10;
    sibling->material = 3;
    sibling->flags = 0x200 | 0x20;
    // The low byte of a child's flags is shifted up by 16 bits and that of a following sibling by
    // 24, so a node's own flags tell what lies below and after it.
    auto const result = root->WalkFlags();
    // C differs from R: C gains 0x80 (0x290); R takes C's 0x90 as 0x900000, 0x80 for the material change
    // towards S, and S's 0x20 as 0x20000000
    EXPECT_EQ(child->flags, 0x290u);
    EXPECT_EQ(sibling->flags, 0x220u);
    EXPECT_EQ(root->flags, 0x20900290u);
    EXPECT_EQ(result, 0x20900290u);
    EXPECT_EQ(root->geometry_prepared, 1);
    EXPECT_EQ(child->geometry_prepared, 1);
    EXPECT_EQ(sibling->geometry_prepared, 1);
}

TEST_F(submodel_tree, overwrite_matrix_gives_the_node_its_own_copy) {
    auto const replacement = glm::translate(glm::mat4(1.f), {4.f, 5.f, 6.f});
    TSubModel without;
    without.matrix_index = -1;
    without.OverwriteMatrix(replacement);
    ASSERT_NE(without.matrix, nullptr);
    EXPECT_EQ(*without.matrix, replacement);

    std::vector<glm::mat4> table{glm::mat4(2.f)};
    TSubModel a;
    TSubModel b;
    // Both nodes point into a table that neither owns, so writing through the pointer would change
    // the other node too. The overwrite has to give the first one its own matrix.
    a.matrix = b.matrix = &table[0];
    a.OverwriteMatrix(replacement);
    EXPECT_EQ(*a.matrix, replacement);
    EXPECT_EQ(*b.matrix, glm::mat4(2.f));
    EXPECT_EQ(table[0], glm::mat4(2.f));
}

TEST_F(submodel_tree, long_chains_and_deep_nesting_stay_off_the_stack) {
    std::string wide;
    // A walk that recursed along the siblings would need a stack frame for each of these nodes.
    for (int i = 0; i < 100000; ++i) {
        wide += "parent: none type: group name: n" + std::to_string(i) +
                " anim: false diffuse: 255 255 255 selfillum: false maxdistance: 1 mindistance: 0 transform: "
                "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
    }
    {
        // The inner scope destroys this model before the next part, so tearing down the long chain
        // is exercised as well.
        auto model = read_text_model(wide, false);
        EXPECT_EQ(model->node_count, 100000);
        model->PrepareForUse();
        // The node read first sits at the very end of the chain, which makes this the longest
        // successful search.
        EXPECT_EQ(model->FindSubModel("n0"), [&] {
            auto *node = model->root;
            while (node->next != nullptr) {
                node = node->next;
            }
            return node;
        }());
        EXPECT_EQ(model->FindSubModel("absent"), nullptr);
        EXPECT_FALSE(model->root->GetSpotlightColor(true).has_value());
        model->root->SetEmissionLevel(0.5f, true, true);
    }

    test_support::log_capture log;
    std::string deep;
    for (int i = 0; i < 300; ++i) {
        text_block block;
        block.kind = "group";
        // Each group hangs below the one before it, so the depth equals the number in the name:
        // "n0" is at 0 and "n255" at 255.
        block.parent = i == 0 ? "none" : "n" + std::to_string(i - 1);
        block.name = "n" + std::to_string(i);
        block.colours = "diffuse: 255 255 255";
        block.material = "";
        block.geometry = "";
        deep += block.text();
    }
    auto model = read_text_model(deep, false);
    model->PrepareForUse();
    // Depth 256 is over the limit, so "n256" is reported and put higher up. Those after it follow
    // it there and need no report of their own.
    EXPECT_EQ(log.count("Bad model: sub-model \"n256\" is nested too deeply"), 1u);
    auto const *last = model->FindSubModel("n299");
    ASSERT_NE(last, nullptr);
    EXPECT_LT(last->Depth(), 256);
    EXPECT_EQ(model->FindSubModel("n255")->Depth(), 255);
}

} // namespace
