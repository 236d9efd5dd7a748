// Arithmetic shared by the driver's brake valves: lever rounding, bands and the equalising approach.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace handle_math {

// The nearest integer, halves away from zero. Levers come from scripts and devices too, so a
// wild or NaN value saturates instead of overflowing the conversion.
inline int nearest(double position)
{
    if (std::isnan(position))
        return 0;
    return static_cast<int>(std::round(std::clamp(position, -1000.0, 1000.0)));
}

// The band (low, low + 1] of a lever position.
inline bool in_band(double position, double low)
{
    return position > low && position <= low + 1.0;
}

// Charging position (-1) and running position (0) of the handles whose running position is 0.
inline bool charging(double position)
{
    return in_band(position, -1.5);
}

inline bool running(double position)
{
    return in_band(position, -0.5);
}

// Relative rate of the equalising approach from x toward t.
inline double approach_rate(double x, double t)
{
    const double high = std::max(x, t);
    const double low = std::min(x, t);
    const double span = 1.13 * (high + 0.1) - (low + 0.1);
    // only near-vacuum pressures make the span vanish or turn negative; nothing moves there
    if (span <= 1e-9)
        return 0.0;
    return (t - x) / span;
}

// x moved one step toward t at speed k.
inline double approach(double x, double t, double k, double dt)
{
    return x + std::min(std::abs(t - x), 0.05) * k * approach_rate(x, t) * dt;
}

// Linear interpolation of a table of integer positions first .. first + size - 1.
template <typename Table>
double interpolate(const Table &table, int first, double position)
{
    const int last = first + static_cast<int>(table.size()) - 1;
    const double x = std::clamp(position, static_cast<double>(first), static_cast<double>(last));
    const int below = static_cast<int>(std::floor(x));
    const int above = std::min(below + 1, last);
    const double share = x - below;
    return table[below - first] * (1.0 - share) + table[above - first] * share;
}

// A characteristic position; indices outside the table give 0.
template <std::size_t N>
double position_entry(const std::array<double, N> &table, int index)
{
    return index >= 0 && index < static_cast<int>(N) ? table[static_cast<std::size_t>(index)] : 0.0;
}

// A lever position held inside [low, high]; NaN counts as low.
inline double lever(double position, double low, double high)
{
    return std::isnan(position) ? low : std::clamp(position, low, high);
}

} // namespace handle_math
