// lpt_port: the feedback console's parallel port, reached through the platform's port back-end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/parallel_port.h"

class lpt_port {
public:
    // Opens the port at a base address; null with the reason when there is none.
    using opener = std::function<std::unique_ptr<platform::parallel_port>(int port, std::string &reason)>;
    // ppdev: /proc/sys/dev/parport and /dev.
    static opener system_opener();

    explicit lpt_port(opener open) : open_(std::move(open)) {}

    // Logs each stage with "lpt: "; true when the data register can be written.
    bool connect(int port);
    // Writes the low 8 bits, as the data register takes.
    void out(std::uint32_t value);

private:
    opener open_;
    std::unique_ptr<platform::parallel_port> port_;
    int address_ = 0;
};
