// network::server: one listener's client connections, the commands they sent and the frames pushed to them.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "core/command_types.h"
#include "network/connection.h"

namespace network {

class server : public std::enable_shared_from_this<server> {
public:
    explicit server(std::shared_ptr<std::iostream> recording) : recording_(std::move(recording)) {}
    virtual ~server();
    server(server const &) = delete;
    server &operator=(server const &) = delete;

    // The handler of every accepted connection.
    void on_message(connection &link, std::shared_ptr<message> const &item);
    // Moves the received commands into out and forgets them.
    void collect_commands(command_batch &out);
    // Releases dropped connections and sends the encoded frame to the live ones.
    void push_frame(shared_bytes const &frame);

    // The port a TCP listener is bound to; 0 for other back-ends.
    virtual std::uint16_t bound_port() const { return 0; }
    bool has_pending_writes() const;
    void close();
    std::vector<std::shared_ptr<connection>> const &clients() const { return clients_; }

protected:
    void add_client(std::shared_ptr<connection> link) { clients_.push_back(std::move(link)); }

private:
    void on_client_hello(connection &link, message const &item);
    void on_request(connection &link, message const &item);

    std::shared_ptr<std::iostream> recording_;
    std::vector<std::shared_ptr<connection>> clients_;
    command_batch received_;
};

// A packet from a client is taken only when the catalogue, the recipient and its values agree.
bool acceptable_peer_command(command_packet const &packet, command_recipient recipient);

} // namespace network
