// Scenario "lua" lines through the real scenery loader: run in order, a bad or missing file reported, a path out of the data tree refused, the load going on.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "events/memcell.h"
#include "scripting/lua_scripting.h"
#include "simulation/registries.h"
#include "simulation/world_teardown.h"
#include "tests/simulation/scenery_reader_support.h"

namespace {

using lua_scenery = scenery_reader_test::reader_test;

// Feeds whole scenario files to the scenery loader and checks what their "lua" lines leave behind
// in the log, the memory cells, the event registry and the Lua state. Scripts and main.scn are
// written first, then load reads main.scn, so a script's effects can depend on the nodes that
// stand above its line. The helper here picks the log lines with one of several prefixes and keeps
// their order, which lets reports of different kinds be compared as one sequence.
std::vector<std::string> lines_starting_any(std::vector<std::string> const &lines,
                                            std::vector<std::string> const &prefixes)
{
    std::vector<std::string> found;
    for (auto const &line : lines) {
        if (std::any_of(prefixes.begin(), prefixes.end(),
                        [&line](std::string const &prefix) { return line.starts_with(prefix); })) {
            found.push_back(line);
        }
    }
    return found;
}

TEST_F(lua_scenery, lua_lines_run_in_order_and_a_failing_one_leaves_the_load_going)
{
    write("bad.lua", "x = = 1\n");
    // Written to the scratch root, where "scenery/../x.lua" leads, so the file does exist and the
    // refusal comes from its path. Had it run, "lua: log: outside ran" would match the "lua: "
    // prefix and break the comparison below.
    scratch.write("x.lua", "require('zq41.events').writelog('outside ran')\n");
    write("good.lua", "local events = require('zq41.events')\n"
                      "events.memcell_update_n('after', {str = 'ran', num1 = 1, num2 = 0})\n");
    // The order matters: "after" must be registered before good.lua updates it by name, and "last"
    // stands behind all the scripts to show that the loader read on to the end.
    write("main.scn", "lua bad.lua\n"
                      "lua nosuch.lua\n"
                      "lua ../x.lua\n"
                      "node -1 0 after memcell 0 0 0 idle 0 0 none endmemcell\n"
                      "lua good.lua\n"
                      "node -1 0 last memcell 0 0 0 idle 0 0 none endmemcell\n");
    load("main.scn");

    EXPECT_EQ(lines_starting_any(log.lines(), {"lua: ", "Bad file: "}),
              (std::vector<std::string>{"lua: scenery/bad.lua:1: unexpected symbol near '='",
                                        "lua: cannot open scenery/nosuch.lua",
                                        "Bad file: refused path outside the data tree \"scenery/../x.lua\""}));
    auto const *after = simulation::memcell_registry.find("after");
    ASSERT_NE(after, nullptr);
    // The cell was declared with "idle"; "ran" can come only from good.lua, after three lines that
    // failed.
    EXPECT_EQ(after->text, "ran");
    EXPECT_NE(simulation::memcell_registry.find("last"), nullptr);
}

TEST_F(lua_scenery, the_world_teardown_closes_the_state_after_the_events)
{
    // The event has a delay of 5 and is not dispatched, so it is still registered with its Lua
    // handler when the teardown begins.
    write("events.lua", "local events = require('zq41.events')\n"
                        "events.event_create('lua_teardown', 5, 0, function() end)\n");
    write("main.scn", "lua events.lua\n");
    load("main.scn");
    ASSERT_NE(simulation::event_registry.find_event("lua_teardown"), nullptr);
    // Checked before the teardown, since a state that had never opened would also pass the check
    // for a closed one.
    ASSERT_TRUE(global_lua_scripting().is_open());
    simulation::destroy_world_state();
    EXPECT_FALSE(global_lua_scripting().is_open());
    EXPECT_EQ(simulation::event_registry.find_event("lua_teardown"), nullptr);
}

} // namespace
