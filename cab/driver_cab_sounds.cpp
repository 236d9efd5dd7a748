// TDriverCab: the "internaldata:" cab sounds, their placement in the cab and their per-frame update.
#include "cab/driver_cab.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/logs.h"
#include "core/parser.h"
#include "driver/auto_driver.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "physics/driver_handle.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "vehicle/cab_feedback_hooks.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr char token_delimiters[] = "\n\r\t ;";
constexpr float control_range = 7.5f;
// A negative range stands for no distance limit.
constexpr float unlimited_range = -1.f;
constexpr int loop_flags = sound_flags::looping | sound_flags::exclusive;
constexpr std::uint32_t buzzer_bit = 0x4000;

using slot_of = std::optional<sound_source> &(*)(TDriverCab &);

// One row ties a keyword to the cab member it fills and to how it is read. The table also serves
// as the list of optional sounds that LoadInternalData clears and collects, so a new row is enough
// to include a sound in all of these steps.
struct sound_key {
    char const *key;
    slot_of slot;
    int flags; // 2 amplitude pair, 4 frequency pair
    float range;
    bool bound_by_vmax; // the sample-set bound is the vehicle's top speed
};

// clang-format off
sound_key const sound_keys[] = {
    {"ctrl:", [](TDriverCab &c) -> auto & { return c.controller_sound; }, 0, control_range, false},
    {"ctrlscnd:", [](TDriverCab &c) -> auto & { return c.secondary_controller_sound; }, 0, control_range, false},
    {"reverserkey:", [](TDriverCab &c) -> auto & { return c.reverser_sound; }, 0, control_range, false},
    {"buzzer:", [](TDriverCab &c) -> auto & { return c.buzzer_sound; }, 0, control_range, false},
    {"radiostop:", [](TDriverCab &c) -> auto & { return c.radio_stop_sound; }, 0, control_range, false},
    {"slipalarm:", [](TDriverCab &c) -> auto & { return c.slip_alarm_sound; }, 0, control_range, false},
    {"distancecounter:", [](TDriverCab &c) -> auto & { return c.distance_counter_sound; }, 0, control_range, false},
    {"tachoclock:", [](TDriverCab &c) -> auto & { return c.tacho_clock_sound; }, 0, control_range, false},
    {"switch:", [](TDriverCab &c) -> auto & { return c.switch_sound; }, 0, control_range, false},
    {"pneumaticswitch:", [](TDriverCab &c) -> auto & { return c.pneumatic_switch_sound; }, 0, control_range, false},
    {"airsound:", [](TDriverCab &c) -> auto & { return c.air_sounds[0]; }, 2, control_range, false},
    {"airsound2:", [](TDriverCab &c) -> auto & { return c.air_sounds[1]; }, 2, control_range, false},
    {"airsound3:", [](TDriverCab &c) -> auto & { return c.air_sounds[2]; }, 2, control_range, false},
    {"airsound4:", [](TDriverCab &c) -> auto & { return c.air_sounds[3]; }, 2, control_range, false},
    {"airsound5:", [](TDriverCab &c) -> auto & { return c.air_sounds[4]; }, 2, control_range, false},
    {"localbrakesound:", [](TDriverCab &c) -> auto & { return c.local_brake_sound; }, 2, control_range, false},
    {"localbrakesound2:", [](TDriverCab &c) -> auto & { return c.local_brake_sound2; }, 2, control_range, false},
    {"brakesound:", [](TDriverCab &c) -> auto & { return c.brake_sound; }, 6, unlimited_range, false},
    {"fadesound:", [](TDriverCab &c) -> auto & { return c.fade_sound; }, 0, control_range, false},
    {"runningnoise:", [](TDriverCab &c) -> auto & { return c.running_noise; }, 6, unlimited_range, true},
    {"huntingnoise:", [](TDriverCab &c) -> auto & { return c.hunting_noise; }, 6, unlimited_range, true},
    {"rainsound:", [](TDriverCab &c) -> auto & { return c.rain_sound; }, 0, unlimited_range, false},
};
// clang-format on

sound_key const *find_key(std::string const &token)
{
    for (auto const &row : sound_keys) {
        if (token == row.key) {
            return &row;
        }
    }
    return nullptr;
}

// 1 + "Vmax", the divisor of the speed-relative pitch and gain rules; never 0 or negative.
double speed_divisor(TVehiclePhysics const &mover)
{
    // A top speed of 120 gives 121. A result that is zero, negative, infinite or not a number
    // becomes 1, so that callers can divide by it.
    double const divisor = 1.0 + mover.Vmax;
    return divisor > 0.0 && std::isfinite(divisor) ? divisor : 1.0;
}

// The sound names of the .mmd are looked up in the vehicle's directory first.
class data_directory_scope {
public:
    // Keeps the current directory and puts it back on destruction, which also happens when reading
    // ends in an exception. Copying is barred because a second object would restore the setting
    // twice.
    explicit data_directory_scope(std::string const &directory) : saved_(global_settings().data_directory)
    {
        global_settings().data_directory = directory;
    }
    ~data_directory_scope() { global_settings().data_directory = saved_; }
    data_directory_scope(data_directory_scope const &) = delete;
    data_directory_scope &operator=(data_directory_scope const &) = delete;

private:
    std::string saved_;
};

void play_looped(sound_source &sound, float gain)
{
    sound.gain(gain);
    sound.play(loop_flags);
}

// The independent-brake sounds fade out instead of stopping at once.
void fade_out(sound_source &sound, double dt)
{
    // The gain falls by 0.1 per second, so a sound at 0.55 takes about five seconds to reach the
    // 0.05 at which it is stopped.
    sound.gain(std::max(0.f, sound.get_gain() - static_cast<float>(0.1 * dt)));
    if (sound.get_gain() < 0.05f) {
        sound.stop();
    }
}

// The gain has to be strictly above the threshold; at or below it the sound is stopped rather than
// looped inaudibly.
void play_above(sound_source &sound, float gain, float threshold)
{
    if (gain > threshold) {
        play_looped(sound, gain);
    } else {
        sound.stop();
    }
}

float tuned_gain(sound_source const &sound) { return sound.amplitude_offset + sound.amplitude_factor; }
float tuned_pitch(sound_source const &sound) { return sound.frequency_factor + sound.frequency_offset; }

} // namespace

// Empties the sounds, reads the file, fills in defaults and then builds the lists of pointers.
// Those lists point into the optional members, so they are cleared before the members are reset
// and rebuilt after the last one has been filled.
bool TDriverCab::LoadInternalData(std::string const &file_name)
{
    radio_sound.owner = occupied_vehicle;
    cab_sounds.clear();
    remembered_offsets.clear();
    for (auto const &row : sound_keys) {
        row.slot(*this).reset();
    }
    // With no vehicle the members stay empty and cab_sounds is empty too; the call still reports
    // success.
    if (occupied_vehicle == nullptr || occupied_mover == nullptr) {
        return true;
    }
    try {
        ReadInternalSounds(file_name);
    } catch (std::exception const &error) {
        // what was read stays; the defaults below fill the rest
        report_error("Bad vehicle: " + std::string(error.what()) + " in file \"" + occupied_vehicle->BaseDir +
                         file_name + "\"",
                     log_types::generic);
    }
    if (!rain_sound) {
        rain_sound.emplace(sound_placement::general, 50.f);
        rain_sound->deserialize_text("rainsound_default", 0);
        rain_sound->owner = occupied_vehicle;
    }
    // Without sounds of their own, the independent brake takes copies of the first two air sounds.
    // They are separate objects, so their gain and playback do not disturb the originals.
    if (!local_brake_sound && air_sounds[0]) {
        local_brake_sound = air_sounds[0];
    }
    if (!local_brake_sound2 && air_sounds[1]) {
        local_brake_sound2 = air_sounds[1];
    }
    // The division is done once here, so the pitch rules can multiply by the plain speed later.
    // With a top speed of 99 and a speed of 50, a factor of 1 adds 0.5 to the pitch offset.
    auto const divisor = static_cast<float>(speed_divisor(*occupied_mover));
    for (auto *sound : {&brake_sound, &running_noise, &hunting_noise}) {
        if (*sound) {
            (*sound)->frequency_factor /= divisor;
        }
    }

    for (auto const &row : sound_keys) {
        if (auto &slot = row.slot(*this)) {
            cab_sounds.push_back(&*slot);
            // The offset read from the file is kept next to the pointer, so ResetSoundOffsets can
            // bring it back after the sound has been placed elsewhere.
            remembered_offsets.emplace_back(&*slot, slot->get_offset());
        }
    }
    cab_sounds.push_back(&radio_sound);
    remembered_offsets.emplace_back(&radio_sound, radio_sound.get_offset());
    return true;
}

// Skips ahead to "internaldata:" and reads keyword entries from there to the end of the file. A
// file without that section leaves all the slots empty.
void TDriverCab::ReadInternalSounds(std::string const &file_name)
{
    data_directory_scope const directory(occupied_vehicle->BaseDir);
    cParser parser(file_name, cParser::source_kind::file, occupied_vehicle->BaseDir);
    std::string token;
    do {
        token = parser.next_token(true, token_delimiters);
    } while (!token.empty() && token != "internaldata:");

    int const vmax_bound = saturated_int(occupied_mover->Vmax);
    for (token = parser.next_token(true, token_delimiters); !token.empty();
         token = parser.next_token(true, token_delimiters)) {
        auto const *row = find_key(token);
        // An unknown token is passed over by itself, so the values of an unknown entry are skipped
        // one at a time until a known keyword turns up.
        if (row == nullptr) {
            continue;
        }
        auto &slot = row->slot(*this);
        // A keyword met twice replaces the sound read earlier with a new one.
        slot.emplace(sound_placement::internal, row->range);
        // The sample-set bound is the top speed for the running and hunting noise and 100 for the
        // other sounds.
        slot->deserialize(parser, 0, row->flags, row->bound_by_vmax ? vmax_bound : 100);
        slot->owner = occupied_vehicle;
    }
}

// A zero offset means "not placed yet" to PlaceSounds and to the tachograph entry in ReadControl.
// Everything is therefore set to zero first, then the offsets given in the file return; without
// this, positions from an earlier placement would count as already set.
void TDriverCab::ResetSoundOffsets()
{
    for (auto *sound : cab_sounds) {
        sound->offset(glm::vec3{0.f});
    }
    radio_position = glm::vec3{0.f};
    for (auto const &[sound, offset] : remembered_offsets) {
        if (sound->get_offset() == glm::vec3{0.f}) {
            sound->offset(offset);
        }
    }
}

// Gives a position to sounds that have none. It needs the control gauges to be loaded, because
// their positions are the candidates, and it leaves offsets from the file as they are.
void TDriverCab::PlaceSounds(glm::vec3 const &centre)
{
    std::vector<std::pair<sound_source *, glm::vec3>> pairs;
    auto const add = [&pairs](std::optional<sound_source> &sound, glm::vec3 const &position) {
        if (sound) {
            pairs.emplace_back(&*sound, position);
        }
    };
    add(reverser_sound, dirkey.Position());
    // The order of the pairs sets the priority: the joint controller is preferred to the main one,
    // and the main one serves when the joint one has no position.
    add(controller_sound, jointctrl.Position());
    add(controller_sound, mainctrl.Position());
    add(secondary_controller_sound, scndctrl.Position());
    for (auto &air : air_sounds) {
        add(air, brakectrl.Position());
    }
    for (auto *local : {&local_brake_sound, &local_brake_sound2}) {
        // The independent brake handle comes first, with the train brake handle as its fallback.
        add(*local, localbrake.Position());
        add(*local, brakectrl.Position());
    }
    add(radio_stop_sound, radio_position);
    pairs.emplace_back(&radio_sound, radio_position);
    // the first non-zero position a sound meets wins; whatever is left sits at the centre
    for (auto const &[sound, position] : pairs) {
        if (sound->get_offset() == glm::vec3{0.f} && position != glm::vec3{0.f}) {
            sound->offset(position);
        }
    }
    for (auto *sound : cab_sounds) {
        if (sound->get_offset() == glm::vec3{0.f}) {
            sound->offset(centre);
        }
    }
}

// The cab is silent in free flight and when the camera belongs to another vehicle.
bool TDriverCab::CabSoundsMuted() const
{
    return free_fly || global_settings().camera.owner != occupied_vehicle;
}

// The order matters here: the pressure rate is computed before the independent brake sounds use
// it. Radio messages are updated on both paths, so finished ones are removed even without a
// vehicle.
void TDriverCab::UpdateCabSounds(double dt)
{
    if (occupied_vehicle == nullptr || occupied_mover == nullptr) {
        UpdateRadioMessages();
        return;
    }
    auto &mover = *occupied_mover;
    bool const muted = CabSoundsMuted();
    auto const speed = static_cast<float>(mover.SpeedKmh);

    auto const pressure = static_cast<float>(mover.LocalBrakePressure);
    // A negative last pressure means that there is no earlier sample, so the first frame gives no
    // false jump. The rate is a running average of ten times the change per second: a rise of 0.02
    // in 0.02 s takes it from 0 to 1. A dt of 0 keeps the old rate and avoids a division by zero.
    if (local_brake_last >= 0.f && dt > 0.0) {
        local_brake_rate = 0.1f * static_cast<float>(10.0 * (pressure - local_brake_last) / dt) + 0.9f * local_brake_rate;
    }
    // Stored before the call below, since UpdateLocalBrakeSounds reads the current pressure from
    // this member.
    local_brake_last = pressure;
    UpdateLocalBrakeSounds(dt);
    UpdateAirSounds();
    UpdateBrakeSound(muted);

    if (fade_sound) {
        fade_sound->play(loop_flags);
    }
    if (slip_alarm_sound) {
        bool const slipping = controlling_mover_ != nullptr && controlling_mover_->WheelSlip && speed > 1.f;
        if (slipping) {
            slip_alarm_sound->play(loop_flags);
        } else {
            slip_alarm_sound->stop();
        }
    }
    bool const rolling = !muted && speed > 0.5f;
    if (running_noise) {
        if (rolling) {
            UpdateRunningNoise(*running_noise);
        } else {
            running_noise->stop(free_fly);
        }
    }
    if (hunting_noise) {
        if (rolling && occupied_vehicle->HuntingActive) {
            // When it plays the sound, this call sets the gain anew, so the strength applied
            // afterwards does not build up from frame to frame.
            UpdateRunningNoise(*hunting_noise);
            auto const &spring = occupied_vehicle->HuntingSpringParams;
            // The strength rises from 0 to 1 between the two speeds: with limits of 60 and 100, a
            // speed of 80 gives 0.5. If the span is empty or reversed, it jumps to 1 at spring[3]
            // and no division takes place.
            float const span = spring[3] - spring[2];
            float const strength = span > 0.f ? std::clamp((speed - spring[2]) / span, 0.f, 1.f)
                                              : (speed >= spring[3] ? 1.f : 0.f);
            hunting_noise->gain(hunting_noise->get_gain() * strength);
        } else {
            hunting_noise->stop(free_fly);
        }
    }
    if (rain_sound) {
        if (!muted && global_settings().weather == "rain:") {
            if (rain_sound->uses_sample_set()) {
                rain_sound->pitch(global_settings().overcast - 1.f);
            }
            play_looped(*rain_sound, tuned_gain(*rain_sound));
        } else {
            rain_sound->stop();
        }
    }
    UpdateTachoSound();
    UpdateAlerterSounds();
    UpdateRadioMessages();
}

// The first sound belongs to falling pressure and the second to rising pressure. Rates between
// -0.05 and 0.05 count as steady and let both fade.
void TDriverCab::UpdateLocalBrakeSounds(double dt)
{
    auto const cylinder = static_cast<float>(occupied_mover->BrakeCylinderPressure);
    auto const pressure = local_brake_last;
    if (local_brake_sound) {
        auto &sound = *local_brake_sound;
        // The rate is negative here, so subtracting it raises the gain: with an offset of 0.1, a
        // factor of 1 and a rate of -4 the gain is 0.3. The second condition keeps the sound out
        // while the pressure is well below that of the brake cylinder.
        if (local_brake_rate < -0.05f && pressure > cylinder - 0.05f) {
            play_looped(sound, std::clamp(sound.amplitude_offset - local_brake_rate * sound.amplitude_factor * 0.05f,
                                          0.f, 1.5f));
        } else {
            fade_out(sound, dt);
        }
    }
    if (local_brake_sound2) {
        auto &sound = *local_brake_sound2;
        if (local_brake_rate > 0.05f) {
            play_looped(sound, std::clamp(local_brake_rate * sound.amplitude_factor * 0.05f + sound.amplitude_offset,
                                          0.f, 1.5f));
        } else {
            fade_out(sound, dt);
        }
    }
}

// Smooths the air flow and turns it into gains, in one of two ways depending on the brake handle.
// In the first way air_flow2 is zero or negative, in the second it follows a sound level and is
// tested for being positive, so the two sets of formulas cannot be mixed.
void TDriverCab::UpdateAirSounds()
{
    auto &mover = *occupied_mover;
    if (mover.BrakeHandle != 2 && mover.BrakeHandle != 6) {
        auto const flow = static_cast<float>(mover.HandleFlow);
        // One fifth of the new value is blended in per call: a flow of 1 takes the average from 0
        // to 0.2 and then to 0.36. Inflow and outflow are averaged separately, and each one decays
        // while the other is active.
        air_flow = (4.f * air_flow + std::max(flow, 0.f)) / 5.f;
        air_flow2 = (4.f * air_flow2 + std::min(0.f, flow)) / 5.f;
        if (auto &air = air_sounds[0]) {
            // The gain is forced to 0 without flow, because the offset alone could otherwise
            // exceed the threshold and keep the sound going.
            play_above(*air, air_flow > 0.f ? air->amplitude_factor * 2.f * air_flow + air->amplitude_offset : 0.f,
                       0.05f);
        }
        if (auto &air = air_sounds[1]) {
            // the venting flow is heard down to a fainter level
            play_above(*air, air_flow2 < 0.f ? air->amplitude_offset - air_flow2 * air->amplitude_factor : 0.f,
                       0.01f);
        }
        return;
    }
    // A missing handle counts as level 0, which lets the averages decay.
    auto const level = [&mover](int index) {
        return mover.TrainHandle != nullptr ? static_cast<float>(mover.TrainHandle->SoundLevel(index)) : 0.f;
    };
    // The two averages react at different speeds: the first takes in 5% of the new level per call
    // and the second 25%.
    air_flow = 0.05f * level(0) + 0.95f * air_flow;
    air_flow2 = 0.75f * air_flow2 + 0.25f * level(1);
    if (auto &air = air_sounds[0]) {
        float const h = air_flow > 0.f ? air_flow * air->amplitude_factor * 0.25f + air->amplitude_offset : 0.f;
        play_above(*air, h * 0.5f, 0.05f);
    }
    if (auto &air = air_sounds[1]) {
        float const h = air_flow2 > 0.f ? air_flow2 * air->amplitude_factor + air->amplitude_offset : 0.f;
        play_above(*air, h * 0.5f, 0.05f);
    }
    // The last three sounds belong to this kind of handle and follow their levels directly,
    // without smoothing.
    for (int index = 2; index < 5; ++index) {
        if (auto &air = air_sounds[static_cast<std::size_t>(index)]) {
            play_above(*air, (air->amplitude_factor * level(index) + air->amplitude_offset) * 0.5f, 0.05f);
        }
    }
}

// The brake force of all blocks at full cylinder pressure, per block; at least 1.
float TDriverCab::FullBrakeForce() const
{
    auto &mover = *occupied_mover;
    // With no blocks or axles the count becomes 1, which avoids a division by zero.
    int const blocks = std::max(1, mover.NBpA * mover.NAxles);
    auto const force = mover.BlockBrakeForce(1.0, mover.SpeedKmh) / blocks;
    // The floor of 1 also covers a force that is not finite, so callers can divide by the result.
    return std::isfinite(force) ? std::max(static_cast<float>(force), 1.f) : 1.f;
}

void TDriverCab::UpdateBrakeSound(bool muted)
{
    if (!brake_sound) {
        return;
    }
    auto &mover = *occupied_mover;
    auto &sound = *brake_sound;
    auto const speed = static_cast<float>(mover.SpeedKmh);
    auto const force = static_cast<float>(mover.BrakeForce);
    // Written as a negated condition so that a force or speed that is not a number also stops the
    // sound.
    if (!(force > 10.f && speed > 0.05f)) {
        sound.stop();
        return;
    }
    float gain = 0.f;
    // When muted, the sound keeps looping at gain 0 with its pitch up to date, so it comes back
    // without a restart.
    if (!muted) {
        float b = std::clamp(force / FullBrakeForce(), 0.f, 1.f);
        auto const t = static_cast<float>(speed / speed_divisor(mover));
        // The weight grows from 0.4 at standstill towards 1 at top speed: halfway, at t = 0.5, it
        // is 0.7. The root below then lifts weak braking, turning 0.25 into 0.5.
        b *= 0.4f * (1.f - t) + t;
        gain = std::sqrt(b) * sound.amplitude_factor + sound.amplitude_offset;
    }
    sound.pitch(sound.frequency_factor * speed + sound.frequency_offset);
    play_looped(sound, gain);
}

// Serves both the running and the hunting noise. The caller has already checked that the vehicle
// is rolling and the cab is audible.
void TDriverCab::UpdateRunningNoise(sound_source &sound)
{
    auto &mover = *occupied_mover;
    auto const speed = static_cast<float>(mover.SpeedKmh);
    auto const top = static_cast<float>(mover.Vmax);
    // For a sample set this roughly cancels the division made in LoadInternalData. With a factor
    // of 1, a top speed of 120 and a speed of 60, the pitch is 60 / 121 * 1.2, about 0.6, which is
    // close to a hundredth of the speed.
    float const k = sound.uses_sample_set() ? 0.01f * top : 1.f;
    float const pitch = sound.frequency_factor * speed * k + sound.frequency_offset;
    float gain = (static_cast<float>(speed / speed_divisor(mover)) * 0.5f + 0.5f) * sound.amplitude_factor +
                 sound.amplitude_offset;
    if (std::abs(mover.BrakeCylinderPressure) > 0.01) {
        float const share = static_cast<float>(mover.BrakeForce) / FullBrakeForce();
        // Braking makes the noise louder by up to an eighth, reached at full brake force.
        gain *= 1.f + 0.125f * std::clamp(share, 0.f, 1.f);
    }
    int const quality = occupied_vehicle->Track != nullptr ? occupied_vehicle->Track->Quality : 20;
    float const l = std::clamp(static_cast<float>(quality) / 20.f, 0.f, 1.f);
    // The track quality scales the gain between 0.8 and 1.2: a quality of 0 gives 0.8, 10 gives
    // 1.0, and 20 or more gives 1.2. Without a track, 20 is assumed.
    gain *= 0.8f * (1.f - l) + 1.2f * l;
    if (!sound.uses_sample_set()) {
        // A single sample is faded in over the first 25 km/h, so at 10 km/h it has 0.4 of its
        // gain.
        gain *= std::clamp(speed / 25.f, 0.f, 1.f);
    }
    if (gain > 0.05f) {
        sound.pitch(pitch);
        play_looped(sound, gain);
    } else {
        sound.stop();
    }
}

void TDriverCab::UpdateTachoSound()
{
    if (!tacho_clock_sound) {
        return;
    }
    auto &sound = *tacho_clock_sound;
    // The clock starts at state 3 and stops below 1. In between nothing is changed, so a clock
    // that is ticking goes on and a silent one stays silent.
    if (tacho_state >= 3) {
        sound.pitch(sound.uses_sample_set() ? 0.01f * tacho_value : tuned_pitch(sound));
        play_looped(sound, tuned_gain(sound));
    } else if (tacho_state < 1) {
        sound.stop();
    }
}

void TDriverCab::UpdateAlerterSounds()
{
    auto &mover = *occupied_mover;
    bool const powered = mover.Battery || mover.ConverterOn;
    if (buzzer_sound) {
        auto &sound = *buzzer_sound;
        bool const alerter = mover.SafetySystem.BuzzerActive();
        // Starting depends on the buzzer not playing yet, so the feedback bit is set once per
        // start and not in each frame. While the alert goes on, neither branch runs.
        if (powered && alerter && !sound.is_playing()) {
            sound.pitch(tuned_pitch(sound));
            sound.gain(tuned_gain(sound));
            sound.play(sound_flags::looping);
            cab_feedback_bits_set(buzzer_bit);
        } else if (!powered || (!alerter && sound.is_playing())) {
            sound.stop();
            cab_feedback_bits_reset(buzzer_bit);
        }
    }
    if (distance_counter_sound) {
        auto &sound = *distance_counter_sound;
        auto const *driver = occupied_vehicle->Driver.get();
        if (!powered) {
            sound.stop();
        } else if (driver != nullptr && distance_sound_trigger > driver->DistanceValue) {
            sound.pitch(tuned_pitch(sound));
            sound.gain(tuned_gain(sound));
            sound.play(sound_flags::exclusive);
            distance_sound_trigger = -1.f;
        }
    }
}
