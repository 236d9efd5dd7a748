// network::coordinator: this instance's optional server side and optional client, as the application holds them.
#pragma once

#include <memory>
#include <string>

namespace network {

class server_group;
class client;

class coordinator {
public:
    coordinator();
    // Flushes queued frames for at most 2 s, then closes every socket.
    ~coordinator();
    coordinator(coordinator const &) = delete;
    coordinator &operator=(coordinator const &) = delete;

    // Creates the group and its recording on first use, then adds one server; false when none was added.
    bool create_server(std::string const &backend, std::string const &address);
    // False after reporting when the client cannot be made.
    bool create_client(std::string const &backend, std::string const &address);
    // Polls every back-end without blocking, then the client; once per frame.
    void pump();

    // Null when that side does not exist.
    server_group *server_side() const { return servers_.get(); }
    client *client_side() const { return client_.get(); }

private:
    bool has_pending_writes() const;

    std::unique_ptr<server_group> servers_;
    std::shared_ptr<client> client_;
};

} // namespace network
