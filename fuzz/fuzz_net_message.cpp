// Fuzz target of the network decoder: the input cut as a byte stream of frames, then read as a
// recording; every decoded message is re-encoded and must decode to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "network/byte_streams.h"
#include "network/message.h"

namespace {

// The same bytes go through two readers: first as frames with a header and a body, then again from
// the start as bare messages one after another. Each reader stops at the first thing it cannot
// accept, and what it decoded until then joins one list. Only afterwards is each message in the
// list framed, decoded by a new decoder and compared field by field, with floating-point values
// compared as bits.
constexpr std::size_t input_limit = 256u << 10;

bool prepare() {
    fuzz_support::enter_empty_directory();
    global_settings().debuglog = 0;
    return true;
}

bool const ready = prepare();

using fuzz_support::require;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_batch(command_batch const &a, command_batch const &b) {
    if (a.size() != b.size()) {
        return false;
    }
    // With equal sizes, finding each recipient of a in b leaves no room for an extra one in b. The
    // queue lengths are compared before the loop, which keeps the index in range for both.
    for (auto const &[recipient, queue] : a) {
        auto const found = b.find(recipient);
        if (found == b.end() || found->second.size() != queue.size()) {
            return false;
        }
        for (std::size_t index = 0; index < queue.size(); ++index) {
            auto const &x = queue[index];
            auto const &y = found->second[index];
            if (x.command != y.command || x.action != y.action || !same_bits(x.param1, y.param1) ||
                !same_bits(x.param2, y.param2) || !same_bits(x.time_delta, y.time_delta) || x.free_fly != y.free_fly ||
                !same_bits(x.location.x, y.location.x) || !same_bits(x.location.y, y.location.y) ||
                !same_bits(x.location.z, y.location.z) || x.payload != y.payload) {
                return false;
            }
        }
    }
    return true;
}

bool same_message(network::message const &a, network::message const &b) {
    // Has to come first: the casts below pick the class of both messages from a.type alone.
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
    case network::message_type::client_hello: {
        auto const &x = static_cast<network::client_hello const &>(a);
        auto const &y = static_cast<network::client_hello const &>(b);
        return x.version == y.version && x.resume_count == y.resume_count;
    }
    case network::message_type::server_hello: {
        auto const &x = static_cast<network::server_hello const &>(a);
        auto const &y = static_cast<network::server_hello const &>(b);
        return x.seed == y.seed && x.timestamp == y.timestamp && x.scenario == y.scenario;
    }
    case network::message_type::frame_info: {
        auto const &x = static_cast<network::frame_info const &>(a);
        auto const &y = static_cast<network::frame_info const &>(b);
        return same_bits(x.real_delta, y.real_delta) && same_bits(x.delta, y.delta) && same_bits(x.sync, y.sync) &&
               same_batch(x.commands, y.commands);
    }
    // Every type without a case of its own is cast to request_command, so a new message type needs
    // a case here.
    default:
        return same_batch(static_cast<network::request_command const &>(a).commands,
                          static_cast<network::request_command const &>(b).commands);
    }
}

void check_round_trip(network::message const &item) {
    network::output_bytes encoder;
    // A message may be refused, as one from the recording can be too large for a frame, but a
    // refusal must leave no partial frame behind.
    if (!network::write_frame(item, encoder)) {
        require(encoder.bytes().empty());
        return;
    }
    auto const bytes = encoder.bytes();
    require(bytes.size() >= network::frame_header_size && bytes.size() <= network::frame_header_size + 100000);
    network::frame_decoder decoder;
    // A fixed-extent span needs a count equal to its extent, so the 8 must match
    // frame_header_size. The size check above guarantees that many bytes.
    auto const header = decoder.header(std::span<char const, network::frame_header_size>(bytes.data(), 8));
    require(header.magic_ok && header.length == bytes.size() - network::frame_header_size);
    auto const again = decoder.body(bytes.subspan(network::frame_header_size));
    require(again.item != nullptr && same_message(item, *again.item));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    if (size > input_limit) {
        return 0;
    }
    std::span<char const> const input(reinterpret_cast<char const *>(data), size);
    std::vector<std::shared_ptr<network::message>> decoded;

    network::frame_decoder decoder;
    // at never passes the end, so the subtraction cannot wrap: a frame is skipped only once its
    // whole body is known to be there. With an 8-byte header and 30 bytes of input, a body of 12
    // moves at to 20; the next header fits in the remaining 10, but a body of 5 does not fit in
    // the last 2 and ends the loop.
    for (std::size_t at = 0; input.size() - at >= network::frame_header_size;) {
        auto const header = decoder.header(input.subspan(at).first<network::frame_header_size>());
        if (!header.magic_ok || header.length > network::max_frame_body ||
            input.size() - at - network::frame_header_size < header.length) {
            break;
        }
        auto const result = decoder.body(input.subspan(at + network::frame_header_size, header.length));
        if (!result.item) {
            break;
        }
        decoded.push_back(result.item);
        at += network::frame_header_size + header.length;
    }

    network::input_bytes recording;
    recording.reset(input);
    while (recording.tellg() < static_cast<std::streamoff>(size)) {
        auto item = network::read_message(recording);
        if (!item) {
            break;
        }
        decoded.push_back(std::move(item));
    }

    for (auto const &item : decoded) {
        check_round_trip(*item);
    }
    return 0;
}
