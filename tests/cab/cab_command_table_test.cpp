// The command table and the conventions all handlers share: coverage, ignored ids, repeats, family indexes, missing controls, held controls.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cab/cab_handler_families.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/induction_drive_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"
#include "cab_state_snapshot.h"

namespace {

// Tells which command ids must have a handler; an id in a gap, such as 127 to 137 or 143, must
// have a null entry in the table. The ranges hold 127 + 5 + 175 + 3 = 310 ids, the total the table
// test expects, so adding or renumbering a command means changing both.
bool served(command_id id) {
    return (id >= 0 && id <= 126) || (id >= 138 && id <= 142) || (id >= 144 && id <= 318) || (id >= 326 && id <= 328);
}

TEST(command_table, every_vehicle_command_but_one_has_a_handler) {
    auto const &table = TDriverCab::CommandHandlers();
    std::set<TDriverCab::command_handler> distinct;
    int entries = 0;
    for (command_id id = 0; id < command_count; ++id) {
        auto const handler = table[static_cast<std::size_t>(id)];
        // Compares in both directions: a missing handler fails, and so does a handler on an id
        // that should have none.
        EXPECT_EQ(handler != nullptr, served(id)) << id << " " << command_catalog()[static_cast<std::size_t>(id)].name;
        if (handler != nullptr) {
            ++entries;
            distinct.insert(handler);
        }
    }
    EXPECT_EQ(entries, 310);
    // The 53 fewer handlers than entries come from the numbered families, each served by one
    // function: 9 saved by ten generic toggles, 9 by ten speed buttons, 2 by three relay resets
    // and 33 by three groups of twelve inverter commands.
    EXPECT_EQ(distinct.size(), 257u);

    // no command is claimed by two families
    std::size_t listed = 0;
    for (auto const family : {traction_handlers(), brake_handlers(), power_handlers(), light_handlers(),
                              door_handlers(), pantograph_handlers(), inverter_handlers(), safety_radio_handlers(),
                              consist_handlers()}) {
        listed += family.size();
    }
    // A command listed by two families still has one table entry but is counted twice here, so the
    // sum would rise above the number of entries.
    EXPECT_EQ(listed, 310u);
}

// Handlers are reached by id while commands are sent by name, so the constants must agree with the
// catalogue. Several of them are the first id of a numbered family, where a shift by one would
// move the whole family's numbering.
TEST(command_table, the_named_ids_are_the_catalogues) {
    struct row {
        command_id id;
        std::string_view name;
    };
    for (auto const &r : std::vector<row>{{commands::aidriverenable, "aidriverenable"},
                                          {commands::universalrelayreset1, "universalrelayreset1"},
                                          {commands::occupiedcarcouplingdisconnectback,
                                           "occupiedcarcouplingdisconnectback"},
                                          {commands::generictoggle0, "generictoggle0"},
                                          {commands::speedcontrolbutton0, "speedcontrolbutton0"},
                                          {commands::inverterenable1, "inverterenable1"},
                                          {commands::inverterdisable1, "inverterdisable1"},
                                          {commands::invertertoggle1, "invertertoggle1"},
                                          {commands::invertertoggle12, "invertertoggle12"}}) {
        EXPECT_EQ(find_command_id(r.name), r.id) << r.name;
    }
}

TEST(command_table, one_handler_serves_each_numbered_family) {
    auto const &table = TDriverCab::CommandHandlers();
    // Compares the rest of a family with its first entry, so the family's ids must follow one
    // another without a gap. For twelve inverter commands it checks first + 1 to first + 11.
    auto const same = [&](command_id first, int count) {
        for (int n = 1; n < count; ++n) {
            EXPECT_EQ(table[static_cast<std::size_t>(first + n)], table[static_cast<std::size_t>(first)])
                << command_catalog()[static_cast<std::size_t>(first + n)].name;
        }
    };
    same(commands::generictoggle0, 10);
    same(commands::speedcontrolbutton0, 10);
    same(commands::universalrelayreset1, 3);
    same(commands::inverterenable1, 12);
    same(commands::inverterdisable1, 12);
    same(commands::invertertoggle1, 12);
}

// Adds a snapshot of the cab and its vehicle's physics, taken before and after a command to show
// that nothing changed. It notices only what the snapshot records, so a test of "no change" is as
// strong as that list.
class command_conventions : public cab_test::driven_loco_fixture {
protected:
    cab_test::state_snapshot state() const { return cab_test::snapshot(*cab, *mover); }
};

TEST_F(command_conventions, the_uncoupling_at_the_rear_of_the_occupied_vehicle_is_ignored) {
    auto const before = state();
    command_packet packet;
    packet.command = commands::occupiedcarcouplingdisconnectback;
    send(packet);
    EXPECT_EQ(state(), before);
    // The log line for a received command starts with the vehicle's name, and an ignored id must
    // not produce one.
    EXPECT_EQ(log.count_starting(mover->Name + " received command: ["), 0u);
    command_packet left;
    // Ignoring the command must still take it off the bus; a packet left queued would come up
    // again at the next dispatch.
    EXPECT_FALSE(global_command_bus().poll(left, recipient_kind::vehicle | cab->NetworkId()));
}

TEST_F(command_conventions, a_repeated_toggle_changes_nothing) {
    ASSERT_TRUE(cab->LoadCabDefinition(1, "table_nocontrols.mmd"));
    // With the battery and its circuit on, a toggle that wrongly reacts to a repeat cannot go
    // unnoticed for want of power.
    mover->Battery = true;
    mover->BatteryCircuitOn = true;
    std::vector<std::string> toggles;
    for (auto const &info : command_catalog()) {
        // The list comes from the catalogue by name, so a new vehicle command with "toggle" in its
        // name is covered without an edit here.
        if (info.kind == recipient_kind::vehicle && info.name.find("toggle") != std::string_view::npos) {
            toggles.emplace_back(info.name);
        }
    }
    // Guards the loop below, which would pass without checking anything if the search found no
    // names.
    ASSERT_GT(toggles.size(), 40u);
    for (auto const &name : toggles) {
        SCOPED_TRACE(name);
        // Taken afresh for each toggle, so one that does change something fails alone and does not
        // spoil the comparisons after it.
        auto const before = state();
        send(name, command_action::repeat);
        EXPECT_EQ(state(), before);
    }
    // the same state is not blind to a toggle: a press switches the battery off
    send("batterytoggle", command_action::press);
    EXPECT_FALSE(mover->Battery);
}

TEST_F(command_conventions, generic_toggles_share_a_handler_that_acts_on_their_own_switch) {
    auto *model = cab_model();
    // The switches and the model parts are numbered differently: switch 7 sits on universal0 and
    // switch 0 on universal1. The handler has to choose the switch from the command's number, not
    // from the part's name.
    cab_test::place_on(cab->universal[7], submodel(model, "universal0"));
    cab->universal[7].InteractionType = 2; // spring-return
    cab_test::place_on(cab->universal[0], submodel(model, "universal1"));

    send("generictoggle7", command_action::press);
    EXPECT_FLOAT_EQ(cab->universal[7].GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->universal[0].GetDesiredValue(), 0.f);
    send("generictoggle7", command_action::release);
    EXPECT_FLOAT_EQ(cab->universal[7].GetDesiredValue(), 0.f);

    press_and_release("generictoggle0");
    // This switch was not made spring-return, so it stays at 1 after the release, where switch 7
    // went back to 0.
    EXPECT_FLOAT_EQ(cab->universal[0].GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->universal[7].GetDesiredValue(), 0.f);
}

TEST_F(command_conventions, numbered_commands_count_from_their_familys_first_id) {
    mover->SpeedCtrl = true;
    mover->ScndCtrlPos = 1;
    // The index is the command's id less the family's first id. This family starts at 0, so button
    // 4 is SpeedButtons[4]; the relay resets below start at 1, so their button 3 has index 2.
    send("speedcontrolbutton4");
    EXPECT_DOUBLE_EQ(mover->SpeedCtrlValue, mover->SpeedButtons[4]);

    // relay-reset button 3 is the third button's relay mask
    mover->BatteryCircuitOn = true;
    mover->ConverterAllow = false;
    mover->ConverterOverloadRelayStart = 1;
    // Empty masks on the first two buttons leave the third as the only one able to reset the
    // relay. An index wrong by one would therefore either reset it too early, with button 2, or
    // not at all.
    mover->RelayResetButton1 = 0;
    mover->RelayResetButton2 = 0;
    mover->RelayResetButton3 = 8; // the converter overload relay
    mover->ConverterOverloadTripped = true;
    press_and_release("universalrelayreset2");
    EXPECT_TRUE(mover->ConverterOverloadTripped);
    press_and_release("universalrelayreset3");
    EXPECT_FALSE(mover->ConverterOverloadTripped);
}

TEST_F(command_conventions, inverter_commands_count_the_trains_inverters_from_the_first) {
    // away from the locomotive the fixture placed at 500 m
    auto const unit = two_car_unit("head_car", "motor_car", "1", "cabhead", 200.0);
    unit.head->Driver->AIControlled = false;
    auto &unit_cab = drive(unit.head);
    // The inverters are counted from the occupied vehicle's end of the train in this test, so the
    // numbers below hold only if the cab really is the head car's.
    ASSERT_EQ(unit_cab.occupied_vehicle, unit.head);
    for (auto *car : {unit.head, unit.motor}) {
        // Six inverters in each car make twelve in the train. Number 12 has index 11, and 11 - 6 =
        // 5 gives the last inverter of the motor car.
        car->Physics->Inverters.assign(6, TInverter{});
    }
    send("inverterdisable12");
    EXPECT_TRUE(unit.motor->Physics->Inverters[5].CutOut);
    // An inverter starts out not cut out, so one toggle of number 1 cuts out the head car's first.
    send("invertertoggle1");
    EXPECT_TRUE(unit.head->Physics->Inverters[0].CutOut);
    int cut_out = 0;
    for (auto *car : {unit.head, unit.motor}) {
        for (auto const &inverter : car->Physics->Inverters) {
            cut_out += inverter.CutOut ? 1 : 0;
        }
    }
    // Exactly two in the whole train shows that each command reached a single inverter and not the
    // same position in both cars.
    EXPECT_EQ(cut_out, 2);
}

TEST_F(command_conventions, missing_essential_controls_are_reported_once_per_press) {
    ASSERT_TRUE(cab->LoadCabDefinition(1, "table_nocontrols.mmd"));
    // Power is on, so the missing control is what stops the command, not a dead battery.
    mover->Battery = true;
    mover->BatteryCircuitOn = true;
    struct row {
        char const *command;
        char const *message;
    };
    std::vector<row> const rows{
        {"mubrakingindicatortoggle", "Braking Indicator switch is missing, or wasn't defined"},
        {"mucurrentindicatorothersourceactivate", "Current Indicator Source switch is missing, or wasn't defined"},
        {"hornlowactivate", "Horn button is missing, or wasn't defined"},
        {"hornhighactivate", "Horn button is missing, or wasn't defined"},
        {"whistleactivate", "Whistle button is missing, or wasn't defined"},
        {"dooropenall", "Open All Doors switch is missing, or wasn't defined"},
        {"doorcloseall", "Close All Doors switch is missing, or wasn't defined"},
        {"departureannounce", "Departure Signal button is missing, or wasn't defined"},
        {"doorlocktoggle", "Door Lock switch is missing, or wasn't defined"},
        {"pantographlowerall", "Lower All Pantographs switch is missing, or wasn't defined"},
        {"heatingtoggle", "Train Heating switch is missing, or wasn't defined"},
        {"headlightsdimenable", "Dim Headlights switch is missing, or wasn't defined"},
        {"headlightsdimdisable", "Dim Headlights switch is missing, or wasn't defined"},
        {"motorconnectorsopen", "Open Motor Power Connectors button is missing, or wasn't defined"},
        {"motorconnectorsclose", "Open Motor Power Connectors button is missing, or wasn't defined"},
        {"interiorlightenable", "Interior Light switch is missing, or wasn't defined"},
        {"interiorlightdisable", "Interior Light switch is missing, or wasn't defined"},
        {"interiorlightdimenable", "Dim Interior Light switch is missing, or wasn't defined"},
        {"interiorlightdimdisable", "Dim Interior Light switch is missing, or wasn't defined"},
        {"instrumentlightenable", "Instrument Light switch is missing, or wasn't defined"},
        {"instrumentlightdisable", "Instrument Light switch is missing, or wasn't defined"},
        {"dashboardlighttoggle", "Dashboard Light switch is missing, or wasn't defined"},
        {"dashboardlightenable", "Dashboard Light switch is missing, or wasn't defined"},
        {"dashboardlightdisable", "Dashboard Light switch is missing, or wasn't defined"},
        {"timetablelighttoggle", "Timetable Light switch is missing, or wasn't defined"},
        {"timetablelightenable", "Timetable Light switch is missing, or wasn't defined"},
        {"timetablelightdisable", "Timetable Light switch is missing, or wasn't defined"},
        {"wheelspinbrakeactivate", "Wheelspin Brake button is missing, or wasn't defined"},
        {"sandboxactivate", "Sandbox activation button is missing, or wasn't defined"},
        {"converteroverloadrelayreset", "Converter Overload Relay Reset button is missing, or wasn't defined"},
        {"motoroverloadrelayreset", "Motor Overload Relay Reset button is missing, or wasn't defined"},
    };
    std::set<std::string> messages;
    for (auto const &r : rows) {
        messages.insert(r.message);
    }
    // The 31 commands share 21 messages, since commands for one control, such as the two horn
    // tones, report the same text. A mistyped message in a row would change this number.
    ASSERT_EQ(messages.size(), 21u);

    for (auto const &r : rows) {
        SCOPED_TRACE(r.command);
        auto const before = state();
        // The log is not cleared between rows, so counts are relative. When hornhighactivate
        // starts, its message is already there once from hornlowactivate.
        std::size_t const logged = log.count(r.message);
        send(r.command, command_action::press);
        EXPECT_EQ(log.count(r.message), logged + 1);
        EXPECT_EQ(state(), before);
        // Only the press reports; a held key that keeps sending repeats would otherwise fill the
        // log with the same line.
        send(r.command, command_action::repeat);
        send(r.command, command_action::release);
        EXPECT_EQ(log.count(r.message), logged + 1);
        EXPECT_EQ(state(), before);

        // a filter of log type 1 silences it: the message is of that type alone
        global_settings().logs_filter = 1;
        send(r.command, command_action::press);
        // The filter is a global setting and must be back at 0 before the next row, whose first
        // press has to be logged.
        global_settings().logs_filter = 0;
        EXPECT_EQ(log.count(r.message), logged + 1);
        // Ends the press sent under the filter, so the next command does not begin with this one
        // still held.
        send(r.command, command_action::release);
    }
}

TEST_F(command_conventions, releasing_the_master_controller_sets_the_held_control_delay) {
    struct row {
        char const *command;
        // The value the step timer must hold after the release, which differs between the two
        // commands.
        float delay;
    };
    for (auto const &r : std::vector<row>{{"mastercontrollerincrease", 2.f}, {"mastercontrollerset", 0.5f}}) {
        SCOPED_TRACE(r.command);
        // Cleared for each row, so the value read at the end comes from this row's release and not
        // from the row before.
        cab->master_controller_step_timer = 0.f;
        send(r.command, command_action::press);
        EXPECT_TRUE(cab->master_controller_held);
        send(r.command, command_action::release);
        // The release does two things: it ends the held state and loads the timer, with 2 after an
        // increase and 0.5 after a direct set.
        EXPECT_FALSE(cab->master_controller_held);
        EXPECT_FLOAT_EQ(cab->master_controller_step_timer, r.delay);
    }
}

} // namespace
