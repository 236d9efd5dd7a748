// Wire format: byte layouts, framing limits, round trips and the decoder's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "core/binary.h"
#include "net_support.h"
#include "network/message.h"

namespace {

using namespace net_test;
using network::decode_status;

// Checks the message codec in memory, with no socket: messages are written to strings, then
// compared byte by byte or fed back to the decoder. message_bytes gives the bare body, which
// starts with the two-byte type, while frame_bytes puts eight bytes before it, the magic and the
// body length. decode takes the bare body, so a framed string must lose its first eight bytes on
// the way there. It makes a new decoder for each call, so no case inherits decoder state from
// another. The casts on decoded items carry no type check of their own and rely on the result
// having been checked first.
network::decode_result decode(std::string const &body) {
    network::frame_decoder decoder;
    return decoder.body(std::span<char const>(body.data(), body.size()));
}

std::string message_bytes(network::message const &item) {
    std::ostringstream out;
    network::write_message(item, out);
    return out.str();
}

// A frame_info whose body (type included) is exactly `body_size` bytes.
network::frame_info frame_with_body(std::size_t body_size) {
    network::frame_info frame;
    auto packet = packet_of(10);
    // With an empty payload the body takes 85 bytes: 2 for the type, 24 for three doubles, 4 for
    // the entry count, 8 for recipient and command count, 47 for the command. So 100000 gives a
    // payload of 99915 characters. A size below 85 would wrap the unsigned subtraction to a huge
    // length.
    packet.payload.assign(body_size - 85, 'x');
    frame.commands[recipient_kind::simulation].push_back(packet);
    return frame;
}

class net_message : public net_fixture {};

TEST_F(net_message, layouts_are_byte_exact) {
    network::request_command empty_request;
    // The explicit length matters: built from the bare literal, the string would end at the first
    // zero byte.
    EXPECT_EQ(message_bytes(empty_request), std::string("\x03\x00\x00\x00\x00\x00", 6));

    network::frame_info empty_frame;
    empty_frame.real_delta = 0.5;
    auto const framed = frame_bytes(empty_frame);
    // 8 bytes of header and 30 of body (2 + 24 + 4); the 30 reappears below as the length byte
    // 0x1e.
    ASSERT_EQ(framed.size(), 38u);
    EXPECT_EQ(framed.substr(0, 8), std::string("ZQ41\x1e\x00\x00\x00", 8));
    EXPECT_EQ(framed.substr(8, 2), std::string("\x02\x00", 2));
    // 0.5 is 0x3FE0000000000000 as a double, so stored low byte first its only nonzero bytes come
    // last.
    EXPECT_EQ(framed.substr(10, 8), std::string("\x00\x00\x00\x00\x00\x00\xe0\x3f", 8));

    network::request_command one;
    one.commands[0x10001].push_back(packet_of(7));
    auto const bytes = message_bytes(one);
    // type, entries, recipient, count, then 47 bytes of command with an empty payload's zero byte
    ASSERT_EQ(bytes.size(), 2u + 4 + 4 + 4 + 47);
    EXPECT_EQ(bytes.back(), '\0');
    // The recipient starts after the type and the entry count, at 2 + 4 = 6. Both halves of
    // 0x10001 are 1, which gives 01 00 01 00.
    EXPECT_EQ(bytes.substr(6, 4), std::string("\x01\x00\x01\x00", 4));

    network::server_hello hello;
    hello.seed = 1;
    hello.timestamp = -2;
    hello.scenario = "a";
    // The literal is split before the letter a because a hex escape takes every hex digit that
    // follows, and "\x00a" would be one character.
    EXPECT_EQ(message_bytes(hello), std::string("\x01\x00\x01\x00\x00\x00\xfe\xff\xff\xff\xff\xff\xff\xff"
                                                "\x00\x00\x00\x00\x00\x00\x00\x00"
                                                "a\x00",
                                                24));
}

TEST_F(net_message, a_body_above_the_limit_is_reported_and_leaves_the_stream_unchanged) {
    std::ostringstream out;
    out << "before";
    ASSERT_TRUE(network::write_frame(frame_with_body(100000), out));
    EXPECT_EQ(out.str().size(), 6u + 8 + 100000);
    // 100000 is 0x186A0, written as a0 86 01 00. The length counts the body alone, not the 8
    // header bytes.
    EXPECT_EQ(out.str().substr(6, 8), std::string("ZQ41\xa0\x86\x01\x00", 8));

    std::ostringstream refused;
    refused << "before";
    EXPECT_FALSE(network::write_frame(frame_with_body(100001), refused));
    // The text written beforehand shows that a refusal neither adds a partial header nor clears
    // what the stream held.
    EXPECT_EQ(refused.str(), "before");
    EXPECT_EQ(logged("net: message too big"), 1u);
}

TEST_F(net_message, a_round_trip_keeps_every_field_and_the_order_within_each_recipient) {
    network::frame_info frame;
    frame.real_delta = 1.0 / 60.0;
    frame.delta = 0.01;
    frame.sync = -123.25;
    for (int index = 0; index < 3; ++index) {
        auto packet = packet_of(100 + index, index, index % 3);
        packet.param2 = -index * 0.5;
        packet.time_delta = 0.02;
        packet.free_fly = index == 1;
        packet.location = {1.f, -2.f, 3.5f};
        packet.payload = "text" + std::to_string(index);
        // Indexes 0 and 1 go to 0x10001 and index 2 to the simulation, so one queue has two
        // packets whose order can be checked and the map has two entries.
        frame.commands[index == 2 ? recipient_kind::simulation : 0x10001].push_back(packet);
    }
    auto const framed = frame_bytes(frame);
    auto const result = decode(framed.substr(8));
    ASSERT_EQ(result.status, decode_status::ok);
    auto const &back = static_cast<network::frame_info const &>(*result.item);
    // Exact comparison is right for these doubles, since their bits should pass through unchanged,
    // even for values such as 1/60 that have no exact binary form.
    EXPECT_EQ(back.real_delta, frame.real_delta);
    EXPECT_EQ(back.delta, frame.delta);
    EXPECT_EQ(back.sync, frame.sync);
    ASSERT_EQ(back.commands.size(), 2u);
    for (auto const &[recipient, queue] : frame.commands) {
        auto const &got = back.commands.at(recipient);
        ASSERT_EQ(got.size(), queue.size());
        for (std::size_t index = 0; index < queue.size(); ++index) {
            EXPECT_EQ(got[index].command, queue[index].command);
            EXPECT_EQ(got[index].action, queue[index].action);
            EXPECT_EQ(got[index].param1, queue[index].param1);
            EXPECT_EQ(got[index].param2, queue[index].param2);
            EXPECT_EQ(got[index].time_delta, queue[index].time_delta);
            EXPECT_EQ(got[index].free_fly, queue[index].free_fly);
            EXPECT_EQ(got[index].location, queue[index].location);
            EXPECT_EQ(got[index].payload, queue[index].payload);
        }
    }
}

TEST_F(net_message, a_flag_word_other_than_one_reads_false_and_a_zero_byte_cuts_the_payload) {
    network::request_command request;
    auto packet = packet_of(5);
    packet.free_fly = true;
    packet.payload = std::string("ab\0cd", 5);
    request.commands[recipient_kind::simulation].push_back(packet);
    auto bytes = message_bytes(request);
    // the flag sits after type, entries, recipient, count, id, action and three doubles
    auto const flag_at = 2 + 4 + 4 + 4 + 4 + 4 + 24;
    ASSERT_EQ(bytes[flag_at], '\x01');
    // The decoder refuses a body with bytes left over, so an ok status here means that "cd" was
    // already dropped when the message was written.
    auto const cut = decode(bytes);
    ASSERT_EQ(cut.status, decode_status::ok);
    EXPECT_EQ(static_cast<network::request_command const &>(*cut.item).commands.at(recipient_kind::simulation)[0].payload,
              "ab");

    // Only the low byte of the flag word changes, so the word becomes 2 and the rest of the
    // message stays valid.
    bytes[flag_at] = '\x02';
    auto const result = decode(bytes);
    ASSERT_EQ(result.status, decode_status::ok);
    EXPECT_FALSE(static_cast<network::request_command const &>(*result.item)
                     .commands.at(recipient_kind::simulation)[0]
                     .free_fly);
}

// Builds the body field by field, so values that the decoder must refuse reach it whatever the
// encoder would do with them. The entry count of 0 ends the message.
std::string with_frame_values(double real_delta, double delta) {
    std::ostringstream out;
    binary_write_u16(out, network::message_type::frame_info);
    binary_write_f64(out, real_delta);
    binary_write_f64(out, delta);
    binary_write_f64(out, std::numeric_limits<double>::quiet_NaN()); // the sync may be anything
    binary_write_u32(out, 0);
    return out.str();
}

TEST_F(net_message, the_decoder_refuses_bodies_that_do_not_hold_exactly_one_message) {
    network::client_hello hello;
    auto const nan = std::numeric_limits<double>::quiet_NaN();
    auto const inf = std::numeric_limits<double>::infinity();
    struct row {
        char const *what;
        std::string body;
        decode_status status;
    };
    // The two count rows claim far more than the body holds: 1000 entries with 4 bytes left, and
    // 0xFFFFFFFF commands with none left. The decoder has to weigh a count against the remaining
    // bytes before it acts on it.
    std::vector<row> const rows = {
        {"empty", "", decode_status::malformed},
        {"one byte", std::string("\x03", 1), decode_status::malformed},
        {"type 7", std::string("\x07\x00\xff\xff", 4), decode_status::unknown_type},
        {"1000 entries in 10 bytes", std::string("\x03\x00\xe8\x03\x00\x00\x00\x00\x00\x00", 10),
         decode_status::malformed},
        {"0xFFFFFFFF commands", std::string("\x03\x00\x01\x00\x00\x00\x00\x00\x08\x00\xff\xff\xff\xff", 14),
         decode_status::malformed},
        {"payload without its zero byte", message_bytes([] {
             // The whole message takes 2 + 12 + 47 + 3 = 64 bytes; keeping 63 removes just the
             // zero byte that ends "abc".
             network::request_command request;
             request.commands[recipient_kind::simulation].push_back(packet_of(1));
             request.commands[recipient_kind::simulation][0].payload = "abc";
             return request;
         }()).substr(0, 2 + 12 + 47 + 2),
         decode_status::malformed},
        {"hello plus one byte", message_bytes(hello) + "x", decode_status::malformed},
        {"NaN real delta", with_frame_values(nan, 0.0), decode_status::malformed},
        {"infinite step", with_frame_values(0.0, inf), decode_status::malformed},
        {"negative step", with_frame_values(0.0, -0.01), decode_status::malformed},
    };
    for (auto const &case_ : rows) {
        auto const result = decode(case_.body);
        EXPECT_EQ(result.status, case_.status) << case_.what;
        EXPECT_EQ(result.item, nullptr) << case_.what;
    }
    // The same builder with plain values is accepted, so the refusals above come from the real
    // delta and the step, not from the NaN sync.
    EXPECT_EQ(decode(with_frame_values(0.0, 0.0)).status, decode_status::ok);
}

TEST_F(net_message, the_recording_form_reads_messages_until_the_end) {
    std::stringstream recording;
    network::frame_info first;
    first.delta = 0.25;
    network::write_message(first, recording);
    auto const longest = frame_with_body(network::max_frame_body); // far beyond one piece read
    network::write_message(longest, recording);
    network::write_message(network::request_command{}, recording);
    // write takes a count, so the zero byte really goes in; it is half of a two-byte type.
    recording.write("\x00", 1); // a lone byte: not a message

    auto const one = network::read_message(recording);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(static_cast<network::frame_info const &>(*one).delta, 0.25);
    auto const two = network::read_message(recording);
    ASSERT_NE(two, nullptr);
    auto const &commands = static_cast<network::frame_info const &>(*two).commands;
    EXPECT_EQ(commands.at(recipient_kind::simulation).at(0).payload.size(), network::max_frame_body - 85);
    ASSERT_NE(network::read_message(recording), nullptr);
    EXPECT_EQ(network::read_message(recording), nullptr);

    // a message cut by the recording's end, or longer than any frame may carry, reads as nothing
    for (auto const body : {network::max_frame_body, network::max_frame_body + 1}) {
        std::stringstream cut;
        auto bytes = message_bytes(frame_with_body(body));
        // At the limit the last byte is held back, so the cut alone makes the read fail; one byte
        // above the limit the message is complete and its size alone does.
        cut.write(bytes.data(), static_cast<std::streamsize>(body == network::max_frame_body ? bytes.size() - 1 : bytes.size()));
        EXPECT_EQ(network::read_message(cut), nullptr) << body;
    }
}

} // namespace
