// The TCP back-end on asio: one polled I/O context; every handler runs inside pump on the main thread.
// Numeric IPv4/IPv6 literals only, no name resolution.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <asio.hpp>

#include "network/backend.h"
#include "network/client.h"
#include "network/connection.h"
#include "network/server.h"

namespace network::tcp {

class connection : public network::connection {
public:
    connection(asio::io_context &io, bool client_side) : network::connection(client_side), socket(io) {}
    ~connection() override;

    void on_connected() override;
    void on_dropped() override;
    void close() override;

    asio::ip::tcp::socket socket;

protected:
    void start_write(shared_bytes const &bytes) override;

private:
    void read_header();
    void read_body(std::size_t length);
    void release_socket();

    std::array<char, frame_header_size> header_{};
    std::vector<char> body_;
};

class client : public network::client {
public:
    client(asio::io_context &io, asio::ip::tcp::endpoint endpoint) : io_(io), endpoint_(endpoint) {}

protected:
    void open_connection() override;

private:
    asio::io_context &io_;
    asio::ip::tcp::endpoint endpoint_;
};

class server : public network::server {
public:
    server(asio::io_context &io, std::shared_ptr<std::iostream> recording)
        : network::server(std::move(recording)), io_(io), acceptor_(io) {}
    ~server() override;

    // Open, options, bind and listen; an error text naming the failing step, empty on success.
    std::string listen(asio::ip::tcp::endpoint const &endpoint);
    void start_accept();
    // An accept that failed waits for the next pump, so a lasting error cannot spin in one poll.
    void resume_accepting();
    std::uint16_t bound_port() const override;

private:
    asio::io_context &io_;
    asio::ip::tcp::acceptor acceptor_;
    bool accept_waiting_ = false;
};

class asio_manager : public backend_manager {
public:
    static constexpr int max_handlers_per_pump = 10000;

    std::shared_ptr<network::server> make_server(std::shared_ptr<std::iostream> recording,
                                                 std::string const &address) override;
    std::shared_ptr<network::client> make_client(std::string const &address) override;
    void pump() override;

private:
    asio::io_context io_;
    std::vector<std::weak_ptr<server>> servers_;
};

} // namespace network::tcp
