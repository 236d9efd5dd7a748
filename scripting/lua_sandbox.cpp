// The scripts' environment, built by a chunk that runs once in the host's own globals.
#include "scripting/lua_sandbox.h"

#include <cstring>

#include <lua.hpp>

namespace {

// Scripts come with downloaded scenarios: nothing here reaches files, processes, native code or
// the host's globals. The libraries are copies, so a script changing them changes only its own.
constexpr char const sandbox_source[] = R"lua(
local host_require, host_load, pairs, tostring, error = require, load, pairs, tostring, error
local environment = {}
for _, name in ipairs({"assert", "error", "ipairs", "next", "pairs", "pcall", "xpcall", "select",
                       "tonumber", "tostring", "type", "unpack", "rawequal", "rawget", "rawset",
                       "setmetatable", "getmetatable", "collectgarbage", "print", "_VERSION"}) do
  environment[name] = _G[name]
end
local function copy(library)
  local result = {}
  for key, value in pairs(library) do result[key] = value end
  return result
end
for _, name in ipairs({"string", "table", "math", "bit", "coroutine"}) do
  environment[name] = copy(_G[name])
end
environment.os = {clock = os.clock, date = os.date, time = os.time, difftime = os.difftime}
-- text only: a binary chunk is unchecked bytecode
environment.load = function(chunk, name, mode, scope)
  if scope == nil then scope = environment end
  return host_load(chunk, name, "t", scope)
end
environment.loadstring = function(text, name)
  return host_load(text, name, "t", environment)
end
environment.require = function(name)
  if name == "zq41.events" then return host_require(name) end
  error("module '" .. tostring(name) .. "' not available", 2)
end
environment._G = environment
return environment
)lua";

} // namespace

bool push_script_environment(lua_State *state)
{
    // a string method would reach it through the strings' metatable otherwise
    lua_getglobal(state, "string");
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
    if (luaL_loadbuffer(state, sandbox_source, std::strlen(sandbox_source), "=sandbox") != 0) {
        return false;
    }
    return lua_pcall(state, 0, 1, 0) == 0;
}
