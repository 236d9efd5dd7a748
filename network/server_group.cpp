// The server group: one encoding per pushed frame, sent to every server's live clients, then recorded.
#include "network/server_group.h"

#include <iostream>

#include "core/command_bus.h"
#include "core/logs.h"
#include "network/backend.h"
#include "network/message.h"
#include "network/server.h"

namespace network {

// The stream is shared: add_server passes it to each server, whose links catch up from it, and
// push_frame appends to it.
server_group::server_group(std::shared_ptr<std::iostream> recording) : recording_(std::move(recording)) {}

server_group::~server_group() { close(); }

bool server_group::add_server(std::string const &backend, std::string const &address) {
    auto *manager = backend_registry::find(backend);
    if (manager == nullptr) {
        report_error("net: unknown backend: " + backend);
        return false;
    }
    auto made = manager->make_server(recording_, address);
    // Nothing is reported here for a null server; the TCP back-end has already reported its reason
    // by then.
    if (!made) {
        return false;
    }
    servers_.push_back(std::move(made));
    return true;
}

// Each server drains into its own temporary batch, and the batches are merged in the order the
// servers were added.
void server_group::collect_commands(command_batch &out) {
    for (auto const &item : servers_) {
        command_batch received;
        item->collect_commands(received);
        command_batch_merge(out, received);
    }
}

void server_group::push_frame(double real_delta, double delta, double sync, command_batch const &commands) {
    // Both conditions must hold to skip a step: delta 0 with one queued command is still sent, and
    // so is delta 0.02 without commands. Recipients with empty queues count as no commands.
    if (delta == 0.0 && batch_is_empty(commands)) {
        return;
    }
    frame_info frame;
    frame.real_delta = real_delta;
    frame.delta = delta;
    frame.sync = sync;
    frame.commands = commands;
    // The encoder is reused between steps, so leftovers must go before the next frame is written.
    encoder_.clear_bytes();
    if (!write_frame(frame, encoder_)) {
        // neither sent nor recorded; the clients' next sync comparison shows the gap
        return;
    }
    // The buffer is shared and constant because asynchronous writes go on reading it after this
    // call returns.
    auto const bytes = std::make_shared<std::vector<char> const>(encoder_.take());
    // live connections first: one that goes live after this reads the frame from the file
    for (auto const &item : servers_) {
        item->push_frame(bytes);
    }
    if (recording_) {
        // Reading to the end for a catch-up can leave end-of-file or failure flags on the shared
        // stream, and with them set the write would do nothing. The seek then returns to the end,
        // wherever a reader left the position.
        recording_->clear();
        recording_->seekp(0, std::ios_base::end);
        // The recording holds only type and body, so the 8 header bytes (magic and length) are
        // skipped: a 58-byte frame adds 50 bytes.
        recording_->write(bytes->data() + frame_header_size,
                          static_cast<std::streamsize>(bytes->size() - frame_header_size));
        recording_->flush();
    }
}

// The ports follow the order in which servers were added, with 0 for a back-end that has none.
std::vector<std::uint16_t> server_group::bound_ports() const {
    std::vector<std::uint16_t> ports;
    for (auto const &item : servers_) {
        ports.push_back(item->bound_port());
    }
    return ports;
}

bool server_group::has_pending_writes() const {
    for (auto const &item : servers_) {
        if (item->has_pending_writes()) {
            return true;
        }
    }
    return false;
}

// Clearing the list gives up the group's ownership of its servers and makes a repeated call, such
// as the destructor's, do nothing.
void server_group::close() {
    for (auto const &item : servers_) {
        item->close();
    }
    servers_.clear();
}

} // namespace network
