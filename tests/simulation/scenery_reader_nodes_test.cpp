// The scenery nodes: registration and duplicates, static models baked into the region, skipped kinds, launchers and sounds.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/openal_renderer.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "scene/track.h"
#include "scenery_reader_support.h"

namespace {

using scenery_reader_test::reader_test;
using scenery_reader_test::region_shape_points;

// The distance tolerance of 1e-4 absorbs the rounding that turning a point leaves behind. An empty
// list gives false.
bool has_point(std::vector<glm::dvec3> const &points, glm::dvec3 const &wanted)
{
    return std::any_of(points.begin(), points.end(),
                       [&wanted](glm::dvec3 const &point) { return glm::length(point - wanted) < 1e-4; });
}

// Order and repeats are kept, so the result can be compared with a whole expected list.
std::vector<std::string> starting_with(std::vector<std::string> const &lines, std::string const &prefix)
{
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&prefix](std::string const &line) { return line.starts_with(prefix); });
    return found;
}

TEST_F(reader_test, unnamed_memory_cell_is_stored_but_not_indexed)
{
    write("none.scn", "node -1 0 none memcell 1 2 3 none 0 0 none endmemcell\n");
    load("none.scn");
    auto const cells = simulation::memcell_registry.size();
    EXPECT_EQ(simulation::memcell_registry.find(""), nullptr);
    EXPECT_EQ(simulation::memcell_registry.find("none"), nullptr);
    // The name none stands for no name, so the cell is reached by index here. Built-in cells such
    // as __simulation.weather are registered when the load begins, which puts the one from the
    // file last.
    auto const *last = simulation::memcell_registry.at(cells - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->location, glm::dvec3(1, 2, 3));
}

TEST_F(reader_test, duplicates_stay_registered_and_are_reported_with_the_node_line)
{
    copy_fixture("duplicates.scn", "scenery/duplicates.scn");
    load("duplicates.scn");
    auto const at = [](std::string const &kind, std::string const &name, int line) {
        return "Bad scenario: duplicate " + kind + " name \"" + name +
               "\" defined in file \"scenery/duplicates.scn\" (line " + std::to_string(line) + ")";
    };
    // Other reports of the fixture are left out of the comparison, and the duplicates have to
    // appear in file order.
    EXPECT_EQ(starting_with(errors(), "Bad scenario: duplicate"),
              (std::vector<std::string>{at("track", "t1", 3), at("traction piece", "w1", 5),
                                        at("power grid source", "feed", 7), at("memory cell", "c1", 9),
                                        at("3d model instance", "m1", 11), at("event launcher", "l1", 13),
                                        at("sound node", "s1", 15)}));
    auto const *track = simulation::track_registry.find("t1");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track, simulation::track_registry.at(simulation::track_registry.size() - 1)); // the newer one
}

TEST_F(reader_test, static_model_is_baked_into_world_shapes_without_a_registry_entry)
{
    copy_fixture("models/box.t3d", "models/test/box.t3d");
    // A second number of -1 makes the model part of the terrain, where the 0 used for placed
    // models leaves it an object of its own.
    write("bake.scn", "origin 100 0 0\nnode -1 -1 shelter model 0 0 200 90 test/box none endmodel\nendorigin\n");
    load("bake.scn");
    EXPECT_EQ(simulation::model_registry.find("shelter"), nullptr);
    auto const points = region_shape_points();
    EXPECT_EQ(points.size(), 6u);
    // file corner (1, 2, 3) is (-1, 3, 2) in model axes, turned 90 degrees about the vertical
    EXPECT_TRUE(has_point(points, {102, 3, 201}));
    // The corner above goes from (-1, 3, 2) to (2, 3, 1) by the turn, then gains (0, 0, 200) from
    // the node and (100, 0, 0) from the origin. This one becomes (-5, 0, 0), then (0, 0, 5), then
    // (100, 0, 205).
    EXPECT_TRUE(has_point(points, {100, 0, 205})); // the child's corner (5, 0, 0)
    EXPECT_TRUE(errors().empty());
}

TEST_F(reader_test, static_models_are_skipped_while_the_region_cache_is_present)
{
    global_settings().file_binary_terrain = true;
    // The missing model file is the probe: the first load looks for it and reports it, and also
    // leaves the cache behind. The second takes the terrain from that cache and must not look for
    // the model at all.
    write("cached.scn", "node 200 0 ground triangles grass\n"
                        "100 0 100 0 1 0 0 0 end 120 0 100 0 1 0 1 0 end 110 0 130 0 1 0 0 1 endtri\n"
                        "node -1 -1 lost model 0 0 0 0 nosuch/model none endmodel\n");
    load("cached.scn");
    EXPECT_EQ(errors(), std::vector<std::string>{"Missed file: nosuch/model"});
    log.clear();
    load("cached.scn");
    EXPECT_TRUE(last_state->scratch.terrain_cached);
    EXPECT_TRUE(errors().empty());
}

TEST_F(reader_test, placed_model_is_registered_grouped_and_put_in_the_region)
{
    copy_fixture("models/box.t3d", "models/test/box.t3d");
    write("model.scn", "group\nnode -1 0 m1 model 10 0 20 0 test/box none endmodel\n"
                       "node -1 0 m2 model 10 0 20 0 notload none endmodel\nendgroup\n");
    load("model.scn");
    auto *const model = simulation::model_registry.find("m1");
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->group, 0u);
    EXPECT_EQ(model->group, simulation::model_registry.find("m2")->group);
    EXPECT_TRUE(region_shape_points().empty()); // placed models are drawn as instances
    auto &section = simulation::region->section_at(model->location);
    auto const &cell = section.cell_at(model->location);
    auto const &models = cell.models_opaque;
    auto const &translucent = cell.models_translucent;
    // A model can be filed as opaque or translucent, and either list counts here. What matters is
    // that it sits in the cell found from its location.
    EXPECT_TRUE(std::find(models.begin(), models.end(), model) != models.end() ||
                std::find(translucent.begin(), translucent.end(), model) != translucent.end());
}

TEST_F(reader_test, every_node_of_a_file_shares_the_file_wide_group)
{
    auto const cell = [](char const *name) {
        return std::string("node -1 0 ") + name + " memcell 0 0 0 none 0 0 none endmemcell\n";
    };
    write("grouped.inc", cell("in_include"));
    // The text's own group and the include come while the file-wide group is already open, and
    // neither gives its nodes another handle.
    write("grouped.scn", cell("before") + "group\n" + cell("in_group") + "endgroup\ninclude grouped.inc end\n" +
                             cell("after"));
    load("grouped.scn");
    auto const handle = simulation::memcell_registry.find("before")->group;
    ASSERT_NE(handle, 0u);
    for (auto const *name : {"in_group", "in_include", "after"}) {
        EXPECT_EQ(simulation::memcell_registry.find(name)->group, handle) << name;
    }
    ASSERT_NE(simulation::node_groups().find(handle), nullptr);
    // The four members are the cells of the two texts; the built-in memory cells do not belong to
    // the group.
    EXPECT_EQ(simulation::node_groups().find(handle)->nodes.size(), 4u);
    EXPECT_EQ(simulation::node_groups().open_depth(), 0u);
}

TEST_F(reader_test, switch_beds_of_zwr_includes_are_skipped_while_the_track_code_makes_them)
{
    copy_fixture("zwr_switches.inc", "scenery/zwr_switches.inc");
    write("beds.scn", "include zwr_switches.inc end\n");
    // The value true has to leave the region without shapes and false with some, so comparing with
    // beds below covers both. The reset keeps the shapes of one pass out of the next, and the
    // setting is made after it.
    for (bool const beds : {true, false}) {
        scenery_reader_test::reset_world();
        global_settings().createswitchtrackbeds = beds;
        load("beds.scn");
        EXPECT_EQ(region_shape_points().empty(), beds) << beds;
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(reader_test, launchers_go_to_the_list_the_region_or_only_the_group)
{
    // The launchers differ in what routes them: the radius -1 puts global in the list, 50 puts
    // near in a region cell, and radio_call3 sends radio to a table of its own in spite of its
    // radius of 50.
    write("launch.scn", "node -1 0 global eventlauncher 0 0 0 -1 none 1201 none end\n"
                        "node -1 0 near eventlauncher 10 0 10 50 none 0 none end\n"
                        "node -1 0 radio eventlauncher 20 0 20 50 radio_call3 0 none end\n"
                        "time 12:00 endtime\n");
    load("launch.scn");
    auto const &basic = simulation::event_registry.basic_launcher_table();
    auto const &radio = simulation::event_registry.radio_launcher_table();
    auto const &list = simulation::event_registry.global_launcher_list();
    auto *const global = basic.find("global");
    auto *const near = basic.find("near");
    auto *const called = radio.find("radio");
    ASSERT_NE(global, nullptr);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(called, nullptr);
    EXPECT_EQ(list, std::vector<TEventLauncher *>{global});
    // This launcher stays outside the file-wide group, while the two others share its handle,
    // radio too although it is in no cell.
    EXPECT_EQ(global->group, 0u);
    auto const in_region = [](TEventLauncher *launcher) {
        auto const &cell = simulation::region->section_at(launcher->location).cell_at(launcher->location);
        return std::find(cell.launchers.begin(), cell.launchers.end(), launcher) != cell.launchers.end();
    };
    EXPECT_TRUE(in_region(near));
    EXPECT_FALSE(in_region(called));
    EXPECT_NE(near->group, 0u);
    EXPECT_EQ(near->group, called->group);
    EXPECT_TRUE(errors().empty()); // the launchers' own "end" is consumed once
}

TEST_F(reader_test, unknown_node_type_spills_its_body_into_unexpected_tokens)
{
    write("foo.scn", "node -1 0 x foo bar endfoo\n");
    load("foo.scn");
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"Bad scenario: unexpected token \"bar\" defined in file \"scenery/foo.scn\" (line 0)",
                                        "Bad scenario: unexpected token \"endfoo\" defined in file \"scenery/foo.scn\" (line 1)"}));
}

TEST_F(reader_test, wires_and_power_sources_are_skipped_without_loadtraction)
{
    global_settings().loadtraction = false;
    write("wires.scn", "node -1 0 feed tractionpowersource 0 0 0 3000 0 0.2 4000 1 3 60 end\n"
                       "node -1 0 w1 traction feed 3000 2000 0.1 cu 0.2 0 0 6 0 50 6 0 0 7.5 0 50 7.5 0 1.2 0 2 0 vis "
                       "endtraction\n");
    load("wires.scn");
    EXPECT_EQ(simulation::power_source_registry.size(), 0u);
    EXPECT_EQ(simulation::traction_registry.size(), 0u);
    // Skipping still has to consume both bodies up to their end tokens. Otherwise their contents
    // would turn up as unexpected tokens, as with the unknown type above.
    EXPECT_TRUE(errors().empty());
}

TEST_F(reader_test, sound_node_is_external_with_the_node_range_at_its_transformed_place)
{
    // The turn comes before the origin: (10, 2, 0) becomes (0, 2, -10), and adding (0, 0, 100)
    // gives (0, 2, 90). In the other order the result would be (100, 2, -10).
    write("sound.scn", "origin 0 0 100\nrotate 0 90 0\nnode 300 0 hum sound 10 2 0 sounds/hum.wav endsound\n");
    test_support::write_tiny_wav(scratch.path() / "sounds/hum.wav");
    load("sound.scn");
    auto const *sound = simulation::sound_registry.find("hum");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->placement, 3);
    EXPECT_EQ(sound->get_range(), 300.f);
    EXPECT_NEAR(sound->location().x, 0.0, 1e-5);
    EXPECT_EQ(sound->location().y, 2.0);
    EXPECT_NEAR(sound->location().z, 90.0, 1e-5);
    EXPECT_EQ(global_audio().buffer(sound->main_part().buffer).path, "sounds/hum.wav");
    auto const &cell = simulation::region->section_at(sound->location()).cell_at(sound->location());
    // The lookup result is held as a pointer to const while the cell lists plain pointers, so the
    // cast serves just the comparison.
    EXPECT_EQ(cell.sounds, std::vector<sound_source *>{const_cast<sound_source *>(sound)});
}

TEST_F(reader_test, runtime_model_and_launcher_are_registered_at_the_given_place)
{
    // The event must be loaded first: a launcher made at run time gets its event right away, with
    // no later initialization pass in this test to bind it.
    write("events.scn", "event obstacle_collision logvalues 0 none endevent\n");
    load("events.scn");
    auto &serializer = simulation::global_state().serializer;
    glm::dvec3 const place{30, 1, 40};
    // Name and place come from the arguments and win over the text, so text_name and the position
    // 0 0 0 have no effect.
    auto *const model = serializer.create_model("node -1 0 text_name model 0 0 0 0 notload none endmodel", "added", place);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(simulation::model_registry.find("added"), model);
    EXPECT_TRUE(model->dirty);
    EXPECT_EQ(model->location, place);

    auto *const launcher = serializer.create_eventlauncher(
        "node -1 0 launcher eventlauncher 0 0 0 0.8 none -10000.0 obstacle_collision traintriggered end", "added_snd",
        place);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(simulation::event_registry.basic_launcher_table().find("added_snd"), launcher);
    EXPECT_TRUE(launcher->train_triggered);
    EXPECT_EQ(launcher->event1, simulation::event_registry.find_event("obstacle_collision"));
    EXPECT_NE(launcher->event1, nullptr);
    EXPECT_EQ(launcher->location, place);
    EXPECT_TRUE(errors().empty());
}

} // namespace
