// Pneumatic relays of the ESt3-type valve.
#include "physics/relays.h"

#include <utility>

void TPrzekladnik::Update(double dt) {}

void TPrzekladnik::SetInput(std::shared_ptr<TReservoir> input)
{
    Input = std::move(input);
}

void TPrzekladnik::SetRatio(double ratio) {}
void TPrzekladnik::SetRapidParameters(double threshold, double cylinder_diameter) {}
void TPrzekladnik::SetRapidStatus(bool on) {}
void TPrzekladnik::SetLimit(double pressure) {}
void TPrzekladnik::SetAntiSlip(bool on) {}

double TRura::Pressure() const
{
    return Input ? Input->Pressure() : 0.0;
}

void TPrzekED::SetRatio(double ratio)
{
    Ratio = ratio;
}

void TPrzekCiagly::SetRatio(double ratio)
{
    Ratio = ratio;
}

void TPrzek_PZZ::SetRatio(double ratio)
{
    Ratio = ratio;
}
