// Stand-in Lua host: no state, so the stack is always empty.
#include "scripting/lua_scripting.h"

namespace lua_scripting {

std::string top_string() { return {}; }

} // namespace lua_scripting
