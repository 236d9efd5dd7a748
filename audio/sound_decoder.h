// Decoding a sound file with libsndfile into 16-bit mono samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct decoded_sound {
    std::vector<std::int16_t> samples; // mono
    int rate = 0;                      // Hz
    int channels = 0;                  // of the file, before the mix-down
};

// Throws std::runtime_error: "sound: sf_open failed" (unreadable, no channel or rate), "sound:
// incomplete file" (an unknown frame count or fewer frames than announced), "sound: file too long"
// (more than 2^26 frames). The header never sizes an allocation on its own.
decoded_sound decode_sound_file(std::string const &disk_path);

// The mean of one frame's channels as a 16-bit sample: x 32767, rounded, clamped to -32767..32767;
// a non-finite mean gives 0.
std::int16_t mix_to_mono(float const *frame, int channels);
