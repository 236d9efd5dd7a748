// The driver's brake valve base TDriverHandle (train brake handle and local brake valve).
#pragma once

#include <array>
#include <cstdint>

// Indices of TDriverHandle::PositionTable.
namespace handle_position {
constexpr int minimum = 0;
constexpr int maximum = 1;
constexpr int charging = 2;
constexpr int running = 3;
constexpr int neutral = 4;
constexpr int first_service = 5;
constexpr int full_service = 6;
constexpr int emergency = 7;
constexpr int ep_release = 8;
constexpr int ep_hold = 9;
constexpr int ep_full = 10;
} // namespace handle_position

// Indices of TDriverHandle::SoundLevels.
namespace handle_sound {
constexpr int vent = 0;
constexpr int fill = 1;
constexpr int emergency = 2;
constexpr int charging_stroke = 3;
constexpr int overcharge_release = 4;
} // namespace handle_sound

// Bits of TDriverHandle::UniversalFunctions.
namespace handle_functions {
constexpr int overcharge_button = 4;
constexpr int charging_button = 8;
} // namespace handle_functions

// A driver's brake valve. The base class (types without a model, such as "Westinghouse" and
// "D2") passes no air, reports no demand and has a position table of zeros.
class TDriverHandle {
public:
    bool HAO = false;
    bool HMO = false;
    bool OverloadButton = false;
    std::int32_t UniversalFunctions = 0;
    std::int32_t EmergencyPosition = 6;
    bool UsesPneumaticSteps = false;
    bool UsesEPSteps = false;
    std::array<double, 5> SoundLevels{};

    virtual ~TDriverHandle() = default;

    // One step at a lever position; for the train handle the air taken out of the brake pipe
    // (positive: the pipe loses air), for a local valve the air it passes.
    virtual double GetPipeFlow(double position, double pipe, double feed, double dt);
    virtual void InitHandle(double pressure);
    virtual double GetControlPressure();
    virtual double GetEDBrakeDemand(double position);
    virtual double GetEPBrakeDemand();
    virtual double GetRegulatedPressure();
    virtual void AdjustReduction(double value);
    virtual double SoundLevel(int index);
    virtual double PositionTable(int index);
    virtual void ConfigureHandle(bool hao, bool hmo, double hgdp1, double hgdp2, double omp,
                                 double opd);
    virtual void SetOverloadButton(bool pressed);
    virtual void SetUniversalFunctions(int bits);
};
