// One displayed frame, top to bottom, and the lockstep exchange that runs the simulation steps.
#include "application/frame_loop.h"

#include <algorithm>
#include <string>

#include "application/frame_host.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/timer.h"
#include "core/utilities.h"
#include "network/client.h"
#include "network/server_group.h"

frame_loop::frame_loop(frame_host &host, int max_catchup_passes)
    : host_(host), max_catchup_passes_(max_catchup_passes) {}

int frame_loop::run() {
    if (host_.window_should_close()) {
        return 0;
    }
    while (host_.has_mode() && run_frame()) {
    }
    return 0;
}

bool frame_loop::run_frame() {
    auto &watch = stopwatch_table()[stopwatch::mainloop_total];
    watch.start = host_.now_ns();

    host_.poll_events();
    host_.poll_head_tracking();
    if (host_.has_mode()) {
        host_.start_gui_frame();
    }

    // A key callback may have left the last mode; then there is nothing to update.
    auto const frame_start_total = timer_simulation_total();
    if (host_.has_mode()) {
        auto const goes_on =
            host_.top_mode_processes_commands() ? exchange(frame_start_total) : update_without_exchange();
        if (!goes_on) {
            return false;
        }
    }

    host_.drain_uploads();
    if (!host_.render_frame()) {
        return false;
    }
    host_.present_frame();
    if (!host_.has_mode()) {
        return false;
    }

    host_.poll_top_mode_devices();
    if (host_.take_screenshot_request()) {
        host_.capture_screenshot();
    }
    host_.pump_network();

    float frame_ms = 0.f;
    watch.finish_at(host_.now_ns(), frame_ms);
    limit_frame_rate(frame_ms);

    return !host_.window_should_close();
}

bool frame_loop::update_without_exchange() {
    discard_pending();
    return host_.update_top_mode();
}

void frame_loop::discard_pending() {
    // A held brake released in the launcher or editor must still leave the held set, or it keeps
    // repeating once driving resumes; delivering it through the exchange keeps peers alike.
    auto const taken = global_command_bus().take_pending();
    for (auto const &[recipient, queue] : taken) {
        for (auto const &packet : queue) {
            auto const *info = find_command(packet.command);
            if (packet.action == command_action::release && info != nullptr && info->flag == 1) {
                kept_releases_[recipient].push_back(packet);
            }
        }
    }
}

command_batch frame_loop::take_local_commands() {
    auto pending = global_command_bus().take_pending();
    if (kept_releases_.empty()) {
        return pending;
    }
    command_batch local = std::move(kept_releases_);
    kept_releases_.clear();
    command_batch_merge(local, pending);
    return local;
}

bool frame_loop::exchange(double frame_start_total) {
    auto passes_left = max_catchup_passes_ - 1;
    auto pass = 0;
    do {
        ++pass;
        if (!exchange_pass(pass, frame_start_total, passes_left)) {
            return false;
        }
        --passes_left;
    } while (passes_left > 0);

    show_catchup_progress(passes_left == 0);
    return true;
}

bool frame_loop::exchange_pass(int pass, double frame_start_total, int &passes_left) {
    auto &bus = global_command_bus();
    auto pending = take_local_commands();
    command_batch deliver;

    auto *server = host_.network_server();
    auto *client = host_.network_client();
    if (server != nullptr) {
        command_batch collected;
        server->collect_commands(collected);
        command_batch_merge(pending, collected);
    }

    auto server_sync = 0.0;
    if (client != nullptr) {
        auto frame = client->get_next_frame(pass);
        timer_set_delta_override(frame.delta);
        server_sync = frame.sync;
        command_batch_merge(deliver, frame.commands);
        // Local commands run only when they come back from the server, on every peer alike.
        client->forward_commands(std::move(pending));
        if (frame.delta == 0.0) {
            passes_left = -1;
        }
    } else {
        command_batch_merge(deliver, pending);
        passes_left = -1;
    }

    bus.push_batch(deliver);
    if (!host_.update_top_mode()) {
        return false;
    }
    // cabs poll only in steps, so a repeat after an empty pass would pile up until the next one
    if (timer_delta() != 0.0) {
        bus.repeat_held();
    }

    auto const sync = sync_value();
    if (server != nullptr) {
        server->push_frame(timer_real_delta(), timer_delta(), sync, deliver);
    }
    if (client != nullptr) {
        if (sync != server_sync) {
            report_sync(sync, server_sync);
        }
        // The camera, sounds and renderer later in this frame see the time of all its passes.
        timer_set_delta_override(timer_simulation_total() - frame_start_total);
    }
    return true;
}

double frame_loop::sync_value() {
    if (timer_delta() == 0.0) {
        return 0.0;
    }
    auto const positions = host_.vehicle_position_sum();
    // One draw per non-zero step, on every peer, networked or not.
    return positions + random_uniform_sim(1.0, 100.0);
}

void frame_loop::report_sync(double own, double server) {
    write_log_str("net: desync! calculated: " + to_string_fixed(own, 6) + ", received: " + to_string_fixed(server, 6),
                  log_types::net);
    global_settings().network_desync = static_cast<float>(server - own);
}

void frame_loop::show_catchup_progress(bool all_passes_used) {
    auto const *client = host_.network_client();
    if (!all_passes_used || client == nullptr) {
        host_.show_progress(0.f, 0.f);
        return;
    }
    auto const received = static_cast<float>(client->received_frame_count());
    auto const queued = static_cast<float>(client->queued_frame_count());
    host_.show_progress(received > 0.f ? (received - queued) * 100.f / received : 0.f, 0.f);
}

void frame_loop::limit_frame_rate(float frame_ms) {
    auto const period = global_settings().fpslimit;
    if (!(period > 0.f)) {
        return;
    }
    auto const remaining_ms = static_cast<double>(period) * 1000.0 - frame_ms;
    if (!(remaining_ms > 0.0)) {
        return;
    }
    // A period of years still gives a target the clock can hold.
    auto const remaining_ns = static_cast<std::int64_t>(std::min(remaining_ms * 1e6, 4e18));
    auto const target = host_.now_ns() + remaining_ns;
    for (auto now = host_.now_ns(); now < target; now = host_.now_ns()) {
        host_.sleep_for_ns(std::min(target - now, max_single_sleep_ns));
    }
}
