// simulation::event_registry: events by name with their duplicate chains, the time-ordered run queue, launchers and export.
#include "events/event_registry.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/random.h"
#include "core/scenario_time.h"
#include "core/settings.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "events/memcell.h"
#include "simulation/registries.h"
#include "vehicle/dynamic_object.h"

namespace simulation {

event_table event_registry;

// The start points get their room once, so queueing never allocates.
event_table::event_table()
{
    express.reserve(1024);
}

event_table::~event_table()
{
    clear();
}

namespace {

bool is_silently_refused(std::string const &name)
{
    return name.starts_with('#') || name.ends_with("lineinfo:") || name.ends_with("_warning") ||
           name.ends_with("_shp");
}

// The driver whose timetable sets a departure delay: the vehicle's own one while it drives,
// else the one in charge of its train.
TAutoDriver const *departure_driver(TDynamicObject const &vehicle)
{
    if (vehicle.Driver != nullptr && vehicle.Driver->is_driving()) {
        return vehicle.Driver.get();
    }
    return vehicle.ControllingDriver;
}

} // namespace

bool event_table::insert(std::unique_ptr<basic_event> event)
{
    if (event == nullptr) {
        return false;
    }
    auto const known = event_index.find(event->name);
    if (known != event_index.end()) {
        if (is_silently_refused(event->name)) {
            return false;
        }
        auto *const head = events[static_cast<std::size_t>(known->second)].get();
        if (!global_settings().joinduplicatedevents) {
            report_error("Bad scenario: duplicate event name \"" + event->name + "\"");
            head->ignored = true;
        }
        join_event(head, event.get());
        events.push_back(std::move(event));
        return true;
    }
    auto *const kept = event.get();
    event_index.emplace(kept->name, static_cast<std::int64_t>(events.size()));
    qualified_names += kept->name.find(':') != std::string::npos ? 1 : 0;
    events.push_back(std::move(event));
    if (kept->ignored) {
        return true;
    }
    if (kept->name.find("onstart") != std::string::npos) {
        // Never run here, even when instant: the targets are bound only at first-init.
        if (!kept->passive && kept->queued <= 0) {
            kept->activator = nullptr;
            queue_timed(kept, nullptr, 0.0);
        }
    }
    return true;
}

void event_table::join_event(basic_event *head, basic_event *event)
{
    auto *last = head;
    while (last->sibling != nullptr) {
        last = last->sibling;
    }
    last->sibling = event;
    event->passive = false;
}

basic_event *event_table::find_event(std::string_view name) const
{
    auto const entry = event_index.find(name);
    return entry == event_index.end() ? nullptr : events[static_cast<std::size_t>(entry->second)].get();
}

std::int64_t event_table::find_index(std::string_view name) const
{
    auto const entry = event_index.find(name);
    return entry == event_index.end() ? -1 : entry->second;
}

bool event_table::add_to_queue(basic_event *event, TDynamicObject *activator, double extra_delay)
{
    if (event == nullptr || event->passive || event->queued > 0) {
        return false;
    }
    event->activator = activator;
    // An instant event launched from inside its own run is queued instead of recursing.
    if (event->is_instant() &&
        std::find(running_events.begin(), running_events.end(), event) == running_events.end()) {
        if (!event->ignored) {
            run_event(event);
        }
        auto *next = event->sibling;
        while (next != nullptr && (next->passive || next->queued > 0)) {
            next = next->sibling;
        }
        if (next == nullptr) {
            return true;
        }
        next->activator = activator;
        event = next;
    }
    return queue_timed(event, activator, extra_delay);
}

bool event_table::queue_timed(basic_event *event, TDynamicObject *activator, double extra_delay)
{
    if (event->ignored) {
        return true;
    }
    ++event->queued;
    std::string line = "EVENT ADDED TO QUEUE";
    if (activator != nullptr) {
        line += " by " + activator->Name;
    }
    line += ": " + event->name;
    write_log_str(line, log_types::generic);
    event->launch_time = launch_time_of(*event, activator, extra_delay);
    insert_in_queue(event);
    return true;
}

double event_table::launch_time_of(basic_event const &event, TDynamicObject const *activator,
                                   double extra_delay) const
{
    auto const now = timer_simulation_total();
    auto time = now + std::abs(event.delay) + extra_delay;
    if (event.random_delay > 0.0) {
        time += random_uniform_sim(0.0, 1.0) * event.random_delay;
    }
    if (activator != nullptr && !std::isnan(event.departure_delay)) {
        if (auto const *const driver = departure_driver(*activator)) {
            // 0.0167, not 1/60: timetables were tuned against this factor.
            auto const minute = scenario_clock::minute + scenario_clock::second * 0.0167;
            time += driver->Timetable().SecondsToDeparture(scenario_clock::hour, minute) + event.departure_delay;
        }
    }
    // `!(time > 0)` also takes a NaN from the data to the start of the queue's time line.
    if (!(time > 0.0)) {
        time = 0.0;
    }
    if (running_queue && !(time >= now)) {
        // A launch from inside the loop waits for the next update, so the loop always ends.
        time = now;
    }
    return time;
}

namespace {

// The walk length from which the new event becomes a start point itself, and the most start points kept.
constexpr std::size_t express_stride = 16;
constexpr std::size_t express_limit = 1024; // the room reserved by the constructor

} // namespace

void event_table::insert_in_queue(basic_event *event)
{
    auto const time = event->launch_time;
    if (queue_head == nullptr) {
        event->queue_next = nullptr;
        queue_head = queue_tail = event;
        express.clear();
        return;
    }
    if (!(time < queue_tail->launch_time)) {
        event->queue_next = nullptr;
        queue_tail->queue_next = event;
        queue_tail = event;
        return;
    }
    if (time < queue_head->launch_time) {
        event->queue_next = queue_head;
        queue_head = event;
        return;
    }
    // Everything up to the start point is not later than the time, so walking on from it finds
    // the same place as a walk from the head: after the last event not later than the time.
    auto const after = std::upper_bound(express.begin(), express.end(), time,
                                        [](double t, basic_event const *e) { return t < e->launch_time; });
    auto *before = after == express.begin() ? queue_head : *(after - 1);
    std::size_t steps = 0;
    // The tail is later than the time, so the walk stops before the end.
    while (before->queue_next != nullptr && !(time < before->queue_next->launch_time)) {
        before = before->queue_next;
        ++steps;
    }
    event->queue_next = before->queue_next;
    before->queue_next = event;
    if (steps >= express_stride) {
        auto const position = after - express.begin();
        if (express.size() >= express_limit) {
            // Keep every other start point; the order stays that of the queue.
            std::size_t kept = 0;
            for (std::size_t index = 1; index < express.size(); index += 2) {
                express[kept++] = express[index];
            }
            express.resize(kept);
            express.insert(std::upper_bound(express.begin(), express.end(), time,
                                            [](double t, basic_event const *e) { return t < e->launch_time; }),
                           event);
        } else {
            express.insert(express.begin() + position, event);
        }
    }
}

void event_table::take_head(basic_event *replacement)
{
    auto *const head = queue_head;
    auto const is_start_point = !express.empty() && express.front() == head;
    if (replacement != nullptr) {
        replacement->queue_next = head->queue_next;
        queue_head = replacement;
        if (queue_tail == head) {
            queue_tail = replacement;
        }
        if (is_start_point) {
            express.front() = replacement;
        }
    } else {
        queue_head = head->queue_next;
        if (queue_head == nullptr) {
            queue_tail = nullptr;
        }
        if (is_start_point) {
            express.erase(express.begin());
        }
    }
    head->queue_next = nullptr;
}

void event_table::run_event(basic_event *event)
{
    running_events.push_back(event);
    event->run();
    running_events.pop_back();
}

void event_table::update()
{
    auto const now = timer_simulation_total();
    running_queue = true;
    while (queue_head != nullptr && queue_head->launch_time < now) {
        auto *const due = queue_head;
        current_event = due;
        auto *const sibling = due->sibling;
        if (sibling != nullptr && sibling->queued <= 0) {
            // The next of the name runs right after, at the same time and for the same vehicle.
            sibling->launch_time = due->launch_time;
            sibling->activator = due->activator;
            sibling->queued = 1;
            take_head(sibling);
        } else {
            // An already queued sibling keeps its own entry: linked twice, the loop would not end.
            take_head(nullptr);
        }
        if (due->queued > 0) {
            --due->queued;
        }
        if (!due->ignored && !due->passive) {
            run_event(due);
        }
    }
    running_queue = false;
    current_event = nullptr;

    for (auto *const launcher : global_launchers) {
        if (launcher->event1 == nullptr || !launcher->CheckCondition()) {
            continue;
        }
        if (launcher->CheckTime()) {
            write_log_str("Eventlauncher: " + launcher->name, log_types::generic);
            add_to_queue(launcher->event1, nullptr, 0.0);
        }
        if (launcher->CheckKey()) {
            write_log_str("Eventlauncher: " + launcher->name, log_types::generic);
            // Keys travel the command path, so they are recorded and reach networked peers.
            glm::vec3 location{0.f};
            global_command_bus().post(find_command_id("queueevent"), 0.0, 0.0, command_action::press, 0, location,
                                      launcher->event1->name);
        }
    }
}

void event_table::init_events()
{
    // By index: an instant event run here may add events.
    for (std::size_t position = 0; position < events.size(); ++position) {
        auto *const event = events[position].get();
        event->init();
        if (event->delay < 0.0) {
            add_to_queue(event, nullptr, 0.0);
        }
    }
}

void event_table::bind_launcher(TEventLauncher &launcher)
{
    auto const report = [&launcher](std::string const &what, std::string const &name) {
        report_error("Bad scenario: event launcher \"" + launcher.name + "\" can't find " + what + " \"" + name + "\"");
    };
    if (launcher.check_mask != 0) {
        launcher.memcell = nullptr;
        if (launcher.memcell_name != "none") {
            launcher.memcell = memcell_registry.find(launcher.memcell_name);
            if (launcher.memcell == nullptr) {
                report("memcell", launcher.memcell_name);
            }
        }
    }
    auto const bind = [&](std::string const &name, basic_event *&event) {
        if (name == "none") {
            return;
        }
        event = name.empty() ? nullptr : find_event(name);
        if (event == nullptr) {
            report("event", name);
        }
    };
    bind(launcher.event1_name, launcher.event1);
    bind(launcher.event2_name, launcher.event2);
}

void event_table::init_launchers()
{
    for (auto const *table : {&basic_launchers, &radio_launchers}) {
        for (auto const &launcher : *table) {
            if (launcher != nullptr) {
                bind_launcher(*launcher);
            }
        }
    }
}

bool event_table::insert_launcher(std::unique_ptr<TEventLauncher> launcher)
{
    if (launcher == nullptr) {
        return false;
    }
    auto name = launcher->name;
    auto &table = launcher->IsRadioActivated() ? radio_launchers : basic_launchers;
    return table.insert(std::move(launcher), std::move(name));
}

void event_table::add_launcher(TEventLauncher *launcher)
{
    if (launcher != nullptr) {
        global_launchers.push_back(launcher);
    }
}

void event_table::trigger_radio_launchers(int code, glm::dvec3 const &position)
{
    for (auto const &launcher : radio_launchers) {
        if (launcher == nullptr || launcher->key != code || launcher->event1 == nullptr) {
            continue;
        }
        auto const offset = launcher->location - position;
        auto const distance_squared = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        auto const in_range = launcher->radius_squared < 0.0 || distance_squared < launcher->radius_squared;
        if (in_range && launcher->CheckCondition()) {
            add_to_queue(launcher->event1, nullptr, 0.0);
        }
    }
}

void event_table::export_as_text(std::ostream &stream) const
{
    stream << "// events\n";
    for (auto const &event : events) {
        // Script events are made again by the script on load; read back they would be unknown.
        if (event->group == 0 && event->type() != "lua") {
            event->export_as_text(stream);
        }
    }
    auto const export_table = [&stream](named_registry<TEventLauncher> const &table) {
        for (auto const &launcher : table) {
            if (launcher != nullptr && launcher->group == 0) {
                launcher->export_text(stream);
            }
        }
    };
    stream << "// event launchers, basic\n";
    export_table(basic_launchers);
    stream << "// event launchers, radio driven\n";
    export_table(radio_launchers);
}

void event_table::clear()
{
    queue_head = nullptr;
    queue_tail = nullptr;
    express.clear();
    current_event = nullptr;
    running_queue = false;
    running_events.clear();
    for (auto &event : events) {
        event.reset();
    }
    global_launchers.clear();
    basic_launchers.clear();
    radio_launchers.clear();
    event_index.clear();
    qualified_names = 0;
    events.clear();
}

} // namespace simulation
