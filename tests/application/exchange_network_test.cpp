// The lockstep exchange: client catch-up and delta override, sync values, desync reports, server frames.
#include "application/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/logs.h"
#include "core/random.h"
#include "exchange_fakes.h"
#include "network/coordinator.h"

namespace {

using namespace exchange_fakes;

constexpr auto sim = recipient_kind::simulation;

// Neither fake takes part until a test stores its address in host.client or host.server, so the
// same fixture also covers frames that run with no network at all.
class exchange_network_test : public exchange_test {
protected:
    // The next simulation draw, leaving the engine as it was.
    static double next_draw() {
        // The whole engine is copied and put back after the draw, so the frame under test makes
        // this same draw again and its sync value can be predicted exactly. Another draw between
        // this call and the frame would make the prediction stale.
        auto const saved = global_settings().simulation_random_engine;
        auto const draw = random_uniform_sim(1.0, 100.0);
        global_settings().simulation_random_engine = saved;
        return draw;
    }
    // The newest program-log line; write_log(marker) before a frame shows whether it logged.
    static std::string last_log_line() {
        auto const lines = log_recent_lines();
        return lines.empty() ? std::string{} : lines.back();
    }
    static constexpr char const *marker = "-- frame --";

    fake_client client;
    fake_server server;
};

TEST_F(exchange_network_test, client_plays_every_queued_frame_with_its_own_delta_in_one_frame) {
    host.client = &client;
    auto total = 0.0;
    for (int frame = 1; frame <= 50; ++frame) {
        client.queue(frame / 1024.0); // exact in binary, so the sum is too
        total += frame / 1024.0;
    }
    frame_loop loop(host);

    EXPECT_TRUE(loop.run_frame());
    // Fifty queued frames need fifty passes, and one more finds the queue empty and ends the
    // catch-up. iota fills in 1 to 51, so the pass numbers must start at 1 and rise without a gap.
    std::vector<int> passes(51);
    std::iota(passes.begin(), passes.end(), 1);
    EXPECT_EQ(client.passes, passes);
    ASSERT_EQ(host.deltas.size(), 51u);
    for (int pass = 0; pass < 50; ++pass) {
        EXPECT_EQ(host.deltas[pass], (pass + 1) / 1024.0) << "pass " << pass + 1;
    }
    EXPECT_EQ(host.deltas[50], 0.0);
    // What the camera, sounds and renderer see for the rest of the frame.
    EXPECT_EQ(timer_delta(), total);
    // The queue was drained within the frame, so the last progress shown is the zero pair and not
    // a percentage.
    EXPECT_EQ(host.shown_progress.back(), std::make_pair(0.f, 0.f));
    // Rendering belongs to the frame and not to the pass: 51 passes still give one render call.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "render"), 1);
}

TEST_F(exchange_network_test, client_with_nothing_to_play_runs_one_still_pass_without_a_desync) {
    host.client = &client;
    auto const engine_before = global_settings().simulation_random_engine;
    frame_loop loop(host);

    write_log(marker);
    loop.run_frame();
    EXPECT_EQ(client.passes, (std::vector<int>{1}));
    EXPECT_EQ(host.deltas, (std::vector<double>{0.0}));
    // The marker is still the newest line, so the frame logged nothing after it.
    EXPECT_EQ(last_log_line(), marker);
    EXPECT_EQ(global_settings().network_desync, 0.f);
    // A zero step must not touch the simulation engine. One extra draw here would shift every
    // later draw from it, and with them the sync values compared between the two sides.
    EXPECT_EQ(global_settings().simulation_random_engine, engine_before);
    EXPECT_EQ(timer_delta(), 0.0);
}

TEST_F(exchange_network_test, client_delivers_the_servers_commands_and_forwards_its_own) {
    host.client = &client;
    client.queue(0.25, 0.0, batch_of(sim, quit_simulation));
    post(pause_toggle, command_action::press);
    frame_loop loop(host);

    loop.run_frame();
    // The locally posted pause_toggle does not reach the simulation in this frame. It turns up
    // only in client.forwarded below, while the command that came with the server's frame is
    // carried out.
    EXPECT_EQ(host.simulation_commands, (received{{quit_simulation, command_action::press}}));
    ASSERT_EQ(client.forwarded.size(), 2u); // the frame's pass and the empty one after it
    EXPECT_EQ(commands_in(client.forwarded[0], sim), (received{{pause_toggle, command_action::press}}));
    EXPECT_TRUE(commands_in(client.forwarded[1], sim).empty());
}

TEST_F(exchange_network_test, desync_is_logged_as_network_message_and_recorded) {
    host.client = &client;
    frame_loop loop(host);

    struct desync_case {
        unsigned logs_filter;
        std::string last_line;
    };
    // Filtering the network category hides the line: it carries exactly that type.
    std::vector<desync_case> const cases{
        {0u, "net: desync! calculated: 1.500000, received: 2.000000"},
        {log_types::net, marker},
    };
    for (auto const &[filter, last_line] : cases) {
        SCOPED_TRACE(filter);
        // The filter is cleared first so that the marker gets written whatever the previous row
        // left set, and the row's own filter then applies to the frame alone.
        global_settings().logs_filter = 0;
        write_log(marker);
        global_settings().logs_filter = filter;
        // Reset for each row, so the 0.5 expected below has to come from this frame and not from
        // the row before.
        global_settings().network_desync = 0.f;
        // The calculated value is the vehicle sum plus one draw, so taking the coming draw off 1.5
        // makes it exactly the 1.5 in the message. The queued frame says 2.0, which leaves a
        // difference of 0.5. It is worked out again for each row because every frame uses up a
        // draw.
        host.vehicle_sum = 1.5 - next_draw();
        client.queue(0.25, 2.0);

        loop.run_frame();
        EXPECT_EQ(last_log_line(), last_line);
        // The value is recorded in both rows, so hiding the log line does not hide the desync
        // itself.
        EXPECT_EQ(global_settings().network_desync, 0.5f);
    }
}

TEST_F(exchange_network_test, server_gets_one_frame_per_pass_with_deltas_sync_and_the_passes_commands) {
    host.server = &server;
    global_settings().time_speed = 0.5;
    host.vehicle_sum = 6.0;
    server.from_clients = batch_of(sim, quit_simulation);
    post(pause_toggle, command_action::press);
    // Taken before the frame runs, since the frame advances the engine past this draw.
    auto const draw = next_draw();
    frame_loop loop(host);

    loop.run_frame();
    // Local commands come first and the clients' commands after them. The same ordered batch is
    // pushed and executed, so clients replay what the server ran.
    received const both{{pause_toggle, command_action::press}, {quit_simulation, command_action::press}};
    ASSERT_EQ(server.pushed.size(), 1u);
    EXPECT_EQ(server.pushed[0].real_delta, 0.02);
    // The real step of 0.02 s is scaled by time_speed: 0.02 * 0.5 = 0.01.
    EXPECT_EQ(server.pushed[0].delta, 0.01);
    EXPECT_EQ(server.pushed[0].sync, 6.0 + draw);
    EXPECT_EQ(commands_in(server.pushed[0].commands, sim), both);
    EXPECT_EQ(host.simulation_commands, both);

    // Paused: a still step is pushed too, with sync 0 and no commands.
    host.paused = true;
    loop.run_frame();
    ASSERT_EQ(server.pushed.size(), 2u);
    EXPECT_EQ(server.pushed[1].delta, 0.0);
    EXPECT_EQ(server.pushed[1].sync, 0.0);
    EXPECT_TRUE(commands_in(server.pushed[1].commands, sim).empty());
    EXPECT_EQ(host.update_count(), 2);
}

TEST_F(exchange_network_test, failed_update_during_catch_up_ends_the_loop_unrendered) {
    host.client = &client;
    for (int frame = 0; frame < 10; ++frame) {
        client.queue(0.01);
    }
    // True for update counts 1 and 2 and false at 3, so the third of the ten queued frames breaks
    // off the catch-up.
    host.on_update = [this] { return host.update_count() < 3; };
    frame_loop loop(host);

    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(client.passes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "render"), 0);
}

TEST_F(exchange_network_test, catch_up_progress_shows_only_when_every_pass_was_used) {
    host.client = &client;
    for (int frame = 0; frame < 1500; ++frame) {
        client.queue(1.0 / 1024.0);
    }
    frame_loop loop(host);

    loop.run_frame();
    // One frame plays at most 999 passes, so 1500 - 999 = 501 frames wait for the next one.
    EXPECT_EQ(client.passes.size(), 999u);
    EXPECT_EQ(client.queued_frame_count(), 501u);
    ASSERT_FALSE(host.shown_progress.empty());
    EXPECT_FLOAT_EQ(host.shown_progress.back().first, 66.6f); // 999 of 1500 played
    EXPECT_EQ(host.shown_progress.back().second, 0.f);

    // Cleared so that the count below covers the second frame alone: 501 frames left plus the
    // empty pass make 502.
    client.passes.clear();
    loop.run_frame();
    EXPECT_EQ(client.passes.size(), 502u); // the rest and the empty frame that ends them
    EXPECT_EQ(host.shown_progress.back(), std::make_pair(0.f, 0.f));
}

TEST_F(exchange_network_test, sync_value_draws_once_per_non_zero_step_even_without_network) {
    frame_loop loop(host);
    for (bool const paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        host.paused = paused;
        // The expected engine is copied afresh for each row, because the running row leaves the
        // real one a step further on. discard(1) stands for one draw and relies on
        // random_uniform_sim using a single engine output.
        auto expected = global_settings().simulation_random_engine;
        if (!paused) {
            expected.discard(1);
        }
        loop.run_frame();
        EXPECT_EQ(global_settings().simulation_random_engine, expected);
    }
}

TEST(exchange_coordinator, unknown_backends_are_reported_and_create_nothing) {
    global_settings().debuglog = 0;
    network::coordinator coordinator;
    EXPECT_FALSE(coordinator.create_client("carrier-pigeon", "127.0.0.1:5555"));
    // Pumping must also work when neither side was created.
    coordinator.pump();

    EXPECT_EQ(coordinator.client_side(), nullptr);
    auto const lines = log_recent_lines();
    // The whole list of recent lines is searched, so the message need not be the newest one. It is
    // expected there even with debuglog at 0.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "net: unknown backend: carrier-pigeon"), lines.end());
}

} // namespace
