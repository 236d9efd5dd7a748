// The coordinator: the recording's creation, the per-frame pump and the flush at the end of the run.
#include "network/coordinator.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "core/logs.h"
#include "core/timer.h"
#include "network/backend.h"
#include "network/client.h"
#include "network/server_group.h"

namespace network {

namespace {
constexpr char const *recording_name = "backbuffer.bin";
constexpr std::int64_t flush_limit_ns = 2'000'000'000;
} // namespace

coordinator::coordinator() = default;

// Waits while either side has queued bytes. The pump must run inside the loop, because finished
// writes are handled there and the queues would otherwise never shrink. A peer that stops reading
// delays the exit by two seconds at most.
coordinator::~coordinator() {
    // a quit travels in the last frame, which must reach the peers
    auto const start = interval_timer::now();
    while (has_pending_writes() && interval_timer::now() - start < flush_limit_ns) {
        backend_registry::pump_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (servers_) {
        servers_->close();
    }
    if (client_) {
        client_->close();
    }
}

bool coordinator::create_server(std::string const &backend, std::string const &address) {
    if (!servers_) {
        // Truncation creates the file or empties the one from an earlier run. Binary mode keeps
        // byte offsets exact, which the catch-up positions depend on.
        auto recording = std::make_shared<std::fstream>(
            recording_name, std::ios_base::in | std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
        if (!recording->is_open()) {
            // late joiners would get nothing and diverge
            report_error(std::string("net: cannot open the frame recording \"") + recording_name + "\"",
                         log_types::net);
            return false;
        }
        servers_ = std::make_unique<server_group>(std::move(recording));
    }
    // When this fails the group stays, so server_side() is no longer null and a later call reuses
    // the same recording.
    return servers_->add_server(backend, address);
}

bool coordinator::create_client(std::string const &backend, std::string const &address) {
    auto *manager = backend_registry::find(backend);
    if (manager == nullptr) {
        report_error("net: unknown backend: " + backend);
        return false;
    }
    auto made = manager->make_client(address);
    if (!made) {
        return false;
    }
    // Reached only on success: a failed attempt keeps the client there was before.
    client_ = std::move(made);
    return true;
}

void coordinator::pump() {
    // Handlers run first, so a drop they notice is dealt with by update() in the same frame.
    backend_registry::pump_all();
    if (client_) {
        client_->update();
    }
}

bool coordinator::has_pending_writes() const {
    return (servers_ && servers_->has_pending_writes()) || (client_ && client_->has_pending_writes());
}

} // namespace network
