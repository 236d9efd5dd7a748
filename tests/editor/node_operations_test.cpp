// The editor's node edits: angle wrapping, moving through cells, raising, rotating and groups.
#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "editor/node_operations.h"
#include "editor_test_support.h"

namespace {

// Taking the node as an untyped pointer lets one helper search lists of models and of memory
// cells, comparing addresses only.
template <typename list>
bool lists(list const &members, void const *node) {
    return std::find(members.begin(), members.end(), node) != members.end();
}

TEST(editor_angles, wrap_into_one_turn) {
    struct row {
        double in, out;
    };
    // The result is at least 0 and below 360, so whole turns of either sign give 0. For -725,
    // adding three turns gives 355.
    row const rows[] = {{370.0, 10.0}, {-30.0, 330.0}, {720.0, 0.0}, {-360.0, 0.0}, {359.5, 359.5}, {-725.0, 355.0}};
    for (auto const &r : rows) {
        EXPECT_DOUBLE_EQ(editor::wrap_angle(r.in), r.out) << r.in;
    }
}

class editor_nodes : public editor_test::scenery {};

TEST_F(editor_nodes, rotate_wraps_rounds_to_the_step_and_ignores_non_finite_increments) {
    auto *model = add_model("m", {0.0, 0.0, 0.0});
    model->Angles = {0.f, 350.f, 0.f};
    // A step of 0 turns rounding off: 350 + 20 = 370 wraps to 10, and the next call makes 10 - 40
    // = -30, which wraps to 330.
    editor::rotate(*model, {0.0, 20.0, 0.0}, 0.0);
    EXPECT_FLOAT_EQ(model->Angles.y, 10.f);
    editor::rotate(*model, {0.0, -40.0, 0.0}, 0.0);
    EXPECT_FLOAT_EQ(model->Angles.y, 330.f);

    model->Angles = {0.f, 7.f, 0.f};
    // 7 + 1 = 8 is rounded to the nearest multiple of 15, which is 15. The sum is rounded, not the
    // increment, which would have rounded to 0.
    editor::rotate(*model, {0.0, 1.0, 0.0}, 15.0);
    EXPECT_FLOAT_EQ(model->Angles.y, 15.f);

    // One bad component rejects the whole increment. In the first call the valid 1.0 for y must
    // not be applied either, or the angle would become 16.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        editor::rotate(*model, {bad, 1.0, 0.0}, 0.0);
        editor::rotate(*model, {0.0, bad, 0.0}, 15.0);
        EXPECT_EQ(model->Angles, glm::vec3(0.f, 15.f, 0.f)) << bad;
    }
}

TEST_F(editor_nodes, a_group_turns_around_the_picked_node_and_handle_1_moves_alone) {
    glm::dvec3 const pivot{100.0, 5.0, 200.0};
    auto *picked = add_model("a", pivot, 2);
    auto *member = add_model("b", pivot + glm::dvec3(10.0, 0.0, 0.0), 2);
    auto *cell = add_cell("c", pivot + glm::dvec3(0.0, 0.0, 10.0), 2);
    // A quarter turn about the vertical axis takes the offset (10, 0, 0) to (0, 0, -10) and (0, 0,
    // 10) to (10, 0, 0). The picked node is the pivot, so only its angle changes.
    editor::rotate(*picked, {0.0, 90.0, 0.0}, 0.0);
    EXPECT_NEAR(member->location.x, pivot.x, 1e-9);
    EXPECT_NEAR(member->location.z, pivot.z - 10.0, 1e-9);
    EXPECT_EQ(member->location.y, pivot.y);
    EXPECT_NEAR(cell->location.x, pivot.x + 10.0, 1e-9);
    EXPECT_FLOAT_EQ(member->Angles.y, 90.f);
    EXPECT_FLOAT_EQ(picked->Angles.y, 90.f);
    EXPECT_EQ(picked->location, pivot);

    // The false flag keeps heights, so the 7 in y is ignored. The group shifts by (1, 0, 2), which
    // takes the member's z offset from -10 to -8.
    editor::move(*picked, pivot + glm::dvec3(1.0, 7.0, 2.0), false);
    EXPECT_NEAR(member->location.x, pivot.x + 1.0, 1e-9);
    EXPECT_NEAR(member->location.z, pivot.z - 8.0, 1e-9);
    EXPECT_EQ(member->location.y, pivot.y);
    EXPECT_NEAR(cell->location.z, pivot.z + 2.0, 1e-9);

    // Handle 1 is treated as no group when moving, so the second node stays behind.
    auto *file_node = add_model("f1", {0.0, 0.0, 0.0}, 1);
    auto *other = add_model("f2", {5.0, 0.0, 0.0}, 1);
    editor::move(*file_node, {3.0, 4.0, 3.0}, true);
    EXPECT_EQ(file_node->location, glm::dvec3(3.0, 4.0, 3.0));
    EXPECT_EQ(other->location, glm::dvec3(5.0, 0.0, 0.0));
}

TEST_F(editor_nodes, move_changes_cells_and_fills_coordinates_that_are_not_numbers) {
    glm::dvec3 const from{10.0, 0.0, 10.0};
    glm::dvec3 const to{2500.0, 3.0, -1800.0};
    auto *model = add_model("m", from);
    auto *cell = add_cell("c", from);
    editor::move(*model, to, false);
    // With true the target height is taken as well, unlike for the model in the line above.
    editor::move(*cell, to, true);
    EXPECT_EQ(model->location, glm::dvec3(to.x, 0.0, to.z));
    EXPECT_EQ(cell->location, to);
    // A move must take the node out of its old cell's list and put it in the new one; doing half
    // of that would leave it listed twice or nowhere.
    EXPECT_FALSE(lists(cell_of(from).models_opaque, model));
    EXPECT_TRUE(lists(cell_of(to).models_opaque, model));
    EXPECT_FALSE(lists(cell_of(from).memcells, cell));
    EXPECT_TRUE(lists(cell_of(to).memcells, cell));
    auto const &section = simulation::region->section_at(to);
    // The section's radius has to reach at least the centre of the cell that received the nodes.
    EXPECT_GE(section.radius, glm::distance(section.centre, cell_of(to).centre));

    // No shift can be computed from a coordinate that is not a number, so the target value has to
    // replace it outright.
    model->location.x = std::numeric_limits<double>::quiet_NaN();
    editor::move(*model, {20.0, 0.0, 30.0}, false);
    EXPECT_EQ(model->location, glm::dvec3(20.0, 0.0, 30.0));
}

// The camera keeps its default position. At 300 the step triples from 0.5 to 1.5, while at 10 it
// stays 0.5, so nearness does not shrink it.
TEST_F(editor_nodes, raise_grows_with_the_camera_distance) {
    auto *near = add_model("n", {0.0, 0.0, 10.0});
    auto *far = add_model("f", {0.0, 0.0, 300.0});
    editor::raise(*near, 0.5);
    editor::raise(*far, 0.5);
    EXPECT_DOUBLE_EQ(near->location.y, 0.5);
    EXPECT_NEAR(far->location.y, 1.5, 1e-12);
}

} // namespace
