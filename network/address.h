// "HOST:PORT" as the network settings give it: a numeric host before the first colon, a decimal port after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace network {

struct host_port {
    std::string host;
    std::uint16_t port = 0; // 0: any free port
};

// Empty when there is no colon or the port is not 0…65535 in decimal; the host is checked by the back-end.
std::optional<host_port> split_address(std::string const &address);

} // namespace network
