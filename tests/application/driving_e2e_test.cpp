// End to end in one process: the real start-up and main-loop frames over a copy of content/, driven by posted commands.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "application/application.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "core/timer.h"
#include "simulation/registries.h"
#include "simulation/scenario_clock.h"
#include "simulation/state_controller.h"
#include "tests/support/tiny_wav.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/core/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::lines_of;
using test_support::occurrences;
using test_support::prepare_content;
using driving_e2e = test_support::driving_e2e_fixture;

constexpr double pi = 3.14159265358979323846;
// These ids are written out as numbers, so they have to stay in step with the command catalog.
constexpr command_id viewturn = 127;
constexpr command_id movehorizontal = 128;
constexpr command_id pausetoggle = 331;
constexpr command_id quitsimulation = 346;
// The demo's "camera" preset 0.
glm::dvec3 const demo_start{-4.0, 2.25, 310.0};

// The numbers of a memory-cell log line "Memcell NAME: [text] [v1] [v2]"; the text is skipped.
std::vector<double> bracketed_numbers(std::string const &line)
{
    std::vector<double> numbers;
    // For "[a] [12] [1]" the first separator follows a, so parsing starts at 12 and then at 1,
    // giving {12, 1}. The text itself is never parsed.
    auto at = line.find("] [");
    while (at != std::string::npos) {
        auto const begin = line.data() + at + 3;
        double value = 0.0;
        // from_chars takes the end of the range, ignores the locale and reports where the number
        // stopped.
        auto const [end, error] = std::from_chars(begin, line.data() + line.size(), value);
        // Something that is not a number ends the list early; the caller notices by the count of
        // values.
        if (error != std::errc{}) {
            break;
        }
        numbers.push_back(value);
        // The search resumes at the bracket that closes this number, because that bracket also
        // begins the next separator.
        at = line.find("] [", static_cast<std::size_t>(end - line.data()));
    }
    return numbers;
}

TEST_F(driving_e2e, ghostview_entry_starts_at_camera_preset_zero)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const &settings = global_settings();
    EXPECT_TRUE(free_fly);
    EXPECT_EQ(settings.humanctrlvehicle, "ghostview");
    EXPECT_TRUE(simulation_started);
    // No owner means that the camera is free and not attached to a vehicle.
    EXPECT_EQ(settings.camera.owner, nullptr);
    EXPECT_NEAR(settings.camera.position.x, demo_start.x, 1e-9);
    EXPECT_NEAR(settings.camera.position.y, demo_start.y, 1e-9);
    EXPECT_NEAR(settings.camera.position.z, demo_start.z, 1e-9);
    EXPECT_NEAR(settings.camera.yaw, pi, 1e-6); // 180 degrees, in radians
    EXPECT_EQ(settings.camera.pitch, 0.0);
    // "ghostview" is not a train name, so it must not be reported as a missing one.
    EXPECT_EQ(log().find("Bad scenario: failed to locate player train"), std::string::npos);
}

TEST_F(driving_e2e, demo_load_logs_in_order_and_writes_the_cache)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const text = log();
    std::size_t at = 0;
    for (std::string const part : {"using simulation seed: 42", "using simulation starting timestamp: ",
                                   "\nLoading scenario \"demo.scn\"...", "EventLauncher at 12:01 (noon_plus_one)",
                                   "Scenario loading time: "}) {
        // Each search starts behind the previous match, so a line that appears only too early
        // counts as not found. This is what checks the order.
        auto const found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << text;
        at = found + part.size();
    }
    EXPECT_TRUE(errors().empty()) << test_support::read_file(scratch.path() / "errors.txt");
    EXPECT_TRUE(fs::exists(scratch.path() / "scenery" / "demo.sbt"));
}

TEST_F(driving_e2e, events_run_on_the_scenario_clock)
{
    // Half-second steps: a launcher loses the overshoot of each period, so steps that follow a
    // busy machine's frame times would change the count. Nothing here looks at the picture.
    std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
        << "\ndeltaoverride 2\nfpslimit 0\ngfx.shadowmap.enabled no\ngfx.envmap.enabled no\n"
           "anisotropicfiltering 1\ngfx.bloom.layers 1\ngfx.smoke no\n";
    start({"-s", "demo.scn", "-v", "ghostview"});
    ASSERT_TRUE(run_until([this] { return log().find("EVENT LAUNCHED: demo_onstart") != std::string::npos; }, 10));
    // two minutes of simulation in 240 steps
    ASSERT_TRUE(run_until([] { return scenario_clock::hour == 12 && scenario_clock::minute >= 2; }, 1000)) << log();
    auto const text = log();
    EXPECT_EQ(occurrences(text, "Eventlauncher: launch_1201"), 1u);
    // every 10 s of simulation time over about 120 s
    auto const ticks = occurrences(text, "Eventlauncher: clock_ticker");
    // 120 s at one launch each 10 s makes 12; two either way allow for the overshoot and for where
    // the run starts and stops.
    EXPECT_GE(ticks, 10u) << ticks;
    EXPECT_LE(ticks, 14u) << ticks;

    // "log_clock": the time cell holds the hour and the minute.
    std::vector<double> minutes;
    for (auto const &line : lines_of(text)) {
        // rfind with position 0 can match only at the start of the line, so it serves as a prefix
        // test.
        if (line.rfind("Memcell __simulation.time: ", 0) == 0) {
            auto const values = bracketed_numbers(line);
            ASSERT_EQ(values.size(), 2u) << line;
            EXPECT_EQ(values[0], 12.0) << line;
            minutes.push_back(values[1]);
        }
    }
    // The last tick may have been launched without its cell being logged yet, so one line fewer is
    // accepted.
    ASSERT_GE(minutes.size(), ticks - 1);
    EXPECT_TRUE(std::is_sorted(minutes.begin(), minutes.end()));
    // A clock that stood still would also count as sorted; this requires the minute to have moved
    // on.
    EXPECT_LT(minutes.front(), minutes.back());

    // "noon_plus_one" cleared the signal at station a and told station b.
    auto const *info = simulation::memcell_registry.find("stb_info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text, "Noon_passed");
    // The two values hold the hour and the minute of the event, 12:01.
    EXPECT_EQ(info->value1, 12.0);
    EXPECT_EQ(info->value2, 1.0);
    auto const *signal = simulation::model_registry.find("sta_signal");
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->LightState(0), 1.f);
}

TEST_F(driving_e2e, a_missing_player_train_is_reported_and_driving_goes_on_in_ghostview)
{
    start({"-s", "demo.scn", "-v", "nosuchtrain"});
    // The setting itself is rewritten, so later readers see an ordinary ghostview start.
    EXPECT_EQ(global_settings().humanctrlvehicle, "ghostview");
    EXPECT_TRUE(free_fly);
    EXPECT_NE(log().find("Bad scenario: failed to locate player train, \"nosuchtrain\""), std::string::npos);
    auto const reported = errors();
    // Here a whole entry has to equal the message, while the log check above accepts it anywhere
    // in the text.
    EXPECT_NE(std::find(reported.begin(), reported.end(), "Bad scenario: failed to locate player train, \"nosuchtrain\""),
              reported.end());
}

TEST_F(driving_e2e, the_errors_fixture_loads_to_the_end_with_its_expected_reports)
{
    fs::path const fixtures = fs::path(ZQ_SOURCE_DIR) / "tests" / "simulation" / "scenery";
    fs::copy_file(fixtures / "errors.scn", scratch.path() / "scenery" / "errors.scn");
    test_support::write_tiny_wav(scratch.path() / "sounds" / "none.wav");
    test_support::write_tiny_wav(scratch.path() / "sounds" / "none.wav");
    start({"-s", "errors.scn", "-v", "ghostview"});
    // The lists are compared as a whole, so an extra, missing or reordered report fails.
    EXPECT_EQ(errors(), lines_of(test_support::read_file(fixtures / "errors.expected")));
}

// Runs the built program as a separate process, since an exit code can only be seen from outside;
// hence a plain TEST without the fixture.
TEST(driving_program, a_missing_scenario_fails_the_load_and_the_exit_code)
{
    test_support::scratch_directory scratch;
    prepare_content(scratch.path());
    // Changing directory first makes the program find the prepared content and write its logs
    // there. The quotes keep a path with spaces in one piece.
    std::string const command = "cd '" + scratch.path().string() + "' && '" + ZQ_PROGRAM_FILE +
                                "' -s nosuch.scn >stdout.txt 2>stderr.txt </dev/null";
    int const status = std::system(command.c_str());
    // system() returns a wait status, and WEXITSTATUS has a meaning only if the shell exited
    // normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    auto const log = test_support::read_file(scratch.path() / "log.txt");
    auto const errors = test_support::read_file(scratch.path() / "errors.txt");
    for (std::string const line : {"Failed to open file \"scenery/nosuch.scn\"", "Bad init: scenario loading failed"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
    }
    auto const console = test_support::read_file(scratch.path() / "stderr.txt");
    // A sanitizer abort would give a non-zero code as well, so the console output is checked to
    // rule that out.
    EXPECT_EQ(console.find("Sanitizer"), std::string::npos) << console;
}

TEST_F(driving_e2e, posted_camera_commands_fly_and_turn_the_free_camera)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    auto const &camera = global_settings().camera;
    // The position and the yaw are copied, while camera is a reference that follows the live
    // state.
    auto const start_position = camera.position;
    double const yaw = camera.yaw;
    // yaw 0 looks along -Z, positive yaw turns toward -X
    glm::dvec3 const ahead{-std::sin(yaw), 0.0, -std::cos(yaw)};

    // The movement goes on until a post with 0 ends it, so one post covers the whole second.
    post(movehorizontal, 0.0, 1.0);
    run_for(1.0);
    post(movehorizontal, 0.0, 0.0);
    run_for(1.0);
    auto const rest = camera.position;
    // The distance is projected on the view direction. At the preset's yaw of pi, ahead is about
    // (0, 0, 1), so the camera has to travel at least 10 along +Z.
    EXPECT_GE(glm::dot(rest - start_position, ahead), 10.0);
    run_for(0.3);
    EXPECT_LT(glm::length(camera.position - rest), 1e-6); // came to rest
    // Exactly zero, so the slowing down has to end and not just become very small.
    EXPECT_EQ(camera.velocity, glm::dvec3{0.0});

    // The expected angle below holds for a view scale of 1.
    ASSERT_EQ(global_settings().view_scale, 1.f);
    post(viewturn, 100.0, 0.0);
    run_for(1.5);
    // 100 units turn the view by -0.75 rad. remainder() brings the difference into -pi to pi, so a
    // yaw that wrapped by a full turn gives the same result.
    EXPECT_NEAR(std::remainder(camera.yaw - yaw, 2.0 * pi), -0.75, 1e-6);
}

TEST_F(driving_e2e, pause_freezes_the_clock_and_events_but_not_the_camera)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    run_for(0.5);
    post(pausetoggle, 0.0);
    ASSERT_TRUE(run_until([] { return global_settings().pause_flags != 0; }, 10));
    // The exact value, so no other pause flag may be set along with the one from the command.
    EXPECT_EQ(global_settings().pause_flags, 2);

    auto const clock = std::vector<int>{scenario_clock::hour, scenario_clock::minute, scenario_clock::second,
                                        scenario_clock::millisecond};
    // Reads the log afresh on each call, so the counts before and after the paused frames can be
    // compared.
    auto const launched = [this] {
        auto const text = log();
        std::size_t count = 0;
        for (auto at = text.find("EVENT LAUNCHED"); at != std::string::npos; at = text.find("EVENT LAUNCHED", at + 1)) {
            ++count;
        }
        return count;
    };
    auto const launched_before = launched();
    auto const position = global_settings().camera.position;
    post(movehorizontal, 0.0, 1.0);
    // Stepped one by one instead of through run_until, so that the zero time step is checked in
    // each frame.
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_TRUE(runner->step());
        EXPECT_EQ(timer_delta(), 0.0);
    }
    post(movehorizontal, 0.0, 0.0);
    EXPECT_EQ(clock, (std::vector<int>{scenario_clock::hour, scenario_clock::minute, scenario_clock::second,
                                       scenario_clock::millisecond}));
    EXPECT_EQ(launched(), launched_before);
    // The camera has to move although the simulation step is 0, so it cannot depend on that step.
    EXPECT_GT(glm::length(global_settings().camera.position - position), 1.0);

    post(pausetoggle, 0.0);
    // A cleared flag alone is not enough; the wait also needs a frame with a real time step.
    ASSERT_TRUE(run_until([] { return global_settings().pause_flags == 0 && timer_delta() > 0.0; }, 10));
}

TEST_F(driving_e2e, quitsimulation_ends_the_loop)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    post(quitsimulation, 0.0);
    // The condition is never true, so false would also come from 30 frames passing; the check of
    // ended tells that the loop really stopped.
    EXPECT_FALSE(run_until([] { return false; }, 30));
    EXPECT_TRUE(ended);
    EXPECT_EQ(global_application().exit_code(), exit_code::success);
}

} // namespace
