// asio sockets behind network::connection, the TCP client's connect and the TCP server's accept loop.
#include "network/tcp_backend.h"

#include <optional>

#include "core/logs.h"
#include "network/address.h"

namespace network::tcp {

namespace {

// Closing a socket completes its pending operations with this error. The handlers then return at
// once, because whoever closed it has already dealt with the link.
bool aborted(asio::error_code const &error) { return error == asio::error::operation_aborted; }

// make_address parses numeric literals only, so a host name such as "localhost" gives an empty
// result just like a malformed address.
std::optional<asio::ip::tcp::endpoint> parse_endpoint(std::string const &address) {
    auto const parts = split_address(address);
    if (!parts) {
        return std::nullopt;
    }
    asio::error_code error;
    auto const host = asio::ip::make_address(parts->host, error);
    if (error) {
        return std::nullopt;
    }
    return asio::ip::tcp::endpoint(host, parts->port);
}

void report_open_failure(std::string const &address, std::string const &reason) {
    report_error("net: failed to open \"" + address + "\": " + reason, log_types::net);
}

} // namespace

// Pending handlers hold a shared pointer to their link, so this runs only after the last of them
// is gone.
connection::~connection() { release_socket(); }

// The is_open test lets this run again after an earlier close. Errors are ignored because the peer
// may already have ended the connection.
void connection::release_socket() {
    asio::error_code ignored;
    if (socket.is_open()) {
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
}

// The base step may drop the link, hence the state test before reading. From here read_header and
// read_body start each other in turn, so one read at most is outstanding and header_ and body_ are
// never filled by two at once.
void connection::on_connected() {
    network::connection::on_connected();
    if (state != connection_state::dropped) {
        read_header();
    }
}

void connection::on_dropped() {
    // The state is sampled before the base call, which may change it, so the cleanup below runs
    // for the first drop only.
    auto const was_dropped = state == connection_state::dropped;
    network::connection::on_dropped();
    if (!was_dropped) {
        release_socket();
        body_ = {};
    }
}

// The state is set first, so handlers that complete later see a dropped link and return without
// touching the queue or starting another read.
void connection::close() {
    state = connection_state::dropped;
    clear_write_queue();
    asio::error_code ignored;
    if (socket.is_open()) {
        socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        socket.close(ignored);
    }
}

// asio::buffer only points at the bytes, so the handler captures both the shared buffer and the
// link to keep them alive until the write ends. async_write completes when the whole buffer is
// sent or an error occurs.
void connection::start_write(shared_bytes const &bytes) {
    auto self = std::static_pointer_cast<connection>(shared_from_this());
    asio::async_write(socket, asio::buffer(*bytes), [self, bytes](asio::error_code const &error, std::size_t) {
        if (aborted(error) || self->state == connection_state::dropped) {
            return;
        }
        // An empty text means success; otherwise it is the reason for the failure.
        self->write_finished(error ? error.message() : std::string{});
    });
}

// async_read completes only with all 8 header bytes or an error, so a header split across packets
// needs no handling here.
void connection::read_header() {
    auto self = std::static_pointer_cast<connection>(shared_from_this());
    asio::async_read(socket, asio::buffer(header_), [self](asio::error_code const &error, std::size_t) {
        if (aborted(error) || self->state == connection_state::dropped) {
            return;
        }
        // The peer closing its side also arrives as an error, so an ordinary disconnect takes this
        // path too.
        if (error) {
            self->on_dropped();
            return;
        }
        auto const length = self->received_header(self->header_);
        // A negative result ends the read loop, as no further read is started. Otherwise the value
        // is the exact number of bytes to read next: 50 leads to a 50-byte body.
        if (length >= 0) {
            self->read_body(static_cast<std::size_t>(length));
        }
    });
}

void connection::read_body(std::size_t length) {
    // The size must equal the announced length, because async_read fills the whole vector before
    // it completes; a larger one would swallow the start of the next header.
    body_.resize(length);
    auto self = std::static_pointer_cast<connection>(shared_from_this());
    asio::async_read(socket, asio::buffer(body_), [self](asio::error_code const &error, std::size_t) {
        if (aborted(error) || self->state == connection_state::dropped) {
            return;
        }
        if (error) {
            self->on_dropped();
            return;
        }
        self->received_body(self->body_);
        // Handling the message can drop the link, for instance on a repeated hello, so the next
        // header is awaited only if it is still in use.
        if (self->state != connection_state::dropped) {
            self->read_header();
        }
    });
}

void client::open_connection() {
    // One link at a time: while connection_ is set, a further call does nothing, even if the
    // connect is still under way.
    if (connection_) {
        return;
    }
    auto link = std::make_shared<connection>(io_, true);
    link->resume_count = frames_received();
    // The client owns the link through connection_, so the handler is built from a weak pointer; a
    // strong one would make the two keep each other alive.
    link->handler = handler_of(weak_from_this());
    connection_ = link;
    asio::error_code error;
    // The socket is opened explicitly so that the option can be set before connecting. no_delay
    // turns off the batching of small writes, which would hold back short lockstep messages.
    link->socket.open(endpoint_.protocol(), error);
    if (!error) {
        link->socket.set_option(asio::ip::tcp::no_delay(true), error);
    }
    // This catches a failed open as well as a failed option, since the option is tried only after
    // a good open.
    if (error) {
        write_log_str("net: failed to connect: " + error.message(), log_types::net);
        link->on_dropped();
        return;
    }
    // The handler holds the link but not the client, so a client may be destroyed while its
    // connect is pending.
    link->socket.async_connect(endpoint_, [link](asio::error_code const &result) {
        if (aborted(result) || link->state == connection_state::dropped) {
            return;
        }
        if (result) {
            write_log_str("net: failed to connect: " + result.message(), log_types::net);
            link->on_dropped();
            return;
        }
        link->on_connected();
    });
}

// Closing the acceptor cancels the pending accept. Its handler finds the owner expired and
// returns, and the base destructor then closes the accepted links.
server::~server() {
    asio::error_code ignored;
    acceptor_.close(ignored);
}

// The order is fixed: options need an open socket, and reuse_address must be set before bind to
// have an effect on it.
std::string server::listen(asio::ip::tcp::endpoint const &endpoint) {
    asio::error_code error;
    acceptor_.open(endpoint.protocol(), error);
    if (error) {
        return "open: " + error.message();
    }
    acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) {
        acceptor_.set_option(asio::ip::tcp::no_delay(true), error);
    }
    if (error) {
        return "set_option: " + error.message();
    }
    acceptor_.bind(endpoint, error);
    if (error) {
        return "bind: " + error.message();
    }
    // Up to about 10 connections may wait in the system's queue between accepts.
    acceptor_.listen(10, error);
    if (error) {
        return "listen: " + error.message();
    }
    return {};
}

// One accept is outstanding at a time, and its link is made beforehand because the accept fills
// that link's socket. The server must already be owned by a shared_ptr, or weak_from_this is empty
// and the handler gives up. The weak owner keeps a pending accept from prolonging the server's
// life.
void server::start_accept() {
    auto link = std::make_shared<connection>(io_, false);
    link->handler = handler_of(weak_from_this());
    acceptor_.async_accept(link->socket, [owner = weak_from_this(), link](asio::error_code const &error) {
        auto self = std::static_pointer_cast<server>(owner.lock());
        if (!self || aborted(error)) {
            return;
        }
        if (error) {
            link->state = connection_state::dropped;
            write_log_str("net: failed to accept client: " + error.message(), log_types::net);
            // No new accept is started on this path; the flag tells resume_accepting to do it on a
            // later pump.
            self->accept_waiting_ = true;
            return;
        }
        asio::error_code ignored;
        // inheritance from the acceptor differs between platforms
        link->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        // The link joins the client list before on_connected starts reading, so it is already
        // listed when its first message is handled.
        self->add_client(link);
        link->on_connected();
        self->start_accept();
    });
}

void server::resume_accepting() {
    if (accept_waiting_) {
        accept_waiting_ = false;
        start_accept();
    }
}

// When the server was bound to port 0, the system picked the port, and this returns the actual
// one. An acceptor without a local endpoint gives 0.
std::uint16_t server::bound_port() const {
    asio::error_code error;
    auto const endpoint = acceptor_.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

std::shared_ptr<network::server> asio_manager::make_server(std::shared_ptr<std::iostream> recording,
                                                           std::string const &address) {
    auto const endpoint = parse_endpoint(address);
    if (!endpoint) {
        report_open_failure(address, "bad address");
        return nullptr;
    }
    auto made = std::make_shared<server>(io_, std::move(recording));
    auto const failure = made->listen(*endpoint);
    // On failure the local pointer is the only owner, so returning destroys the server and closes
    // its acceptor.
    if (!failure.empty()) {
        report_open_failure(address, failure);
        return nullptr;
    }
    made->start_accept();
    // The manager keeps weak pointers only, and the caller owns the server. Entries of destroyed
    // servers are removed whenever a new one is added.
    std::erase_if(servers_, [](auto const &entry) { return entry.expired(); });
    servers_.push_back(made);
    return made;
}

std::shared_ptr<network::client> asio_manager::make_client(std::string const &address) {
    auto const endpoint = parse_endpoint(address);
    if (!endpoint) {
        report_open_failure(address, "bad address");
        return nullptr;
    }
    return std::make_shared<client>(io_, *endpoint);
}

void asio_manager::pump() {
    // Waiting accepts are restarted before polling. One that fails again during this poll sets its
    // flag anew and waits for the next pump.
    for (auto const &entry : servers_) {
        if (auto listener = entry.lock()) {
            listener->resume_accepting();
        }
    }
    // A context that ran out of work is stopped, and poll_one would then return 0 forever without
    // this restart.
    io_.restart();
    // a flooding peer cannot hold the frame
    for (int handled = 0; handled < max_handlers_per_pump && io_.poll_one() > 0; ++handled) {
    }
}

namespace {
// "tcp" is known before main; this file's object stays linked as part of the subsystem's objects.
struct registration {
    // Constructing the static object below registers the manager, which is what lets
    // server_group::add_server find it by the name "tcp".
    registration() { backend_registry::add("tcp", std::make_shared<asio_manager>()); }
} const tcp_registration;
} // namespace

} // namespace network::tcp
