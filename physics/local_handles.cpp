// The local brake valves FD1 and Knorr H1405.
#include "physics/local_handles.h"

#include <algorithm>
#include <cmath>

#include "physics/pneumatics.h"

// ---------------------------------------------------------------- TFD1

double TFD1::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    const double target = std::min(position * MaxPressure, feed);
    // Filling uses a wider orifice than releasing, 3 against 2.
    const double s = BrakePressure < target ? 3.0 : 2.0;
    // The min(...) * 10 factor is 1 until the last 0.1 of pressure and then shrinks to 0, so the
    // pressure settles on the target instead of swinging around it.
    const double d = orifice_flow(target, BrakePressure, 0.0006 * s)
                     * std::min(std::abs(target - BrakePressure), 0.1) * 10.0 * dt * ApplySpeed;
    BrakePressure -= d;
    // Positive while the cylinder fills, the opposite sign of d.
    return -d;
}

void TFD1::InitHandle(double pressure)
{
    TDriverHandle::InitHandle(pressure);
    MaxPressure = pressure;
    // Until this runs the factor is 0 and no air flows. It also resets an earlier SetApplySpeed,
    // which therefore has to come after InitHandle.
    ApplySpeed = 1.0;
}

double TFD1::GetControlPressure()
{
    return BrakePressure;
}

void TFD1::SetApplySpeed(double speed)
{
    ApplySpeed = speed;
}

// ---------------------------------------------------------------- TH1405

double TH1405::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    // the valve's pressure never lags behind the cylinder's in the direction it moves
    const double held = std::min(pipe, MaxPressure);
    double source = 0.0;
    double s = 0.0;
    // At exactly 0.5 the orifice is 0 and the pressure holds. Full travel gives 0.0011 when
    // filling at 1 and 0.00033 when venting at 0.
    if (position > 0.5) {
        source = std::min(MaxPressure, feed);
        s = 2.0 * (position - 0.5) * 0.0011;
        BrakePressure = std::max(BrakePressure, held);
    } else {
        s = (0.5 - position) * 0.2 * 0.0033;
        BrakePressure = std::min(BrakePressure, held);
    }
    const double d = orifice_flow(source, BrakePressure, s) * dt;
    BrakePressure -= d;
    return -d;
}

void TH1405::InitHandle(double pressure)
{
    MaxPressure = pressure;
    UsesPneumaticSteps = true;
    UsesEPSteps = false;
}

double TH1405::GetControlPressure()
{
    return BrakePressure;
}
