// The cab's step: held line-breaker switch, door timers, command dispatch and the follow-up of the cab end.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using cab_update = cab_test::cab_fixture;
using cab_dispatch = cab_test::cab_fixture;

using cab_test::place_on;
using cab_test::ready_to_close;
using cab_test::step;

// Follows the hold through its whole course: counting up to the limit, closing just beyond it,
// staying closed, and closing anew after the breaker opens under a switch that is still held.
TEST_F(cab_update, held_main_switch_closes_the_line_breaker_after_the_holding_time) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = ready_to_close(*loco);
    // The number of steps below rests on this value; if the fixture changes it, the test stops
    // here and not at a puzzling later check.
    ASSERT_DOUBLE_EQ(mover.MainInitTime, 2.0); // the fixture's holding time
    place_on(cab->main_sw, submodel(cab_model(), "main_sw"), 1.f);

    // Four steps of 0.5 s add up to exactly 2.0, as 0.5 has no rounding error in binary, so the
    // last pass tests the limit itself: equal is not enough. The loop variable hides the helper
    // step() inside the loop.
    for (int step = 0; step < 4; ++step) {
        cab->Update(0.5);
        EXPECT_FALSE(mover.LineBreakerClosed) << step; // held 2 s: not beyond the holding time yet
        EXPECT_EQ(cab->line_breaker_state, 0);
    }
    // The fifth step brings the hold to 2.5 s, beyond 2.0.
    cab->Update(0.5);
    EXPECT_TRUE(mover.LineBreakerClosed);
    EXPECT_EQ(cab->line_breaker_state, 1);
    cab->Update(0.5);
    EXPECT_EQ(cab->line_breaker_state, 1); // closed: held longer, nothing more happens

    // the breaker falls open: the cab's state follows, and the held switch closes it again at once
    mover.SetMainSwitch(false, 0);
    mover.IdleTime = 10.0; // past the interlock that the opening restarted
    // One step of 0.5 s would be too short for a new hold of 2 s, so closing here shows that the
    // time already held still counts after the breaker has opened.
    cab->Update(0.5);
    EXPECT_TRUE(mover.LineBreakerClosed);
    EXPECT_EQ(cab->line_breaker_state, 1);
}

// Goes through three ways to lose the hold: the off button pressed against the switch, the switch
// back in its middle, and a switch without a sub-model.
TEST_F(cab_update, released_or_opposed_switch_zeroes_the_hold) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = ready_to_close(*loco);
    place_on(cab->main_sw, submodel(cab_model(), "main_sw"), 1.f);
    cab->Update(0.5);
    EXPECT_FLOAT_EQ(cab->held_switch_timer, 0.5f);

    // The main switch stays at 1, so both controls are pressed at once and the off button has to
    // win.
    place_on(cab->main_off_bt, submodel(cab_model(), "main_off_bt"), 1.f);
    // Six steps make 3 s, enough to close the breaker had the hold gone on counting.
    step(*cab, 6, 0.5);
    EXPECT_FLOAT_EQ(cab->held_switch_timer, 0.f);
    EXPECT_FALSE(mover.LineBreakerClosed);

    // The off button goes back first, so that the middle position alone accounts for the zero
    // below; a counted step would leave 0.5.
    cab->main_off_bt.PutValue(0.f);
    cab->main_sw.PutValue(0.5f); // a spring-return switch back in its middle
    cab->Update(0.5);
    EXPECT_FLOAT_EQ(cab->held_switch_timer, 0.f);

    // a switch with no sub-model does not count as held
    cab->main_sw.Clear();
    cab->main_sw.PutValue(1.f);
    cab->Update(0.5);
    EXPECT_FLOAT_EQ(cab->held_switch_timer, 0.f);
}

TEST_F(cab_update, door_timer_fires_once_when_the_summed_steps_pass_it) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &door = loco->Physics->Doors[1];
    loco->Physics->BatteryCircuitOn = true;
    // The steps of 0.125 s are exact in binary: two give 0.25, below 0.3, and three give 0.375,
    // above it. Timer 1 belongs to Doors[1], and the door of the other side must stay untouched.
    cab->door_timers[1] = 0.3f;

    cab->Update(0.125);
    cab->Update(0.125);
    EXPECT_FALSE(door.RemoteOpen); // 0.25 s
    cab->Update(0.125);
    EXPECT_TRUE(door.RemoteOpen); // 0.375 s
    EXPECT_FALSE(loco->Physics->Doors[0].RemoteOpen);

    // Clearing the request by hand makes a second firing visible. The four steps that follow last
    // 0.5 s, longer than the first delay, so a timer that started over would show.
    door.RemoteOpen = false;
    step(*cab, 4, 0.125);
    EXPECT_FALSE(door.RemoteOpen);
}

TEST_F(cab_update, cab_end_follows_the_mover_and_only_an_ai_driver_rereads_it) {
    struct row {
        bool ai;
        bool definition_read;
    };
    for (auto const r : {row{true, true}, row{false, false}}) {
        auto *loco = vehicle(r.ai ? "ai" : "person", "cabloco", r.ai ? 200.0 : 600.0, "1");
        ASSERT_NE(loco->Driver, nullptr);
        loco->Driver->AIControlled = r.ai;
        // Uses bound_cab and not person_cab, which would take the AI off the driver and set the
        // active cab to match the mover beforehand.
        auto cab = bound_cab(loco);
        // Starts at the other end, so the 2 expected below can come from the update alone: an
        // occupied cab of -1 maps to index 2.
        cab->active_cab = 1;
        loco->Physics->OccupiedCab = -1;

        cab->Update(0.02);
        EXPECT_EQ(cab->active_cab, 2) << r.ai;
        // The enabled flag of end 2 serves as the sign that the definition was read again for that
        // end.
        EXPECT_EQ(cab->ends[2].enabled, r.definition_read) << r.ai;
        if (r.definition_read) {
            EXPECT_DOUBLE_EQ(cab->viewer_offset.z, -6.8); // "driver2pos:"
        }
    }
}

TEST_F(cab_update, the_alerter_blink_phase_counts_while_the_alerter_is_due_and_is_zero_otherwise) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &safety = loco->Physics->SafetySystem;
    safety.Powered = true;
    safety.IdleTime = safety.AwareDelay + 1.0;
    ASSERT_TRUE(safety.AlerterTimedOut());

    // 0.07 s steps: up past 0.15, then from -0.15 up again
    double const expected[] = {0.07, 0.14, -0.15, -0.08, -0.01, 0.06, 0.13, -0.15};
    // The phase drops to a fixed -0.15 and does not carry the excess over: 0.14 + 0.07 = 0.21
    // passes 0.15 and becomes -0.15. From there five steps lead through 0.13 to 0.20, which drops
    // again.
    for (double const phase : expected) {
        cab->Update(0.07);
        // A tolerance is needed because 0.07 has no exact binary form and the sums gather rounding
        // errors.
        EXPECT_NEAR(cab->alerter_blink_phase, phase, 1e-9);
    }
    safety.IdleTime = 0.0; // acknowledged
    cab->Update(0.07);
    EXPECT_EQ(cab->alerter_blink_phase, 0.0);
    for (double const value : cab->pressure_channels) {
        EXPECT_EQ(value, 0.0);
    }
}

// The permit stays on Doors[1] throughout; just the occupied cab changes, and with it the side on
// which the driver sees that door.
TEST_F(cab_update, door_permits_are_seen_from_the_occupied_cab) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.Doors[1].Permit = true; // the left side of cab 1
    loco->Driver->DoorPermitRequests = {false, true};
    mover.ReverserPos = -1;

    mover.OccupiedCab = 1;
    cab->Update(0.02);
    EXPECT_TRUE(cab->door_permit_left);
    EXPECT_FALSE(cab->door_permit_right);
    EXPECT_TRUE(cab->doors_permitted);
    EXPECT_TRUE(cab->door_requests[1]);
    EXPECT_TRUE(cab->reverser_backward);
    EXPECT_FALSE(cab->reverser_forward || cab->reverser_neutral);

    // From the opposite cab the same door lies on the right. The cab's fields take the new view in
    // Update, so the occupied cab is set before it.
    mover.OccupiedCab = -1;
    cab->Update(0.02);
    EXPECT_FALSE(cab->door_permit_left);
    EXPECT_TRUE(cab->door_permit_right);
}

// The handlers of a test table count their calls by action.
struct handler_record {
    int presses = 0;
    int releases = 0;
    int repeats = 0;
};
// Shared by the dispatch tests, since the handler returns nothing and has no other place for its
// counts. Each test resets it before dispatching, or counts of an earlier test would leak in.
handler_record record;

// Any action other than press and release counts as a repeat.
void counting_handler(TDriverCab &, command_packet const &packet) {
    switch (packet.action) {
    case command_action::press: ++record.presses; break;
    case command_action::release: ++record.releases; break;
    default: ++record.repeats; break;
    }
}

TEST_F(cab_dispatch, presses_are_logged_and_every_action_reaches_the_handler) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    command_id const increase = find_command_id("mastercontrollerincrease");
    // A negative id cast to std::size_t would index far outside the table, so the test stops here
    // if the name is unknown.
    ASSERT_GE(increase, 0);
    TDriverCab::handler_table handlers{};
    handlers[static_cast<std::size_t>(increase)] = counting_handler;
    // The kind of recipient and the cab's network id are joined in one value, which addresses the
    // commands to this cab.
    command_recipient const recipient = recipient_kind::vehicle | cab->NetworkId();
    auto &bus = global_command_bus();
    record = {};

    command_packet packet;
    packet.command = increase;
    for (int const action : {command_action::press, command_action::repeat, command_action::release}) {
        packet.action = action;
        bus.push_one(packet, recipient);
    }
    cab->DispatchCommands(handlers);

    EXPECT_EQ(record.presses, 1);
    EXPECT_EQ(record.repeats, 1);
    EXPECT_EQ(record.releases, 1);
    std::string const line = loco->Physics->Name + " received command: [mastercontrollerincrease]";
    EXPECT_EQ(log.count(line), 1u);
    // Counting by the prefix as well shows that the repeat and the release wrote no such line,
    // under whatever command name.
    EXPECT_EQ(log.count_starting(loco->Physics->Name + " received command: ["), 1u);
}

TEST_F(cab_dispatch, commands_without_a_handler_are_consumed_silently) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    command_recipient const recipient = recipient_kind::vehicle | cab->NetworkId();
    auto &bus = global_command_bus();
    TDriverCab::handler_table handlers{};
    // The table has one handler for a command that is not sent, so a packet routed to the wrong
    // entry would show up in the record.
    handlers[static_cast<std::size_t>(find_command_id("mastercontrollerincrease"))] = counting_handler;
    record = {};

    command_packet packet;
    packet.command = 143; // "occupiedcarcouplingdisconnectback": the cab has no handler for it
    bus.push_one(packet, recipient);
    packet.command = find_command_id("batterytoggle");
    ASSERT_GE(packet.command, 0);
    bus.push_one(packet, recipient);
    cab->DispatchCommands(handlers);

    EXPECT_EQ(record.presses, 0);
    EXPECT_EQ(log.count_starting(loco->Physics->Name + " received command: ["), 0u);
    command_packet left;
    // Nothing is left to poll: commands without a handler are taken off the bus too, and do not
    // wait for the next dispatch.
    EXPECT_FALSE(bus.poll(left, recipient));
}

} // namespace
