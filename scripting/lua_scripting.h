// Stand-in until the scripting issue: what the events need of the Lua host.
#pragma once

#include <string>

namespace lua_scripting {

// The text on top of the Lua stack (the error message after a failed call). There is no Lua
// state yet, so it is always empty.
std::string top_string();

} // namespace lua_scripting
