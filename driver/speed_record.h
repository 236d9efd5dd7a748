// One record of the automatic driver's speed table: the route ahead, place by place.
#pragma once

#include <cstdint>

class TTrack;

// Only what the route choice reads so far; the record's own code completes it.
struct TSpeedRecord {
    std::uint32_t Flags = 0; // 0x1 active, 0x2 track record, bits 28-31 the cross route
    TTrack const *Track = nullptr;
};
