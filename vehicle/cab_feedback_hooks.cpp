// cab_feedback_hooks: the registered feedback console of the cab's lamps and buzzer.
#include "vehicle/cab_feedback_hooks.h"

// Keeps one program-wide set of console callbacks and forwards bit masks and gauge values to them.
// Registration writes through the returned reference; while a pointer is null its forwarding call
// does nothing, so callers need no check.
cab_feedback_hooks &registered_cab_feedback_hooks()
{
    static cab_feedback_hooks hooks;
    return hooks;
}

void cab_feedback_bits_set(std::uint32_t mask)
{
    if (auto const hook = registered_cab_feedback_hooks().bits_set; hook != nullptr) {
        hook(mask);
    }
}

void cab_feedback_bits_reset(std::uint32_t mask)
{
    if (auto const hook = registered_cab_feedback_hooks().bits_reset; hook != nullptr) {
        hook(mask);
    }
}

void cab_feedback_analog_output(int row, double value)
{
    if (auto const hook = registered_cab_feedback_hooks().analog_output; hook != nullptr) {
        hook(row, value);
    }
}
