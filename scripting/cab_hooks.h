// register_scripting_cab_hooks: the screen viewers as the cab opens them.
#pragma once

void register_scripting_cab_hooks();
