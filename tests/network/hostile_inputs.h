// What a hostile peer sends a server, and the line the server logs for each; shared by the in-process test and the peer driver.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "core/binary.h"
#include "core/command_catalog.h"
#include "network/message.h"

namespace net_test {

// Every row stands alone: its bytes need a new connection, because many rows end with the peer
// dropped. The flags tell a test which further log lines to expect and whether the row applies to
// its server.
struct hostile_row {
    std::string bytes;       // sent on one fresh connection
    std::string line;        // logged by the server
    bool drops;              // followed by "net: peer dropped"
    bool accepted_first;     // begins with an accepted hello
    bool needs_unknown_seed; // only against a server that has no seed yet
};

// Gives a complete, well-formed frame; rows built from it are wrong in content or order, not in
// framing.
inline std::string hostile_frame(network::message const &item) {
    std::ostringstream out;
    network::write_frame(item, out);
    return out.str();
}

// Writes only the magic and the length. The length need not match what follows, which lets a row
// announce a body it never sends.
inline std::string hostile_header(std::string const &magic, std::uint32_t length) {
    std::ostringstream out;
    out << magic;
    binary_write_u32(out, length);
    return out.str();
}

// The rows use version 2 as the accepted one and 3 as the refused one.
inline network::client_hello hostile_hello(std::uint32_t version) {
    network::client_hello hello;
    hello.version = version;
    return hello;
}

inline command_packet hostile_packet(command_id id, int action = 1) {
    command_packet packet;
    packet.command = id;
    packet.action = action;
    return packet;
}

// The one valid command of the last row.
inline command_id hostile_valid_command() { return find_command_id("queueevent"); }

inline std::vector<hostile_row> hostile_rows() {
    std::vector<hostile_row> rows;
    // Only the magic is wrong; the length of 30 is well within the limit.
    rows.push_back({hostile_header("XXXX", 30), "net: bad frame header, dropping peer", true, false, false});
    // One byte over the limit of 100000. No body follows, so the server has to refuse on the
    // header alone.
    rows.push_back({hostile_header("ZQ41", 100001), "net: frame of 100001 bytes is too big, dropping peer", true,
                    false, false});
    // The explicit length keeps the zero byte, at which a plain C string would end. The type is
    // stored low byte first: 07 00 is 7.
    rows.push_back({hostile_header("ZQ41", 2) + std::string("\x07\x00", 2),
                    "net: unknown message type 7, dropping peer", true, false, false});
    // After type 3 comes e8 03 00 00, which is 1000 read low byte first, and then just four more
    // bytes: far too few for that many entries.
    rows.push_back({hostile_header("ZQ41", 10) + std::string("\x03\x00\xe8\x03\x00\x00\x00\x00\x00\x00", 10),
                    "net: malformed message of type 3 (10 bytes), dropping peer", true, false, false});
    network::request_command quit;
    quit.commands[recipient_kind::simulation].push_back(hostile_packet(find_command_id("quitsimulation")));
    rows.push_back({hostile_frame(quit), "net: command request before client hello, dropping peer", true, false,
                    false});
    auto const hello = hostile_frame(hostile_hello(2));
    rows.push_back({hostile_frame(hostile_hello(3)), "net: client hello with protocol version 3, dropping peer", true,
                    false, false});
    // The same bytes are accepted by a server that has its seed, so this row is limited to one
    // without.
    rows.push_back({hello, "net: client hello before the simulation seed is known, dropping peer", true, false, true});
    // The first hello is accepted and the second causes the drop, so both flags are set.
    rows.push_back({hello + hello, "net: repeated client hello, dropping peer", true, true, false});
    rows.push_back({hello + hostile_frame(network::frame_info{}), "net: ignored message type 2 from a client", false,
                    true, false});
    network::request_command mixed;
    // This reference is used again after two more recipients have been added, so it relies on a
    // container whose insertions leave references valid, as those of std::map do.
    auto &simulation = mixed.commands[recipient_kind::simulation];
    // Four commands are to be refused: an id equal to the command count, a valid command with
    // action 5, one addressed to the camera and one to vehicle 77. The fifth passes, and the peer
    // is kept.
    simulation.push_back(hostile_packet(command_count));
    simulation.push_back(hostile_packet(hostile_valid_command(), 5));
    mixed.commands[recipient_kind::camera].push_back(hostile_packet(find_command_id("viewturn")));
    mixed.commands[recipient_kind::vehicle | 77].push_back(hostile_packet(find_command_id("mastercontrollerincrease")));
    auto valid = hostile_packet(hostile_valid_command());
    // Marks the accepted command, which shares its id with the refused one that has action 5.
    valid.param1 = 4242.0;
    simulation.push_back(valid);
    rows.push_back({hello + hostile_frame(mixed), "net: refused 4 of 5 commands from a client", false, true, false});
    return rows;
}

} // namespace net_test
