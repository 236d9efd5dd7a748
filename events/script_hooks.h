// script_hooks: what the events and the scenery loader ask of the Lua host, which the scripting subsystem registers.
#pragma once

#include <string>

struct script_hooks {
    // The text on top of the Lua stack (the error message after a failed call).
    std::string (*top_string)() = nullptr;
    // Runs a scenario script file in the scripts' shared state.
    void (*run_file)(std::string const &path) = nullptr;
    // Ends the scripts' state at the world teardown.
    void (*close)() = nullptr;
};

script_hooks &registered_script_hooks();

// The registered hook's text; empty while nothing is registered.
std::string script_top_string();
// Nothing happens while no host is registered.
void script_run_file(std::string const &path);
void script_close();
