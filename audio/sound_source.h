// sound_source: one sound as the data files define it (parts or a sample set, placement, range, offset, tuning values).
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/audio_buffer.h"
#include "audio/sound_properties.h"

class cParser;
class TDynamicObject;

// Play flags; the scenario sound events play with 0x82 (once) and 0x83 (loop).
namespace sound_flags {
inline constexpr int looping = 0x01;
inline constexpr int exclusive = 0x02; // no second instance while the sound plays
inline constexpr int event = 0x80;     // started by a scenario sound event
} // namespace sound_flags

// Selects the soundproofing row of the owner vehicle.
namespace sound_placement {
inline constexpr int general = 0;
inline constexpr int internal = 1;
inline constexpr int engine = 2;
inline constexpr int external = 3;
inline constexpr int custom = 5;
} // namespace sound_placement

// One of the begin, main and end parts.
struct sound_part {
    buffer_handle buffer = 0; // 0: no part
    int play_count = 0;       // audio sources playing this part now
};

// One entry of a sample set: it plays while the pitch percentage p is in [lower_bound, upper_bound).
struct sound_sample {
    buffer_handle buffer = 0;
    int play_count = 0;
    int key = 0; // the number in the entry's keyword, normally a percentage
    float lower_bound = 0.f;
    float upper_bound = 0.f;
    float base_pitch = 1.f;
};

struct audio_source;

// Part identifiers of chains and play counts; sample i is i with the sign bit set.
namespace sound_id {
inline constexpr int begin = 0;
inline constexpr int main = 1;
inline constexpr int end = 2;
inline constexpr int sample_bit = static_cast<int>(0x80000000u);
} // namespace sound_id

class sound_source {
public:
    sound_source() = default;
    sound_source(int placement_kind, float audible_range) : placement(placement_kind), range_(audible_range) {}
    sound_source(sound_source const &) = default;
    sound_source &operator=(sound_source const &) = default;
    // Drops every playback of this sound from the audio device.
    ~sound_source();

    // Reads one definition. Kind 0: a bare file name is the main part; kind 1: three bare names are
    // the begin, main and end parts; another kind reads no bare name. Flags of the bare form: 1 a
    // range follows, 2 amplitude factor and offset, 4 frequency factor and offset. "{" starts a
    // block of keyword entries; upper ends the last sample's window (100 for percentages).
    sound_source &deserialize(cParser &input, int kind, int flags = 0, int upper = 100);
    sound_source &deserialize_text(std::string const &text, int kind, int flags = 0);
    // The parts and the sample set of the other sound, with every play count 0: a queued copy.
    void copy_sounds(sound_source const &other);

    sound_source &gain(float value); // clamped to 0..2
    float get_gain() const { return properties_.gain; }
    sound_source &pitch(float value);
    float get_pitch() const { return properties_.pitch; }
    void range(float value) { range_ = value; }
    float get_range() const { return range_; }
    void offset(float x, float y, float z) { offset_ = {x, y, z}; }
    void offset(glm::vec3 const &value) { offset_ = value; }
    glm::vec3 get_offset() const { return offset_; }

    bool has_begin_and_end() const { return begin_.buffer != 0 && end_.buffer != 0; }
    bool uses_sample_set() const { return !samples_.empty() && main_.buffer == 0; }
    // Such a sound never plays.
    bool empty() const { return main_.buffer == 0 && samples_empty_; }
    bool is_playing() const;

    sound_part const &begin_part() const { return begin_; }
    sound_part const &main_part() const { return main_; }
    sound_part const &end_part() const { return end_; }
    std::vector<sound_sample> const &samples() const { return samples_; }
    float pitch_variation() const { return pitch_variation_; } // 0: not drawn yet
    int crossfade() const { return crossfade_; }              // percent of the gap between two keys

    // With an owner: its position plus the offset along its left, up and forward axes; else the offset.
    glm::dvec3 location() const;
    // Starts the sound (flags: sound_flags); nothing while sound is off, for an empty sound or out of reach.
    void play(int flags);
    // Ends the playing parts at their next update, and plays the end part unless skipped.
    void stop(bool skip_end = false);
    // Plays again with the stored flags when they hold event and looping.
    void replay_if_looping();
    // Called by each of this sound's audio sources once per frame.
    void update(audio_source &source);
    int play_flags() const { return play_flags_; }
    // The buffer of a part identifier (begin, main, end or a sample).
    buffer_handle part_buffer(int identifier) const { return buffer_of(identifier); }
    // One "node range 0 name sound x y z file endsound" line; nothing without a main part.
    void export_as_text(std::ostream &stream) const;

    // Tuning values for the owner: gain = its value x amplitude factor + amplitude offset, pitch
    // likewise with the frequency pair.
    float amplitude_factor = 1.f;
    float amplitude_offset = 0.f;
    float frequency_factor = 1.f;
    float frequency_offset = 0.f;
    TDynamicObject *owner = nullptr; // not owned; null for sounds without a vehicle
    int placement = sound_placement::general;
    std::string name; // node name of a scenery sound
    float start_offset = 0.f; // 0..1: the part of the main part (or a single sample) skipped at its start
    // When set, these replace the owner's soundproofing values for this sound.
    std::array<float, 6> soundproofing{};
    bool soundproofing_set = false;

private:
    // Play counts change only in playback; tests set them through this.
    friend struct sound_source_access;

    bool deserialize_block_entry(cParser &input);
    void read_bare_form(cParser &input, int kind, int flags);
    void read_sample_entry(cParser &input, std::string const &keyword);
    void read_pitch_entry(cParser &input, std::string const &keyword);
    void read_soundproofing(cParser &input);
    void prepare_sample_set(int upper);

    void insert_parts(std::vector<int> const &identifiers);
    void play_part(int identifier) { insert_parts({identifier}); }
    void play_samples();
    void update_basic(audio_source &source);
    void update_set(audio_source &source);
    // Synchronises the source with the location, soundproofing and (for sets) the cross-fade; the result.
    int synchronise(audio_source &source, bool crossfaded);
    void update_counter(int identifier, int delta);
    void update_crossfade(int identifier);
    bool update_soundproofing();
    float pitch_percent() const;
    int &play_count(int identifier);
    buffer_handle buffer_of(int identifier) const;
    bool anything_playing() const { return is_playing(); }
    // Counts the end of a chain whose every queued part has played.
    void count_finished_chain(audio_source const &source);

    // With an owner: on the vehicle (x sideways, y up, z forward); without one: the world position.
    glm::vec3 offset_{0.f};
    float range_ = 0.f; // metres; -1 no distance test, other negative values: not positional
    int play_flags_ = 0;
    sound_properties properties_;
    float pitch_variation_ = 0.f;
    bool stop_requested_ = false;
    bool play_begin_next_ = true;
    sound_part begin_;
    sound_part main_;
    sound_part end_;
    std::vector<sound_sample> samples_; // in key order once prepared
    bool samples_empty_ = true;         // no sample with a buffer
    int crossfade_ = 0;
};
