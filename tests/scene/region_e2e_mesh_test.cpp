// Section geometry of a fixture with every visible kind of piece, through the null renderer's stored chunks:
// chunk sizes per piece, sample vertices, moving blades and a turning bridge rebuilt in place, map services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/timer.h"
#include "scene/segment.h"
#include "tests/scene/mesh_support.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

using mesh_test::vertices;

std::vector<std::size_t> sizes(std::vector<gfx::geometry_ref> const &chunks)
{
    std::vector<std::size_t> result;
    for (auto const chunk : chunks) {
        result.push_back(vertices(chunk).size());
    }
    return result;
}

std::size_t divisions(TSegment const &segment) { return static_cast<std::size_t>(segment.DivisionCount); }

class region_e2e_mesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.add_event("tt:joined");
        world.add_event("tt:done");
        model = world.add_model("tt");
        world.load_fixture("region_e2e_meshes.scn");
        world.bind();
        for (auto &section : world.region->sections) {
            if (section) {
                section->build_geometry();
            }
        }
        timer_set_delta_override(0.1);
    }
    void TearDown() override { timer_set_delta_override(-1.0); }

    TTrack &track(std::string const &name) { return *world.track(name); }
    scene::region_section &section() { return *world.region->find_section(250 + 250 * 500); }

    track_test::world world;
    TAnimModel *model = nullptr;
};

TEST_F(region_e2e_mesh, every_piece_gets_the_chunks_of_its_kind)
{
    // Per division: rails 12 profile points x 2, the trackbed 5 x 2, a road or river surface 2 x 2, a side 3 x 2.
    for (auto const *name : {"in", "main", "branch", "ta", "tt", "tb"}) {
        SCOPED_TRACE(name);
        auto const d = divisions(*track(name).Segment);
        ASSERT_GT(d, 0u);
        EXPECT_EQ(sizes(track(name).PrimaryGeometry), (std::vector<std::size_t>{24 * d, 24 * d}));
        EXPECT_EQ(sizes(track(name).SecondaryGeometry), std::vector<std::size_t>{10 * d});
    }
    for (auto const *name : {"rd_w", "rd_e", "rd_n", "rv"}) {
        SCOPED_TRACE(name);
        auto const d = divisions(*track(name).Segment);
        EXPECT_EQ(sizes(track(name).PrimaryGeometry), std::vector<std::size_t>{4 * d});
        EXPECT_EQ(sizes(track(name).SecondaryGeometry), (std::vector<std::size_t>{6 * d, 6 * d}));
    }

    // The switch: route 0 splits at the blade heel H = ceil(0.65 n0); its bed merges both routes' 10 points.
    auto &turnout = track("sw");
    auto const &routes = turnout.SwitchExtension->Segments;
    auto const n0 = divisions(*routes[0]);
    auto const n1 = divisions(*routes[1]);
    auto const heel = static_cast<std::size_t>(std::ceil(0.65 * static_cast<double>(n0)));
    EXPECT_EQ(sizes(turnout.PrimaryGeometry), (std::vector<std::size_t>{24 * heel, 24 * (n0 - heel), 24 * n0}));
    EXPECT_EQ(sizes(turnout.SecondaryGeometry), (std::vector<std::size_t>{24 * heel, 24 * (n1 - heel), 24 * n1}));
    EXPECT_EQ(vertices(turnout.SwitchExtension->TrackbedGeometry).size(), 20 * n0);

    // The crossing: one side strip per border segment, and a fan over the border points plus the centre.
    auto &cross = track("rd_x");
    std::size_t border = 3;
    std::vector<std::size_t> sides;
    for (int i = 0; i < 3; ++i) {
        auto const d = divisions(*cross.SwitchExtension->Segments[i]);
        border += d;
        sides.push_back(6 * d);
    }
    EXPECT_EQ(sizes(cross.SecondaryGeometry), sides);
    EXPECT_EQ(sizes(cross.PrimaryGeometry), std::vector<std::size_t>{2 + border});
}

TEST_F(region_e2e_mesh, sample_positions_normals_and_texture_coordinates)
{
    // "in" runs along +z, so its +side lies towards -x; point 5 is the inner edge of the rail top.
    auto &line = track("in");
    auto const &plus = vertices(line.PrimaryGeometry[0]);
    auto const start = glm::vec3(line.Segment->StartPoint - line.GeometryOrigin);
    EXPECT_EQ(line.GeometryOrigin, glm::dvec3(125.0, 0.0, 125.0)) << "the centre of its cell";
    EXPECT_NEAR(plus[10].position.x, start.x - 0.7695f, 1e-4);
    EXPECT_NEAR(plus[10].position.y, start.y, 1e-4); // level with the segment: the rail top
    EXPECT_NEAR(plus[10].position.z, start.z, 1e-4);

    // A bed texture length of exactly 4: the fixed 75 degree normals and u 0, 0.33, 0.5 across.
    auto const &bed = vertices(line.SecondaryGeometry[0]);
    float const c75 = std::cos(75.f * 0.017453292f);
    EXPECT_NEAR(bed[0].normal.x, -c75, 1e-5); // the +side foot, facing -x
    EXPECT_NEAR(bed[0].normal.y, std::sin(75.f * 0.017453292f), 1e-5);
    struct row {
        std::size_t index;
        float u;
    };
    for (auto const &r : {row{0, 0.f}, row{2, 0.33f}, row{4, 0.5f}, row{6, 0.67f}, row{8, 1.f}}) {
        EXPECT_FLOAT_EQ(bed[r.index].texture.x, r.u) << r.index;
    }
    EXPECT_EQ(bed[4].normal, glm::vec3(0.f, 1.f, 0.f));

    // A road 6 m wide with texture length 4: u from -0.25 to 1.25 across its surface.
    auto const &road = vertices(track("rd_w").PrimaryGeometry[0]);
    EXPECT_FLOAT_EQ(road[0].texture.x, -0.25f);
    EXPECT_FLOAT_EQ(road[2].texture.x, 1.25f);

    // The crossing's fan opens at the centre of route 0 with texture (0.5, 0.5), facing up.
    auto &cross = track("rd_x");
    auto const &fan = vertices(cross.PrimaryGeometry[0]);
    auto const centre = glm::vec3(glm::dvec3(360.0, 0.0, 100.0) - cross.GeometryOrigin);
    EXPECT_NEAR(fan[0].position.x, centre.x, 1e-3);
    EXPECT_NEAR(fan[0].position.z, centre.z, 1e-3);
    EXPECT_EQ(fan[0].texture, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(fan[0].normal, glm::vec3(0.f, 1.f, 0.f));
    EXPECT_EQ(fan[1].position, fan.back().position);

    // The river's banks: the -side bank rises 1.5 m above the water within q = 0.4 m.
    auto const &minus_bank = vertices(track("rv").SecondaryGeometry[1]);
    EXPECT_NEAR(minus_bank[2].position.y - minus_bank[0].position.y, 1.5f, 1e-4);
}

TEST_F(region_e2e_mesh, a_thrown_switch_overwrites_its_blade_chunks_frame_by_frame)
{
    auto &turnout = track("sw");
    auto *const cell = turnout.SwitchExtension->OwnerCell;
    ASSERT_TRUE(cell->geometry_created);
    auto const primary = turnout.PrimaryGeometry;
    auto const secondary = turnout.SecondaryGeometry;
    auto const fixed_rail = vertices(primary[1]);
    ASSERT_TRUE(turnout.SetSwitchState(1));
    ASSERT_EQ(cell->pending_switches, &turnout);

    auto previous_blade = vertices(primary[0]);
    auto previous_other = vertices(secondary[0]);
    int frames = 0;
    for (std::uint32_t stamp = 1; cell->pending_switches != nullptr && stamp < 100; ++stamp) {
        cell->update_switch_geometry(stamp);
        ++frames;
        SCOPED_TRACE(frames);
        ASSERT_EQ(turnout.PrimaryGeometry, primary) << "same handles";
        ASSERT_EQ(turnout.SecondaryGeometry, secondary);
        auto const &blade = vertices(primary[0]);
        auto const &other = vertices(secondary[0]);
        ASSERT_EQ(blade.size(), previous_blade.size());
        // While the blades travel, one of the two blade chunks moves each frame.
        bool const moved = blade[0].position != previous_blade[0].position ||
                           other[0].position != previous_other[0].position;
        EXPECT_TRUE(moved);
        previous_blade = blade;
        previous_other = other;
    }
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 21);
    EXPECT_EQ(vertices(primary[1]).size(), fixed_rail.size());
    EXPECT_EQ(vertices(primary[1])[0].position, fixed_rail[0].position) << "only the blade chunks move";
    EXPECT_EQ(section().cells[0].pending_switches, nullptr);
}

TEST_F(region_e2e_mesh, a_released_turntable_rebuilds_its_chunks_in_place_as_the_model_turns)
{
    auto &table = track("tt");
    auto *const cell = table.SwitchExtension->OwnerCell;
    auto const primary = table.PrimaryGeometry;
    auto const secondary = table.SecondaryGeometry;
    auto const span = [&](gfx::geometry_ref chunk) {
        glm::vec3 low(1e9f);
        glm::vec3 high(-1e9f);
        for (auto const &vertex : vertices(chunk)) {
            low = glm::min(low, vertex.position);
            high = glm::max(high, vertex.position);
        }
        return high - low;
    };
    // Along z at first: a 20 m bridge.
    EXPECT_NEAR(span(primary[0]).z, 20.f, 0.5f);
    EXPECT_LT(span(primary[0]).x, 1.f);

    ASSERT_TRUE(table.SetSwitchState(1));
    EXPECT_EQ(table.PreviousTrack, nullptr);
    ASSERT_EQ(cell->pending_switches, &table);
    auto const count = vertices(primary[0]).size();
    model->GetContainer()->angle = 90.0;
    cell->update_switch_geometry(1);
    EXPECT_EQ(table.PrimaryGeometry, primary);
    EXPECT_EQ(table.SecondaryGeometry, secondary);
    EXPECT_EQ(vertices(primary[0]).size(), count);
    // A quarter round: the rails now run along x.
    EXPECT_NEAR(span(primary[0]).x, 20.f, 0.5f);
    EXPECT_LT(span(primary[0]).z, 1.f);
    EXPECT_NEAR(span(secondary[0]).x, 20.f, 0.5f);
    EXPECT_EQ(cell->pending_switches, &table) << "a released bridge keeps following its model";
}

TEST_F(region_e2e_mesh, map_services_give_the_built_handles_and_points)
{
    auto &region = *world.region;
    region.build_map_outline();
    auto &own = section();
    ASSERT_FALSE(own.map_outline.is_null());
    // The outline of the section holds every plain rail's outline and both switch routes; roads, rivers,
    // crossings and turntables have none.
    std::size_t expected = 0;
    for (auto const *name : {"rd_w", "rd_x", "rv", "tt"}) {
        EXPECT_TRUE(track(name).MapGeometry.is_null()) << name;
    }
    for (auto const *name : {"in", "main", "branch", "ta", "tb"}) {
        expected += vertices(track(name).MapGeometry).size();
    }
    auto const &routes = track("sw").SwitchExtension->RouteMapChunks;
    expected += vertices(routes[0]).size() + vertices(routes[1]).size();
    EXPECT_EQ(vertices(own.map_outline).size(), expected);

    std::vector<gfx::geometry_ref> switches;
    own.collect_switch_chunks(switches);
    EXPECT_EQ(switches, std::vector<gfx::geometry_ref>{routes[0]});
    track("sw").SetSwitchState(1);
    switches.clear();
    own.collect_switch_chunks(switches);
    EXPECT_EQ(switches, std::vector<gfx::geometry_ref>{routes[1]});

    // A vehicle on "main": its piece is occupied, and the walk back leads through the switch's set route.
    TDynamicObject car;
    car.Name = "car";
    track("main").VehicleList.push_back(&car);
    std::vector<gfx::geometry_ref> occupied;
    std::vector<gfx::geometry_ref> around;
    track("main").CollectOccupiedPath(occupied, around);
    EXPECT_EQ(occupied, std::vector<gfx::geometry_ref>{track("main").MapGeometry});
    ASSERT_FALSE(around.empty());
    EXPECT_EQ(around[0], routes[1]);
    track("main").VehicleList.clear();

    // Nearest track points: beside "in", beside the branch, and in an empty corner of the section.
    struct row {
        glm::dvec3 point;
        float x, z;
    };
    for (auto const &r : {row{{7.0, 0.0, 50.0}, 10.f, 50.f}, row{{16.0, 0.0, 200.0}, 13.f, 200.f},
                          row{{103.0, 0.0, 10.0}, 100.f, 10.f}}) {
        auto const answer = own.nearest_track_point(r.point);
        EXPECT_NEAR(answer.x, r.x, 1e-3) << r.point.x << " " << r.point.z;
        EXPECT_NEAR(answer.z, r.z, 1e-3) << r.point.x << " " << r.point.z;
    }
    auto const none = own.nearest_track_point({900.0, 0.0, 900.0});
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));
}

} // namespace
