// Radio messages: handed to the player's cab.
#include "events/radio_message.h"

#include "cab/driver_cab.h"

namespace simulation {

void send_radio_message(sound_source const &sound, int channel)
{
    if (player_cab != nullptr) {
        player_cab->QueueRadioMessage(sound, channel);
    }
}

} // namespace simulation
