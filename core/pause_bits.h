// The bits of sim_settings::pause_flags: the simulation is paused while any is set.
#pragma once

namespace pause_bits {
constexpr int setting = 1;        // the "pause" key of the settings
constexpr int user = 2;           // "pausetoggle"
constexpr int focus = 4;          // the window lost the focus
constexpr int pokeys_failure = 8; // the PoKeys55 board stopped answering
} // namespace pause_bits
