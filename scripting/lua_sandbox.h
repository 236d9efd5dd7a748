// The environment every scenario script runs in: the safe part of the standard library and a require of the module alone.
#pragma once

struct lua_State;

// Builds the environment table in the state, whose host libraries must be open, and leaves it on
// the stack; false (the error text on the stack instead) when that fails.
bool push_script_environment(lua_State *state);
