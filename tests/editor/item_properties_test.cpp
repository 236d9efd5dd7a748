// The node properties: the lines of a memory cell, a model and of nothing picked, and the group summary.
#include <string>

#include <gtest/gtest.h>

#include "editor/itemproperties_panel.h"
#include "editor_test_support.h"
#include "scene/isolated.h"
#include "scene/track.h"
#include "tests/support/plain_event.h"
#include "tests/ui/support/gui_probe.h"

namespace {

class item_properties : public editor_test::scenery {};

// Ends each entry with a bar, which keeps entry boundaries apart from the line breaks that some
// entries contain. No entries give an empty string.
std::string lines(std::deque<text_line> const &text) {
    std::string all;
    for (auto const &line : text) {
        all += line.text + "|";
    }
    return all;
}

TEST_F(item_properties, a_cell_a_model_and_nothing_picked) {
    global_settings().camera.position = {0.0, 1.0, 0.0};
    // The distance leaves height out: from the camera at (0, 1, 0) the offsets 3 and 4 give 5.0,
    // while counting the 1 m of height would give 5.1.
    auto *cell = add_cell("cell1", {3.0, 0.0, 4.0});
    cell->text = "go";
    cell->value1 = 1.5;
    auto *model = add_model("", {0.0, 0.0, 10.0});
    // Angles are shown within one turn, so -30 reads as 330.
    model->Angles = {0.f, -30.f, 0.f};
    // The leading models/ and textures/ are cut from the shown paths, but the folders below them
    // stay, as in editor/crate.t3d.
    model->ModelName = "models/editor/crate.t3d";
    model->TextureName = "textures/wood";
    itemproperties_panel panel;

    panel.update(cell);
    EXPECT_EQ(lines(panel.text_lines), "name: cell1\nlocation: [3.00, 0.00, 4.00] (distance: 5.0 m)|"
                                       "data: [go] [1.50] [0.00]|track: (none)|");
    // The cell was added with handle 0, which means no group, so there is no summary.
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
    // A node named "none" counts among the three nodes but is left out of the prefix, which would
    // otherwise shrink to nothing.
    add_model("none", {1.0, 0.0, 0.0}, 2);
    add_cell("st_a_2", {2.0, 0.0, 0.0}, 2);
    // x1 and y1 share no first letter, so the prefix falls back to (none).
    auto *lone = add_model("x1", {0.0, 0.0, 5.0}, 3);
    add_model("y1", {0.0, 0.0, 6.0}, 3);
    itemproperties_panel panel;
    panel.update(first);
    EXPECT_EQ(lines(panel.group_lines), "nodes: 3\nevents: 0|names prefix: st_a_|");
    panel.update(lone);
    EXPECT_EQ(lines(panel.group_lines), "nodes: 2\nevents: 0|names prefix: (none)|");
}

TEST_F(item_properties, a_track_lists_its_circuits_paths_and_events_and_marks_a_missing_one) {
    global_settings().camera.position = {0.0, 1.0, 0.0};
    scene::node_header header;
    header.name = "t1";
    header.type = "track";
    // The track is in neither the region nor a registry; the panel works from the pointer alone.
    TTrack track(header);
    track.location = {0.0, 0.0, 50.0};
    TIsolated first("c1");
    TIsolated second("c2");
    track.Isolated = {&first, &second};
    track.VelocityLimit = 60.0;
    track.Gauge = 1.5f;
    track.Quality = 20;
    // Only the end point is set, so the start of the path prints as zeros.
    track.Paths.push_back({});
    track.Paths.back().end_point = {0.0, 0.0, 100.0};
    test_support::plain_event bound("t1_in");
    // An event is listed under the name stored beside its pointer, and a null pointer adds the
    // missing mark. The name does not come from the event itself: the same event appears as t1_all
    // in the next list.
    track.Event1 = {{"t1_in", &bound}, {"t1_ghost", nullptr}};
    track.EventAll2 = {{"t1_all", &bound}};
    itemproperties_panel panel;

    panel.update(&track);
    EXPECT_EQ(lines(panel.text_lines), "name: t1\nlocation: [0.00, 0.00, 50.00] (distance: 50.0 m)|"
                                       "isolated: c1, c2\nvelocity: 60.00\nwidth: 1.50 m\nfriction: 0.15\nquality: 20|"
                                       "skins:\n (none), (none)|"
                                       "paths: \n [0.00, 0.00, 0.00]->[0.00, 0.00, 100.00] |"
                                       "ev0: [] ev0all: [] ev1: [t1_in, t1_ghost (missing)] ev1all: [] ev2: [] "
                                       "ev2all: [t1_all] |");
}

// What the panel's window shows in one frame, blanks left out.
std::string drawn_text(itemproperties_panel &panel, gui_probe::probe &probe) {
    probe.frame([&] { panel.draw(); });
    auto const *window = gui_probe::probe::drawn_window("Node Properties###Node Properties");
    // A window that was not drawn yields a readable text, so the test fails with a message instead
    // of following a null pointer.
    return window != nullptr ? gui_probe::probe::drawn_text(*window->DrawList) : std::string("(not drawn)");
}

// Handle 1 shows the header too, although moving a node of that group leaves the others in place.
// Only handle 0 counts as having no parent group.
TEST_F(item_properties, the_parent_group_header_shows_for_any_handle_but_0) {
    auto *loose = add_model("loose", {0.0, 0.0, 0.0});
    auto *from_file = add_model("f1", {0.0, 0.0, 5.0}, 1);
    auto *grouped = add_model("g1", {0.0, 0.0, 6.0}, 2);
    gui_probe::probe probe;
    itemproperties_panel panel;
    panel.size = {600.f, 400.f}; // room for every line from the first frame
    struct row {
        TAnimModel *node;
        bool header;
    };
    for (auto const &r : {row{loose, false}, row{from_file, true}, row{grouped, true}}) {
        panel.update(r.node);
        auto const text = drawn_text(panel, probe);
        // Blanks are left out of the drawn text, so there is none after the colon.
        EXPECT_NE(text.find("name:" + r.node->name), std::string::npos) << text;
        EXPECT_EQ(text.find("ParentGroup") != std::string::npos, r.header) << r.node->name << ": " << text;
    }
    // The same panel has just shown a grouped node, so this also checks that the header does not
    // linger.
    panel.update(nullptr);
    EXPECT_EQ(drawn_text(panel, probe).find("ParentGroup"), std::string::npos);
}

} // namespace
