// TDriverCab: the radio message queue and the radio-stop tone.
#include "cab/driver_cab.h"

void TDriverCab::QueueRadioMessage(sound_source const &sound, int channel)
{
    auto copy = std::make_shared<sound_source>(radio_sound);
    copy->copy_sounds(sound);
    radio_messages.push_back({channel, std::move(copy)});
}
void TDriverCab::UpdateRadioMessages() {}
bool TDriverCab::RadioPowered() const { return false; }
int TDriverCab::TunedChannel() const { return -1; }
