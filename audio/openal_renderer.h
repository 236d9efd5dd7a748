// openal_renderer: the audio device with its listener, buffer bank and pool of playing sources.
#pragma once

#include <deque>
#include <list>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "audio/audio_buffer.h"
#include "audio/audio_source.h"
#include "audio/buffer_bank.h"

// OpenAL Soft's names behind ALCdevice and ALCcontext
struct ALCdevice_struct;
struct ALCcontext_struct;

// Raised when a group volume changes: every source sends its gain again; cleared by each update.
extern bool sound_volume_changed;

// Above 250 km/h (69.44444 m/s) the vector is scaled down to that length.
glm::vec3 limit_velocity(glm::vec3 const &velocity);

class openal_renderer {
public:
    openal_renderer() = default;
    ~openal_renderer();
    openal_renderer(openal_renderer const &) = delete;
    openal_renderer &operator=(openal_renderer const &) = delete;

    // Opens the device and context once; true at once, with no OpenAL call, when already done.
    bool init();
    // Once per frame with the real frame time; 0 pauses the device and touches nothing.
    void update(double delta);
    // Buffers, then context and device; once. Afterwards insert, erase and update do nothing.
    void shut_down();

    buffer_handle fetch_buffer(std::string const &name) { return buffers_.fetch(name); }
    audio_buffer const &buffer(buffer_handle handle) const { return buffers_[handle]; }

    // Starts one chain of the controller's parts, at the first update.
    void insert(std::vector<buffer_handle> const &parts, sound_source *controller, std::vector<int> const &identifiers);
    // Drops every playback of the controller; its play counts are left.
    void erase(sound_source const *controller);
    // A source in its default state, with a name when one is free, new or taken over.
    audio_source fetch_source();

    glm::dvec3 const &listener_position() const { return listener_position_; }
    glm::vec3 const &listener_velocity() const { return listener_velocity_; }
    bool initialised() const { return initialised_; }
    std::list<audio_source> const &sources() const { return sources_; }

    // Raised by the driving mode while the view leans out of the cab's side window.
    bool lean_out_view = false;

private:
    bool open_device();
    void place_listener(double delta);
    bool take_over(audio_source &source);
    void recycle(std::list<audio_source>::iterator source);

    glm::dvec3 listener_position_{0.0};
    ALCdevice_struct *device_ = nullptr;
    ALCcontext_struct *context_ = nullptr;
    bool initialised_ = false;
    bool torn_down_ = false;
    glm::vec3 listener_velocity_{0.f};
    bool last_free_fly_ = true;
    bool last_lean_out_ = true;
    int last_active_cab_ = 0;
    buffer_bank buffers_;
    std::list<audio_source> sources_;
    std::deque<std::uint32_t> free_names_;

    using defer_function = void (*)();
    using device_function = void (*)(ALCdevice_struct *);
    defer_function defer_updates_ = nullptr;
    defer_function process_updates_ = nullptr;
    device_function pause_device_ = nullptr;
    device_function resume_device_ = nullptr;
};

// The single audio device.
openal_renderer &global_audio();
