// audio_source: binding a chain, the per-frame update and the synchronisation of position, gain and pitch.
#include "audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <AL/al.h>

#include <glm/geometric.hpp>

#include "audio/openal_renderer.h"
#include "audio/sound_source.h"
#include "core/settings.h"

namespace {

bool finite(glm::vec3 const &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void send_vector(ALuint id, ALenum parameter, glm::vec3 const &value)
{
    // a non-finite value is dropped for this frame rather than handed to OpenAL
    if (finite(value)) {
        alSource3f(id, parameter, value.x, value.y, value.z);
    }
}

void send_float(ALuint id, ALenum parameter, float value)
{
    if (std::isfinite(value)) {
        alSourcef(id, parameter, value);
    }
}

// A sixteenth of the range: 50 m gives 3.125 m. A negative range counts as 5 m and gives 0.3125 m.
float reference_distance(float range) { return (range >= 0.f ? range : 5.f) * 0.0625f; }

// Read from the settings at each call; a category other than 1 to 3 leaves the gain unscaled.
float group_volume(int category)
{
    auto const &settings = global_settings();
    switch (category) {
    case 1: return settings.sound_volume_vehicle;
    case 2: return settings.sound_volume_positional;
    case 3: return settings.sound_volume_ambient;
    default: return 1.f;
    }
}

// The sample to start from: the fraction of the buffer's 16-bit samples, held inside the buffer.
ALint offset_samples(std::uint32_t buffer, float start_offset)
{
    if (buffer == audio_buffer::no_buffer) {
        return 0;
    }
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    // AL_SIZE is in bytes, so 88200 bytes of 16-bit mono are 44100 samples.
    ALint const samples = size / 2;
    if (samples <= 0) {
        return 0;
    }
    double const wanted = std::trunc(static_cast<double>(start_offset) * samples);
    // With 44100 samples, 0.25 starts at sample 11025 and 1.0 is held at 44099. The negated test
    // also catches NaN, which must not reach the integer cast.
    if (!(wanted < samples)) {
        return samples - 1;
    }
    return std::max<ALint>(0, static_cast<ALint>(wanted));
}

} // namespace

int audio_source::current_part() const
{
    if (parts.empty()) {
        return 0;
    }
    // After the last remaining part has finished, part_index is 1 while parts holds one entry; the
    // clamp still yields that entry.
    return parts[std::clamp<std::size_t>(static_cast<std::size_t>(std::max(part_index, 0)), 0, parts.size() - 1)];
}

void audio_source::bind(sound_source *new_controller, std::vector<int> const &identifiers,
                        std::vector<buffer_handle> const &buffers)
{
    controller = new_controller;
    parts = identifiers;
    auto &device = global_audio();
    std::vector<ALuint> names;
    buffer_handle queued = 0;
    for (auto const handle : buffers) {
        auto const &buffer = device.buffer(handle);
        if (buffer.id != audio_buffer::no_buffer) {
            names.push_back(buffer.id);
            queued = handle;
        }
    }
    // Counted from the buffers that can be queued, not from the identifiers: a chain of three
    // parts with one loaded file is treated as a single part.
    is_multipart = names.size() > 1;
    if (!has_source() || names.empty()) {
        return;
    }
    alSourceQueueBuffers(id, static_cast<ALsizei>(names.size()), names.data());
    alSourceRewind(id);
    // With one name, queued is that buffer's handle. A begin or end part on its own starts at its
    // first sample; in a longer chain the offset waits until update() has reached the last part.
    bool const lone_main = !is_multipart && controller != nullptr && queued != controller->begin_part().buffer &&
                           queued != controller->end_part().buffer;
    apply_start_offset(lone_main, queued);
}

void audio_source::apply_start_offset(bool applies, buffer_handle queued)
{
    ALint offset = 0;
    if (applies && controller != nullptr && controller->start_offset != 0.f) {
        offset = offset_samples(global_audio().buffer(queued).id, controller->start_offset);
    }
    // Sent even when zero, which replaces an offset set earlier on the same source name.
    alSourcei(id, AL_SAMPLE_OFFSET, offset);
}

// The queue and the playing state are refreshed before the controller runs, so it decides on this
// frame's part. A playback without a source still reaches its controller.
void audio_source::update(double delta, glm::vec3 const &listener_velocity)
{
    time_step = delta;
    if (range < 0.f) {
        sound_velocity = listener_velocity; // heard at the listener: no Doppler shift
    }
    if (has_source()) {
        part_changed = false;
        ALint processed = 0;
        alGetSourcei(id, AL_BUFFERS_PROCESSED, &processed);
        part_index = processed;
        // the last part stays queued, so a looping main part goes on
        while (part_index > 0 && parts.size() >= 2) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(id, 1, &buffer);
            parts.erase(parts.begin());
            --part_index;
            part_changed = true;
            // The last part of the chain has just moved to the front of the queue; the start
            // offset, held back in bind(), is applied to it now.
            if (controller != nullptr && controller->start_offset != 0.f && parts.size() == 1) {
                auto const current = global_audio().buffer(controller->part_buffer(parts.front())).id;
                alSourcei(id, AL_SAMPLE_OFFSET, offset_samples(current, controller->start_offset));
            }
        }
        ALint state = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        is_playing = state == AL_PLAYING;
    }
    if (controller != nullptr) {
        controller->update(*this);
    }
}

// Gain and pitch are sent only when they differ from properties, the copy of the last good
// synchronisation. An early return leaves that copy alone, so the differences are still found next
// time.
void audio_source::sync_with(sound_properties const &state)
{
    if (!has_source()) {
        sync = sync_state::bad_resource;
        return;
    }
    // The velocity comes from the movement since the last good synchronisation, so it needs a
    // positive time step and an earlier location. A stored location of exactly zero counts as
    // none.
    if (time_step > 0.0 && range >= 0.f && properties.location != glm::dvec3{0.0}) {
        sound_velocity = limit_velocity(glm::vec3((state.location - properties.location) / time_step));
    }
    send_vector(id, AL_VELOCITY, sound_velocity);
    // Subtracted in double precision and only then narrowed, so that positions far from the world
    // origin keep their fine detail.
    sound_position = glm::vec3(state.location - global_audio().listener_position());
    float const distance2 = glm::dot(sound_position, sound_position);
    if (range != -1.f) {
        // A range of 50 m cuts off at 375 m; a range of 500 m would give 3750 m and is held to
        // 3000 m. A chain uses 3000 m whatever its range.
        double const limit = is_multipart ? 3000.0 : 7.5 * std::abs(range);
        if (distance2 > std::min(limit * limit, 9'000'000.0)) {
            stop();
            sync = sync_state::bad_distance;
            return;
        }
    }
    send_vector(id, AL_POSITION, range >= 0.f ? sound_position : glm::vec3{0.f});
    float const full_gain = state.gain * state.soundproofing * group_volume(state.category);
    if (state.gain != properties.gain || state.soundproofing_stamp != properties.soundproofing_stamp ||
        sound_volume_changed) {
        send_gain(full_gain, state.soundproofing);
    }
    if (range != -1.f) {
        float const range2 = range * range;
        // Entered once more on coming back into range: the fade then clamps to 0 and restores the
        // full gain. Beyond the range it runs at every synchronisation, overriding the gain sent
        // above.
        if (distance2 > range2 || !is_in_range) {
            float const fade_span = 0.75f * range;
            // The fade is linear in squared distance and ends at 1.25 times the range. For 50 m, a
            // sound at 55 m gives (3025 - 2500) / 1406.25 = 0.37, so 63% of the gain is left; at
            // 62.5 m it is silent.
            float fade = (distance2 - range2) / (fade_span * fade_span);
            fade = std::isfinite(fade) ? std::clamp(fade, 0.f, 1.f) : 1.f;
            send_float(id, AL_GAIN, (1.f - fade) * full_gain);
        }
        is_in_range = distance2 <= range2;
    }
    if (state.pitch != properties.pitch) {
        float const pitch = state.pitch * pitch_variation;
        if (std::isfinite(pitch)) {
            alSourcef(id, AL_PITCH, std::clamp(pitch, 0.1f, 10.f));
        }
    }
    // Must stay behind the comparisons above, which need the previous values.
    properties = state;
    sync = sync_state::good;
}

// Soundproofing below 1 also shortens the reference distance, so a muffled sound falls off sooner
// as well as being quieter.
void audio_source::send_gain(float full_gain, float soundproofing)
{
    send_float(id, AL_GAIN, full_gain);
    send_float(id, AL_REFERENCE_DISTANCE, reference_distance(range) * soundproofing);
}

void audio_source::play()
{
    if (!has_source()) {
        return;
    }
    alSourcePlay(id);
    // Read back instead of assumed: a source with an empty queue does not stay in the playing
    // state.
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    is_playing = state == AL_PLAYING;
}

void audio_source::stop()
{
    if (!has_source()) {
        return;
    }
    // Looping goes off first, because OpenAL does not report the buffers of a looping source as
    // processed, and clear() can unqueue only processed ones.
    set_loop(false);
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    if (state == AL_INITIAL) {
        // a source that never played would keep its buffers unprocessed
        play();
    }
    alSourceStop(id);
    is_playing = false;
}

void audio_source::clear()
{
    if (has_source()) {
        stop();
        // parts whose file failed to load were never queued
        ALint queued = 0;
        alGetSourcei(id, AL_BUFFERS_QUEUED, &queued);
        for (ALint count = std::min<ALint>(queued, static_cast<ALint>(parts.size())); count > 0; --count) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(id, 1, &buffer);
        }
    }
    // The source name outlives the reset, since recycle() and take_over() read it afterwards to
    // use it again. The controller, range and the rest return to their defaults.
    auto const kept = id;
    *this = audio_source{};
    id = kept;
}

void audio_source::set_loop(bool looping)
{
    // Compared with the cached flag to skip repeated calls. The flag starts as false, which holds
    // for a reused name because stop() has switched looping off.
    if (has_source() && looping != is_looping) {
        is_looping = looping;
        alSourcei(id, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
}

void audio_source::set_range(float value)
{
    range = value;
    if (has_source()) {
        send_float(id, AL_REFERENCE_DISTANCE, reference_distance(range));
        // Under the inverse clamped model set in the renderer's init(), a 50 m range with its
        // 3.125 m reference leaves 3.125 / (3.125 + 1.75 * 46.875), about 4% of the gain, at 50 m.
        alSourcef(id, AL_ROLLOFF_FACTOR, 1.75f);
    }
}

void audio_source::set_pitch_variation(float value)
{
    pitch_variation = value;
    properties.pitch = -1.f; // sent again at the next synchronisation
}
