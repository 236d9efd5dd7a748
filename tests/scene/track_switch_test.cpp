// Switch states and blades, crosses and their route tables, turntables, and the pieces made at open ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/timer.h"
#include "tests/scene/track_support.h"
#include "tests/scene/queue_trace.h"
#include "tests/support/log_capture.h"

namespace {

using track_test::straight;
using track_test::track_node;

// Both routes start at the origin: route 0 runs straight to (0, 0, 30), route 1 bends to (3, 0,
// 30) with radius 300. Properties go after the last number, where the reader expects them.
std::string switch_node(std::string const &name, std::string const &properties = "")
{
    return track_node(name, "switch 0 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 "
                            "0 0 0 0 0 0 10 0 0 -10 3 0 30 0 300 " +
                                properties);
}

// Arms P0 (0, 0, 0) - P1 (0, 0, 40) and P2 - P3 (20, 0, 20), P2 at (-20, 0, 20) or next to P0.
std::string cross_node(std::string const &name, std::string const &p2)
{
    // p2 is spliced in as the start of the second path, so it must hold exactly three numbers or
    // the ones after it shift.
    return track_node(name, "cross 0 7 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 40 0 0 " + p2 +
                                " 0 0 0 0 0 0 0 20 0 20 0 0");
}

// The world member is built before SetUp and destroyed after TearDown, so the queue mark is set on
// an already reset world.
class track_switch : public ::testing::Test {
protected:
    // This runs even when an ASSERT ended the test early, so a fixed frame time does not leak into
    // the next test.
    void TearDown() override { timer_set_delta_override(-1.0); }
    void SetUp() override { scene_test::mark_queue_trace(); }
    std::vector<std::string> trace() { return scene_test::take_queue_trace(false); }

    track_test::world world;
};

TEST_F(track_switch, state_bit_picks_the_route_and_its_limit)
{
    // A negative velocity limits only route 1 and leaves route 0 at -1; a positive one holds on
    // both routes.
    world.load(switch_node("m", "velocity -40") + switch_node("p", "velocity 40"));
    auto &minus = *world.track("m");
    auto &plus = *world.track("p");
    struct row {
        int state;
        int route;
        double minus_limit;
        double plus_limit;
    };
    // Only the lowest bit counts, so 3 acts as 1 and 2 as 0. The order makes each step change the
    // route, so no row can pass on what the previous one left behind.
    for (auto const &r : {row{3, 1, 40.0, 40.0}, row{2, 0, -1.0, 40.0}, row{1, 1, 40.0, 40.0}, row{0, 0, -1.0, 40.0}}) {
        SCOPED_TRACE(r.state);
        EXPECT_TRUE(minus.SetSwitchState(r.state));
        plus.SetSwitchState(r.state);
        EXPECT_EQ(minus.SwitchExtension->State, r.route);
        // Segment is the chosen route's own object, not a copy, hence the pointer comparison.
        EXPECT_EQ(minus.Segment, minus.SwitchExtension->Segments[r.route]);
        EXPECT_EQ(minus.Radius, r.route == 1 ? 300.0 : 0.0);
        EXPECT_EQ(minus.VelocityLimit, r.minus_limit);
        EXPECT_EQ(plus.VelocityLimit, r.plus_limit);
    }
}

TEST_F(track_switch, side_flag_follows_the_bend)
{
    // The two switches differ only in the end of the second path, x 3 against x -3.
    world.load(switch_node("right") +
               track_node("left", "switch 0 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 "
                                  "0 0 0 0 0 0 10 0 0 -10 -3 0 30 0 300"));
    EXPECT_FALSE(world.track("right")->SwitchExtension->SideFlag);
    EXPECT_TRUE(world.track("left")->SwitchExtension->SideFlag);
}

TEST_F(track_switch, forcing_raises_the_event_of_a_new_route_only)
{
    // The names follow the track's name, and the events are in the registry before bind() runs.
    world.add_event("s:forced+");
    world.add_event("s:forced-");
    world.load(switch_node("s"));
    world.bind();
    auto &piece = *world.track("s");
    // The switch already stands on route 0: the call succeeds, but nothing is queued.
    EXPECT_TRUE(piece.ForceRoute(0, nullptr));
    EXPECT_TRUE(trace().empty());
    piece.ForceRoute(1, nullptr);
    EXPECT_EQ(piece.SwitchExtension->State, 1);
    piece.ForceRoute(1, nullptr);
    piece.ForceRoute(0, nullptr);
    // "forced-" comes from moving to route 1 and "forced+" from moving back to 0; the repeated
    // call for route 1 adds no third entry.
    EXPECT_EQ(trace(), (std::vector<std::string>{"s:forced-", "s:forced+"}));
}

TEST_F(track_switch, plain_rail_breaks_and_other_plain_pieces_refuse)
{
    test_support::log_capture log;
    world.load(straight("a", "0 0 0", "0 0 50", "velocity 40") + straight("r", "10 0 0", "10 0 50", "", "road"));
    auto &rail = *world.track("a");
    // The call returns false, yet it sets damage bit 128, which holds the speed limit at 0. State
    // 0 also returns false but lifts the block and brings the 40 back.
    EXPECT_FALSE(rail.SetSwitchState(1));
    EXPECT_EQ(rail.DamageFlags & 128, 128);
    EXPECT_EQ(rail.SpeedLimit(), 0.0);
    EXPECT_FALSE(rail.SetSwitchState(0));
    EXPECT_EQ(rail.SpeedLimit(), 40.0);
    // Checked before the road is tried, because the road does log its refusal.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(world.track("r")->SetSwitchState(1));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Cannot switch normal track"});
}

TEST_F(track_switch, blades_move_frame_by_frame_in_a_drawn_cell)
{
    world.load(switch_node("s"));
    auto &piece = *world.track("s");
    auto &extension = *piece.SwitchExtension;
    auto *const cell = extension.OwnerCell;
    ASSERT_NE(cell, nullptr);
    // Marking the cell as drawn makes the change queue up for the frame updates; without it the
    // blades jump, as the next test shows.
    cell->geometry_created = true;
    timer_set_delta_override(0.1);

    ASSERT_EQ(extension.BladeOffset, -0.05f);
    piece.SetSwitchState(1);
    EXPECT_EQ(extension.BladeTarget, 0.15f);
    EXPECT_EQ(cell->pending_switches, &piece);
    EXPECT_EQ(piece.Segment, extension.Segments[1]); // vehicles follow at once

    std::uint32_t stamp = 1;
    // One frame of 0.1 s moves the blades 0.01, from -0.05 to -0.04. The stamp identifies the
    // frame, so a second call with the same stamp moves nothing.
    cell->update_switch_geometry(stamp);
    EXPECT_FLOAT_EQ(extension.BladeOffset, -0.04f);
    cell->update_switch_geometry(stamp); // the same frame again
    EXPECT_FLOAT_EQ(extension.BladeOffset, -0.04f);
    timer_set_delta_override(0.0);
    // The stamp is new here, so it is the zero frame time that keeps the blades still.
    cell->update_switch_geometry(++stamp); // paused
    EXPECT_FLOAT_EQ(extension.BladeOffset, -0.04f);

    timer_set_delta_override(0.1);
    // Starts at 1 for the step already made above. The bound of 100 ends the loop if the blades
    // never arrive.
    int frames = 1;
    while (cell->pending_switches != nullptr && frames < 100) {
        cell->update_switch_geometry(++stamp);
        ++frames;
        // After ten steps the offset is -0.05 + 10 * 0.01 = 0.05, half way.
        if (frames == 10) {
            EXPECT_FLOAT_EQ(extension.BladeA, 0.05f); // both blades on their way
            EXPECT_FLOAT_EQ(extension.BladeB, 0.05f);
        }
    }
    EXPECT_GE(frames, 20);
    // The way from -0.05 to 0.15 takes 20 steps of 0.01; rounding in the float sums may leave a
    // tiny rest for a 21st.
    EXPECT_LE(frames, 21);
    // Exact equality holds because the last step ends on the target itself, whatever the rounding
    // before it. The blade stops at 0.1 although the offset goes on to 0.15.
    EXPECT_EQ(extension.BladeOffset, 0.15f);
    EXPECT_FLOAT_EQ(extension.BladeA, 0.1f);
}

TEST_F(track_switch, blades_jump_in_an_undrawn_cell)
{
    world.load(switch_node("s"));
    auto &piece = *world.track("s");
    // The cell has not been drawn, so the offset goes straight to its end and the piece is not
    // queued.
    piece.SetSwitchState(1);
    EXPECT_EQ(piece.SwitchExtension->BladeOffset, 0.15f);
    EXPECT_EQ(piece.SwitchExtension->OwnerCell->pending_switches, nullptr);
    piece.SetSwitchState(0, 0.5f, 0.1f); // speed and over-travel kept for later changes
    // The ends lie past 0 and 0.1 by the over-travel: 0.1 + 0.05 = 0.15 with the default, and 0 -
    // 0.1 = -0.1 with the value given here.
    EXPECT_EQ(piece.SwitchExtension->BladeOffset, -0.1f);
    EXPECT_EQ(piece.SwitchExtension->BladeSpeed, 0.5f);
}

TEST_F(track_switch, chain_takes_each_piece_once)
{
    world.load(switch_node("a") + switch_node("b") + switch_node("c"));
    auto *a = world.track("a");
    auto *b = world.track("b");
    auto *c = world.track("c");
    TTrack::ChainPendingSwitch(a, b);
    TTrack::ChainPendingSwitch(a, c);
    // Adding b again behind c, or a behind itself, would close the list into a loop; both calls
    // must leave it as it is.
    TTrack::ChainPendingSwitch(a, b);
    TTrack::ChainPendingSwitch(a, a);
    EXPECT_EQ(a->SwitchExtension->PendingNext, b);
    EXPECT_EQ(b->SwitchExtension->PendingNext, c);
    EXPECT_EQ(c->SwitchExtension->PendingNext, nullptr);
}

TEST_F(track_switch, cross_arms_and_route_tables)
{
    // In "three", P2 lies about 7 cm from P0, so the two ends count as one arm.
    world.load(cross_node("four", "-20 0 20") + cross_node("three", "0.05 0 0.05"));
    auto &four = *world.track("four");
    auto &three = *world.track("three");
    EXPECT_EQ(four.SwitchExtension->CrossArms, 4);
    EXPECT_EQ(three.SwitchExtension->CrossArms, 3);
    // Route 1 runs P3 -> P2; route 4 P0 -> P2.
    EXPECT_EQ(four.SwitchExtension->Segments[1]->StartPoint, glm::dvec3(20, 0, 20));
    EXPECT_EQ(four.SwitchExtension->Segments[4]->EndPoint, glm::dvec3(-20, 0, 20));
    // A length of -1 marks a route that this cross does not have.
    EXPECT_EQ(three.SwitchExtension->Segments[3]->Length, -1.0); // never made

    struct slot_row {
        int route;
        int four_arms;
        int three_arms;
    };
    // These signed numbers are one higher than the index into Segments, so 0 can mean no route and
    // the sign can give the direction. Route 6 leaves by arm 1 and -6 by arm 3. Numbers outside 1
    // to 6 in size give -1.
    for (auto const &r : {slot_row{-6, 3, 3}, slot_row{-1, 0, 0}, slot_row{0, -1, -1}, slot_row{2, 3, 0},
                          slot_row{6, 1, 1}, slot_row{7, -1, -1}, slot_row{-8, -1, -1}}) {
        EXPECT_EQ(cross_exit_slots(4, r.route), r.four_arms) << r.route;
        EXPECT_EQ(cross_exit_slots(3, r.route), r.three_arms) << r.route;
    }

    struct route_row {
        int arm;
        int turn;
        int four_arms;
        int three_arms;
    };
    // On four arms, entering by arm 3 with turn 3 gives -2: Segments[1] driven backwards, from P2
    // to P3, so arm 3 is P2. An arm above 3 or a turn above 3 gives 0.
    for (auto const &r : {route_row{0, 1, 5, 1}, route_row{1, 2, -6, -1}, route_row{3, 3, -2, 1},
                          route_row{2, 2, -3, -3}, route_row{0, 4, 0, 0}, route_row{4, 1, 0, 0}}) {
        EXPECT_EQ(four.SelectCrossRoute(r.arm, r.turn), r.four_arms);
        EXPECT_EQ(three.SelectCrossRoute(r.arm, r.turn), r.three_arms);
    }
    four.SelectCrossRoute(0, 1);
    // The call returned 5, which is index 4, the route from P0 to P2.
    EXPECT_EQ(four.Segment, four.SwitchExtension->Segments[4]);
    four.ForceRoute(9, nullptr); // no such route: nothing changes
    EXPECT_EQ(four.Segment, four.SwitchExtension->Segments[4]);
    three.ForceRoute(4, nullptr);
    EXPECT_NE(three.Segment, three.SwitchExtension->Segments[4]);
}

TEST_F(track_switch, turntable_releases_and_rejoins_where_the_model_turned_it)
{
    world.add_event("tt:joined");
    world.add_event("tt:done");
    // The model shares the table's name, and model and events all exist before bind() looks for
    // them.
    auto *model = world.add_model("tt");
    world.load(straight("in", "0 0 -100", "0 0 0") +
               track_node("tt", "turn 0 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 20 0 0") +
               straight("out", "0 0 20", "0 0 120"));
    world.bind();
    auto &table = *world.track("tt");
    auto *in = world.track("in");
    auto *out = world.track("out");
    ASSERT_EQ(table.PreviousTrack, in);
    ASSERT_EQ(table.NextTrack, out);
    EXPECT_EQ(model->GetContainer()->CompletionTarget(), simulation::event_registry.find_event("tt:done"));

    // State 1 lets go on both sides: the table's links and the neighbours' links back to it are
    // cleared, and the limit drops to 0 so nothing drives over the gap.
    EXPECT_TRUE(table.SetSwitchState(1));
    EXPECT_EQ(table.PreviousTrack, nullptr);
    EXPECT_EQ(table.NextTrack, nullptr);
    EXPECT_EQ(in->NextTrack, nullptr);
    EXPECT_EQ(out->PreviousTrack, nullptr);
    EXPECT_EQ(table.SpeedLimit(), 0.0);

    // Half a turn about the table's middle at z 10 swaps its ends: the start goes from z 0 to 20,
    // the end from 20 to 0.
    model->GetContainer()->angle = 180.0;
    auto *const segment = table.Segment.get();
    EXPECT_TRUE(table.SetSwitchState(0));
    // The same object is refilled, so pointers to the segment taken earlier stay valid.
    EXPECT_EQ(table.Segment.get(), segment); // re-made in place
    EXPECT_NEAR(table.Segment->StartPoint.z, 20.0, 1e-9);
    EXPECT_NEAR(table.Segment->EndPoint.z, 0.0, 1e-9);
    // The turned start now meets the start of "out", connection 0, and the turned end meets the
    // end of "in", connection 1.
    EXPECT_EQ(table.PreviousTrack, out);
    EXPECT_EQ(table.PreviousConnection, 0);
    EXPECT_EQ(table.NextTrack, in);
    EXPECT_EQ(table.NextConnection, 1);
    EXPECT_EQ(in->NextTrack, &table);
    EXPECT_EQ(table.VelocityLimit, 6.0);
    // Only the joining queues an event here; "tt:done" was handed to the model's container as its
    // completion target instead.
    EXPECT_EQ(trace(), std::vector<std::string>{"tt:joined"});
}

TEST_F(track_switch, turntable_without_a_model_stays_apart)
{
    world.load(straight("in", "0 0 -100", "0 0 0") +
               track_node("tt", "table 0 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 20 0 0"));
    world.bind();
    // The ends touch at z 0, yet bind() does not link them, unlike in the test above, where a
    // model of the same name exists.
    EXPECT_EQ(world.track("tt")->PreviousTrack, nullptr);
    EXPECT_EQ(world.track("in")->NextTrack, nullptr);
    EXPECT_EQ(world.track("tt")->CategoryFlags, 0x02);
}

TEST_F(track_switch, rail_open_end_continues_on_a_broken_piece)
{
    world.load(straight("a", "0 0 0", "0 0 50"));
    auto &piece = *world.track("a");
    auto *const ahead = piece.CreateNullTrack(1);
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(simulation::track_registry.find("auto_null"), ahead);
    EXPECT_FALSE(ahead->visible);
    // The low bits keep the kind of track, 1 for rail, and 0x80 is added; the road version further
    // down gets 0x82.
    EXPECT_EQ(ahead->Subtype, 0x81);
    EXPECT_EQ(ahead->SpeedLimit(), 0.0);
    EXPECT_NEAR(ahead->Segment->Length, 450.0, 1e-2); // the far end is raised by its roll
    // The piece goes on from z 50 for 450 m; its location is then the middle of 50 and 500, which
    // is 275.
    EXPECT_NEAR(ahead->Segment->EndPoint.z, 500.0, 1e-9);
    EXPECT_NEAR(ahead->Segment->EndRoll, 70.0 * M_PI / 180.0, 1e-6);
    EXPECT_EQ(piece.NextTrack, ahead);
    // A connection number names the end of the neighbour that is met: 0 is the new piece's start,
    // and the 1 below is the old piece's end.
    EXPECT_EQ(piece.NextConnection, 0);
    EXPECT_EQ(ahead->PreviousTrack, &piece);
    EXPECT_EQ(ahead->PreviousConnection, 1);
    EXPECT_NEAR(ahead->location.z, 275.0, 1e-9);

    auto *const behind = piece.CreateNullTrack(0);
    EXPECT_EQ(simulation::track_registry.find("auto_null"), behind); // the name now finds the newer one
    EXPECT_NEAR(behind->Segment->EndPoint.z, -450.0, 1e-9);
    EXPECT_EQ(piece.PreviousTrack, behind);
    EXPECT_EQ(behind->PreviousConnection, 0);
    // The older piece is still registered, although its name now leads to the newer one.
    EXPECT_EQ(simulation::track_registry.size(), 3u);
}

TEST_F(track_switch, road_open_end_turns_round_over_two_pieces)
{
    world.load(straight("rd", "0 0 0", "0 0 50", "", "road"));
    auto &road = *world.track("rd");
    auto *const out = road.CreateNullTrack(1);
    auto *const back = world.track("rd:loopfinish");
    ASSERT_EQ(out, world.track("rd:loopstart"));
    ASSERT_NE(back, nullptr);
    // Both halves start at the road's end and finish 40 m further on, at z 90.
    for (auto *piece : {out, back}) {
        EXPECT_EQ(piece->Subtype, 0x82);
        EXPECT_EQ(piece->VelocityLimit, 20.0);
        EXPECT_EQ(piece->Segment->StartPoint, glm::dvec3(0, 0, 50));
        EXPECT_NEAR(piece->Segment->EndPoint.z, 90.0, 1e-9);
    }
    // Out along one, back over the other: they bend to opposite sides.
    EXPECT_LT(out->Segment->PointAt(0.75).x * back->Segment->PointAt(0.75).x, 0.0);
    EXPECT_EQ(road.NextTrack, out);
    // The two halves meet at their far ends, so a vehicle leaving "out" enters "back" at end 1,
    // drives it in reverse to z 50 and comes back onto the road through its end 1.
    EXPECT_EQ(out->NextTrack, back);
    EXPECT_EQ(out->NextConnection, 1);
    EXPECT_EQ(back->NextTrack, out);
    EXPECT_EQ(back->NextConnection, 1);
    EXPECT_EQ(back->PreviousTrack, &road);
    EXPECT_EQ(back->PreviousConnection, 1);
}

} // namespace
