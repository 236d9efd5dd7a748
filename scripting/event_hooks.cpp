// The scripting side's hooks into the events: the Lua stack's top text for error reports.
#include "scripting/event_hooks.h"

#include "events/script_hooks.h"
#include "scripting/lua_scripting.h"

void register_scripting_event_hooks() { registered_script_hooks().top_string = lua_scripting::top_string; }
