// The frame: Render_Frame, the pass dispatcher of the six render modes, the pass set-up and the shadow-map planes.
#include "gfx/legacy/opengl_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "application/application.h"
#include "application/view_camera.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/pass_math.h"
#include "gfx/pick_pixels.h"
#include "gfx/transform_stacks.h"
#include "resources/texture.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_gl::zoom;

// Runs one frame from the timers to the GUI, and sets up and draws its passes. Render_Frame starts
// the colour pass, which first renders the shadow maps and, when due, the reflection cube as
// nested passes, then draws the sky, cab, world, smoke and precipitation. Nested passes reuse
// current_pass, so the colour set-up is computed again after them. Setup_Pass turns camera and
// settings into a draw range, matrices and a culling volume, all relative to the pass's camera.
// Each shadow pass stores its set-up, from which the matrices for Setup_Shadow_Map are built.
constexpr int reflection_size = 256;
constexpr double reflection_jump = 1000.0; // metres
glm::vec4 const white{1.f};

// Only the rotation is kept. The translation column is reset because positions reach the matrices
// relative to the camera, which keeps large world coordinates out of float arithmetic.
glm::mat4 camera_rotation(camera_state const &state) {
    view_camera camera;
    static_cast<camera_state &>(camera) = state;
    glm::dmat4 view(1.0);
    camera.write_view_matrix(view);
    view[3] = {0.0, 0.0, 0.0, 1.0};
    return glm::mat4(view);
}

// Clip space to texture space on all three axes.
glm::mat4 texture_bias() {
    // Halves and shifts each axis: -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
    glm::mat4 bias(0.5f);
    bias[3] = {0.5f, 0.5f, 0.5f, 1.f};
    return bias;
}

glm::mat4 shadow_texture_matrix(opengl_renderer::renderpass_config const &shadow,
                                opengl_renderer::renderpass_config const &colour) {
    // Applied from right to left: a position relative to the colour camera is shifted to the
    // shadow camera, then goes through the light's view and projection into texture space. The two
    // cameras are subtracted before the narrowing to float, so only their small difference is
    // rounded.
    return texture_bias() * shadow.projection * shadow.modelview *
           glm::translate(glm::mat4(1.f), glm::vec3(colour.camera - shadow.camera));
}

bool cab_follows() { return !free_fly && simulation::player_cab != nullptr; }

// Cab shadows fit around the cab: its vehicle's length without a set range.
float cab_shadow_range(int setting) {
    if (setting <= 0) {
        auto const *vehicle = simulation::player_vehicle();
        return vehicle != nullptr && vehicle->Physics ? static_cast<float>(vehicle->Physics->L) : 0.f;
    }
    // A set range is held within 5 to 100: 3 becomes 5 and 250 becomes 100.
    if (setting < 5) {
        return 5.f;
    }
    return static_cast<float>(std::min(setting, 100));
}

} // namespace

bool opengl_renderer::Render_Frame() {
    auto &settings = global_settings();
    auto &table = stopwatch_table();
    auto const now = interval_timer::now();
    float frame_ms = 0.f;
    // The total is stopped and restarted at the same instant, so it measures from one Render_Frame
    // to the next, including the work done between them.
    table[stopwatch::gfx_total].finish_at(now, frame_ms);
    table[stopwatch::gfx_total].start = now;
    table[stopwatch::gfx_color].start = now;
    if (simulation::is_ready) {
        auto const &daylight = settings.daylight;
        sun.ambient = daylight.ambient;
        sun.diffuse = daylight.diffuse;
        sun.specular = daylight.specular;
        // Setup_Pass derives the light of both shadow passes from this stored direction, so it has
        // to be updated before any pass is set up.
        sun_direction = gfx::quantised_sun_direction(daylight.direction, sun_direction);
        sun.position = daylight.position;
        sun.direction = sun_direction;
    }
    current_pass.counters = {};
    current_pass.draw_mode = none;
    banks->primitive_count = 0;
    drawn_vehicles.clear();
    Render_Pass(color);
    float colour_ms = 0.f;
    table[stopwatch::gfx_color].finish(colour_ms);
    Setup_Units(true, false, false);
    auto &gui = table[stopwatch::gfx_gui];
    gui.start = interval_timer::now();
    // the GUI's OpenGL 2 back-end draws from client memory
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(diffuse_unit));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    global_application().draw_mode_gui();
    glPopClientAttrib();
    float gui_ms = 0.f;
    gui.finish(gui_ms);
    if (settings.usevbo) {
        legacy_gl::forget_bound_buffer();
    }
    // The GUI draws with colours of its own; with the old cache entry, set_colour() could skip a
    // colour that GL no longer holds.
    legacy_gl::forget_colour();
    ++frame_stamp;
    return true;
}

void opengl_renderer::Render_Pass(rendermode mode) {
    // Set up before the dispatch, so each pass method finds its own range, matrices and volume in
    // current_pass.
    Setup_Pass(current_pass, mode);
    switch (mode) {
    case color:
        Render_Colour_Pass();
        break;
    case shadows:
        Render_Shadow_Pass(false);
        break;
    case cabshadows:
        Render_Shadow_Pass(true);
        break;
    case reflections:
        Render_Reflection_Face();
        break;
    case pickcontrols:
    case pickscenery:
        Render_Pick_Pass(mode);
        break;
    default:
        break;
    }
}

void opengl_renderer::Render_Colour_Pass() {
    auto const &settings = global_settings();
    // Copied before the nested passes overwrite current_pass, and before the early return, so
    // colour_pass is renewed in every frame. Its counters follow at the end of the pass.
    colour_pass = current_pass;
    if (!simulation::is_ready || settings.gfx_skiprendering) {
        glViewport(0, 0, settings.framebuffer_width, settings.framebuffer_height);
        glClearColor(0.2f, 0.4f, 0.33333334f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    glPolygonMode(GL_FRONT_AND_BACK, settings.wireframe ? GL_LINE : GL_FILL);
    // the editor moves nodes by the point under the pointer, read during the region pass
    pointer_requested = settings.editor_active;
    // Shadows come first because the reflection faces are drawn with the shadow map and
    // shadow_matrix made here.
    Render_Colour_Shadows();
    Render_Colour_Reflections();
    glViewport(0, 0, settings.framebuffer_width, settings.framebuffer_height);
    auto const clear = settings.fog_colour * (8.f / 6.f);
    glClearColor(clear.r, clear.g, clear.b, 0.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Setup_Matrices();
    Setup_Drawing(true);
    Setup_Units(true, false, false);
    // Drops what the nested passes counted, so that the colour figures cover only the drawing
    // below.
    current_pass.counters = {};
    Render_Environment(global_environment());
    Setup_Drawing(false);
    Setup_Units(true, true, true);
    auto *vehicle = simulation::player_vehicle();
    // Up to an overcast of 1 the cab is drawn here, ahead of the world. Above 1 it is left to
    // Render_Cab_After_World, which draws it after the precipitation.
    if (!free_fly && settings.overcast <= 1.f) {
        Setup_Shadow_Map(cab_shadow_target.texture, cab_shadow_matrix);
        Set_Cab_Environment_Colour(vehicle);
        Render_Cab(vehicle, vehicle != nullptr ? vehicle->CabLightLevel : 0.f, false);
        // Null puts back the plain shadow colour, so the cab's light does not tint the world.
        Set_Cab_Environment_Colour(nullptr);
    }
    Switch_Units(true, true, true);
    // The cab had its own map and matrix; the world needs the large map again before the region is
    // drawn.
    Setup_Shadow_Map(shadow_target.texture, shadow_matrix);
    if (simulation::region != nullptr) {
        Render_Region(*simulation::region);
    }
    Setup_Drawing(true);
    std::sort(cells.begin(), cells.end(), [](auto const &a, auto const &b) { return a.first < b.first; });
    Render_Alpha_Cells();
    Diffuse_Unit_Only();
    Use_Material(0, nullptr, nullptr);
    glDisable(GL_LIGHTING);
    // Smoke is still tested against the depth buffer but does not write to it, so billboards do
    // not cut holes into each other or into what is drawn later.
    glDepthMask(GL_FALSE);
    Use_Texture_On_Unit(diffuse_unit, smoke_texture);
    opengl_texture::select_unit(diffuse_unit);
    current_pass.counters.particles = static_cast<std::uint32_t>(Draw_Smoke(diffuse_unit));
    if (settings.usevbo) {
        legacy_gl::forget_bound_buffer();
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
    Render_Precipitation();
    if (!free_fly) {
        Render_Cab_After_World();
    }
    if (reflection_target.texture != 0 && reflection_unit >= 0) {
        opengl_texture::select_unit(reflection_unit);
        auto &stacks = gfx::global_transform_stacks();
        stacks.mode = gfx::transform_stacks::texture;
        // Resets the reflection unit's texture matrix to identity, then returns stack, GL matrix
        // mode and active unit to their usual state.
        stacks.load(glm::mat4(1.f));
        stacks.mode = gfx::transform_stacks::modelview;
        glMatrixMode(GL_MODELVIEW);
        opengl_texture::select_unit(diffuse_unit);
    }
    colour_pass.counters = current_pass.counters;
    // Ends wireframe mode here, so the GUI drawn after the pass is filled.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void opengl_renderer::Render_Colour_Shadows() {
    auto const &settings = global_settings();
    // A white shadow colour counts as no shadow at all. Setup_Shadow_Map tests the same
    // conditions, so a map skipped here is not used there.
    if (!settings.shadows || settings.wireframe || shadow_colour == white) {
        return;
    }
    auto &timer = stopwatch_table()[stopwatch::gfx_shadows];
    timer.start = interval_timer::now();
    if (cab_follows()) {
        Render_Pass(cabshadows);
    }
    Render_Pass(shadows);
    float shadows_ms = 0.f;
    timer.finish(shadows_ms);
    // The shadow passes left their own set-up in current_pass. The colour set-up must be back
    // before the matrices below, which need the colour camera's position.
    Setup_Pass(current_pass, color);
    shadow_matrix = shadow_texture_matrix(shadow_pass, current_pass);
    if (cab_follows()) {
        cab_shadow_matrix = shadow_texture_matrix(cab_shadow_pass, current_pass);
    }
}

void opengl_renderer::Render_Colour_Reflections() {
    if (reflection_target.texture == 0 || reflection_target.framebuffer == 0) {
        return;
    }
    current_pass.counters = {};
    auto const interval = global_settings().reflection_interval;
    auto const now = clock ? clock() : timer_real_total();
    // With an interval of 300, a map drawn at time 1000 is due again at 1300, or sooner once the
    // camera is 1000 m from where it was drawn. An interval that is 0, negative or not finite
    // turns off both rules and leaves only the explicit request.
    auto const moved = glm::length(current_pass.camera - reflection_position) >= reflection_jump;
    // a map never drawn is drawn at the first ready frame, whatever the interval
    bool const due = reflection_needs_update ||
                     (std::isfinite(interval) && interval > 0.0 && (now - reflection_time >= interval || moved));
    if (!due) {
        return;
    }
    reflection_needs_update = false;
    reflection_time = now;
    reflection_position = current_pass.camera;
    Bind_Framebuffer(reflection_target.framebuffer);
    glViewport(0, 0, reflection_size, reflection_size);
    // The loop counts in the member because Setup_Pass reads cube_face to aim the camera at the
    // face being drawn.
    for (cube_face = 0; cube_face < 6; ++cube_face) {
        Attach_Cube_Face(cube_face);
        Render_Pass(reflections);
    }
    cube_face = 0;
    Bind_Framebuffer(0);
    // Returns current_pass from the last cube face to the colour view before the caller goes on.
    Setup_Pass(current_pass, color);
}

// The reflection unit's constant colour: the shadow colour, brightened by the cab's interior light.
void opengl_renderer::Set_Cab_Environment_Colour(TDynamicObject const *vehicle) {
    if (reflection_unit < 0) {
        return;
    }
    auto colour = shadow_colour;
    if (vehicle != nullptr && vehicle->CabLightLevel > 0.f) {
        auto const level = vehicle->CabLightLevel;
        // A shadow colour of 0.5 under white light at level 0.4 gives 0.9, and sums beyond 1 are
        // cut to 1. Raising alpha by 1 before the cut makes any alpha from 0 up come out as 1.
        colour = glm::min(glm::vec4(glm::vec3(shadow_colour) + level * vehicle->CabLightColor, shadow_colour.a + 1.f),
                          glm::vec4(1.f));
    }
    opengl_texture::select_unit(reflection_unit);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &colour[0]);
    opengl_texture::select_unit(diffuse_unit);
}

void opengl_renderer::Render_Cab_After_World() {
    auto const &settings = global_settings();
    auto *vehicle = simulation::player_vehicle();
    auto const level = vehicle != nullptr ? vehicle->CabLightLevel : 0.f;
    // The region was drawn with the large shadow map, so the cab's own map and matrix are set
    // again.
    Setup_Shadow_Map(cab_shadow_target.texture, cab_shadow_matrix);
    Set_Cab_Environment_Colour(vehicle);
    if (settings.overcast > 1.f) {
        // the rain layer is drawn over the cab: the cab goes over it again
        Setup_Drawing(false);
        Render_Cab(vehicle, level, false);
        Render_Player_Consist(false);
        Setup_Drawing(true);
    }
    Render_Cab(vehicle, level, true);
    Set_Cab_Environment_Colour(nullptr);
    if (vehicle != nullptr) {
        Render_Alpha_Vehicle(vehicle);
    }
}

void opengl_renderer::Render_Shadow_Pass(bool cab) {
    if (!simulation::is_ready || (cab && !cab_follows())) {
        return;
    }
    auto &target = cab ? cab_shadow_target : shadow_target;
    if (target.framebuffer == 0) {
        return;
    }
    // The cab map has half the side length, so 2048 texels for the world mean 1024 for the cab.
    auto const size = cab ? shadow_map_size / 2 : shadow_map_size;
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, so that lit surfaces do not shadow
    // themselves through rounding.
    glPolygonOffset(1.f, 1.f);
    Bind_Framebuffer(target.framebuffer);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Set after the clear, because the scissor would limit the clear as well. The outermost texel
    // on every side therefore keeps the cleared depth, and a lookup clamped to the edge meets no
    // caster.
    glScissor(1, 1, size - 2, size - 2);
    glEnable(GL_SCISSOR_TEST);
    Setup_Matrices();
    Setup_Drawing(false);
    Setup_Units(false, false, false);
    if (cab) {
        // With culling off, surfaces cast a shadow whichever side they turn to the light. It is
        // switched on again before the method ends.
        glDisable(GL_CULL_FACE);
        if (global_settings().gfx_shadows_cab_range > 0 && simulation::region != nullptr) {
            Render_Region(*simulation::region);
        }
        auto *vehicle = simulation::player_vehicle();
        Render_Cab(vehicle, 0.f, false);
        Render_Cab(vehicle, 0.f, true);
        // Render_Colour_Shadows builds the texture matrix from this copy once current_pass
        // describes the colour view again.
        cab_shadow_pass = current_pass;
        glEnable(GL_CULL_FACE);
    } else {
        if (simulation::region != nullptr) {
            Render_Region(*simulation::region);
        }
        shadow_pass = current_pass;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    Bind_Framebuffer(0);
}

void opengl_renderer::Render_Reflection_Face() {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!simulation::is_ready) {
        return;
    }
    // Alpha keeps the 1 from the clear, whatever the drawing below would write. The early return
    // above comes before the mask, so it has nothing to restore.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    Setup_Matrices();
    Setup_Drawing(true);
    Setup_Units(true, false, false);
    Render_Environment(global_environment());
    Setup_Drawing(false);
    Setup_Units(true, true, true);
    // shadow_matrix expects positions relative to the colour camera. It fits here because both
    // passes place their camera at the same viewer's position.
    Setup_Shadow_Map(shadow_target.texture, shadow_matrix);
    if (simulation::region != nullptr) {
        Render_Region(*simulation::region);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void opengl_renderer::Render_Pick_Pass(rendermode mode) {
    if (!simulation::is_ready) {
        return;
    }
    auto const &settings = global_settings();
    // without the pick target the pass draws into the back buffer, read at framebuffer scale
    if (framebuffers) {
        glViewport(0, 0, gfx::pick_target_size, gfx::pick_target_size);
    } else {
        glViewport(0, 0, settings.framebuffer_width, settings.framebuffer_height);
    }
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Only the list of the requested kind is emptied, so the result of the other kind of pick
    // stays until its own pass runs.
    if (mode == pickcontrols) {
        picked_controls.clear();
    } else {
        picked_nodes.clear();
    }
    Setup_Matrices();
    Setup_Drawing(false);
    Setup_Units(false, false, false);
    if (mode == pickscenery) {
        if (simulation::region != nullptr) {
            Render_Region(*simulation::region);
        }
        return;
    }
    if (simulation::player_cab != nullptr) {
        auto *vehicle = simulation::player_vehicle();
        Render_Cab(vehicle, 0.f, false);
        Render_Vehicle(vehicle);
    }
}

void opengl_renderer::Setup_Pass(renderpass_config &config, rendermode mode, float znear, float zfar,
                                 bool ignore_debug) {
    config.draw_mode = mode;
    // Before the simulation is ready only the mode is set; range, camera and matrices keep their
    // earlier values.
    if (!simulation::is_ready) {
        return;
    }
    auto const &settings = global_settings();
    auto const factor = settings.draw_range_factor;
    switch (mode) {
    case color:
        config.draw_range = factor * settings.basedrawrange;
        break;
    case shadows:
        config.draw_range = settings.shadow_range;
        break;
    case cabshadows:
        config.draw_range = cab_shadow_range(settings.gfx_shadows_cab_range);
        break;
    case reflections:
        config.draw_range = settings.basedrawrange;
        break;
    case pickcontrols:
        config.draw_range = 50.f;
        break;
    case pickscenery:
        config.draw_range = 0.5f * settings.basedrawrange;
        break;
    default:
        break;
    }
    config.projection = glm::mat4(1.f);
    // The player's camera in every mode, also when the debug camera supplies the view.
    config.viewer = settings.camera.position;
    auto const scale = static_cast<float>(zoom());
    auto const aspect = static_cast<float>(std::max(settings.width, 1)) / static_cast<float>(std::max(settings.height, 1));
    // Zoom narrows the angle: a field of view of 45 degrees at scale 3 becomes 15. A minimised
    // window of size 0 counts as 1 by 1, which keeps the aspect finite.
    auto const vertical = glm::radians(settings.fieldofview / scale);
    auto const &viewer = debug_camera_active && !ignore_debug ? settings.debug_camera : settings.camera;
    auto const light = glm::dvec3(gfx::shadow_light_direction(sun_direction, settings.gfx_shadow_angle_min));
    switch (mode) {
    case color: {
        config.camera = viewer.position;
        config.modelview = camera_rotation(viewer);
        auto range = std::max(2000.f, config.draw_range);
        if (fog_range > 0.f) {
            // Fog shortens the view to twice its range, but never below 2000: a draw range of 3750
            // becomes 3000 with fog at 1500 and 2000 with fog at 800.
            range = std::max(2000.f, std::min(config.draw_range, 2.f * fog_range));
        }
        config.draw_range = range;
        // Planes above 1 are distances; smaller values are fractions, of the range for the far
        // plane and of the far plane for the near one. With a range of 2000, zfar 0.5 means 1000
        // and znear 0.1 then means 100. A znear of 0 falls back to 0.1 times the zoom.
        auto const far_plane = zfar <= 1.f ? zfar * range : zfar;
        auto const near_plane = znear > 1.f ? znear : znear > 0.f ? znear * far_plane : 0.1f * scale;
        config.projection = glm::perspective(vertical, aspect, near_plane, far_plane);
        break;
    }
    case shadows: {
        // Zooming above 2 stretches the shadowed distance: with zfar 1 and a shadow range of 250,
        // scale 1 gives 250 and scale 4 gives 500.
        auto const far_plane = zfar <= 1.f ? zfar * settings.shadow_range * std::max(zfar, 0.5f * scale) : zfar;
        renderpass_config scratch;
        scratch.draw_mode = color;
        // Sets up a colour view that ends at the shadow distance, only to get its corner points.
        // Ignoring the debug camera ties the shadows to the player's view, so they can be looked
        // at from outside.
        Setup_Pass(scratch, color, znear, far_plane, true);
        config.draw_mode = shadows;
        glm::dvec3 low(std::numeric_limits<double>::max());
        glm::dvec3 high(std::numeric_limits<double>::lowest());
        for (auto const &corner : scratch.volume.corners) {
            // The corners are homogeneous, so dividing by w gives points relative to the scratch
            // camera.
            auto const point = glm::dvec3(corner) / static_cast<double>(corner.w);
            low = glm::min(low, point);
            high = glm::max(high, point);
        }
        auto const centre = 0.5 * (low + high);
        auto const light_view = glm::lookAt(glm::dvec3(0.0), light, gfx::light_view_up(light));
        // The shadow camera sits in the middle of the visible slice, which is why the corners
        // below are measured from that centre.
        config.camera = scratch.camera + centre;
        config.modelview = glm::mat4(light_view);
        glm::vec3 box_low(std::numeric_limits<float>::max());
        glm::vec3 box_high(std::numeric_limits<float>::lowest());
        for (auto const &corner : scratch.volume.corners) {
            auto const point = glm::dvec3(corner) / static_cast<double>(corner.w);
            auto const in_light = glm::vec3(glm::dmat3(light_view) * (point - centre));
            box_low = glm::min(box_low, in_light);
            box_high = glm::max(box_high, in_light);
        }
        // The step handed to snap_bounds grows with the length of the slice and is at least 50: a
        // far plane at 250 with znear 0 gives 250, one at 30 gives 50.
        auto const step = std::max(50.f, far_plane - (znear > 1.f ? znear : 0.f));
        gfx::snap_bounds(box_low, box_high, step);
        // in light view z is negative in front
        auto projection = glm::ortho(box_low.x, box_high.x, box_low.y, box_high.y, -(box_high.z + 500.f),
                                     -(box_low.z - 500.f));
        // the world origin as the light view sees it, in doubles: the eye is far from it
        auto const origin = glm::dmat4(projection) * glm::dvec4(glm::dmat3(light_view) * -config.camera, 1.0);
        // The 500 added at both ends of the box keeps casters outside the visible slice in the
        // map: z from -80 to 40 gives a near plane of -540 and a far plane of 580.
        auto const offset = gfx::texel_snap_offset(origin, shadow_map_size);
        // The shift is applied after the projection, in clip space. An orthographic projection
        // leaves w at 1, so it moves every point by the same amount.
        config.projection = glm::translate(glm::mat4(1.f), glm::vec3(offset, 0.f)) * projection;
        break;
    }
    case cabshadows: {
        config.camera = viewer.position;
        config.modelview = glm::mat4(glm::lookAt(-light, glm::dvec3(0.0), gfx::light_view_up(light)));
        // The view matrix keeps only its rotation, because the camera position is already taken
        // out of the coordinates. The map is thus centred on the viewer.
        config.modelview[3] = {0.f, 0.f, 0.f, 1.f};
        auto const range = config.draw_range;
        // The width stops growing at 10 to each side while the depth follows the range: 5 gives
        // 2.5 to each side and 5 in depth, 30 gives 10 and 30.
        auto const half = std::min(0.5f * range, 10.f);
        config.projection = glm::ortho(-half, half, -half, half, -range, range);
        break;
    }
    case reflections: {
        config.camera = viewer.position;
        auto const face = gfx::cube_face(cube_face);
        config.modelview = glm::mat4(glm::lookAt(glm::dvec3(0.0), face.direction, face.up));
        // A 90 degree angle with a square aspect makes the six faces meet at their edges without
        // gap or overlap.
        config.projection = glm::perspective(1.5707964f, 1.f, 0.1f * scale, factor * config.draw_range);
        break;
    }
    case pickcontrols:
    case pickscenery:
        // picks answer what the player sees, also while the debug camera draws
        config.camera = settings.camera.position;
        config.modelview = camera_rotation(settings.camera);
        // Angle and aspect match the colour pass, so a point in the pick image corresponds to the
        // same point of the window.
        config.projection = glm::perspective(vertical, aspect, 0.1f * scale, factor * config.draw_range);
        break;
    default:
        break;
    }
    // Built last, from the finished matrices. Since these hold no camera position, objects must be
    // tested with coordinates relative to config.camera.
    config.volume.build(config.projection, config.modelview);
}

void opengl_renderer::Setup_Shadow_Map(std::uint32_t texture, glm::mat4 const &matrix) {
    auto const &settings = global_settings();
    if (shadow_unit < 0 || !settings.shadows || settings.wireframe || shadow_colour == white || texture == 0) {
        return;
    }
    opengl_texture::select_unit(shadow_unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    opengl_texture::note_direct_bind(0); // a depth texture the cache does not own
    // glm stores matrices by column, while GL wants one plane per texture coordinate, which is a
    // row. After transposing, each row lies in four consecutive floats.
    auto const rows = glm::transpose(matrix);
    GLenum const coordinates[] = {GL_S, GL_T, GL_R, GL_Q};
    for (int row = 0; row < 4; ++row) {
        glTexGeni(coordinates[row], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        // GL multiplies an eye plane by the inverse of the modelview matrix current at this call.
        // The pass's camera rotation must therefore be loaded first, or the coordinates would not
        // be relative to the camera as the matrix expects.
        glTexGenfv(coordinates[row], GL_EYE_PLANE, &rows[row][0]);
    }
    opengl_texture::select_unit(diffuse_unit);
}
