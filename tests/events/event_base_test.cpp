// Event base: the factory, the common reader and its tail, target lists and binding reports, launch line and written form.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/parser.h"
#include "events/memcell.h"
#include "events/sound_events.h"
#include "scene/scratch_data.h"
#include "tests/events/registry_support.h"
#include "vehicle/dynamic_object.h"

namespace {

using strings = std::vector<std::string>;
auto &registry = simulation::event_registry;

// Binds its targets against the memory cells, reporting as a kind that asks for it.
class cell_bound_event : public registry_test::probe_event {
public:
    // The name "bound" and the type "probe" reappear in the reports expected below, so changing
    // either means changing those strings too.
    cell_bound_event() : probe_event("bound", 0.0) {}
    // The second argument supplies the noun of the message, as in "can't find memory cell". It
    // should name what the table passed beside it holds.
    void init() override { bind_targets_in(simulation::memcell_registry, "memory cell", true); }
};

class event_base_test : public registry_test::registry_fixture {
protected:
    // An "event" entry read the way the scenery reader does it; null when the factory refused it.
    std::unique_ptr<basic_event> read(std::string const &text)
    {
        // The parser is kept in the fixture so a test can look at what is left in the input after
        // read() returns. A second read() replaces it, so leftovers must be checked before that.
        parser = std::make_unique<cParser>(text, cParser::source_kind::text);
        EXPECT_EQ(parser->take_string(), "event");
        // make_event() takes over right after the word "event" and consumes the name and the type.
        // deserialize() then continues with the delay, so the two must run in this order on the
        // same parser.
        auto event = make_event(*parser);
        if (event != nullptr) {
            event->deserialize(*parser, scratch);
        }
        return event;
    }
    static std::string written(basic_event const &event)
    {
        std::ostringstream text;
        event.export_as_text(text);
        return text.str();
    }
    static strings target_names(basic_event const &event)
    {
        strings names;
        // Collects the names as the targets store them. A bound object with a different name shows
        // in written(), not here.
        for (auto const &target : event.targets) {
            names.push_back(target.name);
        }
        return names;
    }

    std::unique_ptr<cParser> parser;
    scene::scratch_data scratch;
};

// "none" is a placeholder for an empty target list and is not kept as a target. Writing has to put
// it back, because the word after it would otherwise be read as the target.
TEST_F(event_base_test, a_multiple_event_without_targets_is_written_back_in_the_short_form)
{
    auto event = read("event M1 multiple 0 none endevent");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->name, "m1");
    EXPECT_EQ(event->type(), "multiple");
    EXPECT_TRUE(event->targets.empty());
    EXPECT_EQ(written(*event), "event m1 multiple 0 none endevent\n");
}

TEST_F(event_base_test, the_tail_reads_random_and_departure_delays_and_skips_other_words)
{
    auto event = read("event s1 sound 1.5 a|b randomdelay 2 departuredelay 30 endevent");
    ASSERT_NE(event, nullptr);
    // The cast is to a reference, so an event of the wrong kind throws and fails the test at once
    // instead of going on with a null pointer.
    auto const &sound = dynamic_cast<sound_event const &>(*event);
    EXPECT_DOUBLE_EQ(event->delay, 1.5);
    ASSERT_EQ(sound.sound_targets.size(), 2u);
    EXPECT_EQ(sound.sound_targets[0].name, "a");
    EXPECT_EQ(sound.sound_targets[1].name, "b");
    EXPECT_DOUBLE_EQ(event->random_delay, 2.0);
    EXPECT_DOUBLE_EQ(event->departure_delay, 30.0);
    auto const text = written(*event);
    // Only the start and the end of the line are fixed. What the sound kind writes between its
    // targets and the tail is left open, so that part can change without touching this test.
    EXPECT_TRUE(text.starts_with("event s1 sound 1.5 a|b ")) << text;
    EXPECT_TRUE(text.ends_with(" randomdelay 2 departuredelay 30 endevent\n")) << text;

    // Unknown words around the tail keywords are passed over one by one, and reading stops
    // right after "endevent".
    auto skipped = read("event s2 sound 0 a 1 2 foo randomdelay 0.25 bar departuredelay 0 baz endevent next");
    ASSERT_NE(skipped, nullptr);
    EXPECT_DOUBLE_EQ(skipped->random_delay, 0.25);
    EXPECT_EQ(skipped->departure_delay, 0.0);
    EXPECT_EQ(parser->take_string(), "next");
}

TEST_F(event_base_test, a_zero_random_delay_is_left_out_but_a_zero_departure_delay_is_written)
{
    auto plain = read("event m message 2 none hello endevent");
    ASSERT_NE(plain, nullptr);
    // NaN marks a departure delay that was never given, because zero is a valid setting of its
    // own. Code that checks for one must use isnan(), as NaN compares unequal to everything,
    // itself included.
    EXPECT_TRUE(std::isnan(plain->departure_delay));
    // Searching for "delay " with the space catches both tail keywords at once, since
    // "randomdelay" and "departuredelay" end alike.
    EXPECT_EQ(written(*plain).find("delay "), std::string::npos);
    auto zero = read("event m message 2 none hello randomdelay 0 departuredelay 0 endevent");
    ASSERT_NE(zero, nullptr);
    // A random delay of 0 adds nothing and can be dropped without changing the event. A departure
    // delay of 0 still ties the launch to the timetable, so it has to be written.
    auto const text = written(*zero);
    EXPECT_EQ(text.find("randomdelay"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(" departuredelay 0 endevent\n")) << text;
}

TEST_F(event_base_test, target_texts_split_at_bars_and_commas_and_drop_none)
{
    // Bars and commas are equal separators and may be mixed in one list. Empty parts vanish like
    // "none" does, so "x,,y" gives two targets and not three.
    struct row {
        char const *targets;
        strings expected;
    };
    row const rows[] = {
        {"a,none|b", {"a", "b"}},
        {"none", {}},
        {"a|b|c", {"a", "b", "c"}},
        {"x,,y", {"x", "y"}},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.targets);
        auto event = read(std::string("event m message 0 ") + r.targets + " endevent");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(target_names(*event), r.expected);
    }
}

TEST_F(event_base_test, written_targets_use_bound_node_names_and_read_back_the_same)
{
    auto event = read("event m message 0 a,none|b hello endevent");
    ASSERT_NE(event, nullptr);
    scene::node_header header;
    header.name = "bound_b";
    TMemCell node(header);
    // Index 1 is "b", because "none" was dropped and takes no place. Setting the object by hand
    // stands in for binding: the written line then uses the node's own name, while the unbound "a"
    // keeps the name it was read with.
    event->targets[1].object = &node;
    auto const text = written(*event);
    EXPECT_TRUE(text.starts_with("event m message 0 a|bound_b ")) << text;
    auto again = read(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(target_names(*again), (strings{"a", "bound_b"}));
    EXPECT_EQ(written(*again), text);
}

TEST_F(event_base_test, names_that_would_not_read_back_as_one_word_are_quoted)
{
    auto event = std::make_unique<registry_test::probe_event>("two words;x", 0.25);
    // A space would split a word and a semicolon would end it, so both names need quotes. The
    // number and the plain keywords stay bare.
    event->targets.push_back({nullptr, "a b"});
    EXPECT_EQ(written(*event), "event \"two words;x\" probe 0.25 \"a b\" endevent\n");
    // Quoted words keep their case in the tokenizer; names and targets are lower-cased all the same.
    auto quoted = read("event \"Quoted Name\" message 0 \"A b|C\" hi endevent");
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->name, "quoted name");
    EXPECT_EQ(target_names(*quoted), (strings{"a b", "c"}));
    auto const text = written(*quoted);
    // The two targets are joined first and then quoted as one word. Quoting them apart would break
    // the list into several tokens for the reader.
    EXPECT_TRUE(text.starts_with("event \"quoted name\" message 0 \"a b|c\" ")) << text;
    auto again = read(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(written(*again), text);
}

TEST_F(event_base_test, an_unknown_type_keyword_is_reported_and_only_name_and_type_are_read)
{
    auto event = read("event Odd bogus 0 none endevent");
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(log.lines(), strings{"Bad event: unrecognized type \"bogus\" specified for event \"odd\"."});
    // The refused entry leaves the parser right behind the type, so the rest of it, from the delay
    // to "endevent", is still there for the caller to skip.
    EXPECT_EQ(parser->take_string(), "0");
    // The script kind has no keyword.
    log.clear();
    EXPECT_EQ(read("event l lua 0 none endevent"), nullptr);
    EXPECT_EQ(log.lines(), strings{"Bad event: unrecognized type \"lua\" specified for event \"l\"."});
}

TEST_F(event_base_test, every_keyword_makes_its_kind)
{
    for (auto const *keyword : {"addvalues", "updatevalues", "copyvalues", "getvalues", "putvalues", "whois",
                                "logvalues", "multiple", "switch", "trackvel", "texture", "animation", "lights",
                                "voltage", "visible", "friction", "sound", "message"}) {
        SCOPED_TRACE(keyword);
        // The input begins at the name, as the caller has normally consumed "event" already. It
        // also ends after the keyword, which shows that the factory needs nothing beyond the type
        // to choose the kind.
        cParser input(std::string("e ") + keyword, cParser::source_kind::text);
        auto event = make_event(input);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->name, "e");
        EXPECT_EQ(event->type(), keyword);
    }
}

TEST_F(event_base_test, every_missing_target_is_reported_with_the_kind_word_and_ignores_the_event)
{
    scene::node_header header;
    header.name = "c2";
    header.type = "memcell";
    auto cell = std::make_unique<TMemCell>(header);
    auto *c2 = cell.get();
    simulation::memcell_registry.insert(std::move(cell), "c2");
    cell_bound_event event;
    // The one cell that exists sits between two that do not. This shows that the search goes on
    // after a miss: c1 and c3 are both reported, and c2 is bound all the same.
    event.targets = {{nullptr, "c1"}, {nullptr, "c2"}, {nullptr, "c3"}};
    event.init();
    EXPECT_EQ(log.lines(), (strings{"Bad event: \"bound\" (type: probe) can't find memory cell \"c1\"",
                                    "Bad event: \"bound\" (type: probe) can't find memory cell \"c3\""}));
    // A single missing target is enough to switch the whole event off, even though c2 was found.
    EXPECT_TRUE(event.ignored);
    EXPECT_EQ(event.targets[0].object, nullptr);
    EXPECT_EQ(event.targets[1].object, c2);
}

TEST_F(event_base_test, a_none_prefix_keeps_the_event_but_it_never_runs)
{
    auto event = read("event none_quiet message 0 none hi endevent");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->ignored);
    auto *raw = event.get();
    ASSERT_TRUE(registry.insert(std::move(event)));
    // An ignored event is accepted, so the caller sees no failure, but it never enters the queue.
    // That is why three frames pass without a single "EVENT" line.
    EXPECT_TRUE(registry.add_to_queue(raw, nullptr));
    for (int frame = 0; frame < 3; ++frame) {
        step(1.0);
    }
    EXPECT_TRUE(lines_starting("EVENT").empty());
}

TEST_F(event_base_test, the_launch_line_names_the_activator)
{
    TDynamicObject train;
    train.Name = "train";
    auto *event = add("go", 1.0);
    registry.add_to_queue(event, &train);
    step(2.0);
    // The activator belongs to one launch and not to the event. Queueing again with null must
    // clear the train, or the second line would still say "by train".
    registry.add_to_queue(event, nullptr);
    step(2.0);
    EXPECT_EQ(lines_starting("EVENT LAUNCHED"), (strings{"EVENT LAUNCHED by train: go", "EVENT LAUNCHED: go"}));
    EXPECT_EQ(event->runs, 2);
}

TEST_F(event_base_test, input_cut_off_inside_an_event_ends_the_read)
{
    // The cuts fall after the targets, after the type, after each delay keyword without its
    // number, and after a complete delay without "endevent". In each case an event is still
    // returned and the parser is at its end; a reader that insisted on "endevent" would not come
    // back.
    for (auto const *text : {"event e message 0 none", "event e message", "event e sound 1 a randomdelay",
                             "event e multiple 0 none departuredelay", "event e message 0 none hello randomdelay 2"}) {
        SCOPED_TRACE(text);
        auto event = read(text);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(parser->take_string(), "");
    }
}

} // namespace
