// The lockstep messages, their little-endian layout, the stream framing and the decoder's refusals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/command_types.h"
#include "network/body_reader.h"

namespace network {

namespace message_type {
constexpr std::uint16_t client_hello = 0;
constexpr std::uint16_t server_hello = 1;
constexpr std::uint16_t frame_info = 2;
constexpr std::uint16_t request_command = 3;
} // namespace message_type

constexpr std::uint32_t protocol_version = 2;
constexpr std::size_t frame_header_size = 8;
constexpr std::uint32_t max_frame_body = 100000;
constexpr char frame_magic[4] = {'Z', 'Q', '4', '1'};

class message {
public:
    explicit message(std::uint16_t type) : type(type) {}
    virtual ~message() = default;
    // The body only; write_message adds the type.
    virtual void serialize(std::ostream &out) const = 0;
    // Reads the body from the reader's position; false when the body is short, a count exceeds
    // what is left, or a value is out of range.
    virtual bool deserialize(body_reader &in) = 0;
    // Bytes serialize writes.
    virtual std::uint64_t body_size() const = 0;

    std::uint16_t const type;
};

class client_hello : public message {
public:
    client_hello() : message(message_type::client_hello) {}
    void serialize(std::ostream &out) const override;
    bool deserialize(body_reader &in) override;
    std::uint64_t body_size() const override;

    std::uint32_t version = protocol_version;
    std::uint32_t resume_count = 0;
};

class server_hello : public message {
public:
    server_hello() : message(message_type::server_hello) {}
    void serialize(std::ostream &out) const override;
    bool deserialize(body_reader &in) override;
    std::uint64_t body_size() const override;

    std::uint32_t seed = 0;
    std::int64_t timestamp = 0;
    std::string scenario;
};

class request_command : public message {
public:
    request_command() : message(message_type::request_command) {}
    void serialize(std::ostream &out) const override;
    bool deserialize(body_reader &in) override;
    std::uint64_t body_size() const override;

    command_batch commands;

protected:
    explicit request_command(std::uint16_t type) : message(type) {}
};

class frame_info : public request_command {
public:
    frame_info() : request_command(message_type::frame_info) {}
    void serialize(std::ostream &out) const override;
    bool deserialize(body_reader &in) override;
    std::uint64_t body_size() const override;

    double real_delta = 0.0; // the server's frame, seconds
    double delta = 0.0;      // the simulation step, seconds
    double sync = 0.0;
};

enum class decode_status { ok, malformed, unknown_type };

struct decode_result {
    std::shared_ptr<network::message> item;
    decode_status status = decode_status::malformed;
    std::uint16_t type = 0; // valid once two bytes were read
};

// The type, then the body.
void write_message(message const &item, std::ostream &out);

// One message of at most `limit` bytes (type included) from the stream's position, which ends just
// after it; a recorded message is at most one frame's body. It decodes as the wire's bodies do.
decode_result decode_message(std::istream &in, std::uint64_t limit);
// A whole body: a message that does not end exactly at the body's end is malformed.
decode_result decode_body(std::span<char const> body);
// The recording form: bounded by what is left in the stream; empty on any refusal.
std::shared_ptr<message> read_message(std::istream &in);

// Magic, length and the message at the stream's position. A message above the body limit is
// reported, nothing is written, and false is returned.
bool write_frame(message const &item, std::ostream &out);

struct frame_header {
    bool magic_ok = false;
    std::uint32_t length = 0; // type plus body
};

// Cuts received bytes into messages; one per connection, reused for every frame.
class frame_decoder {
public:
    frame_header header(std::span<char const, frame_header_size> bytes);
    decode_result body(std::span<char const> bytes);
};

// True when the batch holds no packets (recipients may be present with empty queues).
bool batch_is_empty(command_batch const &batch);

} // namespace network
