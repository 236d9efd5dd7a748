// The auxiliary equipment commands: pumps, water circuits, heating, blowers, cooling fans, connectors, motors,
// the current indicator and the pantograph compressor.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using auxiliary_handlers = cab_test::cab_fixture;
using cab_test::click;
using cab_test::send;

// Action codes for send, which lets a test issue press, repeat and release one at a time; click
// sends a complete press and release.
constexpr int press = command_action::press;
constexpr int release = command_action::release;
constexpr int repeat = command_action::repeat;

// Three pumps with the same behaviour. The row's member pointers select the gauge in the cab and
// the pump in the physics, so each check runs against the pump that the command names.
TEST_F(auxiliary_handlers, pumps_run_while_a_push_button_is_held_and_latch_with_a_switch) {
    struct row {
        command_id enable, disable, toggle;
        TCabGauge TDriverCab::*gauge;
        TAuxDevice TVehiclePhysics::*pump;
    };
    for (row const r : {row{commands::fuelpumpenable, commands::fuelpumpdisable, commands::fuelpumptoggle,
                            &TDriverCab::fuelpump_sw, &TVehiclePhysics::FuelPump},
             row{commands::oilpumpenable, commands::oilpumpdisable, commands::oilpumptoggle, &TDriverCab::oilpump_sw,
                 &TVehiclePhysics::OilPump},
             row{commands::waterpumpenable, commands::waterpumpdisable, commands::waterpumptoggle,
                 &TDriverCab::waterpump_sw, &TVehiclePhysics::WaterPump}}) {
        SCOPED_TRACE(r.enable);
        // The command id goes into the name and the position, so each pump gets a fresh vehicle in
        // the same scene.
        auto *loco = vehicle("loco" + std::to_string(r.enable), "cabloco", 100.0 + 10.0 * r.enable, "1");
        auto cab = person_cab(loco);
        auto &pump = (*loco->Physics).*r.pump;
        auto &gauge = (*cab).*r.gauge;

        fit(gauge, 2); // a push button
        // On a push button the off request lasts only as long as the hold, so nothing remains of
        // it after a full click.
        click(*cab, r.disable);
        EXPECT_FALSE(pump.SwitchOff);
        send(*cab, r.enable, press);
        EXPECT_TRUE(pump.SwitchOn);
        EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 1.f);
        send(*cab, r.enable, repeat);
        EXPECT_TRUE(pump.SwitchOn);
        // The hold began with the enable command and ends with a release of the toggle, which
        // shows that both lead to the same action.
        send(*cab, r.toggle, release); // the toggle of a push button is its enable
        EXPECT_FALSE(pump.SwitchOn);
        EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 0.f);

        fit(gauge, 1); // a switch: the toggle latches on, and off with the off switch
        click(*cab, r.toggle);
        EXPECT_TRUE(pump.SwitchOn);
        EXPECT_FALSE(pump.SwitchOff);
        EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 1.f);
        // As a switch, the pump holds one of two opposite requests: on clears off, and off clears
        // on.
        click(*cab, r.toggle);
        EXPECT_FALSE(pump.SwitchOn);
        EXPECT_TRUE(pump.SwitchOff);
        EXPECT_FLOAT_EQ(gauge.GetDesiredValue(), 0.f);
    }
}

// The gauge moves on every command, but the train line carries only a change of state. The rear
// locomotive shows which commands were really sent.
TEST_F(auxiliary_handlers, water_switches_move_always_and_send_only_a_change) {
    auto pair = coupled_locomotives();
    auto cab = person_cab(pair.front);
    auto &front = *pair.front->Physics;
    auto &rear = *pair.rear->Physics;
    front.ActiveCab = 1; // the train line runs out at the rear
    fit(cab->waterheater_sw);

    // The front state is written directly, bypassing the command, so the rear doesn't get it. The
    // enable that follows finds no change to send and leaves the rear off.
    front.WaterHeater.Switch = true;
    click(*cab, commands::waterheaterenable);
    EXPECT_FLOAT_EQ(cab->waterheater_sw.GetDesiredValue(), 1.f);
    EXPECT_FALSE(rear.WaterHeater.Switch); // already on here: nothing went down the line

    click(*cab, commands::waterheatertoggle);
    EXPECT_FALSE(front.WaterHeater.Switch);
    EXPECT_FLOAT_EQ(cab->waterheater_sw.GetDesiredValue(), 0.f);
    // This is a real change from off to on, so now it reaches the rear as well.
    click(*cab, commands::waterheatertoggle);
    EXPECT_TRUE(front.WaterHeater.Switch);
    EXPECT_TRUE(rear.WaterHeater.Switch);

    // The breakers are worked with no gauge fitted for them, so the commands must do without one.
    click(*cab, commands::waterpumpbreakerclose);
    click(*cab, commands::waterheaterbreakertoggle);
    EXPECT_TRUE(front.WaterPump.Breaker);
    EXPECT_TRUE(front.WaterHeater.Breaker);
    click(*cab, commands::waterpumpbreakeropen);
    EXPECT_FALSE(front.WaterPump.Breaker);

    // The link is tested on a vehicle that has the auxiliary circuit, because it joins that
    // circuit to the main one.
    front.WaterAuxCircuit = true;
    click(*cab, commands::watercircuitslinkenable);
    EXPECT_TRUE(front.WaterCircuitsLink);
}

// The toggle is refused and logged when the cab has no heating switch, whereas enable and disable
// act regardless. With a push button the gauge shows the finger, not the heating.
TEST_F(auxiliary_handlers, train_heating_button_shows_the_press_and_the_toggle_needs_its_switch) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;

    click(*cab, commands::heatingtoggle);
    EXPECT_EQ(log.count("Train Heating switch is missing, or wasn't defined"), 1u);
    EXPECT_FALSE(mover.HeatingOn);
    click(*cab, commands::heatingenable); // the plain commands need no switch
    EXPECT_TRUE(mover.HeatingOn);

    fit(cab->trainheating_sw, 2);
    send(*cab, commands::heatingdisable, press);
    EXPECT_FALSE(mover.HeatingOn);
    // Heating has just gone off and the gauge still reads 1, because the button is being held
    // down.
    EXPECT_FLOAT_EQ(cab->trainheating_sw.GetDesiredValue(), 1.f);
    send(*cab, commands::heatingtoggle, press);
    EXPECT_TRUE(mover.HeatingOn);
    send(*cab, commands::heatingtoggle, release);
    EXPECT_FLOAT_EQ(cab->trainheating_sw.GetDesiredValue(), 0.f);

    // The switch is fitted at 1 to match the heating, which is still on from the toggle before;
    // one toggle then takes both to off.
    fit(cab->trainheating_sw, 1, 1.f);
    click(*cab, commands::heatingtoggle);
    EXPECT_FALSE(mover.HeatingOn);
    EXPECT_FLOAT_EQ(cab->trainheating_sw.GetDesiredValue(), 0.f);
}

// The front blowers have a latching switch, the rear ones a push button. The index matches: 0 is
// front, 1 is rear.
TEST_F(auxiliary_handlers, motor_blowers_follow_their_switches) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &blowers = loco->Physics->MotorBlowers;
    fit(cab->motorblowersfront_sw);
    fit(cab->motorblowersrear_sw, 2, 0.f, "switch2");

    click(*cab, commands::motorblowerstogglefront);
    EXPECT_TRUE(blowers[0].SwitchOn);
    EXPECT_FALSE(blowers[0].SwitchOff);
    // Switching off sets SwitchOff as well as clearing SwitchOn, so the two requests never stand
    // together.
    click(*cab, commands::motorblowerstogglefront);
    EXPECT_FALSE(blowers[0].SwitchOn);
    EXPECT_TRUE(blowers[0].SwitchOff);
    EXPECT_FLOAT_EQ(cab->motorblowersfront_sw.GetDesiredValue(), 0.f);

    send(*cab, commands::motorblowerstogglerear, press);
    EXPECT_TRUE(blowers[1].SwitchOn);
    // A repeat during the hold must neither flip the blowers nor end the hold.
    send(*cab, commands::motorblowerstogglerear, repeat);
    EXPECT_TRUE(blowers[1].SwitchOn);
    send(*cab, commands::motorblowerstogglerear, release);
    EXPECT_FALSE(blowers[1].SwitchOn);
    EXPECT_FLOAT_EQ(cab->motorblowersrear_sw.GetDesiredValue(), 0.f);
}

// One command serves as both off and on-again. With a switch fitted the next state follows from
// the gauge, without one from the blowers themselves, and both ways must give the same result for
// both blowers.
TEST_F(auxiliary_handlers, all_blowers_off_switch_flips_and_without_it_the_blowers_tell) {
    for (bool const with_switch : {true, false}) {
        SCOPED_TRACE(with_switch);
        // Different names and places keep the two vehicles apart within one scene.
        auto *loco = vehicle(with_switch ? "switched" : "bare", "cabloco", with_switch ? 500.0 : 300.0, "1");
        auto cab = person_cab(loco);
        auto &blowers = loco->Physics->MotorBlowers;
        if (with_switch) {
            fit(cab->motorblowersalloff_sw);
        }
        click(*cab, commands::motorblowersdisableall);
        EXPECT_TRUE(blowers[0].SwitchOff);
        EXPECT_TRUE(blowers[1].SwitchOff);
        click(*cab, commands::motorblowersdisableall);
        EXPECT_FALSE(blowers[0].SwitchOff);
        EXPECT_FALSE(blowers[1].SwitchOff);
    }
}

// The state must be equal in both cars after every action, although the command is given in the
// head car only.
TEST_F(auxiliary_handlers, motor_connectors_open_on_the_whole_unit_and_a_plain_button_holds_them_only_while_pressed) {
    auto unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &head = *unit.head->Physics;
    auto &motor = *unit.motor->Physics;
    fit(cab->stlinoff_bt);

    send(*cab, commands::motorconnectorsopen, press);
    EXPECT_TRUE(motor.MotorConnectorsOpen);
    EXPECT_TRUE(head.MotorConnectorsOpen);
    EXPECT_FLOAT_EQ(cab->stlinoff_bt.GetDesiredValue(), 1.f);
    // With a plain button the release closes the connectors again, so they are open only during
    // the hold.
    send(*cab, commands::motorconnectorsopen, release);
    EXPECT_FALSE(motor.MotorConnectorsOpen);
    EXPECT_FALSE(head.MotorConnectorsOpen);
    EXPECT_FLOAT_EQ(cab->stlinoff_bt.GetDesiredValue(), 0.f);

    // The setting is made on the motor car, not on the car the driver sits in. From here on a
    // release changes nothing and each press flips the state, so a full click leaves the
    // connectors open.
    motor.MotorConnectors = "toggle"; // a latching button: the second press closes them
    click(*cab, commands::motorconnectorsopen);
    EXPECT_TRUE(motor.MotorConnectorsOpen);
    EXPECT_TRUE(head.MotorConnectorsOpen);
    EXPECT_FLOAT_EQ(cab->stlinoff_bt.GetDesiredValue(), 1.f);
    click(*cab, commands::motorconnectorsopen);
    EXPECT_FALSE(motor.MotorConnectorsOpen);
    EXPECT_FALSE(head.MotorConnectorsOpen);
    EXPECT_FLOAT_EQ(cab->stlinoff_bt.GetDesiredValue(), 0.f);
}

// Without the button both commands are refused, each with its own log line, hence a count of 2. A
// click logs once, not once for the press and again for the release.
TEST_F(auxiliary_handlers, motor_connectors_need_their_button) {
    auto unit = two_car_unit();
    auto cab = person_cab(unit.head);
    for (command_id const command : {commands::motorconnectorsopen, commands::motorconnectorsclose}) {
        click(*cab, command);
    }
    EXPECT_EQ(log.count("Open Motor Power Connectors button is missing, or wasn't defined"), 2u);
    EXPECT_FALSE(unit.motor->Physics->MotorConnectorsOpen);
}

TEST_F(auxiliary_handlers, motor_disconnect_acts_from_a_unit_cars_own_cab_or_a_locomotives_inactive_one) {
    // Gives a vehicle a failed engine with four powered axles and no active cab, the state in
    // which disconnecting motors has something to do.
    auto damaged = [](TVehiclePhysics &mover) {
        mover.Damage |= damage::engine;
        mover.ActiveCab = 0;
        mover.NPoweredAxles = 4;
    };
    auto unit = two_car_unit();
    auto head_cab = person_cab(unit.head);
    auto &motor = *unit.motor->Physics;
    damaged(motor);
    // The damage is on the motor car, but the cab belongs to the head car, so the command must
    // leave the axles alone.
    click(*head_cab, commands::motordisconnect); // the unit car drives from the other car's cab
    EXPECT_EQ(motor.NPoweredAxles, 4);

    auto *loco = vehicle("loco", "cabloco", 200.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    damaged(mover);
    // The cab object's active_cab and the physics' ActiveCab are separate. Only the first changes
    // here: from cab 1 the command is refused, from 0 it works.
    cab->active_cab = 1;
    click(*cab, commands::motordisconnect);
    EXPECT_EQ(mover.NPoweredAxles, 4);
    cab->active_cab = 0;
    click(*cab, commands::motordisconnect);
    // The disconnect takes the axles from 4 to 2 and clears the engine damage bit in the same
    // action, so the vehicle can run on the remaining motors.
    EXPECT_EQ(mover.NPoweredAxles, 2);
    EXPECT_EQ(mover.Damage & damage::engine, 0);
}

TEST_F(auxiliary_handlers, cooling_fans_and_current_indicator_source) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;

    // A whole hold flips the fans once. If the repeat also counted, they would be off again by the
    // time of the check.
    send(*cab, commands::coolingfanstoggle, press);
    send(*cab, commands::coolingfanstoggle, repeat);
    send(*cab, commands::coolingfanstoggle, release);
    EXPECT_TRUE(mover.CoolingFansSwitch);
    click(*cab, commands::coolingfanstoggle);
    EXPECT_FALSE(mover.CoolingFansSwitch);

    // The missing switch is reported once per click, on the press, and the source doesn't change.
    click(*cab, commands::mucurrentindicatorothersourceactivate);
    EXPECT_EQ(log.count("Current Indicator Source switch is missing, or wasn't defined"), 1u);
    fit(cab->nextcurrent_sw);
    send(*cab, commands::mucurrentindicatorothersourceactivate, press);
    EXPECT_TRUE(cab->next_current);
    EXPECT_FLOAT_EQ(cab->nextcurrent_sw.GetDesiredValue(), 1.f);
    // The other source shows only during the hold; letting go returns both the flag and the
    // switch.
    send(*cab, commands::mucurrentindicatorothersourceactivate, release);
    EXPECT_FALSE(cab->next_current);
    EXPECT_FLOAT_EQ(cab->nextcurrent_sw.GetDesiredValue(), 0.f);
}

// Pressing moves the switch in either case, but the compressor runs only below its stop pressure.
// At 4.7 it starts, at 4.8 it doesn't, so the limit itself already counts as full.
TEST_F(auxiliary_handlers, pantograph_compressor_runs_while_held_below_its_stop_pressure) {
    struct row {
        double pressure; // bar
        bool starts;
    };
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.PantCompressorStart = start_mode::manual;
    fit(cab->pantcompressor_sw);

    for (row const r : {row{4.7, true}, row{4.8, false}}) {
        SCOPED_TRACE(r.pressure);
        mover.PantographPressure = r.pressure;
        send(*cab, commands::pantographcompressoractivate, press);
        // A repeat is sent before the check, to show that holding the switch neither stops a
        // running compressor nor starts one that was refused.
        send(*cab, commands::pantographcompressoractivate, repeat);
        EXPECT_EQ(mover.AuxCompressorOn, r.starts);
        EXPECT_FLOAT_EQ(cab->pantcompressor_sw.GetDesiredValue(), 1.f);
        send(*cab, commands::pantographcompressoractivate, release);
        EXPECT_FALSE(mover.AuxCompressorOn);
        EXPECT_FLOAT_EQ(cab->pantcompressor_sw.GetDesiredValue(), 0.f);
    }

    // With the pressure at 0 there is every need for air, so only the automatic start mode can be
    // what refuses the hand command.
    mover.PantographPressure = 0.0;
    mover.PantCompressorStart = start_mode::automatic; // it starts by itself, never by hand
    send(*cab, commands::pantographcompressoractivate, press);
    EXPECT_FALSE(mover.AuxCompressorOn);
}

// The gauge runs opposite to the valve: 0 means open and 1 closed. A change to either side has to
// keep this inversion.
TEST_F(auxiliary_handlers, pantograph_valve_switch_shows_the_valve_closed) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.PantsValveOpen = false;

    cab->active_cab = 1; // away from the powered car's middle, the valve needs its switch
    click(*cab, commands::pantographcompressorvalveenable);
    EXPECT_FALSE(mover.PantsValveOpen);

    // The switch is fitted at 1, in agreement with the valve, which is still closed after the
    // refused command. Opening it must then bring the gauge down to 0.
    fit(cab->pantcompressorvalve_sw, 1, 1.f);
    click(*cab, commands::pantographcompressorvalveenable);
    EXPECT_TRUE(mover.PantsValveOpen);
    EXPECT_FLOAT_EQ(cab->pantcompressorvalve_sw.GetDesiredValue(), 0.f);
    click(*cab, commands::pantographcompressorvalvetoggle);
    EXPECT_FALSE(mover.PantsValveOpen);
    EXPECT_FLOAT_EQ(cab->pantcompressorvalve_sw.GetDesiredValue(), 1.f);
}

} // namespace
