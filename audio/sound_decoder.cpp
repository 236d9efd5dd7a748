// Decoding a sound file with libsndfile, in blocks, into 16-bit mono samples.
#include "audio/sound_decoder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <sndfile.h>

namespace {

// 2^26 is 67,108,864 frames, about 25 minutes at 44,100 Hz; with one 16-bit sample per frame the
// result stays within 128 MiB.
constexpr sf_count_t max_frames = sf_count_t{1} << 26;
constexpr sf_count_t block_frames = 4096;

struct file_closer {
    void operator()(SNDFILE *file) const { sf_close(file); }
};

} // namespace

std::int16_t mix_to_mono(float const *frame, int channels)
{
    double sum = 0.0;
    for (int channel = 0; channel < channels; ++channel) {
        sum += frame[channel];
    }
    // Two channels at 0.5 and 0.25 have the mean 0.375, which times 32767 is 12287.6 and rounds to
    // 12288.
    double const value = std::round(sum / channels * 32767.0);
    // Tested before the clamp, because std::clamp lets a NaN through and converting one to an
    // integer is undefined.
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<std::int16_t>(std::clamp(value, -32767.0, 32767.0));
}

decoded_sound decode_sound_file(std::string const &disk_path)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, file_closer> file(sf_open(disk_path.c_str(), SFM_READ, &info));
    if (!file || info.channels < 1 || info.samplerate < 1) {
        throw std::runtime_error("sound: sf_open failed");
    }
    // a cut Ogg announces SF_COUNT_MAX: nothing is sized from such a header
    if (info.frames < 0 || info.frames == SF_COUNT_MAX) {
        throw std::runtime_error("sound: incomplete file");
    }
    if (info.frames > max_frames) {
        throw std::runtime_error("sound: file too long");
    }
    // Integer formats then arrive as floats in -1..1, the scale that the factor 32767 in
    // mix_to_mono counts on.
    sf_command(file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

    decoded_sound sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    // grown by what arrives: a header may announce far more than the file holds
    sound.samples.reserve(static_cast<std::size_t>(std::min(info.frames, sf_count_t{1} << 20)));
    std::vector<float> block(static_cast<std::size_t>(block_frames) * info.channels);
    sf_count_t remaining = info.frames;
    while (remaining > 0) {
        sf_count_t const wanted = std::min(remaining, block_frames);
        sf_count_t const got = sf_readf_float(file.get(), block.data(), wanted);
        if (got <= 0) {
            break;
        }
        for (sf_count_t frame = 0; frame < got; ++frame) {
            // The block is interleaved: with two channels, frame 3 starts at float 6.
            sound.samples.push_back(mix_to_mono(block.data() + frame * info.channels, info.channels));
        }
        remaining -= got;
    }
    // An early end of reading leaves a remainder; the samples gathered so far go with the
    // exception instead of being returned as a shorter sound.
    if (remaining > 0) {
        throw std::runtime_error("sound: incomplete file");
    }
    return sound;
}
