// The script API through the module "zq41.events" in a real LuaJIT state: look-ups, events, cells, vehicles, draws, logs and the mends.
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "core/settings.h"
#include "events/event_registry.h"
#include "events/script_hooks.h"
#include "events/memcell.h"
#include "physics/vehicle_physics.h"
#include "scene/isolated.h"
#include "scripting/lua_scripting.h"
#include "scripting/script_api.h"
#include "simulation/registries.h"
#include "tests/scripting/lua_test_support.h"

namespace {

using lua_test::lines_starting;

// Drives the script API from both sides: Lua scripts call the functions of "zq41.events", and C++
// calls the scriptapi_ functions and reads the registries, vehicles and logs. Most tests hand a
// script body to expect_script_holds, which turns a failed Lua assert into a test failure through
// the error log. Scripts of one test share an environment, so globals set by one run are read by
// later ones until the state is closed. C++ dispatches events where a handler needs a vehicle, and
// run_frame moves the clock for delayed ones.
class script_api : public lua_test::lua_host_test {
protected:
    // Runs the script, which ends with writelog("done") when every assert held.
    void expect_script_holds(std::string const &body)
    {
        // Logs add up over a test, so both checks compare with what was there before. That allows
        // several calls in one test, also after errors that the test provoked on purpose.
        auto const errors_before = lua_errors();
        auto const done_before = lines_starting(log_lines(), "lua: log: done").size();
        run("local ev = require('zq41.events')\n" + body + "\nev.writelog('done')\n");
        EXPECT_EQ(lua_errors(), errors_before);
        EXPECT_EQ(lines_starting(log_lines(), "lua: log: done").size(), done_before + 1);
    }
    TMemCell &cell() const { return *simulation::memcell_registry.find("c1"); }
};

TEST_F(script_api, null_arguments_and_a_driverless_vehicle_give_nil_or_zeros)
{
    expect_script_holds(R"lua(
assert(ev.event_getname(nil) == nil)
assert(ev.train_getname(nil) == nil)
local values = ev.memcell_read(nil)
assert(values.str == nil and values.num1 == 0 and values.num2 == 0)
assert(ev.track_isoccupied(nil) == false and ev.isolated_isoccupied(nil) == false)
ev.event_dispatch(nil, nil, 0)
ev.memcell_update(nil, {str = "x", num1 = 1, num2 = 2})
ev.dynobj_putvalues(nil, {str = "x", num1 = 1, num2 = 2})
names = {}
probe = ev.event_create("probe", 0, 0, function(e, vehicle) names[#names + 1] = ev.train_getname(vehicle) or "nil" end)
)lua");
    // The same calls from C++, where a missing name is a null pointer and the cell's values are a
    // null text with two zeros.
    EXPECT_EQ(scriptapi_event_getname(nullptr), nullptr);
    EXPECT_EQ(scriptapi_train_getname(nullptr), nullptr);
    auto const values = scriptapi_memcell_read(nullptr);
    EXPECT_EQ(values.str, nullptr);
    EXPECT_EQ(values.num1, 0.0);
    EXPECT_EQ(values.num2, 0.0);
    EXPECT_EQ(scriptapi_train_getname(&vehicles.wagon), nullptr);
    EXPECT_STREQ(scriptapi_train_getname(&vehicles.loco), "ic123");

    auto *const probe = simulation::event_registry.find_event("probe");
    ASSERT_NE(probe, nullptr);
    // With a delay of 0 the handler runs inside the dispatch, so no frame is needed. The wagon has
    // no driver and thus no train name; the handler stores the word "nil" for it, as assigning a
    // real nil would add no entry to names. The two dispatches therefore give "nil,ic123".
    scriptapi_event_dispatch(probe, &vehicles.wagon, 0.0);
    scriptapi_event_dispatch(probe, &vehicles.loco, 0.0);
    run("local ev = require('zq41.events')\nev.writelog(table.concat(names, ','))\n", "names.lua");
    EXPECT_EQ(lines_starting(log_lines(), "lua: log: nil,").front(), "lua: log: nil,ic123");
}

TEST_F(script_api, look_ups_find_the_registered_objects_and_log_misses)
{
    expect_script_holds(R"lua(
assert(ev.event_getname(ev.event_find("ev1")) == "ev1")
assert(ev.track_isoccupied(ev.track_find("t1")) == true)
assert(ev.track_isoccupied_n("t1") == true)
assert(ev.memcell_read(ev.memcell_find("c1")).str == "idle")
assert(ev.event_find("nope") == nil and ev.track_find("nope") == nil and ev.memcell_find("nope") == nil)
-- the _n helpers pass the miss on
assert(ev.track_isoccupied_n("nope") == false)
local values = ev.memcell_read_n("nope")
assert(values.str == nil and values.num1 == 0 and values.num2 == 0)
ev.event_dispatch_n("nope", nil, 0)
ev.memcell_update_n("nope", {str = "x", num1 = 1, num2 = 2})
)lua");
    // One line for each miss, in call order: the three direct look-ups of event, track and
    // memcell, then the four _n helpers for track, memcell, event and memcell.
    EXPECT_EQ(lines_starting(log_lines(), "lua: missing "),
              (std::vector<std::string>{"lua: missing event: nope", "lua: missing track: nope",
                                        "lua: missing memcell: nope", "lua: missing track: nope",
                                        "lua: missing memcell: nope", "lua: missing event: nope",
                                        "lua: missing memcell: nope"}));
    // program log only, and type 1: that filter drops them
    EXPECT_EQ(lines_starting(error_lines(), "lua: missing "), std::vector<std::string>{});
    global_settings().logs_filter = 1;
    auto const before = lines_starting(log_lines(), "lua: missing ").size();
    // The filter silences the report but not the result: the look-up must still give nil.
    expect_script_holds("assert(ev.event_find('nope') == nil)");
    EXPECT_EQ(lines_starting(log_lines(), "lua: missing ").size(), before);
}

TEST_F(script_api, isolated_find_makes_one_fresh_circuit_of_a_new_name)
{
    expect_script_holds(R"lua(
local first = ev.isolated_find("fresh")
assert(first ~= nil and ev.isolated_find("fresh") == first)
assert(ev.isolated_isoccupied(first) == false and ev.isolated_isoccupied_n("fresh") == false)
)lua");
    // The fixture already made "i1", so finding "fresh" at the head shows that a new circuit goes
    // to the front of the list. The look-up by name below must give this same object, not a second
    // one.
    auto *const head = isolated_list.first();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->name, "fresh");
    EXPECT_EQ(head->Counter, 0);
    EXPECT_EQ(isolated_list.find("fresh"), head);
    // A circuit counts as occupied once its counter is above zero; raising it here by hand stands
    // for a vehicle on its track.
    head->Counter = 1;
    expect_script_holds("assert(ev.isolated_isoccupied_n('fresh') == true)");
}

// The handler's effects are asserted right after each dispatch, with no frame between. The type of
// the vehicle is checked too, because in LuaJIT a null pointer cdata also compares equal to nil
// while its type is "cdata"; the handler must get a real nil. The prepared function counts to 2:
// one dispatch by pointer and one by name.
TEST_F(script_api, a_script_event_runs_its_function_inside_the_dispatch)
{
    expect_script_holds(R"lua(
local seen = nil
local e = ev.event_create("lua_a", 0, 0, function(event, vehicle)
  seen = {event = event, vehicle = vehicle, vehicle_type = type(vehicle)}
end)
assert(e ~= nil and ev.event_getname(e) == "lua_a")
ev.event_dispatch(e, nil, 0)
assert(seen ~= nil and seen.event == e and seen.vehicle == nil and seen.vehicle_type == "nil")
-- a prepared function goes in as it is
local count = 0
local prepared = ev.event_preparefunc(function() count = count + 1 end)
ev.event_dispatch(ev.event_create("lua_p", 0, 0, prepared), nil, 0)
ev.event_dispatch_n("lua_p", nil, 0)
assert(count == 2)
)lua");
    auto *const event = simulation::event_registry.find_event("lua_a");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->type(), "lua");
}

TEST_F(script_api, the_registry_refuses_or_joins_names_as_for_scenery_events)
{
    // Four creations follow but the total grows by 3: one "x_warning" and two "lua_a". The second
    // "x_warning" gives nil and is not kept.
    auto const before = simulation::event_registry.all_events().size();
    expect_script_holds(R"lua(
local function nothing() end
assert(ev.event_create("x_warning", 0, 0, nothing) ~= nil)
assert(ev.event_create("x_warning", 0, 0, nothing) == nil)
local first = ev.event_create("lua_a", 0, 0, nothing)
local second = ev.event_create("lua_a", 0, 0, nothing)
assert(first ~= nil and second ~= nil and first ~= second)
assert(ev.event_find("lua_a") == first)
)lua");
    // the refused one is gone; the second "lua_a" is kept and joined to the first
    EXPECT_EQ(simulation::event_registry.all_events().size(), before + 3);
    // The duplicate report names "lua_a" alone; the refused "x_warning" adds no such line.
    EXPECT_EQ(lines_starting(error_lines(), "Bad scenario: "),
              std::vector<std::string>{"Bad scenario: duplicate event name \"lua_a\""});
    auto *const head = simulation::event_registry.find_event("lua_a");
    ASSERT_NE(head, nullptr);
    // A look-up by name gives the first event, so the sibling link is how the second one of that
    // name is reached.
    EXPECT_NE(head->sibling, nullptr);
}

TEST_F(script_api, a_delayed_event_runs_in_the_first_update_after_its_delay_with_its_vehicle)
{
    expect_script_holds(R"lua(
runs = {}
ev.event_create("lua_d", 2, 0, function(event, vehicle) runs[#runs + 1] = ev.train_getname(vehicle) end)
)lua");
    auto *const event = simulation::event_registry.find_event("lua_d");
    ASSERT_NE(event, nullptr);
    // The vehicle has to stay with the queued event until it runs; the handler proves it by
    // storing the train name, "ic123".
    scriptapi_event_dispatch(event, &vehicles.loco, 0.0);
    std::vector<std::string> seen_at;
    for (int frame = 1; frame <= 6; ++frame) { // 0.5 s each
        lua_test::run_frame();
        // A separate script reads the global runs after each frame. Each call adds a log line, so
        // back() is the one for this frame.
        run("local ev = require('zq41.events')\nev.writelog('runs ' .. #runs .. ' ' .. tostring(runs[1]))\n",
            "count.lua");
        seen_at.push_back(lines_starting(log_lines(), "lua: log: runs ").back());
    }
    // After four frames 2.0 s have passed, which equals the delay, and the count is still 0. The
    // fifth frame, at 2.5 s, runs the handler, and the sixth leaves the count at 1: a dispatch
    // gives one run.
    EXPECT_EQ(seen_at, (std::vector<std::string>{"lua: log: runs 0 nil", "lua: log: runs 0 nil",
                                                 "lua: log: runs 0 nil", "lua: log: runs 0 nil",
                                                 "lua: log: runs 1 ic123", "lua: log: runs 1 ic123"}));
}

TEST_F(script_api, memcell_update_and_read_carry_text_and_numbers_both_ways)
{
    expect_script_holds(R"lua(
local c = ev.memcell_find("c1")
ev.memcell_update(c, {str = "abc", num1 = 1.5, num2 = -2})
local values = ev.memcell_read(c)
assert(values.str == "abc" and values.num1 == 1.5 and values.num2 == -2)
)lua");
    // Read straight from the cell, so an error that cancels out between the script's update and
    // its own read would still show.
    EXPECT_EQ(cell().text, "abc");
    EXPECT_EQ(cell().value1, 1.5);
    EXPECT_EQ(cell().value2, -2.0);

    cell().text = "from c++";
    cell().value1 = 7.0;
    // C++ changed the text and the first number only, so the second is still the -2 that the
    // script wrote before.
    expect_script_holds("local v = ev.memcell_read_n('c1')\nassert(v.str == 'from c++' and v.num1 == 7 and v.num2 == -2)");

    // no text: an empty one, not a crash
    expect_script_holds("ev.memcell_update_n('c1', {num1 = 1, num2 = 2})");
    EXPECT_EQ(cell().text, "");
    EXPECT_EQ(cell().value1, 1.0);
    EXPECT_EQ(cell().value2, 2.0);
}

// One event serves both vehicles. Its handler reads the global command when it runs, so each short
// script below sets what the next dispatch will send.
TEST_F(script_api, putvalues_reaches_the_driver_or_the_wagons_physics_at_the_vehicles_place)
{
    expect_script_holds(R"lua(
ev.event_create("lua_put", 0, 0, function(event, vehicle)
  ev.dynobj_putvalues(vehicle, {str = command, num1 = 1, num2 = 2})
end)
)lua");
    auto *const event = simulation::event_registry.find_event("lua_put");
    ASSERT_NE(event, nullptr);
    // the driver takes its emergency brake (its own values, for its vehicle)
    expect_script_holds("command = 'Emergency_brake'");
    scriptapi_event_dispatch(event, &vehicles.loco, 0.0);
    EXPECT_EQ(vehicles.loco.Physics->PendingCommand, "Emergency_brake");
    EXPECT_EQ(vehicles.loco.Physics->PendingValue1, 1.0);
    // The script sent 1 and 2. A second value of 1 shows that the driver took the command and
    // issued its own, as passing it on unchanged would leave 2 here.
    EXPECT_EQ(vehicles.loco.Physics->PendingValue2, 1.0);
    // the wagon's physics holds it as sent, at the wagon's place in the receivers' axes
    expect_script_holds("command = 'Load=coal'");
    scriptapi_event_dispatch(event, &vehicles.wagon, 0.0);
    EXPECT_EQ(vehicles.wagon.Physics->PendingCommand, "Load=coal");
    EXPECT_EQ(vehicles.wagon.Physics->PendingValue1, 1.0);
    EXPECT_EQ(vehicles.wagon.Physics->PendingValue2, 2.0);
    // The wagon stands at (-4, 1, 7). The receivers' axes take x negated, then z, then y, which
    // gives (4, 7, 1).
    EXPECT_EQ(vehicles.wagon.Physics->PendingLocation, glm::dvec3(4.0, 7.0, 1.0));
    EXPECT_EQ(lua_errors(), std::vector<std::string>{});
}

TEST_F(script_api, random_draws_once_from_the_simulation_engine)
{
    // Both engines start from the same seed, so the expected value can be worked out here with a
    // single draw.
    global_settings().simulation_random_engine.seed(77u);
    std::mt19937 expected_engine(77u);
    // The engine gives whole numbers up to 4294967295, so c runs from 0 to 1 with both ends
    // included.
    auto const c = static_cast<double>(expected_engine()) / 4294967295.0;
    expect_script_holds("ev.memcell_update_n('c1', {str = 'r', num1 = ev.random(2, 5), num2 = 0})");
    // A weighted mean of the two bounds: c = 0 gives 2, c = 0.5 gives 3.5 and c = 1 gives 5.
    EXPECT_DOUBLE_EQ(cell().value1, (1.0 - c) * 2.0 + c * 5.0);
    // Equal engines have equal states, so a second draw inside random would fail here even if the
    // value were right. Extra draws would shift all later results of a seeded simulation.
    EXPECT_TRUE(global_settings().simulation_random_engine == expected_engine);
}

// The texts hold "%s" and "%d" on purpose: used as a format they would come out changed or read
// arguments that are not there.
TEST_F(script_api, writelog_goes_to_the_program_log_and_writeerrorlog_to_both_as_data)
{
    run("local ev = require('zq41.events')\nev.writelog('50%s done')\nev.writeerrorlog('bad %d news')\n"
        "ev.writelog(nil)\n");
    EXPECT_EQ(lines_starting(log_lines(), "lua: log: 50"), std::vector<std::string>{"lua: log: 50%s done"});
    EXPECT_EQ(lines_starting(log_lines(), "lua: log: bad"), std::vector<std::string>{"lua: log: bad %d news"});
    // Two lines come from the texts above and the third from writelog(nil), which logs an empty
    // text and keeps the prefix with its trailing space.
    EXPECT_EQ(lines_starting(log_lines(), "lua: log: ").size(), 3u); // with the empty text
    EXPECT_EQ(lines_starting(error_lines(), "lua: log: "), std::vector<std::string>{"lua: log: bad %d news"});
    // type 16: that filter drops both
    global_settings().logs_filter = 16;
    run("local ev = require('zq41.events')\nev.writelog('hidden')\nev.writeerrorlog('hidden')\n", "hidden.lua");
    EXPECT_EQ(lines_starting(log_lines(), "lua: log: hidden"), std::vector<std::string>{});
    EXPECT_EQ(lines_starting(error_lines(), "lua: log: hidden"), std::vector<std::string>{});
}

TEST_F(script_api, a_failing_handler_is_reported_per_run_and_leaves_the_stack_as_it_was)
{
    expect_script_holds("ev.event_create('lua_bad', 0, 0, function() error('boom') end)");
    auto *const event = simulation::event_registry.find_event("lua_bad");
    ASSERT_NE(event, nullptr);
    auto *const state = global_lua_scripting().state();
    // The height is taken before the first failing run, so the check after the loop covers all
    // 100002 dispatches; one slot left behind by each would add up and show.
    auto const height = lua_gettop(state);
    scriptapi_event_dispatch(event, nullptr, 0.0);
    scriptapi_event_dispatch(event, nullptr, 0.0);
    EXPECT_EQ(lua_errors(), (std::vector<std::string>{"lua: scenery/t.lua:2: boom", "lua: scenery/t.lua:2: boom"}));
    global_settings().logs_filter = 16;
    for (int run = 0; run < 100000; ++run) {
        scriptapi_event_dispatch(event, nullptr, 0.0);
    }
    EXPECT_EQ(lua_gettop(state), height);
    // Needed before the helper runs again: it waits for a "done" line from writelog, which filter
    // 16 would drop.
    global_settings().logs_filter = 0;
    expect_script_holds("assert(true)");
}

// The script tries set and free on what preparefunc gave it, inside pcall so that the script goes
// on whether or not they raise an error. Both values must still serve for event_create afterwards,
// and handing one to event_dispatch as if it were an event must fail.
TEST_F(script_api, a_prepared_handler_cannot_be_replaced_or_freed_by_the_script)
{
    // what preparefunc hands out must not let a script put back an unguarded handler or free it
    expect_script_holds(R"lua(
local replaced = ev.event_preparefunc(function() error('boom') end)
pcall(function() replaced:set(function() error('bare') end) end)
local freed = ev.event_preparefunc(function() error('boom') end)
pcall(function() freed:free() end)
assert(ev.event_create('lua_replaced', 0, 0, replaced) ~= nil)
assert(ev.event_create('lua_freed', 0, 0, freed) ~= nil)
assert(not pcall(ev.event_dispatch, freed, nil, 0))
)lua");
    std::vector<basic_event *> events;
    for (auto const *name : {"lua_replaced", "lua_freed"}) {
        events.push_back(simulation::event_registry.find_event(name));
        ASSERT_NE(events.back(), nullptr) << name;
    }
    auto *const state = global_lua_scripting().state();
    auto const height = lua_gettop(state);
    for (auto *event : events) {
        scriptapi_event_dispatch(event, nullptr, 0.0);
    }
    // Both reports say "boom", so the original handlers ran and the "bare" one did not get in. The
    // body opens with a line break, which puts the two preparefunc lines at 3 and 5.
    EXPECT_EQ(lua_errors(), (std::vector<std::string>{"lua: scenery/t.lua:3: boom", "lua: scenery/t.lua:5: boom"}));
    // the tokens are gone; the events keep their handlers
    expect_script_holds("collectgarbage()");
    global_settings().logs_filter = 16;
    for (int run = 0; run < 100000; ++run) {
        for (auto *event : events) {
            scriptapi_event_dispatch(event, nullptr, 0.0);
        }
    }
    EXPECT_EQ(lua_gettop(state), height);
    global_settings().logs_filter = 0;
    expect_script_holds("assert(true)");
}

TEST_F(script_api, handlers_beyond_the_states_callback_slots_fail_as_a_script_error)
{
    // Uses run and not the helper, as this script is meant to fail. A LuaJIT state has a limited
    // number of callback slots and each event here takes one. The variable made is set after each
    // creation, so it ends as the number of the last event that succeeded.
    run("local ev = require('zq41.events')\n"
        "made = 0\n"
        "for i = 1, 2000 do ev.event_create('lua_many' .. i, 0, 0, function() end); made = i end\n");
    auto const errors = lua_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("lua: scenery/t.lua:3: ") && errors[0].ends_with("too many callbacks"))
        << errors[0];
    // the events made before stay, and the state goes on
    expect_script_holds("assert(made > 800 and made < 2000)\n"
                        "assert(ev.event_getname(ev.event_find('lua_many1')) == 'lua_many1')");
}

// Scripts see each other's globals, and their _G is that shared environment. The state's own
// global table stays apart from it, so the look-up from C++ must find no "shared" there.
TEST_F(script_api, scripts_share_one_environment_apart_from_the_hosts_globals)
{
    run("shared = 5\nfunction twice(x) return 2 * x end\n", "first.lua");
    expect_script_holds("assert(shared == 5 and twice(shared) == 10)\nassert(_G.shared == 5)\n"
                        "assert(ffi == nil and jit == nil and package == nil and module == nil)");
    auto *const state = global_lua_scripting().state();
    lua_getglobal(state, "shared");
    EXPECT_TRUE(lua_isnil(state, -1));
    // Takes the looked-up value off again, so that the host's stack is left as it was found.
    lua_pop(state, 1);
    // a closed state opens afresh on the next use: the globals are gone
    global_lua_scripting().close();
    EXPECT_FALSE(global_lua_scripting().is_open());
    expect_script_holds("assert(shared == nil)");
}

TEST_F(script_api, a_state_opens_only_when_a_script_needs_it)
{
    // A host of its own, since the global one has its own state. Asking for the top string must
    // not open the state and gives an empty text; asking for the state does open it.
    lua_scripting host;
    EXPECT_FALSE(host.is_open());
    EXPECT_EQ(host.top_string(), "");
    EXPECT_NE(host.state(), nullptr);
    EXPECT_TRUE(host.is_open());
}

TEST_F(script_api, the_events_and_the_loader_reach_the_host_through_their_hooks)
{
    scratch.write("scenery/hooked.lua", "hooked = true\n");
    script_run_file("scenery/hooked.lua");
    // The helper runs in the global host, so seeing the variable shows that the hook ran the file
    // in that same state and environment.
    expect_script_holds("assert(hooked == true)");
    auto *const state = global_lua_scripting().state();
    lua_pushstring(state, "on top");
    EXPECT_EQ(script_top_string(), "on top");
    // Popped while the state is still open: script_close ends the state, and the pointer must not
    // be used after it.
    lua_pop(state, 1);
    script_close();
    EXPECT_FALSE(global_lua_scripting().is_open());
    // With the state closed the hook falls back to an empty text.
    EXPECT_EQ(script_top_string(), "");
}

TEST_F(script_api, a_load_error_or_a_missing_file_is_reported_and_the_next_file_runs)
{
    run("x = = 1\n", "bad.lua");
    global_lua_scripting().run_file("scenery/nosuch.lua");
    // The faulty file failed while being parsed, so no part of it ran and x was never set. The
    // helper compares with the errors already logged, so the two reports before it do not disturb
    // it, and the full list below shows that it added none.
    expect_script_holds("assert(x == nil)");
    EXPECT_EQ(lua_errors(), (std::vector<std::string>{"lua: scenery/bad.lua:1: unexpected symbol near '='",
                                                      "lua: cannot open scenery/nosuch.lua"}));
}

} // namespace
