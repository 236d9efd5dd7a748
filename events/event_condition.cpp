// event_condition: reading, track binding, testing with its "Test: " log lines, and the written block.
#include "events/event_condition.h"

#include <ostream>
#include <string_view>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "core/parser_numbers.h"
#include "core/random.h"
#include "core/utilities.h"
#include "core/word_text.h"
#include "events/basic_event.h"
#include "events/memcell.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "vehicle/dynamic_object.h"

namespace {

// Reads, evaluates and writes the condition that gates an event. The bits below record which tests
// were read; deserialize sets them, bind_tracks may clear the track bits, and both test and
// export_as_text follow what is left. The owner must point cells at its target list before
// bind_tracks, since the same targets serve as tracks for the occupancy tests and as memory cells
// for the comparisons. The tests are combined with "and"; mode only governs how the three operands
// combine within one cell.
constexpr std::uint32_t test_text = 1;
constexpr std::uint32_t test_value1 = 2;
constexpr std::uint32_t test_value2 = 4;
constexpr std::uint32_t test_comparisons = test_text | test_value1 | test_value2;
constexpr std::uint32_t test_occupied = 8;
constexpr std::uint32_t test_free = 16;
constexpr std::uint32_t test_tracks = test_occupied | test_free;
constexpr std::uint32_t test_random = 32;

// The waiting token, or the next one when nothing waits; empty at the end of input.
std::string const &current_token(cParser &input, std::string &token, bool to_lower = true)
{
    token = input.peek();
    // Fetching only when nothing waits keeps a word that an earlier reader left behind from being
    // skipped.
    if (token.empty()) {
        input.fetch_tokens(1, to_lower);
        token = input.peek();
    }
    return token;
}

// Takes the next word; empty at the end of input.
std::string take_word(cParser &input, bool to_lower = true)
{
    std::string word;
    current_token(input, word, to_lower);
    input.pop_string(word);
    return word;
}

int parse_mode(std::string_view word)
{
    if (word == "any") {
        return 1;
    }
    if (word == "none") {
        return 2;
    }
    // "all" and any unknown word give 0, so a misspelled mode requires all operands to match.
    return 0;
}

std::string_view mode_word(std::int32_t mode)
{
    switch (mode) {
    case 1: return "any";
    case 2: return "none";
    default: return "all";
    }
}

std::string_view joiner(std::int32_t mode)
{
    switch (mode) {
    case 0: return " && ";
    case 1: return " || ";
    case 2: return " !! ";
    // parse_mode yields only 0 to 2; this marks a mode set to something else by other code.
    default: return " ?? ";
    }
}

std::string_view verdict(bool passed) { return passed ? "Pass" : "Fail"; }

std::string first_vehicle_name(TTrack const &track)
{
    auto const *vehicle = track.VehicleList.empty() ? nullptr : track.VehicleList.front();
    return vehicle != nullptr ? vehicle->Name : std::string();
}

// "*" for an operand that is not compared, else the comparison word and the value.
void write_value_operand(std::ostream &stream, bool compared, comparison_kind kind, double value)
{
    if (!compared) {
        // The star holds the operand's place, so that the reader does not take the next operand
        // for this one.
        stream << "* ";
        return;
    }
    stream << comparison_text(kind) << ' ';
    write_shortest(stream, value);
    stream << ' ';
}

std::string value_part(double cell_value, comparison_kind kind, double wanted)
{
    return "[" + to_string_fixed(cell_value, 2) + "] " + std::string(comparison_text(kind)) + " [" +
           to_string_fixed(wanted, 2) + "]";
}

} // namespace

void event_condition::deserialize(cParser &input)
{
    std::string word;
    // The owning reader may hand over with "condition" still waiting.
    if (input.peek() == "condition") {
        input.pop_string(word);
    }
    for (;;) {
        current_token(input, word);
        // Tested before the pop: a tail keyword must stay waiting for basic_event::deserialize,
        // and the empty word stops the loop at the end of input. Other words are popped, and those
        // that match no branch below are dropped.
        if (word.empty() || basic_event::is_tail_keyword(word)) {
            return; // left waiting for the event reader
        }
        input.pop_string(word);

        if (word == "trackoccupied") {
            flags |= test_occupied;
        }
        else if (word == "trackfree") {
            flags |= test_free;
        }
        else if (word == "probability" || word == "propability") {
            flags |= test_random;
            probability = token_to_float(take_word(input));
        }
        else if (word == "memcompare") {
            // The operands come in fixed order: text, value 1, value 2. "memcompare Go * 5" sets
            // bits 1 and 4, text "Go" and value2 5. This form leaves the comparison kinds and the
            // mode untouched, by default equality and "all".
            read_operand(input, false, test_text, nullptr);
            read_operand(input, false, test_value1, nullptr);
            read_operand(input, false, test_value2, nullptr);
        }
        else if (word == "memcompareex") {
            mode = parse_mode(take_word(input));
            read_operand(input, true, test_text, &text_comparison);
            read_operand(input, true, test_value1, &value1_comparison);
            read_operand(input, true, test_value2, &value2_comparison);
        }
    }
}

void event_condition::read_operand(cParser &input, bool with_comparison, std::uint32_t bit,
                                   comparison_kind *comparison)
{
    bool const is_text = bit == test_text;
    // Lower-cases comparison words and numbers, but not a text operand, whose case must survive.
    // In the extended form the first word of the text operand is a comparison word, so only the
    // second fetch keeps case.
    auto word = take_word(input, !is_text || with_comparison);
    // A star stands alone even in the extended form: no value word follows it, and the bit stays
    // as it was.
    if (word.empty() || word == "*") {
        return;
    }
    if (with_comparison) {
        *comparison = parse_comparison(word);
        word = take_word(input, !is_text);
        if (word.empty()) {
            return; // cut off by the end of input
        }
    }
    // Set only once a value word has been read, so a cut-off operand is never compared.
    flags |= bit;
    if (is_text) {
        text = word;
    }
    else if (bit == test_value1) {
        value1 = token_to_double(word);
    }
    else {
        value2 = token_to_double(word);
    }
}

void event_condition::bind_tracks()
{
    // Starting from an empty list lets the binding be repeated without doubling the tracks.
    tracks.clear();
    if ((flags & test_tracks) == 0 || cells == nullptr) {
        return;
    }
    bool all_found = true;
    for (auto const &target : *cells) {
        auto *const track = simulation::track_registry.find(target.name);
        all_found = all_found && track != nullptr;
        tracks.push_back(track);
    }
    // The names are memory cells (or missing): the same list cannot be tested as tracks.
    if (!all_found) {
        // Drops both track bits but keeps the others: flags 9 (text and occupied) become 1. If
        // none remain, test passes at once and nothing is exported.
        flags &= ~test_tracks;
    }
}

bool event_condition::test() const
{
    if (flags == 0) {
        return true;
    }
    // The tests run in a fixed order and the first failure ends them, so later ones are neither
    // made nor logged. A random number is drawn only when its bit is set.
    if ((flags & test_random) != 0 && !test_random_draw()) {
        return false;
    }
    if ((flags & test_occupied) != 0 && !test_tracks_occupied()) {
        return false;
    }
    if ((flags & test_free) != 0 && !test_tracks_free()) {
        return false;
    }
    if ((flags & test_comparisons) == 0) {
        return true;
    }
    return test_cells();
}

bool event_condition::test_random_draw() const
{
    auto const draw = static_cast<float>(random_uniform_sim(0.0, 1.0));
    // The bound is inclusive: a draw of 0.25 passes a probability of 0.25. Both sides are float,
    // so the draw is rounded before it is compared.
    bool const passed = draw <= probability;
    write_log_str("Test: Random integer - [" + to_string_fixed(draw, 6) + "] / [" + to_string_fixed(probability, 6) +
                      "] - " + std::string(verdict(passed)),
                  log_types::generic);
    return passed;
}

// Passes when every bound track holds a vehicle and stops at the first empty one. Null entries are
// skipped, so a list without any bound track passes too.
bool event_condition::test_tracks_occupied() const
{
    std::string line = "Test: Track busy - ";
    bool passed = true;
    for (auto const *track : tracks) {
        if (track == nullptr) {
            continue;
        }
        if (track->VehicleList.empty()) {
            line += "[" + track->name + "]";
            passed = false;
            break;
        }
        // The opening text ends in a blank, so a closing bracket means that a track has already
        // been listed and a comma is due.
        if (line.ends_with(']')) {
            line += ", ";
        }
        line += "[" + first_vehicle_name(*track) + "] @ [" + track->name + "]";
    }
    line += " - ";
    line += verdict(passed);
    write_log_str(line, log_types::generic);
    return passed;
}

// Fails at the first track holding a vehicle and names that vehicle in the log; null entries count
// as free.
bool event_condition::test_tracks_free() const
{
    std::string line = "Test: Track free - ";
    bool passed = true;
    for (auto const *track : tracks) {
        if (track != nullptr && !track->VehicleList.empty()) {
            line += "[" + first_vehicle_name(*track) + "] @ [" + track->name + "] - ";
            passed = false;
            break;
        }
    }
    line += verdict(passed);
    write_log_str(line, log_types::generic);
    return passed;
}

bool event_condition::test_cells() const
{
    if (cells == nullptr) {
        return true;
    }
    // The bits go to Compare as they are, so the values 1, 2 and 4 cannot be renumbered here
    // alone.
    auto const mask = static_cast<int>(flags & test_comparisons);
    for (auto const &target : *cells) {
        auto const *cell = dynamic_cast<TMemCell const *>(target.object);
        // The cast gives null both for a missing target and for an object that is no memory cell.
        // Such targets are skipped, so a condition without any cell passes.
        if (cell == nullptr) {
            continue;
        }
        bool const passed =
            cell->Compare(text, value1, value2, mask, text_comparison, value1_comparison, value2_comparison, mode);

        std::string line = "Test: MemCompare - " + cell->name + " - ";
        if ((flags & test_text) != 0) {
            line += "[" + cell->text + "] " + std::string(comparison_text(text_comparison)) + " [" + text + "]";
        }
        else {
            line += "[*]";
        }
        line += joiner(mode);
        line += (flags & test_value1) != 0 ? value_part(cell->value1, value1_comparison, value1) : "[*]";
        line += joiner(mode);
        line += (flags & test_value2) != 0 ? value_part(cell->value2, value2_comparison, value2) : "[*]";
        line += " - ";
        line += verdict(passed);
        write_log_str(line, log_types::generic);
        // Every cell has to pass, whatever the mode. The check follows the logging, so the failing
        // cell still gets its line.
        if (!passed) {
            return false;
        }
    }
    return true;
}

void event_condition::export_as_text(std::ostream &stream) const
{
    if (flags == 0) {
        return;
    }
    stream << "condition ";
    if ((flags & test_occupied) != 0) {
        stream << "trackoccupied ";
    }
    if ((flags & test_free) != 0) {
        stream << "trackfree ";
    }
    if ((flags & test_random) != 0) {
        stream << "probability ";
        write_shortest(stream, probability);
        stream << ' ';
    }
    if ((flags & test_comparisons) == 0) {
        return;
    }
    // Always the extended form, which alone carries the mode and the comparison kinds. "memcompare
    // Go * 5" is written back as "memcompareex all", a comparison word, Go, a star, a comparison
    // word and 5.
    stream << "memcompareex " << mode_word(mode) << ' ';
    if ((flags & test_text) != 0) {
        stream << comparison_text(text_comparison) << ' ';
        write_word(stream, text);
        stream << ' ';
    }
    else {
        stream << "* ";
    }
    write_value_operand(stream, (flags & test_value1) != 0, value1_comparison, value1);
    write_value_operand(stream, (flags & test_value2) != 0, value2_comparison, value2);
}
