// simulation::event_registry: owner of the scenario's events and launchers, the time-ordered run queue and its per-frame update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "events/event_launcher.h"
#include "scene/named_registry.h"

class basic_event;
class TDynamicObject;

namespace simulation {

class event_table {
public:
    event_table();
    ~event_table();
    event_table(event_table const &) = delete;
    event_table &operator=(event_table const &) = delete;

    // Keeps the event (true) or refuses it (false, and the event is deleted here). A duplicate
    // name is joined to the chain of the first event of that name.
    bool insert(std::unique_ptr<basic_event> event);
    // The head of the name's chain; null when no event has the name.
    basic_event *find_event(std::string_view name) const;
    // Index into the insertion order; -1 when no event has the name.
    std::int64_t find_index(std::string_view name) const;
    // Whether any event's name holds a ':', as those a track or switch binds by its own name do:
    // without one, such look-ups cannot find anything and are left out.
    bool has_qualified_names() const { return qualified_names != 0; }
    // False when the event is null, passive or already queued; true otherwise, also when an
    // ignored event queued nothing.
    bool add_to_queue(basic_event *event, TDynamicObject *activator, double extra_delay = 0.0);
    // First-init: binds every event and queues those with a negative delay.
    void init_events();
    // First-init: binds the launchers' cells and events.
    void init_launchers();
    // Puts a freshly read launcher into the radio or the basic table; false when its name was
    // taken (the newer launcher then answers to the name). The caller reports the duplicate.
    bool insert_launcher(std::unique_ptr<TEventLauncher> launcher);
    // Adds a launcher (owned by one of the tables) to the per-frame list.
    void add_launcher(TEventLauncher *launcher);
    // Fires the radio launchers of the code within range of the position.
    void trigger_radio_launchers(int code, glm::dvec3 const &position);
    // Runs the events that fell due, then tests the per-frame launchers.
    void update();
    // Events, basic launchers and radio launchers as scenery text.
    void export_as_text(std::ostream &stream) const;
    // Deletes every event and launcher, as at exit.
    void clear();

    // The queue may be walked read-only from here along `queue_next`.
    basic_event *queue_head = nullptr;
    basic_event *current_event = nullptr;

    std::deque<std::unique_ptr<basic_event>> const &all_events() const { return events; }
    named_registry<TEventLauncher> const &basic_launcher_table() const { return basic_launchers; }
    named_registry<TEventLauncher> const &radio_launcher_table() const { return radio_launchers; }
    std::vector<TEventLauncher *> const &global_launcher_list() const { return global_launchers; }

private:
    void join_event(basic_event *head, basic_event *event);
    // Steps from the ignored check on: count, log, launch time and the place in the queue.
    bool queue_timed(basic_event *event, TDynamicObject *activator, double extra_delay);
    double launch_time_of(basic_event const &event, TDynamicObject const *activator, double extra_delay) const;
    void insert_in_queue(basic_event *event);
    // Takes the head out of the queue; its sibling, when given, stands in its place.
    void take_head(basic_event *replacement);
    void run_event(basic_event *event);
    void bind_launcher(TEventLauncher &launcher);

    std::deque<std::unique_ptr<basic_event>> events;
    std::unordered_map<std::string, std::int64_t, name_hash, name_equal> event_index;
    std::size_t qualified_names = 0; // indexed names holding a ':'
    named_registry<TEventLauncher> basic_launchers;
    named_registry<TEventLauncher> radio_launchers;
    std::vector<TEventLauncher *> global_launchers;
    basic_event *queue_tail = nullptr; // last of the queue, for appends at or after its time
    // Queued events spread along the queue, in queue order: a walk starts at the last of them not
    // later than the new time instead of at the head. The place found is the same.
    std::vector<basic_event *> express;
    bool running_queue = false;        // inside update's loop: new launches wait for the next frame
    std::vector<basic_event const *> running_events; // the events inside their run, innermost last
};

extern event_table event_registry;

} // namespace simulation
