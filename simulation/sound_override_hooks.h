// sound_override_hooks: the sound override table as the environment reads it; the audio subsystem registers it.
#pragma once

#include <optional>
#include <string>

using sound_override_lookup = std::optional<std::string> (*)(std::string const &name);

sound_override_lookup &registered_sound_override_lookup();

// The replacement of a sound name; none while nothing is registered or the name has no override.
std::optional<std::string> find_sound_override(std::string const &name);
