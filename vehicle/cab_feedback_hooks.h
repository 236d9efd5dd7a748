// cab_feedback_hooks: the feedback console's output bits, driven by lit cab lamps and the buzzer, and its gauges.
#pragma once

#include <cstdint>

// The input subsystem hands its console over at start-up; until then the bits go nowhere.
struct cab_feedback_hooks {
    void (*bits_set)(std::uint32_t mask) = nullptr;
    void (*bits_reset)(std::uint32_t mask) = nullptr;
    void (*analog_output)(int row, double value) = nullptr;
};

cab_feedback_hooks &registered_cab_feedback_hooks();

// Each runs its hook when one is registered.
void cab_feedback_bits_set(std::uint32_t mask);
void cab_feedback_bits_reset(std::uint32_t mask);
void cab_feedback_analog_output(int row, double value);
