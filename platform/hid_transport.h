// platform::hid_transport: one opened HID device exchanging whole reports.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class hid_transport {
public:
    virtual ~hid_transport() = default;
    // Writes one output report, byte 0 the report id; the count written, -1 on an error.
    virtual int write(std::uint8_t const *report, std::size_t size) = 0;
    // Reads one input report into the buffer with the report id in byte 0; waits at most the
    // time-out. The count placed, 0 when nothing came, -1 on an error.
    virtual int read(std::uint8_t *report, std::size_t capacity, int timeout_ms) = 0;
};

} // namespace platform
