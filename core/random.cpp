// Random draws over the settings object's engines; formulas fixed so lockstep peers agree.
#include "core/random.h"

#include <cstdint>
#include <utility>

#include "core/settings.h"

namespace {

// Turns raw 32-bit engine output into fractions, uniform doubles, yes-or-no outcomes and unbiased
// integers. Cosmetic and simulation draws use separate engines, so a cosmetic draw does not shift
// the simulation's sequence. A draw advances its engine, so the number and order of simulation
// draws matter too.
constexpr std::uint32_t draw_max = 0xFFFFFFFFu;

std::uint32_t draw(std::mt19937 &engine) {
    return static_cast<std::uint32_t>(engine());
}

double unit_draw(std::mt19937 &engine) {
    return static_cast<double>(draw(engine)) / static_cast<double>(draw_max);
}

double interpolate(double a, double b, double c) {
    return (1.0 - c) * a + c * b;
}

} // namespace

std::uint32_t draw_below(std::mt19937 &engine, std::uint32_t k) {
    for (;;) {
        std::uint32_t const v = draw(engine);
        // Accepts v only from a complete block of k values. For k = 3 only 4294967295 is redrawn;
        // for k = 4 the blocks fit exactly and nothing is.
        if (v / k < draw_max / k || draw_max % k == k - 1) {
            return v % k;
        }
    }
}

double random_uniform(double a, double b) {
    return interpolate(a, b, unit_draw(global_settings().cosmetic_random_engine));
}

double random_uniform_sim(double a, double b) {
    return interpolate(a, b, unit_draw(global_settings().simulation_random_engine));
}

bool random_over_limit(double value, double limit, double factor) {
    // Written as a negated comparison so that a NaN value also returns here, without a draw.
    if (!(value > limit) || debug_mode) {
        return false;
    }
    double const c = unit_draw(global_settings().simulation_random_engine);
    if (value == 0.0) {
        return false; // only reachable with a negative limit; the draw is still taken
    }
    return limit * factor / value > c;
}

void shuffle_strings(std::vector<std::string> &items, std::mt19937 &engine) {
    shuffle_items(items, engine);
}
