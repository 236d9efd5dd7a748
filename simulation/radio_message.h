// Sounds sent as radio messages to the player's cab.
#pragma once

class sound_source;

namespace simulation {

// Queues a copy of the sound with its channel in the player's cab; nothing without a player cab.
// There is no range test.
void send_radio_message(sound_source const &sound, int channel);

} // namespace simulation
