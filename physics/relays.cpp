// Pneumatic relays of the ESt3-type valve.
#include "physics/relays.h"

#include <utility>

// Relays take their pressure from the reservoir in Input at each query, so nothing is cached
// between steps. The parameter setters of TPrzekladnik itself do nothing; the other relay types
// store what they use.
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

void TRapid::SetRapidParameters(double threshold, double cylinder_diameter)
{
    Threshold = threshold;
    // Setting the parameters switches rapid mode off, so SetRapidStatus must come afterwards.
    RapidStatus = false;
    // Circle area from 0.4 of the diameter: 10 gives 16 * 0.7854 / 1000 = 0.0125664.
    const double area = cylinder_diameter > 0.1
                            ? (0.4 * cylinder_diameter) * (0.4 * cylinder_diameter) * 0.7854 / 1000.0
                            : 0.019635;
    FillArea = area;
    VentArea = area;
}

void TRapid::SetRapidStatus(bool on)
{
    RapidStatus = on;
}

double TPrzekCiagly::Pressure() const
{
    // Without an input the relay falls back on its own air, whereas TRura reads 0.
    return Input ? Input->Pressure() * Ratio : TReservoir::Pressure();
}

double TPrzek_PZZ::Pressure() const
{
    return Input ? Input->Pressure() * Ratio : TReservoir::Pressure();
}

void TPrzekCiagly::SetRatio(double ratio)
{
    Ratio = ratio;
}

void TPrzek_PZZ::SetRatio(double ratio)
{
    Ratio = ratio;
}
