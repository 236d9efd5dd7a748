// The pure arithmetic of the modern renderer's passes.
#include "opengl33renderer/pass_math.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace opengl33 {

// Works out ranges, cascades, depth matrices, light order and fog from the arguments alone,
// without any state. depth_remap and shadow_bias have to be given the same clip_control, since it
// decides whether depth runs from 0 to 1 or from -1 to 1.
float mode_draw_range(rendermode mode, float factor, float base_range, float viewport_factor, float shadow_range) {
    switch (mode) {
    case rendermode::color:
        return factor * base_range * viewport_factor;
    case rendermode::shadows:
        return shadow_range;
    case rendermode::reflections:
        return base_range * viewport_factor;
    case rendermode::pickcontrols:
        return 50.f;
    case rendermode::pickscenery:
        return 0.5f * base_range * viewport_factor;
    default:
        return 0.f;
    }
}

std::array<float, 4> shadow_splits(int shadow_map_size) {
    std::array<float, 4> splits{0.f, 5.f, 25.f, 1.f};
    if (shadow_map_size > 2048) {
        // Whole-number division: a map of 4096 doubles the splits to 10 and 50, while 3000 leaves
        // them as they are.
        auto const k = static_cast<float>(shadow_map_size / 2048);
        splits[1] *= k;
        splits[2] *= k;
    }
    return splits;
}

float cascade_end(std::array<float, 4> const &splits, int cascade, float shadow_range) {
    auto const far_split = splits[static_cast<std::size_t>(cascade) + 1];
    // Cascade must be 0 to 2. Split 5 at cascade 0 ends at 8² = 64; the last split, 1, stands for
    // the whole shadow range.
    auto const f = far_split > 1.f ? far_split : shadow_range;
    auto const end = f + 3.f - static_cast<float>(cascade);
    return end * end;
}

glm::mat4 depth_remap(bool clip_control) {
    glm::mat4 remap(1.f);
    if (clip_control) {
        // After the divide, z = -1 becomes 1 and z = 1 becomes 0.
        remap[2] = {0.f, 0.f, -0.5f, 0.f};
        remap[3] = {0.f, 0.f, 0.5f, 1.f};
    } else {
        remap[2] = {0.f, 0.f, -1.f, 0.f};
    }
    return remap;
}

glm::mat4 shadow_bias(bool clip_control) {
    glm::mat4 bias(1.f);
    bias[0][0] = 0.5f;
    bias[1][1] = 0.5f;
    bias[3] = {0.5f, 0.5f, 0.f, 1.f};
    if (!clip_control) {
        bias[2][2] = 0.5f;
        bias[3][2] = 0.5f;
    }
    return bias;
}

// At 10 m with intensity 1 a light scores 100, at 20 m with intensity 8 it scores 50 and goes
// first. Equal lights give false both ways, as sorting requires.
bool headlight_before(glm::dvec3 const &a_position, float a_intensity, glm::dvec3 const &b_position,
                      float b_intensity, glm::dvec3 const &camera) {
    if (a_intensity == 0.f) {
        return false;
    }
    if (b_intensity == 0.f) {
        return true;
    }
    auto const a = camera - a_position;
    auto const b = camera - b_position;
    return glm::dot(b, b) / b_intensity > glm::dot(a, a) / a_intensity;
}

fog_values frame_fog(float fog_end, float overcast, float previous_visibility) {
    if (fog_end > 0.f) {
        // An end of 1000 with overcast 1 gives 500 and density 0.002; overcast up to 0.5 changes
        // nothing.
        auto const visibility = fog_end / std::max(2.f * overcast, 1.f);
        return {visibility, 1.f / visibility};
    }
    return {previous_visibility, 0.f};
}

float shadow_tone(float red) { return std::pow(red, 2.2f); }

} // namespace opengl33
