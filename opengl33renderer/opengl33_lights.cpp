// Light selection: the sun and the nearest, strongest head-lights in the light block, the frame's fog, and the light level.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "core/settings.h"
#include "gl/capabilities.h"
#include "gl/debug_marker.h"
#include "gl/ubo.h"
#include "opengl33renderer/pass_math.h"
#include "resources/texture.h"
#include "simulation/scene_environment.h"
#include "vehicle/dynamic_object.h"

namespace {

// Fills the light block for a frame: entry 0 is the sun and the following entries are the chosen
// head-lights. Update_Lights sorts the head-lights for the current camera, converts the chosen
// ones to view space, adds a projector matrix for those with an owner, and uploads the light block
// together with the fog density in the model block. It reads current_pass and colour_pass, so both
// must be prepared before the call. Set_Light_Level changes only the sun factor and the ambient
// term derived from it between those updates.
constexpr int light_spot_headlights = 3;
constexpr int light_directional = 2;
// In radians, equal to 2.5 degrees, so the whole projector cone is 5 degrees wide.
constexpr float headlight_half_angle = 0.0436332f;

// The projector of a head-light pattern: its view from behind the lamps, with the pass's depth convention.
glm::mat4 headlight_projection(simulation::headlight_entry const &entry, glm::dvec3 const &colour_camera,
                               glm::mat3 const &inverse_rotation, bool clip_control) {
    auto const &vehicle = *entry.owner;
    double width = 0.0;
    double length = 0.0;
    if (vehicle.Physics) {
        width = std::max(vehicle.Physics->W, vehicle.Physics->H);
        length = vehicle.Physics->L;
    }
    auto const axis = vehicle.AxisLeft;
    // The projector stands 75 units behind the lamps and half the vehicle's larger cross dimension
    // along AxisLeft. From that far back a narrow cone is already wide enough at the lamps to
    // cover the pattern.
    auto const origin = entry.position - 75.0 * glm::dvec3(entry.direction) + axis * 0.5 * width;
    auto const target = origin - axis + 1000.0 * glm::dvec3(entry.direction);
    // Only the rotation of the look-at matrix is kept. The move to the projector is done by the
    // shift below, whose difference is taken in doubles and narrowed to float only once it is
    // small.
    auto const view = glm::mat4(glm::mat3(glm::lookAt(origin, target, glm::dvec3(0.0, 1.0, 0.0))));
    auto const shift = glm::translate(glm::mat4(1.f), glm::vec3(colour_camera - origin));
    // Places the near plane just short of half a vehicle length ahead of entry.position. A length
    // of 20 gives 10 + 75 - 0.25 = 84.75 from the projector; without Physics it is 74.75.
    auto const near_plane = static_cast<float>(0.5 * length + 75.0 - 0.25);
    constexpr float far_plane = 1000.f;
    auto const cotangent = 1.f / std::tan(headlight_half_angle);
    glm::mat4 projection(0.f);
    projection[0][0] = cotangent;
    projection[1][1] = cotangent;
    if (clip_control) {
        // Reversed depth with no far limit: clip z is the near distance and w is the distance
        // ahead, so depth is 1 at the near plane and falls towards 0 far away.
        projection[2] = {0.f, 0.f, 0.f, -1.f};
        projection[3] = {0.f, 0.f, near_plane, 0.f};
    } else {
        projection[2] = {0.f, 0.f, -(far_plane + near_plane) / (far_plane - near_plane), -1.f};
        projection[3] = {0.f, 0.f, -2.f * far_plane * near_plane / (far_plane - near_plane), 0.f};
        projection = opengl33::depth_remap(false) * projection;
    }
    // Read from right to left: a view-space position is turned back to world axes, moved from the
    // colour camera to the projector, rotated into its view, projected, and biased for lookup.
    return opengl33::shadow_bias(clip_control) * projection * view * shift * glm::mat4(inverse_rotation);
}

} // namespace

void opengl33_renderer::Update_Lights(simulation::headlight_list &lights) {
    gl::debug_marker("Update_Lights");
    auto const &settings = global_settings();
    if (headlight_texture >= 0) {
        Use_Texture_On_Unit(10, headlight_texture);
        // Unit 0 is made active again so that later binds on the active unit do not replace the
        // head-light texture on unit 10.
        opengl_texture::select_unit(0);
    }
    auto const camera = current_pass.camera;
    // the global list keeps its order for its other readers
    sorted_headlights.clear();
    for (auto const &entry : lights.entries) {
        // These are pointers into lights.entries, so the list must not change while the sorted
        // copy is in use. It is rebuilt at each call.
        sorted_headlights.push_back(&entry);
    }
    std::sort(sorted_headlights.begin(), sorted_headlights.end(), [&camera](auto const *a, auto const *b) {
        return opengl33::headlight_before(a->position, a->intensity, b->position, b->intensity, camera);
    });
    auto const rotation = glm::mat3(current_pass.view);
    auto const inverse_rotation = glm::transpose(rotation);
    bool const clip_control = gl::capabilities().clip_control;
    // One entry of the block is set aside for the sun.
    auto const slot_limit = std::min<std::size_t>(dynamic_lights.size(), gl_blocks::max_lights - 1);
    std::size_t written = 0;
    std::size_t slot = 0;
    for (auto const *entry : sorted_headlights) {
        // An unlit entry ends the loop instead of being skipped, so headlight_before has to place
        // unlit entries last. A lamp that is too far away is only skipped below and uses up no
        // slot.
        if (slot >= slot_limit || entry->intensity == 0.f) {
            break;
        }
        auto const rel = glm::vec3(entry->position - camera);
        if (glm::length(rel) > 1000.f) {
            continue;
        }
        auto &light = dynamic_lights[slot];
        light.position = rel;
        light.direction = entry->direction;
        auto level_factor = static_cast<float>(settings.light_level);
        if (entry->owner != nullptr && entry->owner->AmbientFactor > 0.f) {
            level_factor *= entry->owner->AmbientFactor;
        }
        // The surrounding light is subtracted, so lamps fade out by day, and the clamp keeps them
        // from taking light away. A colour of 1 at intensity 0.5 and level 0.3 gives diffuse 0.7
        // and ambient 0.2.
        light.diffuse = glm::vec4(glm::max(entry->colour - level_factor, 0.f), 1.f);
        light.ambient = glm::vec4(glm::max(entry->intensity * entry->colour - level_factor, 0.f), 1.f);
        // Two lamps give a factor of 1 and a single lamp 0.5; dimming halves either.
        light.factor = static_cast<float>(entry->lamp_count) * 0.5f;
        if (entry->owner != nullptr && entry->owner->HeadlightsDimmed) {
            light.factor *= 0.5f;
        }
        auto &element = light_ubs.lights[written + 1];
        element.pos = rotation * rel;
        element.type = light_spot_headlights;
        element.dir = rotation * entry->direction;
        element.in_cutoff = headlights.in_cutoff;
        element.out_cutoff = headlights.out_cutoff;
        element.color = light.factor * glm::vec3(light.diffuse);
        element.linear = headlights.falloff_linear / 10.f;
        element.quadratic = headlights.falloff_quadratic / 100.f;
        element.intensity = headlights.intensity;
        element.ambient = headlights.ambient;
        element.headlight_weights = {entry->lamp_weights[0], entry->lamp_weights[1], entry->lamp_weights[2], 0.f};
        element.headlight_projection = entry->owner != nullptr
                                           ? headlight_projection(*entry, colour_pass.camera, inverse_rotation, clip_control)
                                           : glm::mat4(0.f);
        ++written;
        ++slot;
    }
    // The count includes the sun, so three head-lights give 4. Entries past the count keep their
    // old content.
    light_ubs.lights_count = static_cast<std::uint32_t>(1 + written);
    auto &sun = light_ubs.lights[0];
    light_ubs.ambient = glm::vec3(sun_light.ambient) * sun_light.factor;
    sun.type = light_directional;
    sun.dir = rotation * sun_direction;
    sun.color = sun_light.factor * glm::vec3(sun_light.diffuse) * global_environment().light_source_factor;
    sun.intensity = 1.f;
    // The sun's ambient share goes into the ambient term of the whole block, so its own entry adds
    // none.
    sun.ambient = 0.f;
    light_ubs.fog_color = settings.fog_colour;
    // visibility_distance is both input and output: each call starts from the previous result.
    // Prepare_Colour also reads it to limit the draw range.
    auto const fog = opengl33::frame_fog(settings.fog_end, settings.overcast, visibility_distance);
    visibility_distance = fog.visibility;
    // Stored in the shared CPU copy, so each later upload of the model block carries the fog
    // density along.
    model_ubs.fog_density = fog.density;
    model_ubo->upload_range(&model_ubs, 0, sizeof(model_ubs));
    light_ubo->upload_range(&light_ubs, 0, sizeof(light_ubs));
}

// Takes effect at once on the ambient term and re-sends the block. The sun's colour entry picks up
// the new factor at the next Update_Lights.
void opengl33_renderer::Set_Light_Level(float level) {
    sun_light.factor = level;
    light_ubs.ambient = glm::vec3(sun_light.ambient) * level;
    light_ubo->upload_range(&light_ubs, 0, sizeof(light_ubs));
}
