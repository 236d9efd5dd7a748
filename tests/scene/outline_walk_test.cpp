// Track outlines: nearest points, outline chunks, switch route chunks and the occupied-path walk.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/scene/mesh_support.h"
#include "vehicle/dynamic_object.h"

namespace {

using mesh_test::line;
using mesh_test::piece;

// Builds map outlines for track pieces and checks which outline chunks are collected, above all
// along the path around an occupied piece. Tests load pieces, call outline() on them so that their
// chunks exist, and join them by hand through the previous and next links. CollectOccupiedPath()
// then puts the occupied piece's chunk in one list and the chunks met on the walks backwards and
// forwards in another. The distance budget, visit stamps and crossings end a walk, and a switch
// passes it on along its set route.
class outline_walk : public ::testing::Test {
protected:
    TTrack &load(std::string const &text)
    {
        world.load(text);
        return *world.loader.tracks.back();
    }
    // Straight 1000 m pieces along -z from z0, each made a map outline.
    std::vector<TTrack *> chain(int count, std::string const &prefix)
    {
        std::vector<TTrack *> pieces;
        // Each piece starts where the last one ended: piece 1 runs from z -1000 to -2000. The
        // links are left to the caller.
        for (int i = 0; i < count; ++i) {
            auto const from = "0 0 " + std::to_string(-1000 * i);
            auto const to = "0 0 " + std::to_string(-1000 * (i + 1));
            pieces.push_back(&load(piece(prefix + std::to_string(i), "normal", "1.435", "unvis", line(from, to))));
            outline(*pieces.back());
        }
        return pieces;
    }
    // Stores the outline in the bank and also appends its vertices to the collection shared by the
    // whole test.
    void outline(TTrack &track) { track.CreateMapGeometry(collection, bank); }

    track_test::world world;
    gfx::geometry_ref bank = mesh_test::new_bank();
    gfx::vertex_list collection;
    TDynamicObject vehicle;
};

TEST_F(outline_walk, nearest_point_by_kind)
{
    auto &table = load(piece("t", "turn", "1.435", "unvis", line("0 0 0", "0 0 20")));
    auto const none = table.NearestPoint({1.0, 0.0, 5.0});
    // NaN is not equal even to itself, so the "no answer" point has to be tested with isnan.
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));

    auto &turnout = load(piece("s", "switch", "1.435", "unvis",
                               line("0 0 0", "0 0 60") + "0 0 0 0 0 0 20 0 0 -20 6 0 60 0 600"));
    struct row {
        glm::dvec3 point;
        float x; // of the answer
    };
    // At z = 60 the routes end at x = 0 and x = 6. The point at -1 is 1 m from the first and 7 m
    // from the second, so it gets 0; the point at 7 gets 6.
    for (auto const &r : {row{{-1.0, 0.0, 60.0}, 0.f}, row{{7.0, 0.0, 60.0}, 6.f}, row{{-2.0, 0.0, 30.0}, 0.f}}) {
        auto const answer = turnout.NearestPoint(r.point);
        EXPECT_NEAR(answer.x, r.x, 1e-3) << r.point.x;
    }
}

TEST_F(outline_walk, outline_chunks_go_to_plain_tracks_and_switch_routes)
{
    auto &plain = load(piece("a", "normal", "1.435", "unvis", line("0 0 0", "0 0 100")));
    auto &turnout = load(piece("s", "switch", "1.435", "unvis",
                               line("0 0 0", "0 0 60") + "0 0 0 0 0 0 20 0 0 -20 6 0 60 0 600"));
    auto &road = load(piece("r", "road", "6", "unvis", line("0 0 0", "0 0 100")));
    for (auto *track : {&plain, &turnout, &road}) {
        outline(*track);
    }
    EXPECT_FALSE(plain.MapGeometry.is_null());
    EXPECT_TRUE(road.MapGeometry.is_null());
    auto const &routes = turnout.SwitchExtension->RouteMapChunks;
    EXPECT_TRUE(turnout.MapGeometry.is_null());
    EXPECT_FALSE(routes[0].is_null());
    EXPECT_FALSE(routes[1].is_null());
    // The sum leaves no room for the road, which must add no vertices.
    EXPECT_EQ(collection.size(), mesh_test::vertices(plain.MapGeometry).size() + mesh_test::vertices(routes[0]).size() +
                                     mesh_test::vertices(routes[1]).size());

    std::vector<gfx::geometry_ref> list;
    turnout.CollectSwitchChunk(list, 1);
    turnout.CollectActiveSwitchChunk(list);
    turnout.SwitchExtension->State = 1;
    turnout.CollectActiveSwitchChunk(list);
    plain.CollectActiveSwitchChunk(list);
    plain.CollectSwitchChunk(list, 0);
    // The first entry was asked for by route number while the state was still 0; the other two
    // follow the state, 0 and then 1. The plain track has no switch chunks and adds nothing.
    EXPECT_EQ(list, (std::vector<gfx::geometry_ref>{routes[1], routes[0], routes[1]}));
}

TEST_F(outline_walk, walk_spends_the_highlight_distance)
{
    auto &occupied = load(piece("o", "normal", "1.435", "unvis", line("0 0 1000", "0 0 0")));
    outline(occupied);
    auto const line_up = chain(5, "a");
    // Joined by hand: o's end meets a0's start, and so on down the line.
    occupied.NextTrack = line_up[0];
    line_up[0]->PreviousTrack = &occupied;
    // Stops one short of the end, so the last piece keeps no next track.
    for (std::size_t i = 0; i + 1 < line_up.size(); ++i) {
        line_up[i]->NextTrack = line_up[i + 1];
        line_up[i + 1]->PreviousTrack = line_up[i];
    }
    std::vector<gfx::geometry_ref> own;
    std::vector<gfx::geometry_ref> around;
    occupied.CollectOccupiedPath(own, around);
    EXPECT_TRUE(own.empty()) << "no vehicle, no path";

    occupied.VehicleList.push_back(&vehicle);
    occupied.CollectOccupiedPath(own, around);
    // The occupied piece goes into its own list and its 1000 m are not charged to the budget;
    // otherwise only two neighbours would fit.
    EXPECT_EQ(own, std::vector<gfx::geometry_ref>{occupied.MapGeometry});
    // Budget 3000: 2000, 1000, 0 left after three pieces.
    EXPECT_EQ(around, (std::vector<gfx::geometry_ref>{line_up[0]->MapGeometry, line_up[1]->MapGeometry,
                                                      line_up[2]->MapGeometry}));
    // The vehicle is declared after the world and so is destroyed first; emptying the list keeps
    // the piece from holding a dangling pointer during teardown.
    occupied.VehicleList.clear();
}

TEST_F(outline_walk, closed_loop_is_walked_once_and_a_crossing_ends_the_walk)
{
    // Four sides of 100 m form a closed square. One round is only 400 m, far below the budget, so
    // it is the visit stamps that end the walk.
    auto &o = load(piece("o", "normal", "1.435", "unvis", line("0 0 0", "0 0 100")));
    auto &b = load(piece("b", "normal", "1.435", "unvis", line("0 0 100", "100 0 100")));
    auto &c = load(piece("c", "normal", "1.435", "unvis", line("100 0 100", "100 0 0")));
    auto &d = load(piece("d", "normal", "1.435", "unvis", line("100 0 0", "0 0 0")));
    for (auto *track : {&o, &b, &c, &d}) {
        outline(*track);
    }
    o.NextTrack = &b;
    b.PreviousTrack = &o;
    b.NextTrack = &c;
    c.PreviousTrack = &b;
    c.NextTrack = &d;
    d.PreviousTrack = &c;
    d.NextTrack = &o;
    o.PreviousTrack = &d;
    o.VehicleList.push_back(&vehicle);
    std::vector<gfx::geometry_ref> own;
    std::vector<gfx::geometry_ref> around;
    // The backward walk comes first and the forward one second. Both list the same pieces, so each
    // walk needs a stamp of its own; a shared one would stop the second at once.
    o.CollectOccupiedPath(own, around);
    // Each walk goes round to the occupied piece itself and stops at the first piece it met before.
    EXPECT_EQ(around, (std::vector<gfx::geometry_ref>{d.MapGeometry, c.MapGeometry, b.MapGeometry, o.MapGeometry,
                                                      b.MapGeometry, c.MapGeometry, d.MapGeometry, o.MapGeometry}));

    auto &cross = load(piece("x", "cross", "7", "unvis", line("0 0 0", "0 0 40") + line("-20 0 20", "20 0 20")));
    auto const beyond_stamp = c.MapVisitStamp;
    o.PreviousTrack = &cross;
    // Leaves only the way back through the crossing.
    o.NextTrack = nullptr;
    // Gives the crossing a way on, so that stopping there is its own doing and not a missing link.
    cross.NextTrack = &c;
    around.clear();
    o.CollectOccupiedPath(own, around);
    EXPECT_TRUE(around.empty()); // the crossing has no outline and ends the walk
    // An unchanged stamp proves that the walk never reached the piece beyond, which an empty list
    // alone would not show.
    EXPECT_EQ(c.MapVisitStamp, beyond_stamp);
    o.VehicleList.clear();
}

} // namespace

namespace {

TEST_F(outline_walk, switch_on_a_walk_gives_its_set_route_and_leads_on_along_it)
{
    auto &o = load(piece("o", "normal", "1.435", "unvis", line("0 0 0", "0 0 -100")));
    auto &turnout = load(piece("s", "switch", "1.435", "unvis",
                               line("0 0 0", "0 0 60") + "0 0 0 0 0 0 20 0 0 -20 6 0 60 0 600"));
    auto &straight_on = load(piece("a", "normal", "1.435", "unvis", line("0 0 60", "0 0 160")));
    // Starts at x = 6, z = 60, where the switch's second route ends.
    auto &branch = load(piece("b", "normal", "1.435", "unvis", line("6 0 60", "6 0 160")));
    for (auto *track : {&o, &turnout, &straight_on, &branch}) {
        outline(*track);
    }
    auto &extension = *turnout.SwitchExtension;
    // The occupied piece runs towards -z from the origin, so its start, not its end, meets the
    // switch.
    o.PreviousTrack = &turnout;
    // Both routes begin at the same piece; only the next tracks differ.
    extension.PreviousTracks = {&o, &o};
    extension.NextTracks = {&straight_on, &branch};
    o.VehicleList.push_back(&vehicle);
    for (int state : {0, 1}) {
        SCOPED_TRACE(state);
        // The route is chosen during the walk, so changing the state is enough and no outline has
        // to be rebuilt.
        extension.State = state;
        std::vector<gfx::geometry_ref> own;
        std::vector<gfx::geometry_ref> around;
        o.CollectOccupiedPath(own, around);
        auto const &onward = state == 0 ? straight_on : branch;
        // State 0 gives route chunk 0 and then the straight piece, state 1 route chunk 1 and then
        // the branch. The second round works on pieces already stamped by the first, so each call
        // must use fresh stamps.
        EXPECT_EQ(around, (std::vector<gfx::geometry_ref>{extension.RouteMapChunks[state], onward.MapGeometry}));
    }
    o.VehicleList.clear();
}

} // namespace
