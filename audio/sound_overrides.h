// The sound override table: a sound name and the sound that replaces it.
#pragma once

#include <string>
#include <unordered_map>

class cParser;

using sound_override_table = std::unordered_map<std::string, std::string>;

// Filled at start-up from "data/sound_overrides.txt"; read when the environment is set up.
sound_override_table &sound_overrides();

// Per line a key (one token, case kept) and the rest of the line as its value; the first line with a key stays.
void load_sound_overrides(sound_override_table &table, cParser &parser);
