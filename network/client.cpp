// The lockstep client: hello handling, the jitter buffer's release rule and the reconnection countdown.
#include "network/client.h"

#include <algorithm>
#include <cmath>

#include "core/logs.h"
#include "core/settings.h"
#include "core/timer.h"
#include "network/connection.h"
#include "network/message.h"

namespace network {

namespace {
constexpr float max_backlog = 60.f;
constexpr float jitter_decay = 0.998f;
constexpr float jitter_factor = 2.f;
constexpr float average_weight = 0.98f;
constexpr float jitter_offset = 2.f;
constexpr float correction_gain = 0.05f;
} // namespace

client::client() : clock_([] { return interval_timer::now(); }) {}

client::~client() { close(); }

void client::on_message(connection &link, std::shared_ptr<message> const &item) {
    // Messages from a connection that was replaced or dropped must not reach the queue.
    if (&link != connection_.get() || link.state == connection_state::dropped) {
        return;
    }
    switch (item->type) {
    case message_type::server_hello:
        on_server_hello(link, *item);
        return;
    case message_type::frame_info:
        on_frame(link, item);
        return;
    default:
        link.note_ignored(item->type, "the server");
    }
}

void client::on_server_hello(connection &link, message const &item) {
    auto const &hello = static_cast<server_hello const &>(item);
    link.state = connection_state::live;
    auto &settings = global_settings();
    // With a seed already in use, as after a reconnection, the hello can only confirm it: another
    // seed would make the simulation diverge. Otherwise the server's values are adopted and become
    // the ones later hellos are checked against.
    if (settings.seed_ready) {
        if (hello.seed != settings.randomseed) {
            report_error("net: seed mismatch", log_types::net);
            link.on_dropped();
            return;
        }
    } else {
        settings.randomseed = hello.seed;
        settings.simulation_random_engine.seed(hello.seed);
        settings.starting_timestamp = hello.timestamp;
        settings.sceneryfile = hello.scenario;
        settings.seed_ready = true;
    }
    write_log("net: accept received", log_types::net);
}

void client::on_frame(connection &link, std::shared_ptr<message> const &item) {
    if (link.state != connection_state::live) {
        if (!link.early_frame_logged) {
            link.early_frame_logged = true;
            write_log("net: frame before server hello ignored", log_types::net);
        }
        return;
    }
    ++frames_received_;
    // The cast is unchecked and relies on the type switch in on_message().
    queue_.push_back(std::static_pointer_cast<frame_info>(item));
    last_received_ns_ = clock_();
}

received_frame client::get_next_frame(int pass) {
    auto const now = clock_();
    // Only the first pass of a displayed frame measures time and earns credit; later passes can
    // spend what is left, so several steps may run in one displayed frame.
    if (pass == 1) {
        local_interval_ns_ = now - last_first_pass_ns_;
        last_first_pass_ns_ = now;
    }
    if (queue_.empty()) {
        return {};
    }
    // Credit not yet spent counts as frames already played.
    auto const backlog = static_cast<float>(queue_.size()) - credit_;
    auto ratio = 1.f;
    if (local_interval_ns_ > 0) {
        // Displayed frames per server frame: a server step of 0.04 s against a local interval of
        // 0.02 s gives 2, so a step costs two credits and runs about every second displayed frame.
        ratio = static_cast<float>(queue_.front()->real_delta / (static_cast<double>(local_interval_ns_) / 1e9));
        // A huge real_delta can overflow the float to infinity, which no credit would ever exceed.
        if (!std::isfinite(ratio)) {
            ratio = 1.f;
        }
    }
    // From a backlog of 120 on, the estimates stand still, so a burst of frames does not count as
    // jitter; the backlog rule below drains it.
    if (pass == 1 && backlog < 2.f * max_backlog) {
        auto const target = std::min(jitter_ * jitter_factor + jitter_offset, max_backlog);
        // With the initial values and 25 frames queued, target is 4, target_backlog_ becomes 0.02
        // × 4 + 0.98 × 20 = 19.68 and the deviation 5.32; credit then grows by 1 + 0.05 × 5.32 =
        // 1.266.
        target_backlog_ = (1.f - average_weight) * target + average_weight * target_backlog_;
        auto const deviation = backlog - target_backlog_;
        // Jitter rises at once to a larger deviation but falls by only 0.2% per displayed frame.
        jitter_ = std::max(std::fabs(deviation), jitter_ * jitter_decay);
        credit_ = credit_ + 1.f + correction_gain * deviation;
    }
    auto const elapsed = static_cast<double>(now - last_received_ns_) / 1e9;
    // Besides credit, a backlog above 60 or a second without new frames releases a step, so the
    // queue still empties when the server falls silent.
    if (!(backlog > max_backlog || credit_ > ratio || elapsed > 1.0)) {
        return {};
    }
    // A step released by one of the other two rules costs no credit.
    if (credit_ > ratio) {
        credit_ = std::clamp(credit_ - ratio, -max_backlog, max_backlog);
    }
    return release_front();
}

received_frame client::release_front() {
    auto const frame = std::move(queue_.front());
    queue_.pop_front();
    received_frame out;
    out.commands = std::move(frame->commands);
    out.delta = frame->delta;
    out.sync = frame->sync;
    return out;
}

void client::forward_commands(command_batch commands) {
    // Commands given before the hello or while disconnected are discarded, not kept for later.
    if (!connection_ || connection_->state != connection_state::live || batch_is_empty(commands)) {
        return;
    }
    request_command request;
    request.commands = std::move(commands);
    connection_->send_one(request);
}

std::size_t client::received_frame_count() const { return static_cast<std::size_t>(frames_received_); }

std::size_t client::queued_frame_count() const { return queue_.size(); }

void client::update() {
    if (connection_ && connection_->state == connection_state::dropped) {
        connection_.reset();
    }
    if (connection_) {
        return;
    }
    // The first poll connects at once. The countdown runs only without a connection, so after a
    // drop the 60th poll, counting the one that found it, tries again.
    if (countdown_ == 0) {
        open_connection();
        countdown_ = reconnect_period;
    }
    --countdown_;
}

bool client::has_pending_writes() const { return connection_ && connection_->has_pending_writes(); }

void client::close() {
    if (connection_) {
        connection_->close();
        connection_.reset();
    }
}

} // namespace network
