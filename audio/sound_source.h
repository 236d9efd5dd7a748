// Stand-in until the audio issue: a scenery sound node as far as the region indexes it (its position).
#pragma once

#include <glm/vec3.hpp>

// Leaves out playback, owners and export: the location is the stored offset.
class sound_source {
public:
    glm::dvec3 location() const { return offset; }

    glm::dvec3 offset{};
};
