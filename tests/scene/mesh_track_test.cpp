// Track and switch meshes: the rail sweep, texture rows, trackbed sections, switch chunks and in-place rebuilds.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/scene/mesh_support.h"

namespace {

using mesh_test::line;
using mesh_test::piece;
using mesh_test::vertices;

// Loads track pieces from scenery text, has them build their meshes and checks the stored vertices
// against numbers worked out from gauge, bed sizes and division counts. Most tests go from load()
// to CreateGeometry() with a fresh bank, then read chunks back through the handles in
// PrimaryGeometry and SecondaryGeometry. Others call the profile builders directly, and the last
// one sweeps a bare segment. A bank is needed for the first build; after that an empty handle, or
// UpdateBladeGeometry(), rewrites the chunks that are already there.
class mesh_track : public ::testing::Test {
protected:
    // Returns the piece loaded last, so text holding several pieces needs world.track(name) to
    // reach the others.
    TTrack &load(std::string const &text)
    {
        world.load(text);
        return *world.loader.tracks.back();
    }

    track_test::world world;
};

TEST_F(mesh_track, straight_rail_gives_two_strips_with_the_profile_across_the_track)
{
    auto &rail = load(piece("r", "normal", "1.435", "vis rail 4 none 0.6 0.9 0.9", line("0 0 0", "100 0 0")));
    // Without a bed material only the two rails are built, which is why SecondaryGeometry stays
    // empty below.
    rail.SecondaryMaterial = 0;
    // Must be set before the build, because the stored positions are relative to this origin.
    rail.GeometryOrigin = {125.0, 0.0, 125.0};
    ASSERT_EQ(rail.Segment->DivisionCount, 10);
    rail.CreateGeometry(mesh_test::new_bank());
    ASSERT_EQ(rail.PrimaryGeometry.size(), 2u);
    EXPECT_TRUE(rail.SecondaryGeometry.empty());
    auto const &plus = vertices(rail.PrimaryGeometry[0]);
    auto const &minus = vertices(rail.PrimaryGeometry[1]);
    // 10 divisions x 12 profile points x 2 vertices, one at each end of the division.
    EXPECT_EQ(plus.size(), 240u);
    EXPECT_EQ(minus.size(), 240u);

    // Along +x the +side lies towards +z; point 5 is the inner rail-top edge, relative to the cell.
    auto const start = glm::vec3(rail.Segment->StartPoint - rail.GeometryOrigin);
    // A point's start and end vertices lie side by side, so point 5 of the first division sits at
    // 10 and 11. The 0.7695 is half the gauge, 0.7175, plus 0.052 from the profile.
    EXPECT_NEAR(plus[10].position.x, start.x, 1e-4);
    EXPECT_NEAR(plus[10].position.y, start.y, 1e-4);
    EXPECT_NEAR(plus[10].position.z, start.z + 0.7695f, 1e-4);
    EXPECT_NEAR(plus[11].position.x, start.x + 10.f, 1e-4); // the same point at the division's end
    // The -side is mirrored and reversed: its point 6 mirrors the +side's point 5.
    EXPECT_NEAR(minus[12].position.z, start.z - 0.7695f, 1e-4);

    // Texture rows with step 10 and length 4: 0 -> -2.5, then back by one to 0.5 -> -2.0.
    struct row {
        std::size_t index;
        float v;
    };
    // One division uses 10 / 4 = 2.5 texture lengths. Vertex 24 (12 points x 2) opens the second
    // division; its 0.5 differs from the -2.5 before it by a whole 3, so a repeating texture joins
    // without a seam.
    for (auto const &r : {row{0, 0.f}, row{1, -2.5f}, row{24, 0.5f}, row{25, -2.f}}) {
        EXPECT_FLOAT_EQ(plus[r.index].texture.y, r.v) << r.index;
    }
}

TEST_F(mesh_track, bed_texture_length_of_exactly_four_selects_the_fixed_normals)
{
    struct row {
        char const *length;
        std::array<float, 5> u;
        glm::vec2 normal; // of the +side foot
    };
    // Slope length of the bed side, about 1.0817; o below is half the gauge plus the shoulder,
    // 1.6175.
    float const h = std::hypot(0.9f, 0.6f);
    float const o = 0.7175f + 0.9f;
    // At 4.5 the row is measured outwards from 0.5 at the centre: the shoulder gets 0.5 - 1.6175 /
    // 4.5 = 0.141 and the foot 0.5 - 2.6992 / 4.5 = -0.100, so it may leave the range 0 to 1. The
    // normal (0.6, 0.9) / h stands at right angles to a slope going 0.9 out and 0.6 down.
    row const rows[] = {
        {"4", {0.f, 0.33f, 0.5f, 0.67f, 1.f}, {std::cos(75.f * 0.017453292f), std::sin(75.f * 0.017453292f)}},
        {"4.5", {0.5f - (o + h) / 4.5f, 0.5f - o / 4.5f, 0.5f, 0.5f + o / 4.5f, 0.5f + (o + h) / 4.5f},
         {0.6f / h, 0.9f / h}},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.length);
        world.reload();
        auto &rail = load(piece("r", "normal", "1.435", std::string("vis rail ") + r.length + " bed 0.6 0.9 0.9",
                                line("0 0 0", "100 0 0")));
        gfx::vertex_list profile;
        // With no neighbour on either side there is a single shape of five points, foot to foot.
        rail.BuildBedProfile(profile, nullptr, nullptr);
        ASSERT_EQ(profile.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(profile[i].texture.x, r.u[i], 1e-6) << i;
        }
        EXPECT_NEAR(profile[0].normal.x, r.normal.x, 1e-6);
        EXPECT_NEAR(profile[0].normal.y, r.normal.y, 1e-6);
        // Point 4 is the mirror image of point 0, so only the sign of x changes.
        EXPECT_NEAR(profile[4].normal.x, -r.normal.x, 1e-6);
        // The bed top lies at the rail foot, 0.18 below rail-top, the centre 1 cm higher.
        EXPECT_FLOAT_EQ(profile[0].position.x, o + 0.9f);
        EXPECT_FLOAT_EQ(profile[0].position.y, -0.78f);
        EXPECT_FLOAT_EQ(profile[1].position.x, o);
        EXPECT_FLOAT_EQ(profile[2].position.y, 0.01f - 0.18f);
    }
}

TEST_F(mesh_track, end_shapes_take_the_neighbours_gauge_and_bed)
{
    world.load(piece("r", "normal", "1.435", "vis rail 4 bed 0.6 0.9 0.9", line("0 0 0", "100 0 0")) +
               piece("n", "normal", "1", "vis rail 4 bed 0.4 0.5 0.7", line("100 0 0", "200 0 0")));
    auto &rail = *world.track("r");
    auto &next = *world.track("n");
    // The blade builder finds the neighbour through this link, whereas the bed builder is handed
    // it as an argument.
    rail.NextTrack = &next;
    rail.ShapeFlags = 2;

    gfx::vertex_list plus;
    gfx::vertex_list minus;
    rail.BuildBladeProfiles(plus, minus);
    // Two shapes of 12 points: 0 to 11 for the start of the piece, 12 to 23 for its end.
    ASSERT_EQ(plus.size(), 24u);
    EXPECT_FLOAT_EQ(plus[0].position.x, 0.7175f + 0.01f); // blade row 12 at the start
    EXPECT_FLOAT_EQ(plus[12].position.x, 0.5f + 0.111f);  // rail row 0 at the end, half the next gauge
    // The -side is stored in reverse, so its point 11 mirrors the +side's point 0.
    EXPECT_FLOAT_EQ(minus[11].position.x, -(0.7175f + 0.01f));
    EXPECT_EQ(minus[11].normal, glm::vec3(-1.f, 0.f, 0.f));

    gfx::vertex_list bed;
    rail.BuildBedProfile(bed, nullptr, &next);
    ASSERT_EQ(bed.size(), 10u);
    EXPECT_FLOAT_EQ(bed[1].position.x, 0.7175f + 0.9f);
    EXPECT_FLOAT_EQ(bed[0].position.y, -0.6f - 0.18f);
    // The end shape starts at index 5 and uses only the neighbour's sizes: shoulder 0.5 + 0.5 =
    // 1.0, foot 1.0 + 0.7 = 1.7, depth 0.4 + 0.18 = 0.58.
    EXPECT_FLOAT_EQ(bed[6].position.x, 0.5f + 0.5f);
    EXPECT_FLOAT_EQ(bed[5].position.x, 0.5f + 0.5f + 0.7f);
    EXPECT_FLOAT_EQ(bed[5].position.y, -0.4f - 0.18f);
}

TEST_F(mesh_track, switch_route_zero_splits_at_the_blade_and_the_heel)
{
    // Each route takes fifteen numbers. The first is straight, the second a curve whose end lies 6
    // m to the side.
    auto &turnout = load(piece("s", "switch", "1.435", "vis rail 4 rail 0.6 0.9 0.9",
                               line("0 0 0", "0 0 60") + "0 0 0 0 0 0 20 0 0 -20 6 0 60 0 600"));
    ASSERT_EQ(turnout.SwitchExtension->Segments[0]->DivisionCount, 6);
    turnout.CreateGeometry(mesh_test::new_bank());
    ASSERT_EQ(turnout.PrimaryGeometry.size(), 3u);
    // Heel H = ceil(0.65 x 6) = 4, blade end I = 2: 2 x 12 x (2 + 2), 2 x 12 x 2, 2 x 12 x 6.
    EXPECT_EQ(vertices(turnout.PrimaryGeometry[0]).size(), 96u);
    // Past the heel 6 - 4 = 2 divisions remain, so chunks 0 and 1 together hold as many vertices
    // as chunk 2, the unbroken rail: 96 + 48 = 144.
    EXPECT_EQ(vertices(turnout.PrimaryGeometry[1]).size(), 48u);
    EXPECT_EQ(vertices(turnout.PrimaryGeometry[2]).size(), 144u);
    EXPECT_EQ(turnout.SecondaryGeometry.size(), 3u);
    // No neighbour lends a bed material, so no switch bed.
    EXPECT_TRUE(turnout.SwitchExtension->TrackbedGeometry.is_null());

    // The blades are swept again into the same first chunks.
    auto const handles = turnout.PrimaryGeometry;
    // This has to be a copy: the update writes into the same chunk, and a reference would show the
    // new vertices on both sides of the comparison.
    auto const before = vertices(turnout.PrimaryGeometry[0]);
    // The offsets take effect only when the blades are swept again by UpdateBladeGeometry().
    turnout.SwitchExtension->BladeB = 0.08f;
    turnout.SwitchExtension->BladeA = 0.02f;
    turnout.UpdateBladeGeometry();
    EXPECT_EQ(turnout.PrimaryGeometry, handles);
    auto const &after = vertices(turnout.PrimaryGeometry[0]);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after[0].position, before[0].position);
    EXPECT_EQ(after.back().position, before.back().position); // the heel does not move
    // The offset is taken off x: the first blade point sits at its profile x less the offset.
    gfx::vertex_list plus_blade;
    gfx::vertex_list minus_blade;
    turnout.BuildBladeProfiles(plus_blade, minus_blade);
    bool const side = turnout.SwitchExtension->SideFlag;
    // The flag tells which side carries the blade in chunk 0. Both branches move it towards the
    // centre line: a +side x of 0.7275 would become 0.6475, while the -side has negative x and
    // gains 0.08.
    float const across = side ? plus_blade[0].position.x - 0.08f : minus_blade[0].position.x + 0.08f;
    auto const start = glm::vec3(turnout.SwitchExtension->Segments[0]->StartPoint - turnout.GeometryOrigin);
    EXPECT_NEAR(-(after[0].position.x - start.x), across, 1e-4); // along +z the side points to -x
}

TEST_F(mesh_track, rolled_rail_has_two_shapes_and_morphs_from_the_start_tilt)
{
    // 5.729578 degrees = 0.1 rad at the start, level at the end.
    auto &rail = load(piece("r", "normal", "1.435", "vis rail 4 none 0.6 0.9 0.9",
                            "0 0 0 5.729578 0 0 0 0 0 0 100 0 0 0 0"));
    rail.SecondaryMaterial = 0;
    // The roll alone sets this bit, and with it the builders give separate start and end shapes.
    ASSERT_NE(rail.ShapeFlags & 1, 0);
    gfx::vertex_list plus;
    gfx::vertex_list minus;
    rail.BuildRailProfiles(plus, minus);
    ASSERT_EQ(plus.size(), 24u);
    ASSERT_EQ(minus.size(), 24u);
    float const roll = rail.Segment->StartRoll;
    // For 0.1 rad the point sinks by 0.7695 x 0.0998 = 0.0768 and its x shrinks to 0.7657.
    EXPECT_NEAR(plus[5].position.y, -0.7695f * std::sin(roll), 1e-6);
    EXPECT_NEAR(plus[5].position.x, 0.7695f * std::cos(roll), 1e-6);
    // Index 17 is point 5 of the end shape, 12 + 5, where the roll has run out.
    EXPECT_NEAR(plus[17].position.y, 0.f, 1e-6);
    EXPECT_NEAR(minus[6].position.y, 0.7695f * std::sin(roll), 1e-6); // the -side rises as the +side sinks

    rail.CreateGeometry(mesh_test::new_bank());
    ASSERT_EQ(rail.PrimaryGeometry.size(), 2u);
    auto const &strip = vertices(rail.PrimaryGeometry[0]);
    auto const divisions = static_cast<std::size_t>(rail.Segment->DivisionCount);
    ASSERT_EQ(strip.size(), divisions * 24u);
    auto const first = glm::vec3(rail.Segment->PointAt(0.0) - rail.GeometryOrigin);
    auto const last = glm::vec3(rail.Segment->PointAt(1.0) - rail.GeometryOrigin);
    EXPECT_NEAR(strip[10].position.y - first.y, -0.7695f * std::sin(roll), 1e-4);
    // Vertex 11 of the last division is the end vertex of point 5, where the morph has fully
    // reached the level shape.
    EXPECT_NEAR(strip[(divisions - 1) * 24 + 11].position.y - last.y, 0.f, 1e-4);
}

TEST_F(mesh_track, switch_bed_merges_both_routes_and_sinks_the_overlapping_edge)
{
    for (bool const beds : {true, false}) {
        SCOPED_TRACE(beds);
        world.reload();
        global_settings().createswitchtrackbeds = beds;
        // The switch has no bed of its own; the piece ending at its start supplies the material.
        world.load(piece("p", "normal", "1.435", "vis rail 4 bed 0.6 0.9 0.9", line("0 0 -50", "0 0 0")) +
                   piece("s", "switch", "1.435", "vis rail 4 rail 0.6 0.9 0.9",
                         line("0 0 0", "0 0 60") + "0 0 0 0 0 0 20 0 0 -20 6 0 60 0 600"));
        // Joins the two pieces. It must come before the build, or the switch would have no
        // neighbour to borrow from.
        world.bind();
        auto &turnout = *world.track("s");
        turnout.CreateGeometry(mesh_test::new_bank());
        auto const bed = turnout.SwitchExtension->TrackbedGeometry;
        if (!beds) {
            EXPECT_TRUE(bed.is_null());
            continue;
        }
        ASSERT_FALSE(bed.is_null());
        auto const &strip = vertices(bed);
        // Per division 2 routes x 5 bed points x 2 ends = 20 vertices; route 0 fills the first
        // ten, route 1 the rest.
        ASSERT_EQ(strip.size(), 6u * 20u);
        bool const side = turnout.SwitchExtension->SideFlag;
        // Points 1 and 3 are the two edges of the bed top. Route 0 sinks one of them and route 1
        // the opposite one, so the overlapping tops do not share a plane.
        std::size_t const sunk0 = side ? 1 : 3;
        std::size_t const level0 = side ? 3 : 1;
        for (std::size_t division = 0; division < 6; ++division) {
            auto const base = division * 20;
            EXPECT_NEAR(strip[base + 2 * sunk0].position.y, strip[base + 2 * level0].position.y - 0.025f, 1e-4);
            EXPECT_NEAR(strip[base + 10 + 2 * level0].position.y,
                        strip[base + 10 + 2 * sunk0].position.y - 0.025f, 2e-3);
        }
    }
}

TEST_F(mesh_track, rebuild_without_a_bank_overwrites_in_place_and_adds_nothing)
{
    auto &bare = load(piece("a", "normal", "1.435", "vis rail 4 bed 0.6 0.9 0.9", line("0 0 0", "100 0 0")));
    // With neither a bank nor earlier chunks there is nowhere to write, so the call leaves both
    // lists empty.
    bare.CreateGeometry({});
    EXPECT_TRUE(bare.PrimaryGeometry.empty());
    EXPECT_TRUE(bare.SecondaryGeometry.empty());

    bare.CreateGeometry(mesh_test::new_bank());
    ASSERT_EQ(bare.PrimaryGeometry.size(), 2u);
    ASSERT_EQ(bare.SecondaryGeometry.size(), 1u);
    EXPECT_EQ(vertices(bare.SecondaryGeometry[0]).size(), 10u * 5u * 2u);
    auto const primary = bare.PrimaryGeometry;
    auto const secondary = bare.SecondaryGeometry;
    // Copied by value, since the rebuild overwrites the vertex itself.
    auto const old_first = vertices(primary[0]).front().position;

    bare.Segment->InitStraight({0.0, 0.18, 5.0}, {100.0, 0.18, 5.0}, 10.0, 0.0, 0.0);
    bare.CreateGeometry({});
    EXPECT_EQ(bare.PrimaryGeometry, primary);
    EXPECT_EQ(bare.SecondaryGeometry, secondary);
    EXPECT_NEAR(vertices(primary[0]).front().position.z, old_first.z + 5.f, 1e-4);
    EXPECT_EQ(vertices(primary[1]).size(), 240u);
}

TEST_F(mesh_track, vertical_tangent_takes_the_side_across_the_chord)
{
    TSegment segment(nullptr);
    // Control points on the ends' verticals: the tangent at both ends has no horizontal part.
    segment.InitCurve({0.0, 0.0, 0.0}, {0.0, 5.0, 0.0}, {10.0, 5.0, 0.0}, {10.0, 0.0, 0.0}, 10.0, 0.0, 0.0);
    // A single point 1 m out on the +side: the swept vertex then shows the side direction itself.
    gfx::vertex_list profile(1);
    profile[0].position = {1.f, 0.f, 0.f};
    gfx::vertex_list out;
    ASSERT_TRUE(segment.SweepProfile(out, {}, profile, false, 4.0, 0, 0, 0.f, 0.f, nullptr, true));
    ASSERT_FALSE(out.empty());
    // Across the chord along +x is +z, not along the chord.
    EXPECT_NEAR(out[0].position.x, 0.f, 1e-6);
    EXPECT_NEAR(out[0].position.z, 1.f, 1e-6);

    // A segment that was never initialised has nothing to sweep and reports false.
    TSegment empty(nullptr);
    EXPECT_FALSE(empty.SweepProfile(out, {}, profile, false, 4.0, 0, 0, 0.f, 0.f, nullptr, true));
}

} // namespace
