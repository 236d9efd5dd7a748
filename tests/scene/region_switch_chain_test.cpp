// The cell's chain of moving switch geometry: queueing, one advance per frame stamp, leaving the chain.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/settings.h"
#include "core/timer.h"
#include "scene/track.h"
#include "scene/world_region.h"

namespace {

// A bare switch at z, two routes from a common start, not loaded from text.
std::unique_ptr<TTrack> bare_switch(std::string name, double z)
{
    scene::node_header header;
    header.name = std::move(name);
    header.type = "track";
    auto piece = std::make_unique<TTrack>(header);
    piece->Kind = track_kind::switchtrack;
    piece->CreateSegments();
    piece->SwitchExtension->Segments[0]->InitStraight({10, 0, z}, {10, 0, z + 30}, 10.0, 0, 0);
    piece->SwitchExtension->Segments[1]->InitStraight({10, 0, z}, {12, 0, z + 30}, 10.0, 0, 0);
    piece->Segment = piece->SwitchExtension->Segments[0];
    piece->location = {10, 0, z + 15};
    return piece;
}

class switch_chain : public ::testing::Test {
protected:
    scene::world_region region;
    std::unique_ptr<TTrack> first = bare_switch("w1", 10);
    std::unique_ptr<TTrack> second = bare_switch("w2", 60);
    scene::section_cell *cell = nullptr;

    void SetUp() override
    {
        global_settings() = sim_settings{};
        region.add_track(first.get());
        region.add_track(second.get());
        cell = first->SwitchExtension->OwnerCell;
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(second->SwitchExtension->OwnerCell, cell);
        timer_set_delta_override(0.1);
    }
    void TearDown() override { timer_set_delta_override(-1.0); }

    static void aim(TTrack &piece, float target) { piece.SwitchExtension->BladeTarget = target; }
    static float offset(TTrack const &piece) { return piece.SwitchExtension->BladeOffset; }
};

TEST_F(switch_chain, an_undrawn_cell_asks_the_caller_to_update_at_once)
{
    EXPECT_TRUE(cell->queue_switch_update(first.get()));
    EXPECT_EQ(cell->pending_switches, nullptr);

    // Thrown through the switch itself: the blades are set without animation.
    first->SetSwitchState(1);
    EXPECT_EQ(offset(*first), first->SwitchExtension->BladeTarget);
    EXPECT_NEAR(offset(*first), 0.15f, 1e-6);
    EXPECT_EQ(cell->pending_switches, nullptr);
}

TEST_F(switch_chain, a_drawn_cell_moves_the_blades_frame_by_frame_until_the_chain_is_empty)
{
    cell->geometry_created = true;
    first->SetSwitchState(1);
    EXPECT_EQ(cell->pending_switches, first.get());
    EXPECT_EQ(offset(*first), -0.05f);

    int calls = 0;
    for (std::uint32_t stamp = 1; cell->pending_switches != nullptr && stamp < 100; ++stamp) {
        cell->update_switch_geometry(stamp);
        ++calls;
    }
    // 0.2 of travel at 0.1 per second in steps of 0.1 s; the float sum may land just short.
    EXPECT_GE(calls, 20);
    EXPECT_LE(calls, 21);
    EXPECT_EQ(offset(*first), first->SwitchExtension->BladeTarget);
    EXPECT_NEAR(offset(*first), 0.15f, 1e-6);
    EXPECT_EQ(cell->pending_switches, nullptr);
}

TEST_F(switch_chain, one_advance_per_stamp_and_none_at_zero_delta)
{
    cell->geometry_created = true;
    aim(*first, 0.15f);
    EXPECT_FALSE(cell->queue_switch_update(first.get()));
    cell->update_switch_geometry(7);
    auto const after_one = offset(*first);
    EXPECT_NEAR(after_one, -0.04f, 1e-6);
    cell->update_switch_geometry(7); // the cell is drawn twice in one frame
    EXPECT_EQ(offset(*first), after_one);
    EXPECT_EQ(cell->switch_update_stamp, 7u);

    timer_set_delta_override(0.0); // paused
    cell->update_switch_geometry(8);
    EXPECT_EQ(offset(*first), after_one);
    EXPECT_EQ(cell->pending_switches, first.get());
}

TEST_F(switch_chain, chained_pieces_advance_together_and_are_listed_once)
{
    cell->geometry_created = true;
    aim(*first, 0.15f);
    aim(*second, 0.15f);
    cell->queue_switch_update(first.get());
    cell->queue_switch_update(second.get());
    cell->queue_switch_update(first.get());
    cell->queue_switch_update(second.get());
    EXPECT_EQ(cell->pending_switches, first.get());
    EXPECT_EQ(first->SwitchExtension->PendingNext, second.get());
    EXPECT_EQ(second->SwitchExtension->PendingNext, nullptr);

    cell->update_switch_geometry(1);
    EXPECT_EQ(offset(*first), offset(*second));
    EXPECT_NEAR(offset(*second), -0.04f, 1e-6);

    // The head finishes first: the rest of the chain stays queued behind nothing.
    first->SwitchExtension->BladeTarget = offset(*first);
    cell->update_switch_geometry(2);
    EXPECT_EQ(cell->pending_switches, second.get());
    EXPECT_NEAR(offset(*second), -0.03f, 1e-6);
}

} // namespace
