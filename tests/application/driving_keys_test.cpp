// The driving mode's own keys and view modes, on plain vehicle and cab records.
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/application.h"
#include "application/driver_mode.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "events/event_registry.h"
#include "input/keyboard_input.h"
#include "physics/vehicle_physics.h"
#include "tests/application/app_test_support.h"
#include "tests/core/test_support.h"
#include "tests/support/plain_event.h"
#include "tests/support/log_capture.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr double pi = 3.14159265358979323846;
// Queued packets are compared with this bare number, so renumbering the command makes the digit
// test below fail.
constexpr command_id queueevent = 336;

// Sets the fields the view and seating tests read and leaves position and axes at their defaults.
// The one cab argument goes both to the physics constructor and to ActiveCab, so the two agree
// until a test changes ActiveCab. The caller owns the result and hands out raw pointers to it.
std::unique_ptr<TDynamicObject> plain_vehicle(std::string const &name, double width, double length, double height,
                                              int cab, int reverser)
{
    auto vehicle = std::make_unique<TDynamicObject>();
    vehicle->Name = name;
    // The physics record has to exist before the size, cab and reverser below can be written
    // through it.
    vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "type", name, cab);
    vehicle->Physics->W = width;
    vehicle->Physics->L = length;
    vehicle->Physics->H = height;
    vehicle->Physics->ActiveCab = cab;
    vehicle->Physics->ReverserPos = reverser;
    return vehicle;
}

// Settings, command bus, event registry, player cab and the view flags are process-wide, so both
// SetUp and TearDown put them back; only the mode, the cab and the scratch directory are new with
// each test. Tests drive the mode through press() for command keys and through on_key() where
// holding and releasing matter.
class driving_keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        // Called for its side effect: taking the pending packets empties the bus, and the result
        // is dropped.
        global_command_bus().take_pending();
        simulation::event_registry.clear();
        simulation::player_cab = nullptr;
        free_fly = true;
        debug_mode = false;
        debug_camera_active = false;
        global_frame_clock().restart(false, 1.0);
        // the key table is shared by every keyboard: keys an earlier test left held are let go
        keyboard_input::key_states.fill(0);
        for (int modifier : {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_LEFT_SHIFT}) {
            mode.on_key(modifier, 0, GLFW_RELEASE, 0);
        }
        // A second drain, so that anything the releases above may have posted is not counted by a
        // test.
        global_command_bus().take_pending();
    }
    void TearDown() override
    {
        global_command_bus().take_pending();
        simulation::event_registry.clear();
        simulation::player_cab = nullptr;
        debug_mode = false;
        debug_camera_active = false;
        global_settings() = sim_settings{};
    }

    // Writes the modifiers straight into the settings and calls the command key handler, with no
    // press or release event. The modifiers stay set until the next press() overwrites them, which
    // is why both are written on each call.
    void press(int key, bool shift = false, bool ctrl = false)
    {
        global_settings().shift_pressed = shift;
        global_settings().ctrl_pressed = ctrl;
        mode.on_command_key(key);
    }

    // A player cab in `vehicle`, the camera seated in it.
    void seat_player(TDynamicObject &vehicle)
    {
        // The cab has to be bound and made the player's before F4 is pressed: with no player cab
        // the key stays in free fly. free_fly is set to true first because F4 would otherwise lead
        // out of the cab.
        cab->BindVehicle(&vehicle);
        simulation::player_cab = cab.get();
        free_fly = true;
        press(GLFW_KEY_F4); // into the cab
        // A failed ASSERT in a helper ends the helper only; the calling test still runs on.
        ASSERT_FALSE(free_fly);
    }

    // Drains the packets of all recipients but returns just the simulation's queue. Two calls in a
    // row therefore never see the same packet, and a check for "nothing more was queued" needs no
    // reset in between.
    std::deque<command_packet> simulation_commands()
    {
        auto pending = global_command_bus().take_pending();
        return pending[recipient_kind::simulation];
    }

    // The order matters: members are built top to bottom, so the path exists before the working
    // directory switches to it and before the mode is built. They are destroyed in reverse, so the
    // directory is left before it goes.
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    driver_mode mode;
    std::unique_ptr<TDriverCab> cab = std::make_unique<TDriverCab>();
};

TEST_F(driving_keys, named_keys_are_logged_with_their_modifiers)
{
    test_support::log_capture log;
    press(GLFW_KEY_F6, true, true);
    press(GLFW_KEY_PAUSE);
    press(GLFW_KEY_PAGE_UP); // no name, no action: no trace
    // The whole log is compared, so an action line from F6 would fail this too; debug mode is off
    // here.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Key pressed: [Shift]+[Ctrl]+[F6]", "Key pressed: [Pause]"}));
}

// The digit is padded to two places to form the event name: 3 looks for "keyctrl03". A key without
// a registered event, or any pause bit tested here, queues nothing.
TEST_F(driving_keys, shifted_digits_queue_the_scenario_key_events)
{
    simulation::event_registry.insert(std::make_unique<test_support::plain_event>("keyctrl03", 0.0));
    mode.enter();
    // Drops whatever entering the mode posted, so the counts below belong to the keys alone.
    global_command_bus().take_pending();

    press(GLFW_KEY_3, true);
    auto commands = simulation_commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, queueevent);
    EXPECT_EQ(commands[0].payload, "keyctrl03");

    press(GLFW_KEY_3, true, true); // ctrl changes nothing with shift held
    EXPECT_EQ(simulation_commands().size(), 1u);

    press(GLFW_KEY_4, true); // no "keyctrl04"
    EXPECT_TRUE(simulation_commands().empty());

    // The event still exists and the key is the same as in the first case; only the nonzero pause
    // word keeps it from being queued.
    global_settings().pause_flags = 2;
    press(GLFW_KEY_3, true);
    EXPECT_TRUE(simulation_commands().empty());
}

TEST_F(driving_keys, ctrl_digit_stores_an_empty_preset_then_recalls_it)
{
    auto &settings = global_settings();
    // The angles are pitch, yaw and roll in radians. The log line further down gives them in
    // degrees, so a yaw of pi / 2 is written as 90.
    mode.main_camera().place({1.0, 2.0, 3.0}, {0.0, pi / 2, 0.0}, nullptr);
    {
        test_support::log_capture log;
        press(GLFW_KEY_5, false, true);
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"camera 1.000000 2.000000 3.000000 0.000000 90.000000 0.000000 5 endcamera"});
    }
    EXPECT_EQ(settings.free_camera_positions[5], (glm::dvec3{1.0, 2.0, 3.0}));
    EXPECT_DOUBLE_EQ(settings.free_camera_angles[5].y, pi / 2);

    // Position and pitch are both moved off the stored values, so the recall has to overwrite each
    // of them. The slot is now filled, and the same key press reads it instead of storing again.
    mode.main_camera().place({50.0, 0.0, 0.0}, {0.3, 0.0, 0.0}, nullptr);
    press(GLFW_KEY_5, false, true);
    EXPECT_EQ(mode.main_camera().position, (glm::dvec3{1.0, 2.0, 3.0}));
    // A recall updates the camera kept in the settings as well as the mode's own.
    EXPECT_EQ(settings.camera.position, (glm::dvec3{1.0, 2.0, 3.0}));
    EXPECT_DOUBLE_EQ(mode.main_camera().yaw, pi / 2);
    EXPECT_EQ(mode.main_camera().pitch, 0.0);

    // Only a preset exactly at the origin is empty: one just off it is recalled.
    settings.free_camera_positions[7] = {0.0, 0.0, 1e-9};
    press(GLFW_KEY_7, false, true);
    EXPECT_EQ(settings.free_camera_positions[7], (glm::dvec3{0.0, 0.0, 1e-9}));
    EXPECT_EQ(mode.main_camera().position, (glm::dvec3{0.0, 0.0, 1e-9}));

    // Outside free fly ctrl+digit stores nothing and logs no preset.
    free_fly = false;
    test_support::log_capture log;
    press(GLFW_KEY_6, false, true);
    EXPECT_EQ(settings.free_camera_positions[6], glm::dvec3{0.0});
    EXPECT_EQ(log.count_starting("camera "), 0u);
}

TEST_F(driving_keys, f4_without_a_player_cab_keeps_the_free_camera)
{
    auto vehicle = plain_vehicle("v", 3.0, 20.0, 4.0, 1, 1);
    // Starting from true is the telling case: a plain toggle would end with free_fly false. The
    // owner is set again on each pass because F4 clears it.
    for (bool const before : {true, false}) {
        free_fly = before;
        mode.main_camera().owner = vehicle.get();
        press(GLFW_KEY_F4);
        EXPECT_TRUE(free_fly);
        EXPECT_EQ(mode.main_camera().owner, nullptr);
    }
}

TEST_F(driving_keys, f6_sets_the_time_speed_only_in_debug_mode)
{
    auto &settings = global_settings();
    // timespeed is the configured base and time_speed the running value. A base of 3 differs from
    // the 1 that time_speed is reset to, so a plain F6 visibly restores the base.
    settings.timespeed = 3.0;
    struct row {
        bool shift;
        bool ctrl;
        double speed;
    };
    debug_mode = true;
    for (auto const &r : {row{false, false, 3.0}, row{true, false, 5.0}, row{false, true, 20.0}, row{true, true, 60.0}}) {
        settings.time_speed = 1.0;
        press(GLFW_KEY_F6, r.shift, r.ctrl);
        EXPECT_EQ(settings.time_speed, r.speed) << r.shift << r.ctrl;
        // The key must leave the base alone, or a later plain F6 would have nothing to go back to.
        EXPECT_EQ(settings.timespeed, 3.0);
    }
    debug_mode = false;
    settings.time_speed = 1.0;
    test_support::log_capture log;
    press(GLFW_KEY_F6, true);
    press(GLFW_KEY_F7, false, true);
    EXPECT_EQ(settings.time_speed, 1.0);
    EXPECT_FALSE(settings.force_daylight);
    EXPECT_EQ(log.lines().size(), 2u); // only the key lines
}

TEST_F(driving_keys, f7_switches_the_debug_views_in_debug_mode)
{
    auto &settings = global_settings();
    debug_mode = true;
    press(GLFW_KEY_F7);
    EXPECT_TRUE(settings.wireframe);
    // Wireframe is already on, so a shifted press that toggled it would turn it off and show up
    // here.
    press(GLFW_KEY_F7, true); // shift alone does nothing
    EXPECT_TRUE(settings.wireframe);
    press(GLFW_KEY_F7, false, true);
    EXPECT_TRUE(settings.force_daylight);
    press(GLFW_KEY_F7, true, true);
    EXPECT_TRUE(debug_camera_active);
}

TEST_F(driving_keys, f11_opens_the_editor_only_without_modifiers)
{
    auto &application = global_application();
    app_test::fake_mode_factory modes;
    application.set_mode_factory(modes.factory());
    // The application is global, so the test compares with the depth found here and does not
    // assume an empty stack.
    auto const depth = application.mode_stack().size();
    press(GLFW_KEY_F11, true);
    press(GLFW_KEY_F11, false, true);
    EXPECT_EQ(application.mode_stack().size(), depth);
    press(GLFW_KEY_F11);
    ASSERT_EQ(application.mode_stack().size(), depth + 1);
    EXPECT_EQ(application.mode_stack().back(), mode_index::editor);
    // the editor made here is a fake of this case
    app_test::reset_global_application();
}

TEST(driving_vehicle_transform, local_to_world_applies_the_matrix_rows_and_the_position)
{
    TDynamicObject vehicle;
    vehicle.Position = {100.0, 10.0, -50.0};
    // a quarter turn about Y (columns), shifted by (1, 2, 3)
    vehicle.ModelMatrix = {0.0, 0.0, -1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 1.0};
    // The columns turn (2, 0.5, 4) into (4, 0.5, -2). Adding the matrix shift (1, 2, 3) and then
    // Position gives (105, 12.5, -49).
    EXPECT_EQ(vehicle.local_to_world({2.0, 0.5, 4.0}), (glm::dvec3{100.0 + 4.0 + 1.0, 10.0 + 0.5 + 2.0, -50.0 - 2.0 + 3.0}));
}

TEST_F(driving_keys, distant_view_without_an_occupied_cab_stands_beside_the_vehicle)
{
    auto vehicle = plain_vehicle("v", 3.0, 20.0, 4.0, 0, 0);
    vehicle->Position = {100.0, 5.0, 200.0};
    vehicle->AxisFront = {0.0, 0.0, 1.0};
    vehicle->AxisLeft = {1.0, 0.0, 0.0};
    cab->BindVehicle(vehicle.get());
    simulation::player_cab = cab.get();
    mode.place_camera_outside(false);
    // With cab 0 the camera stands 10 against AxisLeft, 100 - 10 = 90, and 1.6 above the vehicle's
    // own height, 5 + 1.6.
    EXPECT_EQ(mode.main_camera().position, (glm::dvec3{90.0, 6.6, 200.0}));
    EXPECT_EQ(mode.main_camera().owner, nullptr);
    EXPECT_NEAR(mode.main_camera().yaw, -pi / 2, 1e-9); // facing +X, toward the vehicle

    // Cab -1 moves the camera to the other side, 10 along AxisLeft, and 50 back against AxisFront.
    vehicle->Physics->ActiveCab = -1;
    mode.place_camera_outside(false);
    EXPECT_EQ(mode.main_camera().position, (glm::dvec3{100.0 + 10.0, 6.6, 200.0 - 50.0}));
}

TEST_F(driving_keys, shift_f4_cycles_the_views_and_resumes_their_slots)
{
    auto vehicle = plain_vehicle("v", 3.0, 20.0, 4.0, 1, 1);
    auto rear = plain_vehicle("r", 2.8, 15.0, 4.0, 0, 0);
    vehicle->Driver = std::make_unique<TAutoDriver>(false, nullptr, false);
    // The driver record names the two ends of the consist, and the views take their owners from
    // it. Two different vehicles let the owner list tell the front view from the rear one.
    vehicle->Driver->FirstVehicle = vehicle.get();
    vehicle->Driver->LastVehicle = rear.get();
    seat_player(*vehicle);
    EXPECT_TRUE(vehicle->CabViewActive);

    std::vector<int> views;
    std::vector<TDynamicObject *> owners;
    // Five presses for four views, so the last one shows the wrap back to 0. The first press also
    // leaves the cab.
    for (int i = 0; i < 5; ++i) {
        press(GLFW_KEY_F4, true);
        views.push_back(mode.external_view());
        owners.push_back(mode.main_camera().owner);
    }
    EXPECT_EQ(views, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(owners, (std::vector<TDynamicObject *>{vehicle.get(), rear.get(), vehicle.get(), nullptr, vehicle.get()}));
    EXPECT_TRUE(free_fly);
    EXPECT_FALSE(vehicle->CabViewActive);

    // What the camera step keeps in view 0's slot comes back with the same owner.
    mode.main_camera().offset = {7.0, 8.0, 9.0};
    // The camera step copies the live offset into the current view's slot; without it the cycle
    // below would have nothing to bring back.
    mode.update_camera(0.0);
    EXPECT_EQ(mode.external_view_slot(0).offset, (glm::dvec3{7.0, 8.0, 9.0}));
    for (int i = 0; i < 4; ++i) {
        press(GLFW_KEY_F4, true);
    }
    EXPECT_EQ(mode.external_view(), 0);
    EXPECT_EQ(mode.main_camera().offset, (glm::dvec3{7.0, 8.0, 9.0}));

    // Into the cab and out again: the view last shown.
    press(GLFW_KEY_F4);
    EXPECT_FALSE(free_fly);
    // Leaving the cab shows the last view again and does not step on, which would give 1.
    press(GLFW_KEY_F4, true);
    EXPECT_EQ(mode.external_view(), 0);
}

// The signs of x and z flip with the product of cab and reverser, where zero counts as 1: cab -1
// with reverser 1 gives -4.5 and 8, while 0 and 0 match the first row. Yaw depends on the reverser
// alone, so only the second row looks the other way.
TEST_F(driving_keys, view_zero_offset_follows_size_cab_and_reverser)
{
    struct row {
        int cab;
        int reverser;
        double height;
        glm::dvec3 offset;
        double yaw;
    };
    // W 3, L 20: k = R' x C'
    std::vector<row> const rows{
        {1, 1, 4.4, {4.5, 5.5, -8.0}, 0.0},
        {1, -1, 4.4, {-4.5, 5.5, 8.0}, pi},
        {-1, 1, 3.0, {-4.5, 5.0, 8.0}, 0.0},
        {0, 0, 3.0, {4.5, 5.0, -8.0}, 0.0},
    };
    for (auto const &r : rows) {
        auto vehicle = plain_vehicle("v", 3.0, 20.0, r.height, r.cab, r.reverser);
        // A new mode for each row has no view remembered, so the first cycle lands on view 0.
        driver_mode fresh;
        auto const seated = std::make_unique<TDriverCab>();
        seated->BindVehicle(vehicle.get());
        simulation::player_cab = seated.get();
        free_fly = true;
        fresh.toggle_free_fly();
        ASSERT_FALSE(free_fly);
        fresh.cycle_external_view();
        EXPECT_EQ(fresh.external_view(), 0);
        EXPECT_EQ(fresh.main_camera().offset, r.offset) << r.cab << " " << r.reverser;
        EXPECT_DOUBLE_EQ(fresh.main_camera().yaw, r.yaw);
        EXPECT_EQ(fresh.main_camera().pitch, 0.0);
        // without a driver record the player's vehicle stands for both consist ends
        EXPECT_EQ(fresh.main_camera().owner, vehicle.get());
        fresh.cycle_external_view();
        EXPECT_EQ(fresh.main_camera().owner, vehicle.get());
        // The seated cab is destroyed at the end of this pass, so the global pointer is cleared
        // first.
        simulation::player_cab = nullptr;
    }
}

TEST_F(driving_keys, leaving_the_cab_steps_out_beside_it)
{
    auto vehicle = plain_vehicle("v", 3.0, 20.0, 4.0, 1, 1);
    vehicle->Position = {0.0, 2.0, 0.0};
    vehicle->AxisLeft = {1.0, 0.0, 0.0};
    seat_player(*vehicle);
    cab->viewer_offset = {0.7, 1.0, 4.0};
    // The eye is read while still seated, since F4 moves this same camera.
    auto const eye = mode.main_camera().position;
    press(GLFW_KEY_F4);
    EXPECT_TRUE(free_fly);
    EXPECT_EQ(cab->saved_viewer_offset, (glm::dvec3{0.7, 1.0, 4.0}));
    EXPECT_EQ(mode.main_camera().owner, nullptr);
    // The step out is 4.25 along AxisLeft, here plain X, so z stays. The height is not the eye's:
    // it is the vehicle's 2 plus 1.6.
    EXPECT_DOUBLE_EQ(mode.main_camera().position.x, eye.x + 4.25);
    EXPECT_DOUBLE_EQ(mode.main_camera().position.z, eye.z);
    EXPECT_DOUBLE_EQ(mode.main_camera().position.y, 2.0 + 1.6);
    EXPECT_EQ(mode.debug_camera().position, mode.main_camera().position);
}

TEST_F(driving_keys, the_side_view_follows_the_arrow_key_events)
{
    auto vehicle = plain_vehicle("v", 3.0, 20.0, 4.0, 1, 1);
    seat_player(*vehicle);
    EXPECT_FALSE(mode.side_view_requested());
    // A repeat has to count as held too, or the side view would drop out while the key stays down.
    for (int action : {GLFW_PRESS, GLFW_REPEAT}) {
        mode.on_key(GLFW_KEY_RIGHT, 0, action, GLFW_MOD_CONTROL);
        EXPECT_TRUE(mode.side_view_requested()) << action;
    }
    mode.on_key(GLFW_KEY_RIGHT, 0, GLFW_RELEASE, GLFW_MOD_CONTROL);
    EXPECT_FALSE(mode.side_view_requested());
    mode.on_key(GLFW_KEY_LEFT, 0, GLFW_PRESS, 0);
    EXPECT_FALSE(mode.side_view_requested()); // held, but without ctrl
    // Lets the key go again, since the key table outlives this mode.
    mode.on_key(GLFW_KEY_LEFT, 0, GLFW_RELEASE, 0);
}

} // namespace
