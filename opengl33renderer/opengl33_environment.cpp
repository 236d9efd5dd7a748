// The sky behind the scene (dome, stars, sun, moon, clouds), the shadow colour, and rain or snow around the camera.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/transform_stacks.h"
#include "gl/program.h"
#include "gl/vao.h"
#include "opengl33renderer/pass_math.h"
#include "opengl33renderer/precipitation_drawer.h"
#include "opengl33renderer/skydome_drawer.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "simulation/scene_environment.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr std::uint32_t all_passes = 0x3F3F003F;

} // namespace

// Draws back to front: dome, then stars, sun and moon, then clouds. The shadow colour stays white
// while the sky is drawn and gets its real value at the end. Draw_Shadow_Pass reads that value in
// a later pass. In wireframe the early return leaves it white, which the shadow pass takes to mean
// that nothing casts a shadow.
bool opengl33_renderer::Render_Environment(scene_environment &environment) {
    auto &settings = global_settings();
    auto &stacks = gfx::global_transform_stacks();
    shadow_colour = glm::vec4(1.f);
    model_ubs.shadow_tone = opengl33::shadow_tone(shadow_colour.r);
    if (settings.wireframe) {
        return false;
    }
    Use_Material(0, nullptr, nullptr);
    stacks.push();
    // The second push holds just the scale of 500 for the dome and is popped right after it, so
    // that stars, sun, moon and clouds don't inherit it. The first is popped at the end.
    stacks.push();
    stacks.current().scale(500.f, 500.f, 500.f, nullptr);
    Upload_Model_Block();
    if (!skydome) {
        skydome = std::make_unique<skydome_drawer>();
    }
    skydome->update(environment.dome);
    skydome->draw(environment.dome);
    stacks.pop();
    // Additive blending lets stars, sun and moon brighten the dome instead of covering it.
    // Ordinary alpha blending comes back before the clouds.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (auto *stars = environment.stars.stars; stars != nullptr && stars->root != nullptr) {
        stacks.push();
        stacks.rotate(environment.stars.latitude, 1.0, 0.0, 0.0);
        // The remainder keeps the angle within one turn: a sidereal time of 725 degrees rotates by
        // -5.
        stacks.rotate(-std::fmod(environment.sun.local_sidereal_time, 360.0), 0.0, 1.0, 0.0);
        // The exclusive or leaves 0x30300030, and the last mask cuts that to 0x10100010, so the
        // stars are drawn if their model has at least one of these two bits.
        if ((stars->flags & (all_passes ^ 0x0F0F000Fu) & 0x1F1F001Fu) != 0) {
            context = {nullptr, nullptr, 1.0, stars, all_passes};
            Render_Submodel(stars->root);
        }
        stacks.pop();
    }
    Draw_Sun_And_Moon(environment);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (auto *clouds = environment.clouds; clouds != nullptr && clouds->root != nullptr) {
        auto const &daylight = settings.daylight;
        // With diffuse 1, ambient 0.4 and a light factor of 1, a channel becomes (0.35 + 0.4) *
        // 0.5 = 0.375. The clamp stops strong light from pushing it above 1.
        auto const colour = glm::clamp((0.35f * glm::vec3(daylight.diffuse) + glm::vec3(daylight.ambient)) *
                                           environment.light_source_factor * 0.5f,
                                       0.f, 1.f);
        // This overwrites the colour stored in the cloud model itself, so it must be set before
        // both the opaque and the translucent draw.
        clouds->root->diffuse = glm::vec4(colour, 1.f);
        std::uint32_t const opaque_flags = all_passes;
        Render_Model(clouds, &opaque_flags, nullptr, 100.0, {}, {});
        if ((clouds->flags & 0x20200020u) != 0) {
            std::uint32_t const translucent_flags = 0x30300030;
            Render_Alpha_Model(clouds, &translucent_flags, nullptr, 100.0, {}, {});
        }
    }
    gl::program::unbind();
    gl::vao::unbind();
    stacks.pop();
    sun_light.factor = 1.f;
    auto const moon_up = environment.moon.elevation() > 0.f;
    // Computed once the sky is done, since an earlier change would tint the sky draws through
    // shadow_tone.
    shadow_colour = gfx::shadow_colour(environment.sun.elevation(), moon_up, settings.overcast);
    model_ubs.shadow_tone = opengl33::shadow_tone(shadow_colour.r);
    return true;
}

// Both bodies are four-vertex strips without vertex data: the shaders get colour, view-space
// position and size through model_ubs.param. The block must therefore be uploaded again before
// each draw. Blending is left as the caller set it.
void opengl33_renderer::Draw_Sun_And_Moon(scene_environment &environment) {
    auto const &settings = global_settings();
    auto const &modelview = gfx::global_transform_stacks().current().top();
    // Dims the moon in fog: an end distance of 500 gives 0.25, and 2000 or more leaves it at full
    // strength.
    auto const fog_fade = std::clamp(settings.fog_end / 2000.f, 0.f, 1.f);
    empty_vao->bind();
    shaders.sun->bind();
    Use_Texture_On_Unit(0, sun_texture);
    model_ubs.param[0] = gfx::sun_colour(environment.sun.elevation(), settings.overcast, settings.fog_end);
    model_ubs.param[1] = glm::vec4(glm::vec3(modelview * glm::vec4(environment.sun.direction(), 1.f)), 0.00463f);
    model_ubs.param[2] = {0.f, 1.f, 1.f, 0.f};
    Upload_Model_Block();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl::program::unbind();
    shaders.moon->bind();
    Use_Texture_On_Unit(0, moon_texture);
    // Near 1 when the moon stands close to the sun, as at new moon; the clamp ignores the half of
    // the sky away from the sun.
    auto const facing = std::max(glm::dot(environment.moon.direction(), environment.sun.direction()), 0.f);
    // With light_level 0.4 and facing 0 the alpha is 0.8 before the fog factor. At light_level 1
    // and facing 1 the sum is negative and the moon vanishes.
    auto const moon_alpha =
        std::max(1.f - static_cast<float>(settings.light_level) * 0.5f - facing * 0.65f, 0.f) * fog_fade;
    auto const cell = gfx::moon_atlas_cell(environment.moon.phase);
    model_ubs.param[0] = {1.f, 0.9490196f, 0.90588236f, moon_alpha};
    model_ubs.param[1] = glm::vec4(glm::vec3(modelview * glm::vec4(environment.moon.direction(), 1.f)), 0.00451f);
    model_ubs.param[2] = {cell.x, cell.y, 0.333f, 0.f};
    Upload_Model_Block();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl::vao::unbind();
}

// Tilts the precipitation by wind and vehicle attitude before drawing it. The stack is pushed
// after the dry-weather return, so the single pop at the end balances it.
void opengl33_renderer::Render_Precipitation() {
    auto &settings = global_settings();
    if (!(settings.overcast > 1.f)) {
        return;
    }
    auto &environment = global_environment();
    auto &stacks = gfx::global_transform_stacks();
    stacks.push();
    auto const wind = 0.5f * environment.wind.vector - glm::vec3(environment.precipitation.movement_offset);
    auto const strength = glm::length(wind);
    auto *vehicle = simulation::player_vehicle();
    // Still air would divide by zero in the rotation axis below, so no tilt is applied then.
    if (strength > 0.f) {
        float angle = strength * 5.f;
        // Inside a vehicle with physics its speed sets the slant instead of the wind: 100 km/h
        // gives 20 degrees, and the cap of 45 is reached at 225 km/h.
        if (!free_fly && vehicle != nullptr && vehicle->Physics) {
            angle = static_cast<float>(std::abs(vehicle->Physics->SpeedKmh) * 0.2);
        }
        angle = std::min(angle, 45.f);
        // The axis is horizontal and at right angles to the wind, so the fall leans along the wind
        // direction.
        stacks.rotate(angle, wind.z / strength, 0.0, -wind.x / strength);
    }
    if (!free_fly && vehicle != nullptr) {
        // The mean of both axles follows track cant without jumping when just one of them enters a
        // curve. The angles are in radians, hence the conversion.
        auto const tilt = 0.5 * (vehicle->AxleFront.Angles.x + vehicle->AxleRear.Angles.x);
        stacks.rotate(glm::degrees(tilt), vehicle->AxisFront.x, 0.0, vehicle->AxisFront.z);
    }
    // Rain gets a new random turn on each draw, which hides the repeating pattern. While paused
    // the turn is skipped and no random number is used up.
    if (settings.pause_flags == 0) {
        // a cosmetic draw: the simulation's engine stays in step with its peers
        auto const yaw = settings.weather == "rain:"
                             ? static_cast<double>(settings.cosmetic_random_engine()) / 4294967295.0 * 360.0
                             : 0.0;
        stacks.rotate(yaw, 0.0, 1.0, 0.0);
    }
    auto const &daylight = settings.daylight;
    auto const g = std::clamp(static_cast<float>(settings.light_level), 0.f, 1.f) * 0.5f;
    model_ubs.param[0] = (daylight.diffuse + daylight.ambient) * 0.5f * (1.f - g) + g * glm::vec4(1.f);
    model_ubs.param[1].x = environment.precipitation.scroll_offset;
    Upload_Model_Block();
    if (!precipitation) {
        precipitation = std::make_unique<precipitation_drawer>();
    }
    precipitation->prepare(*this, settings.overcast, settings.weather);
    precipitation->draw(*this);
    stacks.pop();
}
