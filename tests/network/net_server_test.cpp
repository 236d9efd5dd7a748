// Server, group and coordinator: frame pushing and recording, late joining, protocol lockstep, hostile peers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "core/command_catalog.h"
#include "hostile_inputs.h"
#include "net_support.h"
#include "network/backend.h"
#include "network/client.h"
#include "network/connection.h"
#include "network/coordinator.h"
#include "network/server.h"
#include "network/server_group.h"

namespace {

using namespace net_test;
using network::connection_state::live;

// Runs servers, clients and raw sockets over loopback inside one process, where traffic advances
// as the test pumps it. The fixture owns a coordinator, and its pump_all drives that first and
// then the clients listed in peers. Pushed frames carry a running number in param1, which
// playing_client collects, so comparing its list with one_to shows a lost, doubled or reordered
// frame. Frames with commands also go to backbuffer.bin in the scratch directory, from which late
// clients catch up. Raw peers stand in where a test needs exact bytes or a connection that breaks
// the protocol.
constexpr std::int64_t second = 1'000'000'000;

command_batch numbered(double number) {
    command_batch batch;
    batch[recipient_kind::simulation].push_back(packet_of(1, number));
    return batch;
}

// Returns -1 when the frame has no simulation command, a value that one_to never produces, so such
// a frame shows up as a mismatch.
double number_of(command_batch const &commands) {
    auto const found = commands.find(recipient_kind::simulation);
    return found == commands.end() || found->second.empty() ? -1.0 : found->second[0].param1;
}

// A real TCP client that releases every queued frame at once and remembers what it played.
struct playing_client {
    explicit playing_client(std::uint16_t port)
        : client(network::backend_registry::find("tcp")->make_client("127.0.0.1:" + std::to_string(port))) {
        // Every look at the clock moves it on by two seconds, so queued frames fall due without
        // real waiting. The lambda holds this, so the object must stay where it was built; a
        // copy's clock would still refer to the first object.
        client->set_clock([this] { return now += 2 * second; });
    }
    void pump() {
        client->update();
        // A zero step ends the loop and is not noted as played. Tests that count played frames
        // therefore push a step of 0.01.
        for (auto frame = client->get_next_frame(1); frame.delta != 0.0; frame = client->get_next_frame(2)) {
            played.push_back(number_of(frame.commands));
        }
    }
    std::shared_ptr<network::client> client;
    std::int64_t now = 0;
    std::vector<double> played;
};

std::vector<double> one_to(int last) {
    std::vector<double> out;
    for (int number = 1; number <= last; ++number) {
        out.push_back(number);
    }
    return out;
}

class net_server : public net_fixture {
protected:
    // A server bound to port 0 gets a free port from the system, so tests must ask for the number
    // here. The index follows the listeners, and at throws if there is none.
    std::uint16_t port(std::size_t index = 0) const { return coordinator.server_side()->bound_ports().at(index); }
    void pump_all() {
        coordinator.pump();
        for (auto *peer : peers) {
            peer->pump();
        }
    }
    // Waits for the slowest peer. With no peers listed the condition holds after the first pump,
    // so fill peers before calling this.
    bool pump_until_played(std::size_t count, std::string const &what) {
        return pump_until([&] {
            for (auto *peer : peers) {
                if (peer->played.size() < count) {
                    return false;
                }
            }
            return true;
        }, what, [this] { pump_all(); });
    }
    std::uintmax_t recording_size() const { return std::filesystem::file_size(scratch_.path() / "backbuffer.bin"); }

    network::coordinator coordinator;
    // Not owned: the entries point at clients local to the test body, which must outlive every
    // pump_all call that uses them.
    std::vector<playing_client *> peers;
};

TEST_F(net_server, empty_steps_are_neither_sent_nor_recorded_and_commands_always_are) {
    ASSERT_TRUE(coordinator.create_server("tcp", "127.0.0.1:0"));
    playing_client peer(port());
    peers = {&peer};
    pump_until([&] { return peer.client->current_connection() && peer.client->current_connection()->state == live; },
               "a live client", [this] { pump_all(); });
    auto &group = *coordinator.server_side();
    // The batch has an entry for the recipient but an empty queue, so a check for an empty map
    // alone would take it for a frame with commands.
    group.push_frame(0.016, 0.0, 0.0, command_batch{{recipient_kind::simulation, {}}});
    EXPECT_EQ(recording_size(), 0u);
    group.push_frame(0.016, 0.0, 0.0, numbered(1));
    // The recording holds bare messages without the 8-byte frame header: 30 fixed bytes, 8 for
    // recipient and command count, 47 for the command, 85 in all.
    EXPECT_EQ(recording_size(), 30u + 8 + 47);
    pump_until([&] { return peer.client->received_frame_count() == 1; }, "the frame with commands",
               [this] { pump_all(); });
}

TEST_F(net_server, requests_within_a_frame_are_collected_in_arrival_order_and_dropped_clients_leave) {
    ASSERT_TRUE(coordinator.create_server("tcp", "127.0.0.1:0"));
    raw_peer peer(port());
    auto const queue_event = find_command_id("queueevent");
    network::request_command first;
    first.commands[recipient_kind::simulation].push_back(packet_of(queue_event, 1));
    network::request_command second_request;
    second_request.commands[recipient_kind::simulation].push_back(packet_of(queue_event, 2));
    // All three frames leave in one send, so the server may find several messages in a single read
    // and has to split them itself.
    peer.send(frame_bytes(network::client_hello{}) + frame_bytes(first) + frame_bytes(second_request));
    command_batch collected;
    pump_until([&] {
        // The batch lives outside the lambda because the two requests may be collected on
        // different pumps; the size counts what has gathered so far.
        coordinator.server_side()->collect_commands(collected);
        return collected[recipient_kind::simulation].size() >= 2;
    }, "both requests", [this] { coordinator.pump(); });
    EXPECT_EQ(collected[recipient_kind::simulation][0].param1, 1.0);
    EXPECT_EQ(collected[recipient_kind::simulation][1].param1, 2.0);

    raw_peer second(port());
    second.send(header_bytes("XXXX", 0));
    pump_until([&] { return logged("net: peer dropped") == 1; }, "the drop", [this] { coordinator.pump(); });
    coordinator.server_side()->push_frame(0.016, 0.01, 0.0, {});
    // A closed connection also ends the wait, so a wrong drop fails at the check below instead of
    // running into the time limit.
    pump_until([&] { return !peer.receive().empty() || peer.closed(); }, "the pushed frame",
               [this] { coordinator.pump(); });
    EXPECT_FALSE(peer.closed());
}

TEST_F(net_server, a_dropped_client_leaves_the_list_at_the_next_pushed_frame) {
    auto server = network::backend_registry::find("tcp")->make_server(std::make_shared<std::stringstream>(),
                                                                       "127.0.0.1:0");
    raw_peer peer(server->bound_port());
    peer.send(header_bytes("XXXX", 0));
    pump_until([&] { return logged("net: peer dropped") == 1; }, "the drop");
    // The drop closes the connection but leaves its entry in the list; pushing a frame is what
    // removes it.
    EXPECT_EQ(server->clients().size(), 1u);
    auto const frame = frame_bytes(network::frame_info{});
    server->push_frame(std::make_shared<std::vector<char> const>(frame.begin(), frame.end()));
    EXPECT_TRUE(server->clients().empty());
}

TEST_F(net_server, two_listeners_share_one_recording_and_a_late_joiner_on_the_second_replays_it) {
    ASSERT_TRUE(coordinator.create_server("tcp", "127.0.0.1:0"));
    ASSERT_TRUE(coordinator.create_server("tcp", "127.0.0.1:0"));
    ASSERT_EQ(coordinator.server_side()->bound_ports().size(), 2u);
    for (int number = 1; number <= 5; ++number) {
        coordinator.server_side()->push_frame(0.016, 0.01, 0.0, numbered(number));
    }
    // All five frames were pushed before this client existed, so it can get them only from the
    // recording, although it joins through the second listener.
    playing_client late(port(1));
    peers = {&late};
    pump_until_played(5, "the recording replayed");
    coordinator.server_side()->push_frame(0.016, 0.01, 0.0, numbered(6));
    pump_until_played(6, "the live frame");
    // The exact list covers the switch from replay to live frames: frame 6 must follow 5 once,
    // with no gap or repeat.
    EXPECT_EQ(late.played, one_to(6));
}

TEST_F(net_server, unknown_backends_and_an_unopenable_recording_add_nothing) {
    EXPECT_FALSE(coordinator.create_server("udp", "127.0.0.1:0"));
    EXPECT_FALSE(coordinator.create_client("udp", "127.0.0.1:5555"));
    EXPECT_EQ(logged("net: unknown backend: udp"), 2u);
    EXPECT_EQ(coordinator.client_side(), nullptr);

    network::coordinator second;
    std::filesystem::remove(scratch_.path() / "backbuffer.bin");
    // A directory under the recording's name makes opening it as a file fail. Any file of that
    // name has to go first, or the directory could not be created.
    std::filesystem::create_directory(scratch_.path() / "backbuffer.bin");
    EXPECT_FALSE(second.create_server("tcp", "127.0.0.1:0"));
    EXPECT_EQ(second.server_side(), nullptr);
    EXPECT_EQ(logged("net: cannot open the frame recording \"backbuffer.bin\""), 1u);
}

TEST_F(net_server, a_server_and_three_clients_stay_in_lockstep_over_1000_frames) {
    ASSERT_TRUE(coordinator.create_server("tcp", "127.0.0.1:0"));
    playing_client first(port());
    playing_client second_client(port());
    peers = {&first, &second_client};
    pump_until([&] {
        return first.client->current_connection() && first.client->current_connection()->state == live &&
               second_client.client->current_connection() &&
               second_client.client->current_connection()->state == live;
    }, "two live clients", [this] { pump_all(); });
    // This client connects now but stays out of peers, so its own update and playback do not run
    // until frame 600. It must still end with all 1000 frames in order.
    playing_client third(port());
    for (int number = 1; number <= 1000; ++number) {
        coordinator.server_side()->push_frame(0.016, 0.01, 0.0, numbered(number));
        if (number == 600) {
            peers.push_back(&third);
        }
        pump_all();
    }
    pump_until_played(1000, "1000 frames on every client");
    for (auto *peer : peers) {
        EXPECT_EQ(peer->played, one_to(1000));
    }
}

TEST_F(net_server, the_coordinator_flushes_queued_frames_before_closing) {
    // Held by pointer so that the test can destroy the coordinator at a chosen moment and watch
    // what its destructor sends.
    auto owned = std::make_unique<network::coordinator>();
    ASSERT_TRUE(owned->create_server("tcp", "127.0.0.1:0"));
    raw_peer peer(owned->server_side()->bound_ports().at(0));
    peer.send(frame_bytes(network::client_hello{}));
    std::string bytes;
    pump_until([&] {
        bytes += peer.receive();
        return !decode_frames(bytes).empty();
    }, "the server hello", [&] { owned->pump(); });
    pump_for(5, [&] { owned->pump(); }); // the empty catch-up goes live
    constexpr int frames = 40;           // megabytes more than the socket buffers hold
    for (int number = 1; number <= frames; ++number) {
        auto batch = numbered(number);
        // 99000 characters plus 85 fixed bytes make a body of 99085, just under the 100000 limit;
        // 40 of them come to nearly 4 MB.
        batch[recipient_kind::simulation][0].payload.assign(99000, 'f');
        owned->server_side()->push_frame(0.016, 0.01, 0.0, batch);
    }
    // Destroying the coordinator keeps this thread busy, so another one has to drain the socket or
    // the unsent frames would have nowhere to go. The reader alone touches peer and bytes until
    // join.
    std::thread reader([&] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!peer.closed() && std::chrono::steady_clock::now() < deadline) {
            bytes += peer.receive();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    owned.reset();
    reader.join();
    // One server hello and the 40 frames; a frame cut short at the end would not be counted.
    EXPECT_EQ(decode_frames(bytes).size(), 1u + frames);
}

class net_hostile : public net_server {
protected:
    // Sends a row on a fresh connection and waits for its line (and its drop).
    void send_row(hostile_row const &row) {
        auto const drops_before = logged("net: peer dropped");
        // kept open, so a row that is not dropped leaves no drop for the next row to count
        auto &peer = *open_peers.emplace_back(std::make_unique<raw_peer>(port()));
        ASSERT_TRUE(peer.connected());
        peer.send(row.bytes);
        // The line must have been logged exactly once in the whole test, so rows played in one
        // test need distinct lines.
        pump_until([&] { return logged(row.line) == 1 && logged("net: peer dropped") == drops_before + row.drops; },
                   row.line, [this] { pump_all(); });
        // The wait above ends as soon as the counts match; these extra pumps give a surplus drop
        // time to appear before the second check.
        pump_for(5, [this] { pump_all(); });
        EXPECT_EQ(logged("net: peer dropped"), drops_before + row.drops) << row.line;
    }
    // Pointers, because raw_peer cannot be copied. As a member of the derived class this is
    // destroyed before the coordinator, so the sockets close first.
    std::vector<std::unique_ptr<raw_peer>> open_peers;
};

TEST_F(net_hostile, every_hostile_input_gets_its_line_and_a_legitimate_client_keeps_every_frame) {
    ASSERT_TRUE(coordinator.create_server("tcp", "127.0.0.1:0"));
    playing_client legitimate(port());
    peers = {&legitimate};
    auto frames = 0;
    command_batch collected;
    for (auto const &row : hostile_rows()) {
        // The fixture makes the seed known, so rows that need it unknown cannot give their line
        // here; the next test plays them.
        if (row.needs_unknown_seed) {
            continue;
        }
        send_row(row);
        coordinator.server_side()->collect_commands(collected);
        // One frame goes out after each row, so a row that disturbed the legitimate client would
        // leave a gap in its numbers.
        coordinator.server_side()->push_frame(0.016, 0.01, 0.0, numbered(++frames));
    }
    pump_until_played(static_cast<std::size_t>(frames), "every frame on the legitimate client");
    EXPECT_EQ(legitimate.played, one_to(frames));
    EXPECT_EQ(logged("net: client accepted"), 4u); // the legitimate client and three rows
    // Of everything the rows sent, just one command may get through to the simulation.
    ASSERT_EQ(collected.size(), 1u);
    auto const &kept = collected.at(recipient_kind::simulation);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].command, hostile_valid_command());
    EXPECT_EQ(kept[0].param1, 4242.0);
}

TEST_F(net_hostile, a_hello_before_the_seed_is_known_is_refused) {
    global_settings().seed_ready = false;
    ASSERT_TRUE(coordinator.create_server("tcp", "127.0.0.1:0"));
    for (auto const &row : hostile_rows()) {
        if (row.needs_unknown_seed) {
            send_row(row);
        }
    }
    EXPECT_EQ(logged("net: client accepted"), 0u);
}

} // namespace
