// register_scripting_event_hooks: the Lua host as the events see it.
#pragma once

void register_scripting_event_hooks();
