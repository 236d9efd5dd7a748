// script_hooks: the registered Lua host functions.
#include "events/script_hooks.h"

// Holds the single table of Lua host functions and forwards calls to it; a null entry makes the
// call do nothing or return empty text.
script_hooks &registered_script_hooks()
{
    // Built on the first call, so it is ready for callers running during static initialization
    // too.
    static script_hooks hooks;
    return hooks;
}

std::string script_top_string()
{
    auto const hook = registered_script_hooks().top_string;
    return hook != nullptr ? hook() : std::string();
}

void script_run_file(std::string const &path)
{
    if (auto const hook = registered_script_hooks().run_file; hook != nullptr) {
        hook(path);
    }
}

void script_close()
{
    if (auto const hook = registered_script_hooks().close; hook != nullptr) {
        hook();
    }
}
