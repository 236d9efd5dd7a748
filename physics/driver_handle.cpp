// The driver's brake valve base TDriverHandle.
#include "physics/driver_handle.h"

double TDriverHandle::GetPipeFlow(double position, double pipe, double feed, double dt)
{
    return 0.0;
}

void TDriverHandle::InitHandle(double pressure)
{
    UsesPneumaticSteps = false;
    UsesEPSteps = false;
}

double TDriverHandle::GetControlPressure()
{
    return 0.0;
}

double TDriverHandle::GetEDBrakeDemand(double position)
{
    return 0.0;
}

double TDriverHandle::GetEPBrakeDemand()
{
    return 0.0;
}

double TDriverHandle::GetRegulatedPressure()
{
    return 0.0;
}

void TDriverHandle::AdjustReduction(double value) {}

double TDriverHandle::SoundLevel(int index)
{
    return 0.0;
}

double TDriverHandle::PositionTable(int index)
{
    return 0.0;
}

void TDriverHandle::ConfigureHandle(bool hao, bool hmo, double hgdp1, double hgdp2, double omp,
                                    double opd)
{
}

void TDriverHandle::SetOverloadButton(bool pressed)
{
    OverloadButton = pressed;
}

void TDriverHandle::SetUniversalFunctions(int bits)
{
    UniversalFunctions = bits;
}
