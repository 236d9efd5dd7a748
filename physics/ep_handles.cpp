// The electro-pneumatic train brake handles FVel6 and FVE408.
#include "physics/brake_handles.h"

#include <algorithm>
#include <array>

#include "physics/handle_math.h"
#include "physics/pneumatics.h"

namespace {

// Turns a lever position into pipe flow, an EP demand and sound levels for two brake handles. Each
// GetPipeFlow picks its orifice from the position and passes it with its own band limits to the
// shared pneumatic_step, then sets EPDemand from the same position. The position tables must agree
// with those bands, since they name lever positions that the orifice and demand functions then
// interpret. The getters return what the last GetPipeFlow stored, so they lag until it is called
// again.
constexpr std::array<double, 12> fvel6_positions{-1, 6, -1, 0, 6, 4, 4.7, 5, -1, 0, 1, 0};
constexpr std::array<double, 12> fve408_positions{0, 10, 0, 0, 10, 7, 8, 9, 0, 1, 5, 0};

// Orifice of the FVel6 in hundredths: open below 3.5 and in the venting range 4.3 .. 5.5.
double fvel6_orifice(double position)
{
    if (!(position < 3.5 || (position >= 4.3 && position < 5.5)))
        return 0.0;
    // The opening grows with the lever travel, so service braking can be graded: 4.5 gives 0.8 and
    // the table's full service of 4.7 gives 1.6, while emergency at 5 gets the full 4.0.
    if (position > 4.3 && position < 4.8)
        return (position - 4.3) * 4.0;
    return position < 4.0 ? 2.0 : 4.0;
}

// Filling is open below 6.5, the handle is shut from there to 7.5, and venting follows up to 9.5.
// The table's 8 gives 2.0, 9 gives 4.0 and 10 gives zero.
double fve408_orifice(double position)
{
    if (!(position < 6.5 || (position >= 7.5 && position < 9.5)))
        return 0.0;
    if (position > 7.5 && position < 8.5)
        return 2.0;
    return position < 6.5 ? 2.0 : 4.0;
}

double fve408_ep_demand(double position)
{
    constexpr std::array<double, 5> steps{1.15, 1.4, 2.64, 3.84, 3.99};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Step centres lie at 0.5, 1.5 and so on up to 4.5, and the first matching band wins.
        // Outside all of them the demand is zero.
        if (handle_math::in_band(position, 0.5 + static_cast<double>(i)))
            return steps[i];
    }
    return 0.0;
}

// The pneumatic part of both handles: it holds the pipe at running pressure below fill_end and
// vents it above; the fill, vent and emergency sounds follow the flow in their bands.
double pneumatic_step(TDriverHandle &handle, double position, double pipe, double feed,
                      double dt, double orifice, double fill_end, double vent_end,
                      double emergency_end)
{
    // The feed caps the target, so a feed pressure of 3 fills the pipe only towards 3.
    const double limit = std::min(position < fill_end ? 5.0 : 0.0, feed);
    const double d = orifice_flow(limit, pipe, orifice / 100.0) * dt;

    // Cleared on every call, otherwise the sound of the band the lever has just left would go on.
    handle.SoundLevels[handle_sound::vent] = 0.0;
    handle.SoundLevels[handle_sound::fill] = 0.0;
    handle.SoundLevels[handle_sound::emergency] = 0.0;
    // Filling makes d negative, as positive means that the pipe loses air, so the sign is turned
    // for the sound.
    if (position < fill_end)
        handle.SoundLevels[handle_sound::fill] = -d;
    else if (position < vent_end)
        handle.SoundLevels[handle_sound::vent] = d;
    else if (position < emergency_end)
        handle.SoundLevels[handle_sound::emergency] = d;
    return d;
}

} // namespace

// ---------------------------------------------------------------- TFVel6

double TFVel6::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    // Keeps the pressure from before this step's flow, which is what GetControlPressure returns.
    LastPipePressure = pipe;
    const double d =
        pneumatic_step(*this, position, pipe, feed, dt, fvel6_orifice(position), 3.5, 4.8, 5.5);

    // The demand has three states: -1 to release, 0 to hold and 1 to apply. The table's EP entries
    // -1, 0 and 1 hit them exactly; from 4.7 on, full service and emergency work through the pipe
    // alone.
    if (position < -0.5)
        EPDemand = -1.0;
    else if (position <= 0.5)
        EPDemand = 0.0;
    else if (position < 4.7)
        EPDemand = 1.0;
    else
        EPDemand = 0.0;
    return d;
}

void TFVel6::InitHandle(double pressure)
{
    UsesPneumaticSteps = true;
    UsesEPSteps = true;
}

double TFVel6::GetControlPressure()
{
    return LastPipePressure;
}

double TFVel6::GetEPBrakeDemand()
{
    return EPDemand;
}

double TFVel6::GetRegulatedPressure()
{
    // The same 5.0 that pneumatic_step fills towards; change both together.
    return 5.0;
}

double TFVel6::SoundLevel(int index)
{
    // Only the first three levels are written by pneumatic_step; other indices, negative ones
    // included, give silence instead of an array access.
    return index >= 0 && index <= 2 ? SoundLevels[index] : 0.0;
}

double TFVel6::PositionTable(int index)
{
    return handle_math::position_entry(fvel6_positions, index);
}

// ---------------------------------------------------------------- TFVE408

double TFVE408::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    LastPipePressure = pipe;
    const double d =
        pneumatic_step(*this, position, pipe, feed, dt, fve408_orifice(position), 6.5, 8.5, 9.5);

    EPDemand = fve408_ep_demand(position);
    return d;
}

void TFVE408::InitHandle(double pressure)
{
    UsesPneumaticSteps = true;
    UsesEPSteps = false;
}

double TFVE408::PositionTable(int index)
{
    return handle_math::position_entry(fve408_positions, index);
}
