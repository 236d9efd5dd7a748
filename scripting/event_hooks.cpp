// The scripting side's hooks into the events and the scenery loader: the Lua host's files, teardown and error text.
#include "scripting/event_hooks.h"

#include "events/script_hooks.h"
#include "scripting/lua_scripting.h"

void register_scripting_event_hooks()
{
    auto &hooks = registered_script_hooks();
    hooks.top_string = [] { return global_lua_scripting().top_string(); };
    hooks.run_file = [](std::string const &path) { global_lua_scripting().run_file(path); };
    hooks.close = [] { global_lua_scripting().close(); };
}
