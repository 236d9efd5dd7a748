// The sound, message and script events: reading, binding, running and writing back.
#include "events/sound_events.h"

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "audio/sound_source.h"
#include "core/logs.h"
#include "core/parser.h"
#include "core/word_text.h"
#include "events/radio_message.h"
#include "events/script_hooks.h"
#include "simulation/registries.h"

namespace {
// Implements three event kinds that share one reading rule: each reader stops with the first token
// it does not own still current, so that the common reader can go on from there. Sound events keep
// their targets in a list of their own, bind them by name in init and act on them in run_type.
// Message events only gather and write back a text, and Lua events call a handler behind a
// catch-all.
constexpr int mode_play = 1;
constexpr int mode_loop = -1;
constexpr int mode_stop = 0;

std::string_view mode_word(int mode)
{
    switch (mode) {
    case mode_play: return "play";
    case mode_loop: return "loop";
    default: return "stop";
    }
}
} // namespace

// ---- sound ----

std::string sound_event::type() const { return "sound"; }

// Split as every target list is, then kept in the sound list instead.
void sound_event::deserialize_targets(std::string const &text)
{
    // The base class does the splitting, so target lists follow the same syntax here; the names
    // are then moved out before the base list is cleared.
    basic_event::deserialize_targets(text);
    for (auto &target : targets) {
        sound_targets.push_back({nullptr, std::move(target.name)});
    }
    targets.clear();
}

void sound_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    // A missing mode must not swallow the tail keyword: the rest of the file would go with it.
    input.fetch_tokens(1);
    if (input.peek().empty() || is_tail_keyword(input.peek())) {
        return;
    }
    input.pop_int(sound_mode);
    input.fetch_tokens(1);
    if (input.peek().empty() || is_tail_keyword(input.peek())) {
        return;
    }
    input.pop_int(radio_channel);
    // Leaves the word after the channel current, just as the early returns leave the tail keyword.
    input.fetch_tokens(1);
}

void sound_event::init()
{
    for (auto &target : sound_targets) {
        // Each missing sound is reported, not just the first, and a single one is enough to mark
        // the whole event as ignored.
        target.sound = simulation::sound_registry.find(target.name);
        if (target.sound == nullptr) {
            ignored = true;
            report_missing_target("static sound", target.name);
        }
    }
}

void sound_event::run_type()
{
    auto line = "Type: Sound - [" + std::string(mode_word(sound_mode)) + "]";
    if (radio_channel >= 1) {
        line += " [channel " + std::to_string(radio_channel) + "]";
    }
    write_log_str(line, log_types::generic);

    for (auto const &target : sound_targets) {
        // Targets that init could not bind stay in the list with a null sound.
        if (target.sound == nullptr) {
            continue;
        }
        switch (sound_mode) {
        case mode_loop:
            target.sound->play(sound_flags::exclusive | sound_flags::event | sound_flags::looping);
            break;
        case mode_stop:
            target.sound->stop(false);
            break;
        case mode_play:
            // The channel matters for play alone. Mode 1 with channel 3 sends the sound by radio,
            // while mode -1 with channel 3 still loops it in the scenery.
            if (radio_channel < 1) {
                target.sound->play(sound_flags::exclusive | sound_flags::event);
            }
            else {
                simulation::send_radio_message(*target.sound, radio_channel);
            }
            break;
        default:
            break;
        }
    }
}

void sound_event::export_targets(std::ostream &stream) const
{
    // A target that was never bound is written under the name it was read with, so it is not lost
    // on export.
    write_target_names(stream, sound_targets, [](auto const &target) -> std::string const & {
        return target.sound != nullptr ? target.sound->name : target.name;
    });
}

void sound_event::export_type(std::ostream &stream) const
{
    stream << std::to_string(sound_mode) << ' ';
    // The channel is optional when reading, so it is left out when unset: a looping sound without
    // one writes just "-1 ".
    if (radio_channel > 0) {
        stream << std::to_string(radio_channel) << ' ';
    }
}

// ---- message ----

std::string message_event::type() const { return "message"; }

void message_event::deserialize_type(cParser &input, scene::scratch_data &)
{
    for (;;) {
        input.fetch_tokens(1);
        auto const &token = input.peek();
        if (token.empty() || is_tail_keyword(token)) {
            return;
        }
        // Tokens are joined by single blanks, so the spacing between unquoted words is not kept.
        if (!message_text.empty()) {
            message_text += ' ';
        }
        message_text += token;
    }
}

// Always quoted: the text may hold blanks, and escaping keeps quotes in it.
void message_event::export_type(std::ostream &stream) const
{
    stream << quoted_word(message_text);
    stream << ' ';
}

// ---- lua ----

lua_event::lua_event(std::string event_name, double event_delay, double event_random_delay, handler_type event_handler)
    : handler(event_handler)
{
    // These members belong to the base class, which is why they are assigned here and not in the
    // initializer list.
    name = std::move(event_name);
    delay = event_delay;
    random_delay = event_random_delay;
}

std::string lua_event::type() const { return "lua"; }

bool lua_event::is_instant() const { return delay == 0.0 && random_delay == 0.0; }

// The common reader expects a current token after this call, even though this kind reads nothing.
void lua_event::deserialize_type(cParser &input, scene::scratch_data &) { input.fetch_tokens(1); }

// A script error must never leave the event: it becomes one error line and the simulation goes on.
void lua_event::run_type()
{
    if (handler == nullptr) {
        return;
    }
    try {
        handler(this, activator);
    }
    catch (...) {
        // The message is taken from the top of the Lua stack, so it has to be read before anything
        // else uses that stack.
        report_error("lua: " + script_top_string(), log_types::generic);
    }
}
