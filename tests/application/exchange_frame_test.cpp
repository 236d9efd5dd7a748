// The displayed frame: its order, how the loop ends, delivery timing, discarded commands and the limiter.
#include "application/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "exchange_fakes.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace exchange_fakes;
using calls = std::vector<std::string>;

// Adds nothing to the base; the fixture's name becomes the name of the test suite.
class exchange_frame_test : public exchange_test {};

TEST_F(exchange_frame_test, frame_runs_its_steps_in_order_and_takes_a_requested_screenshot_once) {
    host.screenshot_pending = true;
    frame_loop loop(host);

    EXPECT_TRUE(loop.run_frame());
    // The whole list is compared, so an extra, missing or swapped step fails. The screenshot comes
    // after present, and the network is pumped last.
    EXPECT_EQ(host.calls, (calls{"events", "headtrack", "gui", "update", "progress", "uploads", "render", "present",
                                 "devices", "screenshot", "pump"}));
    EXPECT_EQ(host.shown_progress.back(), std::make_pair(0.f, 0.f));

    // The host keeps appending to calls, so the first frame's entries must go before the second
    // frame is counted.
    host.calls.clear();
    EXPECT_TRUE(loop.run_frame());
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "screenshot"), 0);
}

// Each row arranges one reason to stop and lists the exact calls made until run returns. A row
// whose loop failed to stop would show the steps of further frames in the list.
TEST_F(exchange_frame_test, loop_ends_where_the_frame_says) {
    struct ending {
        char const *name;
        std::function<void(fake_host &)> arrange;
        calls expected;
    };
    calls const head{"events", "headtrack", "gui", "update"};
    // Works on a copy of head, which the rows for a failing update use unchanged.
    auto with = [&head](calls tail) {
        calls all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // The first two rows expect no calls at all: a closed window or a missing mode is noticed
    // before events are polled.
    std::vector<ending> const endings{
        {"window closed before the first frame", [](fake_host &h) { h.close = true; }, {}},
        {"no mode at all", [](fake_host &h) { h.mode_present = false; }, {}},
        {"update fails", [](fake_host &h) { h.on_update = [] { return false; }; }, head},
        {"update fails in a mode without commands",
         [](fake_host &h) {
             h.command_mode = false;
             h.on_update = [] { return false; };
         },
         head},
        {"render fails", [](fake_host &h) { h.render_succeeds = false; }, with({"progress", "uploads", "render"})},
        {"update leaves the last mode",
         [](fake_host &h) {
             // The mode disappears after a successful update, so the frame is still rendered and
             // presented, but the devices and the network pump are skipped.
             h.on_update = [&h] {
                 h.mode_present = false;
                 return true;
             };
         },
         with({"progress", "uploads", "render", "present"})},
        {"window closed during the frame",
         [](fake_host &h) {
             // Unlike the loss of the last mode, a close request in mid-frame lets the frame run
             // to its end, devices and pump included. The loop then starts no other frame.
             h.on_update = [&h] {
                 h.close = true;
                 return true;
             };
         },
         with({"progress", "uploads", "render", "present", "devices", "pump"})},
    };
    for (auto const &ending : endings) {
        SCOPED_TRACE(ending.name);
        // A new host per row keeps the close flag, the mode and the recorded calls of one ending
        // out of the next.
        fake_host fresh;
        ending.arrange(fresh);
        frame_loop loop(fresh);
        // The result is 0 for failed updates and renders as well as for a normal close.
        EXPECT_EQ(loop.run(), 0);
        EXPECT_EQ(fresh.calls, ending.expected);
    }
}

TEST_F(exchange_frame_test, without_network_one_pass_per_frame_delivers_next_frame) {
    host.on_update = [this] {
        if (host.update_count() == 1) {
            // Posted after this update has drained the simulation's queue. The first frame must
            // therefore show nothing, and the second exactly one press.
            post(pause_toggle, command_action::press);
        }
        return true;
    };
    frame_loop loop(host);

    loop.run_frame();
    EXPECT_EQ(host.update_count(), 1);
    EXPECT_TRUE(host.simulation_commands.empty());

    loop.run_frame();
    EXPECT_EQ(host.update_count(), 2);
    EXPECT_EQ(host.simulation_commands, (received{{pause_toggle, command_action::press}}));
}

TEST_F(exchange_frame_test, mode_without_commands_discards_them_but_keeps_releases_of_held_commands) {
    // Declared before the cab that is bound to it, so it is destroyed after the cab.
    TDynamicObject vehicle;
    vehicle.Name = "zq41-424";
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(&vehicle);
    simulation::player_cab = cab.get();
    auto const cab_recipient = recipient_kind::vehicle | cab->NetworkId();
    frame_loop loop(host);

    post(train_brake_increase, command_action::press);
    // One frame delivers the press and, since its step is not zero, one repeat for the held brake.
    loop.run_frame();
    EXPECT_EQ(drain(cab_recipient), (received{{train_brake_increase, command_action::press},
                                              {train_brake_increase, command_action::repeat}}));

    // The editor or launcher is on top: the brake is released there and pressed again, the
    // simulation gets a pause.
    host.command_mode = false;
    // Of the three commands posted while the mode takes none, only this release may survive.
    // Losing it would leave the brake held once the driving mode is back.
    post(train_brake_increase, command_action::release);
    post(pause_toggle, command_action::press);
    loop.run_frame();
    post(train_brake_increase, command_action::press);
    loop.run_frame();
    // The release is kept back, not delivered, as long as this mode is on top. The updates
    // themselves go on: one before the switch and two after it make 3.
    EXPECT_TRUE(drain(cab_recipient).empty());
    EXPECT_EQ(host.update_count(), 3);

    host.command_mode = true;
    // The second frame gives a wrongly kept pause or press time to show, because a command can
    // become visible one frame late and a held brake would add repeats.
    loop.run_frame();
    loop.run_frame();
    EXPECT_EQ(drain(cab_recipient), (received{{train_brake_increase, command_action::release}}));
    EXPECT_TRUE(host.simulation_commands.empty());
}

TEST_F(exchange_frame_test, frame_time_and_rate_limit) {
    struct limit_case {
        char const *name;
        float period_s;
        std::int64_t frame_ns;
        bool wakes_early;
        double expected_sleep_ms; // the sum of the sleeps
    };
    // A period of 1/30 s is 33.333 ms, so 10 ms of work leaves 23.333 ms to sleep. With 40 ms of
    // work the period is already over and no sleep is expected.
    std::vector<limit_case> const cases{
        {"no limit", 0.f, 10 * ms, false, 0.0},
        {"30 per second, 10 ms frame", 1.f / 30.f, 10 * ms, false, 23.333},
        {"frame longer than the period", 1.f / 30.f, 40 * ms, false, 0.0},
    };
    for (auto const &limit : cases) {
        SCOPED_TRACE(limit.name);
        fake_host fresh;
        // The setting holds the length of a frame in seconds, not a rate; 0 turns the limiter off.
        global_settings().fpslimit = limit.period_s;
        fresh.on_update = [&fresh, &limit] {
            // Plays the part of the frame's work, since nothing else but a sleep moves this clock.
            fresh.clock_ns += limit.frame_ns;
            return true;
        };
        frame_loop loop(fresh);
        auto const start = fresh.clock_ns;
        // Copied before the frame because the stopwatch table is global and carries its average
        // over from earlier rows and tests.
        auto const average_before = stopwatch_table()[stopwatch::mainloop_total].average;

        loop.run_frame();
        auto const &watch = stopwatch_table()[stopwatch::mainloop_total];
        // The last time is in microseconds and leaves out the limiter's sleep: the 10 ms row
        // expects 10,000 although the frame takes 33.333 ms in total. The average is in
        // milliseconds and keeps 95 % of its old value plus the new time, so 100 would become 105.
        EXPECT_EQ(watch.last, limit.frame_ns / 1000);
        EXPECT_FLOAT_EQ(watch.average, average_before * 0.95f + static_cast<float>(limit.frame_ns) / 1e6f);
        auto const slept = std::accumulate(fresh.sleeps.begin(), fresh.sleeps.end(), std::int64_t{0});
        EXPECT_NEAR(static_cast<double>(slept) / 1e6, limit.expected_sleep_ms, 0.01);
        EXPECT_EQ(fresh.clock_ns - start, limit.frame_ns + slept);
    }
}

TEST_F(exchange_frame_test, limiter_sleeps_again_after_an_early_wake_up) {
    global_settings().fpslimit = 1.f / 30.f;
    host.wakes_early = true;
    host.on_update = [this] {
        host.clock_ns += 10 * ms;
        return true;
    };
    frame_loop loop(host);
    auto const start = host.clock_ns;

    loop.run_frame();
    // After 10 ms of work 23.333 ms remain, but the first sleep ends after about 11.667 ms. The
    // limiter has to read the clock again and sleep for the rest until the full period has passed.
    EXPECT_GT(host.sleeps.size(), 1u);
    EXPECT_NEAR(static_cast<double>(host.clock_ns - start) / 1e6, 33.333, 0.01);
}

TEST_F(exchange_frame_test, limiter_caps_a_single_sleep_at_ten_days) {
    global_settings().fpslimit = 1e6f; // one frame in about 11.6 days
    frame_loop loop(host);

    loop.run_frame();
    std::int64_t const ten_days = 10ll * 24 * 3600 * 1000 * ms;
    // An assertion that stops the test, because the next lines index both sleeps. No work time is
    // added here, so the two must add up to the whole period of 1,000,000 s: 864,000 s first, then
    // 136,000 s.
    ASSERT_EQ(host.sleeps.size(), 2u);
    EXPECT_EQ(host.sleeps[0], ten_days);
    EXPECT_EQ(host.sleeps[0] + host.sleeps[1], 1'000'000'000 * ms);
}

} // namespace
