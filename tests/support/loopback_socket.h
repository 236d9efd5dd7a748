// A socket bound on 127.0.0.1 at a port the system picks, closed with the object.
#pragma once

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

class loopback_socket {
public:
    // SOCK_DGRAM receives what is sent to the port; SOCK_STREAM, never listening, refuses connections.
    explicit loopback_socket(int type) : descriptor_(::socket(AF_INET, type, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(descriptor_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(descriptor_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~loopback_socket() { ::close(descriptor_); }
    loopback_socket(loopback_socket const &) = delete;
    loopback_socket &operator=(loopback_socket const &) = delete;

    int descriptor() const { return descriptor_; }
    std::string port() const { return std::to_string(port_); }

private:
    int descriptor_;
    int port_ = 0;
};

} // namespace test_support
