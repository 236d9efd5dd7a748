// The driving mode's mouse against a renderer that hands back the picks: the control table, lever drags,
// held repeats, view turning, the wheel and the bindings file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/null_renderer.h"
#include "input/mouse_controls.h"
#include "physics/vehicle_physics.h"
#include "platform/counter.h"
#include "platform/keyboard_repeat.h"
#include "resources/submodel.h"
#include "tests/core/test_support.h"
#include "tests/input/input_test_support.h"
#include "tests/support/log_capture.h"
#include "vehicle/dynamic_object.h"

namespace {

using test_support::take_posted;

// Keeps the picks the mouse queues until the test resolves them.
class pick_renderer : public null_renderer {
public:
    // The callback is stored instead of being answered, so a test can put moves and releases
    // between a press and its pick.
    void Queue_Control_Pick(control_pick_callback callback) override { control_picks.push_back(std::move(callback)); }
    void Queue_Node_Pick(node_pick_callback callback) override { node_picks.push_back(std::move(callback)); }

    std::vector<control_pick_callback> control_picks;
    std::vector<node_pick_callback> node_picks;
};

// One record serves both cursor functions, so a single list keeps their order. A mode of -1 marks
// a position call; a mode call leaves x and y at 0.
struct cursor_call {
    int mode = -1;
    double x = 0.0;
    double y = 0.0;
};

// Fixture for a driver's cab with the mouse pointer shown. A press queues a pick, resolve_picks()
// answers it with the aimed control, and the resulting commands are read from the bus. The
// renderer, settings, frame clock and player cab are global, so SetUp replaces them and TearDown
// puts them back.
class mouse : public ::testing::Test {
protected:
    void SetUp() override {
        saved_settings_ = global_settings();
        saved_free_fly_ = free_fly;
        free_fly = false;
        auto &settings = global_settings();
        // The expected pixel values follow from this height: the lever travel runs from 800 up to
        // 200, which is 600 px.
        settings.height = 1000;
        settings.cursor_position = {300.f, 400.f};
        settings.mouse_control_active = true;
        auto renderer = std::make_unique<pick_renderer>();
        // The plain pointer is taken before ownership moves to the global renderer. It stays valid
        // until TearDown replaces that renderer.
        picks_ = renderer.get();
        saved_renderer_ = std::move(global_renderer());
        global_renderer() = std::move(renderer);
        vehicle_.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        cab_->BindVehicle(&vehicle_);
        simulation::player_cab = cab_.get();
        mouse_.set_cursor_mode = [this](int mode) { cursor_.push_back({mode}); };
        mouse_.set_cursor_pos = [this](double x, double y) { cursor_.push_back({-1, x, y}); };
        // At 1000000000 ticks per second counter_ counts nanoseconds, and time stands still unless
        // run_repeats() advances it.
        global_frame_clock().set_counter_source([this] { return counter_; }, [] { return std::int64_t{1000000000}; });
        // Restarting after the switch makes the clock measure from the new counter and not from a
        // reading of the real one.
        global_frame_clock().restart(false, 1.0);
        ASSERT_TRUE(mouse_.init());
        // Anything posted during the setup is dropped, so each test starts with an empty batch.
        take_posted();
    }
    void TearDown() override {
        take_posted();
        // The installed functions hold a pointer to this fixture, so the platform's counter has to
        // be back before the fixture is destroyed.
        global_frame_clock().set_counter_source(platform_counter_value, platform_counter_frequency);
        global_frame_clock().restart(false, 1.0);
        simulation::player_cab = nullptr;
        global_renderer() = std::move(saved_renderer_);
        global_settings() = saved_settings_;
        free_fly = saved_free_fly_;
    }

    // The control the next picks land on.
    void aim_at(std::string const &control) { cab_->control_names[&control_part_] = control; }
    // Resolves every queued control pick on the aimed part.
    void resolve_picks(glm::vec2 point = {0.f, 0.f}) {
        // The queue is moved out before the callbacks run, so a pick queued by one of them waits
        // for the next call and cannot disturb this loop.
        auto picks = std::move(picks_->control_picks);
        picks_->control_picks.clear();
        for (auto &pick : picks) {
            pick(&control_part_, point);
        }
    }
    void click(int button, int action) {
        mouse_.on_button(button, action);
    }
    // Each posted packet of the command, in order.
    std::vector<command_packet> posted_of(char const *command) {
        std::vector<command_packet> found;
        // This empties the whole bus: packets of other commands are discarded, and a second call
        // for another command will not find them.
        for (auto const &packet : take_posted()) {
            if (packet.command == find_command_id(command)) {
                found.push_back(packet);
            }
        }
        return found;
    }
    // One frame of the given real length.
    void run_repeats(double seconds) {
        counter_ += static_cast<std::int64_t>(seconds * 1e9);
        // The clock has to take in the new counter value before repeat_held() runs, or the frame
        // would have no length.
        global_frame_clock().update(false, 1.0);
        mouse_.repeat_held();
    }

    std::int64_t counter_ = 0;
    sim_settings saved_settings_;
    bool saved_free_fly_ = false;
    std::unique_ptr<gfx_renderer> saved_renderer_;
    pick_renderer *picks_ = nullptr;
    TDynamicObject vehicle_;
    std::unique_ptr<TDriverCab> cab_ = std::make_unique<TDriverCab>();
    // Picks hand over this part's address, which is also its key in the cab's control_names.
    TSubModel control_part_;
    std::vector<cursor_call> cursor_;
    mouse_controls mouse_;
};

// Each row pairs a control with the commands of its left and right buttons; -1 stands for a button
// without one. An unknown control gives -1 for both.
TEST_F(mouse, the_control_table_names_commands_for_both_buttons) {
    struct row {
        char const *control;
        char const *left;
        char const *right; // "" for none
    };
    for (auto const &r : {row{"shuntmodepower:", "secondcontrollerincrease", "secondcontrollerdecrease"},
                          row{"pantvalves_sw:", "pantographvalvesupdate", "pantographvalvesoff"},
                          row{"alarmchainoff:", "alarmchainenable", ""},
                          row{"converteroff_sw:", "convertertoggle", ""},
                          row{"speedctrlpowerdec_bt:", "speedcontrolpowerdecrease", ""},
                          row{"universal9:", "generictoggle9", ""}, row{"speedbutton0:", "speedcontrolbutton0", ""},
                          row{"invertertoggle12_bt:", "invertertoggle12", ""}}) {
        auto const expected_right = *r.right != '\0' ? find_command_id(r.right) : -1;
        EXPECT_EQ(mouse_.command_pair(r.control),
                  mouse_controls::command_pair_type(find_command_id(r.left), expected_right))
            << r.control;
    }
    EXPECT_EQ(mouse_.command_pair("nosuchcontrol:"), mouse_controls::command_pair_type(-1, -1));
    // A misspelt command name in the table would be looked up as -1, so every left command is
    // checked, not just the rows above.
    for (auto const &[control, commands] : mouse_.controls) {
        EXPECT_NE(commands.first, -1) << control << ": a left command the catalogue does not know";
    }
}

// The drag starts when the pick is resolved and not at the press, and from then on the cursor's
// height sets the lever. Heights outside the travel are clamped: 100 is above the top at 200 and
// gives notch 8, and 900 is below the bottom at 800 and gives 0.
TEST_F(mouse, a_master_lever_drag_follows_the_cursor_notch_by_notch) {
    auto &physics = *vehicle_.Physics;
    physics.MCPN = 8;
    physics.MainCtrlPos = 2;
    aim_at("mainctrl:");
    click(0, GLFW_PRESS);
    EXPECT_TRUE(posted_of("mastercontrollerset").empty());
    resolve_picks();
    // travel 600 px from 800 up to 200; notch 2 of 8 sits at its middle: 800 - 2 * 75 - 37.5
    ASSERT_EQ(cursor_.size(), 2u);
    EXPECT_EQ(cursor_[0].mode, GLFW_CURSOR_DISABLED);
    EXPECT_DOUBLE_EQ(cursor_[1].y, 612.5);
    EXPECT_TRUE(posted_of("mastercontrollerset").empty()) << "nothing is posted before the cursor moves";

    mouse_.on_move(300.0, 100.0); // above the top of the travel
    mouse_.on_move(300.0, 900.0); // below its bottom
    auto const moves = posted_of("mastercontrollerset");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].param1, 8.0);
    EXPECT_EQ(moves[1].param1, 0.0);

    // The release posts one last packet, marked as a release, and ends the drag.
    click(0, GLFW_RELEASE);
    auto const release = posted_of("mastercontrollerset");
    ASSERT_EQ(release.size(), 1u);
    EXPECT_EQ(release[0].action, GLFW_RELEASE);
    // The position is restored before the cursor is shown again. It goes back to 300, 400, the
    // place held in the settings at the press.
    ASSERT_EQ(cursor_.size(), 4u);
    EXPECT_EQ(cursor_[2].x, 300.0);
    EXPECT_EQ(cursor_[2].y, 400.0);
    EXPECT_EQ(cursor_[3].mode, GLFW_CURSOR_NORMAL);
    mouse_.on_move(300.0, 500.0);
    EXPECT_TRUE(posted_of("mastercontrollerset").empty()) << "the drag ended";
}

// The cursor is placed to match the control's present value, so that grabbing a lever does not
// make it jump. The starting heights work out as 275 for the secondary controller and 350 for the
// brake; the continuous brake has no half-notch offset.
TEST_F(mouse, levers_start_where_their_control_stands) {
    auto &physics = *vehicle_.Physics;
    physics.SCPN = 4;
    physics.ScndCtrlPos = 1;
    physics.IndependentBrakePos = 0.25;
    struct row {
        char const *control;
        double y; // the cursor's starting height
    };
    // secondary: inverted, 4 - 1 = 3 notches of 150 px from the bottom; independent brake:
    // continuous and inverted, 0.75 of the travel
    for (auto const &r : {row{"scndctrl:", 800.0 - 3 * 150.0 - 75.0}, row{"localbrake:", 800.0 - 0.75 * 600.0}}) {
        // Each row needs its own pair of calls, since the cursor height is read from the second
        // entry.
        cursor_.clear();
        aim_at(r.control);
        click(0, GLFW_PRESS);
        resolve_picks();
        ASSERT_EQ(cursor_.size(), 2u) << r.control;
        EXPECT_DOUBLE_EQ(cursor_[1].y, r.y) << r.control;
        click(0, GLFW_RELEASE);
    }
    cursor_.clear();
    // Shift turns other commands into their fast variants, but a lever has to keep its set
    // command.
    global_settings().shift_pressed = true;
    aim_at("mainctrl:");
    click(0, GLFW_PRESS);
    resolve_picks();
    EXPECT_EQ(mouse_.slider.command, find_command_id("mastercontrollerset")) << "shift has no fast lever";
}

// The time between repeats shrinks with the cursor's distance from the place of the press, and the
// first repeat has an extra delay of 0.25 s.
TEST_F(mouse, a_held_control_repeats_faster_as_the_cursor_moves_away) {
    aim_at("shuntmodepower:");
    // The move before the press fixes the point from which the distance is measured.
    mouse_.on_move(500.0, 500.0);
    click(0, GLFW_PRESS);
    resolve_picks();
    auto const pressed = posted_of("secondcontrollerincrease");
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].action, GLFW_PRESS);

    // with the cursor still the interval is the base one / 0.15
    double const slow = mouse_.repeat_interval / 0.15;
    // This stops at 0.99 of the slow interval. The next frame adds 0.02, which makes 1.01 and lets
    // exactly one repeat through.
    run_repeats(0.25 + slow * 0.99);
    EXPECT_TRUE(posted_of("secondcontrollerincrease").empty()) << "the first repeat waits 0.25 s more";
    run_repeats(slow * 0.02);
    auto repeats = posted_of("secondcontrollerincrease");
    ASSERT_EQ(repeats.size(), 1u);
    EXPECT_EQ(repeats[0].action, GLFW_REPEAT);

    mouse_.on_move(500.0, 1500.0); // a whole window height away: half the base interval
    // At half the base interval, 2.1 base intervals hold 4.2 repeats, so four are posted, all in a
    // single frame. The small remainder from the step before is not enough for a fifth.
    run_repeats(mouse_.repeat_interval * 2.1);
    EXPECT_EQ(posted_of("secondcontrollerincrease").size(), 4u);

    click(0, GLFW_RELEASE);
    auto const released = posted_of("secondcontrollerincrease");
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].action, GLFW_RELEASE);
    // A full second without a packet shows that the release ended the repeating.
    run_repeats(1.0);
    EXPECT_TRUE(take_posted().empty());

    // the right button holds the other command the same way
    click(1, GLFW_PRESS);
    resolve_picks();
    EXPECT_EQ(posted_of("secondcontrollerdecrease").size(), 1u);
    click(1, GLFW_RELEASE);
    EXPECT_EQ(posted_of("secondcontrollerdecrease").size(), 1u);
}

// The command is unknown until the pick is answered, so the early release has to be remembered.
// Both packets then go out together, press first, and the control is not left held, which the two
// seconds of silence confirm.
TEST_F(mouse, a_click_released_before_its_pick_posts_press_and_release_without_repeats) {
    aim_at("horn_bt:");
    click(0, GLFW_PRESS);
    click(0, GLFW_RELEASE);
    EXPECT_TRUE(take_posted().empty());
    resolve_picks();
    auto const horn = posted_of("hornhighactivate");
    ASSERT_EQ(horn.size(), 2u);
    EXPECT_EQ(horn[0].action, GLFW_PRESS);
    EXPECT_EQ(horn[1].action, GLFW_RELEASE);
    run_repeats(2.0);
    EXPECT_TRUE(take_posted().empty());
}

// Of the three clicks the two left ones are kept, in order and with the point the pick reported;
// the right one adds nothing.
TEST_F(mouse, left_touches_on_a_screen_are_kept_for_its_script_and_right_ones_are_not) {
    // The list is shared between the part and the test, so the test can read what the mouse
    // appended.
    auto touches = std::make_shared<std::vector<glm::vec2>>();
    control_part_.screen_touches = touches;
    for (auto const &[button, point] : {std::pair{0, glm::vec2{0.25f, 0.75f}}, std::pair{1, glm::vec2{0.5f, 0.5f}},
                                        std::pair{0, glm::vec2{0.125f, 1.f}}}) {
        click(button, GLFW_PRESS);
        resolve_picks(point);
        click(button, GLFW_RELEASE);
    }
    EXPECT_EQ(*touches, (std::vector<glm::vec2>{{0.25f, 0.75f}, {0.125f, 1.f}}));
    control_part_.screen_touches.reset();
}

// Shift selects the fast variant at the press, and the release must name that same command or the
// fast one would stay pressed. A release posted as the plain command would leave one packet here,
// not two.
TEST_F(mouse, a_shifted_increase_is_released_as_the_command_it_pressed) {
    global_settings().shift_pressed = true;
    aim_at("shuntmodepower:");
    click(0, GLFW_PRESS);
    resolve_picks();
    click(0, GLFW_RELEASE);
    auto const fast = posted_of("secondcontrollerincreasefast");
    ASSERT_EQ(fast.size(), 2u);
    EXPECT_EQ(fast[1].action, GLFW_RELEASE);
}

// When the pick finds no right command, the held right button turns the view instead. The turn is
// the difference between cursor positions: from 100, 100 to 110, 95 gives 10 and -5.
TEST_F(mouse, a_right_press_without_a_right_command_turns_the_view) {
    aim_at("alarmchain:"); // a left command only
    mouse_.on_move(100.0, 100.0);
    click(1, GLFW_PRESS);
    resolve_picks();
    mouse_.on_move(110.0, 95.0);
    auto const turns = posted_of("viewturn");
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].param1, 10.0);
    EXPECT_EQ(turns[0].param2, -5.0);
    click(1, GLFW_RELEASE);
    mouse_.on_move(150.0, 95.0);
    EXPECT_TRUE(posted_of("viewturn").empty());

    // mouse look: every move is a turn by itself
    global_settings().mouse_control_active = false;
    mouse_.on_move(3.0, -2.0);
    auto const look = posted_of("viewturn");
    ASSERT_EQ(look.size(), 1u);
    EXPECT_EQ(look[0].param1, 3.0);
    EXPECT_EQ(look[0].param2, -2.0);
    click(0, GLFW_PRESS);
    EXPECT_TRUE(picks_->control_picks.empty()) << "no picks while the cursor is hidden";
    EXPECT_EQ(mouse_.button_state(0), GLFW_PRESS) << "the button state is kept all the same";
    // A button that was not pressed reads as 0, the same value as a released one.
    EXPECT_EQ(mouse_.button_state(7), 0);
}

// Outside the cab the left button queues a pick of scenery and no control pick. The right button
// turns the view straight away, with no pick to wait for.
TEST_F(mouse, the_free_camera_picks_scenery_and_looks_with_the_right_button) {
    free_fly = true;
    click(0, GLFW_PRESS);
    EXPECT_EQ(picks_->node_picks.size(), 1u);
    EXPECT_TRUE(picks_->control_picks.empty());
    // The callback has to accept a null node, which is what a click on empty space hands it.
    picks_->node_picks[0](nullptr); // nothing under the pointer
    click(1, GLFW_PRESS);
    mouse_.on_move(10.0, 0.0);
    EXPECT_EQ(posted_of("viewturn").size(), 1u);
    click(1, GLFW_RELEASE);
    mouse_.on_move(20.0, 0.0);
    EXPECT_TRUE(posted_of("viewturn").empty());
}

// Only the direction of the scroll counts: a step of -2 still posts one decrease. Shift picks the
// fast command and ctrl changes the field of view without posting anything.
TEST_F(mouse, the_wheel_steps_the_controller_or_zooms) {
    mouse_.on_wheel(0.0, 1.0);
    auto const up = posted_of("mastercontrollerincrease");
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].action, GLFW_PRESS);
    mouse_.on_wheel(0.0, -2.0);
    EXPECT_EQ(posted_of("mastercontrollerdecrease").size(), 1u);
    mouse_.on_wheel(0.0, 0.0);
    EXPECT_TRUE(take_posted().empty()) << "a sideways scroll is neither up nor down";
    global_settings().shift_pressed = true;
    mouse_.on_wheel(0.0, 1.0);
    EXPECT_EQ(posted_of("mastercontrollerincreasefast").size(), 1u);

    global_settings().shift_pressed = false;
    global_settings().ctrl_pressed = true;
    // The huge steps run into both limits: scrolling down widens the view to 75 and scrolling up
    // narrows it to 15.
    for (double step : {-100.0, 100.0}) {
        mouse_.on_wheel(0.0, step);
        EXPECT_EQ(global_settings().fieldofview, step < 0.0 ? 75.f : 15.f);
    }
    // A zero step must leave the view as it is, so 15 remains from the last loop pass.
    mouse_.on_wheel(0.0, 0.0);
    EXPECT_EQ(global_settings().fieldofview, 15.f);
    EXPECT_TRUE(take_posted().empty());
}

// The two wheel directions are set one by one: a known first command is taken even when the second
// is unknown, and that one keeps its default. The last row separates its commands with a
// semicolon, and its mainctrl: line has no effect.
TEST_F(mouse, the_bindings_file_sets_only_the_wheel) {
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    struct row {
        char const *text;
        char const *up;
        char const *down;
        char const *logged; // "" for nothing
    };
    for (auto const &r :
         {row{"wheel secondcontrollerincrease nosuchcommand\n", "secondcontrollerincrease", "mastercontrollerdecrease",
              "Mouse binding for wheel specified unknown command, \"nosuchcommand\""},
          row{"wheel\n", "mastercontrollerincrease", "mastercontrollerdecrease",
              "Mouse binding for wheel didn't specify associated command(s)"},
          row{"mainctrl: reverserincrease\nwheel hornlowactivate;hornhighactivate\n", "hornlowactivate",
              "hornhighactivate", ""}}) {
        scratch.write("zq41_input-mouse.ini", r.text);
        test_support::log_capture log;
        // A new object is initialised for each row, so the wheel commands of one row cannot carry
        // over into the next.
        mouse_controls fresh;
        ASSERT_TRUE(fresh.init());
        EXPECT_EQ(fresh.wheel_up_command, find_command_id(r.up)) << r.text;
        EXPECT_EQ(fresh.wheel_down_command, find_command_id(r.down)) << r.text;
        if (*r.logged != '\0') {
            EXPECT_EQ(log.count(r.logged), 1u) << r.text;
        }
        EXPECT_EQ(fresh.command_pair("mainctrl:").first, find_command_id("mastercontrollerset"))
            << "the file cannot change the controls";
    }
}

// The scale runs from 0 for 400 ms and slower to 31 for 33 ms and faster. It follows the rate and
// not the interval: 100 ms is 10 repeats a second, (10 - 2.5) / (30 - 2.5) * 31 = 8.45, hence 8.
// An interval of 0 must not end in a division by zero and gives 31.
TEST(keyboard_repeat, intervals_map_onto_the_speed_scale) {
    struct row {
        unsigned interval_ms;
        int speed;
    };
    for (auto const &r : {row{400, 0}, row{1000, 0}, row{33, 31}, row{10, 31}, row{0, 31}, row{100, 8}}) {
        EXPECT_EQ(platform::repeat_speed_of_interval(r.interval_ms), r.speed) << r.interval_ms;
    }
    // The real setting depends on the machine running the test, so just its range can be checked.
    auto const speed = platform::keyboard_repeat_speed();
    EXPECT_GE(speed, 0);
    EXPECT_LE(speed, 31);
}

} // namespace
