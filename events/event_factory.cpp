// make_event: the event kind of an "event" entry's type keyword.
#include <string_view>
#include <utility>

#include "core/logs.h"
#include "core/parser.h"
#include "core/utilities.h"
#include "events/basic_event.h"
#include "events/input_events.h"
#include "events/multi_event.h"
#include "events/object_events.h"
#include "events/sound_events.h"

namespace {

using event_maker = std::unique_ptr<basic_event> (*)();

// Creates the event object for an entry from its first two words, the name and the type keyword.
// make_event compares the lower-cased keyword with the table rows in turn and calls the matching
// row's maker. The result holds only defaults and the name; the words after the keyword are left
// in the parser for deserialize.
struct keyword_row {
    std::string_view keyword;
    event_maker make;
};

template <typename Kind>
std::unique_ptr<basic_event> make_kind()
{
    return std::make_unique<Kind>();
}

std::unique_ptr<basic_event> make_addvalues()
{
    auto event = std::make_unique<updatevalues_event>();
    // Both value keywords share one class; this bit, set before any further words are read, tells
    // them apart.
    event->flags |= 8; // the add bit
    return event;
}

// Script events are made by the scripting side, never read from scenery.
constexpr keyword_row keyword_table[] = {
    {"addvalues", make_addvalues},
    {"updatevalues", make_kind<updatevalues_event>},
    {"copyvalues", make_kind<copyvalues_event>},
    {"getvalues", make_kind<getvalues_event>},
    {"putvalues", make_kind<putvalues_event>},
    {"whois", make_kind<whois_event>},
    {"logvalues", make_kind<logvalues_event>},
    {"multiple", make_kind<multi_event>},
    {"switch", make_kind<switch_event>},
    {"trackvel", make_kind<track_event>},
    {"texture", make_kind<texture_event>},
    {"animation", make_kind<animation_event>},
    {"lights", make_kind<lights_event>},
    {"voltage", make_kind<voltage_event>},
    {"visible", make_kind<visible_event>},
    {"friction", make_kind<friction_event>},
    {"sound", make_kind<sound_event>},
    {"message", make_kind<message_event>},
};

} // namespace

std::unique_ptr<basic_event> make_event(cParser &input)
{
    // A quoted word keeps its case in the tokenizer; names and keywords never do.
    auto name = to_lower_copy(input.take_string());
    auto const keyword = to_lower_copy(input.take_string());
    std::unique_ptr<basic_event> event;
    for (auto const &row : keyword_table) {
        if (row.keyword == keyword) {
            event = row.make();
            break;
        }
    }
    // Only the name and the keyword have been consumed here, so the rest of the entry is still in
    // the parser when null is returned.
    if (event == nullptr) {
        report_error("Bad event: unrecognized type \"" + keyword + "\" specified for event \"" + name + "\".");
        return nullptr;
    }
    // Moved only now because the report above still needs the name. It has to be in place before
    // deserialize, which checks it for the "none_" prefix.
    event->name = std::move(name);
    return event;
}
