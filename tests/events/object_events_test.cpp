// Scenery-object events: their text forms, bindings and what a run does to models, tracks, power sources and settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "events/event_registry.h"
#include "events/memcell.h"
#include "events/object_events.h"
#include "tests/support/copydata_recorder.h"
#include "resources/submodel.h"
#include "scene/traction.h"
#include "scene/traction_power_source.h"
#include "simulation/registries.h"
#include "scene/scratch_data.h"
#include "tests/core/test_support.h"
#include "tests/scene/track_support.h"
#include "tests/support/bare_model.h"
#include "tests/support/log_capture.h"
#include "vehicle/anim_model.h"

namespace {

// Reads one "event ..." entry; the parser is left for the caller to read what follows.
std::unique_ptr<basic_event> read_event(cParser &parser)
{
    // The leading word is taken here because make_event() expects the parser to stand behind it,
    // at the event's name.
    EXPECT_EQ(parser.take_string(), "event");
    auto event = make_event(parser);
    if (event) {
        scene::scratch_data scratch;
        event->deserialize(parser, scratch);
    }
    return event;
}

std::unique_ptr<basic_event> read_event(std::string const &text)
{
    // The parser ends with this call, so words after the entry are lost; a test that checks what
    // follows uses the other overload.
    cParser parser(text, cParser::source_kind::text);
    return read_event(parser);
}

std::string written(basic_event const &event)
{
    std::ostringstream stream;
    event.export_as_text(stream);
    return stream.str();
}

template <typename Kind>
Kind *as(std::unique_ptr<basic_event> const &event)
{
    // The result borrows from the unique_ptr and is valid only as long as that holds the event.
    auto *kind = dynamic_cast<Kind *>(event.get());
    EXPECT_NE(kind, nullptr);
    return kind;
}

// Registries, a null renderer and settings, fresh for each test.
class object_events : public ::testing::Test {
protected:
    // Both are globals that single tests change. The switch test's sink also refers to a vector
    // local to that test, so it must not stay installed.
    void TearDown() override
    {
        debug_mode = false;
        test_support::copydata_set_text_sink({});
    }

    // Registers a model whose mesh has just the named sub-models; an empty list gives one in which
    // no sub-model can be found. The registry owns the model, so the returned pointer is good
    // until its slot is cleared.
    TAnimModel *add_model(std::string const &name, std::vector<std::string> submodels = {"arm"})
    {
        scene::node_header header;
        header.name = name;
        header.type = "model";
        auto model = std::make_unique<TAnimModel>(header);
        model->Model = test_support::bare_model(submodels);
        auto *raw = model.get();
        simulation::model_registry.insert(std::move(model), name);
        return raw;
    }
    template <typename Node>
    Node *add_node(std::string const &name, std::string const &type, auto &table)
    {
        // Node can't be deduced and is named by the caller, while the table's type follows from
        // the argument. As with models, the table takes ownership and the caller gets a borrowed
        // pointer.
        scene::node_header header;
        header.name = name;
        header.type = type;
        auto node = std::make_unique<Node>(header);
        auto *raw = node.get();
        table.insert(std::move(node), name);
        return raw;
    }
    // Reads an event, keeps it in the registry and binds it.
    basic_event *bound_event(std::string const &text)
    {
        auto event = read_event(text);
        // Taken before the move, which leaves `event` empty; the object itself stays at the same
        // address inside the registry.
        auto *raw = event.get();
        EXPECT_TRUE(simulation::event_registry.insert(std::move(event)));
        // Binds this event alone, at once. Whatever it names, be it a model, a track, a cell or a
        // completion event, must have been added earlier in the test.
        raw->init();
        return raw;
    }
    // Runs the event directly, without the queue, so its delay plays no part and it has no
    // launching vehicle.
    static void launch(basic_event *event) { event->run(); }

    track_test::world world;
};

// ---------------------------------------------------------------------------------------------
// text forms

TEST_F(object_events, every_kind_writes_its_words_back_and_reads_its_own_text_again)
{
    // Each text is a keyword, a delay, a target and the kind's own words. The expected part shows
    // the defaults and clean-ups: "spin" is no known animation and becomes "none", a missing
    // voltage becomes -1, a missing track speed 0, the texture slot -3 becomes 3, and "yes" and
    // "true" both become 1.
    struct row {
        char const *text;
        char const *expected; // the kind's words between the targets and the tail
    };
    row const rows[] = {
        {"animation 0 m rotate arm 0 90 0 12.5", "rotate arm 0 90 0 12.5 "},
        {"animation 0 m translate arm 0.1 -2 3 4", "translate arm 0.1 -2 3 4 "},
        {"animation 0 m digital arm 1 2 3 4", "digital arm 1 2 3 4 "},
        {"animation 0 m spin arm 1 2 3 4", "none \"\\\"\\\"\" 0 0 0 0 "},
        {"animation 0 m rotate", "rotate \"\\\"\\\"\" 0 0 0 0 "},
        {"lights 0 m 1 -1 0", "1 -1 0 "},
        {"lights 0 m", ""},
        {"texture 0 m -3 skin none", "3 skin none "},
        {"texture 0 m 2 a.mat cell", "2 a.mat cell "},
        {"switch 0 t 1", "1 "},
        {"switch 0 t 0 0.2", "0 0.2 "},
        {"switch 0 t 0 -1 0.5", "0 -1 0.5 "},
        {"switch 0 t 0 0.2 0.5", "0 0.2 0.5 "},
        {"trackvel 0 t 40", "40 "},
        {"trackvel 0 t 0.1", "0.1 "},
        {"trackvel 0 t", "0 "},
        {"voltage 0 p 3000", "3000 "},
        {"voltage 0 p", "-1 "},
        {"visible 0 m no", "0 "},
        {"visible 0 m yes", "1 "},
        {"visible 0 m true", "1 "},
        {"friction 0 none 0.35", "0.35 "},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.text);
        std::string const text = r.text;
        auto const space = text.find(' ');
        // "lights 0 m 1 -1 0" splits into the keyword "lights" and the rest "0 m 1 -1 0".
        auto const keyword = text.substr(0, space);
        auto const rest = text.substr(space + 1);
        // The tail keywords and the next entry must survive the kind's reader.
        cParser parser("event e " + text + " randomdelay 2 endevent node", cParser::source_kind::text);
        auto event = read_event(parser);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->type(), keyword);
        EXPECT_EQ(event->random_delay, 2.0);
        // The next word being "node" shows that reading took "endevent" and nothing beyond it.
        EXPECT_EQ(parser.take_string(), "node");
        // Cuts at the second space, leaving the delay and target: "0 m 1 -1 0" gives "0 m". With
        // no second space, as in "0 m", find() returns npos and substr() keeps the whole string.
        auto const targets = rest.substr(0, rest.find(' ', rest.find(' ') + 1));
        auto const first = written(*event);
        EXPECT_EQ(first, "event e " + keyword + " " + targets + " " + r.expected + "randomdelay 2 endevent\n");
        // Reading the written form must change nothing more, so defaults filled in by the first
        // pass have to be valid input themselves.
        EXPECT_EQ(written(*read_event(first)), first);
    }
}

// These entries break off before "endevent". At the end of input take_string() gives an empty
// word, and each reader must take that as its end instead of waiting for the closing word.
TEST_F(object_events, readers_stop_at_the_end_of_input)
{
    for (auto const *text : {"event e lights 0 m 1 2", "event e switch 0 t 1 0.5", "event e texture 0 m 2",
                             "event e animation 0 m rotate arm 1", "event e trackvel 0 t", "event e visible 0 m"}) {
        SCOPED_TRACE(text);
        cParser parser(text, cParser::source_kind::text);
        ASSERT_NE(read_event(parser), nullptr);
        EXPECT_EQ(parser.take_string(), "");
    }
}

// Ten values meet eight places: the ninth and tenth are each reported and dropped, hence two
// messages, and the eighth place still holds 8. Only the kept values are written back.
TEST_F(object_events, lights_beyond_the_eighth_are_reported_once_each)
{
    test_support::log_capture log;
    auto event = read_event("event l lights 0 m 1 2 3 4 5 6 7 8 9 10 endevent");
    auto *lights = as<lights_event>(event);
    EXPECT_EQ(lights->light_states[7], 8.f);
    EXPECT_EQ(log.count("Bad event: \"l\" (type: lights) with more than 8 parameters"), 2u);
    EXPECT_EQ(written(*event), "event l lights 0 m 1 2 3 4 5 6 7 8 endevent\n");
}

// The sign is dropped and the result held within 1 to 4, so -3 gives 3, 0 gives 1 and 9 gives 4.
// The smallest int is included because its magnitude does not fit an int: plain negation would
// overflow.
TEST_F(object_events, texture_slot_is_the_clamped_magnitude)
{
    for (auto const &[word, slot] : std::vector<std::pair<std::string, int>>{
             {"-3", 3}, {"0", 1}, {"9", 4}, {"2", 2}, {"-2147483648", 4}, {"2147483647", 4}}) {
        SCOPED_TRACE(word);
        auto event = read_event("event x texture 0 m " + word + " skin none endevent");
        EXPECT_EQ(as<texture_event>(event)->skin_slot, slot);
    }
}

// ---------------------------------------------------------------------------------------------
// binding

TEST_F(object_events, a_missing_target_is_reported_with_the_kind_word_and_ignores_the_event)
{
    // "m" exists so that the rows with "m|gone" have one good target; a single missing one is
    // still enough to have the event ignored.
    add_model("m");
    struct row {
        char const *text;
        char const *message;
    };
    row const rows[] = {
        {"event a animation 0 m|gone rotate arm 0 0 0 1 endevent",
         "Bad event: \"a\" (type: animation) can't find model instance \"gone\""},
        {"event l lights 0 gone 1 endevent", "Bad event: \"l\" (type: lights) can't find model instance \"gone\""},
        {"event x texture 0 gone 1 skin none endevent",
         "Bad event: \"x\" (type: texture) can't find model instance \"gone\""},
        {"event s switch 0 gone 1 endevent", "Bad event: \"s\" (type: switch) can't find track \"gone\""},
        {"event t trackvel 0 gone 40 endevent", "Bad event: \"t\" (type: trackvel) can't find track \"gone\""},
        {"event v voltage 0 gone 3000 endevent",
         "Bad event: \"v\" (type: voltage) can't find power source \"gone\""},
        {"event h visible 0 m|gone 0 endevent", "Bad event: \"h\" (type: visible) can't find item \"gone\""},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.text);
        // A new capture for each row, so the count covers only this row's binding.
        test_support::log_capture log;
        auto *event = bound_event(r.text);
        EXPECT_TRUE(event->ignored);
        EXPECT_EQ(log.count(r.message), 1u);
    }
}

TEST_F(object_events, a_missing_submodel_stops_the_binding_of_later_models)
{
    // This model has no sub-models and comes first in the target list. Binding stops there, so "m"
    // is never bound although it has an "arm", and the container list stays empty.
    add_model("bare", {});
    add_model("m");
    test_support::log_capture log;
    auto *event = static_cast<animation_event *>(bound_event("event a animation 0 bare|m rotate arm 0 0 0 1 endevent"));
    EXPECT_TRUE(event->ignored);
    EXPECT_EQ(log.count("Bad event: \"a\" (type: animation) can't find submodel arm in model instance \"bare\""), 1u);
    EXPECT_TRUE(event->containers.empty());
}

TEST_F(object_events, animation_binding_marks_the_submodel_and_links_its_done_event)
{
    auto *model = add_model("m", {"arm", "door"});
    // Binding looks for an event named model, dot, sub-model, ":done", so this one has to be in
    // the registry before the animations are bound.
    auto *done = bound_event("event m.arm:done lights 0 none endevent");
    auto *first = static_cast<animation_event *>(bound_event("event a1 animation 0 m rotate arm 0 90 0 5 endevent"));
    auto *second = static_cast<animation_event *>(bound_event("event a2 animation 0 m translate arm 0 0 1 2 endevent"));
    auto container = model->GetContainer("arm");
    ASSERT_TRUE(container);
    ASSERT_NE(container->SubModel(), nullptr);
    EXPECT_NE(container->SubModel()->flags & submodel_flags::animated, 0u);
    EXPECT_EQ(container->CompletionTarget(), done);
    ASSERT_EQ(first->containers.size(), 1u);
    ASSERT_EQ(second->containers.size(), 1u);
    // The events hold weak references, so both must be locked to compare the containers behind
    // them. Sharing one lets a rotation and a translation act on the same sub-model.
    EXPECT_EQ(first->containers[0].lock(), second->containers[0].lock()); // one container per sub-model

    // A container that already has a completion target keeps it.
    auto door = model->GetContainer("door");
    // The target is set before any animation binds "door". The ":done" event added next could be
    // found by name, but must not replace it.
    door->SetCompletionTarget(first);
    bound_event("event m.door:done lights 0 none endevent");
    bound_event("event a3 animation 0 m rotate door 0 0 0 1 endevent");
    EXPECT_EQ(door->CompletionTarget(), first);
}

TEST_F(object_events, texture_without_its_cell_reports_and_keeps_the_event)
{
    add_model("m");
    test_support::log_capture log;
    // The name contains "(p2)", which is filled from the cell. Unlike a missing target, a missing
    // cell leaves the event enabled with a null data_cell.
    auto *event = static_cast<texture_event *>(bound_event("event x texture 0 m 1 skin(p2) nocell endevent"));
    EXPECT_EQ(log.count("Bad event: \"x\" (type: texture) can't find memory cell \"nocell\""), 1u);
    EXPECT_FALSE(event->ignored);
    EXPECT_EQ(event->data_cell, nullptr);
}

TEST_F(object_events, visible_binds_a_model_before_a_track_and_finds_wires)
{
    // The track and the model share the name "both" on purpose: the lookup must take the model and
    // leave the track as it is.
    world.load(track_test::straight("both", "0 0 0", "0 0 10"));
    auto *model = add_model("both");
    auto *wire = add_node<TTraction>("wire", "traction", simulation::traction_registry);
    // Set by hand so that the last check can tell an untouched track from one that the event has
    // hidden.
    world.track("both")->visible = true;
    auto *event = bound_event("event h visible 0 both|wire no endevent");
    EXPECT_FALSE(event->ignored);
    launch(event);
    EXPECT_FALSE(model->visible);
    EXPECT_FALSE(wire->visible);
    EXPECT_TRUE(world.track("both")->visible);
}

// ---------------------------------------------------------------------------------------------
// running

TEST_F(object_events, lights_set_given_states_keep_minus_one_and_stop_at_nan)
{
    // The lights start at 5, a value the event never sets, so the untouched ones can be
    // recognised. Of "1 -1 0" the first and third are set, -1 leaves the second at 5, and the NaN
    // behind the last given value ends the loop.
    auto *model = add_model("m");
    for (unsigned int index = 0; index < 8; ++index) {
        model->SetLightState(index, 5.f);
    }
    launch(bound_event("event l lights 0 m 1 -1 0 endevent"));
    std::vector<float> states;
    for (unsigned int index = 0; index < 8; ++index) {
        states.push_back(model->LightState(index));
    }
    EXPECT_EQ(states, (std::vector<float>{1.f, 5.f, 0.f, 5.f, 5.f, 5.f, 5.f, 5.f}));

    // Read without values, this event has NaN in its places, and the test then fills two of them
    // around a gap.
    auto *gap = static_cast<lights_event *>(bound_event("event g lights 0 m endevent"));
    gap->light_states[0] = 2.f;
    gap->light_states[2] = 3.f; // after the NaN of light 2: never reached
    launch(gap);
    EXPECT_EQ(model->LightState(0), 2.f);
    // Still 0 from the first event, not the 3 stored behind the gap.
    EXPECT_EQ(model->LightState(2), 0.f);
}

TEST_F(object_events, texture_fills_the_name_from_its_cell)
{
    auto *model = add_model("m");
    auto *cell = world.add_memcell("c");
    // Only the first line of the text goes into a name, so "skin_(p1)" becomes "skin_Wood".
    cell->text = "Wood\nsecond line";
    // Rounded to the nearest whole number, not cut off: 12.7 gives "plank13". The second value,
    // 7.0, is written as "7" for "(p3)".
    cell->value1 = 12.7;
    cell->value2 = 7.0;
    struct row {
        char const *name;
        char const *material;
    };
    for (auto const &r : {row{"plank(p2)", "plank13"}, row{"(p3)x", "7x"}, row{"skin_(p1)", "skin_Wood"}}) {
        SCOPED_TRACE(r.name);
        launch(bound_event(std::string("event x texture 0 m -3 ") + r.name + " c endevent"));
        EXPECT_EQ(world.material_name(model->ReplaceableTexture(3)), r.material);
        // The next row uses the event name "x" again, so the registry has to be empty by then.
        simulation::event_registry.clear();
    }
    // Without a cell the name is taken as written.
    launch(bound_event("event y texture 0 m 9 plank(p2) none endevent"));
    // Slot 9 is held down to 4. With "none" as the cell there is nothing to fill in, and "(p2)"
    // stays in the name.
    EXPECT_EQ(world.material_name(model->ReplaceableTexture(4)), "plank(p2)");
}

TEST_F(object_events, animation_run_starts_the_bound_containers_and_drops_vanished_ones)
{
    auto *model = add_model("m");
    add_model("n");
    // The three numbers are the target and the fourth is the speed. This event is bound to two
    // models, the next one only to "m", where both act on the same container without disturbing
    // each other's values.
    auto *rotate = static_cast<animation_event *>(bound_event("event r animation 0 m|n rotate arm 0 90 0 12.5 endevent"));
    auto *move = static_cast<animation_event *>(bound_event("event t animation 0 m translate arm 1 2 3 4 endevent"));
    launch(rotate);
    launch(move);
    auto const arm = model->GetContainer("arm");
    EXPECT_EQ(arm->rotate_target, glm::dvec3(0.0, 90.0, 0.0));
    EXPECT_EQ(arm->rotate_speed, 12.5);
    EXPECT_EQ(arm->translate_target, glm::dvec3(1.0, 2.0, 3.0));
    EXPECT_EQ(arm->translate_speed, 4.0);

    simulation::model_registry.clear_slot(1); // "n" goes away with its container
    // The entry of the vanished model is still listed, as an expired weak reference; it is the
    // next run that removes it.
    ASSERT_EQ(rotate->containers.size(), 2u);
    launch(rotate);
    EXPECT_EQ(rotate->containers.size(), 1u);
}

TEST_F(object_events, switch_sets_its_tracks_at_binding_and_at_every_run)
{
    // "s" is a real switch with two paths, while "flagged" is a plain track that serves only to
    // check the category flags.
    world.load(track_test::track_node("s", "switch 0 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 "
                                           "0 0 0 0 0 0 10 0 0 -10 3 0 30 0 300 ") +
               track_test::straight("flagged", "0 0 0", "0 0 10"));
    auto &piece = *world.track("s");
    // Starts without flags, so binding gives it 0x100. The other track already has 2, and that
    // value must not be overwritten.
    piece.CategoryFlags = 0;
    world.track("flagged")->CategoryFlags = 2;
    // Puts the switch in the state opposite to the one the events ask for, so a change at binding
    // can be seen.
    piece.SetSwitchState(1);
    std::vector<std::string> messages;
    test_support::copydata_set_text_sink([&messages](std::string const &text, int type) { messages.push_back(text + " " + std::to_string(type)); });

    bound_event("event quiet switch 0 s 0 0.2 endevent"); // no second parameter: nothing at binding
    EXPECT_EQ(piece.SwitchExtension->State, 1);
    // The third number is what makes the event act already at binding: the state goes to 0 and
    // BladeDelta becomes 0.5.
    auto *event = bound_event("event sw switch 0 s|flagged 0 0.2 0.5 endevent");
    EXPECT_EQ(piece.SwitchExtension->State, 0);
    EXPECT_EQ(piece.SwitchExtension->BladeDelta, 0.5f);
    EXPECT_EQ(piece.CategoryFlags, 0x100);
    EXPECT_EQ(world.track("flagged")->CategoryFlags, 2);

    // Turned back by hand, to show that a run sets the state again and does not rely on what
    // binding did.
    piece.SetSwitchState(1);
    launch(event);
    EXPECT_EQ(piece.SwitchExtension->State, 0);
    EXPECT_TRUE(messages.empty());
    global_settings().multiplayer = 1;
    launch(event);
    // A single message for the run, although there are two targets. Nothing follows "%" because no
    // vehicle launched the event, and the earlier run sent nothing with "multiplayer" off.
    EXPECT_EQ(messages, std::vector<std::string>{"sw% 2"});
}

TEST_F(object_events, trackvel_sets_limits_and_shows_each_result_in_debug_mode)
{
    // The switch is defined with a velocity of 30 of its own. The event asks for 60 on both
    // tracks, but the limit that results on "s" remains 30, the lower of the two.
    world.load(track_test::straight("a", "0 0 0", "0 0 10") +
               track_test::track_node("s", "switch 0 1.435 0.15 25 20 0 flat unvis 0 0 0 0 0 0 0 0 0 0 0 0 30 0 0 "
                                           "0 0 0 0 0 0 10 0 0 -10 3 0 30 0 300 velocity 30"));
    auto *event = bound_event("event v trackvel 0 a|s 60 endevent");
    EXPECT_EQ(world.track("a")->CategoryFlags, 0x200);
    debug_mode = true;
    // Opened after the binding, so the exact comparison covers only what the run writes.
    test_support::log_capture log;
    launch(event);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"EVENT LAUNCHED: v", "Type: TrackVel - [60.00]",
                                                     "actual track velocity for a [60.00]",
                                                     "actual track velocity for s [30.00]"}));
}

TEST_F(object_events, voltage_and_friction_set_their_values_and_say_so)
{
    auto *source = add_node<TTractionPowerSource>("p", "tractionpowersource", simulation::power_source_registry);
    // Opened before the events are bound, so the exact list also shows that binding these two
    // kinds logs nothing.
    test_support::log_capture log;
    launch(bound_event("event v voltage 0 p 3000 endevent"));
    // Friction has no target: it changes one global setting, which is why "none" stands in the
    // target's place.
    launch(bound_event("event f friction 0 none 0.35 endevent"));
    EXPECT_EQ(source->RatedVoltage, 3000.0);
    EXPECT_EQ(global_settings().friction, 0.35f);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"EVENT LAUNCHED: v", "Type: Voltage [3000.00]",
                                                     "EVENT LAUNCHED: f", "Type: Friction"}));
}

TEST_F(object_events, kinds_without_a_type_line_log_only_the_launch)
{
    add_model("m");
    world.load(track_test::straight("a", "0 0 0", "0 0 10"));
    for (auto const *text : {"event e lights 0 m 1 endevent", "event e texture 0 m 1 skin none endevent",
                             "event e switch 0 a 0 endevent", "event e visible 0 m 0 endevent"}) {
        SCOPED_TRACE(text);
        auto *event = bound_event(text);
        // The event is already bound here, so a single line in the log means that the run itself
        // adds nothing to the launch line.
        test_support::log_capture log;
        launch(event);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"EVENT LAUNCHED: e"});
        // Destroys the event, so the pointer from this pass must not be used later; the next pass
        // binds a new one under the same name.
        simulation::event_registry.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// animation data files

TEST_F(object_events, animation_data_file_is_read_whole_or_left_empty)
{
    // Set before any entry is read, because the data file is loaded while reading: this test never
    // binds its events.
    test_support::working_directory here(std::string(ZQ_TEST_DIR) + "/data");
    struct row {
        char const *word;
        std::string bytes;
        // A path that climbs with ".." or starts with "/" is refused with a "Bad file: " line. A
        // file that is merely absent leaves the data empty without such a line.
        bool refused;
    };
    for (auto const &r : {row{"tiny.vmd", "vmd\x01\x02\x03\n", false}, row{"absent.vmd", "", false}, row{"../models/tiny.vmd", "", true},
                          row{"/models/tiny.vmd", "", true}}) {
        SCOPED_TRACE(r.word);
        test_support::log_capture log;
        auto event = read_event(std::string("event d animation 0 m ") + r.word + " arm 1 2 3 4 endevent");
        auto *animation = as<animation_event>(event);
        // The kind comes from the ".vmd" word itself, so it is 4 even when the file could not be
        // loaded, and the words after it are read as usual.
        EXPECT_EQ(animation->animation_kind, 4);
        EXPECT_EQ(animation->submodel_name, "arm");
        EXPECT_EQ(animation->animation_values[3], 4.0);
        // Has to hold before the bytes are compared, since the size is what bounds the read;
        // tiny.vmd has 7 bytes.
        ASSERT_EQ(animation->data_size, r.bytes.size());
        EXPECT_EQ(animation->data != nullptr, !r.bytes.empty());
        if (animation->data) {
            // The buffer holds raw bytes, so the string is built with an explicit size and needs
            // no terminator.
            EXPECT_EQ(std::string(reinterpret_cast<char const *>(animation->data.get()), animation->data_size),
                      r.bytes);
        }
        EXPECT_EQ(log.count_starting("Bad file: "), r.refused ? 1u : 0u);
        auto const text = written(*event);
        // The file's word is written back whether or not it was loaded, so saving a scenery with
        // an absent file does not lose the reference.
        EXPECT_EQ(text, "event d animation 0 m " + to_lower_copy(r.word) + " arm 1 2 3 4 endevent\n");
    }
}

} // namespace
