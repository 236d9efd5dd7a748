// platform::parallel_port: the data register of a parallel port; the Linux back-end through ppdev.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class parallel_port {
public:
    virtual ~parallel_port() = default;
    // Writes the data lines (the register's 8 bits).
    virtual void out(std::uint8_t value) = 0;
    // "/dev/parportN" or what stands for it.
    virtual std::string const &name() const = 0;
};

// The "parportN" whose proc_root + "/sys/dev/parport/parportN/base-addr" starts with the port's
// decimal address; none when no port has it.
std::optional<std::string> find_parport(std::string const &proc_root, int base_address);

// Claims the port in compatibility mode; null with the reason when it cannot be had.
std::unique_ptr<parallel_port> open_ppdev(std::string const &proc_root, std::string const &dev_root,
                                          int base_address, std::string &reason);

} // namespace platform
