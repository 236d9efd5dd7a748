// Splitting the address text; never throws.
#include "network/address.h"

namespace network {

std::optional<host_port> split_address(std::string const &address) {
    auto const colon = address.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    auto const port_text = address.substr(colon + 1);
    // Five digits reach at most 99999, so the sum below cannot overflow before its range check.
    if (port_text.empty() || port_text.size() > 5) {
        return std::nullopt;
    }
    unsigned long port = 0;
    for (auto const c : port_text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        port = port * 10 + static_cast<unsigned long>(c - '0');
    }
    if (port > 65535) {
        return std::nullopt;
    }
    return host_port{address.substr(0, colon), static_cast<std::uint16_t>(port)};
}

} // namespace network
