// The Lua host's error reports.
#include "scripting/lua_error_report.h"

#include <lua.hpp>

#include "core/logs.h"

std::string lua_value_text(lua_State *state, int index)
{
    auto const type = lua_type(state, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        // a copy: lua_tolstring would turn a number on the stack into a string
        lua_pushvalue(state, index);
        std::size_t length = 0;
        auto const *text = lua_tolstring(state, -1, &length);
        std::string result(text, length);
        lua_pop(state, 1);
        return result;
    }
    return std::string("(error object is a ") + lua_typename(state, type) + " value)";
}

void report_lua_error(std::string const &text) noexcept
{
    try {
        report_error("lua: " + text, log_types::lua);
    }
    catch (...) {
        // out of memory while reporting: nothing better to do inside a Lua frame
    }
}

int report_lua_error_from_script(lua_State *state)
{
    try {
        report_lua_error(lua_value_text(state, 1));
    }
    catch (...) {
    }
    return 0;
}
