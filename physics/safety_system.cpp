// The driver safety system: the alerter and cab-signal step, the acknowledge button and the
// queries of the cab and the brake.
#include "physics/vehicle_physics.h"

#include <cmath>

#include "core/settings.h"

// ---------------------------------------------------------------- button and queries

void TDriverSafetySystem::AckButtonDown() {
    double const idle = IdleTime;
    ButtonPressed = true;
    IdleTime = 0.0;
    if (idle > AwareDelay) {
        AlarmTime = 0.0;
    } else if (!SeparateAcknowledge && Alarm && !MagnetPassed) {
        Alarm = false;
        AlarmTime = 0.0;
    }
}

void TDriverSafetySystem::AckButtonUp() {
    ButtonPressed = false;
    if (HoldTime > MaxHoldTime) {
        AlarmTime = 0.0;
    }
    HoldTime = 0.0;
}

void TDriverSafetySystem::FlagMagnetPassed(bool value) {
    MagnetPassed = value;
}

bool TDriverSafetySystem::BuzzerActive() const {
    return Powered && AlarmTime > SoundSignalDelay
        && (!SeparateAcknowledge || HoldTime > MaxHoldTime || IdleTime > AwareDelay);
}

bool TDriverSafetySystem::AcknowledgeRequired() const {
    return Powered && AlarmTime > 0.0;
}

bool TDriverSafetySystem::AlerterTimedOut() const {
    return Powered && (HoldTime > MaxHoldTime || IdleTime > AwareDelay);
}

bool TDriverSafetySystem::WarningLampLit() const {
    return Powered && Alarm;
}

bool TDriverSafetySystem::EmergencyPending() const {
    if (!Powered) {
        // A cold vehicle with a device fitted stays braked.
        return AwareActive || CabSignal || RadioStop;
    }
    return SwitchedOn && AlarmTime > EmergencyBrakeDelay + SoundSignalDelay;
}

bool TDriverSafetySystem::HasRadioStop() const {
    return RadioStop;
}

// ---------------------------------------------------------------- the step

namespace {

void clear_alarm_and_times(TDriverSafetySystem &safety) {
    safety.Alarm = false;
    safety.IdleTime = 0.0;
    safety.AlarmTime = 0.0;
    safety.HoldTime = 0.0;
}

void count_times(TDriverSafetySystem &safety, double speed, int cab, double dt) {
    if (safety.CabSignal && (!safety.Powered || (safety.CabDependent && cab != safety.LastCab))) {
        // Power-up and a change of cab sound the buzzer at once.
        safety.AlarmTime = safety.SoundSignalDelay;
        safety.Alarm = true;
    }
    safety.Speed = speed;
    safety.Powered = true;
    safety.LastCab = cab;
    if (safety.AwareActive && speed > safety.AwareMinSpeed) {
        safety.IdleTime += dt;
    }
    if (safety.ButtonPressed && (!safety.Sifa || speed > safety.AwareMinSpeed)) {
        safety.HoldTime += dt;
    }
    if (safety.IdleTime > safety.AwareDelay || safety.HoldTime > safety.MaxHoldTime || safety.Alarm) {
        safety.AlarmTime += dt;
    }
}

} // namespace

void TVehiclePhysics::StepSafetySystem(double dt) {
    auto &safety = SafetySystem;
    bool const powered = BatteryCircuitOn || PowerCircuitOn;
    if (!powered) {
        safety.Powered = false;
    }
    if (!safety.SwitchedOn) {
        safety.Powered = powered;
        clear_alarm_and_times(safety);
    } else if (!powered || debug_mode) {
        clear_alarm_and_times(safety);
    } else {
        count_times(safety, SpeedKmh, ActiveCab, dt);
    }
    // Without battery or radio the emergency brake is released at a standstill.
    if ((!Battery || !RadioOn) && BrakeSystem != 0 && BCPN > 0 && std::abs(Velocity) < 0.1) {
        EmergencyBrakeFlag = false;
    }
}

void TVehiclePhysics::AcknowledgeSafetySystem() {
    auto &safety = SafetySystem;
    safety.AckButtonDown();
    safety.AckButtonUp();
    // Unlike the button alone, this also clears a separately acknowledged cab-signal alarm.
    if (safety.Alarm && !safety.MagnetPassed) {
        safety.Alarm = false;
        safety.AlarmTime = 0.0;
    }
}
