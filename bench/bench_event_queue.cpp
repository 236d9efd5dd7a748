// Event queue: queueing N events and running them in one update, against a multimap of the same launch times.
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/random.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/event_registry.h"
#include "events/sound_events.h"

namespace {

// The values double as the second benchmark argument: arguments() passes them as integers and each
// row casts them back.
enum pattern : std::int64_t { ascending = 0, random_delays = 1 };

// N message events in the registry: equal delays for the ascending case, delays drawn from the
// simulation engine for the random one.
std::vector<basic_event *> make_events(std::int64_t count, pattern kind)
{
    global_settings().logs_filter = 1; // no log I/O is timed
    global_settings().debuglog = 0;
    // The same seed on every call gives both rows the same sequence of random delays, so they
    // order the same launch times.
    global_settings().simulation_random_engine.seed(5489u);
    simulation::event_registry.clear();
    timer_set_delta_override(0.0);
    std::vector<basic_event *> events;
    events.reserve(static_cast<std::size_t>(count));
    for (std::int64_t index = 0; index < count; ++index) {
        auto event = std::make_unique<message_event>();
        event->name = "e" + std::to_string(index);
        event->delay = kind == ascending ? 1.0 : random_uniform_sim(0.0, 100.0);
        // The plain pointer is taken before ownership moves to the registry, and it is valid until
        // the registry is cleared at the end of the row.
        events.push_back(event.get());
        simulation::event_registry.insert(std::move(event));
    }
    return events;
}

// Past every launch time of the events just queued.
void advance_clock()
{
    // A step of 200 exceeds the longest delay of 100, so one update makes everything due. The step
    // then returns to zero until the next call.
    timer_set_delta_override(200.0);
    timer_update(false);
    timer_set_delta_override(0.0);
}

// The events are made once, outside the timing, and queued again in every iteration after the
// update has run them.
void event_queue(benchmark::State &state)
{
    auto const kind = static_cast<pattern>(state.range(1));
    auto const events = make_events(state.range(0), kind);
    for (auto _ : state) {
        for (auto *event : events) {
            simulation::event_registry.add_to_queue(event, nullptr, 0.0);
        }
        advance_clock();
        simulation::event_registry.update();
        benchmark::DoNotOptimize(simulation::event_registry.queue_head);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    simulation::event_registry.clear();
}

void multimap_baseline(benchmark::State &state)
{
    auto const kind = static_cast<pattern>(state.range(1));
    auto const events = make_events(state.range(0), kind);
    for (auto _ : state) {
        std::multimap<double, basic_event *> queue;
        // The time is read anew in each iteration, because advance_clock has moved it on by 200
        // since the last one.
        auto const now = timer_simulation_total();
        for (auto *event : events) {
            // A multimap keeps equal keys in insertion order, so in the ascending case, where all
            // delays are 1, the events run in the order they were queued.
            queue.emplace(now + std::abs(event->delay), event);
        }
        advance_clock();
        for (auto const &[time, event] : queue) {
            event->run();
        }
        benchmark::DoNotOptimize(queue.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    simulation::event_registry.clear();
}

void arguments(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"n", "random"});
    for (std::int64_t const pattern_kind : {ascending, random_delays}) {
        // Two patterns times three counts give six argument pairs for each benchmark.
        for (std::int64_t const count : {100, 1000, 10000}) {
            benchmark->Args({count, pattern_kind});
        }
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(event_queue)->Apply(arguments);
BENCHMARK(multimap_baseline)->Apply(arguments);

} // namespace

BENCHMARK_MAIN();
