// End to end: the sandbox scenario's escape attempts and the demo script, in the real start-up and frames.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/application.h"
#include "core/command_catalog.h"
#include "core/timer.h"
#include "events/memcell.h"
#include "simulation/registries.h"
#include "tests/scripting/lua_escapes.h"
#include "tests/scripting/lua_test_support.h"
#include "tests/support/driving_e2e_support.h"

namespace {

namespace fs = std::filesystem;
using lua_test::lines_starting;

class lua_e2e : public test_support::driving_e2e_fixture {
protected:
    std::string profile_lines() const override { return test_support::light_render_lines; }
    void SetUp() override
    {
        // scenario time from 0, and held there until the test lets it run: the script's
        // dispatch at load and the counting start at the same time, however long start-up takes
        global_frame_clock() = frame_clock{};
        timer_set_delta_override(0.0);
        driving_e2e_fixture::SetUp();
    }
    void TearDown() override
    {
        timer_set_delta_override(-1.0);
        driving_e2e_fixture::TearDown();
    }

    static double counter_ticks()
    {
        auto const *cell = simulation::memcell_registry.find("lua_counter");
        return cell != nullptr ? cell->value1 : -1.0;
    }

    // The demo script's tick every 5 s of scenario time: 1 after 5.5 s, 2 after 10.5 s.
    void expect_the_counter_ticks()
    {
        ASSERT_EQ(timer_simulation_total(), 0.0);
        EXPECT_EQ(counter_ticks(), 0.0);
        timer_set_delta_override(0.1);
        ASSERT_TRUE(run_until([] { return timer_simulation_total() >= 5.5; }, 200));
        EXPECT_EQ(counter_ticks(), 1.0);
        ASSERT_TRUE(run_until([] { return timer_simulation_total() >= 10.5; }, 200));
        EXPECT_EQ(counter_ticks(), 2.0);
        EXPECT_EQ(simulation::memcell_registry.find("lua_counter")->text, "tick");
    }

    void expect_a_clean_quit()
    {
        post(find_command_id("quitsimulation"), 0.0);
        EXPECT_FALSE(run_until([] { return false; }, 30));
        EXPECT_TRUE(ended);
        EXPECT_EQ(global_application().exit_code(), 0);
    }
};

TEST_F(lua_e2e, the_sandbox_holds_and_the_simulation_goes_on)
{
    auto const scenery = scratch.path() / "scenery";
    fs::copy_file(lua_test::fixture_directory / "escape.scn", scenery / "escape.scn");
    fs::copy(lua_test::fixture_directory / "escape", scenery / "escape", fs::copy_options::recursive);
    lua_test::write_binary_attempts(scenery / "escape");
    auto const settings_text = test_support::read_file(scratch.path() / "zq41.ini");

    ASSERT_NO_FATAL_FAILURE(start({"-s", "escape.scn", "-v", "ghostview"}));
    ASSERT_NO_FATAL_FAILURE(expect_the_counter_ticks());

    // one line per file, in order, then the handler's attempt once per run (every second or so)
    std::vector<std::string> expected;
    for (auto const &attempt : lua_test::escape_attempts) {
        expected.push_back(lua_test::escape_error_line(attempt));
    }
    auto const lines = lines_starting(errors(), "lua: ");
    ASSERT_GE(lines.size(), expected.size()) << log();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    std::vector<std::string> const handler_lines(lines.begin() + expected.size(), lines.end());
    EXPECT_GE(handler_lines.size(), 5u);
    for (auto const &line : handler_lines) {
        EXPECT_EQ(line, "lua: scenery/escape/handler_require.lua:4: module 'ffi' not available");
    }

    for (auto const &entry : fs::recursive_directory_iterator(scratch.path())) {
        EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
    }
    EXPECT_EQ(test_support::read_file(scratch.path() / "zq41.ini"), settings_text);
    ASSERT_NO_FATAL_FAILURE(expect_a_clean_quit());
}

TEST_F(lua_e2e, the_demo_script_logs_and_counts)
{
    ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", "ghostview"}));
    EXPECT_EQ(lines_starting(test_support::lines_of(log()), "lua: log: "),
              std::vector<std::string>{"lua: log: demo script ready"});
    ASSERT_NO_FATAL_FAILURE(expect_the_counter_ticks());
    EXPECT_EQ(lines_starting(errors(), "lua: "), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(expect_a_clean_quit());
}

} // namespace
