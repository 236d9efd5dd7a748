// Region queries by position: near sections, nearest vehicle, radio stop, track points, outlines and section geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "tests/scene/mesh_support.h"
#include "tests/scene/wire_support.h"
#include "tests/support/log_capture.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

namespace {

using mesh_test::line;
using mesh_test::piece;

class region_services : public ::testing::Test {
protected:
    scene::world_region &region() { return *world.region; }
    TTrack &load(std::string const &text)
    {
        world.load(text);
        return *world.loader.tracks.back();
    }
    TTrack &rail(std::string const &name, std::string const &from, std::string const &to,
                 std::string const &material = "rail")
    {
        return load(piece(name, "normal", "1.435", "vis " + material + " 4 none 0.6 0.9 0.9", line(from, to)));
    }
    // A vehicle on the track at a point, with its ends `half` metres along z either side.
    TDynamicObject &vehicle_on(TTrack &track, glm::dvec3 const &at, std::string const &name, double half = 1.0)
    {
        auto &vehicle = *vehicles.emplace_back(std::make_unique<TDynamicObject>());
        vehicle.Name = name;
        vehicle.Position = at;
        vehicle.EndPoints = {at - glm::dvec3(0, 0, half), at + glm::dvec3(0, 0, half)};
        track.VehicleList.push_back(&vehicle);
        return vehicle;
    }

    track_test::world world;
    std::vector<std::unique_ptr<TDynamicObject>> vehicles;
};

// Section (column, row) of the grid, made on first use.
scene::region_section &make_section(scene::world_region &region, int column, int row)
{
    return region.section_at({(column - 250) * 1000.0 + 500.0, 0.0, (row - 250) * 1000.0 + 500.0});
}

TEST_F(region_services, sections_near_spans_the_radius_in_row_major_order)
{
    // A 9 x 9 block around section (250, 250) whose spheres reach everywhere: only the span limits the list.
    for (int row = 246; row <= 254; ++row) {
        for (int column = 246; column <= 254; ++column) {
            make_section(region(), column, row).radius = 20000.f;
        }
    }
    auto const nan = std::numeric_limits<float>::quiet_NaN();
    struct row {
        float radius;
        int side; // sections per side of the returned square
    };
    glm::dvec3 const point{500.0, 0.0, 500.0};
    for (auto const &r : {row{0.f, 1}, row{-5.f, 1}, row{nan, 1}, row{1.f, 3}, row{1000.f, 3}, row{1000.5f, 5},
                          row{2750.f, 7}, row{3000.f, 7}}) {
        auto const &list = region().sections_near(point, r.radius);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(r.side * r.side)) << r.radius;
        auto const first = 250 - r.side / 2;
        EXPECT_EQ(list.front(), region().find_section((first) + (first) * 500)) << r.radius;
        EXPECT_EQ(list.back(), region().find_section((first + r.side - 1) * 501)) << r.radius;
        // Row-major: the second entry is the next column of the first row.
        if (r.side > 1) {
            EXPECT_EQ(list[1], region().find_section(first + 1 + first * 500)) << r.radius;
        }
    }
    // The list is the region's scratch list, refilled by each call.
    EXPECT_EQ(&region().sections_near(point, 0.f), &region().scratch_sections);
    EXPECT_EQ(region().scratch_sections.size(), 1u);
    // Huge radii and far points saturate instead of overflowing.
    EXPECT_EQ(region().sections_near(point, 3e38f).size(), 81u);
    EXPECT_TRUE(region().sections_near({1e300, 0.0, -1e300}, 2750.f).empty());
}

TEST_F(region_services, sections_near_tests_the_sphere_in_three_dimensions_and_skips_the_grid_edge)
{
    auto &own = make_section(region(), 250, 250); // centre (500, 0, 500), radius 707.1
    struct row {
        glm::dvec3 point;
        float radius;
        bool taken;
    };
    // Horizontally 565.7 m from the centre; 500 m up that grows to 755 m.
    for (auto const &r : {row{{900.0, 0.0, 900.0}, 0.f, true}, row{{900.0, 500.0, 900.0}, 0.f, false},
                          row{{900.0, 500.0, 900.0}, 50.f, true}, row{{500.0, 707.0, 500.0}, 0.f, true},
                          row{{500.0, 708.0, 500.0}, 0.f, false}}) {
        auto const &list = region().sections_near(r.point, r.radius);
        EXPECT_EQ(list.size() == 1 && list[0] == &own, r.taken) << r.point.y << " " << r.radius;
    }

    // At the corner of the grid rows and columns below 0 are skipped, not wrapped.
    auto &corner = make_section(region(), 0, 0);
    make_section(region(), 499, 0).radius = 1e6f;
    make_section(region(), 0, 499).radius = 1e6f;
    auto const &list = region().sections_near({-249999.0, 0.0, -249999.0}, 2750.f);
    EXPECT_EQ(list, std::vector<scene::region_section *>{&corner});
}

TEST_F(region_services, nearest_vehicle_ties_ends_and_drivers)
{
    // Tracks a and b share cell 0 of section (250, 250); c lies in cell 1.
    auto &a = rail("a", "100 0 100", "110 0 100");
    auto &b = rail("b", "100 0 120", "110 0 120");
    auto &c = rail("c", "400 0 100", "410 0 100");
    auto &section = *region().find_section(250 + 250 * 500);
    ASSERT_EQ(section.cells[0].tracks, (std::vector<TTrack *>{&a, &b}));
    ASSERT_EQ(section.cells[1].tracks, std::vector<TTrack *>{&c});

    auto &on_a = vehicle_on(a, {200.0, 0.0, 100.0}, "on_a");
    auto &on_b = vehicle_on(b, {100.0, 0.0, 200.0}, "on_b");
    auto &on_c = vehicle_on(c, {300.0, 0.0, 100.0}, "on_c");

    // Same cell, equal distance: the vehicle examined later wins.
    auto const same_cell = region().nearest_vehicle({150.0, 0.0, 150.0}, 100.f, false, false);
    EXPECT_EQ(same_cell.vehicle, &on_b);
    EXPECT_FLOAT_EQ(same_cell.distance_squared, 5000.f);
    // Different cells, equal distance: the first cell keeps it.
    EXPECT_EQ(region().nearest_vehicle({250.0, 0.0, 100.0}, 100.f, false, false).vehicle, &on_a);
    // Out of range and nothing found.
    auto const none = region().nearest_vehicle({250.0, 0.0, 100.0}, 49.f, false, false);
    EXPECT_EQ(none.vehicle, nullptr);
    EXPECT_EQ(none.distance_squared, std::numeric_limits<float>::max());

    // A long vehicle: its centre lies beyond the radius, its nearer end inside.
    auto &longer = vehicle_on(c, {405.0, 0.0, 160.0}, "long", 40.0);
    glm::dvec3 const beside{405.0, 0.0, 110.0};
    EXPECT_EQ(region().nearest_vehicle(beside, 20.f, false, false).vehicle, nullptr);
    auto const by_end = region().nearest_vehicle(beside, 20.f, false, true);
    EXPECT_EQ(by_end.vehicle, &longer);
    EXPECT_FLOAT_EQ(by_end.distance_squared, 100.f);

    // Only vehicles with a driver: the nearer driverless one is passed over.
    on_c.Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
    EXPECT_EQ(region().nearest_vehicle({210.0, 0.0, 100.0}, 200.f, false, false).vehicle, &on_a);
    EXPECT_EQ(region().nearest_vehicle({210.0, 0.0, 100.0}, 200.f, true, false).vehicle, &on_c);
}

TEST_F(region_services, radio_stop_reaches_the_vehicles_of_the_cells_within_two_kilometres)
{
    auto &near = rail("near", "100 0 100", "110 0 100");
    auto &far = rail("far", "5100 0 100", "5110 0 100");
    // Each with a radio that takes the call and an automatic driver, which brakes its own vehicle.
    auto radio_ready = [](TDynamicObject &vehicle) {
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", vehicle.Name, 0);
        vehicle.Physics->SafetySystem.RadioStop = true;
        vehicle.Physics->RadioOn = true;
        vehicle.Driver = std::make_unique<TAutoDriver>(true, &vehicle, true);
    };
    auto &first = vehicle_on(near, {105.0, 0.0, 100.0}, "first");
    auto &second = vehicle_on(near, {106.0, 0.0, 100.0}, "second");
    auto &distant = vehicle_on(far, {5105.0, 0.0, 100.0}, "distant");
    for (auto *vehicle : {&first, &second, &distant}) {
        radio_ready(*vehicle);
    }
    auto braking = [](TDynamicObject const &vehicle) {
        return vehicle.Physics->PendingCommand == "Emergency_brake";
    };
    region().radio_stop_near({1500.0, 5000.0, 100.0}); // far above: no cell sphere reaches
    EXPECT_FALSE(braking(first));
    region().radio_stop_near({1500.0, 0.0, 100.0});
    EXPECT_TRUE(braking(first));
    EXPECT_TRUE(braking(second));
    EXPECT_FALSE(braking(distant));
}

TEST_F(region_services, nearest_track_point_looks_at_the_surrounding_cells)
{
    auto &section = region().section_at({500.0, 0.0, 500.0});
    auto const empty = section.nearest_track_point({500.0, 0.0, 500.0});
    EXPECT_TRUE(std::isnan(empty.x) && std::isnan(empty.y) && std::isnan(empty.z));

    rail("a", "100 0 100", "100 0 200");
    rail("b", "300 0 100", "300 0 200");
    struct row {
        glm::dvec3 point;
        float x;
    };
    for (auto const &r : {row{{180.0, 0.0, 150.0}, 100.f}, row{{220.0, 0.0, 150.0}, 300.f}}) {
        auto const answer = section.nearest_track_point(r.point);
        EXPECT_NEAR(answer.x, r.x, 1e-3) << r.point.x;
        EXPECT_NEAR(answer.z, 150.f, 1e-3) << r.point.x;
    }
    // Two cells away no track is seen.
    auto const beyond = section.nearest_track_point({800.0, 0.0, 150.0});
    EXPECT_TRUE(std::isnan(beyond.x));
}

TEST_F(region_services, map_outline_and_switch_chunks)
{
    auto &plain = rail("a", "100 0 100", "100 0 200");
    auto &turnout = load(piece("s", "switch", "1.435", "unvis",
                               line("200 0 100", "200 0 160") + "200 0 100 0 0 0 20 0 0 -20 206 0 160 0 600"));
    auto &empty = make_section(region(), 260, 260);
    region().build_map_outline();
    ASSERT_FALSE(region().map_bank.is_null());
    EXPECT_TRUE(empty.map_outline.is_null());
    auto &section = *region().find_section(250 + 250 * 500);
    ASSERT_FALSE(section.map_outline.is_null());
    auto const &routes = turnout.SwitchExtension->RouteMapChunks;
    EXPECT_EQ(mesh_test::vertices(section.map_outline).size(),
              mesh_test::vertices(plain.MapGeometry).size() + mesh_test::vertices(routes[0]).size() +
                  mesh_test::vertices(routes[1]).size());

    std::vector<gfx::geometry_ref> list;
    section.collect_switch_chunks(list);
    turnout.SwitchExtension->State = 1;
    section.collect_switch_chunks(list);
    EXPECT_EQ(list, (std::vector<gfx::geometry_ref>{routes[0], routes[1]}));
}

TEST_F(region_services, switches_are_listed_in_cell_order_and_follow_the_material_sort)
{
    // A turnout from a point: 60 m straight along +z and a curve to the right of it.
    auto turnout = [&](std::string const &name, std::string const &x, std::string const &z) -> TTrack & {
        auto const from = x + " 0 " + z;
        auto const end = x + " 0 " + std::to_string(std::stoi(z) + 60);
        auto const curved = std::to_string(std::stoi(x) + 6) + " 0 " + std::to_string(std::stoi(z) + 60);
        return load(piece(name, "switch", "1.435", "unvis",
                          line(from, end) + from + " 0 0 0 20 0 0 -20 " + curved + " 0 600"));
    };
    // Loaded against the cell order: "late" lies in cell 5, the other two in cell 0.
    auto &late = turnout("late", "400", "400");
    auto const &lower = rail("a", "150 0 100", "150 0 200", "mat_p");
    auto const &higher = rail("b", "160 0 100", "160 0 200", "mat_q");
    ASSERT_LT(lower.PrimaryMaterial, higher.PrimaryMaterial);
    auto &early = turnout("early", "100", "100");
    auto &beside = turnout("beside", "120", "100");
    auto &section = *region().find_section(250 + 250 * 500);
    ASSERT_EQ(late.SwitchExtension->OwnerCell, &section.cells[5]);
    ASSERT_EQ(early.SwitchExtension->OwnerCell, &section.cells[0]);
    EXPECT_EQ(section.switch_tracks, (std::vector<TTrack *>{&early, &beside, &late}));

    // Building the cells sorts their tracks by material; the list keeps their order, and so do the chunks.
    early.PrimaryMaterial = higher.PrimaryMaterial;
    beside.PrimaryMaterial = lower.PrimaryMaterial;
    section.build_geometry();
    EXPECT_EQ(section.switch_tracks, (std::vector<TTrack *>{&beside, &early, &late}));
    region().build_map_outline();
    late.SwitchExtension->State = 1;
    std::vector<gfx::geometry_ref> chunks;
    section.collect_switch_chunks(chunks);
    EXPECT_EQ(chunks, (std::vector<gfx::geometry_ref>{beside.SwitchExtension->RouteMapChunks[0],
                                                      early.SwitchExtension->RouteMapChunks[0],
                                                      late.SwitchExtension->RouteMapChunks[1]}));
}

TEST_F(region_services, build_geometry_runs_once_and_orders_tracks_by_material)
{
    auto &first = rail("p1", "100 0 100", "100 0 150", "mat_p");
    auto &other = rail("q", "110 0 100", "110 0 150", "mat_q");
    auto &second = rail("p2", "120 0 100", "120 0 150", "mat_p");
    second.PrimaryMaterial = first.PrimaryMaterial; // the null renderer hands out a handle per lookup
    ASSERT_LT(first.PrimaryMaterial, other.PrimaryMaterial);
    auto &section = *region().find_section(250 + 250 * 500);
    auto &cell = section.cells[0];
    ASSERT_EQ(cell.tracks, (std::vector<TTrack *>{&first, &other, &second}));

    section.build_geometry();
    EXPECT_TRUE(section.geometry_created);
    EXPECT_FALSE(section.geometry_bank.is_null());
    EXPECT_TRUE(cell.geometry_created);
    EXPECT_FALSE(section.cells[1].geometry_created) << "cells without content stay unbuilt";
    EXPECT_EQ(cell.tracks, (std::vector<TTrack *>{&first, &second, &other}));
    for (auto *track : cell.tracks) {
        ASSERT_EQ(track->PrimaryGeometry.size(), 2u) << track->name;
    }
    auto const chunks = first.PrimaryGeometry;
    section.build_geometry();
    EXPECT_EQ(first.PrimaryGeometry, chunks) << "a built section is not built again";
}


// Pantograph contact: a vehicle along +z under spans 6 m up, its pantograph base 4 m up at the centre.
class region_pantograph : public ::testing::Test {
protected:
    void SetUp() override
    {
        vehicle.Name = "car";
        vehicle.Position = {0.0, 0.0, 25.0};
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        vehicle.Physics->EnginePowerSource.CollectorParameters.CollectorsNo = 1;
        // one pantograph record, as the appearance file's counts make it
        vehicle.AnimationCounts[5] = 1;
        vehicle.Animations.resize(1);
        vehicle.Animations[0].Init(5);
        vehicle.PantographAnimations = &vehicle.Animations[0];
        pantograph().Location = {0.0, 4.0, 0.0};
        pantograph().side_zone = 0.4;
    }
    // A span along z at sideways offset x and height y.
    TTraction *span(std::string const &name, double x, double y)
    {
        world.load(wire_test::span_node(name, "none", {x, y, 0.0}, {x, y, 50.0}));
        return world.span(name);
    }
    // The vehicle asks once it has lost its contact wire.
    TAnimPantograph &test()
    {
        pantograph().Wire = nullptr;
        world.region->test_pantograph(vehicle, 0);
        return pantograph();
    }
    TAnimPantograph &pantograph() { return *vehicle.PantographRecord(0); }

    wire_test::world world;
    TDynamicObject vehicle;
};

TEST_F(region_pantograph, contact_heights_and_the_side_zone)
{
    auto const none = std::numeric_limits<double>::max();
    struct row {
        double x, y;       // of the span
        double position_z; // of the vehicle
        bool touches;
        double height;
    };
    for (auto const &r : {row{0.0, 6.0, 25.0, true, 2.0}, row{-0.5, 6.0, 25.0, true, 2.0},
                          row{0.735, 6.0, 25.0, true, 2.0375}, // 0.1 m beyond the head: 0.0375 m higher
                          row{1.04, 6.0, 25.0, false, none},   // 0.405 m beyond: out of the side zone
                          row{0.0, 3.0, 25.0, false, none},    // below the base
                          row{0.0, 6.0, 50.04, true, 2.0}, row{0.0, 6.0, 50.1, false, none}}) {
        world.reload();
        auto *wire = span("w", r.x, r.y);
        vehicle.Position.z = r.position_z;
        auto const &pantograph = test();
        EXPECT_EQ(pantograph.Wire, r.touches ? wire : nullptr) << r.x << " " << r.y << " " << r.position_z;
        if (r.touches) {
            EXPECT_NEAR(pantograph.WireHeight, r.height, 1e-9) << r.x;
        } else {
            EXPECT_EQ(pantograph.WireHeight, none) << r.x;
        }
    }
    // Of two spans the lower one wins.
    world.reload();
    vehicle.Position.z = 25.0;
    span("high", 0.0, 6.5);
    auto *low = span("low", 0.2, 6.2);
    EXPECT_EQ(test().Wire, low);
    EXPECT_NEAR(test().WireHeight, 2.2, 1e-9);
}

TEST_F(region_pantograph, a_wire_far_too_low_breaks_the_pantograph_and_ends_the_search)
{
    span("low", 0.0, 6.0);
    span("high", 0.3, 6.4); // would be taken after the break with a working height of -1
    pantograph().working_height = 2.2;
    test_support::log_capture log;
    auto const &broken = test();
    EXPECT_EQ(broken.Wire, nullptr);
    EXPECT_EQ(broken.WireHeight, std::numeric_limits<double>::max());
    EXPECT_EQ(broken.working_height, -1.0);
    EXPECT_EQ(vehicle.Physics->Damage & 0x100, 0x100);
    EXPECT_EQ(vehicle.Physics->EnginePowerSource.CollectorParameters.CollectorsNo, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Bad traction: car broke pantograph at 0.00, 4.00, 25.00"});

    // A second break loses no collector below zero.
    pantograph().working_height = 2.2;
    test();
    EXPECT_EQ(vehicle.Physics->EnginePowerSource.CollectorParameters.CollectorsNo, 0);

    // With "enabletraction" off a low wire is simply the contact wire.
    global_settings().enabletraction = false;
    pantograph().working_height = 2.2;
    EXPECT_NEAR(test().WireHeight, 2.0, 1e-9);
}

} // namespace
