// Stand-in until the network issue: the owner of this instance's server side and client.
#pragma once

#include <memory>
#include <string>

namespace network {

class server_group;
class client;

// No back-end is registered yet, so both sides stay empty.
class coordinator {
public:
    coordinator();
    ~coordinator();
    coordinator(coordinator const &) = delete;
    coordinator &operator=(coordinator const &) = delete;

    void create_server(std::string const &backend, std::string const &address);
    void create_client(std::string const &backend, std::string const &address);
    // Polls every back-end without blocking; once per frame.
    void pump();

    // Null when that side does not exist.
    server_group *server_side() const { return servers_.get(); }
    client *client_side() const { return client_.get(); }

private:
    std::unique_ptr<server_group> servers_;
    std::unique_ptr<client> client_;
};

} // namespace network
