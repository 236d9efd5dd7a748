// Test doubles for the frame loop: a scripted host with its mode, renderer, clocks and lockstep peers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "application/frame_host.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "core/timer.h"
#include "network/client.h"
#include "network/server_group.h"
#include "platform/counter.h"

namespace exchange_fakes {

constexpr command_id train_brake_increase = 23; // held while pressed
constexpr command_id pause_toggle = 331;
constexpr command_id quit_simulation = 346;

constexpr std::int64_t ms = 1000 * 1000; // host clock units per millisecond

using received = std::vector<std::pair<command_id, int>>;

// Everything delivered to a recipient so far, emptying its queue.
inline received drain(command_recipient recipient) {
    received out;
    command_packet packet;
    // A poll that returns false ends the loop, so a second drain of the same recipient shows just
    // what arrived in between. Tests rely on this to check one stretch of frames at a time.
    while (global_command_bus().poll(packet, recipient)) {
        out.emplace_back(packet.command, packet.action);
    }
    return out;
}

// Goes through the global bus, as local input does. batch_of below leaves the bus alone and builds
// what a network peer would hand over.
inline void post(command_id command, int action) {
    glm::vec3 location{0.f, 0.f, 1.f};
    global_command_bus().post(command, 0.0, 0.0, action, 0, location);
}

inline command_batch batch_of(command_recipient recipient, command_id command, int action = command_action::press) {
    command_batch batch;
    command_packet packet;
    packet.command = command;
    packet.action = action;
    batch[recipient].push_back(packet);
    return batch;
}

// Reads a batch without emptying it, unlike drain. The lookup uses find because operator[] would
// need a mutable map and would add an entry; an unknown recipient gives an empty list.
inline received commands_in(command_batch const &batch, command_recipient recipient) {
    received out;
    auto const found = batch.find(recipient);
    if (found != batch.end()) {
        for (auto const &packet : found->second) {
            out.emplace_back(packet.command, packet.action);
        }
    }
    return out;
}

// A server link scripted by the test: queue adds frames at the back and get_next_frame takes them
// from the front in the same order. received_count only grows while the queue shrinks, so after
// queueing three frames and taking one the counts read 3 and 2.
class fake_client : public network::client {
public:
    void queue(double delta, double sync = 0.0, command_batch commands = {}) {
        // The brace list follows the field order of received_frame, with the commands first, which
        // differs from the parameter order of queue.
        frames.push_back({std::move(commands), delta, sync});
        ++received_count;
    }

    network::received_frame get_next_frame(int pass) override {
        // Recorded before the check for an empty queue, so passes counts the requests made,
        // including those that got a default frame.
        passes.push_back(pass);
        if (frames.empty()) {
            return {};
        }
        // The frame is moved out before pop_front, which destroys the front element.
        auto frame = std::move(frames.front());
        frames.pop_front();
        return frame;
    }
    void forward_commands(command_batch commands) override { forwarded.push_back(std::move(commands)); }
    std::size_t received_frame_count() const override { return received_count; }
    std::size_t queued_frame_count() const override { return frames.size(); }
    void update() override {}

    std::deque<network::received_frame> frames;
    std::size_t received_count = 0;
    std::vector<int> passes;
    std::vector<command_batch> forwarded;

protected:
    void open_connection() override {}
};

struct pushed_frame {
    double real_delta;
    double delta;
    double sync;
    command_batch commands;
};

// Stands in for the server's peers in both directions: commands the test puts into from_clients
// come out through collect_commands, and frames the loop sends out are kept in pushed.
class fake_server : public network::server_group {
public:
    fake_server() : network::server_group(nullptr) {}
    void collect_commands(command_batch &out) override {
        command_batch_merge(out, from_clients);
        // Without the clear, the next collection would hand over the same client commands again.
        from_clients.clear();
    }
    void push_frame(double real_delta, double delta, double sync, command_batch const &commands) override {
        pushed.push_back({real_delta, delta, sync, commands});
    }

    command_batch from_clients;
    std::vector<pushed_frame> pushed;
};

// The mode's update advances the performance counter by 20 ms and runs the frame clock, as the
// driving mode does; it records the step it saw and what reached the simulation's queue.
class fake_host : public frame_host {
public:
    void poll_events() override {
        calls.push_back("events");
        // A loop that fails to end still stops.
        if (++frames_started > 20) {
            close = true;
        }
    }
    // Queries like this one leave no entry in calls, so tests can compare that list with the exact
    // sequence of actions. Sleeps are kept apart in their own list.
    bool window_should_close() override { return close; }
    void poll_head_tracking() override { calls.push_back("headtrack"); }

    bool has_mode() override { return mode_present; }
    bool top_mode_processes_commands() override { return command_mode; }
    bool update_top_mode() override {
        calls.push_back("update");
        // The counter moves before timer_update reads it, so the step belongs to this update. At
        // the 1000 counts per second set in SetUp, 20 counts make 0.02 s.
        counter_ms += 20;
        timer_update(paused);
        deltas.push_back(timer_delta());
        // The queue is drained before on_update runs. A command posted from on_update therefore
        // shows up in simulation_commands at a later update, never in the one that posted it.
        auto const got = drain(recipient_kind::simulation);
        simulation_commands.insert(simulation_commands.end(), got.begin(), got.end());
        return on_update ? on_update() : true;
    }
    void poll_top_mode_devices() override { calls.push_back("devices"); }
    void start_gui_frame() override { calls.push_back("gui"); }
    void show_progress(float progress, float subtask) override {
        calls.push_back("progress");
        shown_progress.emplace_back(progress, subtask);
    }

    void drain_uploads() override { calls.push_back("uploads"); }
    bool render_frame() override {
        calls.push_back("render");
        return render_succeeds;
    }
    void present_frame() override { calls.push_back("present"); }

    // The exchange returns the flag and clears it in one step, so one request yields one
    // screenshot.
    bool take_screenshot_request() override { return std::exchange(screenshot_pending, false); }
    void capture_screenshot() override { calls.push_back("screenshot"); }

    network::server_group *network_server() override { return server; }
    network::client *network_client() override { return client; }
    void pump_network() override { calls.push_back("pump"); }

    double vehicle_position_sum() override { return vehicle_sum; }

    std::int64_t now_ns() override { return clock_ns; }
    void sleep_for_ns(std::int64_t duration) override {
        sleeps.push_back(duration);
        // The fake clock moves only by what was slept, while sleeps keeps the requested duration.
        // Halving rounds up, so 5 ns advance the clock by 3 and 1 ns by 1; rounding down would
        // turn a 1 ns sleep into no progress and a waiting loop would never finish.
        clock_ns += wakes_early ? (duration + 1) / 2 : duration;
    }

    int update_count() const {
        return static_cast<int>(deltas.size());
    }

    bool close = false;
    bool mode_present = true;
    bool command_mode = true;
    bool paused = false;
    bool render_succeeds = true;
    bool screenshot_pending = false;
    std::function<bool()> on_update; // after the recording; its result is update's
    // Neither peer is owned by the host. Both null means a run without network.
    fake_server *server = nullptr;
    fake_client *client = nullptr;
    double vehicle_sum = 0.0;
    // Separate from counter_ms: sleeps and the tests' on_update move this clock, while
    // update_top_mode moves the counter behind the simulation step.
    std::int64_t clock_ns = 1'000'000 * ms;
    bool wakes_early = false; // every sleep ends halfway
    int frames_started = 0;
    std::int64_t counter_ms = 0;

    std::vector<std::string> calls;
    std::vector<double> deltas; // timer_delta() seen by each update
    received simulation_commands;
    std::vector<std::pair<float, float>> shown_progress;
    std::vector<std::int64_t> sleeps;
};

// Fresh settings, the frame clock on the host's counter, no log files.
class exchange_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0;
        global_frame_clock() = frame_clock{};
        // The lambda captures the fixture, so the clock depends on this object until TearDown puts
        // the platform counter back. It reads the member host; another fake_host made inside a
        // test does not drive the frame clock.
        global_frame_clock().set_counter_source([this] { return host.counter_ms; }, [] { return std::int64_t{1000}; });
        timer_set_delta_override(frame_clock::no_override);
        // The bus is global, so commands left pending by an earlier test are taken and dropped
        // here.
        global_command_bus().take_pending();
    }
    void TearDown() override {
        // The tests point this at a cab they own, so it must not outlive them.
        simulation::player_cab = nullptr;
        global_frame_clock().set_counter_source(platform_counter_value, platform_counter_frequency);
        timer_set_delta_override(frame_clock::no_override);
        global_settings() = sim_settings{};
    }

    fake_host host;
};

} // namespace exchange_fakes
