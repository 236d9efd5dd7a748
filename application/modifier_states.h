// The shared Shift, Ctrl and Alt states as the modes' key handlers keep them.
#pragma once

// Stores the three bits of a key event's modifiers into the settings; true when any of them is set.
bool store_modifier_states(int mods);
