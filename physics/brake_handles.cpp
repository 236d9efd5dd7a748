// The pneumatic train brake handles: FV4a, M394, Knorr, St113 and the test valve.
#include "physics/brake_handles.h"

#include <algorithm>
#include <array>

#include "physics/handle_math.h"
#include "physics/pneumatics.h"

using handle_math::nearest;

namespace {

// FV4a table for lever positions -2 .. 6: orifice in hundredths and target pressure.
constexpr int fv4a_first = -2;
// Indexed through fv4a_index, so entry 0 belongs to position -2 and entry 8 to position 6.
// Position -2 has orifice 0 and position 0 has 2.0 / 100 = 0.02.
constexpr std::array<double, 9> fv4a_orifice{0.0, 7.0, 2.0, 4.5, 4.5, 4.5, 4.5, 4.5, 8.0};
constexpr std::array<double, 9> fv4a_pressure{5.0, 5.0, 5.0, 4.6, 4.2, 3.8, 3.4, 2.8, 2.8};

// Out-of-range positions take the nearest end: 6 gives 8, 9 also gives 8, and -5 gives 0.
int fv4a_index(int position)
{
    return std::clamp(position, fv4a_first, 6) - fv4a_first;
}

constexpr std::array<double, 12> fv4a_positions{-2, 6, -1, 0, -2, 1, 4, 6, 0, 0, 0, 0};
constexpr std::array<double, 12> m394_positions{-1, 5, -1, 0, 1, 2, 4, 5, 0, 0, 0, 0};
constexpr std::array<double, 12> h14k1_positions{-1, 4, -1, 0, 1, 2, 3, 4, 0, 0, 0, 0};
constexpr std::array<double, 12> st113_positions{-1, 5, -1, 0, 2, 3, 4, 5, 0, 0, 1, 0};

// M394 for positions -1 .. 5: orifice in 1/65 and target pressure (-1: follow nothing).
constexpr std::array<double, 7> m394_orifice{13, 5, 0, 5, 5, 5, 18};
// The two -1 entries belong to positions 1 and 2. TM394::GetPipeFlow replaces the first with the
// pipe pressure and skips the approach for the second, so -1 never acts as a pressure.
constexpr std::array<double, 7> m394_target{10, 5, -1, -1, 0, 0, 0};

// Knorr for positions -1 .. 4: orifice in hundredths, and what the control pressure follows
// (1 the pipe, 0 itself, -1 half the pipe).
constexpr std::array<double, 6> knorr_orifice{10, 4, 0, 4, 4, 15};
constexpr std::array<int, 6> knorr_mode{0, 1, 1, 0, -1, -1};

// St113 EP demand by rounded lever position -1 .. 6.
constexpr std::array<double, 8> st113_ep{0, -1, 1, 0, 0, 0, 0, -1};

} // namespace

// ---------------------------------------------------------------- TFV4aM

double TFV4aM::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    // Clears the previous step's levels, because the branches below set only the sounds that apply
    // now.
    SoundLevels.fill(0.0);
    const double pos = handle_math::lever(position, -1.999, 5.999);
    const bool charging = handle_math::charging(pos);

    // The overcharge timer drains at 0.045 per unit of dt in every position, so a full 5.0 takes
    // about 111 to vanish. Through the 0.08 factor in the target, the overcharge itself falls by
    // 0.0036 per unit of dt.
    if (TimePressure > 0.0) {
        TimePressure -= 0.045 * dt;
        SoundLevels[handle_sound::overcharge_release] = 0.045;
    } else {
        TimePressure = 0.0;
    }
    if (FillPressure > 0.0) {
        SoundLevels[handle_sound::charging_stroke] = 2.5 * FillPressure;
        FillPressure -= 5.0 * dt;
    } else {
        FillPressure = 0.0;
    }

    // Outside charging, the limit is the ControlPressure left by the previous step, since this
    // step's value is computed further down.
    double limit = charging ? std::min(ReductionAdjust + 5.4, feed) : std::min(ControlPressure, feed);
    if (limit > PipeLimit + 0.25)
        StrokeActive = true;
    // The stroke lasts only while PipeLimit trails the limit by more than 0.3; after that
    // FillPressure changes by the steady 5.0 bleed alone.
    if (StrokeActive) {
        if (limit > PipeLimit + 0.3)
            FillPressure -= 20.0 * handle_math::approach_rate(limit, FillPressure) * dt;
        else
            StrokeActive = false;
    }

    // At position 0 with TimePressure 5 and no adjustment the target is 5.0 + 0.4 = 5.4, or the
    // feed pressure if that is lower. It uses the unrounded lever position, while the orifice uses
    // the rounded one.
    const double target = std::min(handle_math::interpolate(fv4a_pressure, fv4a_first, pos)
                                       + 0.08 * TimePressure + ReductionAdjust,
                                   feed);
    // A falling target uses rate 13 and a rising one 300, so service reductions develop much more
    // gradually than releases.
    ControlPressure = handle_math::approach(ControlPressure, target, target <= ControlPressure ? 13.0 : 300.0, dt);

    limit = std::min(limit + 0.3 * FillPressure, feed);
    const double s = fv4a_orifice[fv4a_index(nearest(pos))] / 100.0;
    // Positive d is air leaving the pipe and negative d is air entering it; the sound branches and
    // the returned value rely on this sign.
    double d = limit <= pipe ? vent_flow_to_limit(pipe, 0.0, s, limit, 0.4)
                             : -fill_flow_to_limit(feed, pipe, s, limit, 0.4);

    // Below 1.0 the timer gains only half of dt: from 0.5 with dt 0.1 it drains to 0.4955, rises
    // to 0.5955 and is cut back to 0.5455. The new value affects the target from the next step.
    if (charging) {
        if (TimePressure < 5.0)
            TimePressure += dt;
        if (TimePressure < 1.0)
            TimePressure -= 0.5 * dt;
    }
    if (handle_math::running(pos) && TimePressure > 2.0)
        d *= 1.5;

    // PipeLimit moves toward the limit quickly in running or when it has to fall, and about 7.5
    // times more slowly when it rises in other positions.
    const double limit_orifice = handle_math::running(pos) || PipeLimit > limit ? 0.0007 : 9.3e-05;
    PipeLimit += orifice_flow(PipeLimit, limit, limit_orifice) * dt;
    // A PipeLimit below the table's emergency pressure gets an additional, larger correction
    // toward ControlPressure.
    if (PipeLimit < limit && PipeLimit < fv4a_pressure[fv4a_index(EmergencyPosition)])
        PipeLimit += orifice_flow(PipeLimit, ControlPressure, 0.005) * dt;

    // Emergency discards the regulated flow and opens the pipe to atmosphere. The other flow
    // sounds are zeroed because the charging stroke may already have set its level above.
    if (handle_math::in_band(pos, EmergencyPosition - 0.5) || handle_math::in_band(pos, -2.5)) {
        d = orifice_flow(0.0, pipe, s);
        SoundLevels[handle_sound::emergency] = d;
        SoundLevels[handle_sound::vent] = 0.0;
        SoundLevels[handle_sound::fill] = 0.0;
        SoundLevels[handle_sound::charging_stroke] = 0.0;
    } else if (d > 0.0) {
        SoundLevels[handle_sound::vent] = d;
    } else {
        SoundLevels[handle_sound::fill] = -d;
    }
    return d * dt;
}

// ControlPressure and PipeLimit start equal, so the handle does not begin with a false gap between
// them that would start a charging stroke.
void TFV4aM::InitHandle(double pressure)
{
    TDriverHandle::InitHandle(pressure);
    ControlPressure = pressure;
    PipeLimit = pressure;
}

// Reports the overcharge timer, not the equalising reservoir's ControlPressure.
double TFV4aM::GetControlPressure()
{
    return TimePressure;
}

// With a full timer of 5 this gives 5.4 plus the adjustment. Unlike the target in GetPipeFlow, it
// is not capped by the feed pressure.
double TFV4aM::GetRegulatedPressure()
{
    return 5.0 + 0.08 * TimePressure + ReductionAdjust;
}

void TFV4aM::AdjustReduction(double value)
{
    ReductionAdjust = value;
}

double TFV4aM::SoundLevel(int index)
{
    return index >= 0 && index <= 4 ? SoundLevels[index] : 0.0;
}

double TFV4aM::PositionTable(int index)
{
    return handle_math::position_entry(fv4a_positions, index);
}

// ---------------------------------------------------------------- TM394

TM394::TM394()
{
    EmergencyPosition = 5;
}

double TM394::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    int i = nearest(position);
    // A lever below -1 acts as position 1, whose orifice is 0, so the pipe is left alone.
    if (i < -1)
        i = 1;
    i = std::min(i, 5); // scripts and devices may ask for more than the emergency position
    double target = std::min(m394_target[i + 1], feed);
    const double s = m394_orifice[i + 1] / 65.0;
    // Following the pipe here lets a later service position start its reduction from the actual
    // pipe pressure.
    if (i == 1 || i == EmergencyPosition)
        target = pipe;
    if (i == 0)
        target += ReductionAdjust;

    // Position 2 leaves ControlPressure untouched, and the flow at the end keeps the pipe at that
    // held value.
    if (i != 2) {
        if (target <= ControlPressure) {
            // In running, an overcharge is dissolved at a fixed 0.002 per unit of dt, so going
            // from 5.4 to 5.0 takes 200.
            if (i == 0)
                ControlPressure -= 0.002 * dt;
            else
                ControlPressure = handle_math::approach(ControlPressure, target,
                                                        (i == 3 ? 4.0 : 8.0) + (i > 4 ? 4.0 : 0.0), dt);
        } else {
            ControlPressure = handle_math::approach(ControlPressure, target, 4.0, dt);
        }
    }

    // Emergency and charging bypass ControlPressure, connecting the pipe straight to atmosphere or
    // to the feed.
    if (i == EmergencyPosition)
        return orifice_flow(0.0, pipe, s) * dt;
    if (i == -1)
        return orifice_flow(feed, pipe, s) * dt;
    // The source is capped again because the adjustment is added after the first cap. Flow goes
    // either way: the pipe fills when below this source and vents when above it.
    return orifice_flow(std::min(feed, ControlPressure), pipe, s) * dt;
}

void TM394::InitHandle(double pressure)
{
    ControlPressure = pressure;
    UsesPneumaticSteps = true;
    UsesEPSteps = false;
}

double TM394::GetControlPressure()
{
    return ControlPressure;
}

double TM394::GetRegulatedPressure()
{
    return std::max(5.0, ControlPressure) + ReductionAdjust;
}

void TM394::AdjustReduction(double value)
{
    ReductionAdjust = value;
}

double TM394::PositionTable(int index)
{
    return handle_math::position_entry(m394_positions, index);
}

// ---------------------------------------------------------------- TH14K1

TH14K1::TH14K1()
{
    EmergencyPosition = 4;
}

// The caller supplies the pressure to be moved: TH14K1 passes its stored ControlPressure, TSt113
// its StepPressure. Index must be -1 to 4, as the tables are not checked here.
double TH14K1::KnorrFlow(int index, double &control, double pipe, double feed, double dt) const
{
    const int mode = knorr_mode[index + 1];
    // At index 3 or 4 a pipe at 5.0 gives a target of 2.5, which keeps falling as the pipe
    // empties.
    const double target = mode == 1 ? pipe : mode == 0 ? control : pipe / 2.0;
    control = handle_math::approach(control, target, 6.0, dt);
    const double s = knorr_orifice[index + 1] / 100.0;

    // Index 1 matches no branch and so passes no air. Indices 2 and up can only vent, so a pipe
    // already below control is not refilled.
    double d = 0.0;
    if (index == -1)
        d = orifice_flow(feed, pipe, s);
    else if (index == 0)
        d = -fill_flow_to_limit(feed, pipe, s, ReductionAdjust + 5.0, 0.1);
    else if (index >= 2 && pipe > control)
        d = vent_flow_to_limit(pipe, 0.0, s, control, 0.1);
    if (index == EmergencyPosition)
        d = orifice_flow(0.0, pipe, s);
    return d * dt;
}

double TH14K1::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    // below -1 the lever acts as neutral; above the table as emergency
    const int i = position < -1.0 ? 1 : std::min(nearest(position), 4);
    return KnorrFlow(i, ControlPressure, pipe, feed, dt);
}

void TH14K1::InitHandle(double pressure)
{
    ControlPressure = pressure;
    UsesPneumaticSteps = true;
    UsesEPSteps = true;
}

double TH14K1::GetControlPressure()
{
    return ControlPressure;
}

double TH14K1::GetRegulatedPressure()
{
    return ReductionAdjust + 5.0;
}

void TH14K1::AdjustReduction(double value)
{
    ReductionAdjust = value;
}

double TH14K1::PositionTable(int index)
{
    return handle_math::position_entry(h14k1_positions, index);
}

// ---------------------------------------------------------------- TSt113

double TSt113::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    // the step pressure starts each step at the pipe's, so the service positions reduce the
    // pipe by a step rather than toward a stored target
    StepPressure = pipe;
    const int n = nearest(position);
    // The EP demand uses the lever position before it is shifted: 1 asks for filling (+1), 0 and 6
    // for venting (-1), and the rest for neither.
    EPDemand = st113_ep[std::clamp(n, -1, 6) + 1];
    // Lever 1 becomes index 0, so the pipe stays in running while EP brakes. Lever 5 becomes index
    // 4, the emergency position set by TH14K1, and lever 6 is limited to it.
    int i = n > 0 ? n - 1 : n;
    if (i < -1)
        i = 1;
    i = std::min(i, 4);
    return KnorrFlow(i, StepPressure, pipe, feed, dt);
}

// The pressure is not stored, because GetPipeFlow reloads StepPressure from the pipe on every
// call.
void TSt113::InitHandle(double pressure)
{
    UsesPneumaticSteps = true;
    UsesEPSteps = true;
}

double TSt113::GetControlPressure()
{
    return StepPressure;
}

double TSt113::GetEPBrakeDemand()
{
    return EPDemand;
}

double TSt113::PositionTable(int index)
{
    return handle_math::position_entry(st113_positions, index);
}

// ---------------------------------------------------------------- Ttest

double Ttest::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    const int i = std::clamp(nearest(position), fv4a_first, 6);
    double target = fv4a_pressure[fv4a_index(i)];
    // Emergency and position -1 override the table, with 0 in place of 2.8 and 7.0 in place of
    // 5.0; the feed still caps what reaches the pipe.
    if (i == EmergencyPosition)
        target = 0.0;
    else if (i == -1)
        target = 7.0;
    ControlPressure = handle_math::approach(ControlPressure, target, 20.0, dt);
    const double s = fv4a_orifice[fv4a_index(i)] / 100.0;
    if (i == EmergencyPosition)
        return orifice_flow(0.0, pipe, s) * dt;
    return orifice_flow(std::min(feed, ControlPressure), pipe, s) * dt;
}

void Ttest::InitHandle(double pressure)
{
    TDriverHandle::InitHandle(pressure);
    ControlPressure = pressure;
}
