// The pure arithmetic of the modern renderer's passes.
#include "opengl33renderer/pass_math.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace opengl33 {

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
        auto const k = static_cast<float>(shadow_map_size / 2048);
        splits[1] *= k;
        splits[2] *= k;
    }
    return splits;
}

float cascade_end(std::array<float, 4> const &splits, int cascade, float shadow_range) {
    auto const far_split = splits[static_cast<std::size_t>(cascade) + 1];
    auto const f = far_split > 1.f ? far_split : shadow_range;
    auto const end = f + 3.f - static_cast<float>(cascade);
    return end * end;
}

glm::vec3 quantised_sun_direction(glm::vec3 const &direction, glm::vec3 const &previous) {
    // nearbyint rounds halves to even in the default mode; glm::roundEven goes through int and fails on NaN
    glm::vec3 rounded;
    for (int axis = 0; axis < 3; ++axis) {
        rounded[axis] = std::nearbyint(direction[axis] * 249.99998f) * 0.004f;
    }
    auto const length = glm::length(rounded);
    if (!(length > 0.f) || !std::isfinite(length)) {
        return previous;
    }
    return rounded / length;
}

glm::mat4 depth_remap(bool clip_control) {
    glm::mat4 remap(1.f);
    if (clip_control) {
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

glm::vec3 shadow_light_direction(glm::vec3 const &sun_direction, float angle_min) {
    glm::vec3 const flattened{sun_direction.x, std::min(sun_direction.y, angle_min), sun_direction.z};
    auto const length = glm::length(flattened);
    return length > 0.f && std::isfinite(length) ? flattened / length : glm::vec3(0.f, -1.f, 0.f);
}

void snap_bounds(glm::vec3 &low, glm::vec3 &high, float quantum) {
    if (!(quantum > 0.f)) {
        return;
    }
    low = glm::floor(low / quantum) * quantum;
    high = glm::ceil(high / quantum) * quantum;
}

glm::vec2 texel_snap_offset(glm::dvec4 const &origin_clip, int shadow_map_size) {
    auto const k = 0.5 * shadow_map_size;
    auto const x = origin_clip.x * k;
    auto const y = origin_clip.y * k;
    return {static_cast<float>((std::round(x) - x) / k), static_cast<float>((std::round(y) - y) / k)};
}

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
        auto const visibility = fog_end / std::max(2.f * overcast, 1.f);
        return {visibility, 1.f / visibility};
    }
    return {previous_visibility, 0.f};
}

glm::vec2 moon_atlas_cell(float phase) {
    struct cell {
        float below;
        glm::vec2 offset;
    };
    static constexpr cell cells[] = {
        {1.84566f, {0.f, 1.f}},        {5.53699f, {0.333f, 1.f}},     {9.22831f, {0.667f, 1.f}},
        {12.91963f, {0.f, 0.667f}},    {16.61096f, {0.333f, 0.667f}}, {20.30228f, {0.667f, 0.667f}},
        {23.99361f, {0.f, 0.333f}},    {27.68493f, {0.333f, 0.333f}},
    };
    for (auto const &entry : cells) {
        if (phase < entry.below) {
            return entry.offset;
        }
    }
    // 50 marks the moon model's special cell
    return phase == 50.f ? glm::vec2(0.66f, 0.333f) : glm::vec2(0.f, 1.f);
}

glm::vec4 shadow_colour(float sun_elevation, bool moon_above_horizon, float overcast) {
    glm::vec4 const white(1.f);
    glm::vec4 const daylight(0.25f, 0.3f, 0.35f, 1.f);
    auto const k = std::clamp(-sun_elevation, 0.f, 6.f) / 6.f;
    auto shadow = k * white + (1.f - k) * daylight;
    if (sun_elevation < -18.f && moon_above_horizon) {
        shadow = daylight;
    }
    return glm::min(shadow + (white - daylight) * overcast, white);
}

float shadow_tone(float red) { return std::pow(red, 2.2f); }

} // namespace opengl33
