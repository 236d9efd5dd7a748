// sound_source playback: play and stop requests, the per-source update, play counts, cross-fade and soundproofing.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "audio/audio_source.h"
#include "audio/openal_renderer.h"
#include "audio/sound_hooks.h"
#include "audio/sound_source.h"
#include "core/logs.h"
#include "core/random.h"
#include "core/settings.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

transcript_sink registered_sink = nullptr;

// Either flag keeps a second instance from starting: play() ignores the request while the sound
// plays, and play_samples() skips a sample that is already counted.
constexpr int repeating = sound_flags::looping | sound_flags::exclusive;

bool is_sample(int identifier) { return (identifier & sound_id::sample_bit) != 0; }
std::size_t sample_index(int identifier) { return static_cast<std::size_t>(identifier & ~sound_id::sample_bit); }
int sample_identifier(std::size_t index) { return static_cast<int>(index) | sound_id::sample_bit; }

// t of a cross-fade span; a span of 0 (equal keys) counts as passed
float span_fraction(float from, float value, float span)
{
    if (!(span != 0.f)) {
        return 1.f;
    }
    float const t = (value - from) / span;
    // A NaN from the inputs would pass through the clamp and on into gain and pitch, so a
    // non-finite t counts as passed too.
    return std::isfinite(t) ? std::clamp(t, 0.f, 1.f) : 1.f;
}

// Gives -1..4, and update_soundproofing() adds 1 to get a table column: cabs -1, 0 and 1 become
// columns 0 to 2, leaning out 3, free fly with a camera vehicle 4, and everything else 5. Leaning
// out is tested first and so wins over free fly.
int listener_index(TDynamicObject const *camera_vehicle)
{
    if (global_audio().lean_out_view) {
        return 2;
    }
    if (free_fly) {
        return camera_vehicle != nullptr ? 3 : 4;
    }
    // no camera vehicle outside free fly (the player's train removed): heard as from outside
    if (camera_vehicle == nullptr || camera_vehicle->Physics == nullptr) {
        return 4;
    }
    return std::clamp(camera_vehicle->Physics->OccupiedCab, -1, 1);
}

float table_value(TDynamicObject const &vehicle, int row, int column)
{
    // Rows count from 1, so placement 1 reads SoundProofing[0]. A row or column outside the table
    // gives 1, which leaves the gain as it is.
    if (row < 1 || row > static_cast<int>(vehicle.SoundProofing.size()) || column < 0 || column > 5) {
        return 1.f;
    }
    return vehicle.SoundProofing[row - 1][column];
}

} // namespace

void set_transcript_sink(transcript_sink sink) { registered_sink = sink; }

void show_transcript(std::string const &text)
{
    if (registered_sink != nullptr) {
        registered_sink(text);
    }
}

// The device holds this object's address from insert_parts() on, so its playbacks have to go
// before the object does.
sound_source::~sound_source() { global_audio().erase(this); }

glm::dvec3 sound_source::location() const
{
    if (owner == nullptr) {
        return offset_;
    }
    return owner->Position + owner->AxisLeft * static_cast<double>(offset_.x) +
           owner->AxisUp * static_cast<double>(offset_.y) + owner->AxisFront * static_cast<double>(offset_.z);
}

float sound_source::pitch_percent() const
{
    float const pitch = properties_.pitch;
    // Up to 1 the result is capped at 99, because a sample window excludes its upper bound: pitch
    // 1 gives 99 and still falls in a last window ending at 100. Pitch 0.5 gives 50, 1.5 gives
    // 150, and a negative pitch 0.
    return pitch <= 1.f ? std::clamp(pitch, 0.f, 0.99f) * 100.f : pitch * 100.f;
}

int &sound_source::play_count(int identifier)
{
    if (is_sample(identifier)) {
        return samples_[sample_index(identifier)].play_count;
    }
    switch (identifier) {
    case sound_id::begin: return begin_.play_count;
    case sound_id::end: return end_.play_count;
    default: return main_.play_count;
    }
}

buffer_handle sound_source::buffer_of(int identifier) const
{
    if (is_sample(identifier)) {
        return samples_[sample_index(identifier)].buffer;
    }
    switch (identifier) {
    case sound_id::begin: return begin_.buffer;
    case sound_id::end: return end_.buffer;
    default: return main_.buffer;
    }
}

void sound_source::insert_parts(std::vector<int> const &identifiers)
{
    // Only the first part is counted here, which makes is_playing() true before the source's first
    // update; later parts are counted when the chain reaches them. The list must not be empty.
    update_counter(identifiers.front(), 1);
    std::vector<buffer_handle> buffers;
    for (int const identifier : identifiers) {
        buffers.push_back(buffer_of(identifier));
    }
    global_audio().insert(buffers, this, identifiers);
}

void sound_source::play(int flags)
{
    auto const &settings = global_settings();
    if (!settings.soundenabled || empty()) {
        return;
    }
    play_flags_ = flags;
    if (range_ != -1.f) {
        double const reach = 5.0 * std::abs(range_);
        // Squared distances are compared, with the reach capped at 2750 m: a range of 100 is heard
        // up to 500 m, while a range of 1000 would give 5000 m and is cut to 2750 m.
        double const limit = std::min(reach * reach, 2750.0 * 2750.0);
        glm::dvec3 const apart = location() - settings.camera.position;
        if (glm::dot(apart, apart) > limit) {
            // counted as begun: a later request within reach goes straight on
            play_begin_next_ = false;
            return;
        }
    }
    // Drawn once per sound, between 0.975 and 1.025, and kept for all its later playbacks.
    if (pitch_variation_ == 0.f) {
        pitch_variation_ = static_cast<float>(random_uniform(97.5, 102.5) * 0.01);
    }
    properties_.category = owner != nullptr ? 1 : (range_ < 0.f ? 3 : 2);
    if (main_.buffer == 0) {
        play_samples();
        return;
    }
    if (!is_playing()) {
        // The begin part plays once until stop() raises the flag again; a sound that merely ran
        // out restarts with its main part.
        if (play_begin_next_ && begin_.buffer != 0) {
            insert_parts({sound_id::begin, sound_id::main});
            play_begin_next_ = false;
        } else {
            play_part(sound_id::main);
        }
        return;
    }
    // What gets past this test is a plain one-shot without a begin part, which may overlap itself:
    // another main part starts beside the one still playing.
    if ((flags & repeating) != 0 || begin_.buffer != 0) {
        return;
    }
    play_part(sound_id::main);
}

void sound_source::play_samples()
{
    float const p = pitch_percent();
    for (std::size_t index = 0; index < samples_.size(); ++index) {
        auto const &sample = samples_[index];
        // Ending the loop here relies on the samples being ordered by lower bound. Windows may
        // overlap, so one call can start two neighbours, which the cross-fade then blends.
        if (sample.lower_bound > p) {
            break;
        }
        if (p >= sample.upper_bound || sample.buffer == 0 || ((play_flags_ & repeating) != 0 && sample.play_count > 0)) {
            continue;
        }
        if (index == 0 && begin_.buffer != 0) {
            // While the begin part sounds, sample 0 is already queued behind it but not yet
            // counted, so without this test it would be started a second time.
            if (begin_.play_count != 0) {
                continue;
            }
            if (play_begin_next_) {
                insert_parts({sound_id::begin, sample_identifier(0)});
                play_begin_next_ = false;
                continue;
            }
        }
        play_part(sample_identifier(index));
    }
}

void sound_source::stop(bool skip_end)
{
    // Reset even when nothing plays, so that the next play() opens with the begin part again and
    // replay_if_looping() finds no flags to act on.
    play_begin_next_ = true;
    play_flags_ = 0;
    if (!is_playing()) {
        return;
    }
    // This only marks the request; each source is stopped in its own update. The end part started
    // below is spared there by its identifier.
    stop_requested_ = true;
    // at most two end parts sound together
    if (!skip_end && end_.buffer != 0 && end_.play_count < 2) {
        play_part(sound_id::end);
    }
}

void sound_source::replay_if_looping()
{
    constexpr int replayed = sound_flags::event | sound_flags::looping;
    if ((play_flags_ & replayed) == replayed) {
        play(play_flags_);
    }
}

void sound_source::update(audio_source &source)
{
    // a vehicle run off the track is about to be removed: no end part
    if (owner != nullptr && !owner->OnTrack) {
        stop_requested_ = true;
    }
    if (main_.buffer != 0) {
        update_basic(source);
    } else if (!samples_empty_) {
        update_set(source);
    }
}

void sound_source::count_finished_chain(audio_source const &source)
{
    // when the chain moved on in this update, its last part was never counted
    update_counter(source.part_changed ? sound_id::begin : source.parts.back(), -1);
}

int sound_source::synchronise(audio_source &source, bool crossfaded)
{
    properties_.location = location();
    update_soundproofing();
    if (!crossfaded) {
        source.sync_with(properties_);
        return source.sync;
    }
    // The cross-fade overwrites pitch and multiplies gain for this one source. Without restoring
    // both, the next source would pick its blend from a changed pitch, and the gain would be
    // scaled again at every update.
    auto const kept = properties_;
    update_crossfade(source.current_part());
    source.sync_with(properties_);
    properties_.pitch = kept.pitch;
    properties_.gain = kept.gain;
    return source.sync;
}

void sound_source::update_basic(audio_source &source)
{
    // A source arrives here in one of three states: playing, finished with its whole chain, or
    // queued and not started. Each way out keeps the play counts matched to the sources, since
    // is_playing() knows nothing else.
    int const id = source.current_part();
    if (source.is_playing) {
        // The chain has moved on to its next part: the count passes from the begin part to the
        // main part, and looping is set afresh because it applies to the main part alone.
        if (begin_.buffer != 0 && source.part_changed) {
            if (id == sound_id::main) {
                update_counter(sound_id::begin, -1);
                update_counter(sound_id::main, 1);
                source.set_loop((play_flags_ & sound_flags::looping) != 0);
            } else {
                update_counter(id, 1);
                source.set_loop(false);
            }
        }
        if (stop_requested_ && id != sound_id::end) {
            update_counter(id, -1);
            source.stop();
            // The request stays raised while another source of this sound is still counted, so
            // that one stops at its own update too; the last one clears it.
            stop_requested_ = is_playing();
            return;
        }
        if (synchronise(source, false) != sync_state::good) {
            update_counter(id, -1);
        }
        return;
    }
    // A part index equal to the number of parts means that the whole chain has played.
    if (source.parts.empty() || static_cast<std::size_t>(source.part_index) == source.parts.size()) {
        if (!source.parts.empty()) {
            count_finished_chain(source);
        }
        return;
    }
    source.set_loop(id == sound_id::main && (play_flags_ & sound_flags::looping) != 0);
    source.set_range(range_);
    source.set_pitch_variation(pitch_variation_);
    if (synchronise(source, false) != sync_state::good) {
        update_counter(id, -1);
        return;
    }
    source.play();
    // Starting can fail; the count that insert_parts() added in advance is then taken back, or the
    // sound would seem to play for good.
    if (!source.is_playing) {
        update_counter(id, -1);
    }
}

void sound_source::update_set(audio_source &source)
{
    int const id = source.current_part();
    if (source.is_playing) {
        if (begin_.buffer != 0 && source.part_changed) {
            update_counter(sound_id::begin, -1);
            update_counter(id, 1);
            source.set_loop(true); // a sample after the begin part always loops
        }
        if (stop_requested_) {
            if (id != sound_id::end) {
                source.stop();
                update_counter(id, -1);
                stop_requested_ = is_playing();
                return;
            }
        } else if (is_sample(id) && (play_flags_ & repeating) != 0) {
            float const p = pitch_percent();
            auto const &sample = samples_[sample_index(id)];
            if (sample.lower_bound > p || p >= sample.upper_bound) {
                source.stop();
                update_counter(id, -1);
                return;
            }
        }
        if (synchronise(source, true) != sync_state::good) {
            update_counter(id, -1);
        }
        return;
    }
    if (source.parts.empty() || static_cast<std::size_t>(source.part_index) == source.parts.size()) {
        if (!source.parts.empty()) {
            count_finished_chain(source);
        }
        return;
    }
    if (id != sound_id::begin && id != sound_id::end && (play_flags_ & sound_flags::looping) != 0) {
        source.set_loop(true);
    }
    source.set_range(range_);
    source.set_pitch_variation(pitch_variation_);
    if (synchronise(source, true) == sync_state::good) {
        source.play();
        if (source.is_playing) {
            return;
        }
    }
    // Reached when either the synchronisation or the start failed; both take back the count added
    // by insert_parts().
    update_counter(id, -1);
}

void sound_source::update_counter(int identifier, int delta)
{
    int &count = play_count(identifier);
    count += delta;
    if (properties_.gain > 0.f && count == 1) {
        auto const &transcript = global_audio().buffer(buffer_of(identifier)).transcript;
        if (!transcript.empty()) {
            show_transcript(transcript);
        }
    }
    if (count < 0) {
        report_error("sound: negative sound playcount!!");
        // Back to 0 so that the next start counts to 1 and is_playing() sees it.
        count = 0;
    }
}

void sound_source::update_crossfade(int identifier)
{
    // In a sample set the pitch selects the samples, so the begin and end parts play at their own
    // speed.
    if (!is_sample(identifier)) {
        properties_.pitch = 1.f;
        return;
    }
    float const p = pitch_percent();
    std::size_t const i = sample_index(identifier);
    std::size_t const last = samples_.size() - 1;
    auto key = [this](std::size_t at) { return static_cast<float>(samples_[at].key); };
    auto const &sample = samples_[i];
    // Between two keys both neighbours are bent towards a common pitch. With keys 40 and 60, base
    // pitches 0.5 and 1.0 and p = 50, t is 0.5: the upper sample gets 0.5 / 1.0 x 0.5 + 0.5 =
    // 0.75, the lower one 1.0 / 0.5 x 0.5 + 0.5 = 1.5. Times their base pitches, both come to
    // 0.75.
    if (key(i) > p && i > 0) {
        float const t = span_fraction(key(i - 1), p, key(i) - key(i - 1));
        properties_.pitch = samples_[i - 1].base_pitch / sample.base_pitch * (1.f - t) + t;
    } else if (key(i) <= p && i < last) {
        float const t = span_fraction(key(i), p, key(i + 1) - key(i));
        properties_.pitch = samples_[i + 1].base_pitch / sample.base_pitch * t + (1.f - t);
    } else if (key(i) <= p) {
        properties_.pitch = 1.f;
    }
    if (crossfade_ == 0) {
        return;
    }
    // Fades in from the sample's lower bound to its key. Halfway, t = 0.5 gives 0.5 / (1 - 0.5 x
    // 0.57), about 0.70 instead of 0.5, so that the blend does not dip in loudness.
    if (i > 0 && key(i) > p) {
        float const t = span_fraction(sample.lower_bound, p, key(i) - sample.lower_bound);
        properties_.gain *= t / (1.f - (1.f - t) * 0.57f);
    } else if (i < last && p > samples_[i + 1].lower_bound) {
        float const t = span_fraction(samples_[i + 1].lower_bound, p, sample.upper_bound - samples_[i + 1].lower_bound);
        properties_.gain *= (1.f - t) / (1.f - t * 0.57f);
    }
}

bool sound_source::update_soundproofing()
{
    auto const *camera_vehicle = global_settings().camera.owner;
    int const index = listener_index(camera_vehicle);
    // Vehicle address plus listener index identify the listener's situation; while the sum is
    // unchanged, the stored factor is kept and the tables are not read.
    std::uintptr_t const stamp =
        camera_vehicle != nullptr ? reinterpret_cast<std::uintptr_t>(camera_vehicle) + static_cast<std::uintptr_t>(index) : 0;
    if (stamp == properties_.soundproofing_stamp) {
        return false;
    }
    float factor = 1.f;
    if (placement != sound_placement::general) {
        int listener_row = sound_placement::external;
        if (placement == sound_placement::external && owner == nullptr && range_ < -1.f) {
            listener_row = 4;
        } else if (owner != nullptr) {
            // In the camera's own vehicle the column follows the listener; a sound of any other
            // vehicle is taken from column 5.
            int const column = owner == camera_vehicle ? index + 1 : 5;
            // -1 in the sound's own table: not given, the owner's value holds
            factor = soundproofing_set && soundproofing[column] != -1.f ? soundproofing[column]
                                                                        : table_value(*owner, placement, column);
        }
        // The sound also has to get into the listener's vehicle, so the two factors multiply: 0.5
        // out of the owner and 0.4 into the camera vehicle leave 0.2.
        if (camera_vehicle != nullptr && camera_vehicle != owner) {
            factor *= table_value(*camera_vehicle, listener_row, index + 1);
        }
    }
    if (range_ < -1.f) {
        factor *= 0.4f;
    }
    properties_.soundproofing = factor;
    properties_.soundproofing_stamp = stamp;
    return true;
}
