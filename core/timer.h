// The frame clock that turns real frame time into the simulation step, and the frame stopwatches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// Real and simulation time between updates, measured on a counter that tests can replace.
class frame_clock {
public:
    using counter_function = std::function<std::int64_t()>;

    // Measures on the platform's performance counter.
    frame_clock();

    void set_counter_source(counter_function value, counter_function frequency);

    void update(bool paused, double time_speed);
    // Ends the measurement so far (as update does) and zeroes both deltas, so time spent
    // loading never becomes a simulation step.
    void restart(bool paused, double time_speed);

    // The override when one is in force (also while paused), otherwise the measured step.
    double delta() const;
    double real_delta() const { return real_delta_; }
    double real_total() const { return real_total_; }
    double simulation_total() const { return simulation_total_; }
    // -1 removes the override; any other value, 0 included, is the step imposed from outside.
    void set_delta_override(double seconds) { delta_override_ = seconds; }

    static constexpr double no_override = -1.0;

private:
    counter_function counter_value_;
    counter_function counter_frequency_;
    std::int64_t last_counter_ = 0; // the first step is measured from counter 0
    double real_delta_ = 0.0;
    double simulation_delta_ = 0.0;
    double real_total_ = 0.0;
    double simulation_total_ = 0.0;
    double delta_override_ = no_override;
};

// The clock the timer_* functions act on.
frame_clock &global_frame_clock();

// Once per update of the driving and editor modes; the time acceleration is the settings' time_speed.
void timer_update(bool paused);
// When the driving mode is entered; paused when any of the settings' pause flags is set. In a networked
// run the loading gap never counts as simulation time, so every peer starts from the same total.
void timer_restart();
double timer_delta();
double timer_real_delta();
double timer_real_total();
double timer_simulation_total();
void timer_set_delta_override(double seconds);

// One stopwatch: the caller sets start to now(), finish ends the interval.
struct interval_timer {
    std::int64_t start = now(); // steady-clock nanoseconds
    float average = 666.6666f;  // milliseconds; a running value average * 0.95 + ms, about 20 frames' worth
    std::int64_t last = 0;      // microseconds

    // Steady-clock nanoseconds, the unit of start.
    static std::int64_t now();

    void finish(float &out_ms);
    // finish with the given moment as now.
    void finish_at(std::int64_t now_ns, float &out_ms);
};

namespace stopwatch {
constexpr std::size_t gfx_total = 0;
constexpr std::size_t gfx_color = 1;
constexpr std::size_t gfx_shadows = 2;
constexpr std::size_t gfx_reflections = 3;
constexpr std::size_t gfx_swap = 4;
constexpr std::size_t gfx_gui = 5;
constexpr std::size_t sim_total = 6;
constexpr std::size_t sim_dynamics = 7;
constexpr std::size_t sim_events = 8;
constexpr std::size_t sim_ai = 9;
constexpr std::size_t mainloop_total = 10;
constexpr std::size_t count = 11;
} // namespace stopwatch

// The frame phases timed for the performance panel, indexed by the stopwatch:: constants.
std::array<interval_timer, stopwatch::count> &stopwatch_table();
// The panel's name of a stopwatch ("gfx_total" ... "mainloop_total"); "" out of range.
char const *stopwatch_name(std::size_t index);
