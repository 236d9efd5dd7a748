// The end of a trainset block: its vehicles coupled in order, the driver that took charge given the
// consist, and the tail lit.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "cab/cab_registry.h"
#include "core/logs.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/model_cache.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "simulation/world_teardown.h"
#include "tests/core/test_support.h"
#include "tests/scene/scene_test_loader.h"
#include "vehicle/dynamic_object.h"

namespace {

// Writes small sceneries with trainset blocks next to a scratch copy of the demo vehicles, loads
// them through the scenery reader, and checks the couplers, end lights and driver state left once
// a block has ended. Each scenery begins with line_track, a straight 300 m piece named t1 that the
// trainset headers refer to. The fixture replaces the global settings, renderer, serializer and
// working directory before a test and puts them back or resets them afterwards. Within a test,
// load() has to run first; vehicle() then reads the registry and log() the log file it filled.
constexpr char const *line_track = "node -1 0 t1 track normal 300 1.435 0.15 25 20 0 flat unvis\n"
                                   "  0 0 0 0  0 0 0  0 0 0  0 0 300 0  0\nendtrack\n";

// The demo vehicles from a copy of content/, loaded by the scenery reader; the log files in the copy.
class trainset_closing : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::filesystem::path(ZQ_SOURCE_DIR) / "content" / "dynamic",
                              scratch.path() / "dynamic", std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(scratch.path() / "scenery");
        directory = std::make_unique<test_support::working_directory>(scratch.path());
        global_settings() = sim_settings{};
        global_settings().soundenabled = false;
        global_settings().file_binary_terrain = false;
        global_settings().debuglog = 1;
        global_settings().lang = "en";
        global_log_sink().set_working_directory(scratch.path().string());
        reset_world();
        // The earlier renderer is kept alive in the fixture while the null renderer stands in, and
        // TearDown moves it back.
        previous_renderer = std::exchange(global_renderer(), std::make_unique<null_renderer>());
        auto &serializer = simulation::global_state().serializer;
        // A fresh serializer starts each test with its own init_vehicle, which load() copies and
        // wraps.
        serializer = simulation::state_serializer{};
        serializer.progress = [](float, float) {};
    }
    // The world goes first, while the null renderer, the test settings and the scratch working
    // directory are still in place. Assigning a new serializer also drops the wrapper that load()
    // put into init_vehicle.
    void TearDown() override
    {
        reset_world();
        global_renderer() = std::move(previous_renderer);
        simulation::global_state().serializer = simulation::state_serializer{};
        global_log_sink().set_working_directory("");
        global_settings() = settings_before;
        directory.reset();
    }
    // Runs before and after each test, so neither a previous test nor this one leaves vehicles or
    // cabs behind. The model cache is emptied last, because vehicles hold raw pointers to
    // submodels of the cached models.
    static void reset_world()
    {
        simulation::destroy_world_state();
        scene_test::reset_world_state();
        simulation::cab_registry.clear();
        simulation::player_cab = nullptr;
        simulation::vehicles_left_track = false;
        model_cache::instance().clear();
    }

    // The vehicles named here get a driver that has taken charge of its consist, as the automatic
    // driver marks itself once it has looked the consist over.
    void load(std::string const &trainset, std::string const &primary = "")
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before load_begin opens it.
        std::ofstream(scratch.path() / "scenery" / "t.scn", std::ios::binary) << line_track << trainset;
        auto &serializer = simulation::global_state().serializer;
        auto const created = serializer.init_vehicle;
        // The wrapper captures a copy of the previous callback, so calling it cannot lead back
        // into the wrapper. The vehicle is initialised first and gets its driver afterwards; the
        // length passes through unchanged. With the default empty primary no named vehicle
        // matches, and the train stays undriven.
        serializer.init_vehicle = [created, primary](TDynamicObject &vehicle, simulation::vehicle_entry const &entry) {
            auto const length = created(vehicle, entry);
            if (vehicle.Name == primary) {
                vehicle.Driver = std::make_unique<TAutoDriver>(true, &vehicle, true);
                vehicle.Driver->Flags |= driver_flag::primary;
            }
            return length;
        };
        auto &state = simulation::global_state();
        auto loading = state.load_begin("t.scn");
        // load_continue does one slice and returns true while work remains. The bound keeps a load
        // that never finishes from hanging the test run.
        for (int slices = 0; state.load_continue(loading) && slices < 100000; ++slices) {
        }
    }
    // ASSERT macros need a void function, so a missing name is recorded with EXPECT and an empty
    // static vehicle is returned to keep the reference valid.
    static TDynamicObject &vehicle(std::string const &name)
    {
        auto *const found = simulation::vehicles().find(name);
        EXPECT_NE(found, nullptr) << name;
        static TDynamicObject none;
        return found != nullptr ? *found : none;
    }
    // Direction is also the index of the trailing end: 1 for a vehicle facing forward, 0 for a
    // reversed one. The joint therefore lies between ahead's end Direction and behind's end
    // Direction ^ 1. Bits and partner are checked from both sides, since each coupler holds its
    // own copy.
    static void expect_coupled(TDynamicObject &ahead, TDynamicObject &behind, int bits)
    {
        ASSERT_NE(ahead.Physics, nullptr);
        ASSERT_NE(behind.Physics, nullptr);
        auto const &front = ahead.Physics->Couplers[ahead.Direction];
        auto const &rear = behind.Physics->Couplers[behind.Direction ^ 1];
        EXPECT_EQ(front.CouplingBits, bits) << ahead.Name;
        EXPECT_EQ(rear.CouplingBits, bits) << behind.Name;
        EXPECT_EQ(front.Partner, behind.Physics.get()) << ahead.Name;
        EXPECT_EQ(rear.Partner, ahead.Physics.get()) << behind.Name;
    }
    std::string log() const { return test_support::read_file(scratch.path() / "log.txt"); }

    // Initialised when the fixture is constructed, which is before SetUp overwrites the global
    // settings.
    sim_settings const settings_before = global_settings();
    test_support::scratch_directory scratch;
    // Declared after scratch and therefore destroyed before it.
    std::unique_ptr<test_support::working_directory> directory;
    std::unique_ptr<gfx_renderer> previous_renderer;
};

// The coupling value on a vehicle's line belongs to the joint with the next vehicle, so the 0 on
// v3 closes the train.
TEST_F(trainset_closing, vehicles_couple_in_order_and_an_undriven_tail_shows_its_boards)
{
    load("trainset tr t1 200 0\n"
         "node -1 0 v1 dynamic demo demo_loco demo_loco 0 nobody 39 0 enddynamic\n"
         "node -1 0 v2 dynamic demo none demo_coach -1 nobody 39 0 enddynamic\n"
         "node -1 0 v3 dynamic demo none demo_coach 0 nobody 0 0 enddynamic\n"
         "endtrainset\n");
    ASSERT_EQ(simulation::vehicles().size(), 3u);
    // the reversed middle coach joins its end 1 to the locomotive and its end 0 to the last coach
    EXPECT_EQ(vehicle("v2").Direction, 0);
    expect_coupled(vehicle("v1"), vehicle("v2"), 39);
    expect_coupled(vehicle("v2"), vehicle("v3"), 39);
    auto &last = vehicle("v3");
    ASSERT_NE(last.Physics, nullptr);
    EXPECT_EQ(last.Physics->EndLights[last.Direction], 64 & last.LightsAvailable[last.Direction]);
    // Without this check a model offering no such light would pass the masked comparison above as
    // 0 == 0.
    EXPECT_NE(last.Physics->EndLights[last.Direction], 0);
    EXPECT_EQ(last.Physics->EndLights[last.Direction ^ 1], 0);
    EXPECT_EQ(log().find("TakeOverAtStart: "), std::string::npos);
    EXPECT_EQ(log().find("New timetable for "), std::string::npos);
}

TEST_F(trainset_closing, the_driver_in_charge_takes_the_consist_with_the_timetable_and_its_assignment)
{
    load("trainset tr t1 200 40\n"
         "assignment pl Jedz_do_b en Drive_to_b endassignment\n"
         "node -1 0 v1 dynamic demo demo_loco demo_loco 0 nobody 39 0 enddynamic\n"
         "node -1 0 v2 dynamic demo none demo_coach 0 nobody 0 0 enddynamic\n"
         "endtrainset\n",
         "v1");
    auto &loco = vehicle("v1");
    ASSERT_NE(loco.Driver, nullptr);
    // The "en" text is chosen because SetUp sets the language to "en".
    EXPECT_EQ(loco.Driver->AssignmentText, "drive_to_b"); // the reader lower-cases its tokens
    auto const text = log();
    auto const timetable = text.find("New timetable for v1: tr");
    ASSERT_NE(timetable, std::string::npos) << text;
    EXPECT_EQ(loco.Driver->initial_velocity, 40.0);
    // the take-over checked the whole coupled consist
    EXPECT_EQ(loco.Driver->vehicle_count, 2);
    EXPECT_EQ(vehicle("v2").ControllingDriver, loco.Driver.get());
    // Searching from one character past the first hit finds a second message if there is one, so
    // the timetable was given exactly once.
    EXPECT_EQ(text.find("New timetable for v1: tr", timetable + 1), std::string::npos);
    // a driven train's unpowered tail shows its red lamp, the boards only where there is no lamp
    auto &last = vehicle("v2");
    ASSERT_NE(last.Physics, nullptr);
    EXPECT_EQ(last.Physics->EndLights[last.Direction], 34 & last.LightsAvailable[last.Direction]);
    EXPECT_NE(last.Physics->EndLights[last.Direction], 0);
}

// The last vehicle of each block still declares a coupling, 39 on v2 and 3 on v3, so neither
// counts as a closed tail and no end lights are set. The declared 3 has no following vehicle to
// join, and the two blocks do not couple to each other although both stand on t1.
TEST_F(trainset_closing, a_train_ending_in_a_coupling_and_a_single_vehicle_keep_their_lights)
{
    load("trainset open t1 200 0\n"
         "node -1 0 v1 dynamic demo demo_loco demo_loco 0 nobody 39 0 enddynamic\n"
         "node -1 0 v2 dynamic demo none demo_coach 0 nobody 39 0 enddynamic\n"
         "endtrainset\n"
         "trainset lone t1 100 0\n"
         "node -1 0 v3 dynamic demo none demo_coach 0 nobody 3 0 enddynamic\n"
         "endtrainset\n");
    expect_coupled(vehicle("v1"), vehicle("v2"), 39);
    for (auto const *name : {"v2", "v3"}) {
        auto const &physics = *vehicle(name).Physics;
        EXPECT_EQ(physics.EndLights[0], 0) << name;
        EXPECT_EQ(physics.EndLights[1], 0) << name;
    }
    EXPECT_EQ(vehicle("v3").Physics->Couplers[0].Partner, nullptr);
    EXPECT_EQ(vehicle("v3").Physics->Couplers[1].Partner, nullptr);
}

} // namespace
