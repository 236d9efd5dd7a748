// The sound, message and script events: scenery sounds played or sent by radio, a carried text, and a Lua handler.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "events/basic_event.h"

class sound_source;

// One sound an event acts on: the name as written and the sound bound to it after loading.
struct sound_target {
    sound_source *sound = nullptr; // not owning; null until bound or when missing
    std::string name;
};

// "sound": plays, loops or stops scenery sounds, or sends them as radio messages.
// Its targets live in `sound_targets`; `basic_event::targets` stays empty.
class sound_event : public basic_event {
public:
    sound_event() = default;

    void init() override;
    std::string type() const override;

    std::vector<sound_target> sound_targets;
    int sound_mode = 0;    // 1 play, -1 loop, 0 stop; any other value does nothing
    int radio_channel = 0; // from 1 up, "play" sends the sound as a radio message on it

protected:
    void deserialize_targets(std::string const &text) override;
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override;
    void export_targets(std::ostream &stream) const override;
};

// "message": carries a text that is read and written back; a run only logs the launch.
class message_event : public basic_event {
public:
    message_event() = default;

    void init() override {}
    std::string type() const override;

    std::string message_text;

protected:
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override {}
    void export_type(std::ostream &stream) const override;
};

// Made by the scripting side, never read from scenery: a run calls the script's handler.
class lua_event : public basic_event {
public:
    // The form the scripting side casts Lua functions to.
    using handler_type = void (*)(basic_event *event, TDynamicObject *activator);

    lua_event() = default;
    lua_event(std::string event_name, double event_delay, double event_random_delay, handler_type event_handler);

    void init() override {}
    // Runs at once when queued unless a delay or a random delay is set.
    bool is_instant() const override;
    std::string type() const override;

    handler_type handler = nullptr; // null: a run does nothing

protected:
    // Has no words of its own: only fetches the next token for the common reader.
    void deserialize_type(cParser &input, scene::scratch_data &scratch) override;
    void run_type() override;
    void export_type(std::ostream &stream) const override {}
};
