// Pass arithmetic both renderers share: sun quantising, the shadow light's direction and fit, the moon cell,
// the shadow colour and the sky's sun colours.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace gfx {

// The direction rounded to a 1/250 grid (halves to even) and normalised; a zero or non-finite result keeps previous.
glm::vec3 quantised_sun_direction(glm::vec3 const &direction, glm::vec3 const &previous);

// The light's direction for the fit: y no higher than the minimum angle, normalised.
glm::vec3 shadow_light_direction(glm::vec3 const &sun_direction, float angle_min);
// The up vector of a camera looking along the light: a sun straight overhead is parallel to the usual one.
glm::dvec3 light_view_up(glm::dvec3 const &direction);
// Lower bounds floored and upper bounds ceiled to multiples of the quantum.
void snap_bounds(glm::vec3 &low, glm::vec3 &high, float quantum);
// The clip-space shift that puts the world origin of the light view on a texel.
glm::vec2 texel_snap_offset(glm::dvec4 const &origin_clip, int shadow_map_size);

// A cube-map face's view axis and up vector, faces 0..5 = +X, -X, +Y, -Y, +Z, -Z (GL's orientations); clamped.
struct cube_face_axes {
    glm::dvec3 direction;
    glm::dvec3 up;
};
cube_face_axes cube_face(int face);

// The moon texture atlas cell (column, row offsets) of a phase in days.
glm::vec2 moon_atlas_cell(float phase);
// Shaded-surface colour from the sun's elevation, the moon and the overcast; white means no shadows.
glm::vec4 shadow_colour(float sun_elevation, bool moon_above_horizon, float overcast);

// The sun quad's colour: reddened towards the horizon, faded by overcast and by fog nearer than 2000 m.
glm::vec4 sun_colour(float elevation, float overcast, float fog_end);
// The clouds' light-model ambient between the fog colour and the low sun's colour.
glm::vec3 cloud_ambient(glm::vec3 const &fog_colour, float sun_elevation, float overcast);

} // namespace gfx
