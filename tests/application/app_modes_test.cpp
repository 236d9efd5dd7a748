// The mode stack with fake modes: creation, init, entry, leaving, the quit request and the GUI services.
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "application/ui_layer.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"

namespace {

// Drives the mode stack with fake modes whose counters show when a mode is made, initialised,
// entered and left. The fixture gives each case its own application, but the command bus is
// global, so the quit cases drain it before they act. The key test at the end uses the global
// application, since the GLFW callback is static and gets no window to find another by, and resets
// it when done.
class mode_stack : public ::testing::Test {
protected:
    void SetUp() override { application.set_mode_factory(modes.factory()); }

    app_test::logged_scratch scratch;
    app_test::fake_mode_factory modes;
    // Declared last and so destroyed first, while the scratch and the fake modes still exist.
    sim_application application;
};

TEST_F(mode_stack, a_mode_is_made_once_and_may_stand_twice) {
    EXPECT_TRUE(application.enter_mode(mode_index::driver));
    EXPECT_TRUE(application.enter_mode(mode_index::driver));
    auto const &driver = *modes.made[mode_index::driver];
    EXPECT_EQ(modes.creations[mode_index::driver], 1);
    EXPECT_EQ(driver.inits, 1);
    EXPECT_EQ(driver.enters, 2);
    // Both entries hold the driver's index, 2, and refer to the one mode object, which is why its
    // enter count is 2 and its init count 1.
    EXPECT_EQ(application.mode_stack(), (std::deque<int>{2, 2}));

    EXPECT_TRUE(application.leave_mode());
    EXPECT_EQ(application.top_mode(), &driver);
    EXPECT_TRUE(application.leave_mode());
    EXPECT_EQ(application.top_mode(), nullptr);
    EXPECT_EQ(driver.exits, 2);
    // Leaving an empty stack is refused with false.
    EXPECT_FALSE(application.leave_mode());
}

TEST_F(mode_stack, leaving_does_not_enter_the_mode_below) {
    application.enter_mode(mode_index::driver);
    application.enter_mode(mode_index::editor);
    application.leave_mode();
    // Still 1 after the editor has left: the uncovered driver gets no second enter call.
    EXPECT_EQ(modes.made[mode_index::driver]->enters, 1);
    EXPECT_EQ(modes.made[mode_index::editor]->exits, 1);
    EXPECT_EQ(application.top_mode(), modes.made[mode_index::driver].get());
}

TEST_F(mode_stack, a_failed_init_keeps_the_mode_and_the_next_entry_skips_init) {
    // The result stays false for the whole case, so the second entry can succeed only if init is
    // not asked again.
    modes.init_results[mode_index::editor] = false;
    EXPECT_FALSE(application.enter_mode(mode_index::editor));
    EXPECT_TRUE(application.mode_stack().empty());
    // The failed mode stays in its slot, so this reference also holds for the second entry.
    auto const &editor = *modes.made[mode_index::editor];
    EXPECT_EQ(editor.enters, 0);

    EXPECT_TRUE(application.enter_mode(mode_index::editor));
    EXPECT_EQ(modes.creations[mode_index::editor], 1);
    EXPECT_EQ(editor.inits, 1);
    EXPECT_EQ(editor.enters, 1);
    EXPECT_EQ(application.mode_stack(), std::deque<int>{mode_index::editor});
}

TEST_F(mode_stack, indices_outside_the_four_modes_are_refused) {
    // The valid indices run from 0 to 3; these two lie directly outside either end.
    for (int index : {-1, 4}) {
        EXPECT_FALSE(application.enter_mode(index)) << index;
        EXPECT_EQ(application.mode_slot(index), nullptr);
    }
    EXPECT_TRUE(application.mode_stack().empty());
    // A value-initialised array is all zeros, so this shows that the factory was not called for
    // any mode.
    EXPECT_EQ(modes.creations, (std::array<int, 4>{}));
}

TEST_F(mode_stack, quit_in_the_command_mode_travels_as_a_command) {
    // Drops whatever earlier tests left on the shared bus, which would upset the count below.
    global_command_bus().take_pending();
    application.enter_mode(mode_index::driver);
    application.request_quit(false);
    // Held by value, because queue below refers into it.
    auto pending = global_command_bus().take_pending();
    auto const &queue = pending[recipient_kind::simulation];
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(find_command(queue.front().command)->name, "quitsimulation");
    // Pins the command's number as well as its name, so a shift in the catalogue shows up here.
    EXPECT_EQ(queue.front().command, 346);
    EXPECT_EQ(queue.front().action, command_action::press);
    EXPECT_EQ(queue.front().param1, 0.0);
    EXPECT_EQ(queue.front().payload, "");
}

TEST_F(mode_stack, a_forced_quit_or_another_mode_posts_nothing) {
    global_command_bus().take_pending();
    application.enter_mode(mode_index::driver);
    application.request_quit(true);
    // The driver is still on the stack beneath the launcher, so this shows that the top mode alone
    // decides whether a quit becomes a command.
    application.enter_mode(mode_index::launcher);
    application.request_quit(false);
    EXPECT_TRUE(global_command_bus().take_pending()[recipient_kind::simulation].empty());
}

TEST_F(mode_stack, progress_and_gui_need_a_top_mode_with_a_layer) {
    // These calls pass by not crashing, first without a top mode and then with one whose GUI layer
    // is null.
    application.show_progress(50.f, 10.f); // empty stack: nothing
    application.draw_mode_gui();
    application.enter_mode(mode_index::launcher); // a fake without a GUI layer
    application.show_progress(50.f, 10.f);
    application.draw_mode_gui();
    EXPECT_EQ(application.top_mode()->gui(), nullptr);
}

// A mode with a GUI layer, to see where progress goes.
class layered_mode : public app_test::fake_mode {
public:
    layered_mode() { user_interface = std::make_shared<ui_layer>(); }
};

TEST_F(mode_stack, progress_reaches_the_top_layer) {
    // Replaces the fixture's factory before any mode is made, so the launcher is built with a
    // layer.
    application.set_mode_factory([](int) { return std::make_shared<layered_mode>(); });
    application.enter_mode(mode_index::launcher);
    application.show_progress(40.f, 20.f);
    // the layer keeps fractions of the percentages
    EXPECT_FLOAT_EQ(application.top_mode()->gui()->progress.x, 0.4f);
    EXPECT_FLOAT_EQ(application.top_mode()->gui()->progress.y, 0.2f);
}

TEST_F(mode_stack, window_services_without_windows) {
    EXPECT_EQ(application.get_window(0), nullptr);
    EXPECT_FALSE(application.is_network_client());
    application.set_title("ZQ41 (x.scn)");
    EXPECT_EQ(application.title(), "ZQ41 (x.scn)");
    EXPECT_FALSE(application.take_screenshot_request());
    application.request_screenshot();
    EXPECT_TRUE(application.take_screenshot_request());
    // Taking the request also clears it, so one request yields one screenshot.
    EXPECT_FALSE(application.take_screenshot_request());
}

// Records the modifier bits each key reaches the mode with.
class key_mode : public app_test::fake_mode {
public:
    // Stores the modifier bits as the mode receives them, to be compared with the raw bits passed
    // to the callback.
    void on_key(int key, int, int, int mods) override { seen.push_back({key, mods}); }
    std::vector<std::pair<int, int>> seen;
};

TEST(window_keys, a_modifier_key_carries_its_own_bit_after_the_event) {
    app_test::logged_scratch scratch;
    auto mode = std::make_shared<key_mode>();
    auto &application = global_application();
    // The lambda hands out the same object the test holds, so the keys recorded by the
    // application's mode can be read here.
    application.set_mode_factory([mode](int) { return mode; });
    ASSERT_TRUE(application.enter_mode(mode_index::editor));
    // mods is what GLFW passes in, seen what the mode must get.
    struct row {
        int key, action, mods, seen;
    };
    // A modifier's press or repeat adds its own bit and its release removes it, with other bits
    // kept: releasing Control under Control and Shift leaves Shift. Ordinary keys pass their bits
    // through, and the Super key gains none.
    row const rows[] = {
        {GLFW_KEY_LEFT_ALT, GLFW_PRESS, 0, GLFW_MOD_ALT},
        {GLFW_KEY_LEFT_ALT, GLFW_REPEAT, 0, GLFW_MOD_ALT},
        {GLFW_KEY_LEFT_ALT, GLFW_RELEASE, GLFW_MOD_ALT, 0},
        {GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS, GLFW_MOD_CONTROL, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT},
        {GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, GLFW_MOD_SHIFT},
        {GLFW_KEY_RIGHT_CONTROL, GLFW_PRESS, 0, GLFW_MOD_CONTROL},
        {GLFW_KEY_A, GLFW_PRESS, GLFW_MOD_SHIFT, GLFW_MOD_SHIFT},
        {GLFW_KEY_A, GLFW_RELEASE, 0, 0},
        {GLFW_KEY_LEFT_SUPER, GLFW_PRESS, 0, 0},
    };
    for (auto const &r : rows) {
        sim_application::on_glfw_key(nullptr, r.key, 0, r.action, r.mods);
        // back() on an empty vector is undefined, so the test stops here if nothing arrived.
        ASSERT_FALSE(mode->seen.empty());
        EXPECT_EQ(mode->seen.back(), std::make_pair(r.key, r.seen)) << r.key << " " << r.action;
    }
    // One entry per row: no event was dropped or delivered twice.
    EXPECT_EQ(mode->seen.size(), std::size(rows));
    // The global application outlives this test; without the reset, its factory and mode would
    // carry over into later ones.
    app_test::reset_global_application();
}

} // namespace
