// Region and cell inserts: radii per node kind, model lists, track ends, erasures and placement outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "audio/sound_source.h"
#include "events/event_launcher.h"
#include "events/memcell.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "vehicle/anim_model.h"

namespace {

scene::node_header named(std::string name, std::string type)
{
    scene::node_header header;
    header.name = std::move(name);
    header.type = std::move(type);
    return header;
}

// A plain straight piece, located as the track reader places it.
std::unique_ptr<TTrack> straight(std::string name, glm::dvec3 start, glm::dvec3 end)
{
    // CreateSegments has to come first, because the straight is set up through Segment.
    auto track = std::make_unique<TTrack>(named(std::move(name), "track"));
    track->CreateSegments();
    track->Segment->InitStraight(start, end, 10.0, 0, 0);
    // The mean of both ends and the middle; for a straight this is its midpoint, e.g. z = (225 +
    // 235 + 245) / 3 = 235. It must be set before an insert, since the region picks the cell by
    // location.
    track->location = (start + track->Segment->PointAt(0.5) + end) / 3.0;
    return track;
}

// Gives each test its own region with one section already made, so radii begin at their start
// values and lists begin empty. Tests either insert into the cell directly, which leaves the
// section alone, or go through the region, which also picks the cell and grows the section.
class region_insert : public ::testing::Test {
protected:
    // Must stay declared before the two references: members are initialised in declaration order,
    // and both refer to objects inside the region.
    scene::world_region region;
    // The cell at (125, 0, 125) of the section at (500, 0, 500).
    scene::region_section &section = region.section_at({100, 0, 100});
    scene::section_cell &cell = section.cells[0];
};

// The radius only grows, so the inserts run from small reach to large; in another order a later,
// smaller one would leave no trace to check.
TEST_F(region_insert, radius_per_node_kind)
{
    auto track = straight("t", {125, 0, 225}, {125, 0, 245}); // 110 m from the centre, radius 10
    cell.insert_track(track.get());
    EXPECT_EQ(cell.radius, scene::cell_start_radius); // 110 + 10 + 25 stays below the start radius

    // The midpoint z = 335 lies 210 m from the centre at z = 125. The track's own radius of 10 and
    // a margin of 25 make 245.
    auto far_track = straight("far", {125, 0, 325}, {125, 0, 345}); // 210 + 10 + 25
    cell.insert_track(far_track.get());
    EXPECT_NEAR(cell.radius, 245.0, 1e-4);
    // Inserting a track also ties its geometry to the cell centre, so drawing coordinates are
    // relative to that cell.
    EXPECT_EQ(far_track->GeometryOrigin, cell.centre);

    TAnimModel model(named("m", "model"));
    model.location = {125, 0, 425}; // 300 m out
    model.bounding_radius = 5.f;
    model.render_flags = 0x10;
    cell.insert_model(&model);
    EXPECT_NEAR(cell.radius, 305.0, 1e-4); // models add no margin

    // The launcher sits on the centre itself, so the result is the root of radius_squared alone.
    TEventLauncher launcher(named("l", "eventlauncher"));
    launcher.location = {125, 0, 125};
    launcher.radius_squared = 400.0 * 400.0;
    cell.insert_launcher(&launcher);
    EXPECT_NEAR(cell.radius, 400.0, 1e-4);

    // Both lie far beyond the 400 m reached so far, at 5000 m and 9000 m from the centre, so
    // counting either one would show in the radius.
    TMemCell memcell(named("c", "memcell"));
    memcell.location = {125, 0, 5125};
    sound_source sound;
    sound.offset(125.f, 0.f, 9125.f);
    cell.insert_memcell(&memcell);
    cell.insert_sound(&sound);
    EXPECT_NEAR(cell.radius, 400.0, 1e-4); // memory cells and sounds leave the radius
    EXPECT_EQ(cell.memcells.size(), 1u);
    EXPECT_EQ(cell.sounds.size(), 1u);
    EXPECT_EQ(cell.tracks.size(), 2u);
    EXPECT_EQ(cell.launchers.size(), 1u);
}

TEST_F(region_insert, every_insert_marks_content_and_track_ends_do_not)
{
    auto track = straight("t", {10, 0, 10}, {10, 0, 20});
    // The inserts take different argument types; wrapping each in a function of the cell lets one
    // loop check them all.
    struct step {
        char const *what;
        std::function<void(scene::section_cell &)> insert;
        bool content;
    };
    TMemCell memcell(named("c", "memcell"));
    sound_source sound;
    TEventLauncher launcher(named("l", "eventlauncher"));
    TAnimModel model(named("m", "model"));
    step const steps[] = {
        {"track end", [&](scene::section_cell &c) { c.register_track_end(track.get()); }, false},
        {"track", [&](scene::section_cell &c) { c.insert_track(track.get()); }, true},
        {"memcell", [&](scene::section_cell &c) { c.insert_memcell(&memcell); }, true},
        {"sound", [&](scene::section_cell &c) { c.insert_sound(&sound); }, true},
        {"launcher", [&](scene::section_cell &c) { c.insert_launcher(&launcher); }, true},
        {"model", [&](scene::section_cell &c) { c.insert_model(&model); }, true}, // even one in no list
    };
    for (auto const &s : steps) {
        // A new cell for each step, since has_content set by one insert would hide a later insert
        // that fails to set it.
        scene::section_cell fresh;
        s.insert(fresh);
        EXPECT_EQ(fresh.has_content, s.content) << s.what;
    }
}

TEST_F(region_insert, unlimited_launcher_leaves_the_radius)
{
    TEventLauncher launcher(named("l", "eventlauncher"));
    launcher.location = {125, 0, 225};
    // The square root of -1 is NaN, and a NaN reach must enlarge neither the cell nor the section,
    // although the launcher is still listed.
    launcher.radius_squared = -1.0; // its radius is NaN
    region.add_launcher(&launcher);
    EXPECT_EQ(cell.launchers, std::vector<TEventLauncher *>{&launcher});
    EXPECT_EQ(cell.radius, scene::cell_start_radius);
    EXPECT_EQ(section.radius, scene::section_start_radius);
}

TEST_F(region_insert, models_by_the_two_masks_and_their_erasure)
{
    struct row {
        std::uint32_t render_flags;
        std::uint32_t texture_flags;
        bool opaque;
        bool translucent;
    };
    // texture_flags decides which bits of render_flags count for each list. With 0x30300030, bit
    // 0x10 means opaque and 0x20 translucent, and 0x30 enters both lists. Bit 0x01 moves from one
    // list to the other as the texture flags change from 0 to 1.
    row const rows[] = {
        {0x10, 0x30300030, true, false},
        {0x20, 0x30300030, false, true},
        {0x30, 0x30300030, true, true},
        {0x00, 0x30300030, false, false},
        {0x01, 0x00000000, true, false},       // replaceable texture 1 opaque
        {0x01, 0x00000001, false, true},       // replaceable texture 1 translucent
        {0x10100000, 0x30300030, true, false},
    };
    for (auto const &r : rows) {
        scene::section_cell fresh;
        TAnimModel model(named("m", "model"));
        model.render_flags = r.render_flags;
        model.texture_flags = r.texture_flags;
        fresh.insert_model(&model);
        // A repeated insert is not filtered, hence the expected size of 2. It also makes the
        // erasure below prove that both entries go, not just the first.
        fresh.insert_model(&model);
        EXPECT_EQ(fresh.models_opaque.size(), r.opaque ? 2u : 0u) << std::hex << r.render_flags;
        EXPECT_EQ(fresh.models_translucent.size(), r.translucent ? 2u : 0u) << std::hex << r.render_flags;
        TAnimModel other(named("o", "model"));
        // 0x30 puts this model in both lists, so two entries must remain after the erasure
        // whatever the row's flags are.
        other.render_flags = 0x30;
        fresh.insert_model(&other);
        fresh.erase_model(&model);
        auto const holds = [&](std::vector<TAnimModel *> const &list) {
            return std::find(list.begin(), list.end(), &model) != list.end();
        };
        EXPECT_FALSE(holds(fresh.models_opaque));
        EXPECT_FALSE(holds(fresh.models_translucent));
        EXPECT_EQ(fresh.models_opaque.size() + fresh.models_translucent.size(), 2u); // the other stays
    }
}

TEST_F(region_insert, erase_memcell_removes_every_occurrence)
{
    TMemCell a(named("a", "memcell"));
    TMemCell b(named("b", "memcell"));
    cell.insert_memcell(&a);
    cell.insert_memcell(&b);
    // The second entry for a stands behind b: an erasure that stopped at the first match would
    // leave b and a.
    cell.insert_memcell(&a);
    cell.erase_memcell(&a);
    EXPECT_EQ(cell.memcells, std::vector<TMemCell *>{&b});
}

TEST_F(region_insert, region_inserts_grow_the_section)
{
    TAnimModel model(named("m", "model"));
    model.location = {900, 0, 900}; // cell 15, centre (875, 0, 875)
    model.bounding_radius = 1000.f;
    // The radii build on each other: the model is 35.36 m from the cell centre, so the cell grows
    // to 1035.36; the cell centre is 530.33 m from the section centre, so the section grows to
    // 1565.69. The cell must therefore grow before the section.
    region.add_model(&model);
    auto const &target = section.cells[15];
    EXPECT_EQ(target.models_opaque.size() + target.models_translucent.size(), 0u); // render flags 0
    EXPECT_NEAR(target.radius, glm::distance(target.centre, model.location) + 1000.0, 1e-3);
    EXPECT_NEAR(section.radius, glm::distance(section.centre, target.centre) + target.radius, 1e-3);

    TAnimModel outside(named("x", "model"));
    // Exactly on the open bound, so already outside. Its index still clamps to column 499, and the
    // null lookup shows that not even that section was created.
    outside.location = {250000, 0, 0};
    region.add_model(&outside); // silently left out
    EXPECT_EQ(region.find_section(scene::world_region::section_index(outside.location)), nullptr);
}

TEST_F(region_insert, straight_radius_and_tributary_without_ends)
{
    auto track = straight("t", {0, 0, 0}, {0, 0, 100});
    EXPECT_NEAR(track->location.z, 50.0, 1e-9);
    region.add_track(track.get());
    // Half the length of the 100 m piece.
    EXPECT_FLOAT_EQ(track->radius(), 50.f);

    auto tributary = std::make_unique<TTrack>(named("r", "track"));
    tributary->Kind = track_kind::tributary;
    tributary->Subtype = track_subtype::river;
    tributary->CreateSegments();
    tributary->Segment->InitStraight({0, 0, 300}, {0, 0, 400}, 10.0, 0, 0);
    tributary->location = {0, 0, 350};
    // This kind reports no end points even though its segment is 100 m long, so its radius is 0
    // and it can be found only through the cell of its location.
    EXPECT_TRUE(tributary->EndPointList().empty());
    region.add_track(tributary.get());
    EXPECT_EQ(tributary->radius(), 0.f);
    auto &tributary_cell = region.section_at(tributary->location).cell_at(tributary->location);
    EXPECT_EQ(tributary_cell.tracks.size(), 1u);
    // The segment runs from z = 300 to z = 400, within this one section, so checking its cells
    // covers both places where an end could have been registered.
    for (auto const &c : region.section_at({0, 0, 0}).cells) {
        EXPECT_EQ(std::count(c.track_ends.begin(), c.track_ends.end(), tributary.get()), 0);
    }
}

TEST_F(region_insert, switch_with_ends_in_two_cells_is_listed_once_in_each)
{
    // Added first so that it heads the shared cell's list. Both of its ends fall in that cell, yet
    // it too appears once.
    auto other = straight("before", {200, 0, 90}, {200, 0, 100});
    region.add_track(other.get());

    TTrack junction(named("sw", "track"));
    junction.Kind = track_kind::switchtrack;
    junction.CreateSegments();
    junction.SwitchExtension->Segments[0]->InitStraight({200, 0, 100}, {300, 0, 100}, 10.0, 0, 0);
    junction.SwitchExtension->Segments[1]->InitStraight({200, 0, 100}, {300, 0, 110}, 10.0, 0, 0);
    // Both branches exist side by side; Segment has to point at one of them, here the first.
    junction.Segment = junction.SwitchExtension->Segments[0];
    junction.location = {250, 0, 100};
    // Two ends per branch: (200, 100) occurs twice, and (300, 100) and (300, 110) share a cell.
    // Four ends thus lead to two cells, and repeats within a cell must be dropped.
    ASSERT_EQ(junction.EndPointList().size(), 4u);
    region.add_track(&junction);

    auto &first = region.section_at({200, 0, 100}).cell_at({200, 0, 100});
    auto &second = region.section_at({300, 0, 100}).cell_at({300, 0, 100});
    ASSERT_NE(&first, &second);
    EXPECT_EQ(first.track_ends, (std::vector<TTrack *>{other.get(), &junction}));
    EXPECT_EQ(second.track_ends, std::vector<TTrack *>{&junction});
    // x = 250 is where the second cell starts, so that cell owns the switch, while the first knows
    // it only by its ends.
    EXPECT_EQ(junction.SwitchExtension->OwnerCell, &second); // its location lies in the second cell
    EXPECT_EQ(junction.GeometryOrigin, second.centre);
}

TEST_F(region_insert, track_outside_registers_its_inside_ends_only)
{
    // The midpoint x = 250010 is outside, so no cell takes the track itself, but the end at 249990
    // is inside and must still be found by neighbours.
    auto track = straight("edge", {249990, 0, 0}, {250030, 0, 0});
    region.add_track(track.get());
    auto &inside = region.section_at({249990, 0, 0}).cell_at({249990, 0, 0});
    EXPECT_EQ(inside.track_ends, std::vector<TTrack *>{track.get()});
    EXPECT_TRUE(inside.tracks.empty());
    EXPECT_FALSE(inside.has_content);
}

TEST_F(region_insert, generated_track_is_placed_without_its_ends)
{
    // Both ends and the midpoint lie in the same cell, so a registered end would show up in the
    // very list checked below.
    auto track = straight("auto_null", {10, 0, 10}, {10, 0, 40});
    region.add_generated_track(track.get());
    auto &target = region.section_at(track->location).cell_at(track->location);
    EXPECT_EQ(target.tracks, std::vector<TTrack *>{track.get()});
    EXPECT_TRUE(target.track_ends.empty());
}

} // namespace
