// Random draws over the two engines of the settings object, and the shuffle of the random choice.
#pragma once

#include <random>
#include <string>
#include <vector>

// One draw of the cosmetic engine: c = u / (2^32 - 1), result (1 - c) * a + c * b; both ends occur.
double random_uniform(double a, double b);
// The same formula with one draw of the simulation engine, which lockstep peers keep identical.
double random_uniform_sim(double a, double b);
// False with no draw when value <= limit or in debug mode; else one simulation draw c and
// limit * factor / value > c.
bool random_over_limit(double value, double limit, double factor);
// Swaps element t with a draw o in 0..t for t = 1 .. n - 1, each draw unbiased by rejection.
void shuffle_strings(std::vector<std::string> &items, std::mt19937 &engine);
