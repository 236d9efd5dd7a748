// basic_event: the common event text, target splitting and binding reports, the launch line and the written form.
#include "events/basic_event.h"

#include <ostream>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "vehicle/dynamic_object.h"

// Handles what the event kinds share: reading an entry, launching it and writing it back.
// deserialize takes the delay and the targets, hands the middle words to the kind's
// deserialize_type, then reads the tail; export_as_text writes the parts in that same order. The
// name must be set before deserialize runs, because its prefix decides whether the event is
// ignored.
basic_event::~basic_event() = default;

void basic_event::deserialize(cParser &input, scene::scratch_data &scratch)
{
    delay = input.take_double();
    deserialize_targets(to_lower_copy(input.take_string()));
    // Only marks the event: the rest of the entry is still read, so the parser moves past it as
    // for any other event.
    if (name.starts_with("none_")) {
        ignored = true;
    }
    deserialize_type(input, scratch);
    // The kind left its first unknown word as the current token; the tail runs to "endevent".
    if (input.peek().empty()) {
        input.fetch_tokens(1); // at the end of input this stays empty
    }
    // Tail words may come in any order and unknown ones are skipped; the empty-token test ends the
    // loop when input runs out before "endevent".
    for (auto token = input.peek(); !token.empty() && token != "endevent";) {
        if (token == "randomdelay") {
            random_delay = input.take_double();
        } else if (token == "departuredelay") {
            departure_delay = input.take_double();
        }
        input.fetch_tokens(1);
        token = input.peek();
    }
    // "endevent" itself is consumed with the entry.
    std::string end;
    input.pop_string(end);
}

void basic_event::deserialize_targets(std::string const &text)
{
    if (text.empty()) {
        return;
    }
    cParser names(text, cParser::source_kind::text);
    // Target names are plain data, so include handling is off. The text "a|none,b" gives two
    // targets, a and b, with null objects until they are bound.
    names.expand_includes = false;
    for (auto target = names.next_token(true, "|,"); !target.empty(); target = names.next_token(true, "|,")) {
        if (target != "none") {
            targets.push_back({nullptr, target});
        }
    }
}

bool basic_event::is_tail_keyword(std::string_view token)
{
    return token == "endevent" || token == "randomdelay" || token == "departuredelay";
}

void basic_event::report_missing_target(std::string_view kind, std::string const &target_name) const
{
    report_error("Bad event: \"" + name + "\" (type: " + type() + ") can't find " + std::string(kind) + " \"" +
                 target_name + "\"");
}

void basic_event::run()
{
    std::string line = "EVENT LAUNCHED";
    if (activator != nullptr) {
        line += " by " + activator->Name;
    }
    line += ": " + name;
    // Logged before run_type, so the launch line precedes whatever the action logs.
    write_log_str(line, log_types::generic);
    run_type();
}

void basic_event::export_targets(std::ostream &stream) const
{
    // A bound target is written under its object's current name, an unbound one under the name
    // that was read.
    write_target_names(stream, targets, [](event_target const &target) -> std::string const & {
        return target.object != nullptr ? target.object->name : target.name;
    });
}

void basic_event::write_target_word(std::ostream &stream, std::string_view word) { write_word(stream, word); }

void basic_event::export_as_text(std::ostream &stream) const
{
    stream << "event ";
    write_word(stream, name);
    stream << ' ';
    write_word(stream, type());
    stream << ' ';
    write_shortest(stream, delay);
    stream << ' ';
    export_targets(stream);
    stream << ' ';
    export_type(stream);
    if (random_delay != 0.0) {
        stream << "randomdelay ";
        write_shortest(stream, random_delay);
        stream << ' ';
    }
    // NaN compares unequal even to itself, hence isnan; a given delay of 0 is still written.
    if (!std::isnan(departure_delay)) {
        stream << "departuredelay ";
        write_shortest(stream, departure_delay);
        stream << ' ';
    }
    stream << "endevent\n";
}
