// Driver controls of TVehiclePhysics: switches, cab activation, the train brake handle, the main
// controller and the muscle drive, each sending its train-line command.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"

namespace {

// Bits of InactiveCabFlag: what deactivating (or activating) a cab does.
namespace inactive_cab {
constexpr int safety_reset = 4;
constexpr int doors_permitted = 0x10;
constexpr int spring_brake_on = 0x20;
constexpr int spring_brake_off = 0x40;
constexpr int reverser_neutral = 0x80;
} // namespace inactive_cab

constexpr int fv4a_handle = 2;

double flag_value(bool state) {
    return state ? 1.0 : 0.0;
}

TBrakePressure brake_pressure_row(TVehiclePhysics const &vehicle, int position) {
    auto const row = vehicle.BrakePressureTable.find(position);
    return row == vehicle.BrakePressureTable.end() ? TBrakePressure{} : row->second;
}

double resistance_at(TVehiclePhysics const &vehicle, int position) {
    if (position < 0 || position >= static_cast<int>(vehicle.RList.size())) {
        return 0.0;
    }
    return vehicle.RList[position].R;
}

} // namespace

// ---------------------------------------------------------------- switches

bool TVehiclePhysics::SetAlarmChain(bool state) {
    bool const changed = AlarmChainPulled != state;
    AlarmChainPulled = state;
    return changed;
}

bool TVehiclePhysics::ApplyWheelspinBrake() {
    if (ASB != 1) {
        return false;
    }
    if (Brake != nullptr) {
        Brake->SetAntiSlipBits(1);
    }
    AntiSlipTimer = 0.0;
    return true;
}

bool TVehiclePhysics::SetNotchingRelay(bool state) {
    if (AutoRelay != 2 || state == NotchingRelayOn) {
        return false;
    }
    NotchingRelayOn = state;
    SendToNeighbour("AutoRelaySwitch", flag_value(state), ActiveCab, coupling::train_mask);
    return true;
}

bool TVehiclePhysics::SetBattery(bool state, int range) {
    bool changed = false;
    if (BatteryStart == start_mode::manual) {
        changed = Battery != state;
        Battery = state;
    }
    // Both directions, whichever cab is active.
    SendByRange("BatterySwitch", flag_value(state), 1.0, range);
    SendByRange("BatterySwitch", flag_value(state), -1.0, range);
    return changed;
}

bool TVehiclePhysics::SetBrakeDelay(int mode) {
    if (Brake == nullptr || !Brake->SetDelayMode(mode)) {
        return false;
    }
    BrakeDelayMode = mode;
    Brake->Status &= ~brake_status::antislip_add;
    if (ActiveCab != 0) {
        SendToNeighbour("BrakeDelay", mode, ActiveCab, coupling::train_mask);
    }
    return true;
}

bool TVehiclePhysics::SetBrakeReleaser(int state) {
    if (state != 0 && PressureSwitchTripped && ReleaserPowerPosLock && !MainCtrlNoPower()) {
        return false;
    }
    if (Brake != nullptr) {
        Brake->SetReleaser(state != 0);
    }
    if (ActiveCab != 0) {
        return SendToNeighbour("BrakeReleaser", state, ActiveCab, coupling::train_mask);
    }
    return true;
}

bool TVehiclePhysics::SetCompressorPreset(int index, int range) {
    int const position = std::clamp(index, 0, std::max(0, CompressorListSize));
    bool const changed = CompressorListPos != position;
    CompressorListPos = position;
    SendByRange("CompressorPreset", index, ActiveCab, range);
    return changed;
}

bool TVehiclePhysics::SetDoorMode(bool mode, int range) {
    bool const changed = DoorMode != mode;
    DoorMode = mode;
    if (mode && (BatteryCircuitOn || PowerCircuitOn)) {
        for (auto &door : Doors) {
            door.RemoteOpen = true;
            door.RemoteClose = false;
        }
    }
    SendByRange("DoorMode", flag_value(mode), ActiveCab, range);
    if (mode && range != 0) {
        SendToNeighbour("DoorOpen", ActiveCab < 1 ? 2.0 : 1.0, ActiveCab, coupling::train_mask);
        SendToNeighbour("DoorOpen", ActiveCab < 1 ? 1.0 : 2.0, ActiveCab, coupling::train_mask);
    }
    return changed;
}

bool TVehiclePhysics::NextDoorPermitPreset(int step, int range) {
    if (DoorPermitList.empty()) {
        return false;
    }
    long long const last = static_cast<long long>(DoorPermitList.size()) - 1;
    int const preset = static_cast<int>(
        std::clamp(static_cast<long long>(DoorPermitListDefault) + step, 0LL, last));
    bool const changed = preset != DoorPermitListDefault;
    DoorPermitListDefault = preset;
    int const sides = DoorPermitList[preset];
    SetDoorPermit(ActiveCab > 0 ? 1 : 0, (sides & 1) != 0, range);
    SetDoorPermit(ActiveCab < 1 ? 1 : 0, (sides & 2) != 0, range);
    return changed;
}

bool TVehiclePhysics::SetCompartmentLights(bool state, int range) {
    if (CompartmentLightsStart == start_mode::automatic) {
        return false;
    }
    bool const changed = CompartmentLightsOn != state;
    CompartmentLightsOn = state;
    SendByRange("CompartmentLightsSwitch", flag_value(state), ActiveCab, range);
    return changed;
}

bool TVehiclePhysics::SetCompartmentLightsOff(bool state, int range) {
    if (CompartmentLightsStart == start_mode::automatic) {
        return false;
    }
    bool const changed = CompartmentLightsOffOn != state;
    CompartmentLightsOffOn = state;
    SendByRange("CompartmentLightsSwitchOff", flag_value(state), ActiveCab, range);
    return changed;
}

bool TVehiclePhysics::SetCompressor(bool state, int range) {
    if (CompressorStart != start_mode::manual) {
        return false;
    }
    bool changed = false;
    if (Vv > 0.0 && CompressorSpeed > 0.0) {
        changed = CompressorAllow != state;
        CompressorAllow = state;
    }
    SendByRange("CompressorSwitch", flag_value(state), ActiveCab, range);
    return changed;
}

bool TVehiclePhysics::SetConverter(bool state, int range) {
    bool changed = false;
    if (ConverterStart == start_mode::manual) {
        changed = ConverterAllow != state;
        ConverterAllow = state;
    }
    SendByRange("ConverterSwitch", flag_value(state), ActiveCab, range);
    return changed;
}

bool TVehiclePhysics::SetOverloadRelayThreshold(bool state) {
    bool result = true;
    bool const changed = MaxCurrentSwitchOn != state;
    MaxCurrentSwitchOn = state;
    if (!changed) {
        // Pressed again, the switch selects the shunt mode of a diesel.
        bool const shunt_allowed = ShuntModeAllowed
            && ((EngineType == engine_type::diesel_engine && ReverserPos == 0)
                || (EngineType == engine_type::diesel_electric && MainCtrlNoPower()));
        if (shunt_allowed) {
            ShuntModeOn = state;
        } else {
            result = false;
        }
    } else if (Type != train_type::ezt) {
        SelectOverloadRelayCurrent(state);
    }
    SendToNeighbour("MaxCurrentSwitch", flag_value(state), ActiveCab, coupling::train_mask);
    return result;
}

bool TVehiclePhysics::SetMaxCurrentSwitch(bool state, int range) {
    bool const changed = MaxCurrentSwitchOn != state;
    MaxCurrentSwitchOn = state;
    SendByRange("MaxCurrentSwitch", flag_value(state), ActiveCab, range);
    return changed;
}

bool TVehiclePhysics::SelectOverloadRelayCurrent(bool high) {
    bool const applies = (EngineType == engine_type::electric_series_motor && IminLo < IminHi)
        || (Type == train_type::ezt && EngineType != engine_type::electric_induction_motor);
    if (!applies) {
        return false;
    }
    if (high) {
        if (NotchCurrent != IminLo) {
            return false;
        }
        NotchCurrent = IminHi;
    } else {
        if (NotchCurrent != IminHi) {
            return false;
        }
        NotchCurrent = IminLo;
    }
    if (ActiveCab != 0) {
        SendToNeighbour("MinCurrentSwitch", flag_value(high), ActiveCab, coupling::train_mask);
    }
    return true;
}

bool TVehiclePhysics::SetMainSwitch(bool state, int range) {
    bool const before = LineBreakerClosed || MainSwitchStartPending;
    SwitchMain(state);
    SendByRange("MainSwitch", flag_value(state), ActiveCab, range);
    return (LineBreakerClosed || MainSwitchStartPending) != before;
}

bool TVehiclePhysics::SetSpringBrake(bool state) {
    if (!BatteryCircuitOn && !PowerCircuitOn) {
        return false;
    }
    SendToNeighbour("SpringBrakeActivate", flag_value(state), ActiveCab, MTC);
    bool const changed = SpringBrakeActive != state;
    SpringBrakeActive = state;
    return changed;
}

bool TVehiclePhysics::SetDoorPermit(int side, bool state, int range) {
    if (side < 0 || side > 1) {
        return false;
    }
    bool const changed = SetDoorPermitSide(side, state);
    // One bit per side, seen from the active cab; the sign carries the permit.
    double const bit = side == (ActiveCab > 0 ? 1 : 0) ? 1.0 : 2.0;
    SendByRange("DoorPermit", state ? bit : -bit, ActiveCab, range);
    return changed;
}

// ---------------------------------------------------------------- brakes

bool TVehiclePhysics::DecreaseIndependentBrake(double step) {
    if (IndependentBrakePos <= 0.0) {
        return false;
    }
    IndependentBrakePos = std::max(0.0, IndependentBrakePos - step / 10.0);
    return true;
}

bool TVehiclePhysics::IncreaseBrakeLoadSetting() {
    // A vehicle with a load-proportional brake (MaxBPMass >= 2) has no manual setting.
    if ((LoadFlag != 1 && LoadFlag != 2) || MaxBPMass >= 2.0) {
        return false;
    }
    LoadFlag = (MedMaxBP > 0.0 && LoadFlag == 1) ? 2 : 3;
    if (BCMHi > 0.0) {
        BCM = BCMHi;
    }
    return true;
}

bool TVehiclePhysics::DecreaseBrakeLoadSetting() {
    if (LoadFlag <= 1 || MaxBPMass >= 2.0) {
        return false;
    }
    LoadFlag = (MedMaxBP > 0.0 && LoadFlag == 3) ? 2 : 1;
    if (BCMlo > 0.0) {
        BCM = BCMlo;
    }
    return true;
}

void TVehiclePhysics::SetBrakeHandlePosition(double position) {
    if (position == BrakeHandleLever || std::isnan(position)) {
        return;
    }
    double lowest = 0.0;
    double highest = 0.0;
    if (TrainHandle != nullptr) {
        lowest = TrainHandle->PositionTable(handle_position::minimum);
        highest = TrainHandle->PositionTable(handle_position::maximum);
    }
    BrakeHandleLever = std::max(lowest, std::min(position, highest));
    BrakeHandlePosReal = BrakeHandleLever;

    double const target = std::floor(BrakeHandleLever);
    while (BCPN > 0 && BrakeHandlePos < BCPN && BrakeHandlePos < target) {
        int const left = BrakeHandlePos;
        ++BrakeHandlePos;
        // Leaving a regulated position for an unregulated one: hold the pipe where it is.
        if (BrakeHandleRow.PipePressure < 0.0 && brake_pressure_row(*this, left).PipePressure > 0.0) {
            PipeTargetPressure = BrakePipePressure;
        }
    }
    int const bottom = BrakeHandle == fv4a_handle ? -2 : -1;
    while (BCPN > 0 && BrakeHandlePos > bottom && BrakeHandlePos > target) {
        --BrakeHandlePos;
    }
    BrakeHandleRow = brake_pressure_row(*this, BrakeHandlePos);
}

bool TVehiclePhysics::StepBrakeHandle(double delta) {
    SetBrakeHandlePosition(BrakeHandleLever + delta);
    if (delta > 0.0) {
        return BCPN > BrakeHandleLever;
    }
    return BrakeHandlePos > -1;
}

// ---------------------------------------------------------------- damage

bool TVehiclePhysics::CutOutDamagedMotors() {
    if (NPoweredAxles < 1 || ActiveCab != 0 || EngineType != engine_type::electric_series_motor
        || (Damage & damage::engine) == 0) {
        return false;
    }
    Damage &= ~damage::engine;
    NPoweredAxles /= 2;
    return true;
}

// ---------------------------------------------------------------- cab

bool TVehiclePhysics::ActivateCab(bool force) {
    if (!force && ActiveCab != 0) {
        return false;
    }
    ActiveCab = OccupiedCab;
    CabActivated = true;
    TravelDirection = ActiveCab * ReverserPos;
    if (SafetySystem.Fitted()) {
        SafetySystem.SwitchedOn = true;
    }
    if (SafetySystem.CabDependent) {
        SafetySystem.LastCab = 0;
    }
    SendToNeighbour("CabActivisation", 1.0, ActiveCab, coupling::train_mask);
    SendToNeighbour("Direction", TravelDirection, ActiveCab, coupling::train_mask);
    if ((InactiveCabFlag & inactive_cab::spring_brake_off) != 0) {
        SetSpringBrake(false);
    }
    return true;
}

bool TVehiclePhysics::ActivateCabIfAllowed(bool force) {
    return AutomaticCabActivation && ActivateCab(force);
}

bool TVehiclePhysics::DeactivateCab(bool force) {
    if (!force && (OccupiedCab != ActiveCab || !CabActivated)) {
        return false;
    }
    if ((InactiveCabFlag & inactive_cab::spring_brake_on) != 0) {
        SetSpringBrake(true);
    }
    if ((InactiveCabFlag & inactive_cab::safety_reset) != 0) {
        SafetyResetOnDeactivation = true;
    }
    if ((InactiveCabFlag & inactive_cab::doors_permitted) != 0) {
        SetDoorPermitSide(0, true);
        SetDoorPermitSide(1, true);
        SendToNeighbour("DoorPermit", ActiveCab < 1 ? 1.0 : 2.0, ActiveCab, coupling::train_mask);
        SendToNeighbour("DoorPermit", ActiveCab < 1 ? 2.0 : 1.0, ActiveCab, coupling::train_mask);
    }
    if ((InactiveCabFlag & inactive_cab::reverser_neutral) != 0) {
        ReverserPos = 0;
        SendToNeighbour("Direction", 0.0, ActiveCab, coupling::train_mask);
    }
    ActiveCab = 0;
    TravelDirection = 0;
    CabActivated = false;
    DepartureSignalOn = false;
    if (SafetySystem.Fitted()) {
        SafetySystem.SwitchedOn = false;
    }
    if (SafetySystem.CabDependent) {
        SafetySystem.LastCab = 0;
    }
    SendToNeighbour("CabActivisation", 0.0, OccupiedCab, coupling::train_mask);
    return true;
}

bool TVehiclePhysics::DeactivateCabIfAllowed(bool force) {
    return AutomaticCabActivation && DeactivateCab(force);
}

bool TVehiclePhysics::MoveToCab(int direction) {
    long long const cab = static_cast<long long>(OccupiedCab) + direction;
    if (cab < -1 || cab > 1) {
        return false;
    }
    OccupiedCab = static_cast<int>(cab);
    if (TrainHandle != nullptr) {
        SetBrakeHandlePosition(TrainHandle->PositionTable(handle_position::neutral));
    }
    if (BCPN >= 1 && (BrakeSystem == 1 || BrakeSystem == 2)) {
        PipeTargetPressure = BrakePipePressure;
        HandleDelta = 0.0;
    }
    MainCtrlPos = MainCtrlNeutralPosition();
    ScndCtrlPos = 0;
    return true;
}

// ---------------------------------------------------------------- main controller

bool TVehiclePhysics::MainControllerDown(int count) {
    if (MCPN < 1 || ActiveCab == 0 || count == 0) {
        return false;
    }
    if (MainCtrlPos <= 0) {
        // Only a muscle-driven vehicle does anything below its first position.
        if (EngineType != engine_type::wheels_driven || !PushDrive(-count)) {
            return false;
        }
    } else if (Type == train_type::et22 && ScndCtrlPos != 0) {
        return false;
    } else if (CoupledCtrl && ScndCtrlPos > 0) {
        --ScndCtrlPos;
    } else {
        switch (EngineType) {
        case engine_type::none:
        case engine_type::dumb:
        case engine_type::electric_induction_motor:
        case engine_type::diesel_electric:
            // A larger count is one step after another, down to 0 at most.
            for (int step = 0; step < std::max(count, 1) && MainCtrlPos > 0; ++step) {
                --MainCtrlPos;
                if (EIMCtrlType == 0 && (SpeedCtrlATOF & 1) != 0 && NotchPos != MainCtrlPos) {
                    SecondaryControllerDown(2);
                    SpeedCtrlActive = false;
                }
            }
            break;
        case engine_type::electric_series_motor:
            if (count <= 1) {
                --MainCtrlPos;
            } else {
                // Down to the previous running notch (a row without resistance).
                if (resistance_at(*this, MainCtrlPos) == 0.0) {
                    --MainCtrlPos;
                }
                while (MainCtrlPos > 0 && resistance_at(*this, MainCtrlPos) > 0.0) {
                    --MainCtrlPos;
                }
            }
            break;
        case engine_type::diesel_engine:
            MainCtrlPos = count <= 1 ? MainCtrlPos - 1 : 0;
            break;
        default:
            return false;
        }
    }
    SendToNeighbour("MainCtrl", MainCtrlPos, ActiveCab, coupling::train_mask);
    SendToNeighbour("ScndCtrl", ScndCtrlPos, ActiveCab, coupling::train_mask);
    if (NotchTimer > SCDDelay || (NotchHold && NotchTimer >= IniCDelay)) {
        NotchTimer = 0.0;
    }
    return true;
}

bool TVehiclePhysics::PushDrive(double n) {
    if (EngineType != engine_type::wheels_driven
        || EnginePowerSource.SourceType != power_source_kind::internal
        || EnginePowerSource.PowerType != power_transfer::bio) {
        return false;
    }
    ReverserPos = ActiveCab;
    TravelDirection = ActiveCab * ActiveCab;
    double limit = Ftmax;
    if (Velocity != 0.0) {
        limit = std::min(1000.0 * PWR / (std::abs(Velocity) + 0.1), Ftmax);
    }
    PushForce = EffortUsed <= 1000.0 ? n * limit : 0.0;
    EffortUsed += std::abs(n);
    return PushForce > 0.0;
}

// ---------------------------------------------------------------- read-outs

int TVehiclePhysics::MainCtrlNeutralPosition() const {
    switch (EIMCtrlType) {
    case 1:
    case 2:
        return 3;
    case 3:
        return UniCtrlNeutral;
    default:
        return 0;
    }
}

int TVehiclePhysics::MainCtrlPowerPosition() const {
    return MainCtrlPos - MainCtrlNeutralPosition();
}

bool TVehiclePhysics::MainCtrlNoPower() const {
    return MainCtrlPos <= MainCtrlNeutralPosition();
}
