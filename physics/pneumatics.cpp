// Air volumes of the brake system and the orifice-flow functions.
#include "physics/pneumatics.h"

#include <algorithm>
#include <cmath>

namespace {

// Flow constant of the orifice formulas: air amount per second per unit of size and of
// absolute pressure.
constexpr double flow_constant = 197.0;

// Subsonic flow of fill_flow_to_limit and vent_flow_to_limit: pl and ph absolute, fm the
// (possibly throttled) critical flow.
double limited_flow(double ph, double pl, double fm)
{
    if (ph <= 0.0)
        return 0.0;
    const double r = std::min(pl / ph, 1.0);
    if (r <= 0.5)
        return fm;
    const double q = std::sqrt(r * (1.0 - r));
    if (ph - pl < 0.25)
        return (ph - pl) * 4.0 * fm * 2.0 * q;
    return 2.0 * fm * q;
}

} // namespace

double TReservoir::ScaledPressure() const
{
    return 0.1 * Pressure();
}

double TReservoir::Pressure() const
{
    if (Capacity <= 0.0)
        return 0.0;
    return Amount / Capacity;
}

void TReservoir::SetCapacity(double capacity)
{
    Capacity = capacity;
}

double TReservoir::SetPressure(double pressure)
{
    Amount = Capacity * pressure;
    PendingFlow = 0.0;
    return Amount;
}

double TBrakeCyl::Pressure() const
{
    if (Capacity <= 0.0)
        return 0.0;
    const double x = Amount / Capacity;
    if (x < 0.005)
        return 10.0 * x;
    if (x > 1.1)
        return x - 1.0;
    return 0.05 + (x - 0.005) * 0.05 / 1.095;
}

double orifice_flow(double p1, double p2, double s, double w)
{
    const double ph = std::max(p1, p2) + 1.0;
    const double pl = std::min(p1, p2) + 1.0;
    if (ph <= 0.0)
        return 0.0;
    const double r = pl / ph;
    const double fm = ph * flow_constant * s * (p2 >= p1 ? 1.0 : -1.0);
    if (r <= 0.5)
        return fm;
    if (ph - pl < w) // the 4 stays whatever the band width
        return 4.0 * (1.0 - r) * 2.0 * fm * std::sqrt(std::max(w * (ph - w), 0.0));
    return 2.0 * fm * std::sqrt(r * (1.0 - r));
}

double orifice_flow_plain(double p1, double p2, double s)
{
    return orifice_flow(p1, p2, s, 0.0); // no band: a difference is never below 0
}

double fill_flow_to_limit(double source, double target, double s, double limit, double w)
{
    if (limit <= target)
        return 0.0;
    const double ph = source + 1.0;
    const double pl = target + 1.0;
    double fm = ph * flow_constant * s;
    if (w > limit - target)
        fm = (limit - target) * fm / w;
    return limited_flow(ph, pl, fm);
}

double vent_flow_to_limit(double source, double sink, double s, double limit, double w)
{
    if (source <= limit)
        return 0.0;
    const double ph = source + 1.0;
    const double pl = sink + 1.0;
    double fm = ph * flow_constant * s;
    // the throttling band is a fixed 0.1 wide, unlike the fill's, which is w
    if (source - limit < 0.1 && w > 0.0)
        fm = (source - limit) * fm / w;
    return limited_flow(ph, pl, fm);
}
