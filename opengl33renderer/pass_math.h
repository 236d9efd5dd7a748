// The pure arithmetic of the modern renderer's passes: draw ranges, shadow splits and fits, depth matrices, sun quantising.
#pragma once

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/pass_math.h"
#include "opengl33renderer/render_records.h"

namespace opengl33 {

// Draw range of a pass in metres before the colour pass's fog and floor rules.
float mode_draw_range(rendermode mode, float factor, float base_range, float viewport_factor, float shadow_range);

// Cascade split distances: up to 1.0 a fraction of the shadow range, above it metres.
std::array<float, 4> shadow_splits(int shadow_map_size);
// Squared end of cascade i as the shaders compare it.
float cascade_end(std::array<float, 4> const &splits, int cascade, float shadow_range);

// Reversed depth: z' = -0.5 z + 0.5 w with clip control, else z' = -z.
glm::mat4 depth_remap(bool clip_control);
// Clip space to texture space; z is remapped only without clip control.
glm::mat4 shadow_bias(bool clip_control);


// Whether head-light a goes before b: nearer for its intensity, dark ones last.
bool headlight_before(glm::dvec3 const &a_position, float a_intensity, glm::dvec3 const &b_position,
                      float b_intensity, glm::dvec3 const &camera);

// Fog of the frame: visibility distance and density; a fog range of 0 keeps the distance and gives density 0.
struct fog_values {
    float visibility = 0.f;
    float density = 0.f;
};
fog_values frame_fog(float fog_end, float overcast, float previous_visibility);

// The shaders' shadow tone of a shadow colour's red.
float shadow_tone(float red);

} // namespace opengl33
