// The block of values a sound hands to the audio source that plays it: place, pitch, gain, soundproofing.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

struct sound_properties {
    glm::dvec3 location{0.0}; // world metres
    float pitch = 1.f;        // playback-rate factor
    int category = 0;         // volume group: 0 none, 1 vehicle, 2 positional, 3 ambient
    float gain = 1.f;
    float soundproofing = 1.f; // gain factor for where the listener is
    // The listener situation the soundproofing was worked out for; all bits set: none yet.
    std::uintptr_t soundproofing_stamp = ~std::uintptr_t{0};
};
