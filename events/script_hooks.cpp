// script_hooks: the registered Lua host functions.
#include "events/script_hooks.h"

script_hooks &registered_script_hooks()
{
    static script_hooks hooks;
    return hooks;
}

std::string script_top_string()
{
    auto const hook = registered_script_hooks().top_string;
    return hook != nullptr ? hook() : std::string();
}
