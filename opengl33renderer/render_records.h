// The modern renderer's records: pass modes and configs, statistics, lights, head-light tuning and the GPU block copies.
#pragma once

#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "gfx/view_volume.h"

enum class rendermode : int { none = 0, color = 1, shadows = 2, reflections = 3, pickcontrols = 4, pickscenery = 5 };

struct pass_config {
    gfx::view_volume volume;
    glm::dvec3 camera{0.0};    // what every object is drawn relative to
    glm::mat4 projection{1.f}; // reversed depth
    glm::mat4 view{1.f};
    glm::dvec3 viewer{0.0}; // the main camera, for the shadow mode's distance tests
    rendermode draw_mode = rendermode::none;
    float draw_range = 0.f; // metres
};

// Counters the drawing routines raise; the last one is not shown.
struct draw_statistics {
    std::uint32_t vehicles = 0;
    std::uint32_t models = 0;
    std::uint32_t submodels = 0;
    std::uint32_t paths = 0;
    std::uint32_t traction = 0;
    std::uint32_t shapes = 0;
    std::uint32_t lines = 0;
    std::uint32_t particles = 0;
    std::uint32_t drawcalls = 0;
    std::uint32_t unshown = 0;
};

struct opengl_light {
    glm::vec4 ambient{0.f, 0.f, 0.f, 1.f};
    glm::vec4 diffuse{1.f, 1.f, 1.f, 1.f};
    glm::vec4 specular{1.f, 1.f, 1.f, 1.f};
    glm::vec3 position{0.f};
    glm::vec3 direction{0.f};
    bool enabled = true;
    int index = -1;
    float factor = 1.f;
};

struct headlight_config {
    float in_cutoff = 1.005f;
    float out_cutoff = 0.993f;
    float falloff_linear = 0.15f;
    float falloff_quadratic = 0.15f;
    float intensity = 1.f;
    float ambient = 0.f;
};

// The CPU copies of the three uniform blocks, in their std140 layout.
namespace gl_blocks {

constexpr int max_lights = 50;
constexpr int max_cascades = 3;
constexpr int max_params = 3;

struct scene_block {
    glm::mat4 projection{1.f};
    glm::mat4 inv_view{1.f};
    std::array<glm::mat4, max_cascades> lightview{};
    glm::vec3 cascade_end{0.f};
    float time = 0.f;
};

struct model_block {
    glm::mat4 modelview{1.f};
    std::array<glm::vec4, 3> modelviewnormal{}; // mat3 columns, w 0
    std::array<glm::vec4, max_params> param{};
    glm::mat4 future{1.f};
    float opacity = 0.f;
    float emission = 0.f;
    float fog_density = 0.f;
    float alpha_mult = 1.f;
    float shadow_tone = 0.f;
    float padding[3] = {};
};

struct light_element {
    glm::vec3 pos{0.f};
    std::uint32_t type = 0;
    glm::vec3 dir{0.f};
    float in_cutoff = 0.f;
    glm::vec3 color{0.f};
    float out_cutoff = 0.f;
    float linear = 0.f;
    float quadratic = 0.f;
    float intensity = 0.f;
    float ambient = 0.f;
    glm::mat4 headlight_projection{0.f};
    glm::vec4 headlight_weights{0.f};
};

struct light_block {
    glm::vec3 ambient{0.f};
    float padding_0 = 0.f;
    glm::vec3 fog_color{0.f};
    std::uint32_t lights_count = 0;
    std::array<light_element, max_lights> lights{};
};

static_assert(sizeof(scene_block) == 336);
static_assert(sizeof(model_block) == 256);
static_assert(sizeof(light_element) == 144);
static_assert(sizeof(light_block) == 7232);

} // namespace gl_blocks
