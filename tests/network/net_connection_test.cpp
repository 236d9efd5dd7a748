// Connections: catch-up batches from the recording, TCP framing, the write queue, open and connect failures.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "core/command_catalog.h"
#include "net_support.h"
#include "network/backend.h"
#include "network/client.h"
#include "network/connection.h"
#include "network/server.h"
#include "tests/support/loopback_socket.h"

namespace {

using namespace net_test;
using network::connection_state::catching_up;
using network::connection_state::live;

// Records each write; the test completes them.
class recorded_connection : public network::connection {
public:
    recorded_connection() : network::connection(false) {}
    std::vector<std::size_t> batch_sizes; // frames per write
    // Reports the current write as finished without an error, which is what moves a catching-up
    // connection to its next batch.
    void complete() { write_finished({}); }

protected:
    void start_write(network::shared_bytes const &bytes) override {
        // Decodes the written bytes to count the frames, since one write carries a whole batch.
        batch_sizes.push_back(decode_frames(std::string(bytes->begin(), bytes->end())).size());
    }
};

// Builds a recording in memory whose frames carry their index, from 0, as param1.
std::shared_ptr<std::stringstream> recording_of(int frames) {
    auto recording = std::make_shared<std::stringstream>();
    for (int index = 0; index < frames; ++index) {
        network::frame_info frame;
        frame.commands[recipient_kind::simulation].push_back(packet_of(1, index));
        network::write_message(frame, *recording);
    }
    return recording;
}

class net_connection : public net_fixture {
protected:
    static network::backend_manager &tcp() { return *network::backend_registry::find("tcp"); }

    // Port 0 lets the system choose a free port, so tests can run side by side; read it back with
    // bound_port(). The server gets an empty recording.
    std::shared_ptr<network::server> listen() {
        auto made = tcp().make_server(std::make_shared<std::stringstream>(), "127.0.0.1:0");
        EXPECT_NE(made, nullptr);
        return made;
    }
    // The payload length sets the size of the message to the byte, which the tests of the size
    // limits depend on.
    static network::request_command queue_event_request(double param1, std::size_t payload = 0) {
        network::request_command request;
        auto packet = packet_of(find_command_id("queueevent"), param1);
        packet.payload.assign(payload, 'p');
        request.commands[recipient_kind::simulation].push_back(packet);
        return request;
    }
    // The server hands each command out once, so callers that wait for several must append the
    // results. If nothing has arrived, indexing the batch creates an empty list and the result is
    // empty.
    static std::vector<double> collected_params(network::server &server) {
        command_batch batch;
        server.collect_commands(batch);
        std::vector<double> out;
        for (auto const &packet : batch[recipient_kind::simulation]) {
            out.push_back(packet.param1);
        }
        return out;
    }
};

TEST_F(net_connection, catch_up_sends_batches_of_300_then_goes_live) {
    struct row {
        int recorded;
        std::uint64_t resume;
        std::vector<std::size_t> batches;
    };
    // The columns are frames recorded, frames the peer already has, and frames in each write. With
    // 305 recorded and 4 already there, 301 remain: 300 and then 1. A resume count beyond the end,
    // 20 of 10, writes nothing and goes live.
    std::vector<row> const rows = {
        {0, 0, {}}, {299, 0, {299}}, {300, 0, {300}}, {301, 0, {300, 1}}, {10, 20, {}}, {305, 4, {300, 1}},
    };
    for (auto const &case_ : rows) {
        auto link = std::make_shared<recorded_connection>();
        link->recording = recording_of(case_.recorded);
        link->resume_count = case_.resume;
        link->state = catching_up;
        // Starts the first batch; every complete() then leads to the next step.
        link->continue_catch_up();
        // The limit of five steps turns a connection that never goes live into a failed check
        // instead of an endless loop.
        for (int step = 0; step < 5 && link->state == catching_up; ++step) {
            link->complete();
        }
        EXPECT_EQ(link->batch_sizes, case_.batches) << case_.recorded << " recorded, resume " << case_.resume;
        EXPECT_EQ(link->state, live) << case_.recorded;
    }
}

TEST_F(net_connection, exactly_300_go_live_on_the_step_after_the_write_without_writing) {
    auto link = std::make_shared<recorded_connection>();
    link->recording = recording_of(300);
    link->state = catching_up;
    link->continue_catch_up();
    // A full batch does not tell whether more frames follow. Only the step after the write finds
    // the end of the recording, and that step must not send an empty batch.
    EXPECT_EQ(link->state, catching_up);
    link->complete();
    EXPECT_EQ(link->state, live);
    EXPECT_EQ(link->batch_sizes, (std::vector<std::size_t>{300}));
}

TEST_F(net_connection, an_unreadable_recording_drops_the_catching_up_peer) {
    auto link = std::make_shared<recorded_connection>();
    link->recording = recording_of(2);
    // Adds two bytes behind the two good frames that do not make a readable message.
    link->recording->write("\x09\x00", 2);
    link->state = catching_up;
    link->continue_catch_up();
    EXPECT_EQ(logged_starting("net: frame recording unreadable at byte "), 1u);
    EXPECT_EQ(logged("net: peer dropped"), 1u);
    // appends land at the end again
    EXPECT_TRUE(link->recording->good());
}

TEST_F(net_connection, a_peer_with_more_than_8_mb_queued_is_dropped_as_too_slow) {
    auto link = std::make_shared<recorded_connection>();
    // With 61 bytes of fixed fields and 8 of header a frame takes 99069 bytes. 84 of them make
    // 8321796, below the 8388608 bytes of 8 MiB; the 85th brings 8420865.
    auto const frame = queue_event_request(0.0, 99000);
    for (int index = 0; index < 84; ++index) { // 84 frames of 99 KB: just under 8 MiB
        // The double never finishes a write, so everything sent stays queued.
        link->send_one(frame);
    }
    EXPECT_NE(link->state, network::connection_state::dropped);
    link->send_one(frame);
    EXPECT_EQ(link->state, network::connection_state::dropped);
    EXPECT_EQ(logged("net: client too slow, dropping peer"), 1u);
    EXPECT_EQ(logged("net: peer dropped"), 1u);
    // Dropping the peer must also release the queue, or the memory would stay in use as long as
    // the connection object.
    EXPECT_FALSE(link->has_pending_writes());
}

// The 61 bytes are 14 for type, entries, recipient and count plus the 47 of the packet. A payload
// of 99939 therefore makes a body of exactly 100000, the largest one allowed.
TEST_F(net_connection, frames_of_100000_bytes_are_read_and_longer_ones_drop_the_peer) {
    auto server = listen();
    raw_peer peer(server->bound_port());
    ASSERT_TRUE(peer.connected());
    // a request body of 100000 bytes: type, entries, recipient, count, 47 + payload
    peer.send(frame_bytes(network::client_hello{}) + frame_bytes(queue_event_request(7.0, 100000 - 61)));
    std::vector<double> got;
    // Each poll overwrites got and stops at the first result that is not empty.
    pump_until([&] { return !(got = collected_params(*server)).empty(); }, "the 100000-byte frame");
    EXPECT_EQ(got, std::vector<double>{7.0});

    raw_peer second(server->bound_port());
    // Only the header of the long frame is sent: the announced length is enough for the drop.
    second.send(frame_bytes(network::client_hello{}) + header_bytes("ZQ41", 100001));
    pump_until([&] { return logged("net: peer dropped") == 1; }, "the drop");
    EXPECT_EQ(logged("net: frame of 100001 bytes is too big, dropping peer"), 1u);
}

TEST_F(net_connection, frames_in_one_write_and_a_frame_split_byte_by_byte_arrive_exactly) {
    auto server = listen();
    raw_peer peer(server->bound_port());
    // Three frames in one write: the server has to find their borders from the length in each
    // header, not from how the bytes arrive.
    peer.send(frame_bytes(network::client_hello{}) + frame_bytes(queue_event_request(1.0)) +
              frame_bytes(queue_event_request(2.0)));
    std::vector<double> got;
    // The two requests may turn up in different polls, so the results are appended.
    pump_until([&] {
        auto more = collected_params(*server);
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= 2;
    }, "two requests");
    auto const split = frame_bytes(queue_event_request(3.0, 5));
    for (auto const byte : split) {
        peer.send(std::string(1, byte));
        // Pumping after every byte lets the server read with the header or the body still
        // incomplete, so it has to keep the partial frame between reads.
        pump_for(1);
        auto more = collected_params(*server);
        got.insert(got.end(), more.begin(), more.end());
    }
    pump_until([&] {
        auto more = collected_params(*server);
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= 3;
    }, "the split request");
    // Comparing the whole list also catches a request that was delivered twice.
    EXPECT_EQ(got, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(logged("net: peer dropped"), 0u);
}

TEST_F(net_connection, back_to_back_sends_are_queued_and_arrive_intact_in_order) {
    auto server = listen();
    raw_peer peer(server->bound_port());
    peer.send(frame_bytes(network::client_hello{}));
    // Waits until catch-up is over, so that the sends below go to a live peer. The check for an
    // empty list guards the index.
    pump_until([&] { return !server->clients().empty() && server->clients()[0]->state == live; }, "a live client");
    auto const link = server->clients()[0];
    // Nothing is pumped inside the loop, so the sends pile up in the queue. At 1093 bytes a frame
    // that is about 1.1 MB, well below the limit for a slow peer.
    for (int index = 0; index < 1000; ++index) {
        link->send_one(queue_event_request(index, 1024));
    }
    std::string bytes;
    pump_until([&] {
        bytes += peer.receive();
        // The received bytes are collected and decoded again from the start on each poll. 1001 is
        // the server's hello plus the 1000 requests.
        return decode_frames(bytes).size() >= 1001;
    }, "1001 frames");
    auto const frames = decode_frames(bytes);
    ASSERT_EQ(frames.size(), 1001u);
    EXPECT_EQ(frames[0]->type, network::message_type::server_hello);
    // The hello is frame 0, so request number index is at index + 1.
    for (int index = 0; index < 1000; ++index) {
        ASSERT_NE(frames[index + 1], nullptr);
        auto const &request = static_cast<network::request_command const &>(*frames[index + 1]);
        auto const &packet = request.commands.at(recipient_kind::simulation).at(0);
        ASSERT_EQ(packet.param1, index);
        ASSERT_EQ(packet.payload, std::string(1024, 'p'));
    }
}

TEST_F(net_connection, a_closed_port_reports_the_failed_connect_and_drops) {
    // Holding the port without listening makes the system refuse the connection, and keeps another
    // program from taking the port meanwhile.
    test_support::loopback_socket closed(SOCK_STREAM); // bound, never listening
    auto client = tcp().make_client("127.0.0.1:" + closed.port());
    ASSERT_NE(client, nullptr);
    // The connection attempt starts with the first update, not when the client is made.
    client->update();
    pump_until([&] { return logged("net: peer dropped") == 1; }, "the drop");
    EXPECT_EQ(logged("net: failed to connect: Connection refused"), 1u);
}

TEST_F(net_connection, addresses_that_cannot_be_opened_are_reported_once_and_add_nothing) {
    // Has to stay alive through the loop so that its port remains in use for the first row.
    auto busy = listen();
    auto const busy_address = "127.0.0.1:" + std::to_string(busy->bound_port());
    struct row {
        std::string address;
        std::string line;
    };
    // Besides the busy port, the rows cover a host name instead of a numeric address, a missing
    // port, a port above 65535, an empty port and an IPv6 address without brackets.
    std::vector<row> const rows = {
        {busy_address, "net: failed to open \"" + busy_address + "\": bind: Address already in use"},
        {"localhost:5555", "net: failed to open \"localhost:5555\": bad address"},
        {"127.0.0.1", "net: failed to open \"127.0.0.1\": bad address"},
        {"127.0.0.1:70000", "net: failed to open \"127.0.0.1:70000\": bad address"},
        {"127.0.0.1:", "net: failed to open \"127.0.0.1:\": bad address"},
        {"::1:5555", "net: failed to open \"::1:5555\": bad address"},
    };
    for (auto const &case_ : rows) {
        EXPECT_EQ(tcp().make_server(std::make_shared<std::stringstream>(), case_.address), nullptr) << case_.address;
        EXPECT_EQ(logged(case_.line), 1u) << case_.line;
    }
    EXPECT_EQ(tcp().make_client("localhost:5555"), nullptr);
    // One of the two lines comes from the server row above, the other from the client, which
    // reports the same text.
    EXPECT_EQ(logged("net: failed to open \"localhost:5555\": bad address"), 2u);
}

TEST_F(net_connection, released_owners_are_not_touched_by_their_aborted_handlers) {
    auto server = listen();
    auto client = tcp().make_client("127.0.0.1:" + std::to_string(server->bound_port()));
    client->update();
    pump_until([&] { return !server->clients().empty() && server->clients()[0]->state == live; },
               "the client caught up");
    // The server turns live on its own side first; the client follows when the hello has reached
    // it, so both are awaited.
    pump_until([&] { return client->current_connection()->state == live; }, "the server hello");
    // both ends have reads pending
    client.reset();
    server.reset();
    // Gives the cancelled reads time to call their handlers after both owners are gone. They must
    // end quietly, without reporting a dropped peer.
    pump_for(5);
    EXPECT_EQ(logged("net: peer dropped"), 0u);
}

} // namespace
