// Encoding and bounded decoding of the lockstep messages; framing for the stream.
#include "network/message.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/binary.h"
#include "core/logs.h"

namespace network {

namespace {

constexpr std::uint64_t min_entry_size = 8;
constexpr std::uint64_t min_command_size = 4 + 4 + 8 + 8 + 8 + 2 + 12 + 1;

// A zero byte ends the text on the wire, so what follows it never travels.
std::string_view wire_text(std::string const &text) {
    return std::string_view(text).substr(0, text.find('\0'));
}

bool take(std::uint64_t &left, std::uint64_t bytes) {
    if (left < bytes) {
        return false;
    }
    left -= bytes;
    return true;
}

bool read_text(std::istream &in, std::uint64_t &left, std::string &out) {
    // into the string's own storage; the zero byte must lie inside the message, and the stream
    // must have delivered it
    std::getline(in, out, '\0');
    return in.good() && take(left, out.size() + 1);
}

void write_packet(std::ostream &out, command_packet const &packet) {
    binary_write_u32(out, static_cast<std::uint32_t>(packet.command));
    binary_write_i32(out, packet.action);
    binary_write_f64(out, packet.param1);
    binary_write_f64(out, packet.param2);
    binary_write_f64(out, packet.time_delta);
    binary_write_bool16(out, packet.free_fly);
    binary_write_vec3(out, packet.location);
    binary_write_string(out, wire_text(packet.payload));
}

bool read_packet(std::istream &in, std::uint64_t &left, command_packet &packet) {
    if (!take(left, min_command_size - 1)) {
        return false;
    }
    packet.command = static_cast<command_id>(binary_read_u32(in));
    packet.action = static_cast<std::int32_t>(binary_read_u32(in));
    packet.param1 = binary_read_f64(in);
    packet.param2 = binary_read_f64(in);
    packet.time_delta = binary_read_f64(in);
    packet.free_fly = binary_read_bool16(in);
    packet.location = binary_read_vec3(in);
    return in.good() && read_text(in, left, packet.payload);
}

bool finite_non_negative(double value) { return std::isfinite(value) && value >= 0.0; }

std::shared_ptr<message> make_message(std::uint16_t type) {
    switch (type) {
    case message_type::client_hello:
        return std::make_shared<client_hello>();
    case message_type::server_hello:
        return std::make_shared<server_hello>();
    case message_type::frame_info:
        return std::make_shared<frame_info>();
    case message_type::request_command:
        return std::make_shared<request_command>();
    default:
        return nullptr;
    }
}

std::uint64_t bytes_left(std::istream &in) {
    auto const here = in.tellg();
    if (here < 0) {
        return 0;
    }
    in.seekg(0, std::ios_base::end);
    auto const end = in.tellg();
    in.seekg(here);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

} // namespace

void client_hello::serialize(std::ostream &out) const {
    binary_write_u32(out, version);
    binary_write_u32(out, resume_count);
}

bool client_hello::deserialize(std::istream &in, std::uint64_t &left) {
    if (!take(left, 8)) {
        return false;
    }
    version = binary_read_u32(in);
    resume_count = binary_read_u32(in);
    return in.good();
}

std::uint64_t client_hello::body_size() const { return 8; }

void server_hello::serialize(std::ostream &out) const {
    binary_write_u32(out, seed);
    binary_write_i64(out, timestamp);
    binary_write_u64(out, 0);
    binary_write_string(out, wire_text(scenario));
}

bool server_hello::deserialize(std::istream &in, std::uint64_t &left) {
    if (!take(left, 20)) {
        return false;
    }
    seed = binary_read_u32(in);
    timestamp = static_cast<std::int64_t>(binary_read_u64(in));
    binary_read_u64(in); // reserved
    return in.good() && read_text(in, left, scenario);
}

std::uint64_t server_hello::body_size() const { return 20 + wire_text(scenario).size() + 1; }

void request_command::serialize(std::ostream &out) const {
    binary_write_u32(out, static_cast<std::uint32_t>(commands.size()));
    for (auto const &[recipient, queue] : commands) {
        binary_write_u32(out, recipient);
        binary_write_u32(out, static_cast<std::uint32_t>(queue.size()));
        for (auto const &packet : queue) {
            write_packet(out, packet);
        }
    }
}

bool request_command::deserialize(std::istream &in, std::uint64_t &left) {
    commands.clear();
    if (!take(left, 4)) {
        return false;
    }
    auto const entries = binary_read_u32(in);
    if (!in.good() || entries > left / min_entry_size) {
        return false;
    }
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        if (!take(left, 8)) {
            return false;
        }
        auto const recipient = binary_read_u32(in);
        auto const count = binary_read_u32(in);
        if (!in.good() || count > left / min_command_size) {
            return false;
        }
        auto &queue = commands[recipient];
        for (std::uint32_t index = 0; index < count; ++index) {
            if (!read_packet(in, left, queue.emplace_back())) {
                return false;
            }
        }
    }
    return true;
}

std::uint64_t request_command::body_size() const {
    std::uint64_t size = 4;
    for (auto const &[recipient, queue] : commands) {
        size += min_entry_size;
        for (auto const &packet : queue) {
            size += min_command_size + wire_text(packet.payload).size();
        }
    }
    return size;
}

void frame_info::serialize(std::ostream &out) const {
    binary_write_f64(out, real_delta);
    binary_write_f64(out, delta);
    binary_write_f64(out, sync);
    request_command::serialize(out);
}

bool frame_info::deserialize(std::istream &in, std::uint64_t &left) {
    if (!take(left, 24)) {
        return false;
    }
    real_delta = binary_read_f64(in);
    delta = binary_read_f64(in);
    sync = binary_read_f64(in);
    // a client hands the step to the timer
    return in.good() && finite_non_negative(real_delta) && finite_non_negative(delta) &&
           request_command::deserialize(in, left);
}

std::uint64_t frame_info::body_size() const { return 24 + request_command::body_size(); }

void write_message(message const &item, std::ostream &out) {
    binary_write_u16(out, item.type);
    item.serialize(out);
}

decode_result decode_message(std::istream &in, std::uint64_t limit) {
    decode_result result;
    if (limit < 2) {
        return result;
    }
    result.type = binary_read_u16(in);
    if (!in.good()) {
        return result;
    }
    auto item = make_message(result.type);
    if (!item) {
        result.status = decode_status::unknown_type;
        return result;
    }
    auto left = limit - 2;
    if (item->deserialize(in, left)) {
        result.item = std::move(item);
        result.status = decode_status::ok;
    }
    return result;
}

decode_result decode_body(input_bytes &reader, std::span<char const> body) {
    reader.reset(body);
    auto result = decode_message(reader, body.size());
    if (result.status == decode_status::ok && reader.rdbuf()->in_avail() != 0) {
        result.item.reset();
        result.status = decode_status::malformed;
    }
    return result;
}

std::shared_ptr<message> read_message(std::istream &in) {
    return decode_message(in, bytes_left(in)).item;
}

bool write_frame(message const &item, std::ostream &out) {
    auto const body = 2 + item.body_size();
    if (body > max_frame_body) {
        // the peer drops a header announcing this, so none of it may reach the stream
        report_error("net: message too big", log_types::net);
        return false;
    }
    out.write(frame_magic, sizeof frame_magic);
    binary_write_u32(out, static_cast<std::uint32_t>(body));
    write_message(item, out);
    return true;
}

frame_header frame_decoder::header(std::span<char const, frame_header_size> bytes) {
    frame_header result;
    result.magic_ok = std::memcmp(bytes.data(), frame_magic, sizeof frame_magic) == 0;
    reader_.reset(bytes.subspan(4));
    result.length = binary_read_u32(reader_);
    return result;
}

decode_result frame_decoder::body(std::span<char const> bytes) {
    return decode_body(reader_, bytes);
}

bool batch_is_empty(command_batch const &batch) {
    for (auto const &[recipient, queue] : batch) {
        if (!queue.empty()) {
            return false;
        }
    }
    return true;
}

} // namespace network
