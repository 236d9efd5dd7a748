// script_hooks: what the events ask of the Lua host, which the scripting subsystem registers.
#pragma once

#include <string>

struct script_hooks {
    // The text on top of the Lua stack (the error message after a failed call).
    std::string (*top_string)() = nullptr;
};

script_hooks &registered_script_hooks();

// The registered hook's text; empty while nothing is registered.
std::string script_top_string();
