// network::connection: one peer link, its write queue, its framing and the server side's catch-up.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "network/byte_streams.h"
#include "network/message.h"

namespace network {

using message_list = std::vector<std::shared_ptr<message>>;
using shared_bytes = std::shared_ptr<std::vector<char> const>;

namespace connection_state {
constexpr int fresh = 0;
constexpr int catching_up = 1;
constexpr int live = 2;
constexpr int dropped = 3;
} // namespace connection_state

class connection : public std::enable_shared_from_this<connection> {
public:
    using message_handler = std::function<void(connection &, std::shared_ptr<message> const &)>;

    static constexpr std::uint32_t catchup_batch_size = 300;
    static constexpr std::size_t write_queue_limit = 8 * 1024 * 1024;

    explicit connection(bool client_side) : client_side(client_side) {}
    virtual ~connection() = default;
    connection(connection const &) = delete;
    connection &operator=(connection const &) = delete;

    virtual void on_connected();
    virtual void send_one(message const &item);
    virtual void send_batch(message_list const &items);
    // Idempotent: logs once, stops reading and frees the socket at once.
    virtual void on_dropped();
    // Shuts the socket down for sending and closes it; for the end of the run, after a flush.
    virtual void close() {}

    // Logs the reason (unless already dropped), then drops.
    void drop_with(std::string const &reason);
    // Frames encoded once for many connections.
    void send_encoded(shared_bytes frames);
    bool has_pending_writes() const { return !write_queue_.empty(); }
    // Server side, state 1: the next batch from the recording, or going live at its end.
    void continue_catch_up();

    bool const client_side;
    std::shared_ptr<std::iostream> recording;
    std::uint64_t playback_position = 0;
    std::uint64_t resume_count = 0;
    message_handler handler;
    int state = connection_state::fresh;
    // A message kind the peer never sends, logged once per connection; `from` names the peer.
    void note_ignored(std::uint16_t type, char const *from);
    bool early_frame_logged = false;

protected:
    // The back-end writes the buffer whole, holding it until done, and calls write_finished.
    virtual void start_write(shared_bytes const &bytes) = 0;
    // An empty error text means success.
    void write_finished(std::string const &error);

    // The pure framing steps the back-end feeds: the header gives the body length to read, or
    // -1 after dropping the peer; a body is decoded and handed to the handler.
    long received_header(std::span<char const, frame_header_size> bytes);
    void received_body(std::span<char const> bytes);

    void clear_write_queue();

private:
    void queue_bytes(shared_bytes bytes);

    bool ignored_type_logged_ = false;
    void log_refused_body(decode_result const &result, std::size_t size);

    std::deque<shared_bytes> write_queue_; // the front one is in flight
    std::size_t queued_bytes_ = 0;
    frame_decoder decoder_;
    output_bytes encoder_;
};

// A connection's message handler that reaches its owner only while the owner lives: aborted
// handlers of released connections run at a later pump.
template <typename Owner>
connection::message_handler handler_of(std::weak_ptr<Owner> owner) {
    return [owner = std::move(owner)](connection &link, std::shared_ptr<message> const &item) {
        if (auto self = owner.lock()) {
            self->on_message(link, item);
        }
    };
}

} // namespace network
