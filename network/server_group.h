// network::server_group: every server of this instance and the frame recording they share.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/command_types.h"
#include "network/byte_streams.h"

namespace network {

class server;

class server_group {
public:
    // The recording may be null for doubles that replace the whole group.
    explicit server_group(std::shared_ptr<std::iostream> recording);
    virtual ~server_group();
    server_group(server_group const &) = delete;
    server_group &operator=(server_group const &) = delete;

    // Looks the back-end up and appends its server; false after reporting when it cannot.
    bool add_server(std::string const &backend, std::string const &address);

    // Moves the commands that the clients sent into out, and forgets them.
    virtual void collect_commands(command_batch &out);
    // Sends one step to every live client and records it; a step with delta 0 and no
    // commands is not sent.
    virtual void push_frame(double real_delta, double delta, double sync, command_batch const &commands);

    std::vector<std::uint16_t> bound_ports() const;
    bool has_pending_writes() const;
    void close();

private:
    std::shared_ptr<std::iostream> recording_;
    std::vector<std::shared_ptr<server>> servers_;
    output_bytes encoder_;
};

} // namespace network
