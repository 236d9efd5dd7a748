// Placement and motion along the track: derived axes and matrix, body offsets, the primary cursor, re-placing and consists.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/track.h"
#include "vehicle_support.h"

namespace {

using vehicle_test::bare_vehicle;
using vehicle_test::vehicle_fixture;

// Places bare vehicles on short straight tracks, moves them singly or as a consist, and compares
// axes, positions, cursors and track registration with hand-computed values. The tests set physics
// values such as speed and body offsets directly, then call the placement or movement method that
// reads them. The track lists hold raw pointers while the tests own the vehicles, so a test takes
// its vehicles off the track before they go out of scope. The couple helper writes both sides of a
// link, so that a consist walk can cross it from either vehicle.
class motion_test : public vehicle_fixture {
protected:
    // Couples the two vehicles' facing ends by hand, as the consist code will.
    static void couple(TDynamicObject &a, int a_end, TDynamicObject &b, int b_end)
    {
        a.Physics->Couplers[a_end].CouplingBits = 3;
        b.Physics->Couplers[b_end].CouplingBits = 3;
        a.Physics->Neighbours[a_end].Vehicle = &b;
        b.Physics->Neighbours[b_end].Vehicle = &a;
    }
};

TEST_F(motion_test, axes_heading_and_matrix_follow_the_track)
{
    // A track along +x instead of +z turns the frame by a quarter: front is +x, left is -z and the
    // heading is -pi/2, while a vehicle facing +z has heading 0.
    world.load(straight("x", {0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}));
    world.bind();
    auto vehicle = bare_vehicle("v");
    vehicle->PlaceOnTrack(track("x"), 50.0, false);
    EXPECT_NEAR(glm::length(vehicle->AxisFront - glm::dvec3{1.0, 0.0, 0.0}), 0.0, 1e-12);
    EXPECT_NEAR(glm::length(vehicle->AxisLeft - glm::dvec3{0.0, 0.0, -1.0}), 0.0, 1e-12);
    EXPECT_NEAR(glm::length(vehicle->AxisUp - glm::dvec3{0.0, 1.0, 0.0}), 0.0, 1e-12);
    EXPECT_NEAR(vehicle->Heading, -std::numbers::pi / 2, 1e-12);
    // The matrix is a flat array of 16 doubles with left, up and front in the columns starting at
    // 0, 4 and 8.
    auto const &m = vehicle->ModelMatrix;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[static_cast<std::size_t>(i)], vehicle->AxisLeft[i]);
        EXPECT_EQ(m[static_cast<std::size_t>(4 + i)], vehicle->AxisUp[i]);
        EXPECT_EQ(m[static_cast<std::size_t>(8 + i)], vehicle->AxisFront[i]);
    }
    EXPECT_EQ(m[15], 1.0);
    // end points half the length ahead and behind
    EXPECT_NEAR(vehicle->EndPoints[0].x - vehicle->Position.x, 8.0, 1e-12);
    // Half of the default length of 16.
    EXPECT_NEAR(vehicle->Position.x - vehicle->EndPoints[1].x, 8.0, 1e-12);
    EXPECT_NEAR(vehicle->AxleDistanceError, 0.0, 1e-9);
    // Without this the track would keep a pointer to a vehicle that is destroyed at the end of the
    // test.
    track("x")->RemoveVehicle(vehicle.get());
}

TEST_F(motion_test, coincident_axle_points_keep_the_last_axes)
{
    world.load(straight("x", {0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}));
    world.bind();
    // An axle distance of 0 puts both cursors on the same point, which gives no direction to
    // derive axes from.
    auto vehicle = bare_vehicle("v", 16.0, 0.f);
    vehicle->PlaceOnTrack(track("x"), 50.0, false);
    // The track runs along +x, yet the front axis is still +z and the matrix below still all
    // zeros: the values from before the placement are kept instead of dividing by a zero length.
    EXPECT_EQ(vehicle->AxisFront, (glm::dvec3{0.0, 0.0, 1.0}));
    EXPECT_EQ(vehicle->Heading, 0.0);
    for (double value : vehicle->ModelMatrix) {
        EXPECT_EQ(value, 0.0);
    }
    // The centre is placed as usual: 50 - 8 + 0.0001 = 42.0001.
    EXPECT_NEAR(vehicle->Position.x, 50.0 - 8.0 + 0.0001, 1e-9);
    track("x")->RemoveVehicle(vehicle.get());
}

TEST_F(motion_test, body_offsets_move_the_centre_and_a_zero_move_changes_nothing)
{
    lay_line({"z:200"});
    auto vehicle = bare_vehicle("v");
    vehicle->PlaceOnTrack(track("z"), 100.0, false);
    auto const on_axis = vehicle->Position;
    // Set after the placement, so the offsets show only once Move computes the centre again. For a
    // vehicle facing +z the lateral offset acts along +x, its left.
    vehicle->Physics->BodyOffsetLateral = 1.0;
    vehicle->Physics->BodyOffsetVertical = 0.5;
    vehicle->Move(0.5);
    EXPECT_NEAR(vehicle->Position.x, on_axis.x + 1.0, 1e-12);
    EXPECT_NEAR(vehicle->Position.y, on_axis.y + 0.5, 1e-12);
    EXPECT_NEAR(vehicle->Position.z, on_axis.z + 0.5, 1e-12);

    auto const before = vehicle->Position;
    auto const front = vehicle->AxleFront.Position;
    // A changed offset is left pending on purpose: a zero move that recomputed the centre would
    // shift x by 2 and fail the check below.
    vehicle->Physics->BodyOffsetLateral = 3.0;
    EXPECT_TRUE(vehicle->Move(0.0));
    EXPECT_EQ(vehicle->Position, before);
    EXPECT_EQ(vehicle->AxleFront.Position, front);
    track("z")->RemoveVehicle(vehicle.get());
}

TEST_F(motion_test, the_trailing_cursor_becomes_primary_above_two_kmh_on_one_track)
{
    lay_line({"a:100", "b:100"});
    struct row {
        double speed, velocity;
        bool one_track;
        int before, after;
    };
    // Above 2 km/h a positive velocity selects cursor 1 and a negative one cursor 0. At 1 km/h, or
    // with the axles on two tracks, the old cursor stays, so {3.0, 0.8, true} goes from 0 to 1 and
    // {3.0, 0.8, false} stays at 0.
    std::vector<row> const rows{
        {3.0, -0.8, true, 1, 0}, {3.0, 0.8, true, 0, 1}, {1.0, 0.8, true, 0, 0},
        {1.0, -0.8, true, 1, 1}, {3.0, 0.8, false, 0, 0}, {3.0, -0.8, false, 1, 1},
    };
    for (auto const &r : rows) {
        auto vehicle = bare_vehicle("v");
        // across the joint its axles stand at 105 and 95
        vehicle->PlaceOnTrack(track("a"), r.one_track ? 50.0 : 108.0, false);
        // Guards the row's setup: if both axles landed on the wrong side of the joint, the cursor
        // check would test another case.
        ASSERT_EQ(vehicle->AxleFront.Track == vehicle->AxleRear.Track, r.one_track);
        vehicle->LeadingCursor = r.before;
        vehicle->Physics->SpeedKmh = r.speed;
        vehicle->Physics->Velocity = r.velocity;
        // Short enough to leave the axles on the tracks they were placed on.
        vehicle->Move(0.01);
        EXPECT_EQ(vehicle->LeadingCursor, r.after) << r.speed << " " << r.velocity << " " << r.one_track;
        // Uses the vehicle's own Track because the registration follows the primary cursor, which
        // differs between rows.
        vehicle->Track->RemoveVehicle(vehicle.get());
    }
}

TEST_F(motion_test, placing_on_another_track_moves_the_registration_and_restarts_the_clatter)
{
    lay_line({"a:100", "b:100"});
    world.load(straight("far", {50.0, 0.0, 0.0}, {50.0, 0.0, 100.0}));
    world.bind();
    auto vehicle = bare_vehicle("v");
    vehicle->WheelClatter.resize(2);
    // Set before the placement, which derives the clatter distances from these offsets.
    vehicle->WheelClatter[0].Offset = 5.0;
    vehicle->WheelClatter[1].Offset = -5.0;
    vehicle->PlaceOnTrack(track("a"), 50.0, false);
    ASSERT_EQ(vehicle->Track, track("a"));
    // Moved off its initial value so that the check below proves the placement resets it to 0.
    vehicle->LeadingCursor = 1;

    vehicle->PlaceOnTrack(track("far"), 40.0, false);
    EXPECT_TRUE(track("a")->VehicleList.empty());
    ASSERT_EQ(track("far")->VehicleList.size(), 1u);
    EXPECT_EQ(vehicle->Track, track("far"));
    EXPECT_EQ(vehicle->LeadingCursor, 0);
    // The sums are 61 here and 51 for the second wheel.
    EXPECT_EQ(vehicle->WheelClatter[0].Distance, 16.0 + 5.0 + 40.0); // L + Offset + offset
    EXPECT_EQ(vehicle->WheelClatter[1].Distance, 16.0 - 5.0 + 40.0);
    vehicle->PlaceOnTrack(track("far"), 40.0, true);
    EXPECT_EQ(vehicle->WheelClatter[0].Distance, 40.0 - 5.0); // offset - Offset
    EXPECT_EQ(track("far")->VehicleList.size(), 1u);          // the same track: no second entry

    vehicle->LeadingCursor = 1;
    // The rear cursor is on the same track, so the update must not list the vehicle a second time.
    vehicle->UpdateTrackRegistration();
    EXPECT_EQ(track("far")->VehicleList.size(), 1u);
    EXPECT_EQ(vehicle->Track, track("far"));
    track("far")->RemoveVehicle(vehicle.get());
}

TEST_F(motion_test, a_consist_moves_together_and_an_uncoupled_end_stops_the_walk)
{
    lay_line({"z:400"});
    auto first = bare_vehicle("first");
    auto middle = bare_vehicle("middle");
    auto last = bare_vehicle("last");
    auto loose = bare_vehicle("loose");
    middle->Direction = 0; // turned round: it moves by -d in its own terms
    first->PlaceOnTrack(track("z"), 300.0, false);
    middle->PlaceOnTrack(track("z"), 280.0, false);
    last->PlaceOnTrack(track("z"), 260.0, false);
    loose->PlaceOnTrack(track("z"), 240.0, false);
    // The leading coupler's index is the vehicle's Direction: the turned middle faces first with
    // its end 0 and last with its end 1.
    couple(*first, 0, *middle, 0);
    couple(*middle, 1, *last, 1);
    // The walk must look at the coupling bits and not just at the neighbour pointer.
    last->Physics->Neighbours[0].Vehicle = loose.get(); // a neighbour, but not coupled

    std::vector<double> before;
    for (auto *vehicle : {first.get(), middle.get(), last.get(), loose.get()}) {
        before.push_back(vehicle->Position.z);
    }
    // The walk is started from both ends of the consist, 2 m for each call. Every coupled vehicle
    // ends up 4 m further on; one that was skipped or moved twice in a walk would miss that
    // figure.
    for (auto *start : {first.get(), last.get()}) {
        start->MoveConsist(2.0);
    }
    EXPECT_NEAR(first->Position.z - before[0], 4.0, 1e-9);
    EXPECT_NEAR(middle->Position.z - before[1], 4.0, 1e-9);
    EXPECT_NEAR(last->Position.z - before[2], 4.0, 1e-9);
    // Compared exactly, since the loose vehicle must not be moved at all.
    EXPECT_EQ(loose->Position.z, before[3]);
    for (auto *vehicle : {first.get(), middle.get(), last.get(), loose.get()}) {
        vehicle->Track->RemoveVehicle(vehicle);
    }
}

TEST_F(motion_test, a_refused_primary_cursor_fails_the_move_and_leaves_the_vehicle_off_the_track)
{
    lay_line({"e:100", "*stop:20"});
    // The test depends on the two tracks being linked; without the link the front cursor would not
    // run onto "*stop".
    ASSERT_EQ(track("e")->NextTrack, track("*stop"));
    auto vehicle = bare_vehicle("v");
    vehicle->PlaceOnTrack(track("e"), 95.0, false);
    vehicle->Physics->SpeedKmh = 1.0; // too slow to change the primary cursor: the front one leads
    bool moved = true;
    // The front axle starts at 95 - 8 + 5 + 0.0001 = 92.0001, so 16 moves of 0.5 take it just past
    // the end of "e" at 100. The 40 steps allowed cover 20 m, enough to reach the stop.
    for (int step = 0; step < 40 && moved; ++step) {
        moved = vehicle->Move(0.5);
    }
    EXPECT_FALSE(moved);
    EXPECT_FALSE(vehicle->OnTrack);
    EXPECT_EQ(vehicle->AxleFront.Track, track("*stop"));
    // the centre still comes from the two cursor points
    EXPECT_NEAR(glm::length(vehicle->Position - 0.5 * (vehicle->AxleFront.Position + vehicle->AxleRear.Position)),
                0.0, 1e-9);
    vehicle->Move(0.5);
    EXPECT_FALSE(vehicle->OnTrack);
    // Track may be null once the vehicle has left the track, so it is removed only where it is
    // still registered.
    if (vehicle->Track != nullptr) {
        vehicle->Track->RemoveVehicle(vehicle.get());
    }
}

} // namespace
