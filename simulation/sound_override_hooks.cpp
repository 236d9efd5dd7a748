// sound_override_hooks: the registered override lookup.
#include "simulation/sound_override_hooks.h"

// Keeps the lookup pointer in a function-local static, handed out by reference so that assigning
// to it registers a lookup.
sound_override_lookup &registered_sound_override_lookup()
{
    static sound_override_lookup lookup = nullptr;
    return lookup;
}

std::optional<std::string> find_sound_override(std::string const &name)
{
    auto const lookup = registered_sound_override_lookup();
    return lookup != nullptr ? lookup(name) : std::nullopt;
}
