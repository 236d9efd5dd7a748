// Encoding and bounded decoding of the lockstep messages; framing for the stream.
#include "network/message.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/binary.h"
#include "core/logs.h"

namespace network {

namespace {

// A recipient and a packet count, four bytes each.
constexpr std::uint64_t min_entry_size = 8;
// 47 bytes: the fixed fields of write_packet() in their order, then the zero byte that ends an
// empty payload. A smaller value would only loosen the count check, but body_size() needs it
// exact.
constexpr std::uint64_t min_command_size = 4 + 4 + 8 + 8 + 8 + 2 + 12 + 1;

// A zero byte ends the text on the wire, so what follows it never travels.
std::string_view wire_text(std::string const &text) {
    // Without a zero byte find() gives npos and the whole text is kept. body_size() uses the same
    // cut, so the announced length matches what is written.
    return std::string_view(text).substr(0, text.find('\0'));
}

// A recording is read in pieces of this size, grown only for a longer message.
constexpr std::size_t first_recorded_piece = 4096;

void write_packet(std::ostream &out, command_packet const &packet) {
    // The order and widths here must match read_packet(), as the wire carries no field names or
    // tags.
    binary_write_u32(out, static_cast<std::uint32_t>(packet.command));
    binary_write_i32(out, packet.action);
    binary_write_f64(out, packet.param1);
    binary_write_f64(out, packet.param2);
    binary_write_f64(out, packet.time_delta);
    binary_write_bool16(out, packet.free_fly);
    binary_write_vec3(out, packet.location);
    binary_write_string(out, wire_text(packet.payload));
}

bool read_packet(body_reader &in, command_packet &packet) {
    packet.command = static_cast<command_id>(in.u32());
    packet.action = static_cast<std::int32_t>(in.u32());
    packet.param1 = in.f64();
    packet.param2 = in.f64();
    packet.time_delta = in.f64();
    packet.free_fly = in.bool16();
    packet.location = in.vec3();
    in.text(packet.payload);
    // One check is enough, because a short reader stays short and gives zeros for the remaining
    // fields.
    return !in.ran_short();
}

// Infinity would pass the comparison alone, hence the finite test.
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
    // The caller goes on reading from where it was, so the position is restored.
    in.seekg(here);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

// The type, then its body, from the reader's position.
decode_result decode_from(body_reader &reader) {
    decode_result result;
    // Returns without marking the reader short, and so does an unknown type below:
    // decode_message() then knows that more bytes would not help.
    if (reader.left() < 2) {
        return result;
    }
    result.type = reader.u16();
    auto item = make_message(result.type);
    if (!item) {
        result.status = decode_status::unknown_type;
        return result;
    }
    // The item is handed over only when complete; a half-read one is discarded here.
    if (item->deserialize(reader)) {
        result.item = std::move(item);
        result.status = decode_status::ok;
    }
    return result;
}

} // namespace

void client_hello::serialize(std::ostream &out) const {
    binary_write_u32(out, version);
    binary_write_u32(out, resume_count);
}

bool client_hello::deserialize(body_reader &in) {
    version = in.u32();
    resume_count = in.u32();
    return !in.ran_short();
}

std::uint64_t client_hello::body_size() const { return 8; }

void server_hello::serialize(std::ostream &out) const {
    binary_write_u32(out, seed);
    binary_write_i64(out, timestamp);
    // Eight reserved bytes, which deserialize() reads and ignores; they keep the scenario at its
    // offset.
    binary_write_u64(out, 0);
    binary_write_string(out, wire_text(scenario));
}

bool server_hello::deserialize(body_reader &in) {
    seed = in.u32();
    timestamp = static_cast<std::int64_t>(in.u64());
    in.u64(); // reserved
    in.text(scenario);
    return !in.ran_short();
}

// 4 + 8 + 8 fixed bytes, the text and its zero byte: a six-letter scenario gives 27.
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

bool request_command::deserialize(body_reader &in) {
    commands.clear();
    auto const entries = in.u32();
    // The count is compared with the bytes left before the loop: 1000 entries need at least 8000
    // bytes, so a huge count in a short message is refused without looping or allocating.
    if (in.ran_short() || !in.can_hold(entries, min_entry_size)) {
        return false;
    }
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        auto const recipient = in.u32();
        auto const count = in.u32();
        // The same check per recipient: three packets need at least 141 bytes.
        if (in.ran_short() || !in.can_hold(count, min_command_size)) {
            return false;
        }
        // A recipient that occurs twice gets its packets appended to the same queue.
        auto &queue = commands[recipient];
        for (std::uint32_t index = 0; index < count; ++index) {
            if (!read_packet(in, queue.emplace_back())) {
                return false;
            }
        }
    }
    return true;
}

// Must equal what serialize() writes, since write_frame() announces it: one recipient with one
// packet and the payload "abc" gives 4 + 8 + 47 + 3 = 62.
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

bool frame_info::deserialize(body_reader &in) {
    real_delta = in.f64();
    delta = in.f64();
    sync = in.f64();
    // a client hands the step to the timer
    return !in.ran_short() && finite_non_negative(real_delta) && finite_non_negative(delta) &&
           request_command::deserialize(in);
}

// Three doubles precede the commands, so the same batch takes 86 bytes here.
std::uint64_t frame_info::body_size() const { return 24 + request_command::body_size(); }

void write_message(message const &item, std::ostream &out) {
    binary_write_u16(out, item.type);
    item.serialize(out);
}

decode_result decode_message(std::istream &in, std::uint64_t limit) {
    auto const start = in.tellg();
    // The limit is what the caller knows to be left in the stream; no message may exceed the frame
    // limit either.
    auto const most = static_cast<std::size_t>(std::min<std::uint64_t>(limit, max_frame_body));
    if (start < 0 || most == 0) {
        return {};
    }
    std::vector<char> bytes;
    auto size = std::min(most, first_recorded_piece);
    while (true) {
        // A retry keeps the bytes it has and reads only the added part, but decodes from the start
        // with a new reader, as the resize may have moved them.
        auto const had = bytes.size();
        bytes.resize(size);
        in.read(bytes.data() + had, static_cast<std::streamsize>(size - had));
        if (in.gcount() != static_cast<std::streamsize>(size - had)) {
            return {};
        }
        body_reader reader(bytes);
        auto result = decode_from(reader);
        if (result.status == decode_status::ok) {
            // The piece usually reaches into later messages, so the stream goes back to the end of
            // this one: with 4000 of 4096 bytes unread, that is start + 96.
            in.seekg(start + static_cast<std::streamoff>(size - reader.left()));
            return result;
        }
        // Only a decode that ran out of bytes is worth repeating with more; any other failure, or
        // one with everything allowed already read, is final.
        if (!reader.ran_short() || size == most) {
            return result;
        }
        // Pieces grow from 4096 to 16384, 65536 and so on, up to the limit.
        size = std::min(most, size * 4);
    }
}

decode_result decode_body(std::span<char const> body) {
    body_reader reader(body);
    auto result = decode_from(reader);
    // A framed body holds exactly one message, so leftover bytes make it malformed, unlike in a
    // recording, where the next message follows.
    if (result.status == decode_status::ok && reader.left() != 0) {
        result.item.reset();
        result.status = decode_status::malformed;
    }
    return result;
}

std::shared_ptr<message> read_message(std::istream &in) {
    return decode_message(in, bytes_left(in)).item;
}

bool write_frame(message const &item, std::ostream &out) {
    // The two bytes are the message type. The length covers them but not the frame header: a
    // client_hello announces 10.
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
    // The length is loaded even when the magic is wrong, so a caller must test magic_ok first, as
    // received_header() does.
    result.magic_ok = std::memcmp(bytes.data(), frame_magic, sizeof frame_magic) == 0;
    result.length = binary_load_u32(bytes.data() + 4);
    return result;
}

decode_result frame_decoder::body(std::span<char const> bytes) { return decode_body(bytes); }

bool batch_is_empty(command_batch const &batch) {
    for (auto const &[recipient, queue] : batch) {
        // Recipients whose queues are all empty still make an empty batch.
        if (!queue.empty()) {
            return false;
        }
    }
    return true;
}

} // namespace network
