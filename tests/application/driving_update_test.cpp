// The driving mode's update: the step plan, the shake ticks, pause, damping, the entry and the player switch.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/application.h"
#include "application/driver_mode.h"
#include "application/driver_ui.h"
#include "cab/cab_registry.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "core/timer.h"
#include "events/event_registry.h"
#include "gfx/null_renderer.h"
#include "input/copydata.h"
#include "tests/support/copydata_recorder.h"
#include "physics/vehicle_physics.h"
#include "resources/submodel.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "tests/core/test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/plain_event.h"
#include "vehicle/dynamic_object.h"

namespace {

// Posted and received packets use these bare numbers, so they have to match the ids the mode and
// the simulation use.
constexpr command_id movehorizontal = 128;
constexpr command_id aidriverdisable = 1;
constexpr command_id entervehicle = 332;
constexpr command_id pausetoggle = 331;

// Runs whole mode updates on a hand-driven clock. A test posts commands or changes global state,
// calls frame() with a length in milliseconds, and reads the result from the mode, the settings or
// the bus. Nothing here waits for real time, so steps come out the same on each run.
class driving_update : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 2;
        global_settings().gui_defaultwindows = false;
        global_settings().mousecontrol = true;
        global_command_bus().take_pending();
        simulation::player_cab = nullptr;
        free_fly = false;
        // The frequency is 1000 counts a second, so counter is in milliseconds: adding 20 makes a
        // frame of 0.02 s. The source has to be in place before restart(), which would otherwise
        // start from the real counter. The lambda captures this fixture, so TearDown has to
        // replace the clock.
        global_frame_clock().set_counter_source([this] { return counter; }, [] { return std::int64_t{1000}; });
        global_frame_clock().restart(false, 1.0);
        ASSERT_TRUE(mode.init());
    }
    void TearDown() override
    {
        // A test's transport may hold references to its local variables, which are gone by the
        // time TearDown runs.
        copydata_set_transport({});
        global_command_bus().take_pending();
        // Goes from user to owner: the player pointer is dropped before the registry that may own
        // the cab, and cabs go before the vehicles they are bound to.
        simulation::player_cab = nullptr;
        simulation::cab_registry.clear();
        simulation::vehicles().clear();
        simulation::event_registry.clear();
        // Replaces the whole clock and with it the counter source that points into this fixture.
        global_frame_clock() = frame_clock{};
        global_settings() = sim_settings{};
    }

    // One frame of the given real length; what was posted is delivered first, as the exchange does.
    void frame(std::int64_t milliseconds)
    {
        counter += milliseconds;
        // Moves posted packets to the receiving side before the update, so a command posted by the
        // test acts in this very frame. What the update itself posts stays pending until the next
        // frame or until the test takes it.
        global_command_bus().push_batch(global_command_bus().take_pending());
        mode.update();
    }

    // The registry takes ownership. The raw pointer is read before the move and is good until the
    // registry is cleared.
    TDynamicObject *add_vehicle(std::string const &name, glm::dvec3 position)
    {
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = name;
        vehicle->Position = position;
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "type", name, 1);
        auto *raw = vehicle.get();
        simulation::vehicles().insert(std::move(vehicle), name);
        return raw;
    }

    std::int64_t counter = 0;
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    driver_mode mode;
};

// A step is cut into sub-steps of at most 0.01 s while their number stays within the cap. 0.025 s
// needs three, each 0.025 / 3 long, in one call. With full physics a call holds at most five, so
// 0.12 s becomes 5 + 5 + 2. A zero, negative or NaN step plans no call at all.
TEST(driving_step_plan, sub_steps_are_split_and_capped)
{
    struct row {
        double d;
        bool full_physics;
        std::vector<std::pair<double, int>> calls;
    };
    std::vector<row> const rows{
        {0.025, false, {{0.025 / 3, 3}}},
        {0.12, true, {{0.01, 5}, {0.01, 5}, {0.01, 2}}},
        {0.001, true, {{0.001, 1}}},
        {0.01, false, {{0.01, 1}}},
        {0.05, true, {{0.01, 5}}},
        {0.0, true, {}},
        {-1.0, true, {}},
        {std::nan(""), true, {}},
    };
    for (auto const &r : rows) {
        auto const calls = driver_mode::plan_simulation_step(r.d, r.full_physics);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same i.
        ASSERT_EQ(calls.size(), r.calls.size()) << r.d;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_NEAR(calls[i].sub_step, r.calls[i].first, 1e-12) << r.d;
            EXPECT_EQ(calls[i].count, r.calls[i].second) << r.d;
        }
    }

    // An overridden 50 s step: at most 100 sub-steps, which grow to keep the whole step.
    for (bool const full : {false, true}) {
        // At 0.01 s each, 50 s would take 5000 sub-steps. The cap of 100 makes each one 0.5 s
        // long, so count times length still adds up to 50.
        int sub_steps = 0;
        double covered = 0.0;
        for (auto const &call : driver_mode::plan_simulation_step(50.0, full)) {
            sub_steps += call.count;
            covered += call.sub_step * call.count;
        }
        EXPECT_EQ(sub_steps, 100);
        EXPECT_NEAR(covered, 50.0, 1e-9);
    }
}

TEST_F(driving_update, pause_word_goes_to_the_link_on_change_and_only_in_multiplayer)
{
    std::vector<double> reported;
    // Stands in for the link and checks each record as it is sent: 20 bytes, type 5, the value 3
    // at offset 8 and the pause word at offset 16. The words are collected in order, so the list
    // also shows how many messages went out.
    copydata_set_transport([&reported](std::span<std::uint8_t const> bytes) {
        test_support::copydata_bytes const record(bytes.begin(), bytes.end());
        EXPECT_EQ(record.size(), 20u);
        EXPECT_EQ(test_support::record_type(record), 5);
        EXPECT_EQ(test_support::record_i32(record, 8), 3); // the pause state
        reported.push_back(test_support::record_i32(record, 16));
        return true;
    });
    auto &settings = global_settings();
    settings.pause_flags = 4; // a bit the link reports, while an override keeps the step running
    timer_set_delta_override(0.001);

    settings.multiplayer = 0;
    frame(1); // the first update runs one tick at once: nothing without multiplayer
    EXPECT_TRUE(reported.empty());

    // A second mode has reported no pause word yet, so its first tick sends the 4 even though the
    // setting has not changed since the frame above.
    driver_mode networked;
    ASSERT_TRUE(networked.init());
    settings.multiplayer = 1;
    counter += 1;
    // Called directly, because frame() would update the fixture's own mode and not this one.
    networked.update(); // a tiny step, still one tick
    ASSERT_EQ(reported, std::vector<double>{4.0});

    timer_set_delta_override(0.02);
    counter += 20;
    networked.update(); // unchanged word: no message
    EXPECT_EQ(reported.size(), 1u);
    // Going from 4 to 6 changes the word while it stays nonzero: any change is sent, not just the
    // start or end of a pause.
    settings.pause_flags = 6;
    counter += 20;
    networked.update();
    EXPECT_EQ(reported, (std::vector<double>{4.0, 6.0}));
    timer_set_delta_override(frame_clock::no_override);
}

TEST_F(driving_update, pause_stops_the_clock_but_not_commands_or_the_camera)
{
    // With this setting the entry looks for no vehicle and stays in free fly, so the camera is
    // free to move below.
    global_settings().humanctrlvehicle = "ghostview";
    mode.enter();
    scenario_clock::hour = 12;
    scenario_clock::minute = 0;
    scenario_clock::second = 0;
    // An event already due: any event update while paused would run it.
    simulation::event_registry.insert(std::make_unique<test_support::plain_event>("due"));
    auto *due = simulation::event_registry.find_event("due");
    ASSERT_TRUE(simulation::event_registry.add_to_queue(due, nullptr));
    // Written after queueing, so no launch time set by add_to_queue can replace it. A negative
    // time is already past, which leaves the pause as the one thing holding the event back.
    due->launch_time = -1.0;

    global_settings().pause_flags = 2;
    glm::vec3 origin{0.f};
    // Posted once: the press stays in effect over the 30 frames, 3 s of real time, which is what
    // carries the camera more than 10 away.
    global_command_bus().post(movehorizontal, 0.0, 1.0, command_action::press, 0, origin);
    for (int i = 0; i < 30; ++i) {
        frame(100);
        EXPECT_EQ(timer_delta(), 0.0);
    }
    EXPECT_EQ(scenario_clock::second, 0);
    EXPECT_EQ(scenario_clock::minute, 0);
    EXPECT_EQ(simulation::event_registry.queue_head, due);
    EXPECT_GT(glm::length(global_settings().camera.position), 10.0); // the free camera still flies

    global_command_bus().post(pausetoggle, 0.0, 0.0, command_action::press, 0, origin);
    frame(100); // the commands run also while paused
    EXPECT_EQ(global_settings().pause_flags, 0);
    // The toggle is handled inside a frame whose step was already zero, so the queue moves only
    // from the next frame on.
    EXPECT_EQ(simulation::event_registry.queue_head, due); // the resuming frame still had no step
    // A full second of real time, enough for the scenario clock to reach second 1 and for the due
    // event to run.
    frame(1000);
    EXPECT_GE(scenario_clock::second, 1);
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
}

TEST_F(driving_update, damping_runs_per_real_time_tick)
{
    // Paused on purpose: damping counts real time, so it must go on while the simulation step is
    // zero.
    global_settings().pause_flags = 1;
    mode.main_camera().velocity = {1.0, 0.0152, -2.0};
    frame(20);
    // A reference, so the checks after the second frame read the new velocity.
    auto const &velocity = mode.main_camera().velocity;
    EXPECT_DOUBLE_EQ(velocity.x, 0.65);
    EXPECT_EQ(velocity.y, 0.0); // 0.00988 falls under the floor
    EXPECT_DOUBLE_EQ(velocity.z, -1.3);
    frame(40);
    // The 40 ms frame holds two ticks of 20 ms. With the one before, that makes three factors of
    // 0.65.
    EXPECT_NEAR(velocity.x, 0.65 * 0.65 * 0.65, 1e-12);
}

TEST_F(driving_update, entry_places_the_camera_and_looks_for_the_player_train)
{
    auto &settings = global_settings();
    // Preset 0 is where the entry puts the camera, whether or not a player train is found.
    settings.free_camera_positions[0] = {10.0, 2.0, -30.0};
    settings.free_camera_angles[0] = {0.1, 1.5, 0.0};

    struct row {
        std::string setting;
        bool with_vehicle;
        std::string setting_after;
        std::size_t packets;
        bool reported;
    };
    // A name with no vehicle behind it is reported and the setting falls back to "ghostview". A
    // name that is found stays, and exactly one packet asks to enter the vehicle.
    std::vector<row> const rows{
        {"ghostview", false, "ghostview", 0, false},
        {"nosuchtrain", false, "ghostview", 0, true},
        {"x", true, "x", 1, false},
    };
    for (auto const &r : rows) {
        simulation::vehicles().clear();
        if (r.with_vehicle) {
            add_vehicle("x", {100.0, 1.0, 200.0});
        }
        settings.humanctrlvehicle = r.setting;
        // Cleared for each row, so the entry itself has to switch free fly on.
        free_fly = false;
        driver_mode entered;
        test_support::log_capture log;
        entered.enter();

        EXPECT_TRUE(free_fly) << r.setting;
        EXPECT_EQ(settings.humanctrlvehicle, r.setting_after);
        EXPECT_EQ(settings.camera.position, (glm::dvec3{10.0, 2.0, -30.0}));
        EXPECT_DOUBLE_EQ(settings.camera.yaw, 1.5);
        EXPECT_EQ(settings.camera.owner, nullptr);
        EXPECT_EQ(log.count("Bad scenario: failed to locate player train, \"nosuchtrain\""), r.reported ? 1u : 0u);

        auto pending = global_command_bus().take_pending();
        auto const &commands = pending[recipient_kind::simulation];
        // Guards commands[0] below, which must not be read from an empty queue.
        ASSERT_EQ(commands.size(), r.packets) << r.setting;
        if (r.with_vehicle) {
            EXPECT_EQ(log.count("Trying to enter player train, \"x\""), 1u);
            EXPECT_EQ(commands[0].command, entervehicle);
            EXPECT_EQ(commands[0].payload, "x");
            EXPECT_EQ(commands[0].location, (glm::vec3{100.f, 1.f, 200.f}));
            // The entry only notes the name. The player is seated by a later update, once a cab of
            // that name is registered.
            EXPECT_EQ(entered.pending_switch(), "x");
        } else {
            EXPECT_TRUE(entered.pending_switch().empty());
        }
    }
}

TEST_F(driving_update, a_long_load_never_becomes_a_simulation_step)
{
    global_settings().humanctrlvehicle = "ghostview";
    // If entering did not restart the timing, the next frame would measure 2.516 s and not 0.016
    // s.
    counter += 2500; // the loader's time before the entry
    mode.enter();
    frame(16);
    EXPECT_DOUBLE_EQ(timer_delta(), 0.016);
    EXPECT_DOUBLE_EQ(timer_real_delta(), 0.016);
}

TEST_F(driving_update, pending_switch_seats_the_player_once_the_cab_exists)
{
    auto *vehicle = add_vehicle("x", {100.0, 1.0, 200.0});
    global_settings().humanctrlvehicle = "x";
    global_settings().application_name = "ZQ41";
    global_settings().sceneryfile = "demo.scn";
    mode.enter();
    // The request to enter the vehicle is thrown away, so no cab comes of it and the test decides
    // when one appears.
    global_command_bus().take_pending();
    frame(20);
    EXPECT_EQ(mode.pending_switch(), "x"); // no cab yet: stays pending
    EXPECT_TRUE(free_fly);

    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(vehicle);
    auto *raw = cab.get();
    // The key has to equal the pending name, since that is how the update finds the cab. The
    // registry owns it from here on, and raw stays usable for the checks.
    simulation::cab_registry.insert(std::move(cab), "x");
    frame(20);
    EXPECT_EQ(simulation::player_cab, raw);
    EXPECT_TRUE(mode.pending_switch().empty());
    EXPECT_FALSE(free_fly);
    EXPECT_EQ(mode.main_camera().owner, vehicle);
    EXPECT_TRUE(vehicle->CabViewActive);
    EXPECT_EQ(global_application().title(), "ZQ41 (x @ demo.scn)");
    auto pending = global_command_bus().take_pending();
    // Packets for one vehicle are filed under the vehicle kind plus the cab's network id. Taking
    // the seat sends a single one, which switches the automatic driver off.
    auto const &to_vehicle = pending[recipient_kind::vehicle + raw->NetworkId()];
    ASSERT_EQ(to_vehicle.size(), 1u);
    EXPECT_EQ(to_vehicle[0].command, aidriverdisable);

    // Losing the cab sends the camera back to free fly.
    simulation::player_cab = nullptr;
    // The cab is still registered, but no switch is pending any more, so the update does not seat
    // the player again.
    frame(20);
    EXPECT_TRUE(free_fly);
    EXPECT_EQ(mode.main_camera().owner, nullptr);
}

// Reports the same sub-model as the control under the pointer in every frame.
class picked_control_renderer : public null_renderer {
public:
    TSubModel const *Last_Picked_Control() const override { return picked; }
    // Set by the test between frames; null means that nothing is under the pointer.
    TSubModel const *picked = nullptr;
};

TEST_F(driving_update, tooltip_names_the_picked_cab_control)
{
    auto *vehicle = add_vehicle("x", {100.0, 1.0, 200.0});
    TSubModel lever;
    lever.name = "lever_part";
    TSubModel desk;
    desk.name = "desk";
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(vehicle);
    // Controls are found by the address of their sub-model. The desk gets no entry, so picking it
    // has to give an empty tooltip.
    cab->control_names[&lever] = "mainctrl:";
    simulation::player_cab = cab.get();
    auto renderer = std::make_unique<picked_control_renderer>();
    auto *picks = renderer.get();
    // The global holder owns the test renderer from here on, so picks is valid only until the
    // previous one is put back at the end.
    auto previous = std::exchange(global_renderer(), std::move(renderer));
    struct row {
        TSubModel const *picked;
        bool debug;
        bool flying;
        std::string text;
    };
    // A known control shows its description with its keys. Debug mode shows the sub-model's own
    // name instead, and free fly shows nothing even over a known control.
    for (auto const &r : {row{&lever, false, false, "master controller [num_+] [num_-]"},
                          row{&desk, false, false, ""}, row{nullptr, false, false, ""},
                          row{&lever, true, false, "lever_part"}, row{&lever, false, true, ""}}) {
        picks->picked = r.picked;
        debug_mode = r.debug;
        free_fly = r.flying;
        frame(20);
        EXPECT_EQ(mode.gui_layer().tooltip_text, r.text) << (r.picked ? r.picked->name : "none") << r.debug << r.flying;
    }
    debug_mode = false;
    free_fly = false;
    // The cab is local to this test, so the global pointer must not outlive it.
    simulation::player_cab = nullptr;
    global_renderer() = std::move(previous);
}

} // namespace

namespace {

TEST(driving_devices, the_serial_desk_and_telemetry_links_are_made_only_when_configured)
{
    // This test has no fixture, so it resets the settings itself before and after.
    global_settings() = sim_settings{};
    global_settings().gui_defaultwindows = false;
    // Port and address are filled in on both passes; only the enable flags differ, so they alone
    // decide whether a link is made.
    for (bool const configured : {false, true}) {
        global_settings().uart.enable = configured;
        global_settings().uart.port = "COM3";
        global_settings().motiontelemetry.enable = configured;
        global_settings().motiontelemetry.address = "127.0.0.1";
        global_settings().motiontelemetry.port = "20777";
        // Starts before the mode is built, so lines written during init() are counted along with
        // those from polling.
        test_support::log_capture log;
        driver_mode mode;
        ASSERT_TRUE(mode.init());
        mode.poll_devices();
        // no such port here: the link says so once
        EXPECT_EQ(log.count("uart: cannot find specified port 'COM3'"), configured ? 1u : 0u);
        EXPECT_EQ(log.count("motiontelemetry: socket connected"), configured ? 1u : 0u);
    }
    global_settings() = sim_settings{};
}

TEST_F(driving_update, mouse_look_lets_go_of_a_watched_vehicle_that_left_the_track)
{
    auto *watched = add_vehicle("watched", {10.0, 0.0, 10.0});
    // Far enough away that it cannot be picked in place of the watched vehicle once the cab is
    // bound to it.
    auto *far = add_vehicle("far", {5000.0, 0.0, 0.0});
    global_settings().humanctrlvehicle = "ghostview";
    mode.enter();
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(watched);
    simulation::player_cab = cab.get();
    global_settings().mouse_control_active = false;
    mode.mouse().on_button(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS); // held: the camera watches a vehicle
    frame(20);
    // A copy, since the later checks measure how far the target has moved from here.
    auto const first = mode.main_camera().target;
    EXPECT_LT(glm::length(first - watched->Position), 20.0);

    cab->BindVehicle(far); // the player's vehicle is now out of reach: the watched one stays
    watched->Position.z += 50.0;
    frame(20);
    // The target moves by the same 50 as the vehicle, so it follows the vehicle and not a fixed
    // point.
    EXPECT_NEAR(mode.main_camera().target.z - first.z, 50.0, 1e-9);

    // Off the track the vehicle moves another 50, to 100 in all, while the target has to stay at
    // the earlier 50.
    watched->OnTrack = false;
    watched->Position.z += 50.0;
    frame(20);
    EXPECT_NEAR(mode.main_camera().target.z - first.z, 50.0, 1e-9) << "a vehicle off the track is not followed";
    // Cleared here because the local cab is destroyed before TearDown runs.
    simulation::player_cab = nullptr;
}

} // namespace
