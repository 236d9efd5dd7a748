// Searches along the track: the nearest vehicle beyond an end, vehicles side by side, and the vehicle at a picked point.
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "scene/track.h"
#include "vehicle/obstacle_info.h"
#include "consist_support.h"

namespace {

using vehicle_test::consist_fixture;

class search_test : public consist_fixture {
protected:
    void load_search_track()
    {
        world.load_file("scenery/search_track.scn");
        world.bind();
    }
};

TEST_F(search_test, obstacles_are_found_across_a_start_to_start_joint)
{
    load_search_track();
    ASSERT_EQ(track("sw")->PreviousTrack, track("a"));
    ASSERT_EQ(track("a")->PreviousTrack, track("sw"));
    // x runs +z on sw, its front axle 27 m from sw's start; y runs -z on a, its front axle 47 m along a
    auto *x = coach("x", "fx", "sw", 30.0);
    auto *y = coach("y", "fx", "a", 50.0);
    struct row {
        double range;
        bool found;
    };
    // a piece is searched whole once the range reaches into it
    for (auto const &r : std::vector<row>{{80.0, true}, {30.0, true}, {27.0, false}, {20.0, false}}) {
        auto const seen = x->FindObstacle(1, r.range);
        EXPECT_EQ(seen.Found, r.found) << r.range;
        if (r.found) {
            EXPECT_EQ(seen.Vehicle, y);
            EXPECT_NEAR(seen.Distance, 27.0 + 47.0, 1e-3); // the rest of sw, then y's place on a
            EXPECT_EQ(seen.VehicleEnd, 1);                 // y's rear faces x
        }
    }
    // and back from y's rear end over the same joint
    auto const back = y->FindObstacle(1, 80.0);
    ASSERT_TRUE(back.Found);
    EXPECT_EQ(back.Vehicle, x);
    EXPECT_EQ(back.VehicleEnd, 1);
    EXPECT_NEAR(back.Distance, 74.0, 1e-3);
    // nothing beyond the fronts: the network ends there
    EXPECT_FALSE(x->FindObstacle(0, 500.0).Found);
    EXPECT_FALSE(y->FindObstacle(0, 500.0).Found);
}

TEST_F(search_test, the_nearest_vehicle_ahead_on_the_own_piece_wins)
{
    lay_line({"p:300"});
    auto *searcher = coach("s", "fx", "p", 50.0);
    auto *far = coach("far", "fx", "p", 200.0);
    auto *near = coach("near", "fx", "p", 100.0, true);
    auto *behind = coach("behind", "fx", "p", 20.0);
    auto const ahead = searcher->FindObstacle(0, 100.0);
    ASSERT_TRUE(ahead.Found);
    EXPECT_EQ(ahead.Vehicle, near);
    EXPECT_EQ(ahead.VehicleEnd, 0); // turned round: its front end looks back at the searcher
    EXPECT_NEAR(ahead.Distance, (100.0 - 16.0 + 3.0) - 47.0, 1e-3);
    auto const rear = searcher->FindObstacle(1, 100.0);
    ASSERT_TRUE(rear.Found);
    EXPECT_EQ(rear.Vehicle, behind);
    EXPECT_EQ(rear.VehicleEnd, 0);
    EXPECT_NE(far, nullptr);
}

TEST_F(search_test, vehicles_beside_the_searcher_are_skipped_on_switches_and_crosses)
{
    load_search_track();
    struct row {
        char const *piece;
        double lateral; // of the vehicle ahead; both coaches are 3 m wide
        bool found;
    };
    std::vector<row> const rows{{"sw", 3.5, false}, {"sw", 2.5, true}, {"sw", 0.0, true}, {"a", 3.5, true}};
    int n = 0;
    for (auto const &r : rows) {
        auto const suffix = std::to_string(n++);
        auto *searcher = coach("s" + suffix, "fx", r.piece, 30.0);
        auto *other = coach("o" + suffix, "fx", r.piece, 80.0);
        other->Physics->BodyOffsetLateral = r.lateral;
        auto const seen = searcher->FindObstacle(0, 100.0);
        EXPECT_EQ(seen.Found, r.found) << r.piece << " " << r.lateral;
        searcher->Track->RemoveVehicle(searcher);
        other->Track->RemoveVehicle(other);
    }
}

TEST_F(search_test, oncoming_road_vehicles_on_a_cross_pass_each_other)
{
    load_search_track();
    ASSERT_EQ(track("x")->Kind, track_kind::cross);
    // moving lorries keep to their right: the oncoming one is beside, the one ahead in the same lane is not
    struct row {
        bool reversed;
        bool found;
    };
    int n = 0;
    for (auto const &r : std::vector<row>{{true, false}, {false, true}}) {
        auto const suffix = std::to_string(n++);
        auto *searcher = coach("s" + suffix, "road", "x", 15.0);
        auto *other = coach("o" + suffix, "road", "x", 45.0, r.reversed);
        searcher->Physics->BodyOffsetLateral = other->Physics->BodyOffsetLateral = -2.0;
        EXPECT_EQ(searcher->FindObstacle(0, 60.0).Found, r.found) << r.reversed;
        searcher->Track->RemoveVehicle(searcher);
        other->Track->RemoveVehicle(other);
    }
}

TEST_F(search_test, beyond_a_start_to_start_joint_the_lanes_are_compared_in_the_searchers_sense)
{
    load_search_track();
    // the searcher runs -z on a and looks back over the joint onto the switch
    struct row {
        bool reversed; // the other runs -z as well
        bool found;
    };
    int n = 0;
    for (auto const &r : std::vector<row>{{false, false}, {true, true}}) {
        auto const suffix = std::to_string(n++);
        auto *searcher = coach("s" + suffix, "fx", "a", 50.0);
        auto *other = coach("o" + suffix, "fx", "sw", 50.0, r.reversed);
        searcher->Physics->BodyOffsetLateral = other->Physics->BodyOffsetLateral = -2.0;
        EXPECT_EQ(searcher->FindObstacle(1, 200.0).Found, r.found) << r.reversed;
        searcher->Track->RemoveVehicle(searcher);
        other->Track->RemoveVehicle(other);
    }
}

TEST_F(search_test, a_picked_point_selects_a_vehicle_end_or_its_centre)
{
    lay_line({"p:100"});
    auto *vehicle = coach("v", "fx", "p", 50.0); // centre at z = 42, ends at 50 (0) and 34 (1)
    struct row {
        glm::dvec3 point;
        int end_in;
        TDynamicObject *found;
        int end_out;
    };
    std::vector<row> const rows{
        {{0.0, 0.0, 54.0}, -1, vehicle, 0},  // 4 m beyond end 0
        {{0.0, 0.0, 30.0}, -1, vehicle, 1},  // 4 m beyond end 1
        {{9.0, 0.0, 42.0}, -1, nullptr, -1}, // 12 m from both ends
        {{9.0, 0.0, 42.0}, -2, vehicle, -2}, // 9 m from the centre
        {{0.0, 0.0, 53.0}, -2, nullptr, -2}, // 11 m from the centre
    };
    for (auto const &r : rows) {
        int end = r.end_in;
        EXPECT_EQ(TDynamicObject::FindVehicleNearTrack(r.point, track("p"), end), r.found) << r.point.z;
        EXPECT_EQ(end, r.end_out) << r.point.z;
    }
}

TEST_F(search_test, the_walk_to_a_picked_point_tests_one_piece_beyond_its_distance)
{
    lay_line({"p:100", "q:100", "r:100"});
    auto *searcher = coach("s", "fx", "r", 50.0); // front axle 47 m along r
    auto *target = coach("t", "fx", "p", 50.0);   // two pieces behind
    struct row {
        double distance;
        TDynamicObject *found;
    };
    // the rest of r is 47 m; q's length is only counted after p is tested
    for (auto const &r : std::vector<row>{{40.0, nullptr}, {48.0, target}, {200.0, target}}) {
        int end = -1;
        EXPECT_EQ(searcher->FindVehicleAtPoint(target->EndPoints[0], track("r"), -1, r.distance, end), r.found)
            << r.distance;
        EXPECT_EQ(end, r.found != nullptr ? 0 : -1);
    }
    int end = -1;
    EXPECT_EQ(searcher->FindVehicleAtPoint(target->EndPoints[0], track("r"), 1, 500.0, end), nullptr); // ahead
    end = -2; // centres
    EXPECT_EQ(target->FindVehicleAtPoint(searcher->Position, track("p"), 1, 300.0, end), searcher);
}

} // namespace
