// The serial cab desk's bindings file: one input pin per line, its kind and its commands.
#include "input/uart_link.h"

#include <charconv>

#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/parser.h"
#include "input/binding_file.h"

namespace {

// Turns each line of the bindings file into one uart_input_binding: pin number, kind, then one
// command, or two for a toggle. load_bindings() empties the list and read_binding_line() appends
// to it line by line. An unknown kind or a pin out of range is logged and drops the line, while a
// missing or unknown command is logged but keeps the binding.
constexpr char const *word_delimiters = "\t ";
constexpr char const *command_delimiters = "\t ;";
constexpr std::uint64_t pin_count = 128; // 16 received data bytes

bool kind_of(std::string const &word, int &kind)
{
    if (word == "impulse") {
        kind = uart_input_binding::impulse;
    } else if (word == "toggle") {
        kind = uart_input_binding::toggle;
    } else if (word == "value") {
        kind = uart_input_binding::value;
    } else {
        return false;
    }
    return true;
}

} // namespace

bool uart_link::load_bindings()
{
    bindings.clear();
    return input::read_binding_lines("zq41_input-uart.ini",
                                     [this](std::string const &line) { read_binding_line(line); });
}

void uart_link::read_binding_line(std::string const &line)
{
    cParser words(line, cParser::source_kind::text);
    auto const pin_text = words.next_token(true, word_delimiters);
    auto const kind_text = words.next_token(true, word_delimiters);
    // Lines with fewer than two words are passed over without a log entry.
    if (pin_text.empty() || kind_text.empty()) {
        return;
    }
    std::uint64_t pin = 0;
    std::from_chars(pin_text.data(), pin_text.data() + pin_text.size(), pin);
    auto const entry = "Uart binding for input pin " + std::to_string(pin);
    uart_input_binding binding;
    binding.pin = pin;
    if (!kind_of(kind_text, binding.kind)) {
        write_log_str(entry + " specified unknown control type, \"" + kind_text + "\"", log_types::generic);
        return;
    }
    // Pin 127 is the last one accepted: byte 15, bit 7.
    if (pin >= pin_count) {
        // past the received bytes: the binding would read beyond them
        write_log_str(entry + " specified pin out of range", log_types::generic);
        return;
    }
    // The slots point into the local binding, so they must be filled before push_back copies it.
    // For a toggle the first command belongs to the pin being set, the second to its being
    // cleared.
    std::vector<command_id *> slots{&binding.first};
    if (binding.kind == uart_input_binding::toggle) {
        slots.push_back(&binding.second);
    }
    for (command_id *slot : slots) {
        auto const name = words.next_token(true, command_delimiters);
        if (name.empty()) {
            write_log_str(entry + " didn't specify associated command(s)", log_types::generic);
            break;
        }
        *slot = find_command_id(name);
        // An unknown command leaves -1 in the slot, which the link's post() ignores.
        if (*slot == -1) {
            write_log_str(entry + " specified unknown command, \"" + name + "\"", log_types::generic);
        }
    }
    bindings.push_back(binding);
}
