// Gamepad controls: detection, the bindings file, button and mode-button changes, analogue and three-state axes.
#include "input/gamepad_controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <glm/vec3.hpp>

#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/timer.h"
#include "core/utilities.h"
#include "input/binding_file.h"
#include "input/joystick_source.h"

namespace {

constexpr char const *bindings_file = "zq41_input-gamepad.ini";
constexpr char const *word_delimiters = "\n\r\t ";
constexpr char const *command_delimiters = "\n\r\t ;";

// These ids are matched by number in apply_value and process_axes and have to agree with the
// command catalogue.
constexpr command_id command_viewturn = 127;
constexpr command_id command_movehorizontal = 128;
constexpr command_id command_movehorizontalfast = 129;
constexpr double viewturn_rate = 60.0 * 10.0; // per second of real time
constexpr double three_state_rate = 15.0;     // steps per simulated second at full deflection

void post(command_id command, int action, double param1 = 0.0, double param2 = 0.0) {
    // -1 marks an unbound or unknown command. Dropping it here lets callers post a binding without
    // testing it first.
    if (command == -1) {
        return;
    }
    glm::vec3 location{0.f};
    global_command_bus().post(command, param1, param2, action, 0, location);
}

// A word that is no number reads as 0.
int integer_of(std::string const &word) {
    // from_chars leaves the number alone when it fails, so the 0 also stands for a value too large
    // for an int; digits before other characters still count, "12ab" giving 12.
    int number = 0;
    std::from_chars(word.data(), word.data() + word.size(), number);
    return number;
}

// Leaves the type untouched when the word is unknown.
bool control_type_of(std::string const &word, int &type) {
    if (word == "3state") {
        type = gamepad_controls::three_state;
    } else if (word == "value") {
        type = gamepad_controls::value;
    } else if (word == "value_invert") {
        type = gamepad_controls::value_invert;
    } else {
        return false;
    }
    return true;
}

} // namespace

std::size_t gamepad_controls::mode_hash::operator()(int mode) const noexcept {
    return command_recipient_hash{}(static_cast<command_recipient>(mode));
}

gamepad_controls::gamepad_controls(joystick_source &joysticks) : joysticks_(joysticks) {}

gamepad_controls::gamepad_controls() : gamepad_controls(glfw_joysticks()) {}

bool gamepad_controls::init() {
    // Cleared before the device is looked for, so a repeated init keeps no bindings from the
    // previous one.
    axes.clear();
    buttons.clear();
    char const *name = joysticks_.name(0);
    if (name == nullptr) {
        write_log("No gamepad detected");
        return false;
    }
    write_log_str(std::string("Connected gamepad: ") + name, log_types::generic);
    joystick = 0;
    // The sizes must be set before the bindings are loaded: read_binding_line ignores an axis or
    // button whose index lies outside them.
    axes.resize(joysticks_.axes(joystick).size());
    buttons.resize(joysticks_.buttons(joystick).size());
    // The result is not used: a gamepad without a bindings file still counts as found.
    load_bindings();
    return true;
}

void gamepad_controls::read_state() {
    if (joystick == -1) {
        return;
    }
    // Buttons come first because they may change the mode, and process_axes picks its bindings by
    // the mode of this same frame. The axes must be read before they are processed.
    read_buttons();
    read_axes();
    process_axes();
}

// Only as many as the device reports this frame: it may have changed since init.
void gamepad_controls::read_buttons() {
    auto const states = joysticks_.buttons(joystick);
    std::size_t const count = std::min(states.size(), buttons.size());
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char const now = states[i];
        auto &button = buttons[i];
        // A change posts 1 for a press or 0 for a release, and a button held down posts 2 on every
        // frame.
        if (now != button.last_state) {
            on_button(i, now != 0 ? 1 : 0);
        } else if (now != 0) {
            // A held mode button claims the mode again each frame. With two held the higher index
            // wins, being handled last, and when that one is released the other takes over.
            if (button.mode >= 0) {
                current_mode = static_cast<int>(i);
            }
            post(button.command, 2);
        }
        button.last_state = now;
    }
}

void gamepad_controls::read_axes() {
    auto const readings = joysticks_.axes(joystick);
    std::size_t const count = std::min(readings.size(), axes.size());
    for (std::size_t i = 0; i < count; ++i) {
        axes[i].value = readings[i];
    }
}

// Part steps gathered under one mode must not count towards the command another mode puts on the
// same axis.
void gamepad_controls::reset_accumulators() {
    for (auto &axis : axes) {
        axis.accumulator = 0.f;
    }
}

void gamepad_controls::on_button(std::size_t index, int action) {
    if (index >= buttons.size()) {
        return;
    }
    auto const &button = buttons[index];
    int const own_index = static_cast<int>(index);
    if (button.mode >= 0) {
        // the active mode is the button's own index, whatever number the file gave
        if (action == 0) {
            // Releasing a mode button ends the mode only if it is still its own; another button
            // may have taken over.
            if (current_mode == own_index) {
                current_mode = -1;
                reset_accumulators();
            }
        } else {
            reset_accumulators();
            current_mode = own_index;
        }
    }
    post(button.command, action);
}

void gamepad_controls::process_axes() {
    // "movehorizontal" is always there, so the camera stops even when a mode change leaves no axis on it
    std::map<command_id, analogue_entry> analogue{{command_movehorizontal, {}}};
    for (auto &axis : axes) {
        // Only a binding for exactly the current mode counts. An axis without one rests while that
        // mode lasts and does not fall back to its binding for -1, the state with no mode button
        // held.
        auto const found = axis.bindings.find(current_mode);
        if (found == axis.bindings.end()) {
            continue;
        }
        auto const &binding = found->second;
        if (binding.type == three_state) {
            step_three_state(binding, axis.value, axis.accumulator);
        } else {
            apply_value(binding, axis.value, analogue);
        }
    }
    for (auto const &[command, entry] : analogue) {
        auto &last = last_analogue[command];
        // A return to zero is posted once and then nothing more: readings of 0.4, 0, 0 give two
        // posts. A lever command rests at 0.5, so it is posted on every frame.
        if (entry.param1 == 0.0 && entry.param2 == 0.0 && last.first == 0.0 && last.second == 0.0) {
            continue;
        }
        post(command, entry.action, entry.param1, entry.param2);
        last = {entry.param1, entry.param2};
    }
}

void gamepad_controls::apply_value(axis_binding const &binding, float v,
                                   std::map<command_id, analogue_entry> &analogue) const {
    if (binding.command == -1) {
        return;
    }
    double deflection = 0.0;
    if (std::abs(v) >= dead_zone) {
        // Measured from the edge of the dead zone, so the value grows from 0 without a jump and
        // still reaches 1 at full deflection. With a dead zone of 0.2, a reading of 0.6 gives 0.4
        // / 0.8 = 0.5.
        deflection = (v > 0.f ? v - dead_zone : v + dead_zone) / (1.f - dead_zone);
        // Inverted before the scaling below, so a lever runs from 1 to 0 instead; the zero test
        // avoids a negative zero.
        if (binding.type == value_invert && deflection != 0.0) {
            deflection = -deflection;
        }
    }
    if (binding.command == command_viewturn) {
        // Scaled by the real time of the frame, so the turning speed does not depend on the frame
        // rate: full deflection over 0.02 s gives 12.
        deflection *= timer_real_delta() * viewturn_rate;
    } else if (binding.command != command_movehorizontal && binding.command != command_movehorizontalfast) {
        deflection = deflection * 0.5 + 0.5; // -1..1 onto the 0..1 of a lever
    }
    // Two axes may share a command, one filling each parameter, and go out as a single post. If
    // both fill the same parameter, the later axis wins.
    auto &entry = analogue[binding.command];
    entry.action = 1;
    (binding.second == 1 ? entry.param2 : entry.param1) = deflection;
}

void gamepad_controls::step_three_state(axis_binding const &binding, float v, float &accumulator) const {
    float const rate = static_cast<float>(timer_delta() * three_state_rate);
    command_id const positive = binding.command;
    command_id const negative = binding.second;
    if (v >= 0.f) {
        // The stick has crossed the centre: the opposite command is released and its part step
        // dropped before the new side starts counting.
        if (accumulator < 0.f && negative != -1) {
            post(negative, 0);
            accumulator = 0.f;
        }
        if (positive == -1) {
            return;
        }
        if (v > dead_zone) {
            accumulator += (v - dead_zone) / (1.f - dead_zone) * rate;
            for (; accumulator > 1.f; accumulator -= 1.f) {
                post(positive, 1);
            }
        } else {
            // Inside the dead zone the release is posted on every frame, not just on the first.
            post(positive, 0);
            accumulator = 0.f;
        }
        return;
    }
    if (positive == -1) {
        return;
    }
    if (accumulator > 0.f) {
        post(positive, 0);
        accumulator = 0.f;
    }
    if (v < -dead_zone) {
        // The sum is negative here and grows downwards, so -1.5 posts one press and leaves -0.5.
        accumulator += (v + dead_zone) / (1.f - dead_zone) * rate;
        for (; accumulator < -1.f; accumulator += 1.f) {
            post(negative, 1);
        }
    } else {
        post(negative, 0);
        accumulator = 0.f;
    }
}

bool gamepad_controls::load_bindings() {
    // False when the file is missing or unreadable; the axes and buttons then stay unbound, as
    // init left them.
    return input::read_binding_lines(bindings_file, [this](std::string const &line) { read_binding_line(line); });
}

void gamepad_controls::read_binding_line(std::string const &line) {
    cParser words(line, cParser::source_kind::text);
    // The first word names the control together with its index, as in "axis3".
    auto const entry = words.next_token(true, word_delimiters);
    std::pair<std::string, int> split;
    try {
        split = split_name_and_number(entry);
    } catch (std::logic_error const &) {
        return; // a number part that is no integer ("axis-"): the line is ignored
    }
    auto const &[name, number] = split;
    // Tested before the cast, which would turn a negative number into a huge index.
    if (number < 0) {
        return;
    }
    auto const index = static_cast<std::size_t>(number);
    if (name == "axis" && index < axes.size()) {
        read_axis_line(words, entry, axes[index]);
    } else if (name == "button" && index < buttons.size()) {
        read_button_line(words, entry, buttons[index]);
    }
}

void gamepad_controls::read_axis_line(cParser &words, std::string const &entry, axis_record &axis) {
    // A mode word applies to the controls after it until the next one, and those before any mode
    // word belong to -1. Its number has to be the index of the mode button, since that is what
    // current_mode holds.
    int mode = -1;
    for (auto word = words.next_token(true, word_delimiters); !word.empty();
         word = words.next_token(true, word_delimiters)) {
        std::pair<std::string, int> split;
        try {
            split = split_name_and_number(word);
        } catch (std::logic_error const &) {
            // A word whose number part cannot be read is kept whole and goes on to the control
            // type test.
            split = {word, 0};
        }
        if (split.first == "mode") {
            mode = split.second;
            continue;
        }
        int type = three_state;
        if (!control_type_of(word, type)) {
            write_log_str("Gamepad binding for " + entry + " specified unknown control type, \"" + word + "\"",
                          log_types::generic);
            // Only this word is skipped; the words after it are tested as control types in their
            // turn.
            continue;
        }
        // A second control for the same mode overwrites the first.
        auto &binding = axis.bindings[mode];
        binding.type = type;
        if (type == three_state) {
            read_commands({&binding.command, &binding.second}, words, entry);
        } else {
            read_commands({&binding.command}, words, entry);
            // The word after the command is taken as the parameter choice whatever it is, so a
            // following mode word needs "x" or a similar word before it. Only "y" and "2" select
            // the second parameter.
            auto const target = words.next_token(true, command_delimiters);
            binding.second = target == "y" || target == "2" ? 1 : 0;
        }
    }
}

void gamepad_controls::read_button_line(cParser &words, std::string const &entry, button_record &button) {
    auto const word = words.next_token(true, command_delimiters);
    if (word == "mode") {
        auto const index = words.next_token(true, command_delimiters);
        if (index.empty()) {
            write_log_str("Gamepad binding for " + entry + " didn't specify mode index", log_types::generic);
            return;
        }
        // Any number from 0 up merely marks the button as a mode button, and a word that is no
        // number does so too, since it reads as 0.
        button.mode = integer_of(index);
        return;
    }
    read_commands({&button.command}, words, entry);
}

void gamepad_controls::read_commands(std::vector<command_id *> const &slots, cParser &words,
                                     std::string const &entry) {
    // Goes on after a missing word, so each remaining slot is set to -1 and reported rather than
    // keeping an old command.
    for (command_id *slot : slots) {
        auto const word = words.next_token(true, command_delimiters);
        if (word.empty()) {
            write_log_str("Gamepad binding for " + entry + " didn't specify associated command(s)",
                          log_types::generic);
            *slot = -1;
            continue;
        }
        *slot = find_command_id(word);
        if (*slot == -1) {
            write_log_str("Gamepad binding for " + entry + " specified unknown command, \"" + word + "\"",
                          log_types::generic);
        }
    }
}
