// The module "zq41.events": the script API's exports bound through LuaJIT's ffi, as the table scripts require.
#pragma once

struct lua_State;

// lua_CFunction, the module's package.preload entry: compiles and runs the module source in the
// host's globals and returns its table; on failure it reports the error and returns nothing.
int load_events_module(lua_State *state);
