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
#include "physics/brake.h"
#include "physics/physics_types.h"

namespace {

constexpr int door_permit_sound = 0x10000;

// Symmetric range, so that negating or taking the absolute value of the result never overflows.
int to_int_saturated(double value) {
    constexpr int limit = std::numeric_limits<int>::max();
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
    std::string const &name;
    double value1;
    double value2;
    int mask;
    int arrival_end; // coupler it came in by; -1 when it did not come from a coupled vehicle

    int floored() const { return to_int_saturated(std::floor(value1)); }
    int whole() const { return to_int_saturated(value1); }
    bool on() const { return value1 == 1.0; }
    bool positive() const { return value1 > 0.0; }
};

bool send_through_end(TVehiclePhysics &vehicle, int end, std::string const &command, double value1,
    double value2, int mask) {
    auto const &coupler = vehicle.Couplers[end];
    TVehiclePhysics *partner = coupler.Partner;
    if (partner == nullptr || (coupler.CouplingBits & mask) != mask) {
        return true;
    }
    // A partner joined by its coupler of the same index faces the other way.
    if (coupler.PartnerEnd == end) {
        value2 = -value2;
    }
    if (!partner->SetPendingCommand(command, value1, value2, mask)) {
        return true;
    }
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
    int const own = value2 > 0.0 ? 1 : 2;
    return {(bits & (3 - own)) != 0, (bits & own) != 0};
}

bool low_voltage_powered(TVehiclePhysics const &vehicle) {
    return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
}

bool remote_door_control(int control) {
    return control == 1 || control == 3 || control == 4;
}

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
    if (position <= vehicle.MCPN) {
        vehicle.MainCtrlPos = position;
    }
    reset_notch_timer_after_main_ctrl(vehicle);
    return pass_on(vehicle, command);
}

bool scnd_ctrl(TVehiclePhysics &vehicle, received_command const &command) {
    int const position = command.floored();
    if (position <= vehicle.SCPN) {
        vehicle.ScndCtrlPos = position;
    }
    if (vehicle.NotchTimer > vehicle.SCDelay) {
        vehicle.NotchTimer = 0.0;
    }
    return pass_on(vehicle, command);
}

bool brake_releaser(TVehiclePhysics &vehicle, received_command const &command) {
    // The releaser operation sends the command on itself.
    return vehicle.SetBrakeReleaser(to_int_saturated(command.value1 + 0.5));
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

bool direction(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.ReverserPos = command.floored();
    vehicle.TravelDirection = vehicle.ReverserPos * vehicle.ActiveCab;
    return pass_on(vehicle, command);
}

bool cab_activation(TVehiclePhysics &vehicle, received_command const &command) {
    int const cab = to_int_saturated(command.value1 * command.value2);
    vehicle.ActiveCab = (cab == 1 || cab == -1) ? cab : 0;
    vehicle.TravelDirection = vehicle.ReverserPos * vehicle.ActiveCab;
    // Only the vehicle whose own cab was activated holds it.
    vehicle.CabActivated = false;
    return pass_on(vehicle, command);
}

bool auto_relay(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.NotchingRelayOn = command.on() && vehicle.AutoRelay == 2;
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
    vehicle.CompressorListPos = std::min(vehicle.CompressorListSize, std::max(0, command.whole()));
    return pass_on(vehicle, command);
}

bool door_permit(TVehiclePhysics &vehicle, received_command const &command) {
    auto const sides = selected_door_sides(std::abs(command.whole()), command.value2);
    for (int side = 0; side < 2; ++side) {
        if (sides[side]) {
            vehicle.SetDoorPermitSide(side, command.positive());
        }
    }
    return pass_on(vehicle, command);
}

bool door_open(TVehiclePhysics &vehicle, received_command const &command) {
    if (remote_door_control(vehicle.OpenCtrl) && low_voltage_powered(vehicle)) {
        auto const sides = selected_door_sides(command.whole(), command.value2);
        for (int side = 0; side < 2; ++side) {
            if (sides[side]) {
                vehicle.Doors[side].RemoteOpen = true;
                vehicle.Doors[side].RemoteClose = false;
            }
        }
    }
    return pass_on(vehicle, command);
}

bool door_mode(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.DoorMode = command.on();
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

bool brake_delay(TVehiclePhysics &vehicle, received_command const &command) {
    int const mode = command.floored();
    bool const accepted = vehicle.Brake != nullptr && vehicle.Brake->SetDelayMode(mode);
    if (accepted) {
        vehicle.BrakeDelayMode = mode;
    }
    // Passed on either way; a refusal keeps the command pending here.
    pass_on(vehicle, command);
    return accepted;
}

bool speed_ctrl_parking(TVehiclePhysics &vehicle, received_command const &command) {
    vehicle.SpeedCtrlParking = command.value1 != 0.0;
    return pass_on(vehicle, command);
}

bool spring_brake(TVehiclePhysics &vehicle, received_command const &command) {
    if (!low_voltage_powered(vehicle)) {
        return true;
    }
    vehicle.SpringBrakeActive = command.positive();
    return pass_on(vehicle, command);
}

using command_handler = bool (*)(TVehiclePhysics &, received_command const &);

struct command_entry {
    std::string_view name;
    command_handler handler;
};

// In the dispatcher's fixed order; names not listed stay pending.
constexpr std::array<command_entry, 21> command_table{{
    {"MainCtrl", main_ctrl},
    {"ScndCtrl", scnd_ctrl},
    {"BrakeReleaser", brake_releaser},
    {"CompartmentLightsSwitch", compartment_lights},
    {"CompartmentLightsSwitchOff", compartment_lights_off},
    {"MainSwitch", main_switch},
    {"Direction", direction},
    {"CabActivisation", cab_activation},
    {"AutoRelaySwitch", auto_relay},
    {"ConverterSwitch", converter},
    {"BatterySwitch", battery},
    {"CompressorSwitch", compressor},
    {"CompressorPreset", compressor_preset},
    {"DoorPermit", door_permit},
    {"DoorOpen", door_open},
    {"DoorMode", door_mode},
    {"MaxCurrentSwitch", max_current},
    {"MinCurrentSwitch", min_current},
    {"BrakeDelay", brake_delay},
    {"SpeedCtrlUnit.Parking", speed_ctrl_parking},
    {"SpringBrakeActivate", spring_brake},
}};

} // namespace

bool TVehiclePhysics::SendToNeighbour(std::string const &command, double value1, double value2, int mask) {
    // -0.0 counts as >= 0: it goes to the rear.
    int const end = value2 >= 0.0 ? 1 : 0;
    return send_through_end(*this, end, command, value1, value2, mask);
}

bool TVehiclePhysics::SetPendingCommand(std::string const &command, double value1, double value2, int mask) {
    if (command == PendingCommand && value1 == PendingValue1 && value2 == PendingValue2
        && mask == PendingCouplingMask) {
        return false;
    }
    PendingCommand = command;
    PendingValue1 = value1;
    PendingValue2 = value2;
    PendingCouplingMask = mask;
    PendingArrivalEnd = -1;
    LoadExchangeTimer = 0.0;
    return true;
}

bool TVehiclePhysics::RunPendingCommand() {
    if (PendingCommand.empty()) {
        return false;
    }
    std::string const command = PendingCommand;
    bool const handled = ExecuteCommand(command, PendingValue1, PendingValue2, PendingCouplingMask);
    if (handled) {
        PendingCommand.clear();
        PendingValue1 = 0.0;
        PendingValue2 = 0.0;
        PendingCouplingMask = 0;
        PendingLocation = glm::dvec3{0.0};
        PendingArrivalEnd = -1;
        if (!Awake) {
            Awake = true;
            IdleTime = 0.0;
        }
    }
    return handled;
}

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
    received_command const received{command, value1, value2, mask, PendingArrivalEnd};
    for (auto const &entry : command_table) {
        if (entry.name == command) {
            return entry.handler(*this, received);
        }
    }
    return false;
}

bool TVehiclePhysics::SendByRange(std::string const &command, double value1, double value2, int range) {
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
    if (state && !old) {
        change_flags(SoundFlags, door_permit_sound);
    }
    return state != old;
}
