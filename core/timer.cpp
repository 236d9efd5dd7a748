// The frame clock, its process-wide instance and the table of frame stopwatches.
#include "core/timer.h"

#include <chrono>
#include <utility>

#include "core/settings.h"
#include "platform/counter.h"

frame_clock::frame_clock() : counter_value_(platform_counter_value), counter_frequency_(platform_counter_frequency) {}

void frame_clock::set_counter_source(counter_function value, counter_function frequency) {
    counter_value_ = std::move(value);
    counter_frequency_ = std::move(frequency);
}

void frame_clock::update(bool paused, double time_speed) {
    auto const counter = counter_value_();
    auto const frequency = counter_frequency_();
    real_delta_ = frequency > 0 ? static_cast<double>(counter - last_counter_) / static_cast<double>(frequency) : 0.0;
    real_total_ += real_delta_;
    if (paused) {
        simulation_delta_ = 0.0;
    } else {
        auto step = real_delta_ * time_speed;
        if (!(step >= 0.0)) {
            step = 0.0; // a negative time acceleration (or a NaN) must not run the world backwards
        }
        simulation_delta_ = step > 1.0 ? 1.0 : step;
        simulation_total_ += delta_override_ != no_override ? delta_override_ : simulation_delta_;
    }
    last_counter_ = counter;
}

void frame_clock::restart(bool paused, double time_speed) {
    update(paused, time_speed);
    real_delta_ = 0.0;
    simulation_delta_ = 0.0;
}

double frame_clock::delta() const {
    return delta_override_ != no_override ? delta_override_ : simulation_delta_;
}

frame_clock &global_frame_clock() {
    static frame_clock clock;
    return clock;
}

void timer_update(bool paused) {
    global_frame_clock().update(paused, global_settings().time_speed);
}

void timer_restart() {
    auto const &settings = global_settings();
    // Peers load for different lengths of time: counting the gap would give each its own time base,
    // and delayed events would fire in different frames.
    global_frame_clock().restart(settings.pause_flags != 0 || settings.networked(), settings.time_speed);
}

double timer_delta() {
    return global_frame_clock().delta();
}

double timer_real_delta() {
    return global_frame_clock().real_delta();
}

double timer_real_total() {
    return global_frame_clock().real_total();
}

double timer_simulation_total() {
    return global_frame_clock().simulation_total();
}

void timer_set_delta_override(double seconds) {
    global_frame_clock().set_delta_override(seconds);
}

std::int64_t interval_timer::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void interval_timer::finish(float &out_ms) {
    finish_at(now(), out_ms);
}

void interval_timer::finish_at(std::int64_t now_ns, float &out_ms) {
    auto const microseconds = (now_ns - start) / 1000;
    out_ms = static_cast<float>(microseconds) / 1000.f;
    average = average * 0.95f + out_ms;
    last = microseconds;
}

std::array<interval_timer, stopwatch::count> &stopwatch_table() {
    static std::array<interval_timer, stopwatch::count> table;
    return table;
}

namespace {
// Built before main like the other frame globals, so that every start is the program's start.
[[maybe_unused]] auto const &stopwatches_at_start = stopwatch_table();
} // namespace

char const *stopwatch_name(std::size_t index) {
    static constexpr char const *names[stopwatch::count] = {
        "gfx_total", "gfx_color", "gfx_shadows", "gfx_reflections", "gfx_swap",      "gfx_gui",
        "sim_total", "sim_dynamics", "sim_events", "sim_ai",        "mainloop_total"};
    return index < stopwatch::count ? names[index] : "";
}
