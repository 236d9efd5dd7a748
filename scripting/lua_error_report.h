// How the Lua host words and reports a script's errors: "lua: " + the text, log type 16, in both logs.
#pragma once

#include <string>

struct lua_State;

// The value at the index as text, without changing it: strings and numbers as Lua prints them,
// anything else named by its type.
std::string lua_value_text(lua_State *state, int index);
// Never throws: it is called from Lua frames.
void report_lua_error(std::string const &text) noexcept;
// lua_CFunction: reports its first argument.
int report_lua_error_from_script(lua_State *state);
