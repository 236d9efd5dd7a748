// The door commands: sides seen from the active cab, closing with the warning, toggles, permits and their timers, all doors.
#include <string>

#include <gtest/gtest.h>

#include "cab/cab_handler_patterns.h"
#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using door_handlers = cab_test::cab_fixture;
using cab_test::click;
using cab_test::send;
namespace missing = cab_handlers::missing;

// The control car of the unit with its door supply on, so the door commands reach the doors.
// The automatic driver the fixture creates locks the doors at its consist check; a person's cab
// starts here from unlocked doors.
TVehiclePhysics &unlocked_doors(TDynamicObject &head) {
    auto &mover = *head.Physics;
    mover.DoorLockOn = false;
    return mover;
}

// Adds the battery circuit to the unlocking. Tests that look at permits, steps or the lock do
// without it, because those flags change with no supply to the doors.
TVehiclePhysics &powered_doors(TDynamicObject &head) {
    auto &mover = unlocked_doors(head);
    mover.BatteryCircuitOn = true;
    return mover;
}

TEST_F(door_handlers, the_side_index_follows_the_active_cab) {
    struct row {
        int active_cab;
        int left;
        int right;
    };
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = powered_doors(*unit.head);
    fit(cab->door_left_sw);
    fit(cab->door_right_sw);

    // Door 1 is the left side and door 0 the right one as seen from cab 1, and also with no active
    // cab. From cab 2 the person faces the other way, so left becomes door 0.
    for (auto const &[active_cab, left, right] : {row{0, 1, 0}, row{1, 1, 0}, row{2, 0, 1}}) {
        cab->active_cab = active_cab;
        // An open request stays set in the door record, so it is wiped before each command.
        // Otherwise the check for the opposite side would see the previous one.
        mover.Doors = {};
        send(*cab, commands::dooropenleft);
        EXPECT_TRUE(mover.Doors[left].RemoteOpen) << active_cab;
        EXPECT_FALSE(mover.Doors[1 - left].RemoteOpen) << active_cab;
        mover.Doors = {};
        send(*cab, commands::dooropenright);
        EXPECT_TRUE(mover.Doors[right].RemoteOpen) << active_cab;
        EXPECT_FALSE(mover.Doors[1 - right].RemoteOpen) << active_cab;
    }
}

TEST_F(door_handlers, opening_needs_a_switch_and_the_drivers_door_control) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = powered_doors(*unit.head);

    // With no switch fitted at all the command has nothing to act through and leaves the door
    // alone, even though it is powered and unlocked.
    send(*cab, commands::dooropenleft); // neither "doorlefton_sw:" nor "door_left_sw:"
    EXPECT_FALSE(mover.Doors[1].RemoteOpen);

    fit(cab->doorlefton_sw, 2);
    fit(cab->door_left_sw);
    mover.OpenCtrl = 0; // the passengers open them
    send(*cab, commands::dooropenleft);
    EXPECT_FALSE(mover.Doors[1].RemoteOpen);
    // Under passenger control the switch does not move either, so the cab shows no opening that
    // did not happen.
    EXPECT_FLOAT_EQ(cab->doorlefton_sw.GetDesiredValue(), 0.f);

    mover.OpenCtrl = 4;
    send(*cab, commands::dooropenleft);
    EXPECT_TRUE(mover.Doors[1].RemoteOpen);
    // With both switches fitted, the separate on switch takes the command and the side switch
    // stays where it is.
    EXPECT_FLOAT_EQ(cab->doorlefton_sw.GetDesiredValue(), 1.f); // the on switch, not the side switch
    EXPECT_FLOAT_EQ(cab->door_left_sw.GetDesiredValue(), 0.f);
    send(*cab, commands::dooropenleft, command_action::release);
    // The switch was fitted as type 2, which springs back on release. The open request is not tied
    // to that return.
    EXPECT_FLOAT_EQ(cab->doorlefton_sw.GetDesiredValue(), 0.f);
}

TEST_F(door_handlers, the_closure_warning_sounds_while_held_and_the_release_closes) {
    auto const unit = two_car_unit("head", "motor", "1", "doors_head");
    auto cab = person_cab(unit.head);
    auto &mover = powered_doors(*unit.head);
    // The rest of the test makes sense only for a vehicle with the automatic warning, which the
    // "doors_head" type brings along. The assertion stops the test if that definition changes.
    ASSERT_TRUE(mover.DoorClosureWarningAuto);
    fit(cab->doorleftoff_sw, 2);

    send(*cab, commands::doorcloseleft);
    EXPECT_TRUE(mover.DepartureSignalOn);
    // Pressing just sounds the signal. Closing at once would take away the warning time that the
    // held button is meant to give.
    EXPECT_FALSE(mover.Doors[1].RemoteClose);
    EXPECT_FLOAT_EQ(cab->doorleftoff_sw.GetDesiredValue(), 1.f);

    send(*cab, commands::doorcloseleft, command_action::release);
    EXPECT_FALSE(mover.DepartureSignalOn);
    // Releasing ends the signal and closes the left side, door 1, with door 0 left out.
    EXPECT_TRUE(mover.Doors[1].RemoteClose);
    EXPECT_FALSE(mover.Doors[0].RemoteClose);
    EXPECT_FLOAT_EQ(cab->doorleftoff_sw.GetDesiredValue(), 0.f);
}

TEST_F(door_handlers, the_toggle_opens_and_closes_unless_only_all_doors_close) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = powered_doors(*unit.head);
    fit(cab->door_left_sw);

    click(*cab, commands::doortoggleleft);
    EXPECT_TRUE(mover.Doors[1].RemoteOpen);
    // This switch stays over after the click, and its position decides what the next toggle does:
    // at 1 it closes, at 0 it opens.
    EXPECT_FLOAT_EQ(cab->door_left_sw.GetDesiredValue(), 1.f);
    click(*cab, commands::doortoggleleft);
    EXPECT_TRUE(mover.Doors[1].RemoteClose);
    EXPECT_FLOAT_EQ(cab->door_left_sw.GetDesiredValue(), 0.f);

    // "dooralloff_sw:" without "doorleftoff_sw:": the open side stays open
    fit(cab->dooralloff_sw);
    // The switch is put in its open position by hand and the door record is wiped, so a close
    // request found below could come from nothing but this click.
    cab->door_left_sw.PutValue(1.f);
    mover.Doors = {};
    click(*cab, commands::doortoggleleft);
    EXPECT_FALSE(mover.Doors[1].RemoteClose);
    // The refused close also leaves the switch at 1, still in step with the open doors.
    EXPECT_FLOAT_EQ(cab->door_left_sw.GetDesiredValue(), 1.f);
}

TEST_F(door_handlers, permit_switches_by_type_and_side) {
    struct row {
        char const *name;
        command_id command;
        int type;
        bool push; // held only while pressed, with the door timer running
    };
    // The two sides treat type 3 differently: on the left it acts as a push button, on the right
    // it flips like a plain switch. Each row states the outcome through its push field.
    row const rows[] = {
        {"left push button", commands::doorpermitleft, 2, true},
        {"left push-toggle counts as a push button", commands::doorpermitleft, 3, true},
        {"right push-toggle flips", commands::doorpermitright, 3, false},
        {"right plain switch flips", commands::doorpermitright, 1, false},
    };
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = *unit.head->Physics;
    // The permit time is also the start value of the door timer, so a push button is expected to
    // set the timer to 2.
    mover.DoorOpenWithPermit = 2.f;

    for (auto const &r : rows) {
        bool const left = r.command == commands::doorpermitleft;
        auto &control = left ? cab->doorleftpermit_sw : cab->doorrightpermit_sw;
        int const side = left ? 1 : 0;
        fit(control, r.type);
        mover.Doors = {};
        // A value of -1 means that the timer is not running. Both are reset here, as the cab is
        // shared by all rows.
        cab->door_timers = {-1.f, -1.f};

        send(*cab, r.command);
        EXPECT_TRUE(mover.Doors[side].Permit) << r.name;
        EXPECT_FLOAT_EQ(control.GetDesiredValue(), 1.f) << r.name;
        EXPECT_FLOAT_EQ(cab->door_timers[side], r.push ? 2.f : -1.f) << r.name;
        // A repeat is sent before the release to show that holding neither flips a switch a second
        // time nor ends the press.
        send(*cab, r.command, command_action::repeat);
        send(*cab, r.command, command_action::release);
        EXPECT_FLOAT_EQ(control.GetDesiredValue(), r.push ? 0.f : 1.f) << r.name;
        // For a push button the release stops the timer, so letting go early cancels the delayed
        // opening. For a switch it was not started.
        EXPECT_FLOAT_EQ(cab->door_timers[side], -1.f) << r.name;
        send(*cab, r.command);
        // The second press tells the kinds apart: a push button grants the permit again, while a
        // switch goes back and withdraws it.
        EXPECT_EQ(mover.Doors[side].Permit, r.push) << r.name; // a switch takes the permit back
    }
}

TEST_F(door_handlers, a_held_permit_button_opens_its_side_once_the_permit_time_has_passed) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = powered_doors(*unit.head);
    mover.DoorOpenWithPermit = 1.f;
    fit(cab->doorleftpermit_sw, 2);

    send(*cab, commands::doorpermitleft);
    // Steps of 0.5 are exact in binary, so two of them make exactly the permit time of 1 with no
    // rounding. Opening takes more than that, which the third step supplies.
    cab->Update(0.5);
    cab->Update(0.5);
    EXPECT_FALSE(mover.Doors[1].RemoteOpen); // held exactly the permit time
    cab->Update(0.5);
    EXPECT_TRUE(mover.Doors[1].RemoteOpen);
    EXPECT_FALSE(mover.Doors[0].RemoteOpen);
    // The request is cleared while the button is still held. Two more updates, again a full permit
    // time, must not set it anew, so one press opens the doors once.
    mover.Doors[1].RemoteOpen = false;
    cab->Update(0.5);
    cab->Update(0.5);
    EXPECT_FALSE(mover.Doors[1].RemoteOpen); // once
}

TEST_F(door_handlers, a_permit_preset_list_takes_over_the_permits) {
    auto const unit = two_car_unit("head", "motor", "1", "doors_head");
    auto cab = person_cab(unit.head);
    auto &mover = *unit.head->Physics;
    ASSERT_EQ(mover.DoorPermitList.size(), 3u);
    ASSERT_EQ(mover.DoorPermitListDefault, 0);
    fit(cab->doorleftpermit_sw);
    fit(cab->doorpermitpreset_sw);

    // With a preset list the single permit button is without effect, and its switch stays put too.
    // The permits come from the chosen preset instead.
    send(*cab, commands::doorpermitleft);
    EXPECT_FALSE(mover.Doors[1].Permit);
    EXPECT_FLOAT_EQ(cab->doorleftpermit_sw.GetDesiredValue(), 0.f);

    send(*cab, commands::doorpermitpresetactivatenext); // preset 3: both sides
    EXPECT_EQ(mover.DoorPermitListDefault, 1);
    EXPECT_TRUE(mover.Doors[0].Permit);
    EXPECT_TRUE(mover.Doors[1].Permit);
    EXPECT_FLOAT_EQ(cab->doorpermitpreset_sw.GetDesiredValue(), 1.f);
    // Two steps back from index 1 show the lower bound: the first reaches 0 and the second stays
    // there, without wrapping round to the last of the three presets.
    send(*cab, commands::doorpermitpresetactivateprevious);
    send(*cab, commands::doorpermitpresetactivateprevious);
    EXPECT_EQ(mover.DoorPermitListDefault, 0);
    EXPECT_FLOAT_EQ(cab->doorpermitpreset_sw.GetDesiredValue(), 0.f);
}

TEST_F(door_handlers, all_doors_and_the_departure_signal_need_their_controls) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &mover = powered_doors(*unit.head);

    struct row {
        command_id command;
        std::string_view message;
    };
    // The doors are powered and unlocked, so the missing control is what stops each command, and
    // the log says which one it was.
    for (auto const &[command, message] : {row{commands::dooropenall, missing::open_all_doors},
                                           row{commands::doorcloseall, missing::close_all_doors},
                                           row{commands::departureannounce, missing::departure_signal},
                                           row{commands::doorlocktoggle, missing::door_lock}}) {
        log.clear();
        click(*cab, command);
        // The repeat after the click must not log again. Otherwise a held key would fill the log
        // with the same message.
        send(*cab, command, command_action::repeat);
        EXPECT_EQ(log.count(std::string(message)), 1u) << message;
    }
    // Checked after all four commands, so this covers each refusal: no door request, no signal and
    // no lock came through.
    EXPECT_FALSE(mover.Doors[0].RemoteOpen || mover.Doors[0].RemoteClose);
    EXPECT_FALSE(mover.DepartureSignalOn || mover.DoorLockOn);

    fit(cab->departure_signal_bt, 2);
    send(*cab, commands::departureannounce);
    EXPECT_TRUE(mover.DepartureSignalOn);
    EXPECT_FLOAT_EQ(cab->departure_signal_bt.GetDesiredValue(), 1.f);
    send(*cab, commands::departureannounce, command_action::release);
    EXPECT_FALSE(mover.DepartureSignalOn);

    fit(cab->doorallon_sw, 2);
    click(*cab, commands::dooropenall);
    EXPECT_TRUE(mover.Doors[0].RemoteOpen && mover.Doors[1].RemoteOpen);
    EXPECT_FLOAT_EQ(cab->doorallon_sw.GetDesiredValue(), 0.f);

    // a delayed switch closes on its release, and either end of it silences the departure signal
    fit(cab->dooralloff_sw, 6);
    // Set directly, since the release above has just ended the signal and the closing needs one to
    // silence.
    mover.DepartureSignalOn = true;
    send(*cab, commands::doorcloseall);
    EXPECT_FALSE(mover.DepartureSignalOn);
    // The press has silenced the signal and moved the switch, but the close request waits for the
    // release.
    EXPECT_FALSE(mover.Doors[0].RemoteClose || mover.Doors[1].RemoteClose);
    EXPECT_FLOAT_EQ(cab->dooralloff_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::doorcloseall, command_action::release);
    EXPECT_TRUE(mover.Doors[0].RemoteClose && mover.Doors[1].RemoteClose);
    EXPECT_FLOAT_EQ(cab->dooralloff_sw.GetDesiredValue(), 0.f);
}

TEST_F(door_handlers, steps_mode_lock_and_mirrors_flip_on_press) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    // The steps, mode, lock and mirrors are tried without the battery circuit. The lock starts
    // open, so one flip has to leave it on.
    auto &mover = unlocked_doors(*unit.head);
    fit(cab->doorstep_sw);
    fit(cab->door_signalling_sw);

    for (command_id const command : {commands::doorsteptoggle, commands::doormodetoggle,
                                     commands::doorlocktoggle, commands::mirrorstoggle}) {
        click(*cab, command);
        // A repeat that also flipped would bring the state back to where it began, and the checks
        // for true below would fail.
        send(*cab, command, command_action::repeat);
    }
    EXPECT_TRUE(mover.DoorStepOn);
    EXPECT_TRUE(mover.DoorMode);
    EXPECT_TRUE(mover.DoorLockOn);
    EXPECT_TRUE(mover.MirrorsHeld);
    EXPECT_FLOAT_EQ(cab->doorstep_sw.GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->door_signalling_sw.GetDesiredValue(), 1.f);

    // a delayed step switch moves the steps on its release
    fit(cab->doorstep_sw, 6);
    send(*cab, commands::doorsteptoggle);
    // Still on from before: the press moves the switch alone.
    EXPECT_TRUE(mover.DoorStepOn);
    EXPECT_FLOAT_EQ(cab->doorstep_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::doorsteptoggle, command_action::release);
    EXPECT_FALSE(mover.DoorStepOn);
    EXPECT_FLOAT_EQ(cab->doorstep_sw.GetDesiredValue(), 0.f);
}

} // namespace
