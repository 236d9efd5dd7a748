// The buffer bank's lookup, loading and release, and the decoding of one buffer with its transcript.
#include "audio/buffer_bank.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/sound_decoder.h"
#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/utilities.h"

namespace {

char const *al_text(ALenum error)
{
    char const *text = alGetString(error);
    return text != nullptr ? text : "";
}

} // namespace

audio_buffer::audio_buffer(std::string file_path) : path(std::move(file_path))
{
    write_log_str("sound: loading file: " + path, log_types::generic);
    auto const sound = decode_sound_file(resolve_file_path(path));
    rate = sound.rate;
    if (sound.channels > 1) {
        write_log("sound: warning: mixing multichannel file to mono");
    }
    if (!global_settings().soundenabled) {
        // sound switched off: no buffer is wanted, and its absence is no error
        fetch_transcript();
        return;
    }
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (name != 0 && alIsBuffer(name)) {
        alGetError();
        alBufferData(name, AL_FORMAT_MONO16, sound.samples.data(),
                     static_cast<ALsizei>(sound.samples.size() * sizeof(std::int16_t)), rate);
        id = name;
    } else {
        // without a context OpenAL has no text for the error: nothing follows the colon then
        report_error(std::string("sound: failed to create AL buffer: ") + al_text(alGetError()), log_types::generic);
    }
    fetch_transcript();
}

void audio_buffer::fetch_transcript()
{
    auto base = path;
    if (auto const dot = base.rfind('.'); dot != std::string::npos) {
        base.erase(dot);
    }
    auto const transcript_path = base + "-" + global_settings().lang + ".txt";
    if (file_exists(transcript_path)) {
        transcript = read_resolved_file(transcript_path);
    }
}

buffer_handle buffer_bank::find(std::string const &key) const
{
    auto const found = index_.find(key);
    return found != index_.end() ? found->second : 0;
}

std::string buffer_bank::find_file(std::string const &base)
{
    auto const [name, extension] = find_existing_file({base}, {".ogg", ".flac", ".wav"});
    return name + extension;
}

namespace {

// A buffer the sound wants but no device could take yet.
bool waits_for_device(audio_buffer const &buffer)
{
    return buffer.id == audio_buffer::no_buffer && global_settings().soundenabled && alcGetCurrentContext() == nullptr;
}

} // namespace

buffer_handle buffer_bank::create(std::string const &path)
{
    audio_buffer made(path);
    buffer_handle const handle = buffers_.size();
    auto key = path;
    erase_extension(key);
    if (waits_for_device(made)) {
        waiting_.push_back(handle);
    }
    buffers_.push_back(std::move(made));
    index_[std::move(key)] = handle;
    return handle;
}

bool buffer_bank::lacks_wanted_buffer(buffer_handle handle) const
{
    // made while sound was switched off, so it neither has a buffer nor waits for a device
    return buffers_[handle].id == audio_buffer::no_buffer && global_settings().soundenabled &&
           std::find(waiting_.begin(), waiting_.end(), handle) == waiting_.end();
}

void buffer_bank::reload(buffer_handle handle)
{
    auto &buffer = buffers_[handle];
    buffer = audio_buffer(buffer.path);
    if (waits_for_device(buffer)) {
        waiting_.push_back(handle);
    }
}

buffer_handle buffer_bank::find_or_create(std::string const &base)
{
    if (auto const handle = find(base); handle != 0) {
        if (buffers_[handle].released || lacks_wanted_buffer(handle)) {
            reload(handle);
        }
        return handle;
    }
    auto const path = find_file(base);
    return path.empty() ? 0 : create(path);
}

buffer_handle buffer_bank::fetch(std::string const &name)
{
    if (!is_path_inside_data_tree(name)) {
        resolve_file_path(name, path_origin::content); // reports the refusal
        return 0;
    }
    auto key = to_lower_copy(normalise_path_separators(name));
    erase_extension(key);
    try {
        auto const &directory = global_settings().data_directory;
        if (!directory.empty()) {
            if (auto const handle = find_or_create(directory + key); handle != 0) {
                return handle;
            }
        }
        if (key.find('/') != std::string::npos) {
            if (auto const handle = find_or_create(key); handle != 0) {
                return handle;
            }
        }
        if (auto const handle = find_or_create("sounds/" + key); handle != 0) {
            return handle;
        }
    } catch (std::runtime_error const &error) {
        report_error(error.what(), log_types::generic);
        return 0;
    }
    report_error("Bad file: failed to locate audio file \"" + name + "\"", log_types::file);
    return 0;
}

void buffer_bank::upload_waiting()
{
    for (auto const handle : std::exchange(waiting_, {})) {
        try {
            reload(handle);
        } catch (std::runtime_error const &error) {
            // the file changed or went away since: the entry stays without a buffer
            report_error(error.what(), log_types::generic);
        }
    }
}

void buffer_bank::release()
{
    for (auto &buffer : buffers_) {
        if (buffer.id != audio_buffer::no_buffer) {
            alDeleteBuffers(1, &buffer.id);
            buffer.id = audio_buffer::no_buffer;
            buffer.released = true;
        }
    }
    // still waiting for a device: loaded again at the next fetch instead
    for (auto const handle : std::exchange(waiting_, {})) {
        buffers_[handle].released = true;
    }
}
