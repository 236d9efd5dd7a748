// Fuzz target of the scenario script host: the input runs as a script file would, in a fresh sandboxed state over a small world.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <lua.hpp>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "scripting/lua_scripting.h"
#include "tests/scene/scene_test_loader.h"
#include "tests/scripting/lua_fixture_world.h"

namespace {

constexpr int instruction_limit = 1000000;

// Once tripped it fires on every instruction, so that a pcall around the loop cannot keep it going.
void stop_runaway(lua_State *state, lua_Debug *)
{
    lua_sethook(state, stop_runaway, LUA_MASKCOUNT, 1);
    luaL_error(state, "instruction limit");
}

lua_State *fresh_state()
{
    auto *const state = global_lua_scripting().state();
    if (state == nullptr) {
        std::abort();
    }
    // count hooks miss compiled loops
    luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    return state;
}

void arm_limit(lua_State *state) { lua_sethook(state, stop_runaway, LUA_MASKCOUNT, instruction_limit); }

void expect_clean(lua_State *state)
{
    if (lua_gettop(state) != 0 || !std::filesystem::is_empty(std::filesystem::current_path())) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
    static bool const prepared = fuzz_support::enter_empty_directory();
    (void)prepared;

    global_settings() = sim_settings{};
    global_settings().debuglog = 0;
    lua_test::fixture_vehicles vehicles;
    lua_test::load_fixture_world(vehicles);
    auto *const state = fresh_state();

    arm_limit(state);
    global_lua_scripting().run_chunk(std::string_view(reinterpret_cast<char const *>(data), size), "scenery/fuzz.lua");
    expect_clean(state);
    // the script's events run in the frames after
    for (int frame = 0; frame < 4; ++frame) {
        arm_limit(state);
        lua_test::run_frame();
        expect_clean(state);
    }

    // the events first: a script event's handler lives in the state
    scene_test::reset_world_state();
    global_lua_scripting().close();
    return 0;
}
