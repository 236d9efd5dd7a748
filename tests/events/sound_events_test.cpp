// Sound, message and script events: their text and written form, sound binding and runs, radio, and the Lua handler.
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"

#include "audio/sound_source.h"
#include "events/sound_events.h"
#include "multi_event_support.h"
#include "vehicle/dynamic_object.h"
#include "core/settings.h"
#include "tests/core/test_support.h"
#include "tests/support/tiny_wav.h"

namespace {

using namespace multi_event_test;

// Hands ownership to the sound registry, where event binding looks static sounds up by name. The
// reference is taken before the move, because the local pointer is empty afterwards.
sound_source &add_sound(std::string const &name)
{
    auto sound = std::make_unique<sound_source>();
    sound->name = name;
    auto &kept = *sound;
    simulation::sound_registry.insert(std::move(sound), name);
    return kept;
}

// Reads the names from the event's own sound_targets, in their stored order. Names are there
// straight after reading, before init_events has bound a sound to them.
std::vector<std::string> sound_names(sound_event const &event)
{
    std::vector<std::string> names;
    for (auto const &target : event.sound_targets) {
        names.push_back(target.name);
    }
    return names;
}

// One entry with what its reading must give: the sound names left after "none" is dropped, the
// mode, the radio channel and the text the event writes back.
struct sound_text_case {
    std::string text;
    std::vector<std::string> names;
    int mode;
    int channel;
    std::string written;
};

class sound_event_test : public event_kind_test {};

// A written entry must be a fixed point: reading it again and writing it once more gives the same
// text. The first pass starts from loosely written input, the second from the event's own output.
TEST_F(sound_event_test, reads_names_mode_and_channel_and_writes_them_back)
{
    // Commas split names just as bars do, and "none" among them is dropped, so "a,none|b" becomes
    // a and b and is written "a|b". A channel of -4 is kept in the field but left out of the
    // written form, and the junk word after the channel is skipped.
    std::vector<sound_text_case> const cases{
        {"event s1 sound 1.5 a|b 1 randomdelay 2 departuredelay 30 endevent", {"a", "b"}, 1, 0,
         "event s1 sound 1.5 a|b 1 randomdelay 2 departuredelay 30 endevent\n"},
        {"event s sound 0 a,none|b -1 endevent", {"a", "b"}, -1, 0, "event s sound 0 a|b -1 endevent\n"},
        {"event s sound 0 a 1 2 endevent", {"a"}, 1, 2, "event s sound 0 a 1 2 endevent\n"},
        {"event s sound 0 none 0 -4 endevent", {}, 0, -4, "event s sound 0 none 0 endevent\n"},
        {"event s sound 0 a 1 2 junk endevent", {"a"}, 1, 2, "event s sound 0 a 1 2 endevent\n"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.text);
        auto const event = read_event(c.text);
        auto const *sound = dynamic_cast<sound_event const *>(event.get());
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound_names(*sound), c.names);
        // The common target list stays empty for this kind, so code that walks targets finds no
        // sounds here.
        EXPECT_TRUE(sound->targets.empty());
        EXPECT_EQ(sound->sound_mode, c.mode);
        EXPECT_EQ(sound->radio_channel, c.channel);
        EXPECT_EQ(written(*sound), c.written);

        // The channel is not compared on this second pass, because a negative one is not written:
        // -4 from the fourth case has no place in "event s sound 0 none 0 endevent".
        auto const again = read_event(c.written);
        EXPECT_EQ(sound_names(dynamic_cast<sound_event const &>(*again)), c.names);
        EXPECT_EQ(written(*again), c.written);
    }
}

TEST_F(sound_event_test, missing_mode_leaves_the_end_of_the_entry_for_the_next_one)
{
    read_events("event s sound 0 a endevent event after message 0 none endevent");
    auto const *sound = find<sound_event>("s");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->sound_mode, 0);
    // Had the reader swallowed "endevent" as the missing mode, it would have run on into the
    // second entry, and "after" would not have been registered as an event of its own.
    EXPECT_NE(find<message_event>("after"), nullptr);
}

// Binding does not stop at the first missing name: the one after the existing bell is reported
// too. A single missing sound is enough to have the whole event ignored, while event t, which
// names just the bell, stays usable.
TEST_F(sound_event_test, every_missing_sound_is_reported_and_makes_the_event_ignored)
{
    auto &bell = add_sound("bell");
    read_events("event s sound 0 ghost1|bell|ghost2 1 endevent event t sound 0 bell 1 endevent");
    simulation::event_registry.init_events();
    EXPECT_EQ(log.count("Bad event: \"s\" (type: sound) can't find static sound \"ghost1\""), 1u);
    EXPECT_EQ(log.count("Bad event: \"s\" (type: sound) can't find static sound \"ghost2\""), 1u);
    auto const &s = *find<sound_event>("s");
    EXPECT_TRUE(s.ignored);
    // Index 1 still belongs to the bell, so a name that was not found keeps its slot in the list
    // and the later ones do not move up.
    EXPECT_EQ(s.sound_targets[1].sound, &bell);
    EXPECT_FALSE(find<sound_event>("t")->ignored);

    log.clear();
    simulation::event_registry.add_to_queue(find<sound_event>("s"), nullptr);
    step_frame(0.3);
    EXPECT_EQ(log.count_starting("sound "), 0u);
}

// One run of an event over two sounds: the mode and channel put into its text, the log line
// expected and the play flags both sounds must end with.
struct sound_run_case {
    int mode;
    int channel;
    std::string line;  // after the launch line
    int flags;         // of both sounds afterwards; they were playing a loop before
};

TEST_F(sound_event_test, runs_play_loop_stop_or_radio_on_each_sound_in_order)
{
    // The sound paths are relative, so the file is written below the directory made current here.
    // The second object is declared after the first and is therefore destroyed before it.
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    test_support::write_tiny_wav(scratch.path() / "sounds/t.wav");
    global_settings().soundenabled = true;
    // The channel matters for play: mode 1 with channel 2 leaves both sounds at 0x81, as the
    // message goes to the radio instead. A stop with channel 3 still stops the sounds themselves.
    // Mode 2 is logged as a stop but leaves the flags as they were.
    std::vector<sound_run_case> const cases{
        {1, 0, "Type: Sound - [play]", 0x82},
        {-1, 0, "Type: Sound - [loop]", 0x83},
        {0, 0, "Type: Sound - [stop]", 0},
        {0, 3, "Type: Sound - [stop] [channel 3]", 0},
        {1, 2, "Type: Sound - [play] [channel 2]", 0x81},
        {2, 0, "Type: Sound - [stop]", 0x81},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.channel));
        // Each case registers a, b and s again under the same names, so the tables must be emptied
        // first. The references below belong to this pass alone.
        reset_tables();
        auto &a = add_sound("a");
        auto &b = add_sound("b");
        for (auto *sound : {&a, &b}) {
            sound->deserialize_text("sounds/t.wav", 0);
            // Starting from 0x81 tells the outcomes apart: 0 means stopped, 0x82 or 0x83 means
            // started anew, and an unchanged 0x81 means the event left the sound alone.
            sound->play(0x81);
        }
        // The channel is written even when it is 0, which counts as no channel: the expected line
        // then has no "[channel ...]" part.
        read_events("event s sound 0 a|b " + std::to_string(c.mode) + " " + std::to_string(c.channel) + " endevent");
        simulation::event_registry.init_events();
        simulation::event_registry.add_to_queue(find<sound_event>("s"), nullptr);
        step_frame(0.3);

        EXPECT_EQ(lines_from("EVENT LAUNCHED: s"), (std::vector<std::string>{"EVENT LAUNCHED: s", c.line}));
        EXPECT_EQ(a.play_flags(), c.flags);
        EXPECT_EQ(b.play_flags(), c.flags);
    }
}

// With a channel given, play queues one message per sound in the player's cab. Two separate files
// are used so that the two messages can be told apart by their buffers.
TEST_F(sound_event_test, radio_play_goes_to_the_player_cab)
{
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    test_support::write_tiny_wav(scratch.path() / "sounds/a.wav");
    test_support::write_tiny_wav(scratch.path() / "sounds/b.wav");
    TDriverCab cab;
    simulation::player_cab = &cab;
    reset_tables();
    add_sound("a").deserialize_text("sounds/a.wav", 0);
    add_sound("b").deserialize_text("sounds/b.wav", 0);
    read_events("event s sound 0 a|b 1 2 endevent");
    simulation::event_registry.init_events();
    simulation::event_registry.add_to_queue(find<sound_event>("s"), nullptr);
    step_frame(0.3);
    // The cab is a local object, so the global pointer is cleared before the first ASSERT, which
    // could leave the test early and keep a pointer to a destroyed cab.
    simulation::player_cab = nullptr;

    ASSERT_EQ(cab.radio_messages.size(), 2u);
    // the queued copies play the sounds' own parts, in the order sent
    EXPECT_EQ(cab.radio_messages[0].sound->main_part().buffer, simulation::sound_registry.find("a")->main_part().buffer);
    EXPECT_EQ(cab.radio_messages[1].sound->main_part().buffer, simulation::sound_registry.find("b")->main_part().buffer);
    // Without this check the order test above would prove nothing: if both sounds shared one
    // buffer, swapped messages would pass as well.
    EXPECT_NE(cab.radio_messages[0].sound->main_part().buffer, cab.radio_messages[1].sound->main_part().buffer);
    EXPECT_EQ(cab.radio_messages[0].channel, 2);
    EXPECT_EQ(cab.radio_messages[1].channel, 2);
}

TEST(sound_source_text, writes_a_sound_node_without_the_sounds_folder_and_nothing_without_a_file)
{
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    test_support::write_tiny_wav(scratch.path() / "sounds/station/bell.wav");
    // The 500 given here comes back as the first number of the written node line, and the offset
    // supplies its three coordinates.
    sound_source sound(sound_placement::external, 500.f);
    sound.name = "bell";
    sound.offset(1.5f, 2.f, -3.25f);
    std::ostringstream none;
    sound.export_as_text(none);
    EXPECT_EQ(none.str(), "");

    // The file is loaded with its "sounds/" folder but written as "station/bell.wav". Before this
    // call the source had no file and therefore wrote nothing at all.
    sound.deserialize_text("sounds/station/bell.wav", 0);
    std::ostringstream out;
    sound.export_as_text(out);
    EXPECT_EQ(out.str(), "node 500 0 bell sound 1.5 2 -3.25 station/bell.wav endsound\n");

    sound.name.clear(); // read back as no name
    std::ostringstream unnamed;
    sound.export_as_text(unnamed);
    EXPECT_EQ(unnamed.str(), "node 500 0 none sound 1.5 2 -3.25 station/bell.wav endsound\n");
}

struct message_case {
    std::string text;
    std::string message;
    std::string written;
};

class message_event_test : public event_kind_test {};

// Lower case applies to bare words; quoted text keeps its capitals. The written form is quoted so
// that a second reading changes nothing.
TEST_F(message_event_test, text_is_kept_lower_case_and_written_quoted_so_it_reads_back)
{
    // In bare text the semicolon separates words and the comment is dropped, so "a;b // note"
    // becomes "a b". A tail keyword such as randomdelay ends the message, which may leave it
    // empty; it is then written as an empty pair of quotes.
    std::vector<message_case> const cases{
        {"event m message 0 none Hello World endevent", "hello world",
         "event m message 0 none \"hello world\" endevent\n"},
        {"event m message 0 none \"Say \\\"Hi\\\" \\\\o/\" endevent", "Say \"Hi\" \\o/",
         "event m message 0 none \"Say \\\"Hi\\\" \\\\o/\" endevent\n"},
        {"event m message 0 none a;b // note\n randomdelay 1 endevent", "a b",
         "event m message 0 none \"a b\" randomdelay 1 endevent\n"},
        {"event m message 0 none randomdelay 1 endevent", "", "event m message 0 none \"\" randomdelay 1 endevent\n"},
    };
    for (auto const &c : cases) {
        SCOPED_TRACE(c.text);
        auto const event = read_event(c.text);
        EXPECT_EQ(dynamic_cast<message_event const &>(*event).message_text, c.message);
        EXPECT_EQ(written(*event), c.written);

        auto const again = read_event(c.written);
        EXPECT_EQ(dynamic_cast<message_event const &>(*again).message_text, c.message);
        // Shows that "randomdelay 1" was read as the event's delay and not as words of the
        // message, in both passes.
        EXPECT_EQ(again->random_delay, event->random_delay);
        EXPECT_EQ(written(*again), c.written);
    }
}

// The arguments one handler call received. Both pointers are just for comparison; the record owns
// neither object.
struct handler_call {
    basic_event *event;
    TDynamicObject *activator;
};
// The handlers are free functions without state of their own, so their calls are collected here.
// SetUp empties the list, which keeps one test's calls out of the next.
std::vector<handler_call> handler_calls;

void record_call(basic_event *event, TDynamicObject *activator) { handler_calls.push_back({event, activator}); }
void failing_handler(basic_event *, TDynamicObject *) { throw std::runtime_error("attempt to call a nil value"); }

class lua_event_test : public event_kind_test {
protected:
    void SetUp() override
    {
        event_kind_test::SetUp();
        handler_calls.clear();
        vehicle.Name = "loco";
    }

    // Takes the raw pointer before the event moves into the registry, and gives null when the
    // registry refuses the event. A null handler is accepted and passed on.
    lua_event *insert(std::string const &name, double delay, double random_delay, lua_event::handler_type handler)
    {
        auto event = std::make_unique<lua_event>(name, delay, random_delay, handler);
        auto *kept = event.get();
        return simulation::event_registry.insert(std::move(event)) ? kept : nullptr;
    }

    // Member of the fixture, so it outlives the steps of a test in which a queued event still
    // refers to it as its activator.
    TDynamicObject vehicle;
};

// Both delays must be exactly zero. The case of -1 shows that a negative delay does not count as
// none.
TEST_F(lua_event_test, is_instant_only_without_any_delay)
{
    struct instant_case {
        double delay;
        double random_delay;
        bool instant;
    };
    for (auto const c : {instant_case{0.0, 0.0, true}, instant_case{0.0, 2.0, false}, instant_case{1.0, 0.0, false},
                         instant_case{-1.0, 0.0, false}}) {
        lua_event const event("l", c.delay, c.random_delay, record_call);
        EXPECT_EQ(event.is_instant(), c.instant) << c.delay << " " << c.random_delay;
        EXPECT_EQ(event.type(), "lua");
    }
}

TEST_F(lua_event_test, instant_event_calls_the_handler_inside_the_queueing_call_with_the_activator)
{
    auto *event = insert("script_ev", 0.0, 0.0, record_call);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(simulation::event_registry.find_event("script_ev"), event);

    // No frame is stepped between this call and the checks, so the handler must have run inside
    // it. The empty queue afterwards shows that the event did not pass through it.
    EXPECT_TRUE(simulation::event_registry.add_to_queue(event, &vehicle));
    ASSERT_EQ(handler_calls.size(), 1u);
    EXPECT_EQ(handler_calls[0].event, event);
    EXPECT_EQ(handler_calls[0].activator, &vehicle);
    EXPECT_EQ(log.count("EVENT LAUNCHED by loco: script_ev"), 1u);
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);

    // Queued again without a vehicle, the event must hand over null and not the activator left
    // from the first call.
    simulation::event_registry.add_to_queue(event, nullptr);
    ASSERT_EQ(handler_calls.size(), 2u);
    EXPECT_EQ(handler_calls[1].activator, nullptr);
}

TEST_F(lua_event_test, random_delay_sends_the_event_through_the_queue)
{
    auto *event = insert("script_ev", 0.0, 2.0, record_call);
    simulation::event_registry.add_to_queue(event, &vehicle);
    EXPECT_TRUE(handler_calls.empty());
    EXPECT_EQ(simulation::event_registry.queue_head, event);
    // Eight frames of 0.3 s make 2.4 s, more than the longest possible draw of 2 s. The loop ends
    // at the first call, so the count of one below holds for any draw.
    for (auto frame = 0; frame < 8 && handler_calls.empty(); ++frame) {
        step_frame(0.3); // the draw is at most 2 s
    }
    ASSERT_EQ(handler_calls.size(), 1u);
    EXPECT_EQ(handler_calls[0].activator, &vehicle);
}

// The exception a handler throws must not leave add_to_queue, because it would otherwise break
// into whatever queued the event. An event with no handler still logs its launch.
TEST_F(lua_event_test, handler_error_becomes_one_log_line_and_no_handler_does_nothing)
{
    auto *failing = insert("failing", 0.0, 0.0, failing_handler);
    auto *empty = insert("empty", 0.0, 0.0, nullptr);
    EXPECT_NO_THROW(simulation::event_registry.add_to_queue(failing, nullptr));
    EXPECT_EQ(log.count("lua: "), 1u);

    log.clear();
    EXPECT_NO_THROW(simulation::event_registry.add_to_queue(empty, nullptr));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"EVENT LAUNCHED: empty"});
}

} // namespace
