// The client: hello handling, the jitter buffer's release rule, forwarding, reconnection and resuming.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "core/command_catalog.h"
#include "net_support.h"
#include "network/backend.h"
#include "network/client.h"
#include "network/connection.h"
#include "network/server_group.h"

namespace {

using namespace net_test;
using network::connection_state::dropped;
using network::connection_state::live;

// The clock counts in nanoseconds; second / 60 is about 16.7 milliseconds.
constexpr std::int64_t second = 1'000'000'000;

// Counts the writes that are started and never reports one as finished, so nothing is sent and no
// socket is needed.
class recorded_connection : public network::connection {
public:
    recorded_connection() : network::connection(true) {}
    int writes = 0;

protected:
    void start_write(network::shared_bytes const &) override { ++writes; }
};

// A client whose connections are doubles, on a clock the test sets.
class double_client : public network::client {
public:
    double_client() {
        // The clock captures this, so the object must stay where it was made; the fixture holds it
        // by shared pointer. Time stands still until a test changes now.
        set_clock([this] { return now; });
    }
    int opened = 0;
    std::int64_t now = 0;
    // Call only after an update() has opened a connection. The cast holds because open_connection
    // below makes nothing but recorded connections.
    recorded_connection &link() { return static_cast<recorded_connection &>(*connection_); }

protected:
    // Replaces the network by a new double and counts the attempt. weak_from_this() works only
    // when a shared pointer owns the client, and passing a weak pointer keeps the connection's
    // handler from having to own it.
    void open_connection() override {
        ++opened;
        auto made = std::make_shared<recorded_connection>();
        made->handler = network::handler_of(weak_from_this());
        connection_ = made;
    }
};

// The number travels as param1 of a single simulation command, and number_of reads it back. The
// delta of 0.01 tells the frame from the empty one, whose delta is 0.
std::shared_ptr<network::frame_info> frame_numbered(double number, double real_delta = 1.0 / 60.0) {
    auto frame = std::make_shared<network::frame_info>();
    frame->real_delta = real_delta;
    frame->delta = 0.01;
    frame->commands[recipient_kind::simulation].push_back(packet_of(1, number));
    return frame;
}

std::shared_ptr<network::server_hello> hello_with(std::uint32_t seed) {
    auto hello = std::make_shared<network::server_hello>();
    hello->seed = seed;
    hello->timestamp = 777;
    hello->scenario = "demo.scn";
    return hello;
}

// Gives -1 for a frame without simulation commands, a value no test uses as a number, so an empty
// frame cannot pass for a real one.
double number_of(network::received_frame const &frame) {
    auto const found = frame.commands.find(recipient_kind::simulation);
    return found == frame.commands.end() || found->second.empty() ? -1.0 : found->second[0].param1;
}

class net_client : public net_fixture {
protected:
    net_client() : client(std::make_shared<double_client>()) {}

    // The update has to come first, since deliver needs an open connection. If the settings
    // already hold a seed it must be 4242, or the hello would be refused as a mismatch.
    void connect_live() {
        client->update();
        deliver(hello_with(4242));
    }
    // Hands the message straight to the connection's handler, as if it had just been read and
    // decoded.
    void deliver(std::shared_ptr<network::message> item) {
        auto &link = client->link();
        link.handler(link, item);
    }
    std::shared_ptr<double_client> client;
};

TEST_F(net_client, a_new_seed_from_the_hello_sets_the_simulation_up_and_a_different_one_drops) {
    // Starts without a seed, so that the hello has to supply it.
    global_settings() = sim_settings{};
    client->update();
    deliver(hello_with(99));
    auto &settings = global_settings();
    EXPECT_TRUE(settings.seed_ready);
    EXPECT_EQ(settings.randomseed, 99u);
    // Equal to a newly seeded engine, so no random number may have been drawn from it yet.
    EXPECT_EQ(settings.simulation_random_engine, std::mt19937(99u));
    EXPECT_EQ(settings.starting_timestamp, 777);
    EXPECT_EQ(settings.sceneryfile, "demo.scn");
    EXPECT_EQ(logged("net: accept received"), 1u);
    EXPECT_EQ(client->link().state, live);

    client->link().on_dropped();
    // 59 updates open nothing and the 60th, after the loop, reconnects. The wait is counted in
    // updates: the test clock does not move here.
    for (int poll = 1; poll < 60; ++poll) {
        client->update();
    }
    EXPECT_EQ(client->opened, 1);
    client->update();
    EXPECT_EQ(client->opened, 2);
    // The simulation already runs on seed 99, so a server with 100 cannot be joined. The old seed
    // stays, and the usual 60 updates pass before the next attempt.
    deliver(hello_with(100));
    EXPECT_EQ(logged("net: seed mismatch"), 1u);
    EXPECT_EQ(client->link().state, dropped);
    EXPECT_EQ(settings.randomseed, 99u);
    for (int poll = 1; poll < 60; ++poll) {
        client->update();
    }
    EXPECT_EQ(client->opened, 2);
    client->update();
    EXPECT_EQ(client->opened, 3);
}

TEST_F(net_client, frames_before_the_hello_and_messages_a_server_never_sends_are_ignored_once_each) {
    client->update();
    deliver(frame_numbered(1));
    // A second early frame must not add a second log line, nor may either of them count as
    // received.
    deliver(frame_numbered(2));
    EXPECT_EQ(client->received_frame_count(), 0u);
    EXPECT_EQ(logged("net: frame before server hello ignored"), 1u);
    deliver(hello_with(4242));
    deliver(std::make_shared<network::client_hello>());
    // Type 3 follows the ignored type 0 on the same connection and is dropped silently: one notice
    // covers both.
    deliver(std::make_shared<network::request_command>());
    EXPECT_EQ(logged("net: ignored message type 0 from the server"), 1u);
    EXPECT_EQ(logged("net: ignored message type 3 from the server"), 0u);
    // The ignored messages leave the connection usable, so a proper frame is still taken.
    deliver(frame_numbered(3));
    EXPECT_EQ(client->received_frame_count(), 1u);
}

TEST_F(net_client, the_first_poll_connects_and_commands_are_forwarded_only_once_live) {
    command_batch batch;
    batch[recipient_kind::simulation].push_back(packet_of(1));
    client->forward_commands(batch); // no connection: discarded
    client->update();
    EXPECT_EQ(client->opened, 1);
    client->forward_commands(batch);
    // Open but not yet live: the batch is discarded, not kept for later, since exactly one write
    // is counted at the end.
    EXPECT_EQ(client->link().writes, 0);
    deliver(hello_with(4242));
    // A recipient with an empty command list counts as nothing to send.
    client->forward_commands(command_batch{{recipient_kind::simulation, {}}});
    EXPECT_EQ(client->link().writes, 0);
    client->forward_commands(batch);
    EXPECT_EQ(client->link().writes, 1);
}

TEST_F(net_client, a_backlog_above_60_releases_a_frame_in_every_pass) {
    connect_live();
    // No clock step reaches a span of 1000 seconds, and the frames are only a sixtieth of a second
    // old, so the size of the backlog alone can release them.
    for (int number = 1; number <= 100; ++number) {
        deliver(frame_numbered(number, 1000.0)); // a ratio no credit reaches
    }
    client->now += second / 60;
    // Twenty passes take the queue from 100 to 80, which is above 60 all the way, so each pass
    // gives the next frame in order.
    for (int pass = 1; pass <= 20; ++pass) {
        EXPECT_EQ(number_of(client->get_next_frame(pass)), pass) << pass;
    }
    EXPECT_EQ(client->queued_frame_count(), 80u);
}

TEST_F(net_client, later_passes_release_nothing_by_credit_and_a_second_old_frame_goes_out) {
    connect_live();
    client->now = second;
    // each frame spans ten local frames, more than the credit of one first pass
    deliver(frame_numbered(1, 10.0));
    deliver(frame_numbered(2, 10.0));
    EXPECT_EQ(client->get_next_frame(1).delta, 0.0);
    client->now += second / 60;
    // Passes after the first add no credit and the frames are still younger than a second, so both
    // stay queued however many passes are made.
    for (int pass = 2; pass < 200; ++pass) {
        ASSERT_EQ(client->get_next_frame(pass).delta, 0.0) << pass;
    }
    EXPECT_EQ(client->queued_frame_count(), 2u);
    // Now the frames have waited a second and a sixtieth, and their age releases the older one
    // even in a later pass.
    client->now += second;
    EXPECT_EQ(number_of(client->get_next_frame(2)), 1.0);
}

TEST_F(net_client, an_empty_queue_gives_the_empty_frame) {
    connect_live();
    // A delta of 0 is the sign for "nothing to play" that the play loop of the next test stops on.
    auto const frame = client->get_next_frame(1);
    EXPECT_EQ(frame.delta, 0.0);
    EXPECT_EQ(frame.sync, 0.0);
    EXPECT_TRUE(frame.commands.empty());
}

TEST_F(net_client, a_reconnected_tcp_client_resumes_without_gap_or_duplicate) {
    network::server_group group(std::make_shared<std::stringstream>());
    // Port 0 lets the system pick a free port, which bound_ports() then reports.
    ASSERT_TRUE(group.add_server("tcp", "127.0.0.1:0"));
    // Hides the fixture's client of the same name: this one uses real sockets.
    auto client = network::backend_registry::find("tcp")->make_client(
        "127.0.0.1:" + std::to_string(group.bound_ports().at(0)));
    std::int64_t now = 0;
    // Each reading moves the clock two seconds on, so play() is not held back by missing credit.
    client->set_clock([&now] { return now += 2 * second; }); // every queued frame is over a second old
    // Network events are handled first and the client is updated after them; the repeated updates
    // also run down the wait before a reconnection.
    auto pump = [&] {
        network::backend_registry::pump_all();
        client->update();
    };
    // Runs on through all calls of push, so every frame gets its own number from 1 to 25.
    auto next = 1;
    auto push = [&](int count) {
        for (int index = 0; index < count; ++index, ++next) {
            command_batch batch;
            batch[recipient_kind::simulation].push_back(packet_of(1, next));
            group.push_frame(1.0 / 60.0, 0.01, 0.0, batch);
        }
    };
    std::vector<double> played;
    auto play = [&] {
        // Works like one local frame: a first pass, then later passes until the empty frame shows
        // that the queue is used up.
        for (auto frame = client->get_next_frame(1); frame.delta != 0.0; frame = client->get_next_frame(2)) {
            played.push_back(number_of(frame));
        }
    };
    push(10);
    pump_until([&] { return client->received_frame_count() >= 10; }, "ten frames caught up", pump);
    play();
    push(5);
    pump_until([&] { return client->received_frame_count() >= 15; }, "five live frames", pump);
    // The client has 15 frames at this point. The next seven are pushed while it is away and must
    // come from the recording, once each.
    client->current_connection()->on_dropped();
    push(7);
    // The count continues over the reconnection: 15 + 7 is 22. Starting again from the first frame
    // would show up as repeated numbers in played.
    pump_until([&] { return client->received_frame_count() >= 22; }, "resumed after the drop", pump);
    push(3);
    pump_until([&] { return client->received_frame_count() >= 25; }, "live again", pump);
    play();
    // 10 + 5 + 7 + 3 frames. Comparing the whole sequence catches a gap, a repeat and a wrong
    // order alike.
    std::vector<double> expected(25);
    for (int index = 0; index < 25; ++index) {
        expected[index] = index + 1;
    }
    EXPECT_EQ(played, expected);
    EXPECT_EQ(logged("net: client accepted"), 2u);
}

} // namespace
