// A sound file as the buffer bank keeps it, and the handle by which sound definitions name it.
#pragma once

#include <cstdint>
#include <string>

// An index into the buffer bank; 0 is the null buffer, which plays nothing.
using buffer_handle = std::uintptr_t;

// Stand-in until the audio issue: only the path; no OpenAL buffer, rate or transcript yet.
struct audio_buffer {
    std::string path; // as it was asked for, extension included
};
