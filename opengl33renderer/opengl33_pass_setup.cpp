// Pass preparation: the pass camera, range, projection and view volume of every mode, the shadow fit and shadow sampling.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "application/view_camera.h"
#include "core/settings.h"
#include "gfx/vr_interface.h"
#include "gl/capabilities.h"
#include "gl/ubo.h"
#include "opengl33renderer/pass_math.h"
#include "resources/texture.h"
#include "simulation/state_controller.h"

namespace {

// Works out camera, view, projection, draw range and culling volume for each kind of pass.
// Prepare_Pass sets the common fields and then hands over to the method for the mode. Views hold
// rotation only, while the camera position stays in doubles, so geometry is placed relative to the
// camera and keeps its precision far from the world origin. Shadow passes are fitted around colour
// volumes that Prepare_Shadows builds through Prepare_Colour. Setup_Shadow_Sampling then joins the
// finished colour and cascade passes into the matrices for shadow lookup.
constexpr int gl_modelview = 0x1700;
constexpr int gl_projection = 0x1701;

// Replaces the translation column by that of the identity; the matrix is taken by value, so the
// caller's copy is unchanged.
glm::mat4 rotation_only(glm::mat4 matrix) {
    matrix[3] = {0.f, 0.f, 0.f, 1.f};
    return matrix;
}

glm::dmat4 camera_view(camera_state const &state) {
    view_camera camera;
    // Only the camera_state part of the temporary camera is assigned; its other members keep their
    // defaults.
    static_cast<camera_state &>(camera) = state;
    glm::dmat4 view(1.0);
    camera.write_view_matrix(view);
    return view;
}

// The back-end's corners come bottom-left, bottom-right, top-left, then the eye.
gfx::screen_definition screen_of(vr_interface::projection_record const &points) {
    return {points[0], points[1], points[2], points[3]};
}

} // namespace

// Each load goes to the stack that mode names, so mode is set before it. Model-view comes last and
// stays selected, so the transforms of the draws that follow land there.
void opengl33_renderer::Setup_Matrices() {
    auto &stacks = gfx::global_transform_stacks();
    stacks.mode = gfx::transform_stacks::projection;
    stacks.load(current_pass.projection);
    stacks.mode = gfx::transform_stacks::modelview;
    stacks.load(rotation_only(current_pass.view));
}

gfx::screen_definition opengl33_renderer::Colour_Screen(viewport_config &viewport) {
    auto const &settings = global_settings();
    gfx::screen_definition screen{viewport.screen[0], viewport.screen[1], viewport.screen[2], viewport.screen[3]};
    if (viewport.projection == projection_kind::main_window && viewport.main) {
        auto const w = 0.5f * static_cast<float>(settings.width);
        auto const h = 0.5f * static_cast<float>(settings.height);
        auto const t = std::tan(0.5f * (settings.fieldofview / settings.view_scale) * 0.0174533f);
        // The screen is a rectangle in pixels, set at the distance where its height fills the
        // field of view. For height 1080, a field of 45 degrees and scale 1, h is 540, t is 0.414
        // and the distance about 1304. A larger view_scale narrows the angle and so magnifies the
        // picture.
        screen = {{-w, -h, -h / t}, {w, -h, -h / t}, {-w, h, -h / t}, {0.f, 0.f, 0.f}};
    }
    if (vr && (viewport.projection == projection_kind::vr_left || viewport.projection == projection_kind::vr_right)) {
        screen = screen_of(vr->eye_projection(viewport.projection != projection_kind::vr_left));
    }
    if (!settings.headtrack.joy.empty()) {
        // With head tracking the eye point moves while the screen stays fixed, which gives an
        // off-axis view as through a window.
        screen.pe = settings.head_offset;
    }
    return screen;
}

void opengl33_renderer::Prepare_Colour(viewport_config &viewport, pass_config &config, float znear, float zfar,
                                       bool ignore_debug_camera) {
    auto &settings = global_settings();
    auto const screen = Colour_Screen(viewport);
    auto camera = settings.camera;
    if (vr && (viewport.projection == projection_kind::vr_left || viewport.projection == projection_kind::vr_right)) {
        // In an eye viewport tilt comes from the headset's own rotation; only the heading of the
        // camera is kept, so the horizon stays level.
        camera.pitch = 0.0;
        camera.roll = 0.0;
    }
    if (debug_camera_active && !ignore_debug_camera) {
        camera = settings.debug_camera;
    }
    config.camera = camera.position;
    glm::dmat4 view = camera_view(camera);
    bool const head_tracking = !settings.headtrack.joy.empty();
    // With head tracking outside VR the offset is already in the screen's eye point, and adding it
    // here would count it twice. In the other cases the offset, given in camera axes, is turned to
    // world axes by the transposed view rotation before it moves the camera.
    if (!(head_tracking && !vr)) {
        auto const rotation = glm::transpose(glm::dmat3(view));
        config.camera += rotation * glm::dvec3(settings.head_offset);
        view = glm::dmat4(glm::inverse(glm::dmat3(settings.head_rotation))) * view;
    }
    config.view = rotation_only(glm::mat4(view));
    // Nothing beyond twice the visibility is drawn, but the range never drops below 2000. With a
    // range of 5000, visibility 1500 gives 3000 and visibility 500 gives 2000.
    config.draw_range = std::max(std::min(2.f * visibility_distance, config.draw_range), 2000.f);
    // Values above 1 are distances and smaller ones are fractions: zfar 0.5 of a range of 3000 is
    // 1500. A znear up to 1 is in turn a fraction of that far plane, and 0 picks a small default
    // that grows with view_scale.
    auto const far_plane = zfar > 1.f ? zfar : config.draw_range * zfar;
    auto const near_plane = znear > 1.f ? znear : znear > 0.f ? znear * far_plane : 0.1f * settings.view_scale;
    auto const projection = gfx::off_axis_projection(screen, near_plane, far_plane);
    config.projection = projection.drawing;
    config.volume.build(projection.culling, config.view);
}

// Fits one shadow cascade: collects the corners of the visible volumes, centres the light's view
// on them, bounds them in light axes, and aligns the result to the texels of the map.
void opengl33_renderer::Prepare_Shadows(pass_config &config, float znear, float zfar) {
    auto const &settings = global_settings();
    auto const far_plane =
        zfar > 1.f ? zfar : zfar * settings.shadow_range * std::max(0.5f * settings.view_scale, zfar);
    std::vector<glm::dvec3> points;
    glm::dvec3 camera_sum{0.0};
    int count = 0;
    for (auto &viewport : viewports) {
        // the main viewport always fits, so a frame without any flag still has one
        if (!viewport->shadow_fit && !viewport->main) {
            continue;
        }
        // A main viewport without the flag is taken only while nothing has been counted yet.
        if (!viewport->shadow_fit && count > 0) {
            continue;
        }
        pass_config colour;
        colour.draw_range = opengl33::mode_draw_range(rendermode::color, settings.draw_range_factor,
                                                      settings.basedrawrange, viewport->draw_range, settings.shadow_range);
        // A temporary colour pass that ends at this cascade's far plane. The debug camera is
        // ignored, so the shadows stay fitted to the normal view while the debug camera flies
        // elsewhere.
        Prepare_Colour(*viewport, colour, znear, far_plane, true);
        for (auto const &corner : colour.volume.corners) {
            // The corners are homogeneous, so each is divided by w. They are relative to their
            // camera, whose position is summed apart and averaged below.
            points.emplace_back(glm::dvec3(corner) / static_cast<double>(corner.w));
        }
        camera_sum += colour.camera;
        ++count;
    }
    glm::dvec3 low(std::numeric_limits<double>::max());
    glm::dvec3 high(std::numeric_limits<double>::lowest());
    for (auto const &point : points) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    auto const average = count > 0 ? camera_sum / static_cast<double>(count) : settings.camera.position;
    auto const centre = points.empty() ? glm::dvec3(0.0) : 0.5 * (low + high);
    auto const direction = glm::dvec3(gfx::shadow_light_direction(sun_direction, settings.gfx_shadow_angle_min));
    auto const eye = average + centre;
    // Looks from the origin, so the matrix is a pure rotation; the position is kept apart in eye.
    auto const light_view = glm::lookAt(glm::dvec3(0.0), direction, gfx::light_view_up(direction));
    config.camera = eye;
    config.view = glm::mat4(light_view);
    glm::vec3 box_low(std::numeric_limits<float>::max());
    glm::vec3 box_high(std::numeric_limits<float>::lowest());
    for (auto const &point : points) {
        auto const light_point = glm::vec3(glm::dmat3(light_view) * (point - centre));
        box_low = glm::min(box_low, light_point);
        box_high = glm::max(box_high, light_point);
    }
    // Without points the bounds still hold their inverted start values, so a small box is put in
    // their place.
    if (points.empty()) {
        box_low = glm::vec3(-1.f);
        box_high = glm::vec3(1.f);
    }
    // The snapping step is the depth of the cascade, but at most 50: a far plane of 25 gives 25,
    // while 25 to 200 gives 50.
    auto const quantum = std::min(far_plane - (znear > 1.f ? znear : 0.f), 50.f);
    gfx::snap_bounds(box_low, box_high, quantum);
    // Depth is widened by 500 at both ends, so that objects outside the visible box can still cast
    // shadows into it.
    auto const culling =
        glm::ortho(box_low.x, box_high.x, box_low.y, box_high.y, box_low.z - 500.f, box_high.z + 500.f);
    auto drawing = opengl33::depth_remap(gl::capabilities().clip_control) * culling;
    // the world origin as the light view sees it, in doubles: the eye is far from it
    auto const origin = glm::dmat4(drawing) * glm::dvec4(glm::dmat3(light_view) * -eye, 1.0);
    // Shifts the projection to line up with the texel grid at the world origin. Without this,
    // shadow edges would crawl as the camera moves. It needs the capped shadow_map_size from
    // Check_Gl_Support.
    auto const offset = gfx::texel_snap_offset(origin, shadow_map_size);
    drawing = glm::translate(glm::mat4(1.f), glm::vec3(offset, 0.f)) * drawing;
    config.projection = drawing;
    config.volume.build(culling, config.view);
}

void opengl33_renderer::Prepare_Reflections(pass_config &config) {
    auto const &settings = global_settings();
    auto const &camera = debug_camera_active ? settings.debug_camera : settings.camera;
    config.camera = camera.position;
    auto const face = gfx::cube_face(environment_face);
    config.view = glm::mat4(glm::lookAt(glm::dvec3(0.0), face.direction, face.up));
    // The half width equals the distance of 0.5, so each face covers 90 degrees and the faces of
    // the cube meet without gaps.
    gfx::screen_definition const screen{{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {}};
    auto const projection = gfx::off_axis_projection(screen, 0.1f * settings.view_scale,
                                                     settings.draw_range_factor * config.draw_range);
    config.projection = projection.drawing;
    config.volume.build(projection.culling, config.view);
}

// Picking uses the normal camera even while the debug camera is active. In VR the pointer takes
// the place of the head: its offset is turned to world axes and its rotation is applied on top of
// the camera's.
void opengl33_renderer::Prepare_Pick(viewport_config &viewport, pass_config &config) {
    auto const &settings = global_settings();
    config.camera = settings.camera.position;
    glm::dmat4 view = camera_view(settings.camera);
    auto screen = Colour_Screen(viewport);
    float near_plane = 0.1f * settings.view_scale;
    float far_plane = settings.draw_range_factor * config.draw_range;
    if (vr) {
        auto const head = glm::dmat4(vr->pointer_transform());
        config.camera += glm::transpose(glm::dmat3(view)) * glm::dvec3(head[3]);
        view = glm::dmat4(glm::inverse(glm::dmat3(head))) * view;
        // a 3 degree cone
        auto const depth = static_cast<float>(-500.0 / std::tan(glm::radians(1.5)));
        screen = {{-500.f, -500.f, depth}, {500.f, -500.f, depth}, {-500.f, 500.f, depth}, {}};
        near_plane = 0.01f;
        far_plane = 10.f;
    }
    config.view = rotation_only(glm::mat4(view));
    auto const projection = gfx::off_axis_projection(screen, near_plane, far_plane);
    config.projection = projection.drawing;
    config.volume.build(projection.culling, config.view);
}

void opengl33_renderer::Prepare_Pass(viewport_config &viewport, pass_config &config, rendermode mode, float znear,
                                     float zfar, bool ignore_debug_camera) {
    config.draw_mode = mode;
    // Before the simulation is ready there is no camera to prepare from, so only the mode is set
    // and the other fields keep their values.
    if (!simulation::is_ready) {
        return;
    }
    auto const &settings = global_settings();
    // Set before the mode's own method runs, because those methods read the range and
    // Prepare_Colour narrows it further.
    config.draw_range = opengl33::mode_draw_range(mode, settings.draw_range_factor, settings.basedrawrange,
                                                  viewport.draw_range, settings.shadow_range);
    config.view = glm::mat4(1.f);
    // Remembers the normal camera, since in a shadow pass config.camera becomes the centre of the
    // light box.
    config.viewer = settings.camera.position;
    switch (mode) {
    case rendermode::color:
        Prepare_Colour(viewport, config, znear, zfar, ignore_debug_camera);
        break;
    case rendermode::shadows:
        Prepare_Shadows(config, znear, zfar);
        break;
    case rendermode::reflections:
        Prepare_Reflections(config);
        break;
    case rendermode::pickcontrols:
    case rendermode::pickscenery:
        Prepare_Pick(viewport, config);
        break;
    default:
        break;
    }
}

// Runs once the colour pass and the cascades are prepared, as it reads the cameras and matrices of
// both.
void opengl33_renderer::Setup_Shadow_Sampling() {
    if (!global_settings().gfx_shadowmap_enabled || !targets.shadow_tex) {
        return;
    }
    targets.shadow_tex->bind_to_unit(8);
    opengl_texture::select_unit(0);
    auto const bias = opengl33::shadow_bias(gl::capabilities().clip_control);
    auto const inverse_rotation = glm::transpose(glm::mat3(colour_pass.view));
    for (std::size_t cascade = 0; cascade < cascade_passes.size(); ++cascade) {
        auto const &pass = cascade_passes[cascade];
        // The two cameras are subtracted in doubles, so only their small difference is narrowed to
        // float.
        auto const shift = glm::translate(glm::mat4(1.f), glm::vec3(colour_pass.camera - pass.camera));
        // From right to left: view space back to world axes, over to the cascade's camera, into
        // the light's view, through its projection, then biased for lookup.
        scene_ubs.lightview[cascade] =
            bias * pass.projection * rotation_only(pass.view) * shift * glm::mat4(inverse_rotation);
    }
    scene_ubo->upload_range(&scene_ubs, 0, sizeof(scene_ubs));
}

// Returns a squared distance, so it must be compared with squared ranges. At 200 units with
// view_scale 2 and factor 1 it gives 100 * 100 = 10000; a factor of 2 halves that, so objects
// count as nearer.
double opengl33_renderer::Node_Distance(glm::dvec3 const &position) const {
    auto const &settings = global_settings();
    // Shadow passes measure from the viewer, not the light box, so that an object's detail and
    // range match what the colour pass shows.
    auto const origin = current_pass.draw_mode == rendermode::shadows ? current_pass.viewer : current_pass.camera;
    auto const difference = (position - origin) / static_cast<double>(settings.view_scale);
    return glm::dot(difference, difference) / static_cast<double>(settings.draw_range_factor);
}
