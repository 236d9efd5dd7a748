// audio_source: one playback in progress, an OpenAL source with its queued chain of parts, bound to the sound that started it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/audio_buffer.h"
#include "audio/sound_properties.h"

class sound_source;

// Results of one synchronisation.
namespace sync_state {
inline constexpr int good = 0;
inline constexpr int bad_distance = 1; // stopped: beyond the cut-off
inline constexpr int bad_resource = 2; // the playback has no OpenAL source
} // namespace sync_state

struct audio_source {
    static constexpr std::uint32_t no_source = ~std::uint32_t{0};

    // Stores the chain and queues the parts' OpenAL buffers (those that have one), rewound, with the
    // controller's start offset applied to a lone main part; plays nothing yet.
    void bind(sound_source *new_controller, std::vector<int> const &identifiers,
              std::vector<buffer_handle> const &buffers);
    // Drops finished parts, reads the state and lets the controller update this playback.
    void update(double delta, glm::vec3 const &listener_velocity);
    // Turns the sound's properties into OpenAL state; sets sync.
    void sync_with(sound_properties const &state);
    void play();
    void stop();
    // Stops, unqueues and returns to the default state, keeping the source name.
    void clear();
    void set_loop(bool looping);
    void set_range(float value);
    void set_pitch_variation(float value);

    bool has_source() const { return id != no_source; }
    // The identifier of the part playing now.
    int current_part() const;

    std::uint32_t id = no_source;
    sound_source *controller = nullptr; // not owned
    std::vector<int> parts;             // identifiers still queued, in playing order
    int part_index = 0;                 // processed buffers: the current part's index in parts
    bool part_changed = false;          // the last update dropped a finished part
    bool is_playing = false;
    bool is_looping = false;
    sound_properties properties;        // as of the last good synchronisation
    int sync = sync_state::good;
    double time_step = 0.0;
    float pitch_variation = 1.f;
    float range = 50.f; // metres; -1 no distance test; negative: not positional
    glm::vec3 sound_position{0.f}; // relative to the listener
    glm::vec3 sound_velocity{0.f};
    bool is_in_range = false;
    bool is_multipart = false;

private:
    void apply_start_offset(bool applies, buffer_handle queued);
    void send_gain(float full_gain, float soundproofing);
};
