// The counting decorators.
#include "peer_observers.h"

#include "network/message.h"

namespace netpeer {

// Both decorators forward to the real part and number a frame only when it has a nonzero delta or
// carries commands, so server and client count by the same rule; the server reports at once, the
// client one pass later.
void counting_server::push_frame(double real_delta, double delta, double sync, command_batch const &commands) {
    real_.push_frame(real_delta, delta, sync, commands);
    if (delta != 0.0 || !network::batch_is_empty(commands)) {
        report_(++frames);
    }
}

void counting_client::report_pending() {
    if (pending_) {
        report_(*pending_);
        pending_.reset();
    }
}

network::received_frame counting_client::get_next_frame(int pass) {
    // The frame handed out last has been stepped by now, and its number must go out before a new
    // frame overwrites pending_.
    report_pending();
    if (frames >= bound_) {
        return {};
    }
    auto frame = real_.get_next_frame(pass);
    if (frame.delta != 0.0 || !network::batch_is_empty(frame.commands)) {
        pending_ = ++frames;
    }
    return frame;
}

} // namespace netpeer
