// Road and river meshes: surface and side sections, which side chunks are made, and the crossing fan.
#include <gtest/gtest.h>

#include "tests/scene/mesh_support.h"

namespace {

using mesh_test::line;
using mesh_test::piece;
using mesh_test::vertices;

class mesh_road : public ::testing::Test {
protected:
    TTrack &load(std::string const &text)
    {
        world.load(text);
        return *world.loader.tracks.back();
    }

    track_test::world world;
};

TEST_F(mesh_road, road_surface_and_raised_sides)
{
    auto &road = load(piece("r", "road", "6", "vis road 4 verge 0.6 0.9 0.9", line("0 0 0", "0 0 100")));
    gfx::vertex_list surface;
    road.BuildSurfaceProfile(surface, false);
    ASSERT_EQ(surface.size(), 2u);
    EXPECT_FLOAT_EQ(surface[0].texture.x, -0.25f);
    EXPECT_FLOAT_EQ(surface[1].texture.x, 1.25f);

    gfx::vertex_list plus;
    gfx::vertex_list minus;
    road.BuildSideProfiles(plus, minus, surface, false);
    ASSERT_EQ(plus.size(), 3u);
    ASSERT_EQ(minus.size(), 3u);
    EXPECT_FLOAT_EQ(plus[0].position.x, 4.8f);
    EXPECT_FLOAT_EQ(plus[0].position.y, -0.6f);
    EXPECT_FLOAT_EQ(plus[1].position.x, 3.9f);
    EXPECT_FLOAT_EQ(minus[2].position.x, -4.8f);
    EXPECT_EQ(minus[2].normal, glm::vec3(-1.f, 0.f, 0.f));

    // Forced two shapes: the start shape's points, then the end shape's.
    road.BuildSurfaceProfile(surface, true);
    road.BuildSideProfiles(plus, minus, surface, true);
    EXPECT_EQ(surface.size(), 4u);
    EXPECT_EQ(plus.size(), 6u);
    EXPECT_FLOAT_EQ(plus[3].position.x, 4.8f);

    road.CreateGeometry(mesh_test::new_bank());
    ASSERT_EQ(road.PrimaryGeometry.size(), 1u);
    EXPECT_EQ(road.SecondaryGeometry.size(), 2u);
    EXPECT_EQ(vertices(road.PrimaryGeometry[0]).size(),
              static_cast<std::size_t>(road.Segment->DivisionCount) * 2u * 2u);
}

TEST_F(mesh_road, river_banks_rise_only_where_wider_than_the_rise)
{
    // The reader negates the river's bed height: 1.5 is stored as -1.5.
    auto &river = load(piece("w", "river", "6", "vis water 4 bank 1.5 3 0", line("0 0 0", "0 0 100")));
    ASSERT_FLOAT_EQ(river.BedHeight, -1.5f);
    gfx::vertex_list surface;
    gfx::vertex_list plus;
    gfx::vertex_list minus;
    river.BuildSurfaceProfile(surface, false);
    river.BuildSideProfiles(plus, minus, surface, false);
    ASSERT_EQ(plus.size(), 3u);
    ASSERT_EQ(minus.size(), 3u);
    // q = 1.5 / 3.75 = 0.4. The +side bank is 0 wide and stays at water level.
    EXPECT_FLOAT_EQ(plus[0].position.x, 3.f);
    EXPECT_FLOAT_EQ(plus[0].position.y, 0.f);
    EXPECT_FLOAT_EQ(plus[1].position.x, 3.4f);
    EXPECT_FLOAT_EQ(plus[1].position.y, 0.f);
    EXPECT_FLOAT_EQ(plus[2].texture.x, 0.515625f - 0.4f / 2.56f);
    // The -side rises 1.5 m within 0.4 m and is 3 m wide.
    EXPECT_FLOAT_EQ(minus[1].position.x, -3.4f);
    EXPECT_FLOAT_EQ(minus[1].position.y, 1.5f);
    EXPECT_FLOAT_EQ(minus[2].position.x, -6.f);
    EXPECT_FLOAT_EQ(minus[2].position.y, 1.5f);
    EXPECT_FLOAT_EQ(minus[2].texture.x, 0.484375f - 3.f / 4.f);

    // A river's rows advance by its own texture length even when the material declares a size.
    mesh_test::set_texture_size(river.PrimaryMaterial, 10.f);
    river.CreateGeometry(mesh_test::new_bank());
    ASSERT_EQ(river.PrimaryGeometry.size(), 1u);
    EXPECT_EQ(river.SecondaryGeometry.size(), 2u); // both banks, always
    auto const &water = vertices(river.PrimaryGeometry[0]);
    ASSERT_GE(water.size(), 2u);
    EXPECT_FLOAT_EQ(water[1].texture.y, -static_cast<float>(river.Segment->Step) / 4.f);
}

TEST_F(mesh_road, side_chunks_follow_height_slope_and_width)
{
    struct row {
        char const *sides;
        std::size_t chunks;
    };
    row const rows[] = {
        {"0.6 0.9 0.9", 2},
        {"-0.2 0.9 0", 1}, // sunk with no slope: no +side
        {"-0.2 0 0.9", 1}, // sunk with no verge: no -side
        {"-0.2 0 0", 0},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.sides);
        world.reload();
        auto &road =
            load(piece("r", "road", "6", std::string("vis road 4 verge ") + r.sides, line("0 0 0", "0 0 100")));
        road.CreateGeometry(mesh_test::new_bank());
        EXPECT_EQ(road.SecondaryGeometry.size(), r.chunks);
    }
}

// Three arms: P0 (0, 0, 0) - P1 (0, 0, 40), P2 next to P0 - P3 (20, 0, 20).
std::string const three_arms = line("0 0 0", "0 0 40") + "0.01 0 0 0 0 0 0 0 0 0 20 0 20 0 0";

TEST_F(mesh_road, three_arm_crossing_fan_closes_over_the_collected_border)
{
    auto &cross = load(piece("x", "cross", "7", "vis road 4 verge 0.6 0.9 0.9", three_arms));
    auto &extension = *cross.SwitchExtension;
    ASSERT_EQ(extension.CrossArms, 3);
    std::size_t border = 3;
    for (int i = 0; i < 3; ++i) {
        border += static_cast<std::size_t>(extension.Segments[i]->DivisionCount);
    }
    cross.CreateGeometry(mesh_test::new_bank());
    EXPECT_TRUE(extension.CrossMeshBuilt);
    EXPECT_EQ(extension.CrossMesh.size(), border);
    EXPECT_EQ(cross.SecondaryGeometry.size(), 3u);
    ASSERT_EQ(cross.PrimaryGeometry.size(), 1u);
    auto const &fan = vertices(cross.PrimaryGeometry[0]);
    ASSERT_EQ(fan.size(), 2u + border);
    EXPECT_EQ(fan[0].texture, glm::vec2(0.5f, 0.5f));
    auto const centre = glm::vec3(extension.Segments[0]->PointAt(0.5) - cross.GeometryOrigin);
    EXPECT_NEAR(fan[0].position.z, centre.z, 1e-4);
    EXPECT_EQ(fan[1].position, fan.back().position); // border point 0 opens and closes the fan
    EXPECT_EQ(fan[2].position, extension.CrossMesh.back());
}

TEST_F(mesh_road, crossing_without_a_side_material_builds_no_centre)
{
    auto &cross = load(piece("x", "cross", "7", "vis road 4 verge 0.6 0.9 0.9", three_arms));
    cross.SecondaryMaterial = 0;
    cross.CreateGeometry(mesh_test::new_bank());
    EXPECT_TRUE(cross.SwitchExtension->CrossMeshBuilt);
    EXPECT_TRUE(cross.SwitchExtension->CrossMesh.empty());
    EXPECT_TRUE(cross.PrimaryGeometry.empty());
    EXPECT_TRUE(cross.SecondaryGeometry.empty());
}

} // namespace
