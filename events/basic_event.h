// basic_event: what every scenario event shares (its text, targets, queue state and launch), and the factory by type keyword.
#pragma once

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "events/event_types.h"
#include "scene/scene_node.h"

class cParser;
class TDynamicObject;
class TAutoDriver;

namespace scene {
struct scratch_data;
}

// One target of an event: the name as written and the object bound to it after loading.
struct event_target {
    scene::basic_node *object = nullptr; // not owning; null until bound or when missing
    std::string name;
};

class basic_event {
public:
    basic_event() = default;
    virtual ~basic_event();
    basic_event(basic_event const &) = delete;
    basic_event &operator=(basic_event const &) = delete;

    // Everything after the type keyword up to and including "endevent".
    void deserialize(cParser &input, scene::scratch_data &scratch);
    // Binds the targets once the whole scenery is loaded.
    virtual void init() = 0;
    // The launch log line, then the kind's action. Only the registry calls it.
    void run();
    // "event" name type delay targets, the kind's words, the tail and "endevent".
    void export_as_text(std::ostream &stream) const;

    // True makes the registry run the event at once instead of queueing it.
    virtual bool is_instant() const { return false; }
    // Driver command accessors, read by automatic drivers on passive events.
    virtual void send_to_driver(TAutoDriver *driver) {}
    virtual bool is_command_pending() const { return false; }
    virtual std::string input_text() const { return {}; }
    virtual command_kind input_command() const { return cm_unknown; }
    // Value 1 for an odd index, value 2 for an even one.
    virtual double input_value(int index) const { return 0.0; }
    virtual glm::dvec3 input_location() const { return glm::dvec3{0.0}; }
    // The kind's type keyword.
    virtual std::string type() const = 0;

    // "endevent", "randomdelay" and "departuredelay": the kind readers stop at them.
    static bool is_tail_keyword(std::string_view token);

    basic_event *queue_next = nullptr; // run queue link
    basic_event *sibling = nullptr;    // next event of the same name
    std::string name;                  // lower case
    bool ignored = false;              // never run, never queued
    bool passive = false;              // carries a driver command; the queue refuses it
    std::int32_t queued = 0;           // pending queue entries
    TDynamicObject *activator = nullptr; // vehicle of the pending launch
    double launch_time = 0.0;          // simulation seconds
    double delay = 0.0;                // negative queues the event at the start and counts as |delay|
    double random_delay = 0.0;
    double departure_delay = std::numeric_limits<double>::quiet_NaN(); // NaN = not given
    std::vector<event_target> targets;
    std::uint64_t group = 0;           // node group handle; 0 = none

protected:
    // Splits the target text at '|' and ','; "none" names no target.
    virtual void deserialize_targets(std::string const &text);
    // Reads the kind's words after the targets. On return the first word it does not understand
    // is the parser's current token: fetched (`fetch_tokens(1)`), not popped, seen by `peek()`;
    // an empty `peek()` is the end of input.
    virtual void deserialize_type(cParser &input, scene::scratch_data &scratch) = 0;
    virtual void run_type() = 0;
    // The kind's words, each followed by one blank.
    virtual void export_type(std::ostream &stream) const = 0;
    // Writes the target list word (overridden where a kind keeps its targets elsewhere).
    virtual void export_targets(std::ostream &stream) const;
    // The names of the list joined by '|' as one word; "none" for an empty list.
    template <typename List, typename NameOf>
    static void write_target_names(std::ostream &stream, List const &list, NameOf name_of)
    {
        if (list.empty()) {
            write_target_word(stream, "none");
            return;
        }
        std::string joined;
        for (auto const &item : list) {
            if (!joined.empty()) {
                joined += '|';
            }
            joined += name_of(item);
        }
        write_target_word(stream, joined);
    }
    static void write_target_word(std::ostream &stream, std::string_view word);

    // Looks every target up in the table; a missing one makes the event ignored and, with
    // report set, logs "Bad event: ... can't find <kind> ...". Every missing target is reported.
    template <typename Table>
    void bind_targets_in(Table const &table, std::string_view kind, bool report)
    {
        for (auto &target : targets) {
            target.object = table.find(target.name);
            if (target.object == nullptr) {
                ignored = true;
                if (report) {
                    report_missing_target(kind, target.name);
                }
            }
        }
    }
    void report_missing_target(std::string_view kind, std::string const &target_name) const;
};

// The event of the type keyword that the parser reads after the name, with all defaults and the
// name stored; null (with the "unrecognized type" report) for an unknown keyword.
std::unique_ptr<basic_event> make_event(cParser &input);
