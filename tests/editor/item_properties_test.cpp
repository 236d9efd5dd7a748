// The node properties: the lines of a memory cell, a model and of nothing picked, and the group summary.
#include <string>

#include <gtest/gtest.h>

#include "editor/itemproperties_panel.h"
#include "editor_test_support.h"

namespace {

class item_properties : public editor_test::scenery {};

std::string lines(std::deque<text_line> const &text) {
    std::string all;
    for (auto const &line : text) {
        all += line.text + "|";
    }
    return all;
}

TEST_F(item_properties, a_cell_a_model_and_nothing_picked) {
    global_settings().camera.position = {0.0, 1.0, 0.0};
    auto *cell = add_cell("cell1", {3.0, 0.0, 4.0});
    cell->text = "go";
    cell->value1 = 1.5;
    auto *model = add_model("", {0.0, 0.0, 10.0});
    model->Angles = {0.f, -30.f, 0.f};
    model->ModelName = "models/editor/crate.t3d";
    model->TextureName = "textures/wood";
    itemproperties_panel panel;

    panel.update(cell);
    EXPECT_EQ(lines(panel.text_lines), "name: cell1\nlocation: [3.00, 0.00, 4.00] (distance: 5.0 m)|"
                                       "data: [go] [1.50] [0.00]|track: (none)|");
    EXPECT_TRUE(panel.group_lines.empty());

    panel.update(model);
    EXPECT_EQ(lines(panel.text_lines), "name: (none)\nlocation: [0.00, 0.00, 10.00] (distance: 10.0 m)|"
                                       "angle_x: 0.00 deg, angle_y: 330.00 deg, angle_z: 0.00 deg;\nlights: (none)|"
                                       "mesh: editor/crate.t3d|skin: wood|");

    panel.update(nullptr);
    EXPECT_EQ(lines(panel.text_lines), "mouse location: [0.00, 1.00, 0.00]|");
}

TEST_F(item_properties, the_group_summary_and_its_names_prefix) {
    auto *first = add_model("st_a_1", {0.0, 0.0, 0.0}, 2);
    add_model("none", {1.0, 0.0, 0.0}, 2);
    add_cell("st_a_2", {2.0, 0.0, 0.0}, 2);
    auto *lone = add_model("x1", {0.0, 0.0, 5.0}, 3);
    add_model("y1", {0.0, 0.0, 6.0}, 3);
    itemproperties_panel panel;
    panel.update(first);
    EXPECT_EQ(lines(panel.group_lines), "nodes: 3\nevents: 0|names prefix: st_a_|");
    panel.update(lone);
    EXPECT_EQ(lines(panel.group_lines), "nodes: 2\nevents: 0|names prefix: (none)|");
}

} // namespace
