// Random draws over the two engines of the settings object, and the shuffle of the random choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

// One draw of the cosmetic engine: c = u / (2^32 - 1), result (1 - c) * a + c * b; both ends occur.
double random_uniform(double a, double b);
// The same formula with one draw of the simulation engine, which lockstep peers keep identical.
double random_uniform_sim(double a, double b);
// False with no draw when value <= limit or in debug mode; else one simulation draw c and
// limit * factor / value > c.
bool random_over_limit(double value, double limit, double factor);
// Unbiased integer in 0 .. k - 1 (k > 0) by rejecting the incomplete top range of one or more draws.
std::uint32_t draw_below(std::mt19937 &engine, std::uint32_t k);
// Swaps element t with a draw o in 0..t for t = 1 .. n - 1, each draw unbiased by rejection.
template <typename T>
void shuffle_items(std::vector<T> &items, std::mt19937 &engine) {
    for (std::size_t t = 1; t < items.size(); ++t) {
        auto const o = static_cast<std::size_t>(draw_below(engine, static_cast<std::uint32_t>(t + 1)));
        if (o != t) {
            std::swap(items[t], items[o]);
        }
    }
}
void shuffle_strings(std::vector<std::string> &items, std::mt19937 &engine);
