// The MHZ train brake handles: the EN57 unit handle and the five- and six-position handles.
#include "physics/brake_handles.h"

#include <algorithm>
#include <array>

#include "physics/handle_math.h"
#include "physics/pneumatics.h"

namespace {

// Turns a lever position into the brake pipe's flow for one time step, positive when air leaves
// the pipe. Each step limits the lever, updates the overcharge kept in TimePressure, moves
// ControlPressure toward the position's target, and drives the pipe toward a limit taken from it.
// The emergency band then replaces that flow with a direct vent, and the sound levels are set from
// the result. TMHZ_K5P has its own step, written around two band starts, for which TMHZ_6P
// supplies different values.
constexpr std::array<double, 12> en57_positions{-1, 10, -1, 0, 0, 2, 9, 10, 0, 0, 0, 0};
constexpr std::array<double, 12> k5p_positions{-1, 3, -1, 0, 1, 1, 2, 3, 0, 0, 0, 0};
constexpr std::array<double, 12> mhz6p_positions{-1, 4, -1, 0, 2, 2, 3, 4, 0, 0, 0, 0};

constexpr double emergency_orifice = 0.08;

// The pipe pressure the EN57 handle sets at a lever position, before overcharge and adjustment.
double en57_base_pressure(double position)
{
    if (position <= 0.5)
        return 5.0;
    if (position <= 8.5)
        return 5.0 - 0.15 * position - 0.1;
    // The last band drops a further 0.25: position 8 gives 3.7, position 9 gives 3.3.
    return 5.0 - 0.15 * position - 0.35;
}

// The pipe flow toward limit through an orifice s: venting when the pipe is above it.
double regulated_flow(double limit, double pipe, double feed, double s)
{
    // The fill flow is negated to keep one sign convention, positive out of the pipe.
    return limit <= pipe ? vent_flow_to_limit(pipe, 0.0, s, limit, 0.4)
                         : -fill_flow_to_limit(feed, pipe, s, limit, 0.4);
}

bool charging_requested(const TDriverHandle &handle, double position)
{
    // The charging position counts only with HAO set; the button works without it, at any lever
    // position below 0.5.
    return (handle_math::charging(position) && handle.HAO)
           || (position < 0.5 && (handle.UniversalFunctions & handle_functions::charging_button) != 0);
}

// Sound levels of a step: the emergency vent, or the pipe venting or filling.
double sounded_flow(std::array<double, 5> &levels, bool emergency, double d, double pipe)
{
    if (emergency) {
        // The regulated flow is discarded here. Levels are stored before the caller multiplies by
        // dt, so they don't depend on the step's length.
        d = orifice_flow(0.0, pipe, emergency_orifice);
        levels[handle_sound::emergency] = d;
        levels[handle_sound::vent] = 0.0;
        levels[handle_sound::fill] = 0.0;
        levels[handle_sound::charging_stroke] = 0.0;
    } else if (d > 0.0) {
        levels[handle_sound::vent] = d;
    } else {
        levels[handle_sound::fill] = -d;
    }
    return d;
}

} // namespace

// ---------------------------------------------------------------- TMHZ_EN57

double TMHZ_EN57::OverchargePressure()
{
    // Also refreshes OverloadButton, so the flag is as recent as the last call. With HMO set the
    // overcharge needs the button held; otherwise HGDP1 applies throughout.
    OverloadButton = (UniversalFunctions & handle_functions::overcharge_button) != 0;
    if (HMO)
        return OverloadButton ? HGDP1 : 0.0;
    return HGDP1;
}

double TMHZ_EN57::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    SoundLevels.fill(0.0);
    // The limits lie inside the outermost bands, so an excessive lever still counts as charging or
    // emergency. NaN becomes -0.999, the charging position.
    const double pos = handle_math::lever(position, -0.999, 9.999);

    // A control pressure of 4.9 or less cancels the overcharge at once; above that it bleeds off
    // only in the running position, and an undershoot below 0 is cleared on the next step.
    if (TimePressure <= 0.0 || ControlPressure <= 4.9) {
        TimePressure = 0.0;
    } else if (handle_math::running(pos)) {
        TimePressure -= OPD * dt;
        SoundLevels[handle_sound::overcharge_release] = OPD;
    }

    const double target = std::min(en57_base_pressure(pos) + 0.08 * TimePressure + ReductionAdjust, feed);
    const double overcharge = OverchargePressure();
    // Uses ControlPressure from before this step's update. Charging with an overcharge bypasses
    // it: with no adjustment and HGDP1 at 1 the limit is 6.4, or the feed pressure if lower.
    const double limit = handle_math::charging(pos) && overcharge > 0.0
                             ? std::min(ReductionAdjust + 5.4 + overcharge, feed)
                             : std::min(ControlPressure, feed);
    // The control pressure rises much faster (60) than it falls (13).
    ControlPressure = handle_math::approach(ControlPressure, target, target <= ControlPressure ? 13.0 : 60.0, dt);

    double d = regulated_flow(limit, pipe, feed, 0.04);
    if (charging_requested(*this, pos)) {
        if (TimePressure < 5.0)
            TimePressure += dt;
        // Below OMP half of the gain is taken back: with dt 0.1 and OMP 1, 0.2 grows to 0.25 but
        // 2.0 grows to 2.1.
        if (TimePressure < OMP)
            TimePressure -= 0.5 * dt;
    }
    d = sounded_flow(SoundLevels, handle_math::in_band(pos, 9.5), d, pipe);

    // The two branches meet so that positions 1 and 2 both give 0.125; position 9 gives 1, and
    // negative positions give 0.
    EDDemand = pos < 1.5 ? std::max(0.0, pos * 0.125) : std::min(1.0, pos * 0.125 - 0.125);
    return d * dt;
}

void TMHZ_EN57::InitHandle(double pressure)
{
    TDriverHandle::InitHandle(pressure);
    ControlPressure = pressure;
}

double TMHZ_EN57::GetControlPressure()
{
    // This is the demand from the last GetPipeFlow, not a pressure.
    return EDDemand;
}

double TMHZ_EN57::GetEDBrakeDemand(double position)
{
    // Written as a negation so that NaN also gives 0, like the emergency band.
    if (!(position < 9.5))
        return 0.0;
    return std::min(std::max(0.0, position / 8.0), 1.0);
}

double TMHZ_EN57::GetRegulatedPressure()
{
    return ReductionAdjust + 5.0;
}

void TMHZ_EN57::AdjustReduction(double value)
{
    ReductionAdjust = value;
}

double TMHZ_EN57::SoundLevel(int index)
{
    return index >= 0 && index <= 4 ? SoundLevels[index] : 0.0;
}

double TMHZ_EN57::PositionTable(int index)
{
    return handle_math::position_entry(en57_positions, index);
}

void TMHZ_EN57::ConfigureHandle(bool hao, bool hmo, double hgdp1, double hgdp2, double omp, double opd)
{
    HAO = hao;
    HMO = hmo;
    OverloadEnabled = hgdp1 > 0.01;
    HGDP1 = hgdp1 > 0.0 ? hgdp1 : 0.0;
    OMP = omp;
    OPD = opd;
}

// ---------------------------------------------------------------- TMHZ_K5P

TMHZ_K5P::TMHZ_K5P()
{
    // Holds until ConfigureHandle replaces it.
    OPD = 0.002;
}

double TMHZ_K5P::LapBandStart() const
{
    return 0.5;
}

double TMHZ_K5P::EmergencyBandStart() const
{
    return 2.5;
}

double TMHZ_K5P::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    SoundLevels.fill(0.0);
    const double lap = LapBandStart();
    const double emergency = EmergencyBandStart();
    const double pos = handle_math::lever(position, -0.999, emergency + 0.499);

    // Bleeds off in every lever position, but stops while the control pressure is at 4.9 or less,
    // keeping what is left.
    if (TimePressure > 0.0 && ControlPressure > 4.9) {
        TimePressure -= OPD * dt;
        SoundLevels[handle_sound::overcharge_release] = OPD;
    }

    double target = 5.0;
    // Aiming at the present value makes the approach zero, which holds the pressure; only a lower
    // feed still pulls it down. Below this band the target stays 5.0, above it 3.4.
    if (handle_math::in_band(pos, lap))
        target = ControlPressure;
    else if (pos > lap + 1.0)
        target = 3.4;
    ControlPressure = handle_math::approach(ControlPressure, std::min(target, feed), 9.0, dt);

    const double overcharge = OverchargePressure();
    double limit = std::min(feed, ControlPressure + TimePressure + ReductionAdjust);
    double s = 4.0;
    if (handle_math::charging(pos)) {
        if (OverloadEnabled) {
            s = 12.0;
            // Leaves out both ControlPressure and the feed cap, so the pipe is driven straight
            // toward the overcharged value.
            limit = 5.0 + TimePressure + ReductionAdjust + overcharge;
        } else {
            s = 4.0 * FillOrificeFactor;
        }
    }
    double d = regulated_flow(limit, pipe, feed, s / 100.0);
    // Runs after the limit is computed, so the gain first counts in the next step.
    if (charging_requested(*this, pos) && TimePressure < OMP)
        TimePressure += 0.03 * dt;
    d = sounded_flow(SoundLevels, handle_math::in_band(pos, emergency), d, pipe);
    return d * dt;
}

void TMHZ_K5P::InitHandle(double pressure)
{
    ControlPressure = pressure;
    UsesPneumaticSteps = true;
    UsesEPSteps = true;
}

double TMHZ_K5P::GetControlPressure()
{
    return ControlPressure;
}

double TMHZ_K5P::GetEDBrakeDemand(double position)
{
    return 0.0;
}

double TMHZ_K5P::GetRegulatedPressure()
{
    return TimePressure + 5.0 + ReductionAdjust;
}

double TMHZ_K5P::PositionTable(int index)
{
    return handle_math::position_entry(k5p_positions, index);
}

void TMHZ_K5P::ConfigureHandle(bool hao, bool hmo, double hgdp1, double hgdp2, double omp, double opd)
{
    TMHZ_EN57::ConfigureHandle(hao, hmo, hgdp1, hgdp2, omp, opd);
    // Scales the charging orifice used without overload: hgdp2 of 0.5 gives 1.5, which widens it
    // from 0.04 to 0.06.
    FillOrificeFactor = hgdp2 + 1.0;
}

// ---------------------------------------------------------------- TMHZ_6P

double TMHZ_6P::LapBandStart() const
{
    // Puts the holding band at (1.5, 2.5], so position 1 still aims at 5.0 and position 3 lowers
    // the pressure.
    return 1.5;
}

double TMHZ_6P::EmergencyBandStart() const
{
    return 3.5;
}

double TMHZ_6P::PositionTable(int index)
{
    return handle_math::position_entry(mhz6p_positions, index);
}
