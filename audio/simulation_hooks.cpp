// The audio side's hooks into the simulation: the environment looks its sounds up in the override table.
#include "audio/simulation_hooks.h"

#include "audio/sound_overrides.h"
#include "simulation/sound_override_hooks.h"

void register_audio_simulation_hooks()
{
    registered_sound_override_lookup() = [](std::string const &name) -> std::optional<std::string> {
        auto const &overrides = sound_overrides();
        auto const found = overrides.find(name);
        return found != overrides.end() ? std::optional<std::string>(found->second) : std::nullopt;
    };
}
