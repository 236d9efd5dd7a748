// platform::connected_socket: a stream or datagram socket connected to one peer, sending whole buffers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class connected_socket {
public:
    enum class failure { none, resolve, create, connect };

    // Resolves host and service (any family) and connects a socket of the first result;
    // null with the failing stage otherwise.
    static std::unique_ptr<connected_socket> open(std::string const &host, std::string const &service, bool stream,
                                                  failure &failed);
    ~connected_socket();
    connected_socket(connected_socket const &) = delete;
    connected_socket &operator=(connected_socket const &) = delete;

    // A closed stream peer gives false, never a signal.
    bool send(void const *data, std::size_t size);

private:
    explicit connected_socket(int descriptor) : descriptor_(descriptor) {}
    int descriptor_;
};

} // namespace platform
