// Keyboard bindings: the binding file read and written, the key event road, movement polling, the editor's keys.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/driver_keyboard.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "editor/editor_keyboard.h"
#include "tests/core/test_support.h"
#include "tests/input/input_test_support.h"
#include "tests/support/log_capture.h"

namespace {

using test_support::log_capture;
using test_support::take_posted;

// Fixture for the binding tests. Members are built top to bottom and destroyed in reverse, so the
// scratch directory exists before it becomes the working directory, and keyboard_ goes before
// posting_, whose destructor drops whatever was still posted.
class keyboard_bindings : public ::testing::Test {
protected:
    // The modifier flags live in the global settings and decide which binding a key event finds,
    // so a flag left by another test would change the lookups here.
    void SetUp() override {
        auto &settings = global_settings();
        settings.shift_pressed = false;
        settings.ctrl_pressed = false;
    }
    // The releases go through the keyboard so that its own handling of both modifiers is undone
    // too. The flags are then cleared directly, and packets posted by these releases are drained
    // later by posting_.
    void TearDown() override {
        keyboard_.on_key_event(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE);
        keyboard_.on_key_event(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE);
        SetUp();
    }
    void write_file(std::string const &text) { scratch_.write(keyboard_input::bindings_file, text); }
    // Binary mode keeps the carriage returns, so the exact line endings can be compared. A file
    // that cannot be opened yields an empty string.
    std::string read_file() const {
        std::ifstream file(scratch_.path() / keyboard_input::bindings_file, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Returns the key code with its modifier bits, or -1 when the command has no entry.
    int bound(char const *command) const {
        auto const found = keyboard_.bindings.find(find_command_id(command));
        return found == keyboard_.bindings.end() ? -1 : found->second;
    }

    test_support::scratch_directory scratch_;
    test_support::working_directory working_{scratch_.path()};
    test_support::posting_fixture posting_;
    driverkeyboard_input keyboard_;
};

// The file is merged line by line: a good line replaces the default, while one with no usable key
// leaves it standing.
TEST_F(keyboard_bindings, file_lines_merge_over_the_defaults) {
    ASSERT_TRUE(keyboard_.init());
    // The defaults are read from the keyboard rather than written out here, so the test holds
    // whichever keys they are.
    int const radio_default = bound("radiotoggle");
    int const reverser_default = bound("reverserdecrease");
    ASSERT_NE(radio_default, -1);
    // The text mixes letter cases, both line endings, a comment, a blank line, a modifier after
    // its key and several key words on one line.
    write_file("MasterControllerIncrease CTRL shift X\r\n"
               "// a comment line\r\n"
               "\r\n"
               "radiotoggle none\n"
               "reverserdecrease bogus\n"
               "reverserincrease a shift\n"
               "pantographtogglefront none b none\n"
               "hornlowactivate f1 f2\n"
               "nosuchcommand q\n");
    // Capturing starts after the first init, so the counts below cover just the load that reads
    // the file.
    log_capture log;
    ASSERT_TRUE(keyboard_.init());

    // 0x30000 is the shift and ctrl bits together, and neither the case nor the order of the words
    // matters.
    EXPECT_EQ(bound("mastercontrollerincrease"), 0x30000 | GLFW_KEY_X);
    EXPECT_EQ(bound("radiotoggle"), radio_default);
    EXPECT_EQ(bound("reverserdecrease"), reverser_default);
    EXPECT_EQ(bound("reverserincrease"), binding_bits::shift | GLFW_KEY_A);
    EXPECT_EQ(bound("pantographtogglefront"), GLFW_KEY_B); // "none" after a key leaves the last binding
    EXPECT_EQ(bound("hornlowactivate"), GLFW_KEY_F2);        // the last key word wins
    EXPECT_EQ(log.count("Keyboard binding included unrecognized key, \"bogus\""), 1u);
    EXPECT_EQ(log.count("Keyboard binding defined for unknown command, \"nosuchcommand\""), 1u);
    // Two lines in all: the comment, the blank line, "none" and the repeated key words are
    // accepted without a message.
    EXPECT_EQ(log.lines().size(), 2u);
}

// load_bindings reports a missing file by returning false and must not clear the map first. The
// defaults are filled in so that there is something to lose.
TEST_F(keyboard_bindings, missing_file_leaves_the_bindings) {
    keyboard_.fill_default_bindings();
    auto const before = keyboard_.bindings;
    EXPECT_FALSE(keyboard_.load_bindings());
    EXPECT_EQ(keyboard_.bindings, before);
}

// A binding whose key is itself a modifier is written as "none", and its ctrl bit is dropped with
// it. The other lines put ctrl before shift and the key last.
TEST_F(keyboard_bindings, save_writes_modifier_words_and_crlf_and_reads_back) {
    keyboard_.bindings = {{find_command_id("aidriverenable"), binding_bits::shift | GLFW_KEY_Q},
                          {find_command_id("mastercontrollerincrease"), 0x30000 | GLFW_KEY_X},
                          {find_command_id("radiotoggle"), binding_bits::ctrl | GLFW_KEY_LEFT_SHIFT}};
    keyboard_.save_bindings();
    EXPECT_EQ(read_file(), "aidriverenable shift q\r\n"
                           "mastercontrollerincrease ctrl shift x\r\n"
                           "radiotoggle none\r\n");

    auto const saved = keyboard_.bindings;
    // With the map emptied, whatever is found after loading must have come from the file and not
    // from the entries set above.
    keyboard_.bindings.clear();
    ASSERT_TRUE(keyboard_.load_bindings());
    EXPECT_EQ(keyboard_.bindings.size(), 2u); // "none" binds nothing
    EXPECT_EQ(bound("aidriverenable"), saved.at(find_command_id("aidriverenable")));
    EXPECT_EQ(bound("mastercontrollerincrease"), saved.at(find_command_id("mastercontrollerincrease")));
}

TEST_F(keyboard_bindings, unwritable_file_is_reported_and_changes_nothing) {
    // A directory under the file's name makes opening it for writing fail, even for a user whom
    // file permissions would not stop.
    std::filesystem::create_directory(scratch_.path() / keyboard_input::bindings_file);
    keyboard_.fill_default_bindings();
    auto const before = keyboard_.bindings;
    log_capture log;
    keyboard_.save_bindings();
    EXPECT_EQ(log.count("failed to save keyboard config"), 1u);
    EXPECT_EQ(keyboard_.bindings, before);
}

// Six events give five packets. J is bound twice and radiotoggle wins; W finds hornlowactivate
// without shift and reverserincrease with it; shift+J finds nothing and does not fall back to
// plain J.
TEST_F(keyboard_bindings, key_events_pick_the_binding_of_key_and_modifiers) {
    command_id const low = find_command_id("aidriverenable");
    command_id const high = find_command_id("radiotoggle");
    command_id const plain = find_command_id("hornlowactivate");
    keyboard_.bindings = {{low, GLFW_KEY_J}, {high, GLFW_KEY_J},
                          {find_command_id("reverserincrease"), binding_bits::shift | GLFW_KEY_W},
                          {plain, GLFW_KEY_W}, {find_command_id("reverserdecrease"), GLFW_KEY_LEFT_SHIFT}};
    // The map was assigned directly, without init, so the lookup used by key events has to be
    // rebuilt before the first event.
    keyboard_.rebuild_lookup();

    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_J, GLFW_PRESS));
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_W, GLFW_REPEAT));
    // the shift key's own event carries no shift bit: it finds its plain binding
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS));
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_W, GLFW_PRESS));
    EXPECT_FALSE(keyboard_.on_key_event(GLFW_KEY_J, GLFW_PRESS)); // shift+J is unbound
    // The release also finds the plain shift binding, as the press did, so the command receives
    // both halves of the pair.
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE));

    auto const posted = take_posted();
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted[0].command, high);
    EXPECT_EQ(posted[1].command, plain);
    EXPECT_EQ(posted[1].action, GLFW_REPEAT);
    EXPECT_EQ(posted[2].command, find_command_id("reverserdecrease"));
    EXPECT_EQ(posted[3].command, find_command_id("reverserincrease"));
    EXPECT_EQ(posted[4].action, GLFW_RELEASE);
    // The table holds the last action for each key: W went from repeat to press, and the unbound
    // shift+J did not disturb it.
    EXPECT_EQ(keyboard_input::key_state(GLFW_KEY_W), GLFW_PRESS);
    EXPECT_EQ(keyboard_input::key_state(GLFW_KEY_LEFT_SHIFT), GLFW_RELEASE);
}

// -1 is what GLFW reports for a key it does not know. It cannot index the key table, so the event
// is refused, and reading that key gives 0.
TEST_F(keyboard_bindings, unknown_key_touches_no_state) {
    ASSERT_TRUE(keyboard_.init());
    EXPECT_FALSE(keyboard_.on_key_event(-1, GLFW_PRESS));
    // The whole table is scanned, so a store that landed on any other key would show as well.
    for (int key = 0; key < keyboard_input::key_count; ++key) {
        ASSERT_EQ(keyboard_input::key_state(key), 0) << key;
    }
    EXPECT_EQ(keyboard_input::key_state(-1), 0);
    EXPECT_TRUE(take_posted().empty());
}

// One held key with the packet expected for it. Horizontal commands carry sideways movement in
// param1 (left negative) and forward movement in param2; vertical ones carry height in param1.
// Shift raises the amount from 2/3 to 1, while ctrl keeps 2/3 and selects the fast command.
struct movement_case {
    char const *name;
    int key;
    bool shift;
    bool ctrl;
    char const *command;
    float param1;
    float param2;
};

// Movement is posted by polling and not by the key event: after a press and one poll there is
// exactly one packet. A release gives a single packet of zeros, which tells the receiver to stop,
// and then silence.
TEST_F(keyboard_bindings, held_movement_keys_post_every_frame_and_zero_once_after) {
    ASSERT_TRUE(keyboard_.init());
    movement_case const cases[] = {
        {"forward", GLFW_KEY_UP, false, false, "movehorizontal", 0.f, 0.6666667f},
        {"back with shift", GLFW_KEY_DOWN, true, false, "movehorizontal", 0.f, -1.f},
        {"left with ctrl", GLFW_KEY_LEFT, false, true, "movehorizontalfast", -0.6666667f, 0.f},
        {"up", GLFW_KEY_PAGE_UP, false, false, "movevertical", 0.6666667f, 0.f},
        {"down with ctrl", GLFW_KEY_PAGE_DOWN, false, true, "moveverticalfast", -0.6666667f, 0.f},
    };
    auto &settings = global_settings();
    for (auto const &c : cases) {
        // The flags are set directly instead of through modifier key events, which keeps the batch
        // to the movement packet alone.
        settings.shift_pressed = c.shift;
        settings.ctrl_pressed = c.ctrl;
        EXPECT_TRUE(keyboard_.on_key_event(c.key, GLFW_PRESS)) << c.name;
        // The second pass shows that a held key posts again with the same values and still as a
        // press, not as a repeat.
        for (int frame = 0; frame < 2; ++frame) {
            keyboard_.poll_movement();
            auto const posted = take_posted();
            ASSERT_EQ(posted.size(), 1u) << c.name;
            EXPECT_EQ(posted[0].command, find_command_id(c.command)) << c.name;
            EXPECT_FLOAT_EQ(posted[0].param1, c.param1) << c.name;
            EXPECT_FLOAT_EQ(posted[0].param2, c.param2) << c.name;
            EXPECT_EQ(posted[0].action, GLFW_PRESS) << c.name;
        }
        keyboard_.on_key_event(c.key, GLFW_RELEASE);
        keyboard_.poll_movement();
        auto const released = take_posted();
        ASSERT_EQ(released.size(), 1u) << c.name;
        EXPECT_EQ(released[0].param1, 0.0) << c.name;
        EXPECT_EQ(released[0].param2, 0.0) << c.name;
        keyboard_.poll_movement();
        EXPECT_TRUE(take_posted().empty()) << c.name;
    }
}

// Opposite keys do not cancel out: with all four held the packet is -2/3 sideways and 2/3 forward,
// not zero.
TEST_F(keyboard_bindings, left_beats_right_and_forward_beats_back) {
    ASSERT_TRUE(keyboard_.init());
    for (int key : {GLFW_KEY_LEFT, GLFW_KEY_RIGHT, GLFW_KEY_UP, GLFW_KEY_DOWN}) {
        keyboard_.on_key_event(key, GLFW_PRESS);
    }
    keyboard_.poll_movement();
    auto const posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FLOAT_EQ(posted[0].param1, -0.6666667f);
    EXPECT_FLOAT_EQ(posted[0].param2, 0.6666667f);
}

// With a modifier in its binding the movement key is no longer polled. The event itself posts
// moveforward and the poll adds nothing, so the count stays at one.
TEST_F(keyboard_bindings, movement_bound_with_a_modifier_posts_per_event) {
    keyboard_.bindings = {{find_command_id("moveforward"), binding_bits::ctrl | GLFW_KEY_9}};
    keyboard_.rebuild_lookup();
    keyboard_.on_key_event(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS);
    EXPECT_TRUE(keyboard_.on_key_event(GLFW_KEY_9, GLFW_PRESS));
    keyboard_.poll_movement();
    auto const posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].command, find_command_id("moveforward"));
}

// The editor keeps its six fixed keys even when a bindings file lies in the working directory.
// Comparing the whole map shows both that moveleft was not rebound and that radiotoggle was not
// added.
TEST(editor_keyboard, six_movement_keys_and_no_file) {
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    scratch.write(keyboard_input::bindings_file, "moveleft a\nradiotoggle b\n");
    editorkeyboard_input keyboard;
    ASSERT_TRUE(keyboard.init());
    keyboard_input::binding_map const expected{
        {find_command_id("moveleft"), GLFW_KEY_LEFT},       {find_command_id("moveright"), GLFW_KEY_RIGHT},
        {find_command_id("moveforward"), GLFW_KEY_UP},      {find_command_id("moveback"), GLFW_KEY_DOWN},
        {find_command_id("moveup"), GLFW_KEY_PAGE_UP},      {find_command_id("movedown"), GLFW_KEY_PAGE_DOWN}};
    EXPECT_EQ(keyboard.bindings, expected);
    EXPECT_EQ(keyboard.binding_text(find_command_id("moveleft")), "left");
}

} // namespace
