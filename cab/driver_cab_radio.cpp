// TDriverCab: the radio message queue and the radio-stop tone.
#include "cab/driver_cab.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

// The radio needs its own switch on and a supply from either the battery or the converter. A true
// result also means that occupied_mover is not null, which UpdateRadioMessages relies on.
bool TDriverCab::RadioPowered() const
{
    return occupied_mover != nullptr && occupied_mover->RadioOn &&
           (occupied_mover->Battery || occupied_mover->ConverterOn);
}

int TDriverCab::TunedChannel() const
{
    if (occupied_vehicle == nullptr || occupied_vehicle->Driver == nullptr) {
        // Without a driver there is no tuned channel, and -1 matches no message on a channel
        // numbered from 0 up.
        return -1;
    }
    return occupied_vehicle->Driver->RadioChannel;
}

void TDriverCab::QueueRadioMessage(sound_source const &sound, int channel)
{
    float const range = sound.get_range();
    if (range > 0.f && occupied_vehicle != nullptr) {
        glm::dvec3 const apart = occupied_vehicle->Position - sound.location();
        // Squares are compared, which saves a root: at a range of 100, a distance of 120 gives
        // 14400 against 10000 and the message is dropped. A range of 0 or less skips this test.
        if (glm::dot(apart, apart) > static_cast<double>(range) * range) {
            return;
        }
    }
    auto copy = std::make_shared<sound_source>(radio_sound);
    copy->copy_sounds(sound);
    // A message on another channel is started too, but silently, so tuning in midway picks it up
    // where it has got to.
    bool const heard = RadioPowered() && channel == TunedChannel();
    copy->gain(heard ? 1.f : 0.f);
    copy->play(0);
    radio_messages.push_back({channel, std::move(copy)});
}

void TDriverCab::UpdateRadioMessages()
{
    radio_active = false;
    // Finished messages go first, so they cannot mark the radio as active.
    std::erase_if(radio_messages, [](radio_message const &message) { return !message.sound->is_playing(); });
    bool const powered = RadioPowered();
    int const tuned = TunedChannel();
    float const volume = global_settings().sound_volume_radio;
    for (auto const &message : radio_messages) {
        bool const heard = powered && message.channel == tuned;
        message.sound->gain(heard ? volume : 0.f);
        radio_active = radio_active || heard;
    }
    if (radio_stop_sound) {
        if (powered && occupied_mover->SafetySystem.HasRadioStop()) {
            radio_stop_sound->play(sound_flags::looping | sound_flags::exclusive);
            radio_active = true;
        } else {
            radio_stop_sound->stop();
        }
    }
    if (radio_active) {
        i_radio.SetGain(volume);
    }
}
