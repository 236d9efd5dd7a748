// Stand-in until the events issue: the event table by name and a first-in first-out run queue without times.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class basic_event;
class TDynamicObject;

namespace simulation {

// One queued launch, as the queue holds it.
struct queued_launch {
    basic_event *event = nullptr;
    TDynamicObject *activator = nullptr;
};

// Leaves out the launch times, the launchers, duplicate chains and the export: the queue runs in
// the order of queueing and a queued event has no action of its own.
class event_table {
public:
    event_table();
    ~event_table();
    event_table(event_table const &) = delete;
    event_table &operator=(event_table const &) = delete;

    // Takes the event over; the first event of a name stays the one found by it.
    bool insert(std::unique_ptr<basic_event> event);
    // Null when no event has the name.
    basic_event *find_event(std::string_view name) const;
    // False for a null, passive or already queued event; an ignored event is accepted and not queued.
    bool add_to_queue(basic_event *event, TDynamicObject *activator, double extra_delay);

    // The launches waiting, oldest first.
    std::deque<queued_launch> const &queue() const { return pending; }
    // Takes the oldest launch off the queue; its event can be queued again. False when empty.
    bool pop(queued_launch &launch);
    // Takes every waiting launch off the queue.
    void run_queue();
    // Forgets every event and launch.
    void clear();

private:
    std::deque<std::unique_ptr<basic_event>> events;
    std::unordered_map<std::string, basic_event *> index;
    std::deque<queued_launch> pending;
};

extern event_table event_registry;

} // namespace simulation
