// The cab's geometry helpers: the viewer's clamp, the mirror views, the vehicle at a point, control names and the distance counter.
#include <memory>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using cab_geometry = cab_test::cab_fixture;

// Each row leaves the box on a different side, and the results are compared exactly. With the box
// below, a height of 0.2 rises to 1.0 + 0.5 = 1.5 and 4.5 drops to 2.0 + 1.8 = 3.8, while x and z
// are held to the bounds themselves.
TEST_F(cab_geometry, the_viewer_stays_between_floor_and_top_of_the_active_box)
{
    auto cab = bound_cab(vehicle("loco"));
    // active_cab is the index into ends, so the box has to be written to ends[1] for the clamp to
    // see it.
    cab->active_cab = 1;
    cab->ends[1].low = {-0.5, 1.0, 5.0};
    cab->ends[1].high = {0.5, 2.0, 7.0};
    struct row {
        glm::dvec3 in;
        glm::dvec3 out;
    };
    for (auto const &r : {row{{0.0, 0.2, 6.0}, {0.0, 1.5, 6.0}},    // below the floor: floor + 0.5
                          row{{0.0, 4.5, 6.0}, {0.0, 3.8, 6.0}},    // above the top: top + 1.8
                          row{{-2.0, 2.0, 9.0}, {-0.5, 2.0, 7.0}},  // sideways and ahead
                          row{{0.3, 1.7, 5.5}, {0.3, 1.7, 5.5}}}) { // inside
        EXPECT_EQ(cab->ClampToCab(r.in), r.out) << r.in.x << " " << r.in.y << " " << r.in.z;
    }
    // debug_mode is a global that switches the clamp off: this point is too low and too far ahead,
    // yet comes back unchanged. EXPECT_EQ goes on after a mismatch, so the reset below still runs
    // and the flag does not leak into the next check.
    debug_mode = true;
    EXPECT_EQ(cab->ClampToCab({0.0, 0.2, 9.0}), glm::dvec3(0.0, 0.2, 9.0));
    debug_mode = false;

    // the default box: the upper z bound comes last, so every z ends at -1
    cab->active_cab = 0;
    // The telling value is -5.0: it ends at -1 as well, so it was raised by the lower bound before
    // the upper one had its say.
    for (double const z : {-5.0, 0.0, 1.0, 5.0}) {
        EXPECT_EQ(cab->ClampToCab({0.0, 1.7, z}).z, -1.0) << z;
    }
}

// Only the box of the active end counts, so the two ends get different floors (1.2 and 1.4) to
// show which one was read.
TEST_F(cab_geometry, mirror_views_sit_beside_the_box_and_swap_with_the_cab_end)
{
    auto *loco = vehicle("loco");
    auto cab = bound_cab(loco);
    cab->ends[1].low = {-0.5, 1.2, 6.0};
    cab->ends[1].high = {0.5, 3.0, 7.0};
    cab->ends[2].low = {-0.5, 1.4, -6.0};
    cab->ends[2].high = {0.5, 3.0, -7.0};
    double const side = 0.5 * loco->Physics->W + 0.2;
    // The lambda captures by reference and asks the cab anew on each call, so its result depends
    // on active_cab at that moment. Both front views must be taken before active_cab becomes 2.
    auto const local = [&](bool right) {
        auto const world = cab->MirrorViewPosition(right);
        // the vehicle stands on a straight line along +z: its frame is the world's, moved
        return world - loco->Position;
    };
    cab->active_cab = 1;
    auto const front_left = local(false);
    auto const front_right = local(true);
    // The sign of x is left open here; the next check only demands that left and right mirror each
    // other.
    EXPECT_NEAR(std::abs(front_left.x), side, 1e-9);
    EXPECT_NEAR(front_left.x, -front_right.x, 1e-9);
    EXPECT_NEAR(front_left.y, 1.2 + 1.5, 1e-9);
    // The view sits at the middle of the box's length: (6.0 + 7.0) / 2 = 6.5.
    EXPECT_NEAR(std::abs(front_left.z), 6.5, 1e-9);

    cab->active_cab = 2;
    auto const rear_left = local(false);
    // The driver at the rear end faces the other way, so his left is the side that was right at
    // the front.
    EXPECT_NEAR(rear_left.x, front_right.x, 1e-9);
    EXPECT_NEAR(local(true).x, front_left.x, 1e-9);
    EXPECT_NEAR(rear_left.y, 1.4 + 1.5, 1e-9);
    // The rear box has its low z at -6 and its high z at -7; the middle, -6.5, does not depend on
    // that order.
    EXPECT_NEAR(rear_left.z, -front_left.z, 1e-9);
}

TEST_F(cab_geometry, vehicle_at_a_point_searches_both_ways_only_in_free_fly)
{
    // three pieces end to end beside the line: each vehicle on its own piece
    for (int piece = 0; piece < 3; ++piece) {
        // The pieces run from 0 to 300, 300 to 600 and 600 to 900, so each begins where the
        // previous one ends.
        world.load(cursor_test::track_node("piece" + std::to_string(piece), "normal", {20.0, 0.0, 300.0 * piece},
                                           {20.0, 0.0, 300.0 * (piece + 1)}));
    }
    // All three pieces are loaded before binding, and bound before a vehicle is put on one by
    // name.
    world.bind();
    auto *behind = vehicle("behind", "cabloco", 150.0, "nobody", false, "piece0");
    auto *loco = vehicle("loco", "cabloco", 150.0, "nobody", false, "piece1");
    auto *ahead = vehicle("ahead", "cabloco", 150.0, "nobody", false, "piece2");
    auto cab = bound_cab(loco);

    // the point names a vehicle by one of its ends (a coupler)
    EXPECT_EQ(cab->VehicleAtPoint(false, glm::vec3(ahead->EndPoints[1])), loco);
    // The same point as above gives another answer: without free fly the cab's own vehicle is
    // returned, whatever the point says.
    EXPECT_EQ(cab->VehicleAtPoint(true, glm::vec3(ahead->EndPoints[1])), ahead);
    // The point need not hit the end exactly, 2 units off still finds the vehicle.
    EXPECT_EQ(cab->VehicleAtPoint(true, glm::vec3(behind->EndPoints[0]) + glm::vec3(0.f, 0.f, 2.f)), behind);
    // A point near no vehicle gives null in free fly, not the cab's own vehicle.
    EXPECT_EQ(cab->VehicleAtPoint(true, glm::vec3(50.f, 0.f, 100.f)), nullptr);
}

TEST_F(cab_geometry, control_names_cover_both_parts_of_a_control)
{
    // The type has to be written before a vehicle of that type is made.
    write_type("named", "cab1definition: -0.6 1.2 7.4 0.6 3.2 6.2\n"
                        "cab1model: cab.t3d\n"
                        "battery_sw: button2 rot 1 0 0\n");
    auto *loco = vehicle("loco", "named", 500.0, "1");
    auto cab = std::make_unique<TDriverCab>();
    // An assertion that ends the test, because the checks below read the cab model through
    // loco->CabModel.
    ASSERT_TRUE(cab->Init(loco, false));
    // "button2" has only its "_off" and "_on" parts
    EXPECT_EQ(cab->ControlNameOf(submodel(loco->CabModel, "button2_off")), "battery_sw:");
    EXPECT_EQ(cab->ControlNameOf(submodel(loco->CabModel, "button2_on")), "battery_sw:");
    // The desk is a part of the model that no control uses, so the name is empty.
    EXPECT_EQ(cab->ControlNameOf(submodel(loco->CabModel, "desk")), "");
    EXPECT_EQ(cab->ControlNameOf(nullptr), "");
}

TEST_F(cab_geometry, distance_counter_runs_only_while_powered)
{
    struct row {
        char const *name;
        float start;
        bool battery;
        bool converter;
        int occupied;
        double distance;
        float result;
    };
    // Occupied cab 1 adds the distance (5 + 2.5 = 7.5), -1 subtracts it (5 - 2.5 = 2.5) and 0
    // leaves the counter alone. A counter at -1 is off and stays there even with power. Either
    // battery or converter is enough to keep it running.
    for (auto const &r : {row{"off stays off", -1.f, true, true, 1, 10.0, -1.f},
                          row{"battery, front cab", 5.f, true, false, 1, 2.5, 7.5f},
                          row{"converter, rear cab", 5.f, false, true, -1, 2.5, 2.5f},
                          row{"middle: no change", 5.f, true, false, 0, 2.5, 5.f},
                          row{"no power switches off", 5.f, false, false, 1, 2.5, -1.f}}) {
        auto cab = bound_cab(vehicle(std::string("loco ") + r.name, "cabloco", 100.0 + 150.0 * (r.occupied + 2)));
        cab->distance_counter = r.start;
        cab->occupied_mover->Battery = r.battery;
        cab->occupied_mover->ConverterOn = r.converter;
        cab->occupied_mover->OccupiedCab = r.occupied;
        // The result is both returned and stored, and the two must agree.
        EXPECT_EQ(cab->AdvanceDistanceCounter(r.distance), r.result) << r.name;
        EXPECT_EQ(cab->distance_counter, r.result) << r.name;
    }
}

} // namespace
