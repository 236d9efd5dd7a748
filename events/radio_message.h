// Sounds sent as radio messages to the player's cab.
#pragma once

class sound_source;

namespace simulation {

// Hands the sound with its channel to the player's cab, which queues it when it is within the
// sound's range; nothing without a player cab.
void send_radio_message(sound_source const &sound, int channel);

} // namespace simulation
