// The auxiliary equipment handlers of the power supply family: heating, blowers, cooling fans, motor connectors,
// motors, current indicator, pumps, water circuits and the pantograph compressor.
#include <algorithm>
#include <cstddef>

#include "cab/cab_handler_patterns.h"
#include "cab/cab_handlers_power.h"
#include "core/command_ids.h"
#include "core/utilities.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace cab_handlers;
using namespace cab_power;

// The unit walk uses this mask twice, to find the end it starts from and to test each coupler it
// is about to cross. Change it here so that both tests keep agreeing on what belongs to the unit.
constexpr int unit_walk_mask = coupling::control | coupling::unit;
constexpr double pantograph_compressor_stop = 4.8; // bar in the pantograph reservoir

// ---------------------------------------------------------------- train heating

// A push-button heating switch shows only the press.
void heating_button_release(TDriverCab &cab, command_packet const &packet) {
    // Runs after the press branch of all three heating handlers, so each of them handles the
    // release alike. A switch that stays where it is put fails the second test and keeps its
    // position.
    if (released(packet) && spring_return(cab.trainheating_sw)) {
        move_quietly(cab.trainheating_sw, 0.f);
    }
}

// The command goes to the occupied vehicle with cab_range, while heating_toggle reads HeatingOn
// from the controlling one. Where the two differ, the toggle depends on the command having reached
// the controlling vehicle.
void heating_enable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        occupied(cab).SetHeating(true, cab_range);
        move(cab, cab.trainheating_sw, 1.f);
    }
    heating_button_release(cab, packet);
}

void heating_disable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        occupied(cab).SetHeating(false, cab_range);
        // A push button shows 1 here too, because switching off is also a press, and
        // heating_button_release then brings it back to 0. A latching switch goes straight to 0.
        move(cab, cab.trainheating_sw, shown(spring_return(cab.trainheating_sw)));
    }
    heating_button_release(cab, packet);
}

void heating_toggle(TDriverCab &cab, command_packet const &packet) {
    // Only the toggle insists on the cab control. The enable and disable handlers go ahead without
    // this test.
    if (!require_control(cab.trainheating_sw, packet, missing::train_heating)) {
        return;
    }
    // HeatingOn is read on the press alone. By the time of the release the press has already
    // changed it, so the release goes straight to the shared button return below and never picks a
    // handler.
    if (pressed(packet)) {
        (controlling(cab).HeatingOn ? heating_disable : heating_enable)(cab, packet);
    }
    heating_button_release(cab, packet);
}

// ---------------------------------------------------------------- motor blowers and cooling fans

void motor_blowers_toggle(TDriverCab &cab, command_packet const &packet, int blower, TCabGauge &gauge) {
    // The blower index (0 from the front handler, 1 from the rear one) must match the gauge passed
    // with it, since nothing here ties the two together.
    auto &mover = controlling(cab);
    // With a push button the blower request lasts exactly as long as the press: on with the press,
    // off with the release. The separate off request is left alone in this branch.
    if (spring_return(gauge)) {
        if (pressed(packet)) {
            move(cab, gauge, 1.f);
            mover.SetMotorBlowers(true, blower, cab_range);
        } else if (released(packet)) {
            move_quietly(gauge, 0.f);
            mover.SetMotorBlowers(false, blower, cab_range);
        }
        return;
    }
    if (!pressed(packet)) {
        return;
    }
    // Read once before anything is sent, because the gauge and both requests below derive from the
    // old state. With the blower off, on is false: the gauge goes to 1, the on request becomes
    // true and the off request false.
    bool const on = mover.MotorBlowers[static_cast<std::size_t>(blower)].SwitchOn;
    move(cab, gauge, shown(!on));
    mover.SetMotorBlowers(!on, blower, cab_range);
    // Keeps the off request opposite to the on request, so a latching switch never leaves both set
    // for the same blower.
    mover.SetMotorBlowersOff(on, blower, cab_range);
}

void motor_blowers_toggle_front(TDriverCab &cab, command_packet const &packet) {
    motor_blowers_toggle(cab, packet, 0, cab.motorblowersfront_sw);
}

void motor_blowers_toggle_rear(TDriverCab &cab, command_packet const &packet) {
    motor_blowers_toggle(cab, packet, 1, cab.motorblowersrear_sw);
}

// Sends one value to both blowers, which keeps the front and rear off requests alike whenever the
// common switch is used.
void switch_blowers_off(TVehiclePhysics &mover, bool off) {
    mover.SetMotorBlowersOff(off, 0, cab_range);
    mover.SetMotorBlowersOff(off, 1, cab_range);
}

void motor_blowers_disable_all(TDriverCab &cab, command_packet const &packet) {
    auto &mover = controlling(cab);
    auto &gauge = cab.motorblowersalloff_sw;
    // A push button holds the blowers off only while pressed. The release lifts the off request
    // again but sends no on request, so the individual switches still decide whether a blower is
    // wanted.
    if (spring_return(gauge)) {
        if (pressed(packet)) {
            move(cab, gauge, 1.f);
            switch_blowers_off(mover, true);
        } else if (released(packet)) {
            move_quietly(gauge, 0.f);
            switch_blowers_off(mover, false);
        }
        return;
    }
    if (!pressed(packet)) {
        return;
    }
    // the switch shows whether the blowers are off; without one the vehicle tells
    bool const now_off = exists(gauge) ? gauge.GetDesiredValue() >= 0.5f
                                       : mover.MotorBlowers[0].SwitchOff || mover.MotorBlowers[1].SwitchOff;
    // Without a switch, one blower being off is enough to count as off. With only blower 1 off,
    // now_off is true and this press lifts the off request from both; the next press sets it on
    // both.
    switch_blowers_off(mover, !now_off);
    move(cab, gauge, shown(!now_off));
}

// Flips the flag on the controlling vehicle directly. No gauge is moved and no range is passed, so
// nothing is sent on to other vehicles from here.
void cooling_fans_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        auto &mover = controlling(cab);
        mover.CoolingFansSwitch = !mover.CoolingFansSwitch;
    }
}

// ---------------------------------------------------------------- motor connectors and motors

bool latching_connector_button(TDriverCab &cab) {
    // The button's behaviour comes from the vehicle's MotorConnectors text, not from the gauge
    // type as with the blowers and pumps. Any text other than exactly "toggle" means a plain
    // button.
    return controlling(cab).MotorConnectors == "toggle";
}

void motor_connectors_close(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.stlinoff_bt, packet, missing::motor_connectors) || !pressed(packet)) {
        return;
    }
    // Only the latching button is put back here. A plain one returns to 0 on its release, in
    // motor_connectors_open.
    if (latching_connector_button(cab)) {
        move(cab, cab.stlinoff_bt, 0.f);
    }
    auto &mover = controlling(cab);
    // Connectors that are already closed need no walk along the unit. The controlling vehicle is
    // set on its own because the walk starts from the occupied vehicle and does nothing when there
    // is none.
    if (mover.MotorConnectorsOpen) {
        mover.MotorConnectorsOpen = false;
        cab.SetMotorConnectorsOnUnit(false);
    }
}

void motor_connectors_open(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.stlinoff_bt, packet, missing::motor_connectors)) {
        return;
    }
    auto &mover = controlling(cab);
    if (pressed(packet)) {
        // A second press while the connectors are open closes them, which makes this one command
        // work as a toggle. The return matters: without it the lines below would open them again
        // at once.
        if (mover.MotorConnectorsOpen) {
            motor_connectors_close(cab, packet);
            return;
        }
        move(cab, cab.stlinoff_bt, 1.f);
        mover.MotorConnectorsOpen = true;
        cab.SetMotorConnectorsOnUnit(true);
    } else if (released(packet) && !latching_connector_button(cab)) {
        // a plain button holds the connectors open only while pressed
        move_quietly(cab.stlinoff_bt, 0.f);
        mover.MotorConnectorsOpen = false;
        cab.SetMotorConnectorsOnUnit(false);
    }
}

void motor_disconnect(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet)) {
        return;
    }
    auto &mover = controlling(cab);
    bool const unit_car = mover.Type == train_type::ezt;
    // In a multiple unit car it is enough that the occupied car is the controlling one, whatever
    // the cab. In other vehicles the driver must be at position 0, in neither end cab.
    if ((unit_car && &mover == cab.occupied_mover) || (!unit_car && cab.active_cab == 0)) {
        mover.CutOutDamagedMotors();
    }
}

void current_indicator_other_source(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.nextcurrent_sw, packet, missing::current_indicator_source)) {
        return;
    }
    if (pressed(packet)) {
        // The flag follows the button: set by the press, cleared by the release. Repeats reach
        // neither branch and change nothing.
        cab.next_current = true;
        move(cab, cab.nextcurrent_sw, 1.f);
    } else if (released(packet)) {
        cab.next_current = false;
        move_quietly(cab.nextcurrent_sw, 0.f);
    }
}

// ---------------------------------------------------------------- pumps with an off switch

struct pump_controls {
    // Pointers to members, so that one set of templates serves each pump and is applied to
    // whichever cab and vehicle the packet concerns. All four must name the same pump; the
    // compiler would accept a mix.
    TCabGauge TDriverCab::*gauge;
    bool (TVehiclePhysics::*set)(bool, int);
    // Sent only for a latching switch. A push button drives the pump through set alone and leaves
    // the off request as it was.
    bool (TVehiclePhysics::*set_off)(bool, int);
    TAuxDevice TVehiclePhysics::*device;
};

// These records are passed to the templates by reference as template arguments, which requires
// static storage duration. They have to stay at namespace scope and cannot become locals.
constexpr pump_controls fuel_pump{&TDriverCab::fuelpump_sw, &TVehiclePhysics::SetFuelPump,
                                  &TVehiclePhysics::SetFuelPumpOff, &TVehiclePhysics::FuelPump};
constexpr pump_controls oil_pump{&TDriverCab::oilpump_sw, &TVehiclePhysics::SetOilPump,
                                 &TVehiclePhysics::SetOilPumpOff, &TVehiclePhysics::OilPump};
constexpr pump_controls water_pump{&TDriverCab::waterpump_sw, &TVehiclePhysics::SetWaterPump,
                                   &TVehiclePhysics::SetWaterPumpOff, &TVehiclePhysics::WaterPump};

template <pump_controls const &pump>
void pump_enable(TDriverCab &cab, command_packet const &packet) {
    auto &gauge = cab.*pump.gauge;
    auto &mover = controlling(cab);
    if (spring_return(gauge)) {
        // a push button runs the pump while it is held
        if (pressed(packet)) {
            move(cab, gauge, 1.f);
            (mover.*pump.set)(true, cab_range);
        } else if (released(packet)) {
            move_quietly(gauge, 0.f);
            (mover.*pump.set)(false, cab_range);
        }
    } else if (pressed(packet)) {
        // A latching switch sends both requests, on and not off. Leaving out the second would keep
        // the off request from an earlier pump_disable standing beside the new on request.
        move(cab, gauge, 1.f);
        (mover.*pump.set)(true, cab_range);
        (mover.*pump.set_off)(false, cab_range);
    }
}

template <pump_controls const &pump>
void pump_disable(TDriverCab &cab, command_packet const &packet) {
    auto &gauge = cab.*pump.gauge;
    // A push button is ignored here, since its release in pump_enable already stops the pump. Only
    // a press on a latching switch gets past this line.
    if (!pressed(packet) || spring_return(gauge)) {
        return;
    }
    auto &mover = controlling(cab);
    move(cab, gauge, 0.f);
    (mover.*pump.set)(false, cab_range);
    (mover.*pump.set_off)(true, cab_range);
}

template <pump_controls const &pump>
void pump_toggle(TDriverCab &cab, command_packet const &packet) {
    // A push button hands on every packet, including the release, because that release is what
    // stops the pump. Testing for the press first would leave the pump running after the button is
    // let go.
    if (spring_return(cab.*pump.gauge)) {
        pump_enable<pump>(cab, packet);
    } else if (pressed(packet)) {
        // The current request on the vehicle picks the direction, not the gauge position, so the
        // toggle stays right when the two differ.
        if ((controlling(cab).*pump.device).SwitchOn) {
            pump_disable<pump>(cab, packet);
        } else {
            pump_enable<pump>(cab, packet);
        }
    }
}

// ---------------------------------------------------------------- breakers and switches without an off switch

struct plain_switch_controls {
    TCabGauge TDriverCab::*gauge;
    bool (TVehiclePhysics::*set)(bool, int);
    // A function rather than a member pointer, because the states lie at different depths: some
    // inside a device of the vehicle, the circuits link directly in it. Lambdas without captures
    // convert to this type.
    bool (*state)(TVehiclePhysics const &);
};

constexpr plain_switch_controls water_pump_breaker{
    &TDriverCab::waterpumpbreaker_sw, &TVehiclePhysics::SetWaterPumpBreaker,
    [](TVehiclePhysics const &mover) { return mover.WaterPump.Breaker; }};
constexpr plain_switch_controls water_heater_breaker{
    &TDriverCab::waterheaterbreaker_sw, &TVehiclePhysics::SetWaterHeaterBreaker,
    [](TVehiclePhysics const &mover) { return mover.WaterHeater.Breaker; }};
constexpr plain_switch_controls water_heater{&TDriverCab::waterheater_sw, &TVehiclePhysics::SetWaterHeater,
                                             [](TVehiclePhysics const &mover) { return mover.WaterHeater.Switch; }};
constexpr plain_switch_controls water_circuits_link{
    &TDriverCab::watercircuitslink_sw, &TVehiclePhysics::SetWaterCircuitsLink,
    [](TVehiclePhysics const &mover) { return mover.WaterCircuitsLink; }};

// The switch moves even where the vehicle keeps its state; only a change is sent.
template <plain_switch_controls const &controls>
void switch_on(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet)) {
        return;
    }
    auto &mover = controlling(cab);
    // The gauge moves before the state is tested, so a press still shows when the vehicle is
    // already on and nothing is sent.
    move(cab, cab.*controls.gauge, 1.f);
    if (!controls.state(mover)) {
        (mover.*controls.set)(true, cab_range);
    }
}

template <plain_switch_controls const &controls>
void switch_off(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet)) {
        return;
    }
    auto &mover = controlling(cab);
    move(cab, cab.*controls.gauge, 0.f);
    // The mirror of switch_on: a switch already off on the vehicle gets its gauge set to 0 but no
    // command.
    if (controls.state(mover)) {
        (mover.*controls.set)(false, cab_range);
    }
}

template <plain_switch_controls const &controls>
void switch_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        // Chooses by the vehicle's state. If the gauge shows 1 while the vehicle is off, the press
        // switches on and the two agree again.
        if (controls.state(controlling(cab))) {
            switch_off<controls>(cab, packet);
        } else {
            switch_on<controls>(cab, packet);
        }
    }
}

// ---------------------------------------------------------------- pantograph compressor and valve

// Without its switch a control acts only from the middle of the unit's own powered car.
bool pantograph_air_reachable(TDriverCab &cab, TCabGauge const &gauge) {
    // An existing switch is enough by itself, wherever the driver is. The test is made for one
    // gauge at a time, so the valve may be reachable while the compressor is not, and the other
    // way round.
    return exists(gauge) || (&unit(cab) == cab.occupied_mover && cab.active_cab == 0);
}

void pantograph_valve_set(TDriverCab &cab, command_packet const &packet, bool open) {
    if (!pressed(packet) || !pantograph_air_reachable(cab, cab.pantcompressorvalve_sw)) {
        return;
    }
    // The valve flag is kept on the controlling vehicle, while the compressor handler works on the
    // vehicle that unit(cab) gives. Opening sets the flag to true and the switch to 0; closing
    // sets false and 1.
    controlling(cab).PantsValveOpen = open;
    // the switch shows the valve closed
    move_quietly(cab.pantcompressorvalve_sw, shown(!open));
}

void pantograph_valve_enable(TDriverCab &cab, command_packet const &packet) {
    pantograph_valve_set(cab, packet, true);
}

void pantograph_valve_disable(TDriverCab &cab, command_packet const &packet) {
    pantograph_valve_set(cab, packet, false);
}

void pantograph_valve_toggle(TDriverCab &cab, command_packet const &packet) {
    // Both choices end in pantograph_valve_set, which tests the reach again, so a press from out
    // of reach changes nothing even though a direction was chosen here.
    if (pressed(packet)) {
        (controlling(cab).PantsValveOpen ? pantograph_valve_disable : pantograph_valve_enable)(cab, packet);
    }
}

void pantograph_compressor_activate(TDriverCab &cab, command_packet const &packet) {
    if (!pantograph_air_reachable(cab, cab.pantcompressor_sw)) {
        return;
    }
    auto &mover = unit(cab);
    // The release is dealt with first, so everything after this branch is a press or a repeat. It
    // clears the flag without asking for the pressure or the start mode.
    if (released(packet)) {
        mover.AuxCompressorOn = false;
        move_quietly(cab.pantcompressor_sw, 0.f);
        return;
    }
    // press and repeat: the hand-started compressor runs while held, up to its stop pressure
    if (mover.PantographPressure < pantograph_compressor_stop && mover.PantCompressorStart == start_mode::manual) {
        mover.AuxCompressorOn = true;
    }
    // The switch shows the press even when the compressor was not started. At 5.0 bar, for
    // example, it goes to 1 and AuxCompressorOn is left as it was.
    move_quietly(cab.pantcompressor_sw, 1.f);
}

// The handlers have internal linkage, so a command reaches one only through its row here. Naming a
// template with its record in a row also creates that instance.
constexpr cab_handler_entry entries[] = {
    {commands::heatingtoggle, heating_toggle},
    {commands::heatingenable, heating_enable},
    {commands::heatingdisable, heating_disable},
    {commands::motorblowerstogglefront, motor_blowers_toggle_front},
    {commands::motorblowerstogglerear, motor_blowers_toggle_rear},
    {commands::motorblowersdisableall, motor_blowers_disable_all},
    {commands::coolingfanstoggle, cooling_fans_toggle},
    {commands::motorconnectorsopen, motor_connectors_open},
    {commands::motorconnectorsclose, motor_connectors_close},
    {commands::motordisconnect, motor_disconnect},
    {commands::mucurrentindicatorothersourceactivate, current_indicator_other_source},
    {commands::waterpumpbreakertoggle, switch_toggle<water_pump_breaker>},
    {commands::waterpumpbreakerclose, switch_on<water_pump_breaker>},
    {commands::waterpumpbreakeropen, switch_off<water_pump_breaker>},
    {commands::waterpumptoggle, pump_toggle<water_pump>},
    {commands::waterpumpenable, pump_enable<water_pump>},
    {commands::waterpumpdisable, pump_disable<water_pump>},
    {commands::waterheaterbreakertoggle, switch_toggle<water_heater_breaker>},
    {commands::waterheaterbreakerclose, switch_on<water_heater_breaker>},
    {commands::waterheaterbreakeropen, switch_off<water_heater_breaker>},
    {commands::waterheatertoggle, switch_toggle<water_heater>},
    {commands::waterheaterenable, switch_on<water_heater>},
    {commands::waterheaterdisable, switch_off<water_heater>},
    {commands::watercircuitslinktoggle, switch_toggle<water_circuits_link>},
    {commands::watercircuitslinkenable, switch_on<water_circuits_link>},
    {commands::watercircuitslinkdisable, switch_off<water_circuits_link>},
    {commands::fuelpumptoggle, pump_toggle<fuel_pump>},
    {commands::fuelpumpenable, pump_enable<fuel_pump>},
    {commands::fuelpumpdisable, pump_disable<fuel_pump>},
    {commands::oilpumptoggle, pump_toggle<oil_pump>},
    {commands::oilpumpenable, pump_enable<oil_pump>},
    {commands::oilpumpdisable, pump_disable<oil_pump>},
    {commands::pantographcompressorvalvetoggle, pantograph_valve_toggle},
    {commands::pantographcompressorvalveenable, pantograph_valve_enable},
    {commands::pantographcompressorvalvedisable, pantograph_valve_disable},
    {commands::pantographcompressoractivate, pantograph_compressor_activate},
};

} // namespace

cab_handler_family auxiliary_handlers() {
    // The table has static storage duration, so a family that only refers to it stays valid after
    // the return.
    return entries;
}

void TDriverCab::SetMotorConnectorsOnUnit(bool open) {
    if (occupied_vehicle == nullptr) {
        return;
    }
    int outer = 0;
    TDynamicObject *vehicle = occupied_vehicle->ConsistEndFrom(outer, unit_walk_mask);
    // Vehicle ends are numbered 0 and 1, so 1 - outer is the opposite one: 0 gives 1 and 1 gives
    // 0. The walk goes on through that end.
    int onward = 1 - outer;
    // a ring of couplings ends after every vehicle was seen once
    std::size_t const limit = std::max<std::size_t>(simulation::vehicles().size(), 1);
    // The limit is at least 1, so the starting vehicle is set even when the registry is empty. The
    // walk also stops at a missing vehicle or one without physics.
    for (std::size_t step = 0; vehicle != nullptr && vehicle->Physics != nullptr && step < limit; ++step) {
        vehicle->Physics->MotorConnectorsOpen = open;
        // Tested after the vehicle has been set, so the last one of the unit is included. With
        // three cars joined by the mask and a fourth coupled without it, the third is set and then
        // the loop ends.
        if (!test_flags(vehicle->Physics->Couplers[static_cast<std::size_t>(onward)].CouplingBits, unit_walk_mask)) {
            break;
        }
        vehicle = vehicle->Neighbour(onward);
    }
}
