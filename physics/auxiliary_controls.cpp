// Auxiliary and brake controls of TVehiclePhysics: pumps, heater, blowers, pantographs, doors,
// sanding, cruise-control set points, EP brake switches, universal keys and the manual brakes.
// They only store switch states and send them along the train; the systems step acts on them.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"

namespace {

// Takes the driver's requests for auxiliaries and brakes, checks them against the vehicle's
// equipment and state, and stores the result in its fields. Plain switches share store_and_send,
// which also passes the request to other vehicles; pantographs, doors and sanding encode or filter
// their commands themselves. Cruise-control and manual brake setters change this vehicle alone.
// For most setters the returned bool tells whether this vehicle's own state changed, not whether a
// command went out.
constexpr int st113_handle = 12;
constexpr int highest_manual_brake = 20;

double flag_value(bool state) {
    return state ? 1.0 : 0.0;
}

// Stores one switch and sends its command by range, changed or not.
bool store_and_send(TVehiclePhysics &vehicle, bool &flag, bool state, char const *command, int range) {
    // The comparison has to come before the assignment. It affects just the return value, since
    // the command is sent either way and can bring vehicles holding a different state into line.
    bool const changed = flag != state;
    flag = state;
    vehicle.SendByRange(command, flag_value(state), vehicle.ActiveCab, range);
    return changed;
}

bool manual_or_mixed(int start_type) {
    return start_type == start_mode::manual || start_type == start_mode::mixed;
}

// Callers test this before indexing MotorBlowers; 0 selects the front blower, 1 the rear.
bool blower_index_valid(int blower) {
    return blower == 0 || blower == 1;
}

bool has_collectors(TVehiclePhysics const &vehicle) {
    return vehicle.EnginePowerSource.SourceType == power_source_kind::current_collector
        && vehicle.EnginePowerSource.CollectorParameters.CollectorsNo > 0;
}

// The valve actions 0-6 on one pair of request flags.
void apply_pantograph_action(bool &raise, bool &lower, int action) {
    // Actions 0 to 2 set both flags together, while 3 to 6 touch one and leave the other. Action 5
    // after action 1 therefore leaves both requests true.
    switch (action) {
    case 0: raise = false; lower = false; break;
    case 1: raise = true; lower = false; break;
    case 2: raise = false; lower = true; break;
    case 3: raise = true; break;
    case 4: raise = false; break;
    case 5: lower = true; break;
    case 6: lower = false; break;
    default: break;
    }
}

bool low_voltage_powered(TVehiclePhysics const &vehicle) {
    return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
}

} // namespace

// ---------------------------------------------------------------- plain switches

bool TVehiclePhysics::SetFuelPump(bool state, int range) {
    // A pump that starts automatically refuses the switch: nothing is stored or sent.
    if (FuelPump.StartType == start_mode::automatic) {
        return false;
    }
    return store_and_send(*this, FuelPump.SwitchOn, state, "FuelPumpSwitch", range);
}

// SwitchOff is a flag of its own, so setting it leaves SwitchOn as it was, and the two travel as
// separate commands.
bool TVehiclePhysics::SetFuelPumpOff(bool state, int range) {
    if (FuelPump.StartType == start_mode::automatic) {
        return false;
    }
    return store_and_send(*this, FuelPump.SwitchOff, state, "FuelPumpSwitchOff", range);
}

bool TVehiclePhysics::SetOilPump(bool state, int range) {
    if (OilPump.StartType == start_mode::automatic) {
        return false;
    }
    return store_and_send(*this, OilPump.SwitchOn, state, "OilPumpSwitch", range);
}

bool TVehiclePhysics::SetOilPumpOff(bool state, int range) {
    if (OilPump.StartType == start_mode::automatic) {
        return false;
    }
    return store_and_send(*this, OilPump.SwitchOff, state, "OilPumpSwitchOff", range);
}

// The refused start type here is battery, unlike the fuel and oil pumps, which refuse automatic.
bool TVehiclePhysics::SetWaterPump(bool state, int range) {
    if (WaterPump.StartType == start_mode::battery) {
        return false;
    }
    return store_and_send(*this, WaterPump.SwitchOn, state, "WaterPumpSwitch", range);
}

bool TVehiclePhysics::SetWaterPumpOff(bool state, int range) {
    if (WaterPump.StartType == start_mode::battery) {
        return false;
    }
    return store_and_send(*this, WaterPump.SwitchOff, state, "WaterPumpSwitchOff", range);
}

bool TVehiclePhysics::SetWaterPumpBreaker(bool state, int range) {
    return store_and_send(*this, WaterPump.Breaker, state, "WaterPumpBreakerSwitch", range);
}

bool TVehiclePhysics::SetWaterHeaterBreaker(bool state, int range) {
    return store_and_send(*this, WaterHeater.Breaker, state, "WaterHeaterBreakerSwitch", range);
}

bool TVehiclePhysics::SetWaterHeater(bool state, int range) {
    return store_and_send(*this, WaterHeater.Switch, state, "WaterHeaterSwitch", range);
}

bool TVehiclePhysics::SetWaterCircuitsLink(bool state, int range) {
    if (!WaterAuxCircuit) {
        return false;
    }
    return store_and_send(*this, WaterCircuitsLink, state, "WaterCircuitsLinkSwitch", range);
}

bool TVehiclePhysics::SetMotorBlowers(bool state, int blower, int range) {
    // The index test must stay first, because the second operand reads MotorBlowers[blower].
    if (!blower_index_valid(blower) || !manual_or_mixed(MotorBlowers[blower].StartType)) {
        return false;
    }
    return store_and_send(*this, MotorBlowers[blower].SwitchOn, state,
        blower == 0 ? "MotorBlowersFrontSwitch" : "MotorBlowersRearSwitch", range);
}

bool TVehiclePhysics::SetMotorBlowersOff(bool state, int blower, int range) {
    if (!blower_index_valid(blower) || !manual_or_mixed(MotorBlowers[blower].StartType)) {
        return false;
    }
    return store_and_send(*this, MotorBlowers[blower].SwitchOff, state,
        blower == 0 ? "MotorBlowersFrontSwitchOff" : "MotorBlowersRearSwitchOff", range);
}

bool TVehiclePhysics::SetHeating(bool state, int range) {
    return store_and_send(*this, HeatingOn, state, "HeatingSwitch", range);
}

bool TVehiclePhysics::SetPantographsAllDown(bool state, int range) {
    return store_and_send(*this, PantsAllDown, state, "PantAllDown", range);
}

bool TVehiclePhysics::SetDoorLock(bool state, int range) {
    return store_and_send(*this, DoorLockOn, state, "DoorLock", range);
}

bool TVehiclePhysics::SetDoorStep(bool state, int range) {
    return store_and_send(*this, DoorStepOn, state, "DoorStep", range);
}

bool TVehiclePhysics::SetDepartureSignal(bool state, int range) {
    // Unlike the other plain switches, an unchanged signal returns early and sends no command.
    if (DepartureSignalOn == state) {
        return false;
    }
    return store_and_send(*this, DepartureSignalOn, state, "DepartureSignal", range);
}

// ---------------------------------------------------------------- pantographs and doors

bool TVehiclePhysics::CommandPantograph(int pantograph, int action, int range) {
    if (pantograph < 0 || pantograph > 1 || action < 0 || action > 6) {
        return false;
    }
    // A vehicle without collectors skips its own flags but still sends the command, so it can
    // control pantographs elsewhere in the train.
    if (has_collectors(*this)) {
        auto &unit = Pantographs[pantograph];
        apply_pantograph_action(unit.RaiseRequest, unit.LowerRequest, action);
    }
    // bit 7 the pantograph, bit 6 whether the sender's cab is not the rear one
    double value = action + 192.0;
    // The action fits in the low three bits. Action 1 on pantograph 1 gives 193 from cab 1 and 129
    // from cab -1; action 2 on pantograph 0 from cab 1 gives 66.
    if (ActiveCab == -1) {
        value -= 64.0;
    }
    if (pantograph == 0) {
        value -= 128.0;
    }
    SendByRange("PantValve", value, ActiveCab, range);
    return true;
}

bool TVehiclePhysics::CommandSelectedPantographs(int action, int range) {
    if (action < 0 || action > 6) {
        return false;
    }
    // These are the vehicle-wide request flags, separate from the per-pantograph ones; the action
    // is sent as a plain number with no cab or pantograph bits.
    if (has_collectors(*this)) {
        apply_pantograph_action(PantsRaiseRequest, PantsLowerRequest, action);
    }
    SendByRange("PantsValve", action, ActiveCab, range);
    return true;
}

bool TVehiclePhysics::CommandDoors(int side, bool open, int range) {
    if (side < 0 || side > 1) {
        return false;
    }
    auto &door = Doors[side];
    // Range 0 uses the local request pair, needs no low voltage and sends nothing.
    if (range == 0) {
        door.LocalOpen = open;
        door.LocalClose = !open;
        return true;
    }
    bool result = false;
    // Without battery or power circuit this vehicle's remote requests stay as they were and the
    // result is false, yet the command still goes out.
    if (low_voltage_powered(*this)) {
        door.RemoteOpen = open;
        door.RemoteClose = !open;
        result = true;
    }
    // The side is coded relative to the active cab. With ActiveCab 1, side 1 sends 1 and side 0
    // sends 2; with ActiveCab 0 or -1 the two swap.
    double const bit = side == (ActiveCab > 0 ? 1 : 0) ? 1.0 : 2.0;
    SendByRange(open ? "DoorOpen" : "DoorClose", bit, ActiveCab, range);
    return result;
}

// ---------------------------------------------------------------- sanding

bool TVehiclePhysics::SetSandbox(bool state, int range) {
    bool changed = false;
    // Switching off is accepted whatever the sand or reverser; switching on needs sand left and a
    // reverser out of neutral. The request is sent even when refused here, as other vehicles may
    // be able to sand.
    if (state != Sanding && (!state || (SandLeft > 0.0 && ReverserPos != 0))) {
        Sanding = state;
        changed = true;
    }
    SendByRange("Sandbox", flag_value(state), ActiveCab, range);
    return changed;
}

bool TVehiclePhysics::SetSandButton(bool pressed, int range) {
    bool changed = false;
    if (pressed != SandButtonOn && (!pressed || SandLeft > 0.0)) {
        SandButtonOn = pressed;
        changed = true;
    }
    // Button and automatic sanding are combined, so releasing the button does not stop sanding
    // while AutoSandOn holds. The return value concerns the button alone.
    SetSandbox(SandButtonOn || AutoSandOn, range);
    return changed;
}

// Changes the permission only; sanding already in progress is not touched here.
bool TVehiclePhysics::SetAutoSandbox(bool allowed) {
    bool const changed = AutoSandAllowed != allowed;
    AutoSandAllowed = allowed;
    return changed;
}

// ---------------------------------------------------------------- cruise control

bool TVehiclePhysics::SelectSpeedControlPreset(int button) {
    // The button bounds are checked before SpeedButtons is indexed.
    if (!SpeedCtrl || ScndCtrlPos <= 0 || button < 0 || button >= static_cast<int>(SpeedButtons.size())) {
        return false;
    }
    bool const changed = SpeedCtrlValue != SpeedButtons[button];
    SpeedCtrlValue = SpeedButtons[button];
    return changed;
}

bool TVehiclePhysics::SpeedControlIncrease() {
    // Requiring a step above zero prevents a division by zero below.
    if (!SpeedCtrl || ScndCtrlPos <= 0 || !(VelStep > 0.0)) {
        return false;
    }
    // Moves to the next multiple of VelStep above the current value, capped at MaxVel. With a step
    // of 5, 42 becomes 45 and 45 becomes 50.
    double const target = std::min(MaxVel, (std::floor(SpeedCtrlValue / VelStep) + 1.0) * VelStep);
    bool const changed = target != SpeedCtrlValue;
    SpeedCtrlValue = target;
    return changed;
}

bool TVehiclePhysics::SpeedControlDecrease() {
    if (!SpeedCtrl || ScndCtrlPos <= 0 || !(VelStep > 0.0)) {
        return false;
    }
    // Mirror of the increase: with a step of 5, 42 becomes 40 and 40 becomes 35, but never below
    // MinVel.
    double const target = std::max(MinVel, (std::ceil(SpeedCtrlValue / VelStep) - 1.0) * VelStep);
    bool const changed = target != SpeedCtrlValue;
    SpeedCtrlValue = target;
    return changed;
}

bool TVehiclePhysics::SpeedControlPowerIncrease() {
    if (!SpeedCtrl || ScndCtrlPos <= 0 || SpeedCtrlPowerLimit == MaxPwr) {
        return false;
    }
    // The last step may be shorter than PwrStep, since the sum is cut at MaxPwr; once there,
    // further calls return false.
    SpeedCtrlPowerLimit = std::min(MaxPwr, SpeedCtrlPowerLimit + PwrStep);
    return true;
}

bool TVehiclePhysics::SpeedControlPowerDecrease() {
    if (!SpeedCtrl || ScndCtrlPos <= 0 || SpeedCtrlPowerLimit == MinPwr) {
        return false;
    }
    SpeedCtrlPowerLimit = std::max(MinPwr, SpeedCtrlPowerLimit - PwrStep);
    return true;
}

// ---------------------------------------------------------------- spring, EP and universal brakes

bool TVehiclePhysics::UnlockSpringBrake() {
    // The latch opens only while cylinder pressure is below MinFP. The null test comes first
    // because the pressure is read through the pointer.
    if (!SpringBrakeLatch || SpringBrakeCylinder == nullptr || !(SpringBrakeCylinder->Pressure() < MinFP)) {
        return false;
    }
    SpringBrakeLatch = false;
    return true;
}

bool TVehiclePhysics::SetEpBrakeControl(bool state) {
    bool const changed = EpBrakeControlOn != state;
    EpBrakeControlOn = state;
    return changed;
}

bool TVehiclePhysics::SetEpWheelspinBrake(int level) {
    if (BrakeHandle != st113_handle || OccupiedCab == 0) {
        return false;
    }
    // A level below 1 or a missing train handle gives a demand of 0, which is still passed on, so
    // an earlier demand is cancelled both in this brake and at the neighbour.
    WheelspinBrakeDemand = (level >= 1 && TrainHandle != nullptr) ? TrainHandle->GetEPBrakeDemand() : 0.0;
    if (Brake != nullptr) {
        Brake->SetEPInput(WheelspinBrakeDemand);
    }
    SendToNeighbour("Brake", WheelspinBrakeDemand, ActiveCab, coupling::train_mask);
    return false;
}

bool TVehiclePhysics::SetUniversalBrakeKey(int key, double state) {
    if (key < 0 || key >= static_cast<int>(UniversalKeys.size())) {
        return false;
    }
    // The key state is kept even without low voltage; only the functions derived from it drop to
    // zero.
    UniversalKeys[key] = state > 0.0;
    int bits = 0;
    if (low_voltage_powered(*this)) {
        // Each pressed key adds its whole mask, so keys can share functions. With masks 1 and 2 in
        // UBB1 and UBB2, holding both keys gives 3.
        bits = (UniversalKeys[0] ? UBB1 : 0) | (UniversalKeys[1] ? UBB2 : 0) | (UniversalKeys[2] ? UBB3 : 0);
    }
    if (Brake != nullptr) {
        Brake->SetUniversalFunctions(bits);
    }
    if (TrainHandle != nullptr) {
        TrainHandle->SetUniversalFunctions(bits);
    }
    if (LocalHandle != nullptr) {
        LocalHandle->SetUniversalFunctions(bits);
    }
    UniversalFunction2 = (bits & 2) != 0;
    // Bit 1 drives the releaser only if all three masks contain it. Otherwise these keys leave the
    // releaser alone, and pressing one cannot cancel a release requested elsewhere.
    if ((UBB1 & UBB2 & UBB3 & 1) != 0) {
        SetBrakeReleaser(bits & 1);
    }
    return true;
}

// ---------------------------------------------------------------- manual and independent brakes

bool TVehiclePhysics::IncreaseManualBrake(int n) {
    if (HandBrakePos >= highest_manual_brake) {
        return false;
    }
    // Comparing n with the remaining room avoids overflow for a large n. From 15, n = 8 gives 20
    // and n = 3 gives 18; a negative n counts as 0 and still returns true.
    HandBrakePos = n >= highest_manual_brake - HandBrakePos ? highest_manual_brake : HandBrakePos + std::max(n, 0);
    return true;
}

bool TVehiclePhysics::DecreaseManualBrake(int n) {
    if (HandBrakePos <= 0) {
        return false;
    }
    // From 3, n = 5 stops at 0; a negative n leaves the position unchanged.
    HandBrakePos = n >= HandBrakePos ? 0 : HandBrakePos - std::max(n, 0);
    return true;
}

bool TVehiclePhysics::IncreaseIndependentBrake(double step) {
    if (IndependentBrakePos >= 1.0) {
        return false;
    }
    // The step is in tenths of the full range: a step of 2 takes 0.5 to 0.7, and 0.95 to the limit
    // of 1.
    IndependentBrakePos = std::min(1.0, IndependentBrakePos + step / 10.0);
    return true;
}
