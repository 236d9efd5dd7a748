// TMemCell: reading, command classification, updates, comparisons and the written form; the cell table's binding.
#include "events/memcell.h"

#include <array>
#include <ostream>
#include <string_view>
#include <utility>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "scene/track.h"
#include "simulation/registries.h"

namespace {

// A command cell's reason code when it hands its text to a driver.
constexpr int reason_memory_cell = 8;

// One row of the lookup that ClassifyCommand walks. An exact row must equal the whole cell text,
// while a prefix row accepts any ending: "PassengerStopPoint:North" matches its row, but
// "SetVelocity 40" matches none.
struct command_entry {
    std::string_view text;
    command_kind kind;
    // Becomes the cell's command_pending on a match, which decides whether MarkCommandSent has
    // anything to do.
    bool pending;
    bool prefix;
};

// Tested in this order; the first match wins.
constexpr std::array<command_entry, 8> command_table{{
    {"SetVelocity", cm_set_velocity, false, false},
    {"ShuntVelocity", cm_shunt_velocity, false, false},
    {"Change_direction", cm_change_direction, true, false},
    {"OutsideStation", cm_outside_station, false, false},
    {"PassengerStopPoint:", cm_passenger_stop_point, false, true},
    {"SetProximityVelocity", cm_set_proximity_velocity, false, false},
    {"Emergency_brake", cm_emergency_brake, false, false},
    {"CabSignal", cm_cab_signal, false, false},
}};

// Shared by the number and text comparisons. With a NaN on either side every ordering and equality
// test fails and only cmp_not_equal holds, so a failed "less" must not be read as "greater or
// equal".
template <typename T>
bool compare_ordered(T const &left, T const &right, comparison_kind kind)
{
    switch (kind) {
    case cmp_equal: return left == right;
    case cmp_not_equal: return left != right;
    case cmp_less: return left < right;
    case cmp_greater: return left > right;
    case cmp_less_equal: return left <= right;
    case cmp_greater_equal: return left >= right;
    }
    // A kind outside the six cases counts as a comparison that does not hold.
    return false;
}

} // namespace

// Numbers are compared exactly, without a tolerance: a value built up as 0.1 + 0.2 is not equal to
// 0.3.
bool compare_values(double left, double right, comparison_kind kind) { return compare_ordered(left, right, kind); }

// std::string orders by char_traits<char>, which compares bytes as unsigned char.
bool compare_texts(std::string const &left, std::string const &right, comparison_kind kind)
{
    return compare_ordered(left, right, kind);
}

TMemCell::TMemCell(scene::node_header const &header) : scene::basic_node(header) {}

TMemCell::~TMemCell() = default;

// The fields are listed by hand, so a new field has to be added here or copies will silently lack
// it. The track and sent_event pointers are copied as they are, so both cells then refer to the
// same track and the same event.
TMemCell &TMemCell::operator=(TMemCell const &other)
{
    if (this == &other) {
        return *this;
    }
    group = other.group;
    location = other.location;
    bounding_radius = other.bounding_radius;
    range_min_squared = other.range_min_squared;
    range_max_squared = other.range_max_squared;
    visible = other.visible;
    name = other.name;
    dirty = other.dirty;

    track_name = other.track_name;
    track = other.track;
    exportable = other.exportable;
    text = other.text;
    value1 = other.value1;
    value2 = other.value2;
    command = other.command;
    command_pending = other.command_pending;
    sent_event = other.sent_event;
    return *this;
}

void TMemCell::Load(cParser &input)
{
    // These six words are the three coordinates, the text and the two numbers; the pops below must
    // take them in that order.
    input.fetch_tokens(6, false);
    input.pop_double(location.x).pop_double(location.y).pop_double(location.z);
    input.pop_string(text).pop_double(value1).pop_double(value2);
    text = text_from_word(std::move(text));

    auto const track_word = input.take_string();
    // "none" leaves track_name empty, which bind_tracks takes as a cell without a track and
    // export_body turns back into "none".
    if (track_word != "none") {
        track_name = track_word;
    }

    auto const closing = input.take_string();
    if (closing != "endmemcell") {
        report_error("endmemcell statement missing");
        // Whatever stood there belongs to the next entry.
        if (!closing.empty()) {
            input.push_text(scenery_word(closing));
        }
    }
    // Runs after a missing end word too: that error is only reported, and the cell keeps the
    // values already read.
    ClassifyCommand();
}

// Matches the current text against the table and overwrites both command fields, whatever they
// held before. Call it after each change of text, as Load and UpdateValues do, or the command will
// describe the old text.
command_kind TMemCell::ClassifyCommand()
{
    command = cm_unknown;
    // Text outside the table stays pending, so MarkCommandSent still queues the ":sent" event for
    // it although the kind is cm_unknown.
    command_pending = true;
    for (auto const &entry : command_table) {
        bool const match = entry.prefix ? std::string_view(text).starts_with(entry.text) : text == entry.text;
        if (match) {
            command = entry.kind;
            command_pending = entry.pending;
            break;
        }
    }
    return command;
}

bool TMemCell::IsVelocityCommand() const
{
    return command == cm_set_velocity || command == cm_shunt_velocity || command == cm_set_proximity_velocity;
}

// Parts without their mask bit stay untouched. Mask 10 is 8 + 2, so only value1 changes and
// new_value1 is added to it; mask 9 appends new_text to the text.
void TMemCell::UpdateValues(std::string const &new_text, double new_value1, double new_value2, int mask)
{
    bool const add = (mask & 8) != 0;
    if ((mask & 1) != 0) {
        text = add ? text + new_text : new_text;
    }
    if ((mask & 2) != 0) {
        value1 = add ? value1 + new_value1 : new_value1;
    }
    if ((mask & 4) != 0) {
        value2 = add ? value2 + new_value2 : new_value2;
    }
    // Writing the text sets the pending state anew even when the text is the same, so a
    // "Change_direction" already marked as sent becomes pending again. Changing only the numbers
    // leaves that state alone.
    if ((mask & 1) != 0) {
        ClassifyCommand();
    }
}

// Only the parts chosen by the mask are judged, and the mode then combines the results. With mask
// 0 nothing is judged, so modes 0 and 2 return true and mode 1 returns false.
bool TMemCell::Compare(std::string const &other_text, double other_value1, double other_value2, int mask,
                       comparison_kind text_comparison, comparison_kind value1_comparison,
                       comparison_kind value2_comparison, int mode) const
{
    bool some_held = false;
    bool some_failed = false;
    auto const note = [&](bool held) { (held ? some_held : some_failed) = true; };

    if ((mask & 1) != 0) {
        // Only a star in other_text is special, and whatever follows the first one is ignored. A
        // lone "*" cuts both sides to empty texts, which are equal, and a cell text shorter than
        // the prefix is compared whole, so "ab" does not equal "abc*".
        auto const star = other_text.find('*');
        if (star == std::string::npos) {
            note(compare_texts(text, other_text, text_comparison));
        }
        else {
            // "abc*" matches by prefix: both sides are cut to the part before the star.
            note(compare_texts(text.substr(0, star), other_text.substr(0, star), text_comparison));
        }
    }
    if ((mask & 2) != 0) {
        note(compare_values(value1, other_value1, value1_comparison));
    }
    if ((mask & 4) != 0) {
        note(compare_values(value2, other_value2, value2_comparison));
    }

    // If the text holds and value1 fails, mode 0 gives false, mode 1 true and mode 2 false.
    switch (mode) {
    case 0: return !some_failed;
    case 1: return some_held;
    case 2: return !some_held;
    default: return false;
    }
}

// Leaves the pending state as it is; clearing it is the separate step in MarkCommandSent.
void TMemCell::SendCommand(TAutoDriver *driver, glm::dvec3 const *command_location) const
{
    if (driver == nullptr) {
        return;
    }
    driver->HandleCommand(text, value1, value2, command_location, reason_memory_cell);
}

void TMemCell::MarkCommandSent()
{
    if (!command_pending) {
        return;
    }
    // Cleared before the event is queued: should that event write this cell's text, the new
    // pending state must not be wiped afterwards.
    command_pending = false;
    if (sent_event != nullptr) {
        simulation::event_registry.add_to_queue(sent_event, nullptr, 0.0);
    }
}

std::string TMemCell::ValuesText() const
{
    return "[" + text + "] [" + to_string_fixed(value1, 2) + "] [" + to_string_fixed(value2, 2) + "]";
}

void TMemCell::LogValues() const { write_log_str("Memcell " + name + ": " + ValuesText(), log_types::generic); }

// Writes the fields in the order Load reads them. The numbers use the shortest form rather than
// the two decimals of ValuesText, which would lose digits.
void TMemCell::export_body(std::ostream &stream) const
{
    stream << "memcell ";
    write_shortest(stream, location);
    stream << ' ';
    write_text_word(stream, text);
    stream << ' ';
    write_shortest(stream, value1);
    stream << ' ';
    write_shortest(stream, value2);
    stream << ' ';
    // A bound track is written under its current name. Otherwise the name that was read is kept,
    // so a reference to a track that was not found survives being written out.
    if (track != nullptr && !track->name.empty()) {
        write_word(stream, track->name);
    }
    else {
        write_word(stream, track_name.empty() ? std::string_view("none") : std::string_view(track_name));
    }
    stream << " endmemcell\n";
}

namespace simulation {

// Resolves names to pointers, so the events and tracks must already be registered. A missing track
// is reported but leaves the cell usable with a null track.
void memcell_table::bind_tracks()
{
    for (auto const &cell : *this) {
        if (cell == nullptr) {
            continue;
        }
        // A cell named "stop1" gets the event "stop1:sent". Having none is no error, as
        // MarkCommandSent checks for null.
        cell->sent_event = event_registry.find_event(cell->name + ":sent");
        if (cell->track_name.empty()) {
            continue;
        }
        cell->track = track_registry.find(cell->track_name);
        if (cell->track == nullptr) {
            report_error("Bad memcell: track \"" + cell->track_name + "\" referenced in memcell \"" + cell->name +
                         "\" doesn't exist");
        }
    }
}

void memcell_table::log_all() const
{
    for (auto const &cell : *this) {
        if (cell != nullptr) {
            cell->LogValues();
        }
    }
}

} // namespace simulation
