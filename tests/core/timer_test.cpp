// The frame clock on a fake counter, and the stopwatches.
#include "core/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/counter.h"

namespace {

// Drives the frame clock with a hand-moved counter and checks the measured step, the scaled and
// clamped step and the running totals against exact numbers. One tick stands for one nanosecond,
// so expected seconds follow directly from the milliseconds added. The first tests own a private
// clock, while the later ones share the global clock and global settings and therefore set up the
// state they need before measuring. Interval timers get explicit start and end times, and the
// platform counter is checked for order and frequency.
constexpr std::int64_t ticks_per_second = 1'000'000'000;

std::int64_t milliseconds(double ms) {
    return static_cast<std::int64_t>(ms * 1'000'000);
}

// A frame clock whose counter moves only when the test says so.
struct fake_clock {
    fake_clock() {
        // The source lambda holds this, so the fixture must stay at one address while its clock is
        // in use.
        clock.set_counter_source([this] { return counter; }, [] { return ticks_per_second; });
    }
    void frame(double ms, bool paused, double time_speed) {
        // The counter has to move before the update, which measures the time since the previous
        // reading.
        counter += milliseconds(ms);
        clock.update(paused, time_speed);
    }
    std::int64_t counter = 0;
    frame_clock clock;
};

TEST(frame_clock, OneFrameTable) {
    constexpr double none = frame_clock::no_override;
    struct frame_case {
        char const *name;
        double time_speed;
        double frame_ms;
        bool paused;
        double override_value;
        double delta;
        double simulation_advance;
    };
    // Without an override, delta is the frame time in seconds times time_speed, held between 0 and
    // 1: 50 ms at speed 10 gives 0.5, 30 ms at speed 40 gives 1.2 and is cut to 1. An override
    // replaces that value even when paused, but a paused clock still adds nothing to the
    // simulation total.
    frame_case const cases[] = {
        {"2.5 s hitch", 1, 2500, false, none, 1.0, 1.0},
        {"timespeed 10, 50 ms", 10, 50, false, none, 0.5, 0.5},
        {"timespeed 40, 30 ms is clamped", 40, 30, false, none, 1.0, 1.0},
        {"paused", 1, 50, true, none, 0.0, 0.0},
        {"paused with override", 1, 50, true, 0.02, 0.02, 0.0},
        {"override wins over the measured step", 1, 50, false, 0.25, 0.25, 0.25},
        {"override 0 is in force", 1, 50, false, 0.0, 0.0, 0.0},
        {"negative timespeed", -2, 50, false, none, 0.0, 0.0},
    };
    for (auto const &row : cases) {
        SCOPED_TRACE(row.name);
        fake_clock fake;
        fake.frame(1000, false, 1); // leave the first step behind
        // Both totals are sampled after the warm-up frame, so its full second stays out of the
        // differences checked below.
        auto const real_before = fake.clock.real_total();
        auto const simulation_before = fake.clock.simulation_total();
        fake.clock.set_delta_override(row.override_value);

        fake.frame(row.frame_ms, row.paused, row.time_speed);

        EXPECT_DOUBLE_EQ(fake.clock.delta(), row.delta);
        // The real step ignores speed, pause, override and clamp: the 2.5 s hitch still reads 2.5
        // here.
        EXPECT_DOUBLE_EQ(fake.clock.real_delta(), row.frame_ms / 1000);
        EXPECT_NEAR(fake.clock.real_total() - real_before, row.frame_ms / 1000, 1e-12);
        EXPECT_NEAR(fake.clock.simulation_total() - simulation_before, row.simulation_advance, 1e-12);
    }
}

TEST(frame_clock, FirstStepIsMeasuredFromCounterZeroAndClamped) {
    fake_clock fake;
    // No update has run yet, so the step is taken from zero: 5 s measured, 1 s after the clamp.
    fake.counter = 5 * ticks_per_second;
    fake.clock.update(false, 1);
    EXPECT_DOUBLE_EQ(fake.clock.real_delta(), 5.0);
    EXPECT_DOUBLE_EQ(fake.clock.delta(), 1.0);
}

TEST(frame_clock, RemovingTheOverrideRestoresTheMeasuredStep) {
    fake_clock fake;
    fake.clock.set_delta_override(0.5);
    fake.frame(100, false, 1);
    EXPECT_DOUBLE_EQ(fake.clock.delta(), 0.5);
    // The measured step is kept beneath the override, so 0.1 shows again without another update.
    fake.clock.set_delta_override(frame_clock::no_override);
    EXPECT_DOUBLE_EQ(fake.clock.delta(), 0.1);
}

TEST(frame_clock, RestartAccountsTheGapThenZeroesBothDeltas) {
    fake_clock fake;
    fake.frame(100, false, 1);
    fake.counter += 3 * ticks_per_second; // loading a scenario
    // The 3 s gap is counted like a normal step before the deltas are cleared, which is why the
    // real total reaches 0.1 + 3.
    fake.clock.restart(false, 1);
    EXPECT_DOUBLE_EQ(fake.clock.real_total(), 3.1);
    EXPECT_DOUBLE_EQ(fake.clock.simulation_total(), 0.1 + 1.0); // the gap counts at most 1 s
    EXPECT_EQ(fake.clock.delta(), 0.0);
    EXPECT_EQ(fake.clock.real_delta(), 0.0);

    fake.frame(20, false, 1);
    EXPECT_DOUBLE_EQ(fake.clock.real_delta(), 0.02); // measured from the restart
}

// The free functions read time_speed and pause_flags from the settings.
TEST(frame_clock, GlobalFunctionsFollowTheSettings) {
    std::int64_t counter = 0;
    // The global clock outlives this test but now refers to a local variable, so the platform
    // source has to be put back before the test returns.
    global_frame_clock().set_counter_source([&] { return counter; }, [] { return ticks_per_second; });
    global_settings() = sim_settings{};
    timer_set_delta_override(frame_clock::no_override);
    // This update runs before the totals are sampled, so whatever the change of source adds stays
    // out of the differences.
    timer_update(false);
    auto const simulation_before = timer_simulation_total();
    auto const real_before = timer_real_total();

    global_settings().pause_flags = 1;
    counter += milliseconds(500);
    timer_restart();
    EXPECT_DOUBLE_EQ(timer_simulation_total(), simulation_before); // paused: only real time counts
    EXPECT_NEAR(timer_real_total() - real_before, 0.5, 1e-9);
    EXPECT_EQ(timer_delta(), 0.0);
    EXPECT_EQ(timer_real_delta(), 0.0);

    global_settings().pause_flags = 0;
    global_settings().time_speed = 10;
    // 50 ms at speed 10 gives a step of 0.5 s, and the 500 ms spent paused must not appear in it.
    counter += milliseconds(50);
    timer_update(false);
    EXPECT_DOUBLE_EQ(timer_delta(), 0.5);
    EXPECT_NEAR(timer_simulation_total() - simulation_before, 0.5, 1e-9);
    timer_set_delta_override(0.0);
    EXPECT_EQ(timer_delta(), 0.0);

    timer_set_delta_override(frame_clock::no_override);
    global_frame_clock().set_counter_source(platform_counter_value, platform_counter_frequency);
}

// Networked peers that loaded for different times share one time base once they play the same steps.
TEST(frame_clock, NetworkedPeersStartFromTheSameTotal) {
    std::int64_t counter = 0;
    auto const totals_after_start = [&](double loading_ms, bool networked) {
        // A fresh clock drops the totals and the last step override left by the previous run, so
        // the loading time is measured from zero.
        global_frame_clock() = frame_clock{};
        global_frame_clock().set_counter_source([&] { return counter; }, [] { return ticks_per_second; });
        global_settings() = sim_settings{};
        if (networked) {
            global_settings().network_client = std::pair<std::string, std::string>{"tcp", "127.0.0.1:7424"};
        }
        counter = milliseconds(loading_ms);
        timer_restart();
        auto const real = timer_real_total();
        // The steps sum to 0.09 and, as overrides, win over the 16 ms the counter moves each
        // round.
        for (auto const step : {0.02, 0.05, 0.02}) {
            timer_set_delta_override(step);
            counter += milliseconds(16);
            timer_update(false);
        }
        return std::pair{timer_simulation_total(), real};
    };

    auto const [quick, quick_real] = totals_after_start(300, true);
    auto const [slow, slow_real] = totals_after_start(900, true);
    EXPECT_DOUBLE_EQ(quick, 0.09);
    EXPECT_DOUBLE_EQ(slow, quick);
    EXPECT_NEAR(slow_real - quick_real, 0.6, 1e-9); // real time still counts the load

    // The same 300 ms load now enters the simulation total: 0.3 + 0.09 = 0.39.
    auto const [alone, alone_real] = totals_after_start(300, false);
    EXPECT_NEAR(alone, 0.09 + 0.3, 1e-9); // a single run keeps the loading gap in its total

    global_settings() = sim_settings{};
    // Replacing the clock also discards the lambda that refers to the local counter.
    global_frame_clock() = frame_clock{};
}

TEST(interval_timer, FinishTable) {
    struct finish_case {
        std::int64_t elapsed_ns;
        float out_ms;
        float average;
        std::int64_t last_us;
    };
    // The time is first cut to whole microseconds, then given in milliseconds: 1,500 ns is 1 us,
    // or 0.001 ms. The averages agree with a start of 2000/3 scaled by 0.95 plus the new sample:
    // 633.333 + 10 = 643.333.
    finish_case const cases[] = {
        {10'000'000, 10.0f, 643.33f, 10000},
        {10'000'999, 10.0f, 643.33f, 10000}, // whole microseconds only
        {1'500, 0.001f, 633.334f, 1},
    };
    for (auto const &row : cases) {
        interval_timer timer;
        timer.start = 7'000'000'000;
        float out = -1.f;
        timer.finish_at(timer.start + row.elapsed_ns, out);
        EXPECT_FLOAT_EQ(out, row.out_ms);
        EXPECT_NEAR(timer.average, row.average, 0.005f);
        EXPECT_EQ(timer.last, row.last_us);
    }
}

TEST(interval_timer, StopwatchTableStartsFreshAndIsNamedForThePanel) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stopwatch::count; ++i) {
        names.emplace_back(stopwatch_name(i));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"gfx_total", "gfx_color", "gfx_shadows", "gfx_reflections",
                                                "gfx_swap", "gfx_gui", "sim_total", "sim_dynamics", "sim_events",
                                                "sim_ai", "mainloop_total"}));
    // An index just past the table gives an empty name, not a null pointer.
    EXPECT_STREQ(stopwatch_name(stopwatch::count), "");

    auto const &table = stopwatch_table();
    EXPECT_FLOAT_EQ(table[stopwatch::mainloop_total].average, 2000.f / 3.f);
    // This holds only while nothing earlier in the process has finished this stopwatch.
    EXPECT_EQ(table[stopwatch::gfx_total].last, 0);
    EXPECT_LE(table[stopwatch::sim_ai].start, interval_timer::now());
}

TEST(platform_counter, MonotonicFromProcessStart) {
    auto const first = platform_counter_value();
    auto const second = platform_counter_value();
    EXPECT_GE(first, 0);
    EXPECT_GE(second, first);
    EXPECT_EQ(platform_counter_frequency(), ticks_per_second);
}

} // namespace
