// The geometry handle: a bank and a chunk number, both 1-based; {0, 0} names nothing.
#pragma once

#include <cstdint>

namespace gfx {

struct geometry_ref {
    std::uint32_t bank = 0;
    std::uint32_t chunk = 0; // 0 = the bank itself

    bool is_null() const { return bank == 0 && chunk == 0; }
    friend bool operator==(geometry_ref const &, geometry_ref const &) = default;
};

} // namespace gfx
