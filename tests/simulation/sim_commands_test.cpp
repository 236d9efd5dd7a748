// The simulation commands on lights, models, launchers, vehicles and the clock, posted as the bus delivers them.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/timer.h"
#include "driver/auto_driver.h"
#include "events/basic_event.h"
#include "events/event_launcher.h"
#include "events/event_registry.h"
#include "physics/brake.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "tests/simulation/scenery_reader_support.h"
#include "vehicle/anim_pantograph.h"
#include "vehicle/dynamic_object.h"
#include "vehicle/vehicle_animation.h"

namespace {

// Sends commands along the path the bus uses and checks what they change in a world made of
// commands.scn and a few vehicles built by hand. run() takes one command from posting to
// execution, so its effect can be checked as soon as it returns. The payload names the target,
// with further fields set off by a percent sign. Many cases follow an accepted command with an
// unknown name or a number that is not finite and expect the earlier result to stand. The bus, the
// registries and debug_mode are global, so the fixture has to put them back after a test.
constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// Adds v1, v2 and v3 to the loaded scenario without definition files. They have a name and physics
// but no couplings, and v1 alone gets a driver.
class sim_commands_test : public scenery_reader_test::reader_test {
protected:
    // The files have to be in place before load(), which reads them. The log is cleared last, so a
    // test sees just the lines its own commands write.
    void SetUp() override
    {
        reader_test::SetUp();
        copy_fixture("models/box.t3d", "models/test/box.t3d");
        copy_fixture("commands.scn", "scenery/commands.scn");
        load("commands.scn");
        for (char const *name : {"v1", "v2", "v3"}) {
            auto vehicle = std::make_unique<TDynamicObject>();
            vehicle->Name = name;
            vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", name, 0);
            simulation::vehicles().insert(std::move(vehicle), name);
        }
        // The registry took over the vehicle in the loop above, so the driver is built on the
        // pointer looked up again here.
        auto *v1 = simulation::vehicles().find("v1");
        v1->Driver = std::make_unique<TAutoDriver>(false, v1, false);
        debug_before = debug_mode;
        debug_mode = false;
        log.clear();
    }
    void TearDown() override
    {
        debug_mode = debug_before;
        command_packet left;
        // The bus outlives the test. A packet left in it would be carried out by the first run()
        // of the next test.
        while (global_command_bus().poll(left, recipient_kind::simulation)) {
        }
        reader_test::TearDown();
    }

    // The default location (1, 2, 3) has three different parts, so a test can see that the
    // position of the packet arrived and in the right order.
    static void run(char const *name, double p1, double p2, std::string const &payload = {},
                    int action = command_action::press, glm::vec3 location = {1.f, 2.f, 3.f})
    {
        global_command_bus().post(find_command_id(name), p1, p2, action, 0, location, payload);
        // Moves the pending packets back in as a delivered batch; execute_commands() then takes
        // them from the bus.
        global_command_bus().push_batch(global_command_bus().take_pending());
        simulation::global_state().execute_commands();
    }

    // Does not check the lookup, so the vehicle has to be registered.
    static TVehiclePhysics &physics(char const *name) { return *simulation::vehicles().find(name)->Physics; }
    // Leaves out the day and the milliseconds, so differences hold just within one day.
    static int seconds_of_day()
    {
        return scenario_clock::hour * 3600 + scenario_clock::minute * 60 + scenario_clock::second;
    }

    bool debug_before = false;
};

// The steps build on each other: light 1 is set to 0.5 and light 0 to 0.75, and what follows must
// leave these two values alone. The first parameter is the light and the second its value.
TEST_F(sim_commands_test, lights_and_releases)
{
    auto *const signal = simulation::model_registry.find("sig");
    ASSERT_NE(signal, nullptr);
    run("setlight", 0.6, 0.5, "sig"); // index rounded to 1
    EXPECT_EQ(signal->LightState(1), 0.5f);
    EXPECT_EQ(signal->LightState(0), 0.f);

    // a release of anything but the consist releaser does nothing
    run("setlight", 0.0, 0.75, "sig", command_action::release);
    EXPECT_EQ(signal->LightState(0), 0.f);
    run("setlight", 0.0, 0.75, "sig", command_action::repeat);
    EXPECT_EQ(signal->LightState(0), 0.75f);

    // numbers from peers: non-finite ones change nothing
    run("setlight", nan_value, 1.0, "sig");
    run("setlight", 1.0, std::numeric_limits<double>::infinity(), "sig");
    run("setlight", 1.0, 1e300, "sig"); // infinite as a float
    EXPECT_EQ(signal->LightState(1), 0.5f);
    // An index outside the range is dropped, not moved to the nearest light: light 0 still reads
    // 0.75 and not 1.
    run("setlight", -3.0, 1.0, "sig");
    run("setlight", 1e300, 1.0, "sig");
    run("setlight", 1.0, 1.0, "nosuch");
    EXPECT_EQ(signal->LightState(0), 0.75f);
    EXPECT_EQ(signal->LightState(1), 0.5f);
}

// The payload gives the event and then its activator. An unknown activator does not stop the
// event, which is queued with a null one, while an unknown event queues nothing.
TEST_F(sim_commands_test, queued_events_and_their_activators)
{
    auto *const event = simulation::event_registry.find_event("ev");
    ASSERT_NE(event, nullptr);
    auto *const v1 = simulation::vehicles().find("v1");
    struct row {
        char const *payload;
        TDynamicObject *activator;
    };
    // the second field ends at the next separator
    for (auto const &[payload, activator] : {row{"ev%v1", v1}, row{"ev%v1%z", v1}, row{"ev%x", nullptr}}) {
        run("queueevent", 0.0, 0.0, payload);
        ASSERT_EQ(simulation::event_registry.queue_head, event) << payload;
        EXPECT_EQ(event->activator, activator) << payload;
        // a frame later it runs: the queue is empty again
        timer_set_delta_override(0.1);
        // Moves the time on by the step of 0.1 set above, so the queued event comes due without
        // any real waiting.
        timer_update(false);
        timer_set_delta_override(-1.0);
        simulation::event_registry.update();
        // The next row expects its event at the head, so the queue has to be empty before the loop
        // goes on.
        ASSERT_EQ(simulation::event_registry.queue_head, nullptr) << payload;
    }
    run("queueevent", 0.0, 0.0, "x");
    EXPECT_EQ(simulation::event_registry.queue_head, nullptr);
}

// The text before the colon becomes the name and the rest is read as a scenery node. The node
// itself says "none" and 0 0 0, yet the model is found as m1 at (10, 0, 5): the name and the place
// come from the command.
TEST_F(sim_commands_test, insert_and_delete_a_model)
{
    run("insertmodel", 0.0, 0.0, "m1:node 1000 0 none model 0 0 0 0 test/box.t3d none endmodel",
        command_action::press, {10.f, 0.f, 5.f});
    auto *const model = simulation::model_registry.find("m1");
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->dirty);
    EXPECT_EQ(model->location, glm::dvec3(10.0, 0.0, 5.0));
    // The launcher may be in either table, so both are tried before the test gives up.
    auto *launcher = simulation::event_registry.basic_launcher_table().find("m1_snd");
    if (launcher == nullptr) {
        launcher = simulation::event_registry.radio_launcher_table().find("m1_snd");
    }
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->location, glm::dvec3(10.0, 0.0, 5.0));
    EXPECT_GT(launcher->radius_squared, 0.0);

    run("deletemodel", 0.0, 0.0, "m1");
    EXPECT_EQ(simulation::model_registry.find("m1"), nullptr);
    // Deleting the model sets the radius of its launcher to 0 but keeps the launcher itself, which
    // is why the pointer can still be read.
    EXPECT_EQ(launcher->radius_squared, 0.0);
    run("deletemodel", 0.0, 0.0, "nosuch"); // nothing to find: nothing happens
    EXPECT_NE(simulation::model_registry.find("sig"), nullptr);
}

TEST_F(sim_commands_test, vehicle_commands)
{
    auto *const v1 = simulation::vehicles().find("v1");
    auto *const track = simulation::track_registry.find("t1");
    ASSERT_NE(track, nullptr);
    // The reader did not place v1, so it is entered on t1 by hand for the radio stop. The same
    // call is then sent from two places: at 9000 it leaves v1 alone, at 50 it reaches it.
    track->VehicleList.push_back(v1);
    // a radio that takes the call: its driver gets the emergency brake command and brakes its vehicle
    physics("v1").SafetySystem.RadioStop = true;
    physics("v1").RadioOn = true;
    run("globalradiostop", 0.0, 0.0, {}, command_action::press, {0.f, 0.f, 9000.f});
    EXPECT_EQ(physics("v1").PendingCommand, "");
    run("globalradiostop", 0.0, 0.0, {}, command_action::press, {0.f, 0.f, 50.f});
    EXPECT_EQ(physics("v1").PendingCommand, "Emergency_brake");
    physics("v1").PendingCommand.clear();
    // Takes v1 off the track again, so the list does not keep a pointer to it.
    track->VehicleList = {};

    run("pullalarmchain", 0.0, 0.0, "v3");
    EXPECT_TRUE(physics("v3").AlarmChainPulled);
    EXPECT_FALSE(physics("v2").AlarmChainPulled);

    physics("v1").Vv = 0.5;
    run("fillcompressor", 0.0, 0.0, "v1");
    EXPECT_DOUBLE_EQ(physics("v1").CompressorTankAir, 4.0);

    auto const &driver = *simulation::vehicles().find("v1")->Driver;
    // The fields are the vehicle, the command and one that is dropped. The first parameter becomes
    // the velocity, and the location is the default of run().
    run("sendaicommand", 40.0, 0.0, "v1%SetVelocity%ignored");
    EXPECT_EQ(driver.signal_velocity, 40.0);
    EXPECT_EQ(driver.command_location, glm::dvec3(1.0, 2.0, 3.0));
    run("sendaicommand", 40.0, 0.0, "v2%SetVelocity"); // no driver
    run("sendaicommand", 40.0, 0.0, "nosuch%SetVelocity");
    // The one refused command here that names a vehicle with a driver, so it would show in
    // signal_velocity if it were accepted.
    run("sendaicommand", nan_value, 0.0, "v1%SetVelocity");
    EXPECT_EQ(driver.signal_velocity, 40.0);
}

// timejump adds the seconds of its first parameter. The others have fixed steps, seen in the sums:
// 1260 - 60 = 1200 for the large one and 1560 - 1260 = 300 for the small one. Starting at 10:00,
// the clock ends at 10:26 and does not pass midnight.
TEST_F(sim_commands_test, time_jumps_only_in_debug_mode)
{
    scenario_clock::hour = 10;
    scenario_clock::minute = 0;
    scenario_clock::second = 0;
    int const start = seconds_of_day();
    run("timejump", 60.0, 0.0);
    run("timejumplarge", 0.0, 0.0);
    EXPECT_EQ(seconds_of_day(), start);

    run("debugtoggle", 0.0, 0.0);
    // The jumps below need debug mode, so nothing after this line means anything without it.
    ASSERT_TRUE(debug_mode);
    run("timejump", 60.0, 0.0);
    EXPECT_EQ(seconds_of_day(), start + 60);
    run("timejumplarge", 0.0, 0.0);
    EXPECT_EQ(seconds_of_day(), start + 1260);
    run("timejumpsmall", 0.0, 0.0);
    EXPECT_EQ(seconds_of_day(), start + 1560);
    run("timejump", nan_value, 0.0);
    EXPECT_EQ(seconds_of_day(), start + 1560);
}

TEST_F(sim_commands_test, commands_without_effect_leave_no_trace)
{
    log.clear();
    run("spawntrainset", 1.0, 1.0, "v1");
    run("destroytrainset", 1.0, 1.0, "v1");
    EXPECT_TRUE(log.lines().empty());
    command_packet left;
    // The commands must also have been taken from the bus, not just left waiting in it.
    EXPECT_FALSE(global_command_bus().poll(left, recipient_kind::simulation));
}

// v1 - v2 - v3 coupled end 1 to end 0 (all as placed), and v4 alone.
class consist_commands_test : public sim_commands_test {
protected:
    void SetUp() override
    {
        sim_commands_test::SetUp();
        auto vehicle = std::make_unique<TDynamicObject>();
        vehicle->Name = "v4";
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "v4", 0);
        simulation::vehicles().insert(std::move(vehicle), "v4");
        for (char const *name : {"v1", "v2", "v3", "v4"}) {
            auto &p = physics(name);
            // releaser() reads the brake without a check, so v4 needs one too, although it is not
            // coupled.
            p.Brake = std::make_shared<TBrake>(4.0, 0.2, 1.0, 0.01, 1, 0, 0.0, 4, 1);
        }
        link("v1", "v2");
        link("v2", "v3");
    }
    static TDynamicObject &vehicle(char const *name) { return *simulation::vehicles().find(name); }
    // a's end Direction (1) to b's end 0, every coupling kind.
    static void link(char const *a, char const *b)
    {
        // Both vehicles are told of each other, with the end that faces back, so a walk can cross
        // the joint from either side. A further link on the same end replaces the old one, which
        // is how the tests close a ring.
        auto &front = vehicle(a);
        auto &rear = vehicle(b);
        front.Physics->Neighbours[1] = {&rear, 0, 0.f};
        front.Physics->Couplers[1].CouplingBits = 39;
        rear.Physics->Neighbours[0] = {&front, 1, 0.f};
        rear.Physics->Couplers[0].CouplingBits = 39;
    }
    static bool releaser(char const *name) { return physics(name).Brake->ReleaserActive(); }
};

// The command names the middle vehicle, so it has to spread in both directions. A release counts
// here, unlike for the lights: it turns the releasers off again.
TEST_F(consist_commands_test, the_releaser_follows_the_held_command_over_the_whole_consist)
{
    run("consistreleaser", 0.0, 0.0, "v2");
    for (char const *name : {"v1", "v2", "v3"}) {
        EXPECT_TRUE(releaser(name)) << name;
    }
    EXPECT_FALSE(releaser("v4"));
    run("consistreleaser", 0.0, 0.0, "v2", command_action::release);
    for (char const *name : {"v1", "v2", "v3"}) {
        EXPECT_FALSE(releaser(name)) << name;
    }
    run("consistreleaser", 0.0, 0.0, "nosuch");

    // a ring of vehicles still ends the walk
    link("v3", "v1");
    // v3 now leads back to v1, so a walk that looked just for a free end would not finish.
    run("consistreleaser", 0.0, 0.0, "v3");
    EXPECT_TRUE(releaser("v1"));
}

// The command names v3 at one end of the consist, and the reset has to reach v1 through v2. v4
// gets the same damage and must keep it.
TEST_F(consist_commands_test, a_reset_puts_every_vehicle_back_on_its_wheels)
{
    for (char const *name : {"v1", "v2", "v3", "v4"}) {
        auto &p = physics(name);
        p.Damage = 3;
        p.DamageFlags = 8;
        p.Velocity = 12.0;
        p.Odometer = 5.0;
        p.WheelFlat = 2.0;
        p.BodyOffsetLateral = 0.1;
        p.SetAlarmChain(true);
    }
    // v2's pantograph broke (height below 0); its arms had been moved
    auto &v2 = vehicle("v2");
    v2.Animations.resize(1);
    v2.Animations[0].Pantograph = std::make_unique<TAnimPantograph>();
    // PantographAnimations points into Animations, so the resize has to come first; a later one
    // could move the elements and leave the pointer behind.
    v2.PantographAnimations = v2.Animations.data();
    v2.AnimationCounts[anim_kind::pantograph] = 1;
    auto &pantograph = *v2.Animations[0].Pantograph;
    pantograph.LowerArmAngle = 1.0;
    pantograph.UpperArmAngle = 0.2;
    pantograph.Height = -1.0;

    run("resetconsist", 0.0, 0.0, "v3");
    EXPECT_EQ(pantograph.LowerArmAngle, pantograph.RestAngle);
    EXPECT_EQ(pantograph.UpperArmAngle, pantograph.UpperArmAngleRest);
    EXPECT_NEAR(pantograph.Height, pantograph.HeightRest, 1e-12);
    for (char const *name : {"v1", "v2", "v3"}) {
        auto const &p = physics(name);
        EXPECT_EQ(p.Damage, 0) << name;
        EXPECT_EQ(p.DamageFlags, 0) << name;
        // The reset leaves a tiny velocity, not 0, and the comparison is exact.
        EXPECT_EQ(p.Velocity, 1e-6) << name;
        EXPECT_EQ(p.Odometer, 0.0) << name;
        EXPECT_EQ(p.WheelFlat, 0.0) << name;
        EXPECT_EQ(p.BodyOffsetLateral, 0.0) << name;
        EXPECT_FALSE(p.AlarmChainPulled) << name;
    }
    EXPECT_EQ(physics("v4").Damage, 3) << "not coupled: untouched";
    link("v3", "v1");
    run("resetconsist", 0.0, 0.0, "v1"); // a ring ends too
}

// The start of t2 is at z = 100 and the positions are vehicle centres. v3 fills 100 to 110 with
// its centre at 105, v2 follows up to 125 with its centre at 117.5, and v1 up to 145 with its
// centre at 135. The command may name any of the coupled vehicles; here it is the middle one.
TEST_F(consist_commands_test, a_teleport_lines_the_consist_up_end_to_end_from_the_track_start)
{
    physics("v1").L = 20.0;
    physics("v2").L = 15.0;
    physics("v3").L = 10.0;
    for (char const *name : {"v1", "v2", "v3"}) {
        vehicle(name).AxleCount = 2;
        // These vehicles have no definition to take axles from, so they are set by hand; half the
        // length keeps them inside the vehicle.
        vehicle(name).AxleDistance = 0.5f * static_cast<float>(physics(name).L);
    }
    run("consistteleport", 0.0, 0.0, "v2%t2");
    // v3 is the front: CoupledFront goes through each vehicle's own leading end
    auto const z = [](char const *name) { return vehicle(name).Position.z; };
    EXPECT_NEAR(z("v3"), 100.0 + 10.0 - 5.0, 1e-3);
    EXPECT_NEAR(z("v2"), 100.0 + 25.0 - 7.5, 1e-3);
    EXPECT_NEAR(z("v1"), 100.0 + 45.0 - 10.0, 1e-3);
    EXPECT_EQ(vehicle("v1").Track, simulation::track_registry.find("t2"));
    // With an unknown track or an unknown vehicle the consist stays where it is.
    run("consistteleport", 0.0, 0.0, "v2%nosuch");
    run("consistteleport", 0.0, 0.0, "nosuch%t1");
    EXPECT_EQ(vehicle("v1").Track, simulation::track_registry.find("t2"));

    // Moves the whole consist, not just v2: both ends shift by 5 m, v1 to 140 and v3 to 110.
    run("trainsetmove", 5.0, 0.0, "v2");
    EXPECT_NEAR(z("v1"), 100.0 + 45.0 - 10.0 + 5.0, 1e-3);
    EXPECT_NEAR(z("v3"), 100.0 + 10.0 - 5.0 + 5.0, 1e-3);
}

} // namespace
