// Friction materials of brake blocks and discs and their selection by code.
#include "physics/friction_materials.h"

#include <algorithm>
#include <cmath>

namespace {

// A negative force per block or a negative speed has no meaning for a material; the formulas
// are taken at 0 force and at the speed's magnitude, which also keeps TP10's divisors positive.
double force_of(double n)
{
    return std::max(n, 0.0);
}

double speed_of(double v)
{
    return std::fabs(v);
}

double not_negative(double mu)
{
    // Needed because several curves cross zero within reach of their formulas, at high force or
    // high speed.
    return std::max(mu, 0.0);
}

} // namespace

double TP10Bgu::GetFrictionCoefficient(double n, double v) const
{
    n = force_of(n);
    // Equals 1 at standstill and decays with speed. With no force at standstill the result is 0.09
    // + 0.381 - 0.022 = 0.449; at high force and speed the sum tends to -0.022 and is cut to 0.
    const double c = std::exp(-speed_of(v) / 25.7);
    return not_negative(std::exp(-0.017 * n) * (0.18 - 0.09 * c) + 0.381 * c - 0.022);
}

double TP10Bg::GetFrictionCoefficient(double n, double v) const
{
    n = force_of(n);
    const double c = std::exp(-speed_of(v) / 25.7);
    // The same shape as TP10Bgu with its own constants: 0.451 with no force at standstill.
    return not_negative(std::exp(-0.022 * n) * (0.19 - 0.095 * c) + 0.384 * c - 0.028);
}

// Speed has no effect. The curve peaks near 1.28 kN and then falls: 10 kN gives about 0.212.
double TDisk1::GetFrictionCoefficient(double n, double v) const
{
    n = force_of(n);
    // falls below 0 above about 27.6 kN per pad
    return not_negative(0.2375 + 0.000885 * n - 0.000345 * n * n);
}

double TDisk2::GetFrictionCoefficient(double n, double v) const
{
    return 0.27;
}

double TFR513::GetFrictionCoefficient(double n, double v) const
{
    // Force has no effect. 100 km/h gives 0.219, and the line reaches 0 near 370 km/h.
    return not_negative(0.3 - 0.00081 * speed_of(v));
}

double TCosid::GetFrictionCoefficient(double n, double v) const
{
    return 0.27;
}

double TP10yBg::GetFrictionCoefficient(double n, double v) const
{
    n = force_of(n);
    // Falls from 1.635 at no force toward -0.5, so the divisor 20 * a + 25.7 stays between 15.7
    // and 58.4 and can't reach zero. At standstill k cancels out and the result is 0.41 whatever
    // the force.
    const double a = 2.135 * std::exp(-0.03726 * n) - 0.5;
    const double k = 0.353 - 0.029 * a;
    return not_negative(std::exp(-speed_of(v) / (20.0 * a + 25.7)) * k + 0.41 - k);
}

double TP10yBgu::GetFrictionCoefficient(double n, double v) const
{
    n = force_of(n);
    // Runs from 1.18 down toward -0.5, keeping the divisor below above 15.2; the standstill value
    // is again 0.41.
    const double a = 1.68 * std::exp(-0.02735 * n) - 0.5;
    const double k = 0.353 - 0.044 * a;
    return not_negative(std::exp(-speed_of(v) / (21.0 * a + 25.7)) * k + 0.41 - k);
}

double TFR510::GetFrictionCoefficient(double n, double v) const
{
    return 0.15;
}

double TP10::GetFrictionCoefficient(double n, double v) const
{
    n = force_of(n);
    v = speed_of(v);
    // Force and speed act as separate factors on 0.6: 50 kN at 100 km/h gives 0.36 * 0.6 / 3 =
    // 0.072.
    return not_negative((1.6 * n + 100.0) / (8.0 * n + 100.0) * 0.6 * (v + 100.0) /
                        (5.0 * v + 100.0));
}

// Never returns null: a code without a case, such as 5, falls to TP10. Code 0x89 loses its top bit
// and becomes 9, a TDisk1. Each call creates a new object.
std::shared_ptr<TFricMat> make_friction_material(int code)
{
    namespace fm = friction_material;
    switch (code & fm::code_mask) {
    case fm::p10_bgu: return std::make_shared<TP10Bgu>();
    case fm::p10_bg: return std::make_shared<TP10Bg>();
    case fm::disk1: return std::make_shared<TDisk1>();
    case fm::disk2: return std::make_shared<TDisk2>();
    case fm::fr513: return std::make_shared<TFR513>();
    case fm::cosid: return std::make_shared<TCosid>();
    case fm::p10y_bg: return std::make_shared<TP10yBg>();
    case fm::p10y_bgu: return std::make_shared<TP10yBgu>();
    case fm::fr510: return std::make_shared<TFR510>();
    default: return std::make_shared<TP10>();
    }
}
