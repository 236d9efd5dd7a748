// The Linux hidraw back-end of hid_transport: finding a device node through sysfs and exchanging reports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/hid_transport.h"

namespace platform {

// What picks the device: USB ids, the interface number and the device release (bcdDevice).
struct hidraw_match {
    std::uint32_t vendor = 0;
    std::uint32_t product = 0;
    int interface_number = 0;
    std::uint32_t release = 0;
};

// The name ("hidrawN") of the first node under sysfs_root + "/class/hidraw" on the USB bus
// that matches, in name order; none when no node matches.
std::optional<std::string> find_hidraw(std::string const &sysfs_root, hidraw_match const &match);

// One read-write descriptor serves both directions. Writes go out as given; hidraw hands
// reports of unnumbered devices over without the id byte, so reads put a 0 in front.
class hidraw_transport final : public hid_transport {
public:
    // Null when the node cannot be opened.
    static std::unique_ptr<hidraw_transport> open(std::string const &path);
    ~hidraw_transport() override;
    hidraw_transport(hidraw_transport const &) = delete;
    hidraw_transport &operator=(hidraw_transport const &) = delete;

    int write(std::uint8_t const *report, std::size_t size) override;
    int read(std::uint8_t *report, std::size_t capacity, int timeout_ms) override;

private:
    explicit hidraw_transport(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

} // namespace platform
