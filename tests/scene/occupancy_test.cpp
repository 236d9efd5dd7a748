// Track occupancy: vehicle lists and their reports, speed limits, friction and circuit names.
#include <gtest/gtest.h>

#include "cursor_support.h"
#include "physics/physics_types.h"

namespace {

using cursor_test::report;
using cursor_test::track_node;

// Checks what a track piece does as vehicles enter and leave it, and how it works out its speed
// limit, friction and circuit name. Each test loads a piece into the fixture world or builds a
// bare one, acts on it and reads the result from the piece, the vehicle or the world's recorded
// reports and events. Taking reports or events also empties the record, so each check sees only
// what happened since the one before.
class occupancy_test : public ::testing::Test {
protected:
    // Loads a straight 100 m piece along z; the properties are appended to its text.
    TTrack *load_piece(std::string const &name, std::string const &properties = "")
    {
        world.load(track_node(name, "normal", {0, 0, 0}, {0, 0, 100}, properties));
        return world.loader.tracks.back();
    }

    cursor_test::world world;
};

TEST_F(occupancy_test, a_broken_rail_reads_limit_zero_until_it_is_mended)
{
    auto *piece = load_piece("t1", "velocity 40");
    EXPECT_EQ(piece->SpeedLimit(), 40.0);
    // A plain piece has no second route: state 1 is refused with false and leaves the rail broken
    // until state 0 is set.
    EXPECT_FALSE(piece->SetSwitchState(1));
    EXPECT_EQ(piece->SpeedLimit(), 0.0);
    piece->SetSwitchState(0);
    EXPECT_EQ(piece->SpeedLimit(), 40.0);
}

TEST_F(occupancy_test, set_speed_limit_is_capped_by_the_switch_limit)
{
    struct row {
        float switch_velocity;
        int state;
        float limit;
        double expected;
    };
    // The lower limit wins, and a piece limit of -1 means none, so a switch velocity of 30 still
    // gives 30. A velocity of -30 holds for route 1 only, as its absolute value: min(60, 30) = 30
    // on route 1, but 60 on route 0.
    row const rows[] = {
        {30.f, 0, 60.f, 30.0},
        {30.f, 0, -1.f, 30.0},
        {-1.f, 0, 60.f, 60.0},
        {-30.f, 0, 60.f, 60.0},
        {-30.f, 1, 60.f, 30.0},
        {-30.f, 1, 30.f, 30.0},
        {-30.f, 0, -1.f, -1.0},
        // Between -2 and -1 this rule limits route 1, unlike the switch's own state rule.
        {-1.5f, 1, 60.f, 1.5},
        {-1.5f, 0, 60.f, 60.0},
    };
    TTrack piece(scene::node_header{});
    piece.SwitchExtension = std::make_shared<TSwitchExtension>(&piece, 2);
    // One piece serves all rows, so each result must follow from the limit passed in and not from
    // the VelocityLimit left by the row before.
    for (auto const &r : rows) {
        piece.SwitchExtension->SwitchVelocity = r.switch_velocity;
        piece.SwitchExtension->State = r.state;
        piece.SetSpeedLimit(r.limit);
        EXPECT_DOUBLE_EQ(piece.VelocityLimit, r.expected)
            << r.switch_velocity << " state " << r.state << " limit " << r.limit;
    }
    TTrack plain(scene::node_header{});
    // Without a switch extension there is nothing to cap, and -1 stays as it is.
    plain.SetSpeedLimit(-1.f);
    EXPECT_EQ(plain.VelocityLimit, -1.0);
}

TEST_F(occupancy_test, the_switch_state_and_the_speed_limit_rules_differ_at_minus_one_and_a_half)
{
    world.load("node -1 0 s2 track switch 1 1.435 0.15 25 20 0 flat unvis "
               "0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 "
               "0 0 0 0 0 0 10 0 0 -10 2 0 30 0 0 velocity -1.5 endtrack\n");
    auto *sw = world.track("s2");
    ASSERT_NE(sw, nullptr);
    // The state rule keeps -1.5 as it is on both routes ...
    sw->SetSwitchState(1);
    EXPECT_FLOAT_EQ(sw->VelocityLimit, -1.5);
    // ... while the speed-limit rule reads it as 1.5 on route 1 and no limit on route 0.
    sw->SetSpeedLimit(60.f);
    EXPECT_FLOAT_EQ(sw->VelocityLimit, 1.5);
    // Setting the state writes VelocityLimit anew, so the 1.5 from the call before is lost;
    // whichever of the two calls comes last decides.
    sw->SetSwitchState(0);
    EXPECT_FLOAT_EQ(sw->VelocityLimit, -1.5);
    sw->SetSpeedLimit(60.f);
    EXPECT_FLOAT_EQ(sw->VelocityLimit, 60.0);
}

TEST_F(occupancy_test, friction_takes_the_cell_values_and_stays_within_bounds)
{
    struct row {
        double factor;
        double offset;
        float expected;
    };
    // The result is the piece's own 0.15 times the factor plus the offset, held between 0 and 1:
    // 0.15 x 2 + 0.1 = 0.4, while 0.15 x 10 = 1.5 becomes 1 and -1.5 becomes 0.
    row const rows[] = {
        {2.0, 0.1, 0.4f},
        {10.0, 0.0, 1.0f},
        {-10.0, 0.0, 0.0f},
        {std::numeric_limits<double>::infinity(), 0.0, 0.15f}, // falls back to the piece's own
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.15f},
    };
    auto *piece = load_piece("t1");
    EXPECT_FLOAT_EQ(piece->Friction(), 0.15f);
    piece->FrictionCell = world.add_memcell("grip");
    for (auto const &r : rows) {
        // The cell is read afresh on each Friction() call, so new values count at once.
        piece->FrictionCell->value1 = r.factor;
        piece->FrictionCell->value2 = r.offset;
        EXPECT_FLOAT_EQ(piece->Friction(), r.expected) << r.factor << ", " << r.offset;
    }
}

TEST_F(occupancy_test, two_vehicles_give_one_occupied_and_one_free_report)
{
    global_settings().multiplayer = 1;
    auto *piece = load_piece("t1");
    cursor_test::vehicle first{"first"};
    cursor_test::vehicle second{"second"};
    EXPECT_TRUE(piece->AddVehicle(first.get()));
    EXPECT_TRUE(piece->AddVehicle(second.get()));
    EXPECT_EQ(first->Track, piece);
    // Only the first vehicle changes the piece from free to occupied (8); the second adds no
    // report.
    EXPECT_EQ(world.take_reports(), (std::vector<report>{{"t1", 8}}));

    // Repeats the report for pieces that are occupied now, although nothing has changed.
    simulation::track_registry.report_occupied();
    EXPECT_EQ(world.take_reports(), (std::vector<report>{{"t1", 8}}));

    EXPECT_TRUE(piece->RemoveVehicle(first.get()));
    // One vehicle is still on the piece, so it is not yet free.
    EXPECT_TRUE(world.take_reports().empty());
    EXPECT_TRUE(piece->RemoveVehicle(second.get()));
    // The vehicle has already gone: the call returns false and sends no second free report (9).
    EXPECT_FALSE(piece->RemoveVehicle(second.get()));
    EXPECT_EQ(world.take_reports(), (std::vector<report>{{"t1", 9}}));
}

TEST_F(occupancy_test, an_unnamed_piece_is_never_reported)
{
    global_settings().multiplayer = 1;
    // The name "none" stands for no name, which leaves nothing to report under.
    auto *piece = load_piece("none");
    cursor_test::vehicle train{"train"};
    piece->AddVehicle(train.get());
    simulation::track_registry.report_occupied();
    piece->RemoveVehicle(train.get());
    EXPECT_TRUE(world.take_reports().empty());
}

TEST_F(occupancy_test, vehicles_leave_from_either_end_or_the_middle)
{
    auto *piece = load_piece("t1");
    cursor_test::vehicle a{"a"}, b{"b"}, c{"c"}, d{"d"};
    for (auto *v : {a.get(), b.get(), c.get()}) {
        piece->AddVehicle(v);
    }
    // A vehicle that was never added gives false and leaves the list alone.
    EXPECT_FALSE(piece->RemoveVehicle(d.get()));
    EXPECT_TRUE(piece->RemoveVehicle(b.get()));
    EXPECT_TRUE(piece->RemoveVehicle(c.get()));
    EXPECT_TRUE(piece->HasVehicle(a.get()));
    EXPECT_FALSE(piece->HasVehicle(b.get()));
    EXPECT_EQ(piece->VehicleList.size(), 1u);
}

TEST_F(occupancy_test, a_dead_end_refuses_the_vehicle_and_says_so)
{
    auto *piece = load_piece("t1");
    piece->Subtype |= track_subtype::dead_end;
    cursor_test::vehicle train{"train"};
    // Set beforehand so that the null below proves the refusal clears the link.
    train->Track = piece;
    EXPECT_FALSE(piece->AddVehicle(train.get()));
    EXPECT_EQ(train->Track, nullptr);
    EXPECT_TRUE(piece->VehicleList.empty());
}

TEST_F(occupancy_test, vehicles_with_current_collectors_get_the_overhead_value)
{
    auto *piece = load_piece("t1", "overhead 0");
    cursor_test::vehicle train{"train", true};
    train->DriverMaskBit = 4;
    // The driver's bit 4 starts in the second mask. Entering a piece with "overhead 0" moves it to
    // the first, but only for a vehicle that draws current.
    train->Driver->VehicleMasks = {0u, 4u};
    piece->AddVehicle(train.get());
    EXPECT_EQ(train->Driver->VehicleMasks, (std::array<std::uint32_t, 2>{0u, 4u})); // no collectors

    train->Physics->EnginePowerSource.SourceType = power_source_kind::current_collector;
    piece->AddVehicle(train.get());
    EXPECT_EQ(train->Driver->VehicleMasks, (std::array<std::uint32_t, 2>{4u, 0u}));
}

TEST_F(occupancy_test, lingering_events_are_those_at_or_below_the_limit)
{
    auto *piece = load_piece("t1", "event1 stay event1 once");
    world.add_event("stay", -1.0);
    world.add_event("once", 0.0);
    piece->BindEvents();
    cursor_test::vehicle train{"train"};
    // With a limit of -1 the event of delay -1 is raised and the one of delay 0 is left out.
    piece->RaiseLingeringEvents(piece->Event1, train.get(), -1.0);
    EXPECT_EQ(world.take_trace(), (std::vector<std::string>{"stay/train"}));
    // The plain call has no limit and raises both events, in the order they were listed.
    piece->RaiseEvents(piece->Event1, train.get());
    EXPECT_EQ(world.take_trace(), (std::vector<std::string>{"stay/train", "once/train"}));
}

TEST_F(occupancy_test, the_circuit_name_is_the_first_circuit_without_busy_and_free_events)
{
    // Having a busy event rules out c1, so the first circuit left is c2.
    world.add_event("c1:busy");
    auto *piece = load_piece("t1", "isolated c1 isolated c2 isolated c3");
    // Links circuits to their events; the name lookup depends on it to tell c1 from c2.
    TIsolated::BindAll();
    EXPECT_EQ(piece->IsolatedCircuitName(), "c2");
    // A piece in no circuit gives an empty name.
    TTrack bare(scene::node_header{});
    EXPECT_EQ(bare.IsolatedCircuitName(), "");
}

} // namespace
