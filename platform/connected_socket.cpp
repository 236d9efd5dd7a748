// Connected sockets on POSIX: getaddrinfo, socket, connect, and send without SIGPIPE.
#include "platform/connected_socket.h"

#include <cerrno>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<connected_socket> connected_socket::open(std::string const &host, std::string const &service,
                                                         bool stream, failure &failed)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = stream ? SOCK_STREAM : SOCK_DGRAM;
    addrinfo *results = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &results) != 0 || results == nullptr) {
        failed = failure::resolve;
        return nullptr;
    }
    int const descriptor = ::socket(results->ai_family, results->ai_socktype | SOCK_CLOEXEC, results->ai_protocol);
    if (descriptor < 0) {
        ::freeaddrinfo(results);
        failed = failure::create;
        return nullptr;
    }
    int connected;
    do {
        connected = ::connect(descriptor, results->ai_addr, results->ai_addrlen);
    } while (connected < 0 && errno == EINTR);
    ::freeaddrinfo(results);
    if (connected != 0) {
        ::close(descriptor);
        failed = failure::connect;
        return nullptr;
    }
    failed = failure::none;
    return std::unique_ptr<connected_socket>(new connected_socket(descriptor));
}

connected_socket::~connected_socket()
{
    ::shutdown(descriptor_, SHUT_RDWR);
    ::close(descriptor_);
}

bool connected_socket::send(void const *data, std::size_t size)
{
    ssize_t sent;
    do {
        sent = ::send(descriptor_, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(size);
}

} // namespace platform
