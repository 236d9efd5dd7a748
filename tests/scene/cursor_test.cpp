// Track cursor: moves over track ends, passage and lingering events, switches, crosses and open ends.
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "cursor_support.h"
#include "scene/segment.h"
#include "tests/support/log_capture.h"

namespace {

using cursor_test::track_node;
using trace = std::vector<std::string>;

// A line of straights along +z, each `length` long, joined end to start after binding.
std::string line_of(std::vector<std::pair<std::string, std::string>> const &pieces, double length)
{
    // Each start and end comes from the same running z, so neighbouring pieces meet at identical
    // coordinates. With length 100 the first piece runs from z 0 to 100 and the second from 100 to
    // 200, and bind can join them.
    std::string text;
    double z = 0.0;
    for (auto const &[name, properties] : pieces) {
        text += track_node(name, "normal", {0, 0, z}, {0, 0, z + length}, properties);
        z += length;
    }
    return text;
}

class cursor_test_base : public ::testing::Test {
protected:
    // As a fixture member the world is built before the test body and outlives the vehicles
    // declared in it, so those are gone before its destructor clears the region and resets the
    // process state.
    cursor_test::world world;
};

TEST_F(cursor_test_base, a_move_ending_exactly_on_an_end_point_stays_on_the_piece)
{
    world.load(line_of({{"a", ""}, {"b", ""}}, 100.0));
    world.bind();
    cursor_test::vehicle train{"train"};
    train.place(world.track("a"), 50.0, 10.0);
    auto &front = train->AxleFront;
    // 50 + 50 lands on 100, the length of the piece. The end point still belongs to "a", so the
    // cursor must not step over to "b" with distance 0.
    EXPECT_TRUE(front.Move(50.0, true));
    EXPECT_EQ(front.Track, world.track("a"));
    EXPECT_DOUBLE_EQ(front.Distance, 100.0);
    // Going back the full 100 reaches the start exactly, where no neighbour exists; stepping off
    // here would put the cursor on an open end instead of at distance 0.
    EXPECT_TRUE(front.Move(-100.0, true));
    EXPECT_EQ(front.Track, world.track("a"));
    EXPECT_DOUBLE_EQ(front.Distance, 0.0);
    EXPECT_NEAR(front.Position.z, 0.0, 1e-9);
    EXPECT_EQ(train->Track, world.track("a"));
}

TEST_F(cursor_test_base, a_long_move_raises_each_piece_once_and_lingers_only_on_the_last)
{
    std::vector<std::pair<std::string, std::string>> pieces;
    for (auto const *name : {"p1", "p2", "p3", "p4"}) {
        std::string const n = name;
        world.add_event(n + ":pass");
        // The delay of -1 makes this the lingering kind. It is raised only where a move ends,
        // while the pass event with delay 0 is raised on each piece the move touches.
        world.add_event(n + ":stay", -1.0);
        pieces.emplace_back(n, "event2 " + n + ":pass eventall1 " + n + ":stay");
    }
    world.load(line_of(pieces, 10.0));
    world.bind();
    cursor_test::vehicle train{"train", true};
    // The pieces are 10 long, so the front starts at 5 and the rear at 1. A move of 30 takes the
    // front to 35, which is 5 into p4, and the rear to 31, also on p4.
    train.place(world.track("p1"), 5.0, 4.0);

    EXPECT_TRUE(train->Move(30.0));
    EXPECT_EQ(world.take_trace(), (trace{"p1:pass/train", "p2:pass/train", "p3:pass/train", "p4:pass/train",
                                          "p4:stay/train"}));
    EXPECT_EQ(train->AxleFront.Track, world.track("p4"));
    EXPECT_NEAR(train->AxleFront.Distance, 5.0, 1e-9);
    EXPECT_EQ(train->Track, world.track("p4"));
    EXPECT_EQ(world.track("p1")->VehicleList.size(), 0u);
    // Lingering events come back after each run of the queue for as long as the point ends there.
    EXPECT_TRUE(train->Move(1.0));
    EXPECT_EQ(world.take_trace(), (trace{"p4:stay/train"}));
}

TEST_F(cursor_test_base, back_and_forth_inside_one_piece_raises_event1_once)
{
    world.add_event("back");
    world.load(line_of({{"t", "event1 back eventall1 all_back"}}, 100.0));
    // Registered after the load that names it, yet launched below: an event named in a track's
    // text may be added later as long as it exists before bind.
    world.add_event("all_back");
    world.bind();
    cursor_test::vehicle train{"train", true};
    // The helper gives its driver direction 1. It is turned round here because a vehicle rolling
    // against its driver's direction raises nothing, and the backward steps would then leave the
    // trace empty.
    train->Driver->TravelDirection = -1;
    train.place(world.track("t"), 50.0, 10.0);
    // The front visits 45, 50, 45, 48 and 45 and never leaves the piece. Three of the steps go
    // backward, but only the first may launch the events, since a turn inside the piece does not
    // count as a new entry.
    for (double step : {-5.0, 5.0, -5.0, 3.0, -3.0}) {
        train->Move(step);
    }
    EXPECT_EQ(world.take_trace(), (trace{"back/train", "all_back/train"}));
}

TEST_F(cursor_test_base, a_stopped_vehicle_raises_the_standing_lists_for_both_cursors)
{
    world.add_event("stand");
    world.add_event("stand_all");
    world.load(line_of({{"t", "event0 stand eventall0 stand_all"}}, 100.0));
    world.bind();
    // Speed 0 replaces the helper's default of 10 km/h and makes these vehicles count as standing,
    // which the event0 and eventall0 lists depend on.
    cursor_test::vehicle driven{"driven", true, 0.0};
    cursor_test::vehicle loose{"loose", false, 0.0};
    driven.place(world.track("t"), 50.0, 10.0);
    loose.place(world.track("t"), 80.0, 10.0);
    driven->AxleFront.Move(0.0, true);
    EXPECT_EQ(world.take_trace(), (trace{"stand/driven", "stand_all/driven"}));
    // The trace was emptied by the previous check, so these launches come from the rear cursor
    // alone: a zero move raises the standing lists whether or not the cursor is the primary one.
    driven->AxleRear.Move(0.0, false);
    EXPECT_EQ(world.take_trace(), (trace{"stand/driven", "stand_all/driven"}));
    loose->AxleRear.Move(0.0, false); // no driver: only the list for every vehicle
    EXPECT_EQ(world.take_trace(), (trace{"stand_all/loose"}));
}

TEST_F(cursor_test_base, a_train_rolling_against_its_drivers_direction_raises_nothing)
{
    for (auto const *name : {"e1", "a1", "e2", "a2"}) {
        world.add_event(name);
    }
    // Both pieces carry the lists for both directions, so a launch from either piece, by either
    // cursor, would show up in the trace.
    world.load(line_of({{"a", "event1 e1 eventall1 a1 event2 e2 eventall2 a2"},
                        {"b", "event1 e1 eventall1 a1 event2 e2 eventall2 a2"}},
        100.0));
    world.bind();
    cursor_test::vehicle train{"train", true}; // the driver wants to go forward
    // Piece "b" starts at z 100, so the front is at 105 and the rear at 103. The move of -20
    // brings them to 85 and 83, and both cross into "a" against the driver's direction.
    train.place(world.track("b"), 5.0, 2.0);
    EXPECT_TRUE(train->Move(-20.0));
    EXPECT_EQ(train->Track, world.track("a"));
    EXPECT_TRUE(world.take_trace().empty());
    train->Driver->TravelDirection = 0; // no direction: nothing either way
    train->Move(5.0);
    EXPECT_TRUE(world.take_trace().empty());
}

TEST_F(cursor_test_base, entering_a_switch_forces_the_route_of_the_connection)
{
    world.load(track_node("p", "normal", {0, 0, -100}, {0, 0, 0}) +
               "node -1 0 s track switch 1 1.435 0.15 25 20 0 flat unvis "
               "0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 "
               "0 0 0 0 0 0 10 0 0 -10 2 0 30 0 0 endtrack\n");
    auto *plain = world.track("p");
    auto *sw = world.track("s");
    // The events are attached straight to the extension and the connection is set by hand below,
    // so this test needs no bind.
    sw->SwitchExtension->EventA = world.add_event("s:forced+");
    sw->SwitchExtension->EventB = world.add_event("s:forced-");
    cursor_test::vehicle train{"train"};

    struct row {
        int connection;
        int state_before;
        int state_after;
        trace events;
    };
    // Connection 1 forces state 0 with EventA; connections 2 and 3 force state 1 with EventB.
    // Connection 0 leaves the switch as it was, which is why it is tried from both states.
    row const rows[] = {
        {1, 1, 0, {"s:forced+/train"}},
        {2, 0, 1, {"s:forced-/train"}},
        {3, 0, 1, {"s:forced-/train"}},
        {3, 1, 1, {}}, // already set: no event
        {0, 1, 1, {}},
        {0, 0, 0, {}},
    };
    for (auto const &r : rows) {
        sw->SetSwitchState(r.state_before);
        // Setting up the state could itself queue launches, so the trace is emptied before the
        // step under test.
        world.take_trace();
        TTrackCursor cursor;
        cursor.Vehicle = train.get();
        cursor.Track = plain;
        // The switch learns which of its ends is being entered from the piece the cursor leaves.
        // Both the cursor's Track and this connection must therefore be set before SetTrack.
        plain->NextConnection = r.connection;
        EXPECT_EQ(cursor.SetTrack(sw, 1), sw);
        EXPECT_EQ(sw->SwitchExtension->State, r.state_after) << "connection " << r.connection;
        EXPECT_EQ(world.take_trace(), r.events) << "connection " << r.connection;
        // Compared after the change of state, so a cursor that took its segment before the route
        // was forced would be caught if the two differ.
        EXPECT_EQ(cursor.Segment, sw->Segment);
    }
}

TEST_F(cursor_test_base, the_first_placement_on_a_switch_forces_nothing)
{
    world.load("node -1 0 s track switch 1 1.435 0.15 25 20 0 flat unvis "
               "0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 "
               "0 0 0 0 0 0 10 0 0 -10 2 0 30 0 0 endtrack\n");
    auto *sw = world.track("s");
    sw->SwitchExtension->EventA = world.add_event("s:forced+");
    // State 1 is the one that a forced route through connection 1 would change, so a placement
    // treated as an entry would show both as state 0 and as an EventA launch.
    sw->SetSwitchState(1);
    cursor_test::vehicle train{"train"};
    // The cursors are reset before Init and come from no previous piece, so there is no connection
    // to force a route from. The moves to 5 and 3 then stay inside the switch.
    train.place(sw, 5.0, 2.0);
    EXPECT_EQ(sw->SwitchExtension->State, 1);
    EXPECT_TRUE(world.take_trace().empty());
}

// Two crossing straights: P0 (-10,0,0) -> P1 (10,0,0), P2 (0,0,-10) -> P3 (0,0,10).
std::string const cross_text = "node -1 0 x track cross 1 1.435 0.15 25 20 0 flat unvis "
                               "-10 0 0 0 0 0 0 0 0 0 10 0 0 0 0 "
                               "0 0 -10 0 0 0 0 0 0 0 0 0 10 0 0 endtrack\n";

TEST_F(cursor_test_base, entering_a_cross_takes_the_drivers_route_or_route_one)
{
    world.load(cross_text);
    auto *cross = world.track("x");
    auto const &routes = cross->SwitchExtension->Segments;

    struct row {
        bool driver;
        int choice;
        int end;
        int expected_route;
        double expected_direction;
    };
    // The route travels as a signed four-bit number in the top bits of the record's flags, so it
    // spans -8 to 7. For example -2 is stored as 0xE and has to be sign-extended on reading, or it
    // would come out as 14.
    row const rows[] = {
        {false, 0, 1, 1, 1.0},
        {true, 0, 1, 1, 1.0},  // not in the driver's table
        {true, 3, 1, 3, 1.0},
        {true, -2, 1, -2, -1.0}, // driven from its end
        {true, 7, 1, 1, 1.0},  // no such route
        {true, -8, 1, 1, 1.0},
        {true, 3, 0, 3, -1.0}, // entered through a start point: a positive route turns the cursor
    };
    for (auto const &r : rows) {
        // A new vehicle for each row keeps the driver's speed table down to one record at most; a
        // route left from an earlier row could otherwise be found first.
        cursor_test::vehicle train{"train", r.driver};
        if (r.driver && r.choice != 0) {
            train.choose_route(cross, r.choice);
        }
        TTrackCursor cursor;
        cursor.Vehicle = train.get();
        cursor.SetTrack(cross, r.end);
        EXPECT_EQ(cursor.CrossRoute, r.expected_route) << "choice " << r.choice;
        EXPECT_EQ(cursor.Direction, r.expected_direction) << "choice " << r.choice;
        // Routes count from 1 and their sign only gives the sense of travel, so route -2 uses
        // Segments[1], the same segment as route 2.
        EXPECT_EQ(cursor.Segment, routes[std::abs(r.expected_route) - 1]) << "choice " << r.choice;
    }
}

TEST_F(cursor_test_base, a_three_arm_cross_has_no_routes_four_to_six)
{
    world.load("node -1 0 y track cross 1 1.435 0.15 25 20 0 flat unvis "
               "0 0 0 0 0 0 0 0 0 0 10 0 0 0 0 "
               "0 0 0.05 0 0 0 0 0 0 0 0 0 10 0 0 endtrack\n");
    auto *cross = world.track("y");
    // P2 lies only 0.05 from P0, so the two count as one arm. The check guards the setup: with
    // four arms the fallback below would not be tested.
    ASSERT_EQ(cross->SwitchExtension->CrossArms, 3);
    cursor_test::vehicle train{"train", true};
    // Route 5 fits the record but not this cross, so the cursor must fall back to route 1 rather
    // than pick up a segment that three arms do not have.
    train.choose_route(cross, 5);
    TTrackCursor cursor;
    cursor.Vehicle = train.get();
    cursor.SetTrack(cross, 1);
    EXPECT_EQ(cursor.CrossRoute, 1);
    EXPECT_EQ(cursor.Segment, cross->SwitchExtension->Segments[0]);
}

TEST_F(cursor_test_base, init_onto_a_cross_with_a_positive_route_turns_the_cursor)
{
    world.load(cross_text);
    cursor_test::vehicle train{"train"};
    train->AxleFront.Init(world.track("x"), train.get(), 1.0);
    // With no driver the cursor takes route 1. That route is positive, so the requested direction
    // 1.0 becomes -1.0, the same turn as for an entry through a start point.
    EXPECT_EQ(train->AxleFront.Direction, -1.0);
    EXPECT_EQ(train->AxleFront.EventFlags, 3);
}

TEST_F(cursor_test_base, running_off_an_open_end_turns_the_cursor_only_at_the_start)
{
    struct row {
        double move;
        double direction;
    };
    for (auto const &r : {row{60.0, 1.0}, row{-60.0, -1.0}}) {
        // This second world takes over the region and the process state from the fixture's world,
        // and clears them when the row ends. The fixture's world must therefore not be used in
        // this test.
        cursor_test::world local;
        local.load(line_of({{"t", ""}}, 100.0));
        local.bind();
        cursor_test::vehicle train{"train"};
        // Both cursors start at 50, so 60 forward overshoots the end by 10 and 60 backward
        // overshoots the start by 10.
        train.place(local.track("t"), 50.0, 0.0);
        auto &front = train->AxleFront;
        EXPECT_TRUE(front.Move(r.move, true)) << r.move;
        ASSERT_NE(front.Track, nullptr);
        EXPECT_EQ(front.Track->name, "auto_null") << r.move;
        EXPECT_EQ(front.Direction, r.direction) << r.move;
        EXPECT_EQ(front.Track->SpeedLimit(), 0.0);
        // Distance is 10 on either side because direction -1 flips the sign of the move: going
        // further backward past the start still counts upward on the added piece.
        EXPECT_NEAR(front.Distance, 10.0, 1e-9);
        EXPECT_EQ(train->Track, front.Track);
    }
}

TEST_F(cursor_test_base, a_cursor_without_a_track_reports_its_vehicle)
{
    // The capture has to exist before the calls below, since the message is written while they
    // run.
    test_support::log_capture log;
    cursor_test::vehicle train{"loco"};
    TTrackCursor cursor;
    cursor.Vehicle = train.get();
    EXPECT_EQ(cursor.SetTrack(nullptr, 1), nullptr);
    EXPECT_FALSE(cursor.Move(1.0, true));
    bool found = false;
    for (auto const &line : log.lines()) {
        found = found || line.find("loco at NULL track") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

TEST_F(cursor_test_base, a_distance_that_is_not_a_number_moves_nothing)
{
    world.load(line_of({{"t", ""}}, 100.0));
    world.bind();
    cursor_test::vehicle train{"train"};
    train.place(world.track("t"), 50.0, 10.0);
    auto const before = train->AxleFront.Position;
    // Two cases because they slip through different checks: not-a-number compares false with both
    // ends of the piece, while an infinite distance can never be used up by passing from piece to
    // piece.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(train->AxleFront.Move(bad, true));
        // Exact comparison is intended: a refused move must leave the stored position and distance
        // as they were, not recompute them.
        EXPECT_EQ(train->AxleFront.Position, before);
        EXPECT_EQ(train->AxleFront.Distance, 50.0);
    }
}

TEST_F(cursor_test_base, a_piece_that_refuses_vehicles_fails_the_move)
{
    world.load(line_of({{"a", ""}, {"b", ""}}, 100.0));
    world.bind();
    // Marked after bind, so "b" is already joined to "a" and the cursor does reach it; only the
    // registration of the vehicle is refused.
    world.track("b")->Subtype |= track_subtype::dead_end;
    cursor_test::vehicle train{"train"};
    train.place(world.track("a"), 95.0, 10.0);
    EXPECT_FALSE(train->AxleFront.Move(10.0, true));
    // A failed move is not rolled back. 95 + 10 passes the end at 100, so the cursor already
    // stands on "b" while the vehicle is registered on no track.
    EXPECT_EQ(train->Track, nullptr);
    EXPECT_EQ(train->AxleFront.Track, world.track("b"));
}

TEST_F(cursor_test_base, the_heading_turns_half_round_against_the_segment)
{
    world.load(track_node("t", "normal", {0, 0, 0}, {100, 0, 0}));
    world.bind();
    cursor_test::vehicle ahead{"ahead"};
    ahead.place(world.track("t"), 50.0, 10.0);
    double const heading = ahead->AxleFront.Angles.z;
    TTrackCursor reversed;
    reversed.Init(world.track("t"), ahead.get(), -1.0);
    // With direction -1 a negative move increases the distance, so -50 from the start ends at 50,
    // the same point where the other cursor stands.
    reversed.Move(-50.0, false);
    EXPECT_NEAR(reversed.Distance, 50.0, 1e-9);
    // Half a turn is added or taken away so that the result stays from 0 up to 2 pi: a heading of
    // 3/2 pi gives 1/2 pi, and 1/2 pi gives 3/2 pi.
    double const expected = heading >= std::numbers::pi ? heading - std::numbers::pi : heading + std::numbers::pi;
    EXPECT_NEAR(reversed.Angles.z, expected, 1e-12);
}

TEST_F(cursor_test_base, circuits_count_in_before_out_and_twice_when_listed_twice)
{
    // Registered so that the empty trace at the end means something: a launch by this name has an
    // event to find.
    world.add_event("c1:free");
    // The first piece joins c1 twice, through the "_@c1" suffix of its name and through its
    // "isolated" property. The suffix is cut off, so the piece is found as "a".
    world.load(track_node("a_@c1", "normal", {0, 0, 0}, {0, 0, 100}, "isolated c1") +
               track_node("b", "normal", {0, 0, 100}, {0, 0, 200}, "isolated c1"));
    world.bind();
    auto *circuit = TIsolated::FindOrCreate("c1");
    ASSERT_EQ(world.track("a")->Isolated.size(), 2u);
    cursor_test::vehicle train{"train"};
    train.place(world.track("a"), 95.0, 10.0);
    EXPECT_EQ(circuit->Counter, 4); // two points, each counted twice
    // The counter goes from 4 to 5 and then to 3. The rear only moves from 85 to 95 on "a" and
    // keeps its two counts, and the front adds one on "b".
    train->Move(10.0);              // front crosses to b: +1 there before -2 here
    EXPECT_EQ(circuit->Counter, 3);
    EXPECT_TRUE(world.take_trace().empty()); // never free on the way
}

} // namespace
