// The lighting values of one frame: which body lights the world, its colour, the sky's ambient light and the fog.
#include "simulation/world_lighting.h"

#include <algorithm>

#include "core/settings.h"

namespace {

// Turns one frame's sky readings into light, fog and friction settings. The sun or the moon is
// picked as the single source; its intensity, dimmed by cloud, gives the light level, and level,
// cloud and night depth give the weight that scales diffuse and specular light. Ambient light
// comes from the sky's average colour instead. The weather name and the alpha of diffuse and
// ambient are read from the settings and kept.
constexpr glm::vec3 moonlight_colour{1.0f, 0.9490196f, 0.7921569f};
// The moon takes over only once the sun is well below the horizon.
constexpr float moon_takes_over_below = -20.f;
constexpr float night_below = -12.f;

struct light_source {
    float elevation;
    glm::vec3 position;
    float factor;
    float intensity;
    glm::vec3 colour;
};

// Reddish near the horizon, white-yellow from 18 degrees up; the blue falls below 0 under 1.18 degrees.
glm::vec3 sunlight_colour(float elevation)
{
    // v falls from 1.25 at the horizon to 0.25 at 18 degrees. At the horizon 1 - v is -0.25, which
    // makes blue about -0.05.
    float const v = 1.25f - std::clamp(elevation, 0.f, 18.f) / 18.f;
    return {v * 0.9215686f + (1.f - v), v * 0.4705882f + (1.f - v) * 0.9490196f,
            (1.f - v) * 0.9058824f + v * 0.1411765f};
}

float largest_component(glm::vec3 const &colour) { return std::max({colour.r, colour.g, colour.b}); }

} // namespace

float night_depth(float sun_elevation) { return std::clamp(-sun_elevation, 0.f, 18.f) / 18.f; }

float update_world_lighting(world_lighting_input const &input, sim_settings &settings)
{
    float night = night_depth(input.sun_elevation);
    // By day the sun keeps a floor of 0.05, which fades out with the night depth.
    float const sunlight = input.sun_irradiance + (1.f - night) * 0.05f;
    float const moonlight = input.moon_irradiance * 0.65f;

    light_source source{input.sun_elevation, input.sun_direction, 1.f, sunlight, sunlight_colour(input.sun_elevation)};
    if (moonlight > sunlight && input.sun_elevation < moon_takes_over_below) {
        source = {input.moon_elevation, input.moon_direction, moonlight, moonlight, moonlight_colour};
        // With the sun this low night is 1 and would cancel the first term of w, so it is cleared
        // for the moon. The ambient darkness below works from the sun again and stays at its night
        // value.
        night = 0.f;
    }

    auto &light = settings.daylight;
    light.elevation = source.elevation;
    light.position = source.position;
    light.direction = -source.position;

    glm::vec3 const sky_ambient = input.sky_average * (8.f / 6.f);
    float const brightest = largest_component(sky_ambient);
    float const cover = std::min(input.overcast, 1.f);
    float const dimmed = source.intensity * (1.f - 0.65f * cover);
    float const level = std::min(1.25f, (dimmed + 0.05f + brightest) * 1.15f);
    // Cloud shifts the weight from level to the dimmed source. By day at full cover, intensity 1
    // and brightest 0.3 give dimmed 0.35, level 0.805 and w about 0.46.
    float const w = (1.f - night) * level * (1.f - 0.75f * cover) + 0.75f * cover * dimmed;

    glm::vec3 const diffuse = source.colour * w;
    light.diffuse = glm::vec4{diffuse, light.diffuse.a};
    light.specular = glm::vec4{diffuse * 0.85f, w};

    float const height_share = std::clamp(1.f - source.elevation / 90.f, 0.f, 1.f);
    float const darkness = 1.f - 0.75f * night_depth(input.sun_elevation);
    // A source at the horizon leaves the sky's own colour; one at 90 degrees gives a grey of its
    // brightest component.
    glm::vec3 const ambient = (sky_ambient * height_share + (1.f - height_share) * brightest) * darkness;
    light.ambient = glm::vec4{ambient, light.ambient.a};

    settings.light_level = level;
    settings.fog_colour = diffuse * input.sky_horizon * std::clamp(level, 0.f, 1.f);
    settings.weather_friction =
        settings.weather == "rain:" ? 0.85f : settings.weather == "snow:" ? 0.75f : 1.f;
    settings.period = input.sun_elevation > night_below ? "day:" : "night:";
    return source.factor;
}
