// Stand-in event table: name lookup and the first-in first-out queue with its queued marks.
#include "events/event_registry.h"

#include "events/basic_event.h"

namespace simulation {

event_table event_registry;

event_table::event_table() = default;
event_table::~event_table() = default;

bool event_table::insert(std::unique_ptr<basic_event> event)
{
    if (event == nullptr) {
        return false;
    }
    index.try_emplace(event->name, event.get());
    events.push_back(std::move(event));
    return true;
}

basic_event *event_table::find_event(std::string_view name) const
{
    auto const entry = index.find(std::string(name));
    return entry == index.end() ? nullptr : entry->second;
}

bool event_table::add_to_queue(basic_event *event, TDynamicObject *activator, double extra_delay)
{
    if (event == nullptr || event->passive || event->queued > 0) {
        return false;
    }
    event->activator = activator;
    if (event->ignored) {
        return true;
    }
    ++event->queued;
    pending.push_back({event, activator});
    return true;
}

bool event_table::pop(queued_launch &launch)
{
    if (pending.empty()) {
        return false;
    }
    launch = pending.front();
    pending.pop_front();
    if (launch.event->queued > 0) {
        --launch.event->queued;
    }
    return true;
}

void event_table::run_queue()
{
    queued_launch launch;
    while (pop(launch)) {
    }
}

void event_table::clear()
{
    pending.clear();
    index.clear();
    events.clear();
}

} // namespace simulation
