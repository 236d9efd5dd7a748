// network::client: receives the server's frames, paces them through a jitter buffer, forwards local commands, reconnects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "core/command_types.h"
#include "network/network_frame.h"

namespace network {

class connection;
class message;
class frame_info;

class client : public std::enable_shared_from_this<client> {
public:
    using clock_function = std::function<std::int64_t()>;

    static constexpr std::uint64_t reconnect_period = 60;

    client();
    virtual ~client();
    client(client const &) = delete;
    client &operator=(client const &) = delete;

    // The step to run in this pass (numbered from 1 within a displayed frame); an empty
    // frame with delta 0 and sync 0 when none is due.
    virtual received_frame get_next_frame(int pass);
    // Sends the local commands to the server once it said hello; they come back inside a later frame.
    virtual void forward_commands(command_batch commands);

    // Frames received from the server so far, and how many of them are not played yet.
    virtual std::size_t received_frame_count() const;
    virtual std::size_t queued_frame_count() const;

    // Once per frame: releases a dropped connection and reconnects every 60th poll.
    virtual void update();

    // The handler of the client's connections.
    void on_message(connection &link, std::shared_ptr<message> const &item);

    // Steady-clock nanoseconds; tests set the time.
    void set_clock(clock_function clock) { clock_ = std::move(clock); }
    // The flush at the end of the run.
    bool has_pending_writes() const;
    void close();

    std::shared_ptr<connection> const &current_connection() const { return connection_; }

protected:
    // Provided by the back-end: makes connection_ (state 0) and starts connecting.
    virtual void open_connection() = 0;
    std::uint64_t frames_received() const { return frames_received_; }
    std::shared_ptr<connection> connection_;

private:
    void on_server_hello(connection &link, message const &item);
    void on_frame(connection &link, std::shared_ptr<message> const &item);
    received_frame release_front();

    std::uint64_t frames_received_ = 0;
    std::uint64_t countdown_ = 0;
    std::deque<std::shared_ptr<frame_info>> queue_;
    float target_backlog_ = 20.f;
    float jitter_ = 1.f;
    float credit_ = 0.f;
    std::int64_t last_received_ns_ = 0;
    std::int64_t last_first_pass_ns_ = 0;
    std::int64_t local_interval_ns_ = 0;
    clock_function clock_;
};

} // namespace network
