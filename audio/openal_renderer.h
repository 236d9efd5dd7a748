// Stand-in until the audio issue: the audio device, which has no device to open yet, and its buffer bank.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "audio/audio_buffer.h"

// No device, no sources: `init` fails and `update` does nothing. The buffer bank decodes nothing:
// `fetch_buffer` hands out one handle per distinct lower-cased name and opens no file.
class openal_renderer {
public:
    // Logs "sound: no audio device in this build"; false, so start-up switches sound off.
    bool init();
    void update(double delta) {}

    // The same non-zero handle for every spelling of one name that differs only in case; the
    // name becomes the buffer's path. 0 for an empty name (reported as a missing file) and for a
    // path that would leave the data tree (reported by the resolver).
    buffer_handle fetch_buffer(std::string const &name);
    // The bank entry of a handle that `fetch_buffer` gave.
    audio_buffer const &buffer(buffer_handle handle) const { return buffers_[handle]; }

private:
    std::vector<audio_buffer> buffers_{audio_buffer{}}; // entry 0: the null buffer
    std::unordered_map<std::string, buffer_handle> index_;
};

// The single audio device.
openal_renderer &global_audio();
