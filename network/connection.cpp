// The back-end independent half of a connection: queueing, framing checks and catch-up from the recording.
#include "network/connection.h"

#include <istream>
#include <ostream>

#include "core/logs.h"

namespace network {

void connection::on_connected() {
    write_log("net: socket connected", log_types::net);
    if (client_side) {
        // The client speaks first and says how many frames to skip. The count saturates:
        // 5000000000 goes out as 4294967295, where a plain cast would wrap to 705032704.
        client_hello hello;
        hello.resume_count = resume_count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(resume_count);
        send_one(hello);
    }
}

void connection::send_one(message const &item) {
    encoder_.clear_bytes();
    // A refused message leaves the encoder empty, so nothing is queued. take() gives the bytes
    // their own storage, which lets the encoder be reused while the write is still in flight.
    if (write_frame(item, encoder_)) {
        queue_bytes(std::make_shared<std::vector<char> const>(encoder_.take()));
    }
}

void connection::send_batch(message_list const &items) {
    if (items.empty()) {
        return;
    }
    // All frames share one buffer and so go out in a single write.
    encoder_.clear_bytes();
    for (auto const &item : items) {
        write_frame(*item, encoder_);
    }
    queue_bytes(std::make_shared<std::vector<char> const>(encoder_.take()));
}

void connection::send_encoded(shared_bytes frames) {
    if (frames && !frames->empty()) {
        queue_bytes(std::move(frames));
    }
}

void connection::on_dropped() {
    if (state == connection_state::dropped) {
        return;
    }
    // Set before the queue is emptied: write_finished() checks it and returns, as the buffer it
    // would remove is gone.
    state = connection_state::dropped;
    write_log("net: peer dropped", log_types::net);
    clear_write_queue();
}

void connection::note_ignored(std::uint16_t type, char const *from) {
    if (!ignored_type_logged_) {
        ignored_type_logged_ = true;
        write_log_str("net: ignored message type " + std::to_string(type) + " from " + from, log_types::net);
    }
}

void connection::drop_with(std::string const &reason) {
    if (state != connection_state::dropped) {
        write_log_str(reason, log_types::net);
    }
    on_dropped();
}

void connection::clear_write_queue() {
    write_queue_.clear();
    queued_bytes_ = 0;
}

void connection::queue_bytes(shared_bytes bytes) {
    if (state == connection_state::dropped) {
        return;
    }
    // The total includes the buffer in flight, which is subtracted only once written. The limit is
    // 8388608 bytes: with 8388000 queued, 608 more fit and 609 drop the peer.
    if (queued_bytes_ + bytes->size() > write_queue_limit) {
        // it resumes from the recording after reconnecting, so nothing is lost
        drop_with("net: client too slow, dropping peer");
        return;
    }
    queued_bytes_ += bytes->size();
    write_queue_.push_back(std::move(bytes));
    // A size of 1 means that nothing was in flight. Otherwise write_finished() starts this buffer
    // in its turn, so there is one write at a time and the order holds.
    if (write_queue_.size() == 1) {
        start_write(write_queue_.front());
    }
}

void connection::write_finished(std::string const &error) {
    if (state == connection_state::dropped) {
        return;
    }
    if (!error.empty()) {
        drop_with("net: failed to send: " + error);
        return;
    }
    if (!write_queue_.empty()) {
        // Must come before the pop, which may free the buffer whose size is read.
        queued_bytes_ -= write_queue_.front()->size();
        write_queue_.pop_front();
    }
    if (!write_queue_.empty()) {
        start_write(write_queue_.front());
    } else if (state == connection_state::catching_up) {
        // The next batch is read only when the last one is written, so the peer's own speed paces
        // the catch-up and the queue stays small.
        continue_catch_up();
    }
}

long connection::received_header(std::span<char const, frame_header_size> bytes) {
    auto const header = decoder_.header(bytes);
    if (!header.magic_ok) {
        drop_with("net: bad frame header, dropping peer");
        return -1;
    }
    // Checked before the length is returned, so the back-end is never told to read an oversized
    // body.
    if (header.length > max_frame_body) {
        drop_with("net: frame of " + std::to_string(header.length) + " bytes is too big, dropping peer");
        return -1;
    }
    return static_cast<long>(header.length);
}

void connection::received_body(std::span<char const> bytes) {
    auto const result = decoder_.body(bytes);
    if (!result.item) {
        log_refused_body(result, bytes.size());
        return;
    }
    if (handler) {
        // the handler may drop or release this connection
        auto const keep = shared_from_this();
        handler(*this, result.item);
    }
}

void connection::log_refused_body(decode_result const &result, std::size_t size) {
    if (result.status == decode_status::unknown_type) {
        drop_with("net: unknown message type " + std::to_string(result.type) + ", dropping peer");
    } else if (size < 2) {
        // Under two bytes there is no type to report.
        drop_with("net: malformed message (" + std::to_string(size) + " bytes), dropping peer");
    } else {
        drop_with("net: malformed message of type " + std::to_string(result.type) + " (" + std::to_string(size) +
                  " bytes), dropping peer");
    }
}

void connection::continue_catch_up() {
    if (state != connection_state::catching_up || !recording) {
        return;
    }
    auto &file = *recording;
    // Error bits left by an earlier read would make the seeks and tellg() fail.
    file.clear();
    file.seekg(0, std::ios_base::end);
    // Measured anew for each batch, so messages recorded since the last one are included.
    auto const end = static_cast<std::uint64_t>(static_cast<std::streamoff>(file.tellg()));
    file.seekg(static_cast<std::streamoff>(playback_position));
    message_list batch;
    auto position = playback_position;
    auto failed = !file.good();
    while (!failed && batch.size() < catchup_batch_size) {
        if (position >= end) {
            // The last recorded messages are queued before the state turns live, so live frames
            // follow them. Sending may also drop the peer, and that state must not be overwritten.
            send_batch(batch);
            if (state == connection_state::catching_up) {
                state = connection_state::live;
            }
            file.clear();
            // A file stream has one position for reading and writing; left elsewhere, the next
            // write would overwrite recorded messages.
            file.seekg(0, std::ios_base::end);
            return;
        }
        auto item = decode_message(file, end - position).item;
        auto const next = file.tellg();
        if (!item || next < 0) {
            failed = true;
            break;
        }
        position = static_cast<std::uint64_t>(static_cast<std::streamoff>(next));
        // Messages the client already has are still decoded, because only that tells where the
        // next one starts. They don't count towards the batch: with 1000 to skip, the first call
        // sends messages 1001 to 1300.
        if (resume_count > 0) {
            --resume_count;
            continue;
        }
        batch.push_back(std::move(item));
    }
    file.clear();
    file.seekg(0, std::ios_base::end);
    if (failed) {
        drop_with("net: frame recording unreadable at byte " + std::to_string(position) + ", dropping peer");
        return;
    }
    // Stored before sending: if the write finished at once, continue_catch_up() would run again
    // from inside send_batch() and must start at the new position.
    playback_position = position;
    send_batch(batch);
}

} // namespace network
