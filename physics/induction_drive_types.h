// The induction-motor drive's inverter record and the indices of its quantities in EIMVars.
#pragma once

// One inverter of an induction-motor drive.
struct TInverter {
    double Output = 0.0; // the drive's force demand while working
    bool Working = false;
    bool Failed = false;
    bool CutOut = false;
    bool FailsWhenRunning = false; // fails as soon as it gives an output
};

// Indices of TVehiclePhysics::EIMVars; forces in kN, powers in kW.
namespace eim_var {
constexpr int slip_force = 0;       // the force at the largest slip
constexpr int force_limit = 1;      // driving: the limit before the ramp; braking: the braking force
constexpr int slip_share = 2;
constexpr int slip_frequency = 3;   // Hz
constexpr int stator_frequency = 4; // Hz
constexpr int voltage_share = 5;
constexpr int flux_ratio = 6;
constexpr int flux_current = 7;     // A
constexpr int motor_current = 8;    // A
constexpr int torque = 9;           // N m, one motor
constexpr int actual_force = 10;    // negative while braking
constexpr int line_current = 11;    // A, negative while regenerating
constexpr int mechanical_power = 12;
constexpr int electric_power = 13;
constexpr int efficiency = 14;
constexpr int frequency_factor = 15; // V/Hz
constexpr int voltage = 16;          // V, the inverters' supply
constexpr int power_limit = 17;
constexpr int demand = 18;           // the driver's or the brake valve's demand, -1..1
constexpr int current_limit = 19;    // A
constexpr int full_force = 20;       // the braking force at full demand, negative
constexpr int count = 21;
} // namespace eim_var
