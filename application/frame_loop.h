// The main loop's displayed frame and the simulation exchange with the command bus and lockstep peers.
#pragma once

#include <cstdint>

#include "core/command_types.h"

class frame_host;

class frame_loop {
public:
    // The exchange runs at most max_catchup_passes - 1 passes in one displayed frame.
    explicit frame_loop(frame_host &host, int max_catchup_passes = 1000);

    // Frames until the window closes, the mode stack empties, an update or the renderer fails.
    // Always 0.
    int run();
    // One displayed frame; false when the loop ends.
    bool run_frame();

    // The longest single sleep of the frame-rate limiter: ten days.
    static constexpr std::int64_t max_single_sleep_ns = 10ll * 24 * 3600 * 1000 * 1000 * 1000;

private:
    // The commands-processing mode's update, inside up to max_catchup_passes - 1 passes;
    // false when the update ended the loop.
    bool exchange(double frame_start_total);
    // One pass; false when the update ended the loop. passes_left is set to -1 on the last pass.
    bool exchange_pass(int pass, double frame_start_total, int &passes_left);
    // The locally posted commands, led by the releases kept back from discarded frames.
    command_batch take_local_commands();
    // A mode that processes no commands is on top: what was posted is dropped, except the
    // releases of held commands, which wait for the next exchange.
    void discard_pending();
    bool update_without_exchange();
    void show_catchup_progress(bool all_passes_used);
    double sync_value();
    void report_sync(double own, double server);
    void limit_frame_rate(float frame_ms);

    frame_host &host_;
    int max_catchup_passes_;
    command_batch kept_releases_;
};
