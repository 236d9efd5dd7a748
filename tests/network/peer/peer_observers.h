// Decorators of the real network parts at the exchange seam: they count server frames and report the state after chosen ones.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "network/client.h"
#include "network/server_group.h"

namespace netpeer {

// Called with the server frame number after that frame's step.
using frame_report = std::function<void(std::uint64_t frame)>;

// Counts the frames pushed (sent and recorded).
class counting_server : public network::server_group {
public:
    counting_server(network::server_group &real, frame_report report)
        : network::server_group(nullptr), real_(real), report_(std::move(report)) {}

    void collect_commands(command_batch &out) override { real_.collect_commands(out); }
    void push_frame(double real_delta, double delta, double sync, command_batch const &commands) override;

    std::uint64_t frames = 0;

private:
    network::server_group &real_;
    frame_report report_;
};

// Counts the frames played and releases none beyond the bound; a frame's report waits for the
// next pass, when its step has run.
class counting_client : public network::client {
public:
    counting_client(network::client &real, std::uint64_t bound, frame_report report)
        : real_(real), bound_(bound), report_(std::move(report)) {}

    network::received_frame get_next_frame(int pass) override;
    void forward_commands(command_batch commands) override { real_.forward_commands(std::move(commands)); }
    std::size_t received_frame_count() const override { return real_.received_frame_count(); }
    std::size_t queued_frame_count() const override { return real_.queued_frame_count(); }
    void update() override { real_.update(); }

    void report_pending();

    std::uint64_t frames = 0;

protected:
    void open_connection() override {}

private:
    network::client &real_;
    std::uint64_t bound_;
    frame_report report_;
    std::optional<std::uint64_t> pending_;
};

} // namespace netpeer
