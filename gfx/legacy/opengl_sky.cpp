// The sky of the colour and reflection passes (dome, stars, sun, moon, clouds), the frame's shadow colour, and the
// rain or snow layer around the camera.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glad/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/legacy/legacy_frame_text.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/pass_math.h"
#include "gfx/transform_stacks.h"
#include "resources/model3d.h"
#include "resources/texture.h"
#include "simulation/scene_environment.h"
#include "vehicle/dynamic_object.h"

namespace {

// Depth testing and depth writes are off while the dome is drawn, so this size doesn't decide what
// hides what. It still has to fit between the clip planes.
constexpr float dome_scale = 500.f;
constexpr double star_distance = 1.0;
constexpr double cloud_distance = 100.0;

// A camera-facing quad of half size s at the view-space point, as a triangle strip (-s, s), (-s, -s), (s, s),
// (s, -s) with the texture corners in that order.
void draw_sky_quad(int unit, glm::vec3 const &centre, float s, std::array<glm::vec2, 4> const &corners) {
    // The centre is already in view space, so the modelview is replaced by a bare translation.
    // That keeps the quad parallel to the screen, and the pop brings the camera matrix back.
    auto &stacks = gfx::global_transform_stacks();
    stacks.push();
    stacks.load_identity();
    stacks.translate(centre.x, centre.y, centre.z);
    glm::vec2 const positions[] = {{-s, s}, {-s, -s}, {s, s}, {s, -s}};
    // A unit of -1 means the unit is absent. Clamping it to 0 keeps the enum from falling below
    // GL_TEXTURE0.
    auto const target = GL_TEXTURE0 + static_cast<GLenum>(std::max(unit, 0));
    glBegin(GL_TRIANGLE_STRIP);
    for (std::size_t i = 0; i < 4; ++i) {
        glMultiTexCoord2f(target, corners[i].x, corners[i].y);
        glVertex3f(positions[i].x, positions[i].y, 0.f);
    }
    glEnd();
    stacks.pop();
}

// With w = 0 the camera's translation drops out, so the body stays one unit from the eye wherever
// the camera goes. At that distance a half size of 0.0325 spans about 1.9 degrees. A zero
// direction becomes straight up instead of dividing by zero.
glm::vec3 in_view(glm::vec3 const &direction) {
    auto const length = glm::length(direction);
    auto const unit = length > 0.f ? direction / length : glm::vec3(0.f, 1.f, 0.f);
    return glm::vec3(gfx::global_transform_stacks().top(GL_MODELVIEW) * glm::vec4(unit, 0.f));
}

} // namespace

// With no depth test, the order of the draws is the layering: dome, stars, sun and moon, then
// clouds. Returns false in wireframe mode, where no sky is drawn and no GL state has been touched.
// The shadow colour is set before that exit because the texture unit set-up reads it in either
// case.
bool opengl_renderer::Render_Environment(scene_environment &environment) {
    auto const &settings = global_settings();
    shadow_colour = gfx::shadow_colour(environment.sun.elevation(), environment.moon.elevation() > 0.f, settings.overcast);
    if (settings.wireframe) {
        return false;
    }
    auto &stacks = gfx::global_transform_stacks();
    Use_Material(0, nullptr, nullptr);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    stacks.push();
    stacks.multiply(glm::scale(glm::mat4(1.f), glm::vec3(dome_scale)));
    Draw_Sky_Dome();
    // Drops the cached buffer binding after the dome, so the next user binds its own buffer
    // instead of trusting the cache.
    if (settings.usevbo) {
        legacy_gl::forget_bound_buffer();
    }
    stacks.pop();
    if (auto *stars = environment.stars.stars; stars != nullptr) {
        stacks.push();
        // The latitude tilt comes first, so the turn by sidereal time runs around the tilted axis.
        // The time is in degrees and wraps: 370 turns the stars by -10.
        stacks.rotate(environment.stars.latitude, 1.0, 0.0, 0.0);
        stacks.rotate(-std::fmod(environment.sun.local_sidereal_time, 360.0), 0.0, 1.0, 0.0);
        glPointSize(2.f);
        walk.vehicle = nullptr;
        // no instance flags: the walk's mask takes every pass
        Render_Model(stars, nullptr, nullptr, star_distance, {}, {});
        // Back to the point size that Setup_State chose.
        glPointSize(3.f);
        stacks.pop();
    }
    // Saves the enables and the blend function, so the additive blending below ends at the pop.
    // Adding to the sky means black texels leave it unchanged.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    Draw_Sun_And_Moon(environment);
    glPopAttrib();
    // GL transforms a light position by the modelview current at the call. It is sent here, with
    // the dome and star matrices popped, and before the clouds that the sun lights.
    sun.apply_position();
    sun.apply_colours();
    Draw_Clouds(environment);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    return true;
}

void opengl_renderer::Draw_Sun_And_Moon(scene_environment &environment) {
    auto const &settings = global_settings();
    // Fades the moon as fog closes in: a fog end of 2000 or more leaves it whole, 1000 halves its
    // alpha.
    auto const fade = std::clamp(settings.fog_end / 2000.f, 0.f, 1.f);
    auto const elevation = environment.sun.elevation();
    Use_Texture_On_Unit(diffuse_unit, sun_texture);
    opengl_texture::select_unit(diffuse_unit);
    legacy_gl::set_colour(gfx::sun_colour(elevation, settings.overcast, settings.fog_end));
    // The disc is largest at the horizon and shrinks towards the zenith: 0.0325 at 0 degrees, 0.03
    // at 45, 0.0275 at 90. Below the horizon the clamp holds it at 0.0325.
    auto const h = std::clamp(elevation, 0.f, 90.f) / 90.f;
    draw_sky_quad(diffuse_unit, in_view(environment.sun.direction()), (1.f - h) * 0.0325f + h * 0.0275f,
                  {glm::vec2(1.f, 1.f), glm::vec2(1.f, 0.f), glm::vec2(0.f, 1.f), glm::vec2(0.f, 0.f)});
    Use_Texture_On_Unit(diffuse_unit, moon_texture);
    opengl_texture::select_unit(diffuse_unit);
    // A moon close to the sun's direction fades, as does one in a bright sky. With light level
    // 0.4, facing 0 and fade 0.5 the alpha is (1 - 0.2) * 0.5 = 0.4. With light level 0.7 and
    // facing 1 it reaches 0.
    auto const facing = std::max(0.f, glm::dot(environment.moon.direction(), environment.sun.direction()));
    auto const alpha =
        std::max(0.f, 1.f - static_cast<float>(settings.light_level) * 0.5f - facing * 0.65f) * fade;
    legacy_gl::set_colour({1.f, 0.9490196f, 0.90588236f, alpha});
    auto const v = std::clamp(environment.moon.elevation(), 0.f, 90.f) / 90.f;
    // The cell is the top left corner of one phase picture, a third of the texture on each side. A
    // cell at (0, 1) covers u from 0 to 0.333 and v from 1 down to 0.667.
    auto const cell = gfx::moon_atlas_cell(environment.moon.phase);
    constexpr float side = 0.333f;
    draw_sky_quad(diffuse_unit, in_view(environment.moon.direction()), (1.f - v) * 0.016f + v * 0.0135f,
                  {cell, cell - glm::vec2(0.f, side), cell + glm::vec2(side, 0.f), cell + glm::vec2(side, -side)});
    legacy_gl::forget_colour();
}

// Lit by the sun alone, with an ambient between the fog and the low sun's colour.
void opengl_renderer::Draw_Clouds(scene_environment &environment) {
    auto *clouds = environment.clouds;
    if (clouds == nullptr) {
        return;
    }
    auto const &settings = global_settings();
    // The dynamic lights are not switched back on here, so later drawing has to enable those it
    // needs.
    glDisable(GL_LIGHT0);
    for (auto const &light : lights) {
        glDisable(static_cast<GLenum>(light.id));
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    auto const ambient = gfx::cloud_ambient(settings.fog_colour, environment.sun.elevation(), settings.overcast);
    glm::vec4 const model_ambient(ambient, 1.f);
    // This ambient reaches all lit geometry, so it holds for the two cloud draws alone and black
    // replaces it after them.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &model_ambient[0]);
    walk.vehicle = nullptr;
    Render_Model(clouds, nullptr, nullptr, cloud_distance, {}, {});
    Render_Alpha_Model(clouds, nullptr, nullptr, cloud_distance, {}, {});
    glm::vec4 const black(0.f, 0.f, 0.f, 1.f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &black[0]);
    glDisable(GL_LIGHTING);
}

// Draws nothing unless overcast is above 1. The camera's modelview must already be loaded, since
// the tilts below are multiplied onto it.
void opengl_renderer::Render_Precipitation() {
    auto &settings = global_settings();
    if (!(settings.overcast > 1.f)) {
        return;
    }
    Diffuse_Unit_Only();
    auto const &daylight = settings.daylight;
    // Bright surroundings pull the drops up to halfway towards white. At light level 0.8, b is
    // 0.4, and a daylight average of 0.6 becomes 0.6 * 0.6 + 0.4 = 0.76.
    auto const b = std::clamp(static_cast<float>(settings.light_level), 0.f, 1.f) * 0.5f;
    legacy_gl::set_colour(glm::mix((daylight.ambient + daylight.diffuse) * 0.5f, glm::vec4(1.f), b));
    auto &environment = global_environment();
    auto &stacks = gfx::global_transform_stacks();
    stacks.push();
    auto const drift = 0.5 * glm::dvec3(environment.wind.vector) - environment.precipitation.movement_offset;
    auto const strength = glm::length(drift);
    auto const *vehicle = free_fly ? nullptr : simulation::player_vehicle();
    if (strength > 0.0) {
        auto const speed = vehicle != nullptr && vehicle->Physics ? std::abs(vehicle->Physics->SpeedKmh) : 0.0;
        // A free camera tilts the layer 5 degrees per unit of drift, reaching the 45 degree cap at
        // 9. On board, speed decides: 100 km/h gives 20 degrees, and the cap comes at 225 km/h.
        auto const angle = std::min(45.0, free_fly ? 5.0 * strength : 0.2 * speed);
        // The axis is horizontal and at right angles to the drift, so the layer leans along it.
        // The test above keeps a zero strength out of the division.
        stacks.rotate(angle, -drift.z / strength, 0.0, drift.x / strength);
    }
    if (vehicle != nullptr) {
        // The mean roll of both axles, in radians, tilts the layer along with the vehicle.
        auto const sway = 0.5 * (vehicle->AxleFront.Angles.x + vehicle->AxleRear.Angles.x);
        if (sway != 0.0) {
            stacks.rotate(glm::degrees(sway), vehicle->AxisFront.x, 0.0, vehicle->AxisFront.z);
        }
    }
    // Rain gets a new random turn about the vertical at each draw, with the engine's 32-bit value
    // mapped to 0 to 360 degrees. Other weather keeps its orientation.
    if (settings.weather == "rain:") {
        // a cosmetic draw: the simulation's engine stays in step with its peers
        stacks.rotate(static_cast<double>(settings.cosmetic_random_engine()) / 4294967295.0 * 360.0, 0.0, 1.0, 0.0);
    }
    glDisable(GL_LIGHTING);
    // The depth test stays on, so the scene still hides drops behind it, but the drops leave no
    // depth of their own.
    glDepthMask(GL_FALSE);
    Draw_Precipitation(diffuse_unit);
    legacy_gl::forget_colour();
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    stacks.pop();
}
