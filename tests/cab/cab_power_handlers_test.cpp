// The power supply commands: battery, cab activation, line breaker, converter, compressor and relays.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using power_handlers = cab_test::cab_fixture;
using cab_test::click;
using cab_test::ready_to_close;
using cab_test::send;
using cab_test::step;

// send takes its action as a plain int, so these short names can be passed straight to it.
constexpr int press = command_action::press;
constexpr int release = command_action::release;
constexpr int repeat = command_action::repeat;

// The battery itself decides the direction of the toggle. Three controls show it: the middle-rest
// switch moves up or down, and of the two buttons just the one for the chosen direction goes in.
TEST_F(power_handlers, battery_toggle_follows_the_battery_and_its_release_springs_the_switch_back) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.Battery = false;
    fit(cab->battery_sw, 2, 0.5f);
    fit(cab->batteryon_sw, 1, 0.f, "button1");
    fit(cab->batteryoff_sw, 1, 0.f, "switch2");

    // Sent before any press, so a repeat that was taken for one would switch the battery on here.
    send(*cab, commands::batterytoggle, repeat);
    EXPECT_FALSE(mover.Battery);
    EXPECT_FLOAT_EQ(cab->battery_sw.GetDesiredValue(), 0.5f);

    send(*cab, commands::batterytoggle, press);
    EXPECT_TRUE(mover.Battery);
    EXPECT_FLOAT_EQ(cab->battery_sw.GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->batteryon_sw.GetDesiredValue(), 1.f);
    // The release moves the controls back and must not touch the battery, which stays on for the
    // next press to find.
    send(*cab, commands::batterytoggle, release);
    EXPECT_TRUE(mover.Battery);
    EXPECT_FLOAT_EQ(cab->battery_sw.GetDesiredValue(), 0.5f);
    EXPECT_FLOAT_EQ(cab->batteryon_sw.GetDesiredValue(), 0.f);

    // The battery is on now, so the same command switches it off: the switch goes to 0 instead of
    // 1, and the off button goes in instead of the on button.
    send(*cab, commands::batterytoggle, press);
    EXPECT_FALSE(mover.Battery);
    EXPECT_FLOAT_EQ(cab->battery_sw.GetDesiredValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->batteryoff_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::batterytoggle, release);
    EXPECT_FLOAT_EQ(cab->battery_sw.GetDesiredValue(), 0.5f);
    EXPECT_FLOAT_EQ(cab->batteryoff_sw.GetDesiredValue(), 0.f);
}

TEST_F(power_handlers, cab_activation_activates_the_occupied_cab_and_the_toggle_deactivates_it) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    // The test needs a cab that is occupied but not active. The assert makes sure that the
    // deactivation left the occupied cab at 1, since enabling takes its value from there.
    mover.DeactivateCab(true);
    ASSERT_EQ(mover.OccupiedCab, 1);
    fit(cab->cabactivation_sw, 2, 0.5f);

    send(*cab, commands::cabactivationenable, press);
    EXPECT_EQ(mover.ActiveCab, 1);
    EXPECT_TRUE(mover.CabActivated);
    EXPECT_FLOAT_EQ(cab->cabactivation_sw.GetDesiredValue(), 1.f);
    // The spring takes the switch back to 0.5 while the cab stays active, which the toggle below
    // depends on.
    send(*cab, commands::cabactivationenable, release);
    EXPECT_FLOAT_EQ(cab->cabactivation_sw.GetDesiredValue(), 0.5f);

    // The toggle finds the cab active and deactivates it. The click has already released the
    // switch, so it is seen at rest and not in its off position.
    click(*cab, commands::cabactivationtoggle);
    EXPECT_EQ(mover.ActiveCab, 0);
    EXPECT_FALSE(mover.CabActivated);
    EXPECT_FLOAT_EQ(cab->cabactivation_sw.GetDesiredValue(), 0.5f);
}

// Holds "linebreakerclose" for the time in half-second cab steps, then lets it go.
void hold_close(TDriverCab &cab, double seconds) {
    // One press starts the hold, and the time then comes from the cab updates, with no repeats
    // sent. The release is left to the caller, who can look at the held state first.
    send(cab, commands::linebreakerclose, press);
    // 3.0 gives six updates, 1.0 gives two and 0.0 none. Half seconds are exact in binary, so
    // rounding cannot add a step.
    for (double held = 0.0; held < seconds; held += 0.5) {
        cab.Update(0.5);
    }
}

// With main_on_bt the closing happens in the release, and the cab compares the time held until
// then with the holding time. The press and the updates just move the button and let the time run.
TEST_F(power_handlers, a_closing_button_closes_a_series_motor_vehicle_on_release_once_held_long_enough) {
    struct row {
        int engine;
        double held; // s; the fixture's holding time is 2 s
        bool closes;
    };
    int name = 0;
    // 3 s is above the holding time of 2 s and closes the breaker, 1 s is below it and does not.
    // The third row is another engine type, released with no update in between.
    for (row const r : {row{engine_type::electric_series_motor, 3.0, true},
             row{engine_type::electric_series_motor, 1.0, false}, row{engine_type::dumb, 0.0, false}}) {
        SCOPED_TRACE(r.held);
        // The vehicles of all three rows live in the same fixture, so each gets its own name and
        // its own place: 100, 200 and 300.
        auto *loco = vehicle("loco" + std::to_string(name), "cabloco", 100.0 + 100.0 * name, "1");
        ++name;
        auto cab = person_cab(loco);
        auto &mover = ready_to_close(*loco);
        mover.EngineType = r.engine;
        fit(cab->main_on_bt);

        hold_close(*cab, r.held);
        EXPECT_FLOAT_EQ(cab->main_on_bt.GetDesiredValue(), 1.f);
        EXPECT_FALSE(mover.LineBreakerClosed); // held: the button alone does not close it
        // Up to here even the row held for 3 s is still open. This packet makes the decision.
        send(*cab, commands::linebreakerclose, release);
        EXPECT_EQ(mover.LineBreakerClosed, r.closes);
        EXPECT_EQ(cab->line_breaker_state, r.closes ? 1 : 0);
        // The timer goes back to 0 after a failed attempt as well, so short holds do not add up to
        // a long one.
        EXPECT_FLOAT_EQ(cab->held_switch_timer, 0.f);
        EXPECT_FLOAT_EQ(cab->main_on_bt.GetDesiredValue(), 0.f);
    }
}

// A cab with neither closing control can still close the breaker: the command holds
// line_breaker_hidden in their place, under the same holding time.
TEST_F(power_handlers, a_cab_without_closing_switches_holds_a_hidden_one) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = ready_to_close(*loco);
    // Both must be without a sub-model, otherwise the command would use the real control and the
    // hidden one would not be tested.
    ASSERT_EQ(cab->main_sw.SubModel, nullptr);
    ASSERT_EQ(cab->main_on_bt.SubModel, nullptr);

    hold_close(*cab, 1.0);
    send(*cab, commands::linebreakerclose, release);
    // These six steps last 3 s, longer than the holding time. If the release had left the hidden
    // switch pressed, the breaker would close during them.
    step(*cab, 6, 0.5);
    EXPECT_FALSE(mover.LineBreakerClosed); // let go too early, and nothing holds it since

    hold_close(*cab, 3.0);
    send(*cab, commands::linebreakerclose, release);
    EXPECT_TRUE(mover.LineBreakerClosed);
    EXPECT_EQ(cab->line_breaker_state, 1);
    // The hidden switch is back at 0 after the successful close too, ready for the next hold.
    EXPECT_FLOAT_EQ(cab->line_breaker_hidden.GetValue(), 0.f);
}

// The toggle needs a long hold to close but opens at once. Unlike the button, this switch closes
// the breaker while it is still held.
TEST_F(power_handlers, line_breaker_toggle_closes_with_a_held_impulse_switch_and_opens_with_the_next_press) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = ready_to_close(*loco);
    fit(cab->main_sw, 2, 0.5f);

    send(*cab, commands::linebreakertoggle, press);
    EXPECT_FLOAT_EQ(cab->main_sw.GetDesiredValue(), 1.f);
    // Six steps of 0.5 s make 3 s, enough for the 2 s holding time, and the breaker is checked
    // before the release.
    step(*cab, 6, 0.5);
    EXPECT_TRUE(mover.LineBreakerClosed);
    send(*cab, commands::linebreakertoggle, release);
    EXPECT_FLOAT_EQ(cab->main_sw.GetDesiredValue(), 0.5f);
    // One more update follows the release before the cab's own state is read. The assert stops the
    // test if the second press would not start from a closed breaker.
    cab->Update(0.5);
    ASSERT_EQ(cab->line_breaker_state, 1);

    // No update follows this press, so the opening happens inside the command itself. The switch
    // goes to 0, the opposite side from closing, and again rests at 0.5 after the release.
    send(*cab, commands::linebreakertoggle, press);
    EXPECT_FALSE(mover.LineBreakerClosed);
    EXPECT_EQ(cab->line_breaker_state, 0);
    EXPECT_FLOAT_EQ(cab->main_sw.GetDesiredValue(), 0.f);
    send(*cab, commands::linebreakertoggle, release);
    EXPECT_FLOAT_EQ(cab->main_sw.GetDesiredValue(), 0.5f);
}

TEST_F(power_handlers, line_breaker_open_button_opens_a_closed_breaker) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = ready_to_close(*loco);
    // The breaker is closed directly on the mover, which saves the hold. The update is needed for
    // the cab to notice: line_breaker_state follows the vehicle there.
    ASSERT_TRUE(mover.SetMainSwitch(true, 0));
    cab->Update(0.5);
    ASSERT_EQ(cab->line_breaker_state, 1);
    fit(cab->main_off_bt);

    // The press opens the breaker and sets the cab's state in one go. The release just brings the
    // button out again.
    send(*cab, commands::linebreakeropen, press);
    EXPECT_FLOAT_EQ(cab->main_off_bt.GetDesiredValue(), 1.f);
    EXPECT_FALSE(mover.LineBreakerClosed);
    EXPECT_EQ(cab->line_breaker_state, 0);
    send(*cab, commands::linebreakeropen, release);
    EXPECT_FLOAT_EQ(cab->main_off_bt.GetDesiredValue(), 0.f);
}

// The two controls behave differently: converter_sw stays where it was put, while converteroff_sw
// is in for as long as the command is pressed.
TEST_F(power_handlers, converter_switch_and_its_off_button) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    fit(cab->converter_sw);
    fit(cab->converteroff_sw, 1, 0.f, "button1");

    // The release at the end of the click leaves the switch at 1, and the toggle below reads that
    // position.
    click(*cab, commands::converterenable);
    EXPECT_TRUE(mover.ConverterAllow);
    EXPECT_FLOAT_EQ(cab->converter_sw.GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->converteroff_sw.GetDesiredValue(), 0.f);

    send(*cab, commands::convertertoggle, press); // the switch stands on: off
    EXPECT_FALSE(mover.ConverterAllow);
    EXPECT_FLOAT_EQ(cab->converter_sw.GetDesiredValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->converteroff_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::convertertoggle, release);
    EXPECT_FLOAT_EQ(cab->converteroff_sw.GetDesiredValue(), 0.f);
}

// With no switch to read, the toggle asks the driver's converter_on instead. Nothing in this test
// updates that value but the test itself.
TEST_F(power_handlers, converter_toggle_without_its_switch_follows_the_vehicle) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    loco->Driver->BindVehicles();

    // converter_on is still false, so the toggle switches on. The second click finds it false
    // again and switches on once more, although the converter is already allowed.
    click(*cab, commands::convertertoggle);
    EXPECT_TRUE(mover.ConverterAllow);
    // the driver's consist byte, not the switch, says whether the converter runs
    click(*cab, commands::convertertoggle);
    EXPECT_TRUE(mover.ConverterAllow);
    // With the value set by hand, the same command now switches off.
    loco->Driver->converter_on = true;
    click(*cab, commands::convertertoggle);
    EXPECT_FALSE(mover.ConverterAllow);
}

// The driver's value and the mover's are set against each other, so the result shows which of them
// the toggle follows.
TEST_F(power_handlers, impulse_converter_toggle_decides_by_the_drivers_converter_byte) {
    auto unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &head = *unit.head->Physics;
    auto &motor = *unit.motor->Physics;
    // The cab is in the head car but its commands act on the motor car. The checks on the
    // converter therefore read the motor, while the "impulse" setting below belongs to the head.
    ASSERT_EQ(cab->controlling_mover(), &motor);
    unit.head->Driver->BindVehicles();
    head.Converter = "impulse";
    fit(cab->converter_sw);
    fit(cab->converteroff_sw, 1, 0.f, "button1");

    // the driver counts the converter on while the motor car's is off: the press switches off
    unit.head->Driver->converter_on = true;
    // By this value alone the press would switch the converter on. The switch going to 0 and the
    // off button going in show that the driver's value wins.
    motor.ConverterAllow = false;
    send(*cab, commands::convertertoggle, press);
    EXPECT_FLOAT_EQ(cab->converter_sw.GetDesiredValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->converteroff_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::convertertoggle, release);
    EXPECT_FLOAT_EQ(cab->converter_sw.GetDesiredValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->converteroff_sw.GetDesiredValue(), 0.f);

    // and off while it runs: the press switches on, once the power circuit can hold it
    for (bool const powered : {false, true}) {
        SCOPED_TRACE(powered);
        // Both values are set again in each round, because the powered round ends with the
        // converter allowed.
        unit.head->Driver->converter_on = false;
        motor.ConverterAllow = false;
        // Without power the switch still goes to 1, but the converter stays disallowed. With power
        // the same press allows it.
        motor.PowerCircuitOn = powered;
        send(*cab, commands::convertertoggle, press);
        EXPECT_FLOAT_EQ(cab->converter_sw.GetDesiredValue(), 1.f);
        EXPECT_EQ(motor.ConverterAllow, powered);
        send(*cab, commands::convertertoggle, release);
        // The release brings an impulse switch back to 0, whether or not the press had an effect.
        EXPECT_FLOAT_EQ(cab->converter_sw.GetDesiredValue(), 0.f);
    }
}

TEST_F(power_handlers, compressor_toggle_decides_by_the_drivers_compressor_byte) {
    auto unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &motor = *unit.motor->Physics;
    unit.head->Driver->BindVehicles();
    // 0.5 is neither on nor off, so the first press has to move the switch to give the expected 0.
    fit(cab->compressor_sw, 1, 0.5f);

    for (bool const driver_on : {true, false}) {
        SCOPED_TRACE(driver_on);
        unit.head->Driver->compressor_on = driver_on;
        // The mover is set opposite to the driver. With the driver's value true the compressor
        // starts disallowed and must stay so; a toggle that followed the mover would allow it.
        motor.CompressorAllow = !driver_on;
        send(*cab, commands::compressortoggle, press);
        EXPECT_FLOAT_EQ(cab->compressor_sw.GetDesiredValue(), driver_on ? 0.f : 1.f);
        EXPECT_EQ(motor.CompressorAllow, !driver_on);
    }
}

// The start mode decides whether the disable counts at all. When it does not, the switch must not
// move either, or it would show a state the compressor is not in.
TEST_F(power_handlers, compressor_that_starts_by_itself_ignores_the_disable) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    fit(cab->compressor_sw, 1, 1.f);
    mover.CompressorAllow = true;
    mover.CompressorStart = start_mode::automatic;

    click(*cab, commands::compressordisable);
    EXPECT_TRUE(mover.CompressorAllow);
    EXPECT_FLOAT_EQ(cab->compressor_sw.GetDesiredValue(), 1.f);

    // Nothing but the start mode changes, and the same command now switches the compressor off and
    // moves the switch to 0.
    mover.CompressorStart = start_mode::manual;
    click(*cab, commands::compressordisable);
    EXPECT_FALSE(mover.CompressorAllow);
    EXPECT_FLOAT_EQ(cab->compressor_sw.GetDesiredValue(), 0.f);
}

// Two conditions guard the local switches: the cab must have the switch, and the machine must not
// start automatically. They are tried one after the other on the same cab.
TEST_F(power_handlers, local_switches_flip_only_where_the_cab_has_them_and_the_machine_starts_by_hand) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    // Both permissions must start as true, so that a toggle which ought to be ignored would show
    // as false.
    ASSERT_TRUE(mover.CompressorLocalAllowed);
    ASSERT_TRUE(mover.ConverterLocalAllowed);

    click(*cab, commands::compressortogglelocal);
    click(*cab, commands::convertertogglelocal);
    EXPECT_TRUE(mover.CompressorLocalAllowed);
    EXPECT_TRUE(mover.ConverterLocalAllowed);

    // The switches are fitted at 1 to agree with the permissions, and the toggles below take both
    // to 0.
    fit(cab->compressorlocal_sw, 1, 1.f);
    fit(cab->converterlocal_sw, 1, 1.f, "switch2");
    click(*cab, commands::compressortogglelocal);
    click(*cab, commands::convertertogglelocal);
    EXPECT_FALSE(mover.CompressorLocalAllowed);
    EXPECT_FALSE(mover.ConverterLocalAllowed);
    EXPECT_FLOAT_EQ(cab->compressorlocal_sw.GetDesiredValue(), 0.f);
    EXPECT_FLOAT_EQ(cab->converterlocal_sw.GetDesiredValue(), 0.f);

    // The permissions are false from the previous step, so a toggle that got through in automatic
    // mode would turn them back to true.
    mover.CompressorStart = start_mode::automatic;
    mover.ConverterStart = start_mode::automatic;
    click(*cab, commands::compressortogglelocal);
    click(*cab, commands::convertertogglelocal);
    EXPECT_FALSE(mover.CompressorLocalAllowed);
    EXPECT_FALSE(mover.ConverterLocalAllowed);
}

// Presets are counted from 1 to CompressorListSize. At either end the step wraps round or does
// nothing, depending on CompressorListWrap, and the default command jumps straight to its preset.
TEST_F(power_handlers, compressor_presets_step_and_wrap_only_when_the_list_wraps) {
    struct row {
        command_id command;
        int from;
        bool wrap;
        int to;
    };
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.CompressorListSize = 3;
    mover.CompressorListDefault = 2;
    // 9 lies outside the positions 0 to 2 that the three presets can show, so it marks a switch
    // that was not moved.
    fit(cab->compressorlist_sw, 1, 9.f);

    // From 3 with wrapping, next goes to 1 and the switch shows 0. Without wrapping it stays at 3
    // and the switch stays at 9. Previous does the same at the lower end, from 1 to 3.
    for (row const r : {row{commands::compressorpresetactivatenext, 3, true, 1},
             row{commands::compressorpresetactivatenext, 3, false, 3},
             row{commands::compressorpresetactivatenext, 1, false, 2},
             row{commands::compressorpresetactivateprevious, 1, true, 3},
             row{commands::compressorpresetactivateprevious, 1, false, 1},
             row{commands::compressorpresetactivatedefault, 3, false, 2}}) {
        SCOPED_TRACE(testing::Message() << r.command << " from " << r.from << " wrap " << r.wrap);
        mover.CompressorListPos = r.from;
        mover.CompressorListWrap = r.wrap;
        // The mark is put back for each row, since the row before may have moved the switch.
        cab->compressorlist_sw.PutValue(9.f);
        click(*cab, r.command);
        EXPECT_EQ(mover.CompressorListPos, r.to);
        // the switch shows the preset less one, and stays where it was when nothing changed
        EXPECT_FLOAT_EQ(cab->compressorlist_sw.GetDesiredValue(), r.to == r.from ? 9.f : r.to - 1.f);
    }
}

// Two buttons have a fixed relay, while the universal ones reset what the vehicle assigns to them.
// The button moves in either case, even if no relay answers.
TEST_F(power_handlers, relay_reset_buttons_reset_their_relays_while_pressed_down) {
    struct row {
        command_id command;
        // Null in the rows of the universal buttons, which are elements of the relayreset array
        // and cannot be named by a pointer to member.
        TCabGauge TDriverCab::*button;
        bool TVehiclePhysics::*tripped;
        bool resets;
    };
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.BatteryCircuitOn = true;
    mover.ReverserPos = 1; // the relays reset only with the controllers at rest and a direction set
    // With 0 the first universal button has no relay, so its row expects the button to go in and
    // the relay to stay tripped.
    mover.RelayResetButton1 = 0;
    mover.RelayResetButton3 = 4; // the motor overload relay
    fit(cab->fuse_bt);
    fit(cab->converterfuse_bt, 1, 0.f, "button1");
    // The array counts from 0, so universalrelayreset1 uses element 0 and universalrelayreset3
    // uses element 2.
    fit(cab->relayreset[0], 1, 0.f, "switch2");
    fit(cab->relayreset[2], 1, 0.f, "switch3");

    for (row const r : {row{commands::motoroverloadrelayreset, &TDriverCab::fuse_bt,
                            &TVehiclePhysics::MotorOverloadTripped, true},
             row{commands::converteroverloadrelayreset, &TDriverCab::converterfuse_bt,
                 &TVehiclePhysics::ConverterOverloadTripped, true},
             row{commands::universalrelayreset3, nullptr, &TVehiclePhysics::MotorOverloadTripped, true},
             row{commands::universalrelayreset1, nullptr, &TVehiclePhysics::MotorOverloadTripped, false}}) {
        SCOPED_TRACE(r.command);
        auto &button = r.button != nullptr ? (*cab).*r.button
                                           : cab->relayreset[r.command == commands::universalrelayreset3 ? 2 : 0];
        mover.*r.tripped = true;
        send(*cab, r.command, press);
        // Checked before the release is sent, so the reset is the work of the press.
        EXPECT_EQ(mover.*r.tripped, !r.resets);
        EXPECT_FLOAT_EQ(button.GetDesiredValue(), 1.f);
        send(*cab, r.command, release);
        EXPECT_FLOAT_EQ(button.GetDesiredValue(), 0.f);
        // Clears what a row without a reset leaves tripped, so no row depends on the outcome of
        // the one before.
        mover.*r.tripped = false;
    }
}

// The toggle flips the threshold, while the command to set it high gives the same result however
// often it is sent.
TEST_F(power_handlers, overload_threshold_switch_shows_the_high_threshold) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    fit(cab->maxcurrent_sw);
    ASSERT_FALSE(mover.MaxCurrentSwitchOn);

    click(*cab, commands::motoroverloadrelaythresholdtoggle);
    EXPECT_TRUE(mover.MaxCurrentSwitchOn);
    EXPECT_FLOAT_EQ(cab->maxcurrent_sw.GetDesiredValue(), 1.f);
    // The threshold is already high. Were this command to act like a toggle, it would drop the
    // threshold here.
    click(*cab, commands::motoroverloadrelaythresholdsethigh);
    EXPECT_TRUE(mover.MaxCurrentSwitchOn);
    // The second toggle brings the threshold down again, and the switch follows it to 0.
    click(*cab, commands::motoroverloadrelaythresholdtoggle);
    EXPECT_FALSE(mover.MaxCurrentSwitchOn);
    EXPECT_FLOAT_EQ(cab->maxcurrent_sw.GetDesiredValue(), 0.f);
}

} // namespace
