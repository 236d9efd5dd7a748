// lua_scripting: opening the state on first use, running script files in the sandbox, closing.
#include "scripting/lua_scripting.h"

#include <fstream>
#include <iterator>

#include <lua.hpp>

#include "core/file_resolver.h"
#include "scripting/lua_error_report.h"
#include "scripting/lua_events_module.h"
#include "scripting/lua_sandbox.h"

namespace {

// Runs script text in one Lua state that opens on first use, with a single environment table
// shared by the chunks. run_file reads a file and passes its text to run_chunk, which gets the
// state through state(). A null state_ means closed, so after close() or a failed open() the next
// use tries again.
int report_panic(lua_State *state)
{
    report_lua_error(lua_value_text(state, -1));
    return 0;
}

void preload_events_module(lua_State *state)
{
    // require looks in package.preload before it searches for files, and calls the loader stored
    // there on the first require of that name.
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "preload");
    lua_pushcfunction(state, load_events_module);
    lua_setfield(state, -2, "zq41.events");
    lua_pop(state, 2);
}

} // namespace

lua_scripting::~lua_scripting() { close(); }

bool lua_scripting::open()
{
    state_ = luaL_newstate();
    if (state_ == nullptr) {
        report_lua_error("cannot create lua state");
        return false;
    }
    lua_atpanic(state_, report_panic);
    luaL_openlibs(state_);
    preload_events_module(state_);
    if (!push_script_environment(state_)) {
        // The message lives on the Lua stack, so it is read before close() destroys the state.
        report_lua_error(lua_value_text(state_, -1));
        close();
        return false;
    }
    // luaL_ref pops the table and keeps it reachable, so the collector cannot free it between
    // chunks.
    environment_ = luaL_ref(state_, LUA_REGISTRYINDEX);
    return true;
}

lua_State *lua_scripting::state()
{
    if (state_ == nullptr) {
        open();
    }
    return state_;
}

void lua_scripting::close()
{
    if (state_ != nullptr) {
        lua_close(state_);
        state_ = nullptr;
    }
}

void lua_scripting::run_file(std::string const &path)
{
    auto const resolved = resolve_file_path(path);
    std::ifstream input(resolved.empty() ? path : resolved, std::ios::binary);
    if (!input) {
        if (state() != nullptr) {
            report_lua_error("cannot open " + path);
        }
        return;
    }
    std::string const text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    run_chunk(text, path);
}

void lua_scripting::run_chunk(std::string_view text, std::string const &path)
{
    auto *const state = this->state();
    if (state == nullptr) {
        return;
    }
    auto const top = lua_gettop(state);
    auto const name = "@" + path;
    // Mode "t" accepts source text and refuses precompiled bytecode.
    if (luaL_loadbufferx(state, text.data(), text.size(), name.c_str(), "t") == 0) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, environment_);
        lua_setfenv(state, -2);
        if (lua_pcall(state, 0, 0, 0) == 0) {
            lua_settop(state, top);
            return;
        }
    }
    // A failed load and a failed call both leave their error on top, so one report serves both.
    report_lua_error(lua_value_text(state, -1));
    lua_settop(state, top);
}

std::string lua_scripting::top_string() const
{
    if (state_ == nullptr || lua_gettop(state_) == 0) {
        return {};
    }
    return lua_value_text(state_, -1);
}

lua_scripting &global_lua_scripting()
{
    static lua_scripting scripting;
    return scripting;
}
