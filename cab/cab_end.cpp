// TCab: the extra gauges and lamps of one cab end.
#include "cab/cab_end.h"

#include <cstddef>

TCabGauge &TCab::AcquireGauge(int index)
{
    if (index < 0) {
        return gauges.emplace_back();
    }
    return gauges.at(static_cast<std::size_t>(index));
}

TCabButton &TCab::AcquireButton(int index)
{
    if (index < 0) {
        return buttons.emplace_back(); // its sounds reach 7.5 m, as every button's
    }
    return buttons.at(static_cast<std::size_t>(index));
}
