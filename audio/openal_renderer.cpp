// The audio device: opening OpenAL, the per-frame listener and source update, taking sources over, the tear-down.
#include "audio/openal_renderer.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <AL/al.h>
#include <AL/alc.h>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "application/view_camera.h"
#include "audio/sound_source.h"
#include "cab/driver_cab.h"
#include "core/logs.h"
#include "core/settings.h"

// Opens the OpenAL device and drives the playbacks in it. insert() gives a playback a source name
// from the free list, from OpenAL or from a distant sound, and queues its parts; update() then
// places the listener, updates each playback and recycles those no longer playing. The OpenAL
// listener is given an orientation and a velocity but no position, because sources are positioned
// relative to listener_position_. init() has to succeed before update() does anything, and
// shut_down() empties the playbacks before the buffers and the context go.
bool sound_volume_changed = false;

namespace {

constexpr float speed_limit = 69.44444f; // 250 km/h

char const *al_error_name(ALenum error)
{
    switch (error) {
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "unknown";
    }
}

std::string alc_text(ALCdevice *device, ALCenum what)
{
    char const *text = alcGetString(device, what);
    return text != nullptr ? text : "";
}

void log_device_names()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT")) {
        return;
    }
    write_log("available audio devices:");
    // names, each ended by a zero byte; an empty name ends the list
    for (char const *name = alcGetString(nullptr, ALC_DEVICE_SPECIFIER); name != nullptr && *name != '\0';
         name += std::strlen(name) + 1) {
        write_log(name);
    }
}

bool finite(glm::vec3 const &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

glm::vec3 limit_velocity(glm::vec3 const &velocity)
{
    float const scale = glm::length(velocity) / speed_limit;
    return scale > 1.f ? velocity / scale : velocity;
}

openal_renderer::~openal_renderer() { shut_down(); }

// Repeated calls are harmless once the device is open. After a failure initialised_ stays false,
// and update() keeps returning at once.
bool openal_renderer::init()
{
    if (initialised_) {
        return true;
    }
    // a start after a shut-down opens the device afresh; until then the torn-down state holds
    torn_down_ = false;
    if (!open_device()) {
        return false;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0.25f);
    // sounds loaded before the device opened would stay silent for good
    buffers_.upload_waiting();
    initialised_ = true;
    return true;
}

bool openal_renderer::open_device()
{
    log_device_names();
    auto const &settings = global_settings();
    // A null name asks OpenAL for the default device.
    device_ = alcOpenDevice(settings.sound_openal_renderer.empty() ? nullptr : settings.sound_openal_renderer.c_str());
    if (device_ == nullptr) {
        report_error("Failed to obtain audio device");
        return false;
    }
    ALCint major = 0;
    ALCint minor = 0;
    alcGetIntegerv(device_, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(device_, ALC_MINOR_VERSION, 1, &minor);
    write_log_str("Audio Renderer: " + alc_text(device_, ALC_DEVICE_SPECIFIER) + " OpenAL Version: " +
                      std::to_string(major) + "." + std::to_string(minor),
                  log_types::generic);
    write_log_str("Supported extensions: " + alc_text(device_, ALC_EXTENSIONS), log_types::generic);
    // Pairs of attribute and value, ended by a zero. The source count is a request to the driver,
    // so fetch_source() still handles a refused generation.
    ALCint const attributes[] = {ALC_MONO_SOURCES, settings.sound_maxsources, 0};
    context_ = alcCreateContext(device_, attributes);
    if (context_ == nullptr) {
        report_error("Failed to create audio context");
        return false;
    }
    if (!alcMakeContextCurrent(context_)) {
        report_error("sound: cannot select context");
        return false;
    }
    // AL extension queries and function lookups need a current context, so this follows
    // alcMakeContextCurrent().
    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        defer_updates_ = reinterpret_cast<defer_function>(alGetProcAddress("alDeferUpdatesSOFT"));
        process_updates_ = reinterpret_cast<defer_function>(alGetProcAddress("alProcessUpdatesSOFT"));
        // Deferring without processing would hold changes back, so update() uses the two functions
        // only when both were found.
        if (defer_updates_ == nullptr || process_updates_ == nullptr) {
            write_log("sound: warning: extension AL_SOFT_deferred_updates not found");
        }
    }
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
        pause_device_ = reinterpret_cast<device_function>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
        resume_device_ = reinterpret_cast<device_function>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
        if (pause_device_ == nullptr || resume_device_ == nullptr) {
            write_log("sound: warning: extension ALC_SOFT_pause_device not found");
        }
    }
    return true;
}

void openal_renderer::update(double delta)
{
    if (torn_down_ || !initialised_) {
        return;
    }
    // Takes the error left by calls since the last check, so a report here may concern the
    // previous frame.
    if (ALenum const error = alGetError(); error != AL_NO_ERROR) {
        report_error(std::string("sound: al error: ") + al_error_name(error));
    }
    // A zero delta means the simulation stands still: the device is paused and the playbacks are
    // left untouched. sound_volume_changed also stays set, so the change is picked up by the first
    // running frame.
    if (delta == 0.0) {
        if (pause_device_ != nullptr) {
            pause_device_(device_);
        }
        return;
    }
    if (resume_device_ != nullptr) {
        resume_device_(device_);
    }
    if (std::isfinite(global_settings().sound_volume)) {
        alListenerf(AL_GAIN, global_settings().sound_volume);
    }
    // Has to come before the sources, which use the listener's position and velocity of this
    // frame.
    place_listener(delta);
    for (auto source = sources_.begin(); source != sources_.end();) {
        source->update(delta, listener_velocity_);
        auto const current = source++;
        // A controller has to start its playback during this update, or it is dropped here. A
        // playback without a source name cannot play, so it goes the same way.
        if (!current->is_playing) {
            recycle(current);
        }
    }
    // Cleared after the loop, so that every playback updated in this frame has seen the flag.
    sound_volume_changed = false;
    if (defer_updates_ != nullptr && process_updates_ != nullptr) {
        // this frame's changes take effect together; the next frame's are batched again
        process_updates_();
        defer_updates_();
    }
}

void openal_renderer::place_listener(double delta)
{
    auto const &settings = global_settings();
    view_camera camera;
    // Only the camera_state part is assigned; the copy serves to build the view matrix without
    // touching the viewer's own camera.
    static_cast<camera_state &>(camera) = settings.camera;
    glm::dmat4 view{1.0};
    camera.write_view_matrix(view);
    glm::mat3 const rotation{glm::dmat3(view)};
    // The transposed rotation is its inverse and turns the head offset from view space into world
    // space.
    glm::dvec3 const position = camera.position + glm::dvec3(glm::transpose(rotation) * settings.head_offset);

    glm::dmat4 head{glm::dmat3(glm::inverse(settings.head_rotation))};
    glm::dmat4 const oriented = head * view;
    // glm matrices are indexed by column first, so this collects a row. The rows of a view
    // rotation are the camera's axes in world space, and the camera looks along its negative z
    // axis, hence the minus for the forward vector.
    auto row = [&oriented](int i) { return glm::vec3(oriented[0][i], oriented[1][i], oriented[2][i]); };
    glm::vec3 const at = -row(2);
    glm::vec3 const up = row(1);
    float const orientation[] = {at.x, at.y, at.z, up.x, up.y, up.z};
    if (finite(at) && finite(up)) {
        alListenerfv(AL_ORIENTATION, orientation);
    }
    // Zero has already returned in update(); a negative or NaN delta stops here, with the
    // orientation sent but position and velocity kept.
    if (!(delta > 0.0)) {
        return;
    }
    glm::dvec3 displacement = position - listener_position_;
    // Stored even when the movement counts as a jump, so the next frame measures from the new
    // place.
    listener_position_ = position;
    bool jumped = false;
    if (free_fly != last_free_fly_) {
        last_free_fly_ = free_fly;
        jumped = true;
    }
    if (lean_out_view != last_lean_out_) {
        last_lean_out_ = lean_out_view;
        jumped = true;
    }
    if (simulation::player_cab != nullptr && simulation::player_cab->active_cab != last_active_cab_) {
        last_active_cab_ = simulation::player_cab->active_cab;
        jumped = true;
    }
    // A change of view or cab is not motion. Without this, moving 150 m in a 0.02 s frame would
    // give 7500 m/s, and even the limited velocity would be heard as a Doppler shift.
    if (jumped || glm::length(displacement) > 100.0) {
        displacement = glm::dvec3{0.0};
    }
    listener_velocity_ = limit_velocity(glm::vec3(displacement / delta));
    if (finite(listener_velocity_)) {
        alListener3f(AL_VELOCITY, listener_velocity_.x, listener_velocity_.y, listener_velocity_.z);
    } else {
        // Reset because update() hands this velocity to the playbacks with a negative range.
        listener_velocity_ = glm::vec3{0.f};
    }
}

// clear() keeps the source name, so it can still go to the free list before the entry is erased.
// The iterator is invalid afterwards, which is why callers step past it first.
void openal_renderer::recycle(std::list<audio_source>::iterator source)
{
    source->clear();
    if (source->has_source()) {
        free_names_.push_back(source->id);
    }
    sources_.erase(source);
}

// The playback is listed even when no source name could be had; it then has no sound and update()
// removes it. Nothing starts to play here.
void openal_renderer::insert(std::vector<buffer_handle> const &parts, sound_source *controller,
                             std::vector<int> const &identifiers)
{
    if (torn_down_) {
        return;
    }
    auto source = fetch_source();
    source.bind(controller, identifiers, parts);
    sources_.push_back(std::move(source));
}

// Removes each playback bound to this controller, so that none keeps a pointer to it.
void openal_renderer::erase(sound_source const *controller)
{
    if (torn_down_) {
        return;
    }
    for (auto source = sources_.begin(); source != sources_.end();) {
        auto const current = source++;
        if (current->controller == controller) {
            recycle(current);
        }
    }
}

// Tries the freed names first, then a new one, and takes over a playing source only when OpenAL
// refuses. The result can still have no source.
audio_source openal_renderer::fetch_source()
{
    audio_source source;
    if (!free_names_.empty()) {
        source.id = free_names_.back();
        free_names_.pop_back();
        return source;
    }
    if (initialised_) {
        ALuint name = 0;
        alGenSources(1, &name);
        if (name != 0 && alIsSource(name)) {
            source.id = name;
            return source;
        }
        alGetError(); // the refused generation is not an error of the frame
        take_over(source);
    }
    return source;
}

// Picks the playing single-part source with the lowest ratio of squared range to squared distance.
// Sources with range -1 get the highest value and are never chosen.
bool openal_renderer::take_over(audio_source &source)
{
    auto chosen = sources_.end();
    float lowest = std::numeric_limits<float>::max();
    for (auto candidate = sources_.begin(); candidate != sources_.end(); ++candidate) {
        if (!candidate->has_source() || !candidate->is_playing || candidate->is_multipart) {
            continue;
        }
        float const distance2 = glm::dot(candidate->sound_position, candidate->sound_position);
        // A 50 m range heard from 100 m gives 2500 / 10001 = 0.25 and can be taken; from 40 m it
        // gives 1.56 and is kept. The added 1 avoids a division by zero at the listener.
        float const priority = candidate->range == -1.f ? std::numeric_limits<float>::max()
                                                        : candidate->range * candidate->range / (distance2 + 1.f);
        if (priority < lowest) {
            lowest = priority;
            chosen = candidate;
        }
    }
    // only a source farther out than its range
    if (chosen == sources_.end() || !(lowest < 1.f)) {
        return false;
    }
    chosen->stop();
    // Lets the controller see that its playback has stopped before clear() drops the link. The
    // zero time step keeps sync_with() from deriving a velocity.
    chosen->update(0.0, listener_velocity_);
    chosen->clear();
    source.id = chosen->id;
    sources_.erase(chosen);
    // A source name keeps its OpenAL state, so the previous sound's values are replaced before the
    // new playback uses it.
    alSourcef(source.id, AL_PITCH, 1.f);
    alSourcef(source.id, AL_GAIN, 1.f);
    alSource3f(source.id, AL_POSITION, 0.f, 0.f, 0.f);
    alSource3f(source.id, AL_VELOCITY, 0.f, 0.f, 0.f);
    return true;
}

void openal_renderer::shut_down()
{
    if (torn_down_) {
        // sounds fetched since, while no device was open, are loaded again at their next fetch
        buffers_.release();
        return;
    }
    // Set before the teardown, so insert(), erase() and update() do nothing from here on until
    // init() clears it.
    torn_down_ = true;
    // queued buffers cannot be deleted
    for (auto &source : sources_) {
        source.clear();
    }
    buffers_.release();
    sources_.clear();
    free_names_.clear();
    if (device_ != nullptr) {
        // The context is released before it is destroyed, and the device is closed last because it
        // cannot close while it still has a context.
        alcMakeContextCurrent(nullptr);
    }
    if (context_ != nullptr) {
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_ != nullptr) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
    initialised_ = false;
}

openal_renderer &global_audio()
{
    // Built on first use; its destructor runs shut_down() at program exit, also after an explicit
    // call.
    static openal_renderer device;
    return device;
}
