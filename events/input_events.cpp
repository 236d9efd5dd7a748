// The cell-side value events: update, copy, get and log memory-cell values, and their shared reading helpers.
#include "events/input_events.h"

#include <ostream>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "driver/auto_driver.h"
#include "events/memcell.h"
#include "events/value_event_words.h"
#include "core/external_report_hooks.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "scene/panel_hooks.h"
#include "vehicle/dynamic_object.h"

namespace value_event_words {

// Moves values between events, memory cells and drivers. Readers go word by word and leave the
// current word in the parser, so each returns with the ending keyword still waiting for its
// caller. After init has bound the cells, update and copy events put text, value1 and value2
// through update_target_cells, which stores them under the flags mask and offers the result to
// drivers on the cell's track. Get events work from the cell of their first target, either when
// run or when a driver asks.
std::string next_word(cParser &input)
{
    input.fetch_tokens(1);
    return input.peek();
}

// Keeps the case of ordinary text. A tail keyword in another case is taken out, pushed back in
// lower case and fetched again, so that the caller later finds it in the form it compares with.
std::string next_text(cParser &input)
{
    input.fetch_tokens(1, false);
    auto token = input.peek();
    auto lower = to_lower_copy(token);
    if (lower != token && basic_event::is_tail_keyword(lower)) {
        std::string discarded;
        input.pop_string(discarded);
        input.push_text(lower);
        return next_word(input);
    }
    return token;
}

// An empty word counts as an end too, so the reading loops stop when the input runs out before a
// keyword.
bool ends_reading(std::string const &token)
{
    return token.empty() || basic_event::is_tail_keyword(token);
}

// Takes the word that next_word has just peeked at, so no other fetch may come between the two.
void pop_number(cParser &input, double &value)
{
    input.pop_double(value);
}

std::string two_decimals(double value)
{
    return to_string_fixed(value, 2);
}

void log_line(std::string const &line)
{
    write_log_str(line, log_types::generic);
}

} // namespace value_event_words

using namespace value_event_words;

// ---------------------------------------------------------------- input_event

void input_event::bind_memcell_targets()
{
    bind_targets_in(simulation::memcell_registry, "memory cell", true);
}

TMemCell *input_event::target_cell(event_target const &target)
{
    // Value events bind their targets in the memory-cell table only.
    return static_cast<TMemCell *>(target.object);
}

// Must follow UpdateValues, so that the drivers get the new values. A cell without a track is only
// logged.
void input_event::hand_over(TMemCell &cell)
{
    log_line(" Memcell: " + cell.name + " - " + cell.ValuesText());
    if (cell.track == nullptr) {
        return;
    }
    for (auto *vehicle : cell.track->VehicleList) {
        if (vehicle == nullptr || vehicle->Driver == nullptr) {
            continue;
        }
        log_line(" Vehicle: [" + vehicle->Name + "]");
        cell.SendCommand(vehicle->Driver.get(), &cell.location);
    }
}

void input_event::update_target_cells() const
{
    for (auto const &target : targets) {
        if (auto *cell = target_cell(target)) {
            cell->UpdateValues(text, value1, value2, static_cast<int>(flags));
            hand_over(*cell);
        }
    }
}

// A field whose bit is clear shows as X: flags 5 with text "go" and value2 3 give "[go] [X]
// [3.00]".
std::string input_event::masked_values_text() const
{
    return "[" + ((flags & 1) != 0 ? text : std::string("X")) + "] [" +
           ((flags & 2) != 0 ? two_decimals(value1) : std::string("X")) + "] [" +
           ((flags & 4) != 0 ? two_decimals(value2) : std::string("X")) + "]";
}

// ---------------------------------------------------------------- updatevalues_event

void updatevalues_event::init()
{
    bind_memcell_targets();
    // The condition gets the address of this event's own target list, so it works on the same
    // cells that the event writes.
    condition.cells = &targets;
    condition.bind_tracks();
}

// An instant event is run by add_to_queue on the spot and is not counted as queued, so repeated
// launches in one frame each add their amount. A queued event would refuse the second launch.
bool updatevalues_event::is_instant() const
{
    return (flags & 8) != 0 && delay == 0.0;
}

std::string updatevalues_event::type() const
{
    return (flags & 8) != 0 ? "addvalues" : "updatevalues";
}

// The fields are positional: text, value1, value2. A "*" or an early end leaves the field's bit
// clear, so an adding event (8) that reads "* 5 *" ends with flags 10 and touches value1 alone.
void updatevalues_event::deserialize_type(cParser &input, scene::scratch_data & /*scratch*/)
{
    // The factory may have set the add bit already; reading only adds the field bits.
    auto token = next_text(input);
    if (ends_reading(token)) {
        return;
    }
    if (token != "*") {
        text = text_from_word(token);
        flags |= 1;
    }
    double *const values[] = {&value1, &value2};
    std::uint32_t const bits[] = {2, 4};
    for (int index = 0; index < 2; ++index) {
        token = next_word(input);
        if (ends_reading(token)) {
            return;
        }
        if (token != "*") {
            pop_number(input, *values[index]);
            flags |= bits[index];
        }
    }
    // Only "condition" is expected here; any other word is passed over.
    for (token = next_word(input); !ends_reading(token); token = next_word(input)) {
        // The condition reads its own words, and the method returns right after it, so later words
        // are not looked at here.
        if (token == "condition") {
            condition.deserialize(input);
            return;
        }
    }
}

void updatevalues_event::run_type()
{
    // A failed condition leaves the cells unchanged and sends nothing to drivers.
    if (!condition.test()) {
        return;
    }
    log_line(std::string("Type: ") + ((flags & 8) != 0 ? "AddValues" : "UpdateValues") + " & Track command - " +
             masked_values_text());
    update_target_cells();
    panel_map_markers_changed();
}

void updatevalues_event::export_type(std::ostream &stream) const
{
    // The "*" holds the place of an unset field; without it the next value would be read back into
    // the wrong one. The add bit is not written here, as type() carries it in the event's word.
    if ((flags & 1) != 0) {
        write_text_word(stream, text);
    } else {
        stream << '*';
    }
    stream << ' ';
    if ((flags & 2) != 0) {
        write_shortest(stream, value1);
    } else {
        stream << '*';
    }
    stream << ' ';
    if ((flags & 4) != 0) {
        write_shortest(stream, value2);
    } else {
        stream << '*';
    }
    stream << ' ';
    condition.export_as_text(stream);
}

// ---------------------------------------------------------------- copyvalues_event

void copyvalues_event::init()
{
    bind_memcell_targets();
    data_cell = simulation::memcell_registry.find(data_cell_name);
    if (data_cell == nullptr) {
        // An ignored event is neither queued nor run, so a missing source cell disables the copy.
        ignored = true;
        report_error("Bad event: \"" + name + "\" (type: " + type() + ") can't find memory cell \"" + data_cell_name +
                     "\"");
    }
}

void copyvalues_event::deserialize_type(cParser &input, scene::scratch_data & /*scratch*/)
{
    int position = 0;
    // The first word is the source cell and the second the mask; further words are passed over. A
    // mask that cannot be parsed becomes 7, which is the text and both values.
    for (auto token = next_word(input); !ends_reading(token); token = next_word(input), ++position) {
        if (position == 0) {
            data_cell_name = token;
        } else if (position == 1) {
            flags = static_cast<std::uint32_t>(parse_int_or_default(token, 7));
        }
    }
}

void copyvalues_event::run_type()
{
    if (data_cell == nullptr) {
        return;
    }
    // All three fields are copied whatever the mask, which acts only when the targets are updated.
    // Taking them before the first update gives every target the same values, even if the source
    // is itself a target.
    text = data_cell->text;
    value1 = data_cell->value1;
    value2 = data_cell->value2;
    log_line("Type: CopyValues - " + masked_values_text());
    update_target_cells(); // the whole mask: with bit 8 the copy adds
}

void copyvalues_event::export_type(std::ostream &stream) const
{
    // Once bound, the cell's own name is written; otherwise the name as it was read.
    auto const &source = data_cell != nullptr ? data_cell->name : data_cell_name;
    if (source.empty()) {
        // Nothing was read: the mask can only be the default then.
        return;
    }
    write_word(stream, source);
    stream << ' ' << (flags & 15) << ' ';
}

// ---------------------------------------------------------------- getvalues_event

void getvalues_event::init()
{
    bind_memcell_targets();
    for (auto const &target : targets) {
        auto const *cell = target_cell(target);
        // One such cell among the targets is enough, and add_to_queue then turns the event down.
        if (cell != nullptr && cell->IsVelocityCommand()) {
            // Only automatic drivers read such a command from their route.
            passive = true;
        }
    }
    if (targets.empty()) {
        ignored = true;
        return;
    }
    // Later targets count only for the passive test above; running and the input methods use the
    // first.
    data_cell_name = targets.front().name;
    data_cell = target_cell(targets.front());
}

void getvalues_event::deserialize_type(cParser &input, scene::scratch_data & /*scratch*/)
{
    // There are no fields to read, but one word is fetched so that the caller finds the ending
    // keyword waiting, as after the other readers.
    next_word(input);
}

void getvalues_event::run_type()
{
    if (data_cell == nullptr) {
        return;
    }
    log_line("Type: GetValues - " + data_cell->name + " - [" + data_cell->text + "] [" +
             two_decimals(data_cell->value1) + "] [" + two_decimals(data_cell->value2) + "]");
    // Launchers and init_events pass no vehicle; such a run ends with the log line.
    if (activator == nullptr) {
        return;
    }
    data_cell->SendCommand(activator->Driver.get(), &data_cell->location);
    if (global_settings().multiplayer != 0) {
        external_report_event(name, activator->Name);
    }
}

// Nothing to write: the cell comes from the target list, and deserialize_type reads no fields.
void getvalues_event::export_type(std::ostream & /*stream*/) const {}

// Serves a driver that asks for the command itself, so it also works for passive events. The
// values are read from the cell at the time of the call, and the cell is told only after the
// driver has had them.
void getvalues_event::send_to_driver(TAutoDriver *driver)
{
    if (data_cell == nullptr || driver == nullptr) {
        return;
    }
    driver->HandleCommand(input_text(), input_value(1), input_value(2), nullptr, 8);
    data_cell->MarkCommandSent();
}

bool getvalues_event::is_command_pending() const
{
    return data_cell != nullptr && data_cell->command_pending;
}

std::string getvalues_event::input_text() const
{
    return data_cell != nullptr ? data_cell->text : std::string();
}

command_kind getvalues_event::input_command() const
{
    return data_cell != nullptr ? data_cell->command : cm_unknown;
}

// Odd indexes give value1 and even ones value2, so callers use 1 and 2. Without a cell the result
// is 0.0, which looks the same as a stored zero.
double getvalues_event::input_value(int index) const
{
    if (data_cell == nullptr) {
        return 0.0;
    }
    return index % 2 != 0 ? data_cell->value1 : data_cell->value2;
}

glm::dvec3 getvalues_event::input_location() const
{
    return data_cell != nullptr ? data_cell->location : glm::dvec3{0.0};
}

// ---------------------------------------------------------------- logvalues_event

void logvalues_event::init()
{
    bind_targets_in(simulation::memcell_registry, "memory cell", true);
}

void logvalues_event::deserialize_type(cParser &input, scene::scratch_data & /*scratch*/)
{
    next_word(input);
}

void logvalues_event::run_type()
{
    // No targets means the whole registry is logged, whereas a get event without targets is
    // ignored. A listed target without a cell is just skipped.
    if (targets.empty()) {
        simulation::memcell_registry.log_all();
        return;
    }
    for (auto const &target : targets) {
        if (target.object != nullptr) {
            static_cast<TMemCell *>(target.object)->LogValues();
        }
    }
}
