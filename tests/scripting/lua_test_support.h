// The Lua tests' fixture: a scratch working directory holding both log files, the fixture world and a fresh Lua state.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/logs.h"
#include "core/settings.h"
#include "core/timer.h"
#include "scripting/lua_scripting.h"
#include "tests/core/test_support.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/scripting/lua_fixture_world.h"
#include "tests/support/driving_e2e_support.h"

namespace lua_test {

inline std::filesystem::path const fixture_directory = std::filesystem::path(ZQ_TEST_DIR) / "data" / "lua";

inline std::vector<std::string> lines_of_file(std::filesystem::path const &file)
{
    return test_support::lines_of(test_support::read_file(file));
}

inline std::vector<std::string> lines_starting(std::vector<std::string> const &lines, std::string const &prefix)
{
    std::vector<std::string> found;
    for (auto const &line : lines) {
        if (line.starts_with(prefix)) {
            found.push_back(line);
        }
    }
    return found;
}

class lua_host_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        global_settings() = sim_settings{};
        global_settings().debuglog = 1; // files only
        global_log_sink().set_working_directory(scratch.path().string());
        global_lua_scripting().close();
        load_fixture_world(vehicles);
    }
    void TearDown() override
    {
        // the events first: a script event's handler lives in the state
        scene_test::reset_world_state();
        global_lua_scripting().close();
        global_log_sink().set_working_directory("");
        global_frame_clock() = frame_clock{};
        global_settings() = settings_before;
    }

    // Writes the script as scenery/<name> and runs it as a "lua" line would.
    void run(std::string const &script, std::string const &name = "t.lua") const
    {
        scratch.write("scenery/" + name, script);
        global_lua_scripting().run_file("scenery/" + name);
    }
    // A fixture of data/lua/ copied to scenery/<name>, then run.
    void run_fixture(std::string const &name) const
    {
        std::filesystem::create_directories(scratch.path() / "scenery");
        std::filesystem::copy_file(fixture_directory / name, scratch.path() / "scenery" / name,
                                   std::filesystem::copy_options::overwrite_existing);
        global_lua_scripting().run_file("scenery/" + name);
    }

    std::vector<std::string> log_lines() const { return lines_of_file(scratch.path() / "log.txt"); }
    std::vector<std::string> error_lines() const { return lines_of_file(scratch.path() / "errors.txt"); }
    std::vector<std::string> lua_errors() const { return lines_starting(error_lines(), "lua: "); }

    sim_settings const settings_before = global_settings();
    test_support::scratch_directory scratch;
    test_support::working_directory working{scratch.path()};
    fixture_vehicles vehicles;
};

} // namespace lua_test
