// Pass arithmetic both renderers share.
#include "gfx/pass_math.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace gfx {

// Turns sun, moon, weather and shadow-map values into directions, offsets and colours. Nothing is
// kept between calls, so the caller holds the last sun direction and passes it in as the fallback.
// The sky colours share one path: an elevation becomes a horizon weight, the weight picks a tint,
// and sun_colour and cloud_ambient each mix that tint with the weather.
glm::vec3 quantised_sun_direction(glm::vec3 const &direction, glm::vec3 const &previous) {
    // nearbyint rounds halves to even in the default mode; glm::roundEven goes through int and fails on NaN
    glm::vec3 rounded;
    for (int axis = 0; axis < 3; ++axis) {
        // A component of 0.7071 scales to about 176.8, rounds to 177 and becomes 0.708, so small
        // sun movements leave the result unchanged.
        rounded[axis] = std::nearbyint(direction[axis] * 249.99998f) * 0.004f;
    }
    auto const length = glm::length(rounded);
    // Written as a negated comparison so that a NaN length also takes the fallback.
    if (!(length > 0.f) || !std::isfinite(length)) {
        return previous;
    }
    return rounded / length;
}

glm::vec3 shadow_light_direction(glm::vec3 const &sun_direction, float angle_min) {
    // The limit applies before normalising: (1, 0, 0) with a limit of -0.2 ends with y near
    // -0.196.
    glm::vec3 const flattened{sun_direction.x, std::min(sun_direction.y, angle_min), sun_direction.z};
    auto const length = glm::length(flattened);
    return length > 0.f && std::isfinite(length) ? flattened / length : glm::vec3(0.f, -1.f, 0.f);
}

glm::dvec3 light_view_up(glm::dvec3 const &direction) {
    // For a unit direction 0.999 is about 2.6 degrees from vertical, where the cross product with
    // +Y would degenerate.
    return std::abs(direction.y) > 0.999 ? glm::dvec3(0.0, 0.0, -1.0) : glm::dvec3(0.0, 1.0, 0.0);
}

void snap_bounds(glm::vec3 &low, glm::vec3 &high, float quantum) {
    if (!(quantum > 0.f)) {
        return;
    }
    // Bounds only grow: with a quantum of 5, a low of 12 becomes 10 and a high of 12 becomes 15.
    low = glm::floor(low / quantum) * quantum;
    high = glm::ceil(high / quantum) * quantum;
}

glm::vec2 texel_snap_offset(glm::dvec4 const &origin_clip, int shadow_map_size) {
    // Texels per clip unit, as clip space spans 2. At size 2048, x = 0.3 lies at texel 307.2, so
    // the shift is -0.2 / 1024. There is no division by w, which suits an orthographic projection.
    auto const k = 0.5 * shadow_map_size;
    auto const x = origin_clip.x * k;
    auto const y = origin_clip.y * k;
    return {static_cast<float>((std::round(x) - x) / k), static_cast<float>((std::round(y) - y) / k)};
}

cube_face_axes cube_face(int face) {
    static constexpr cube_face_axes faces[6] = {
        {{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}},
    };
    return faces[std::clamp(face, 0, 5)];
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
    // The bounds ascend and are exclusive, so the first match wins: phase 5 gets (0.333, 1). From
    // 27.68493 on, the phase wraps to the first cell.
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
    // At -3 degrees k is 0.5 and red is 0.625; from -6 down the colour is white until the moon
    // rule below applies.
    auto const k = std::clamp(-sun_elevation, 0.f, 6.f) / 6.f;
    auto shadow = k * white + (1.f - k) * daylight;
    if (sun_elevation < -18.f && moon_above_horizon) {
        shadow = daylight;
    }
    // Overcast lifts the colour towards white and the minimum caps it there; alpha stays 1 because
    // both colours have alpha 1.
    return glm::min(shadow + (white - daylight) * overcast, white);
}

namespace {

// 1 at the horizon, 0 from 12 degrees on.
float horizon_weight(float elevation) { return 1.f - std::clamp(std::abs(elevation), 0.f, 12.f) / 12.f; }

glm::vec3 sun_tint(float a) {
    return {a * 0.92156863f + (1.f - a), (1.f - a) * 0.9490196f + a * 0.54901963f,
            (1.f - a) * 0.90588236f + a * 0.14117648f};
}

} // namespace

glm::vec4 sun_colour(float elevation, float overcast, float fog_end) {
    auto const fade = std::clamp(fog_end / 2000.f, 0.f, 1.f);
    // Alpha is full up to an overcast of 0.5 and zero from 1.5; overcast 1 with fog at 1000 gives
    // 0.5 * 0.5 = 0.25.
    return glm::vec4(sun_tint(horizon_weight(elevation)), std::clamp(1.5f - overcast, 0.f, 1.f) * fade);
}

glm::vec3 cloud_ambient(glm::vec3 const &fog_colour, float sun_elevation, float overcast) {
    auto const a = horizon_weight(sun_elevation);
    // Dims from 1 in clear weather to 0.675 at overcast 1.
    auto const k = 0.5f * overcast * 0.35f + (1.f - 0.5f * overcast);
    return (fog_colour * (8.f / 6.f) * (1.f - a / 4.f) + sun_tint(a) * a / 4.f) * k * 0.5f;
}

} // namespace gfx
