// A sound file as the buffer bank keeps it, and the handle by which sound definitions name it.
#pragma once

#include <cstdint>
#include <string>

// An index into the buffer bank; 0 is the null buffer, which plays nothing.
using buffer_handle = std::uintptr_t;

// One decoded file: 16-bit mono samples in one OpenAL buffer, and its transcript.
struct audio_buffer {
    static constexpr std::uint32_t no_buffer = ~std::uint32_t{0};

    audio_buffer() = default;
    // Decodes the file and uploads it; throws std::runtime_error ("sound: sf_open failed",
    // "sound: incomplete file", "sound: file too long") when it cannot be decoded.
    explicit audio_buffer(std::string file_path);

    std::uint32_t id = no_buffer; // OpenAL buffer name; no_buffer when none could be made
    bool released = false;        // the device that held the buffer was torn down: load again
    int rate = 0;                 // Hz
    std::string path;             // as opened, extension included
    std::string transcript;       // the whole transcript file, empty without one

private:
    void fetch_transcript();
};
