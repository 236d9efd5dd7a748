// The scenario loader mode over a fake simulation state and clock.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app_test_support.h"
#include "application/scenarioloader_mode.h"
#include "simulation/state_controller.h"

namespace {

// Runs the real scenario loader mode with its three services replaced: begin a load, continue it
// by one slice, read the clock. The fixture's factory builds that loader and takes fakes for the
// other modes, so a finished load shows as the fake driver on the stack. A case sets up the load
// first, enters the loader, then calls update once per slice and reads the logs, the stack and the
// exit code. The clock counts in units of 100 nanoseconds.
constexpr std::int64_t ticks_per_second = 10'000'000;

// A load that takes a given number of slices and reads its clock from a script.
struct fake_load {
    int slices = 1;
    int slices_run = 0;
    bool throw_at_begin = false;
    bool throw_at_continue = false;
    std::vector<std::int64_t> clock_readings;
    std::size_t clock_reads = 0;
    std::string begun_with;

    // The callbacks capture this object, so it has to outlive the loader mode that holds them.
    scenarioloader_mode::loading_services services() {
        return {
            [this](std::string const &scenario) {
                if (throw_at_begin) {
                    throw invalid_scenery_exception("cannot load scenery");
                }
                begun_with = scenario;
                return std::make_shared<simulation::deserializer_state>();
            },
            [this](scenarioloader_mode::loader_state_ptr &) {
                if (throw_at_continue) {
                    throw invalid_scenery_exception("cannot load scenery");
                }
                // True means more remains: with slices = 3 the calls return true, true, false.
                return ++slices_run < slices;
            },
            [this] {
                // Once the scripted readings run out the clock reads 0, so cases that don't care
                // about time need no script.
                auto const value = clock_reads < clock_readings.size() ? clock_readings[clock_reads] : 0;
                ++clock_reads;
                return value;
            },
        };
    }
};

// Prepares the global settings and application for a load of demo.scn. The installed factory
// captures the fixture, which is why the application is reset in TearDown, before the members it
// uses are destroyed.
class scenario_loader : public ::testing::Test {
protected:
    void SetUp() override {
        auto &settings = global_settings();
        settings.sceneryfile = "demo.scn";
        settings.randomseed = 1234;
        settings.starting_timestamp = 1718674200;
        settings.seed_ready = true;
        global_application().set_mode_factory([this](int index) -> std::shared_ptr<application_mode> {
            if (index == mode_index::scenarioloader) {
                return std::make_shared<scenarioloader_mode>(load.services());
            }
            return modes.factory()(index);
        });
    }
    // the modes made here use this fixture's load
    void TearDown() override { app_test::reset_global_application(); }

    scenarioloader_mode &enter_loader() {
        // A GoogleTest ASSERT cannot be used in a function that returns a value, so a failed entry
        // is reported and the code goes on.
        EXPECT_TRUE(global_application().enter_mode(mode_index::scenarioloader));
        // The downcast holds because the fixture's factory fills this slot with a
        // scenarioloader_mode.
        return *static_cast<scenarioloader_mode *>(global_application().mode_slot(mode_index::scenarioloader));
    }

    std::size_t count(std::string const &text, std::string const &part) const {
        std::size_t found = 0;
        // The search resumes one character after each hit, so overlapping matches would count too.
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++found;
        }
        return found;
    }

    // Both logs, the stack empties (no driving mode) and the process will exit with 1.
    void expect_failed_load() {
        auto &loader = enter_loader();
        // update returns true even for a failed load; the failure shows in the emptied stack and
        // the exit code.
        EXPECT_TRUE(loader.update());
        EXPECT_NE(scratch.errors().find("Bad init: scenario loading failed"), std::string::npos);
        EXPECT_NE(scratch.log().find("Bad init: scenario loading failed"), std::string::npos);
        EXPECT_TRUE(global_application().mode_stack().empty());
        // The driver is neither entered nor created after a failure.
        EXPECT_EQ(modes.made[mode_index::driver], nullptr);
        EXPECT_EQ(global_application().exit_code(), exit_code::failure);
    }

    app_test::logged_scratch scratch;
    app_test::fake_mode_factory modes;
    fake_load load;
};

TEST_F(scenario_loader, loads_in_slices_then_enters_driving) {
    load.slices = 3;
    // The end reading is three ticks after the start, which must come out as 0 seconds.
    load.clock_readings = {5 * ticks_per_second, 5 * ticks_per_second + 3};
    auto &loader = enter_loader();
    EXPECT_EQ(global_application().title(), "ZQ41 (demo.scn)");

    EXPECT_TRUE(loader.update());
    // A copy taken after the first slice, so the later check for a missing loading time isn't
    // affected by what is logged afterwards.
    auto const after_first = scratch.log();
    EXPECT_NE(after_first.find("using simulation seed: 1234\n"), std::string::npos);
    EXPECT_NE(after_first.find("using simulation starting timestamp: 1718674200\n"), std::string::npos);
    EXPECT_NE(after_first.find("\n\nLoading scenario \"demo.scn\"...\n"), std::string::npos);
    EXPECT_EQ(load.begun_with, "demo.scn");
    EXPECT_EQ(after_first.find("Scenario loading time"), std::string::npos);

    EXPECT_TRUE(loader.update());
    // After two of three slices the loader must still be the only mode on the stack.
    EXPECT_EQ(global_application().mode_stack(), std::deque<int>{mode_index::scenarioloader});
    EXPECT_TRUE(loader.update());
    auto const log = scratch.log();
    EXPECT_NE(log.find("Scenario loading time: 0 seconds\n"), std::string::npos);
    // The heading belongs to the beginning of the load and isn't repeated by later slices.
    EXPECT_EQ(count(log, "Loading scenario"), 1u);
    EXPECT_EQ(load.slices_run, 3);
    // The driver takes the loader's place instead of standing on top of it.
    EXPECT_EQ(global_application().mode_stack(), std::deque<int>{mode_index::driver});
    EXPECT_EQ(modes.made[mode_index::driver]->enters, 1);
    EXPECT_EQ(global_application().exit_code(), exit_code::success);
}

TEST_F(scenario_loader, loading_time_is_cut_to_whole_seconds) {
    // 129,000,000 ticks are 12.9 seconds; rounding to nearest would log 13.
    load.clock_readings = {0, 129 * ticks_per_second / 10}; // 12.9 s
    auto &loader = enter_loader();
    loader.update();
    EXPECT_NE(scratch.log().find("Scenario loading time: 12 seconds\n"), std::string::npos);
}

TEST_F(scenario_loader, waits_silently_for_the_seed) {
    // Overrides the fixture's true before the loader is entered.
    global_settings().seed_ready = false;
    auto &loader = enter_loader();
    EXPECT_TRUE(loader.update());
    EXPECT_TRUE(loader.update());
    EXPECT_EQ(scratch.log().find("using simulation seed"), std::string::npos);
    // No slice has run after two updates, so waiting holds back the load itself and not just its
    // log lines.
    EXPECT_EQ(load.slices_run, 0);
    EXPECT_EQ(global_application().mode_stack(), std::deque<int>{mode_index::scenarioloader});
}

TEST_F(scenario_loader, a_scenery_that_cannot_be_opened_fails_the_load) {
    // The exception leaves the begin callback, before a loader state exists.
    load.throw_at_begin = true;
    expect_failed_load();
}

TEST_F(scenario_loader, a_scenery_that_fails_while_reading_fails_the_load) {
    // Here the load begins normally and the exception comes from the first slice; the outcome must
    // be the same.
    load.throw_at_continue = true;
    expect_failed_load();
}

TEST_F(scenario_loader, entering_clears_both_started_flags) {
    // Both flags are global and are set first, so that finding them false proves that entry
    // cleared them.
    simulation_started = true;
    simulation::is_ready = true;
    enter_loader();
    EXPECT_FALSE(simulation_started);
    EXPECT_FALSE(simulation::is_ready);
}

} // namespace
