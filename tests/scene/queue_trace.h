// The launches the track network queued since the last look, read from the "EVENT ADDED TO QUEUE" log lines.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/logs.h"
#include "events/basic_event.h"
#include "events/event_registry.h"

namespace scene_test {

inline constexpr char queue_trace_marker[] = "-- queue trace --";

// Starts a new trace: later launches are those logged after this line.
inline void mark_queue_trace()
{
    write_log(queue_trace_marker);
}

// Empties the run queue without running anything, so every event can be queued again.
inline void drain_queue()
{
    auto &registry = simulation::event_registry;
    for (auto *event = registry.queue_head; event != nullptr;) {
        auto *const next = event->queue_next;
        event->queue_next = nullptr;
        event->queued = 0;
        event = next;
    }
    registry.queue_head = nullptr;
}

// "event" or "event/activator" ("-" without one) in queueing order; the queue is emptied and
// a new trace begins.
inline std::vector<std::string> take_queue_trace(bool with_activator)
{
    auto const lines = log_recent_lines();
    auto const start = std::find(lines.rbegin(), lines.rend(), queue_trace_marker).base();
    std::vector<std::string> trace;
    constexpr std::string_view added = "EVENT ADDED TO QUEUE";
    for (auto line = start; line != lines.end(); ++line) {
        std::string_view text = *line;
        if (!text.starts_with(added)) {
            continue;
        }
        text.remove_prefix(added.size());
        std::string activator = "-";
        if (text.starts_with(" by ")) {
            text.remove_prefix(4);
            auto const colon = text.rfind(": ");
            activator = std::string(text.substr(0, colon));
            text.remove_prefix(colon);
        }
        text.remove_prefix(2); // ": "
        trace.push_back(with_activator ? std::string(text) + "/" + activator : std::string(text));
    }
    drain_queue();
    mark_queue_trace();
    return trace;
}

} // namespace scene_test
