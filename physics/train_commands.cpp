// Train-line commands: the pending-command slot, passing a command along the coupled train, and
// the dispatcher with which a vehicle carries out a command it received.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/utilities.h"
#include "physics/fiz_values.h"
#include "physics/brake.h"
#include "physics/physics_types.h"

namespace {

constexpr int door_permit_sound = 0x10000;
constexpr double load_range_default = 10.0; // m
constexpr double standstill_kmh = 0.1;

// Symmetric range, so that negating or taking the absolute value of the result never overflows.
int to_int_saturated(double value) {
    constexpr int limit = std::numeric_limits<int>::max();
    // Converting NaN or a value outside int is undefined in C++, so these tests have to come
    // before the cast.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(limit)) {
        return limit;
    }
    if (value <= -static_cast<double>(limit)) {
        return -limit;
    }
    return static_cast<int>(value);
}

// A received command as the dispatcher sees it.
struct received_command {
    // Refers to the argument of ExecuteCommand, so a received_command must not outlive that call.
    std::string const &name;
    double value1;
    double value2;
    int mask;
    int arrival_end; // coupler it came in by; -1 when it did not come from a coupled vehicle

    // Rounds down, so -0.5 becomes -1 and fails a position check, while whole() would turn it into
    // a valid 0.
    int floored() const { return to_int_saturated(std::floor(value1)); }
    int whole() const { return to_int_saturated(value1); }
    // An exact comparison: 2 is not "on", although positive() accepts it.
    bool on() const { return value1 == 1.0; }
    bool positive() const { return value1 > 0.0; }
};

// Hands the command to the vehicle behind one coupler and has it carried out there at once. As
// most handlers pass it on in turn, the calls nest down the train, and a false from a distant
// vehicle comes back through pass_on and leaves the command pending along the way. The end of the
// train counts as success.
bool send_through_end(TVehiclePhysics &vehicle, int end, std::string const &command, double value1,
    double value2, int mask) {
    auto const &coupler = vehicle.Couplers[end];
    TVehiclePhysics *partner = coupler.Partner;
    // Every bit of the mask must be coupled; a mask of 0 therefore passes any joint with a
    // partner.
    if (partner == nullptr || (coupler.CouplingBits & mask) != mask) {
        return true;
    }
    // A partner joined by its coupler of the same index faces the other way.
    if (coupler.PartnerEnd == end) {
        // The sign has to fit the receiver's own ends. Sent through end 1 with value2 1 to a
        // partner joined by its end 1, the command arrives with -1, and SendToNeighbour there
        // sends it out by end 0, away from the sender.
        value2 = -value2;
    }
    // Refused when the partner still has the identical command pending, which also stops the
    // command from being run there a second time.
    if (!partner->SetPendingCommand(command, value1, value2, mask)) {
        return true;
    }
    // Has to follow SetPendingCommand, which resets the arrival end to -1.
    partner->PendingArrivalEnd = coupler.PartnerEnd;
    return partner->RunPendingCommand();
}

bool pass_on(TVehiclePhysics &vehicle, received_command const &command) {
    // With no active cab value2 is 0 and carries no direction; a turned vehicle would then hand
    // the command back to its sender, so it keeps walking away from where it came in.
    if (command.value2 == 0.0 && (command.arrival_end == 0 || command.arrival_end == 1)) {
        return send_through_end(vehicle, 1 - command.arrival_end, command.name, command.value1,
            command.value2, command.mask);
    }
    return vehicle.SendToNeighbour(command.name, command.value1, command.value2, command.mask);
}

// The door sides a door command selects. Its value has one bit per side as seen from the sender's
// cab, and value2's sign tells the receiver which way it faces relative to that cab.
std::array<bool, 2> selected_door_sides(int bits, double value2) {
    // With value2 above zero, bit 1 selects side 1 and bit 2 side 0; otherwise bit 1 selects side
    // 0 and bit 2 side 1. A value of 3 selects both sides either way.
    int const own = value2 > 0.0 ? 1 : 2;
    return {(bits & (3 - own)) != 0, (bits & own) != 0};
}

bool low_voltage_powered(TVehiclePhysics const &vehicle) {
    return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
}

bool remote_door_control(int control) {
    return control == 1 || control == 3 || control == 4;
}

// Runs after the new position is stored, since NotchHold tests it: the timer then restarts only in
// position 1 after IniCDelay. Without NotchHold it restarts in any position once SCDelay has
// passed.
void reset_notch_timer_after_main_ctrl(TVehiclePhysics &vehicle) {
    if (vehicle.NotchHold) {
        if (vehicle.NotchTimer >= vehicle.IniCDelay && vehicle.MainCtrlPos == 1) {
            vehicle.NotchTimer = 0.0;
        }
    } else if (vehicle.NotchTimer > vehicle.SCDelay) {
        vehicle.NotchTimer = 0.0;
    }
}

bool main_ctrl(TVehiclePhysics &vehicle, received_command const &command) {
    int const position = command.floored();
    // A negative position from a caller is no controller position.
    if (position >= 0 && position <= vehicle.MCPN) {
        vehicle.MainCtrlPos = position;
    }
    reset_notch_timer_after_main_ctrl(vehicle);
    return pass_on(vehicle, command);
}

bool scnd_ctrl(TVehiclePhysics &vehicle, received_command const &command) {
    int const position = command.floored();
    if (position >= 0 && position <= vehicle.SCPN) {
        vehicle.ScndCtrlPos = position;
    }
    if (vehicle.NotchTimer > vehicle.SCDelay) {
        vehicle.NotchTimer = 0.0;
    }
    return pass_on(vehicle, command);
}

bool eimic(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.EimicPosition = command.value1;
    return pass_on(vehicle, command);
}

TBrakePressure brake_pressure_row(TVehiclePhysics const &vehicle, int position) {
    // A lookup with find leaves the table unchanged; a position without a row gives a
    // default-constructed one.
    auto const row = vehicle.BrakePressureTable.find(position);
    return row == vehicle.BrakePressureTable.end() ? TBrakePressure{} : row->second;
}

bool ep_brake(TVehiclePhysics &vehicle, received_command const &command) {
    double const demand = command.value1;
    if (demand < 0.001) {
        vehicle.EpBrakeInhibit = true;
    }
    double input = demand;
    // A limit of 0 switches the check off. Only the valve input is withheld: EpBrakeDemand and the
    // command passed on keep the demand as received.
    if (vehicle.EP_max_Vel > 0.001 && vehicle.SpeedKmh > vehicle.EP_max_Vel && vehicle.EpBrakeInhibit) {
        input = 0.0;
    }
    if (vehicle.EP_min_Im > 0.001 && std::abs(vehicle.MotorCurrent) > vehicle.EP_min_Im && vehicle.EpBrakeInhibit) {
        input = 0.0;
    }
    if (vehicle.Brake != nullptr) {
        vehicle.Brake->SetEPInput(input);
    }
    vehicle.EpBrakeDemand = to_int_saturated(demand);
    vehicle.EpBrakeActive = vehicle.EpBrakeDemand > 0;
    if (demand < 0.001) {
        vehicle.EpBrakeInhibit = true;
    }
    vehicle.BrakeHandleRow = brake_pressure_row(vehicle, vehicle.BrakeHandlePos);
    return pass_on(vehicle, command);
}

bool brake_releaser(TVehiclePhysics &vehicle, received_command const &command) {
    // The releaser operation sends the command on itself.
    return vehicle.SetBrakeReleaser(to_int_saturated(command.value1 + 0.5));
}

// A switch flag set to value1 == 1 and the command passed on; a false condition leaves it.
bool set_switch(TVehiclePhysics &vehicle, received_command const &command, bool &flag, bool allowed) {
    // A vehicle that may not take the switch still relays it, so one with another start mode does
    // not cut off those behind it.
    if (allowed) {
        flag = command.on();
    }
    return pass_on(vehicle, command);
}

bool water_pump_breaker(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.WaterPump.Breaker, true);
}

bool water_pump(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.WaterPump.SwitchOn, vehicle.WaterPump.StartType != start_mode::battery);
}

// On and off are separate flags, each following its own command: 1 sets the flag and 0 clears it
// again. Clearing SwitchOn is therefore not the same as setting SwitchOff.
bool water_pump_off(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.WaterPump.SwitchOff, vehicle.WaterPump.StartType != start_mode::battery);
}

bool water_heater_breaker(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.WaterHeater.Breaker, true);
}

bool water_heater(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.WaterHeater.Switch, true);
}

bool water_circuits_link(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.WaterCircuitsLink, vehicle.WaterAuxCircuit);
}

bool fuel_pump(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.FuelPump.SwitchOn, vehicle.FuelPump.StartType != start_mode::automatic);
}

bool fuel_pump_off(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.FuelPump.SwitchOff, vehicle.FuelPump.StartType != start_mode::automatic);
}

bool oil_pump(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.OilPump.SwitchOn, vehicle.OilPump.StartType != start_mode::automatic);
}

bool oil_pump_off(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.OilPump.SwitchOff, vehicle.OilPump.StartType != start_mode::automatic);
}

// Blowers with any other start mode ignore the four blower commands but pass them on.
bool blower_switchable(TMotorBlower const &blower) {
    return blower.StartType == start_mode::manual || blower.StartType == start_mode::mixed;
}

bool front_blowers(TVehiclePhysics &vehicle, received_command const &command) {
    auto &blower = vehicle.MotorBlowers[0];
    return set_switch(vehicle, command, blower.SwitchOn, blower_switchable(blower));
}

bool front_blowers_off(TVehiclePhysics &vehicle, received_command const &command) {
    auto &blower = vehicle.MotorBlowers[0];
    return set_switch(vehicle, command, blower.SwitchOff, blower_switchable(blower));
}

bool rear_blowers(TVehiclePhysics &vehicle, received_command const &command) {
    auto &blower = vehicle.MotorBlowers[1];
    return set_switch(vehicle, command, blower.SwitchOn, blower_switchable(blower));
}

bool rear_blowers_off(TVehiclePhysics &vehicle, received_command const &command) {
    auto &blower = vehicle.MotorBlowers[1];
    return set_switch(vehicle, command, blower.SwitchOff, blower_switchable(blower));
}

bool compartment_lights(TVehiclePhysics &vehicle, received_command const &command) {
    if (vehicle.CompartmentLightsStart != start_mode::automatic) {
        vehicle.CompartmentLightsOn = command.on();
    }
    return pass_on(vehicle, command);
}

bool compartment_lights_off(TVehiclePhysics &vehicle, received_command const &command) {
    if (vehicle.CompartmentLightsStart != start_mode::automatic) {
        vehicle.CompartmentLightsOffOn = command.on();
    }
    return pass_on(vehicle, command);
}

bool main_switch(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.SwitchMain(command.positive());
    return pass_on(vehicle, command);
}

bool heating(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.HeatingOn = command.positive();
    return pass_on(vehicle, command);
}

bool direction(TVehiclePhysics &vehicle, received_command const &command) {
    int const position = command.floored();
    // Outside -1..1 the reverser would scale the traction force.
    if (position >= -1 && position <= 1) {
        vehicle.ReverserPos = position;
        // Derived from reverser and cab, so it must be recomputed whenever either changes;
        // cab_activation does the same. Reverser 1 with cab -1 gives -1, and without an active cab
        // it is 0.
        vehicle.TravelDirection = vehicle.ReverserPos * vehicle.ActiveCab;
    }
    return pass_on(vehicle, command);
}

bool cab_activation(TVehiclePhysics &vehicle, received_command const &command) {
    // send_through_end flips value2 for a turned vehicle, so the product names the cab in this
    // vehicle's own sense: value1 1 arriving with value2 -1 makes ActiveCab -1.
    int const cab = to_int_saturated(command.value1 * command.value2);
    vehicle.ActiveCab = (cab == 1 || cab == -1) ? cab : 0;
    vehicle.TravelDirection = vehicle.ReverserPos * vehicle.ActiveCab;
    // Only the vehicle whose own cab was activated holds it.
    vehicle.CabActivated = false;
    return pass_on(vehicle, command);
}

bool auto_relay(TVehiclePhysics &vehicle, received_command const &command) {
    // A vehicle whose AutoRelay is not 2 ends up with the relay off whatever was sent.
    vehicle.NotchingRelayOn = command.on() && vehicle.AutoRelay == 2;
    return pass_on(vehicle, command);
}

bool relay_reset(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.ResetRelays(command.whole(), 0);
    return pass_on(vehicle, command);
}

bool converter(TVehiclePhysics &vehicle, received_command const &command) {
    if (vehicle.ConverterStart == start_mode::manual) {
        vehicle.ConverterAllow = command.positive();
    }
    return pass_on(vehicle, command);
}

bool battery(TVehiclePhysics &vehicle, received_command const &command) {
    if (vehicle.BatteryStart == start_mode::manual) {
        vehicle.Battery = command.positive();
    }
    return pass_on(vehicle, command);
}

bool compressor(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.SetCompressor(command.on(), 0);
    return pass_on(vehicle, command);
}

bool compressor_preset(TVehiclePhysics &vehicle, received_command const &command) {
    // Limits the position to 0 up to and including CompressorListSize; an empty list leaves 0.
    vehicle.CompressorListPos = std::min(vehicle.CompressorListSize, std::max(0, command.whole()));
    return pass_on(vehicle, command);
}

bool door_permit(TVehiclePhysics &vehicle, received_command const &command) {
    // The magnitude of value1 selects the sides and its sign grants or withdraws the permit: 3
    // grants both, -3 withdraws both. The absolute value cannot overflow because whole() saturates
    // symmetrically.
    auto const sides = selected_door_sides(std::abs(command.whole()), command.value2);
    for (int side = 0; side < 2; ++side) {
        if (sides[side]) {
            vehicle.SetDoorPermitSide(side, command.positive());
        }
    }
    return pass_on(vehicle, command);
}

bool door_open(TVehiclePhysics &vehicle, received_command const &command) {
    // Without low voltage, or with another kind of door control, the request has no effect here
    // but is still passed on.
    if (remote_door_control(vehicle.OpenCtrl) && low_voltage_powered(vehicle)) {
        auto const sides = selected_door_sides(command.whole(), command.value2);
        for (int side = 0; side < 2; ++side) {
            if (sides[side]) {
                vehicle.Doors[side].RemoteOpen = true;
                // An opening request cancels a pending closing one, and door_close does the
                // reverse, so the two flags are not left set together for a side.
                vehicle.Doors[side].RemoteClose = false;
            }
        }
    }
    return pass_on(vehicle, command);
}

bool door_close(TVehiclePhysics &vehicle, received_command const &command) {
    if (remote_door_control(vehicle.CloseCtrl) && low_voltage_powered(vehicle)) {
        auto const sides = selected_door_sides(command.whole(), command.value2);
        for (int side = 0; side < 2; ++side) {
            if (sides[side]) {
                vehicle.Doors[side].RemoteClose = true;
                vehicle.Doors[side].RemoteOpen = false;
            }
        }
    }
    return pass_on(vehicle, command);
}

bool door_lock(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.DoorLockOn, true);
}

bool door_step(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.DoorStepOn, true);
}

bool door_mode(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.DoorMode = command.on();
    return pass_on(vehicle, command);
}

bool departure_signal(TVehiclePhysics &vehicle, received_command const &command) {
    return set_switch(vehicle, command, vehicle.DepartureSignalOn, true);
}

// value1 carries the action in its low six bits, bit 6 whether the sender's cab is not the rear
// one and bit 7 the pantograph index as the sender counts it.
bool pant_valve(TVehiclePhysics &vehicle, received_command const &command) {
    int const bits = command.whole();
    bool const b7 = (bits & 0x80) != 0;
    bool const b6 = (bits & 0x40) != 0;
    int const action = bits & ~0xC0;
    bool control = false;
    if (vehicle.Type != train_type::ezt && vehicle.Type != train_type::et41) {
        // value2 -1 sends the command out by end 0, so coupler 1 is the side it came from;
        // otherwise it is coupler 0.
        auto const &coupler = vehicle.Couplers[command.value2 == -1.0 ? 1 : 0];
        control = (coupler.CouplingBits & coupling::control) != 0;
    }
    bool const own = vehicle.ActiveCab != -1;
    // Decides whether the sender's count of pantographs runs opposite to this vehicle's. With bit
    // 6 set, bit 7 clear and ActiveCab 1, pantograph 0 is used without a control coupling and
    // pantograph 1 with one.
    bool const flip = b6 == own ? control : !control;
    int const pantograph = flip ? (b7 ? 0 : 1) : (b7 ? 1 : 0);
    vehicle.CommandPantograph(pantograph, action, 0);
    return pass_on(vehicle, command);
}

bool pants_valve(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.CommandSelectedPantographs(command.whole(), 0);
    return pass_on(vehicle, command);
}

bool pant_all_down(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.SetPantographsAllDown(command.on(), 0);
    return pass_on(vehicle, command);
}

bool max_current(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.SetMaxCurrentSwitch(command.on(), 0);
    return pass_on(vehicle, command);
}

bool min_current(TVehiclePhysics &vehicle, received_command const &command) {
    // The relay operation sends the command on itself.
    return vehicle.SelectOverloadRelayCurrent(command.on());
}

bool set_damage(TVehiclePhysics &vehicle, received_command const &command) {
    int const bits = command.floored();
    // value2 chooses the sign with which the bits go to change_flags. Any other value returns
    // false, which leaves the command pending. Damage concerns the addressed vehicle and is not
    // passed on.
    if (command.value2 == 1.0) {
        return change_flags(vehicle.Damage, bits);
    }
    if (command.value2 == -1.0) {
        return change_flags(vehicle.Damage, -bits);
    }
    return false;
}

bool emergency_brake(TVehiclePhysics &vehicle, received_command const &command) {
    return vehicle.SetEmergencyBrake(command.floored() == 1);
}

bool brake_delay(TVehiclePhysics &vehicle, received_command const &command) {
    int const mode = command.floored();
    // The stored mode follows only when the brake accepts it; a vehicle without a brake object
    // refuses.
    bool const accepted = vehicle.Brake != nullptr && vehicle.Brake->SetDelayMode(mode);
    if (accepted) {
        vehicle.BrakeDelayMode = mode;
    }
    // Passed on either way; a refusal keeps the command pending here.
    pass_on(vehicle, command);
    return accepted;
}

bool sandbox(TVehiclePhysics &vehicle, received_command const &command) {
    // Not passed on: sanding reaches only the vehicle next to the sender.
    return vehicle.SetSandbox(command.on(), 0);
}

bool cab_signal(TVehiclePhysics &vehicle, received_command const &) {
    auto &safety = vehicle.SafetySystem;
    if (safety.CabSignal && safety.Powered) {
        safety.Alarm = true;
    }
    // Handled even without a powered cab signal, so the command does not stay pending, and it is
    // not passed on.
    return true;
}

bool within_load_range(TVehiclePhysics const &vehicle, received_command const &command) {
    // For load commands value2 is a range in metres instead of a direction; 1 or less selects the
    // default of 10 m.
    double const range = command.value2 > 1.0 ? command.value2 : load_range_default;
    return vehicle.DistanceToLocation(vehicle.PendingLocation) < range;
}

bool load(TVehiclePhysics &vehicle, received_command const &command) {
    std::string const type = to_lower_copy(fiz_value_of_key("Load", command.name));
    // The vehicle must stand, have room and be near the place named by the command. The overload
    // factor counts as room: with MaxLoad 50 and a factor of 0.1 loading goes on up to 55.
    bool const possible = vehicle.SpeedKmh < standstill_kmh && vehicle.MaxLoad > 0.f
        && (1.0 + vehicle.OverLoadFactor) * vehicle.MaxLoad > vehicle.LoadAmount
        && within_load_range(vehicle, command);
    if (!possible) {
        // Waiting time must not count as loading time. Returning false keeps the command pending,
        // so it is tried again at the next run.
        vehicle.LoadExchangeTimer = 0.0;
        return false;
    }
    // BeginLoadExchange refuses a type other than LoadName, so an empty vehicle takes on the new
    // type first.
    if (vehicle.LoadAmount == 0.f) {
        vehicle.SetLoad(type, 0.0);
    }
    return vehicle.BeginLoadExchange(vehicle.LoadSpeed, type);
}

bool unload(TVehiclePhysics &vehicle, received_command const &command) {
    std::string const type = to_lower_copy(fiz_value_of_key("UnLoad", command.name));
    bool const possible = vehicle.SpeedKmh < standstill_kmh && vehicle.LoadAmount > 0.f
        && within_load_range(vehicle, command);
    if (!possible) {
        vehicle.LoadExchangeTimer = 0.0;
        return false;
    }
    // By command the load leaves at the loading rate.
    return vehicle.BeginLoadExchange(-vehicle.LoadSpeed, type);
}

bool speed_cntrl(TVehiclePhysics &vehicle, received_command const &command) {
    if (vehicle.EngineType == engine_type::electric_induction_motor || vehicle.SpeedCtrl) {
        // select_set_speed writes the same field only at the moment its delay expires, so a value
        // received after that stands until the position changes.
        vehicle.SpeedCtrlValue = std::round(command.value1);
    }
    return pass_on(vehicle, command);
}

bool speed_ctrl_parking(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.SpeedCtrlParking = command.value1 != 0.0;
    return pass_on(vehicle, command);
}

bool spring_brake(TVehiclePhysics &vehicle, received_command const &command) {
    // Unlike the door commands, this one ends at a vehicle without low voltage: it counts as
    // handled and is not passed on.
    if (!low_voltage_powered(vehicle)) {
        return true;
    }
    vehicle.SpringBrakeActive = command.positive();
    return pass_on(vehicle, command);
}

using command_handler = bool (*)(TVehiclePhysics &, received_command const &);

struct command_entry {
    std::string_view name;
    // A handler returns true when the command is done with, which lets RunPendingCommand clear the
    // slot, and false to keep it for another try.
    command_handler handler;
    bool prefix = false; // the name is followed by the load type
};

// In the dispatcher's fixed order; names not listed stay pending.
constexpr std::array<command_entry, 53> command_table{{
    {"MainCtrl", main_ctrl},
    {"ScndCtrl", scnd_ctrl},
    {"EIMIC", eimic},
    {"Brake", ep_brake},
    {"BrakeReleaser", brake_releaser},
    {"WaterPumpBreakerSwitch", water_pump_breaker},
    {"WaterPumpSwitch", water_pump},
    {"WaterPumpSwitchOff", water_pump_off},
    {"WaterHeaterBreakerSwitch", water_heater_breaker},
    {"WaterHeaterSwitch", water_heater},
    {"WaterCircuitsLinkSwitch", water_circuits_link},
    {"FuelPumpSwitch", fuel_pump},
    {"FuelPumpSwitchOff", fuel_pump_off},
    {"OilPumpSwitch", oil_pump},
    {"OilPumpSwitchOff", oil_pump_off},
    {"MotorBlowersFrontSwitch", front_blowers},
    {"MotorBlowersFrontSwitchOff", front_blowers_off},
    {"MotorBlowersRearSwitch", rear_blowers},
    {"MotorBlowersRearSwitchOff", rear_blowers_off},
    {"CompartmentLightsSwitch", compartment_lights},
    {"CompartmentLightsSwitchOff", compartment_lights_off},
    {"MainSwitch", main_switch},
    {"HeatingSwitch", heating},
    {"Direction", direction},
    {"CabActivisation", cab_activation},
    {"AutoRelaySwitch", auto_relay},
    {"RelayReset", relay_reset},
    {"ConverterSwitch", converter},
    {"BatterySwitch", battery},
    {"CompressorSwitch", compressor},
    {"CompressorPreset", compressor_preset},
    {"DoorPermit", door_permit},
    {"DoorOpen", door_open},
    {"DoorClose", door_close},
    {"DoorLock", door_lock},
    {"DoorStep", door_step},
    {"DoorMode", door_mode},
    {"DepartureSignal", departure_signal},
    {"PantValve", pant_valve},
    {"PantsValve", pants_valve},
    {"PantAllDown", pant_all_down},
    {"MaxCurrentSwitch", max_current},
    {"MinCurrentSwitch", min_current},
    {"SetDamage", set_damage},
    {"Emergency_brake", emergency_brake},
    {"BrakeDelay", brake_delay},
    {"Sandbox", sandbox},
    {"CabSignal", cab_signal},
    {"Load=", load, true},
    {"UnLoad=", unload, true},
    {"SpeedCntrl", speed_cntrl},
    {"SpeedCtrlUnit.Parking", speed_ctrl_parking},
    {"SpringBrakeActivate", spring_brake},
}};

// The prefixes include the equals sign, and "UnLoad=" does not begin with "Load=", so each load
// command matches its own entry whatever the order.
bool matches(command_entry const &entry, std::string const &command) {
    return entry.prefix ? command.starts_with(entry.name) : command == entry.name;
}

} // namespace

bool TVehiclePhysics::SendToNeighbour(std::string const &command, double value1, double value2, int mask) {
    // -0.0 counts as >= 0: it goes to the rear.
    int const end = value2 >= 0.0 ? 1 : 0;
    return send_through_end(*this, end, command, value1, value2, mask);
}

bool TVehiclePhysics::SetPendingCommand(std::string const &command, double value1, double value2, int mask) {
    // An identical pending command is refused without touching the slot, so the arrival end and
    // the time already counted for a load exchange survive.
    if (command == PendingCommand && value1 == PendingValue1 && value2 == PendingValue2
        && mask == PendingCouplingMask) {
        return false;
    }
    PendingCommand = command;
    PendingValue1 = value1;
    PendingValue2 = value2;
    PendingCouplingMask = mask;
    PendingArrivalEnd = -1;
    // A new command starts its load exchange with no time credited.
    LoadExchangeTimer = 0.0;
    return true;
}

bool TVehiclePhysics::RunPendingCommand() {
    if (PendingCommand.empty()) {
        return false;
    }
    // A copy, because ExecuteCommand keeps a reference to the name while its handlers run, and a
    // command returning through the train could replace PendingCommand meanwhile.
    std::string const command = PendingCommand;
    // The values are passed as copies, but BeginLoadExchange lowers PendingValue1 itself, so a
    // load command that stays pending carries on with the remaining amount.
    bool const handled = ExecuteCommand(command, PendingValue1, PendingValue2, PendingCouplingMask);
    if (handled) {
        PendingCommand.clear();
        PendingValue1 = 0.0;
        PendingValue2 = 0.0;
        PendingCouplingMask = 0;
        PendingLocation = glm::dvec3{0.0};
        PendingArrivalEnd = -1;
        // A handled command wakes a sleeping vehicle; one that stays pending does not.
        if (!Awake) {
            Awake = true;
            IdleTime = 0.0;
        }
    }
    return handled;
}

// Replaces whatever is pending without the duplicate test of SetPendingCommand and does not carry
// the command out; that takes a later RunPendingCommand. It leaves LoadExchangeTimer alone.
void TVehiclePhysics::QueueExternalCommand(
    std::string const &command, double value1, double value2, glm::dvec3 const &location) {
    // The mask is left as it is: 0 after a handled command, so the command passes any joint.
    PendingCommand = command;
    PendingValue1 = value1;
    PendingValue2 = value2;
    PendingLocation = location;
    PendingArrivalEnd = -1;
}

bool TVehiclePhysics::ExecuteCommand(std::string const &command, double value1, double value2, int mask) {
    // A value no caller can mean: handled without effect, so that it neither stays pending nor
    // travels on.
    if (!std::isfinite(value1) || !std::isfinite(value2)) {
        return true;
    }
    // The arrival end is read from the pending slot rather than passed in, so it is right only if
    // the slot still belongs to this command.
    received_command const received{command, value1, value2, mask, PendingArrivalEnd};
    for (auto const &entry : command_table) {
        if (matches(entry, command)) {
            return entry.handler(*this, received);
        }
    }
    return false;
}

bool TVehiclePhysics::SendByRange(std::string const &command, double value1, double value2, int range) {
    // Range 0 means this vehicle alone: nothing is sent and the result is true. Range 1 stays
    // within the unit, and any other value uses the train mask.
    if (range == 0) {
        return true;
    }
    return SendToNeighbour(command, value1, value2, range == 1 ? coupling::unit_mask : coupling::train_mask);
}

bool TVehiclePhysics::SetDoorPermitSide(int side, bool state) {
    if (side < 0 || side > 1) {
        return false;
    }
    bool const old = Doors[side].Permit;
    Doors[side].Permit = state;
    // The sound belongs to the moment of granting; repeating a permit or withdrawing it is silent.
    if (state && !old) {
        change_flags(SoundFlags, door_permit_sound);
    }
    return state != old;
}

bool TVehiclePhysics::SetEmergencyBrake(bool state) {
    if (BrakeSystem == 0 || BCPN <= 0) {
        return false;
    }
    if (state) {
        if (EmergencyBrakeFlag) {
            return false;
        }
        EmergencyBrakeFlag = true;
        return true;
    }
    // Release is possible only near a stand. A release command received while moving returns false
    // and so stays pending until a later run finds the vehicle slow enough.
    if (std::abs(Velocity) < 0.1) {
        EmergencyBrakeFlag = false;
        return true;
    }
    return false;
}

double TVehiclePhysics::DistanceToLocation(glm::dvec3 const &location) const {
    // The horizontal distance less the vehicle's length: 25 m away with L 15 gives 10. Close by
    // the result is negative and lies within any positive range.
    return std::hypot(Position.x - location.x, Position.y - location.y) - L;
}

// Moves one portion of the load per call and returns true once the exchange is finished, which is
// what clears the load command. A positive rate loads and a negative one unloads.
bool TVehiclePhysics::BeginLoadExchange(double rate, std::string const &load_type) {
    if (rate == 0.0) {
        LoadStatus = 4;
        return true;
    }
    // With no type or the wrong one nothing moves, and the result depends on the status left from
    // before.
    if (load_type.empty() || load_type != LoadName) {
        return LoadStatus > 3;
    }
    // The portion covers the time since the last one: a rate of 2 and 0.5 s give 1, or 0.5 while
    // the vehicle is above MaxLoad. Right after a timer reset it is 0, and the call just sets the
    // status.
    double amount = std::abs(rate * LoadExchangeTimer);
    if (LoadAmount > MaxLoad) {
        amount *= 0.5;
    }
    bool moved = false;
    if (rate < 0.0) {
        LoadStatus = 1;
        if (amount > 0.0) {
            moved = true;
            LoadExchangeTimer = 0.0;
            LoadAmount = static_cast<float>(LoadAmount - amount);
            // PendingValue1 is the amount still to be moved, so the request ends when it reaches
            // zero, even if the vehicle is neither empty nor full.
            PendingValue1 -= amount;
            if (LoadAmount <= 0.f || PendingValue1 <= 0.0) {
                LoadStatus = 4;
                // The last portion may overshoot, and this brings the load back to exactly 0, on
                // which the test below relies to drop the load type.
                LoadAmount = std::clamp(LoadAmount, 0.f, std::max(0.f, MaxLoad));
            }
            if (LoadAmount == 0.f) {
                SetLoad("", 0.0);
            }
        }
    } else {
        LoadStatus = 2;
        if (amount > 0.0) {
            moved = true;
            LoadExchangeTimer = 0.0;
            LoadAmount = static_cast<float>(LoadAmount + amount);
            PendingValue1 -= amount;
            double const limit = (1.0 + OverLoadFactor) * MaxLoad;
            if (LoadAmount >= limit || PendingValue1 <= 0.0) {
                LoadStatus = 4;
                // The last portion may pass the limit; the surplus is cut off here.
                LoadAmount = static_cast<float>(std::min<double>(LoadAmount, limit));
            }
        }
    }
    // The mass depends on the load, so it is recomputed only when a portion was moved.
    if (moved) {
        MassWithLoad();
    }
    return LoadStatus > 3;
}
