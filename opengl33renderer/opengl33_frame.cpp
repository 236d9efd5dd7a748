// The frame driver: every viewport's colour pass with its nested shadow and reflection passes, and the pick passes.
#include "opengl33renderer/opengl33_renderer.h"

#include <algorithm>
#include <cmath>

#include <glad/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "application/application.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/geometry_bank.h"
#include "gfx/transform_stacks.h"
#include "gfx/vr_interface.h"
#include "gl/bind_record.h"
#include "gl/bloom.h"
#include "gl/buffer.h"
#include "gl/capabilities.h"
#include "gl/cubemap.h"
#include "gl/debug_marker.h"
#include "gl/framebuffer.h"
#include "gl/postfx.h"
#include "gl/program.h"
#include "gl/query.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "opengl33renderer/pass_math.h"
#include "opengl33renderer/smoke_drawer.h"
#include "simulation/particle_registry.h"
#include "resources/model3d.h"
#include "resources/texture.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int pick_target_size = 1024;
constexpr int environment_size = 1024;

// Governs the cab in the colour pass and in the nearest shadow cascade. The control pick pass
// doesn't ask it and tests for a player cab instead.
bool cab_drawn() { return !free_fly && global_settings().rendercab; }

// The motion of the camera's vehicle since the last frame, as the view sees it.
glm::mat4 camera_motion() {
    // A camera without an owner has no vehicle motion to account for, so the identity is returned.
    auto const *owner = global_settings().camera.owner;
    if (owner == nullptr) {
        return glm::mat4(1.f);
    }
    auto const &view = gfx::global_transform_stacks().top(0x1700);
    glm::vec3 const displacement(static_cast<float>(owner->FrameDisplacement[0]),
                                 static_cast<float>(owner->FrameDisplacement[1]),
                                 static_cast<float>(owner->FrameDisplacement[2]));
    // Read from right to left: a view-space point goes to world space, is moved back by the
    // vehicle's displacement and returns to view space. It needs the view matrix on the stack, so
    // Draw_Colour_Pass calls this after Setup_Matrices.
    return view * glm::translate(glm::mat4(1.f), -displacement) * glm::inverse(view);
}

} // namespace

// Resets the per-frame state and runs one colour pass for each viewport; shadows and reflections
// are started from inside the main viewport's colour pass. At the end the main window's context is
// current again with no framebuffer, buffer or vertex array bound.
bool opengl33_renderer::Render_Frame() {
    auto &frame_timer = stopwatch_table()[stopwatch::gfx_total];
    frame_timer.start = interval_timer::now();
    auto &settings = global_settings();
    if (!settings.gfx_usegles && gpu_timer) {
        // Closes the query opened by the previous call before opening the next, so the time spans
        // from one frame to the following one. If no result is available yet, gpu_frame_time keeps
        // its old value.
        gpu_timer->end();
        if (auto const elapsed = gpu_timer->result()) {
            gpu_frame_time = *elapsed;
        }
        gpu_timer->begin();
    }
    // Until the simulation is ready the sun keeps its earlier values, as the daylight settings
    // aren't read.
    if (simulation::is_ready) {
        auto const &daylight = settings.daylight;
        sun_light.ambient = daylight.ambient;
        sun_light.diffuse = daylight.diffuse;
        sun_light.specular = daylight.specular;
        sun_light.position = daylight.position;
        // The previous direction goes in together with the new one, so the result is stored back
        // for the next frame.
        sun_direction = gfx::quantised_sun_direction(daylight.direction, sun_direction);
        sun_light.direction = sun_direction;
    }
    banks->primitive_count = 0;
    opengl_texture::forget_unit_bindings();
    current_mode = rendermode::none;
    statistics = {};
    visible_vehicles.clear();
    if (vr) {
        vr->poll();
    }
    for (auto &viewport : viewports) {
        Draw_Viewport_Pass(*viewport, rendermode::color);
    }
    // A viewport may have left another window's context current, so this must come before the
    // unbinding below.
    Switch_Context(main_window);
    gl::vao::unbind();
    gl::buffer::unbind_all();
    gl::framebuffer::unbind();
    current_viewport = viewports.empty() ? nullptr : viewports.front().get();
    ++frame_counter;
    float frame_ms = 0.f;
    frame_timer.finish(frame_ms);
    return true;
}

// Fills current_pass for the mode and then runs it. Nested calls overwrite both current_pass and
// current_mode without restoring them, so the pass that starts one has to put its own values back.
void opengl33_renderer::Draw_Viewport_Pass(viewport_config &viewport, rendermode mode) {
    Prepare_Pass(viewport, current_pass, mode);
    current_mode = mode;
    switch (mode) {
    case rendermode::color:
        Draw_Colour_Pass(viewport);
        break;
    case rendermode::shadows:
        Draw_Shadow_Pass(viewport);
        break;
    case rendermode::reflections:
        Draw_Reflection_Pass(viewport);
        break;
    case rendermode::pickcontrols:
        Draw_Pick_Controls_Pass(viewport);
        break;
    case rendermode::pickscenery:
        Draw_Pick_Scenery_Pass(viewport);
        break;
    default:
        break;
    }
}

// Takes the projection from the matrix stack, so Setup_Matrices has to run first when a pass
// changes its matrices. The whole block is uploaded, including any other field changed since the
// last upload.
void opengl33_renderer::Upload_Scene_Projection() {
    scene_ubs.projection = gfx::global_transform_stacks().top(0x1701);
    scene_ubo->upload_range(&scene_ubs, 0, sizeof(scene_ubs));
}

// Frees the units used for the shadow map (8) and the environment cube (9). The cube is unbound by
// a direct GL call, so the recorded unit bindings are dropped afterwards, and unit 0 is left
// active.
void opengl33_renderer::Unbind_Pass_Textures() {
    opengl_texture::unbind_unit(8);
    opengl_texture::select_unit(9);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    opengl_texture::select_unit(0);
    opengl_texture::forget_unit_bindings();
}

// Runs the nested shadow and environment passes first, since the scene samples their results. Then
// come sky, opaque world, translucent world, smoke and precipitation, with the cab placed by
// weather, then post-processing and the interface. Every viewport passes through here, but the
// nested passes and the interface belong to the main one.
void opengl33_renderer::Draw_Colour_Pass(viewport_config &viewport) {
    auto &settings = global_settings();
    gl::debug_marker("rendermode::color");
    gl::debug_marker("context switch");
    Switch_Context(viewport.window);
    gl::vao::unbind();
    gl::buffer::unbind_all();
    current_viewport = &viewport;
    // With no scene to show, the window is cleared to black and the main viewport still draws the
    // interface, so that menus and loading screens remain usable.
    if (!simulation::is_ready || settings.gfx_skiprendering) {
        gl::framebuffer::unbind();
        glClearColor(0.f, 0.f, 0.f, 1.f);
        // glClear leaves depth untouched while depth writes are off, so they are switched on
        // first.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (viewport.main) {
            gl::vao::unbind();
            gl::buffer::unbind_all();
            gl::program::unbind();
            global_application().draw_mode_gui();
        }
        return;
    }
    // The shadow and reflection passes reuse current_pass; this copy is what restores it after
    // each.
    colour_pass = current_pass;
    scene_ubs.time = static_cast<float>(timer_simulation_total());
    scene_ubs.projection = current_pass.projection;
    // Cutting the view to 3x3 drops its translation, so the inverse turns view-space directions
    // into world space without moving them.
    scene_ubs.inv_view = glm::inverse(glm::mat4(glm::mat3(current_pass.view)));
    scene_ubo->upload_range(&scene_ubs, 0, sizeof(scene_ubs));
    scene_ubo->bind_to_index();
    if (gl::capabilities().wide_lines) {
        glLineWidth(1.f);
    }
    if (!settings.gfx_usegles) {
        glPolygonMode(GL_FRONT_AND_BACK, settings.wireframe ? GL_LINE : GL_FILL);
    }
    Unbind_Pass_Textures();
    // The targets are shared by all viewports, so the cascades are drawn for the main one and not
    // repeated for the others.
    if (settings.gfx_shadowmap_enabled && viewport.main && targets.shadow_fb) {
        gl::debug_marker("render shadowmap start");
        auto &timer = stopwatch_table()[stopwatch::gfx_shadows];
        timer.start = interval_timer::now();
        statistics = {};
        Draw_Viewport_Pass(viewport, rendermode::shadows);
        // Draw_Shadow_Pass leaves current_pass describing the last cascade; without this the scene
        // would be drawn from the light's point of view.
        current_pass = colour_pass;
        current_mode = rendermode::color;
        float shadows_ms = 0.f;
        timer.finish(shadows_ms);
        gl::debug_marker("render shadowmap end");
    }
    if (settings.gfx_envmap_enabled && viewport.main && targets.env_fb) {
        statistics = {};
        Refresh_Environment_Map(viewport);
        // Bound even when the refresh decided to keep the old map. The direct bind on unit 9
        // changes the active unit, so unit 0 is selected again and the recorded bindings are
        // dropped.
        targets.env_cube->bind(GL_TEXTURE0 + 9);
        opengl_texture::select_unit(0);
        opengl_texture::forget_unit_bindings();
    }
    glClearColor(0.f, 0.f, 0.f, 0.f);
    Setup_Drawing(false);
    // Output size may differ from render size. A main viewport of 1280 by 720 in a 1920 by 1080
    // framebuffer is rendered small and stretched by the last post-processing pass; with the
    // pipeline skipped it is rendered at 1920 by 1080 directly.
    glm::ivec2 output{viewport.width, viewport.height};
    if (viewport.main && !viewport.custom_backbuffer) {
        output = {settings.framebuffer_width, settings.framebuffer_height};
    }
    if (!settings.gfx_skippipeline) {
        viewport.msaa_fb->bind();
        // Motion blur needs a second colour attachment from the scene shaders; Post_Process
        // resolves it along with the picture.
        viewport.msaa_fb->set_draw_buffers(settings.gfx_postfx_motionblur_enabled ? 2 : 1);
        glViewport(0, 0, viewport.width, viewport.height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // Without the pipeline the scene goes straight to the window, so the conversion to sRGB
        // has to happen here. Otherwise Post_Process turns it on for its final passes.
        if (!settings.gfx_usegles && !settings.gfx_shadergamma) {
            glEnable(GL_FRAMEBUFFER_SRGB);
        }
        gl::framebuffer::unbind();
        glViewport(0, 0, output.x, output.y);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    auto &colour_timer = stopwatch_table()[stopwatch::gfx_color];
    colour_timer.start = interval_timer::now();
    // Comes after the clear and before any scene drawing, so that the depth it writes can reject
    // hidden pixels.
    Draw_Hidden_Area(viewport);
    Setup_Matrices();
    Setup_Drawing(true);
    statistics = {};
    // The sky is drawn with no vehicle motion; the computed motion is put in place just before the
    // region.
    model_ubs.future = glm::mat4(1.f);
    auto const motion = camera_motion();
    Update_Lights(simulation::headlights);
    gl::debug_marker("render environment");
    Upload_Scene_Projection();
    Render_Environment(global_environment());
    // Set up after the sky, which is drawn without shadow sampling.
    if (settings.gfx_shadowmap_enabled) {
        Setup_Shadow_Sampling();
    }
    Setup_Drawing(false);
    // In dry weather the opaque cab goes first, and its depth spares the world behind it from
    // shading. In wet weather it waits until after Render_Precipitation, so that rain or snow
    // isn't blended over the interior.
    if (settings.overcast <= 1.f) {
        Draw_Cab_Phases(false);
    }
    // The cab light may have brightened the tone, so the world's own value is set again.
    model_ubs.shadow_tone = opengl33::shadow_tone(shadow_colour.r);
    gl::debug_marker("render opaque region");
    model_ubs.future = motion;
    if (simulation::region != nullptr) {
        Render_Region(*simulation::region);
    }
    Render_vr_models();
    gl::debug_marker("render translucent region");
    Setup_Drawing(true);
    // Blending depends on draw order, so the cells are sorted by ascending key before
    // Render_Alpha_Cells runs.
    std::sort(visible_cells.begin(), visible_cells.end(),
              [](auto const &a, auto const &b) { return a.first < b.first; });
    Render_Alpha_Cells();
    Draw_Smoke();
    Render_Precipitation();
    Draw_Cab_Phases(true);
    float colour_ms = 0.f;
    colour_timer.finish(colour_ms);
    // Slot 0 holds the colour pass; Draw_Shadow_Pass fills slots 1 to 3, one for each cascade.
    frame_statistics[0] = statistics;
    Unbind_Pass_Textures();
    // In wireframe mode the full-screen strips of post-processing would otherwise be drawn as
    // outlines.
    if (!settings.gfx_usegles) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    if (!settings.gfx_skippipeline) {
        Post_Process(viewport, output);
    }
    // The interface is drawn without the conversion, whichever path switched it on.
    if (!settings.gfx_usegles && !settings.gfx_shadergamma) {
        glDisable(GL_FRAMEBUFFER_SRGB);
    }
    gl::debug_marker("uilayer render");
    auto &gui_timer = stopwatch_table()[stopwatch::gfx_gui];
    gui_timer.start = interval_timer::now();
    // The interface code issues its own GL calls, so no vertex array, buffer or program of the
    // scene is left bound for it to alter.
    if (viewport.main) {
        gl::vao::unbind();
        gl::buffer::unbind_all();
        gl::program::unbind();
        Draw_Debug_Windows();
        global_application().draw_mode_gui();
    }
    float gui_ms = 0.f;
    gui_timer.finish(gui_ms);
    scene_ubo->bind_to_index();
    gl::debug_marker("rendermode::color end");
}

void opengl33_renderer::Draw_Smoke() {
    Upload_Model_Block();
    Use_Texture_On_Unit(0, smoke_texture);
    if (!smoke) {
        smoke = std::make_unique<smoke_drawer>();
    }
    auto const &daylight = global_settings().daylight;
    // The same mix of diffuse and ambient as for the clouds, without their extra factor of 0.5.
    auto const light = global_environment().light_source_factor *
                       (0.35f * glm::vec3(daylight.diffuse) + glm::vec3(daylight.ambient));
    // For a pure rotation the transpose equals the inverse, so this gives the camera's axes in
    // world space at little cost.
    smoke->update(simulation::particle_registry.sources(), current_pass.volume, current_pass.camera,
                  glm::transpose(glm::mat3(current_pass.view)), light);
    statistics.particles = static_cast<std::uint32_t>(smoke->draw());
}

// Called twice per colour pass. The first call, made in dry weather, draws the opaque cab. The
// second draws the translucent cab and, in wet weather, everything opaque that was held back
// before it.
void opengl33_renderer::Draw_Cab_Phases(bool after_world) {
    auto const &settings = global_settings();
    if (!cab_drawn()) {
        return;
    }
    auto *vehicle = simulation::player_vehicle();
    // written by the cab each step for its occupied end
    float const cab_light = vehicle != nullptr ? vehicle->CabLightLevel : 0.f;
    // The cab travels with the camera, so the vehicle's motion must not blur it.
    model_ubs.future = glm::mat4(1.f);
    // A positive level implies a vehicle, which makes the pointer usable here. For example, level
    // 0.6 with red 0.8 over a shadow of 0.3 gives 0.78, and the sum is capped at 1.
    if (cab_light > 0.f) {
        // the cab light brightens what the sun leaves in shadow
        model_ubs.shadow_tone =
            opengl33::shadow_tone(std::min(cab_light * vehicle->CabLightColor.r + shadow_colour.r, 1.f));
    }
    if (!after_world) {
        gl::debug_marker("render opaque cab");
        Render_Cab(vehicle, cab_light, false);
        return;
    }
    // The same limit of 1 as in Draw_Colour_Pass and Render_Precipitation. The three must agree,
    // or the opaque cab would be drawn twice or left out.
    bool const wet = settings.overcast > 1.f;
    if (wet) {
        gl::debug_marker("render opaque cab");
        // The translucent state is active when the second phase starts, so it is switched to
        // opaque for the interiors and back before anything blended.
        Setup_Drawing(false);
        Render_Cab(vehicle, cab_light, false);
        Render_Consist_Interiors(false);
        Setup_Drawing(true);
        Render_Consist_Interiors(true);
    }
    gl::debug_marker("render translucent cab");
    Render_Cab(vehicle, cab_light, true);
    // Ends the cab light's influence before the vehicle's exterior is drawn.
    model_ubs.shadow_tone = opengl33::shadow_tone(shadow_colour.r);
    if (wet && vehicle != nullptr) {
        Render_Alpha_Vehicle(vehicle);
    }
}

// Draws the headset's mask mesh for the parts of an eye's image that the lenses don't show.
// Viewports of other kinds, and headsets without such a mesh, leave without touching any state.
void opengl33_renderer::Draw_Hidden_Area(viewport_config &viewport) {
    if (!vr || (viewport.projection != projection_kind::vr_left && viewport.projection != projection_kind::vr_right)) {
        return;
    }
    gl::debug_marker("vr hiddenarea");
    auto *const mesh = vr->eye_mask_mesh(viewport.projection == projection_kind::vr_left ? 0 : 1);
    auto const *const root = mesh != nullptr ? mesh->FindSubModel("__root") : nullptr;
    if (root == nullptr || root->geometry.is_null()) {
        return;
    }
    // Setup_Drawing ran before this, so the culling, blending and depth-write state it left is
    // saved here and restored after the mask.
    GLboolean const culling = glIsEnabled(GL_CULL_FACE);
    GLboolean const blending = glIsEnabled(GL_BLEND);
    GLboolean depth_mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The mask works through the depth it leaves behind, so depth writes must be on whatever the
    // caller had set.
    glDepthMask(GL_TRUE);
    shaders.hidden_area->bind();
    Draw_Chunk(root->geometry);
    culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glDepthMask(depth_mask);
}

// Redraws all six faces when the interval has passed or the camera has jumped; otherwise the old
// map stays in use. On return after a redraw, current_pass and current_mode are those of the
// colour pass again.
void opengl33_renderer::Refresh_Environment_Map(viewport_config &viewport) {
    auto const &settings = global_settings();
    auto const interval = settings.reflection_interval;
    // An interval of zero turns updates off altogether, as does a map that isn't read.
    if (interval == 0.0 || !environment_map_read) {
        return;
    }
    auto const now = timer_real_total();
    // A large jump makes the old surroundings wrong at once. With an interval of 5 and a map drawn
    // at second 100, the next comes at 105, or sooner if the camera is 1000 or more away from
    // where the last one was drawn.
    auto const moved = glm::length(current_pass.camera - environment_refresh_camera) >= 1000.0;
    // a map never drawn is drawn now, whatever the interval
    if (environment_refreshed && !(now - environment_refresh_time >= interval) && !moved) {
        return;
    }
    environment_refreshed = true;
    environment_refresh_time = now;
    environment_refresh_camera = current_pass.camera;
    glViewport(0, 0, environment_size, environment_size);
    // The counter is a member, so code reached from the nested pass can tell which face is being
    // drawn. It goes back to 0 after the loop.
    for (environment_face = 0; environment_face < 6; ++environment_face) {
        targets.env_fb->attach_cubemap_face(*targets.env_cube, environment_face, GL_COLOR_ATTACHMENT0);
        // An incomplete framebuffer can't be drawn to, so that face is skipped and the others
        // still get their turn.
        if (targets.env_fb->check_status()) {
            Draw_Viewport_Pass(viewport, rendermode::reflections);
        }
    }
    environment_face = 0;
    // The smaller levels are built from the full-size faces, so this waits until the loop has
    // finished.
    targets.env_cube->generate_mipmaps();
    targets.env_fb->detach(GL_COLOR_ATTACHMENT0);
    current_pass = colour_pass;
    current_mode = rendermode::color;
}

// Resolves the multisampled scene, then applies optional motion blur, optional bloom, tone mapping
// and optional chromatic aberration. Both branches of the first step leave the picture in
// main2_tex, which is where the later steps expect it.
void opengl33_renderer::Post_Process(viewport_config &viewport, glm::ivec2 output) {
    auto const &settings = global_settings();
    if (settings.gfx_postfx_motionblur_enabled) {
        viewport.main_fb->clear_buffers(GL_COLOR_BUFFER_BIT);
        viewport.main_fb->set_draw_buffers(2);
        viewport.main_fb->copy_from(viewport.msaa_fb.get(), viewport.width, viewport.height, GL_COLOR_BUFFER_BIT,
                                    GL_COLOR_ATTACHMENT0);
        viewport.main_fb->copy_from(viewport.msaa_fb.get(), viewport.width, viewport.height, GL_COLOR_BUFFER_BIT,
                                    GL_COLOR_ATTACHMENT1);
        viewport.main_fb->copy_from(viewport.msaa_fb.get(), viewport.width, viewport.height, GL_DEPTH_BUFFER_BIT,
                                    GL_DEPTH_ATTACHMENT);
        // Blur length follows frame time: 0.02 seconds with a shutter of 0.5 gives 0.01.
        auto const shutter = settings.gfx_postfx_motionblur_shutter;
        model_ubs.param[0].x =
            shutter != 0.f ? static_cast<float>(timer_real_delta()) * shutter : 0.f;
        // No model draw follows that would send the block, so the blur shader's parameter is
        // uploaded by hand.
        model_ubo->upload_range(&model_ubs, 0, sizeof(model_ubs));
        post_passes.motionblur->apply({viewport.main_tex.get(), viewport.main_texv.get(), viewport.main_texd.get()},
                                      viewport.main2_fb.get());
    } else {
        viewport.main2_fb->clear_buffers(GL_COLOR_BUFFER_BIT);
        viewport.main2_fb->copy_from(viewport.msaa_fb.get(), viewport.width, viewport.height, GL_COLOR_BUFFER_BIT,
                                     GL_COLOR_ATTACHMENT0);
    }
    // A null target stands for the window's own framebuffer.
    gl::framebuffer *final_target = viewport.backbuffer_fb ? viewport.backbuffer_fb.get() : nullptr;
    // the picture moves between the two full-size targets, never read and written at once
    opengl_texture *picture = viewport.main2_tex.get();
    gl::framebuffer *spare = viewport.main_fb.get();
    opengl_texture *spare_texture = viewport.main_tex.get();
    // Bloom reads main2 and writes main, so the picture and the spare target change places
    // afterwards.
    if (settings.gfx_bloom_layers != 0 && viewport.bloom && viewport.main_fb) {
        viewport.main_fb->bind();
        viewport.main_fb->set_draw_buffers(1);
        viewport.bloom->apply(*viewport.main2_tex, viewport.main_fb.get());
        picture = viewport.main_tex.get();
        spare = viewport.main2_fb.get();
        spare_texture = viewport.main2_tex.get();
    }
    if (!settings.gfx_usegles && !settings.gfx_shadergamma) {
        glEnable(GL_FRAMEBUFFER_SRGB);
    }
    // This effect needs the tone-mapped picture as a texture, so tone mapping first goes to the
    // spare target at render size, and the last pass scales it to the output size. Without a spare
    // target the effect is left out.
    if (settings.gfx_postfx_chromaticaberration_enabled && spare != nullptr) {
        glViewport(0, 0, viewport.width, viewport.height);
        spare->bind();
        spare->set_draw_buffers(1);
        post_passes.tonemapping->apply(*picture, spare);
        glViewport(0, 0, output.x, output.y);
        post_passes.chromaticaberration->apply(*spare_texture, final_target);
    } else {
        glViewport(0, 0, output.x, output.y);
        post_passes.tonemapping->apply(*picture, final_target);
    }
    // Eye images are handed over after the last pass has written them; the flag is false for the
    // left eye and true for the right.
    if (vr && viewport.backbuffer_tex) {
        if (viewport.projection == projection_kind::vr_left) {
            vr->submit_eye_texture(false, static_cast<std::uint32_t>(viewport.backbuffer_tex->id));
        } else if (viewport.projection == projection_kind::vr_right) {
            vr->submit_eye_texture(true, static_cast<std::uint32_t>(viewport.backbuffer_tex->id));
        }
    }
    // With a backbuffer texture the final pass went there and not to the window, so a visible
    // window needs this extra copy.
    if (viewport.backbuffer_tex && viewport.real_window) {
        // the window shows the eye's picture over its whole size
        auto const shown = viewport.main ? glm::ivec2(settings.framebuffer_width, settings.framebuffer_height) : output;
        glViewport(0, 0, shown.x, shown.y);
        viewport.backbuffer_tex->bind_to_unit(0);
        shaders.copy->bind();
        gl::shared_quad_resources()->empty_array->bind();
        gl::framebuffer::unbind();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        opengl_texture::unbind_unit(0);
    }
    opengl_texture::forget_unit_bindings();
}

// Draws the three cascades into the layers of one depth texture. Each has its own slice of the
// view distance, matrices and statistics. It leaves current_pass at the last cascade, which the
// colour pass puts right.
void opengl33_renderer::Draw_Shadow_Pass(viewport_config &viewport) {
    if (!simulation::is_ready) {
        return;
    }
    auto const &settings = global_settings();
    gl::debug_marker("rendermode::shadows");
    glEnable(GL_DEPTH_TEST);
    Setup_Drawing(false);
    glViewport(0, 0, shadow_map_size, shadow_map_size);
    auto const splits = opengl33::shadow_splits(shadow_map_size);
    // A white shadow colour, left by the last Render_Environment, means shadows would not darken
    // anything. The casters are then skipped, but layers are still cleared and matrices updated,
    // so no stale shadow remains.
    bool const night = shadow_colour == glm::vec4(1.f);
    for (int cascade = 0; cascade < 3; ++cascade) {
        targets.shadow_fb->attach_texture_layer(static_cast<std::uint32_t>(targets.shadow_tex->id),
                                                GL_DEPTH_ATTACHMENT, cascade);
        targets.shadow_fb->clear_buffers(GL_DEPTH_BUFFER_BIT);
        statistics = {};
        // Draw_Viewport_Pass prepared this pass without a range; here it is prepared again for one
        // slice. Cascade 0 runs from splits[0] to splits[1], cascade 2 from splits[2] to
        // splits[3].
        Prepare_Pass(viewport, current_pass, rendermode::shadows, splits[static_cast<std::size_t>(cascade)],
                     splits[static_cast<std::size_t>(cascade) + 1]);
        // The next turn of the loop overwrites current_pass, so each cascade's version is kept for
        // later use.
        cascade_passes[static_cast<std::size_t>(cascade)] = current_pass;
        Setup_Matrices();
        scene_ubs.projection = gfx::global_transform_stacks().top(0x1701);
        scene_ubs.cascade_end[cascade] = opengl33::cascade_end(splits, cascade, settings.shadow_range);
        scene_ubo->upload_range(&scene_ubs, 0, sizeof(scene_ubs));
        if (!night) {
            if (simulation::region != nullptr) {
                Render_Region(*simulation::region);
            }
            // The cab lies right around the camera, so it is drawn into the nearest cascade alone.
            // Both its opaque and translucent parts cast shadows.
            if (cascade == 0 && cab_drawn() && simulation::player_cab != nullptr) {
                Render_Cab(simulation::player_vehicle(), 0.f, false);
                Render_Cab(simulation::player_vehicle(), 0.f, true);
            }
        }
        frame_statistics[static_cast<std::size_t>(cascade) + 1] = statistics;
    }
    Unbind_Shadow_Sampler();
    gl::framebuffer::unbind();
    gl::debug_marker("rendermode::shadows end");
}

// Draws one cube face, which Refresh_Environment_Map has already attached, along with setting the
// viewport size. It covers the sky and the region's opaque pass, with no cab, smoke or
// precipitation.
void opengl33_renderer::Draw_Reflection_Pass(viewport_config &) {
    if (!simulation::is_ready) {
        return;
    }
    gl::debug_marker("rendermode::reflections");
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    targets.env_fb->clear_buffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    targets.env_fb->bind();
    // Sampling the cube while drawing into it is undefined in GL, so the fallback cube takes its
    // place on unit 9 during this pass.
    targets.fallback_cube->bind(GL_TEXTURE0 + 9);
    opengl_texture::select_unit(0);
    opengl_texture::forget_unit_bindings();
    Setup_Matrices();
    Setup_Drawing(true);
    // The sky is drawn with no shadow map on unit 8; Setup_Shadow_Sampling prepares the shadows
    // before the region.
    opengl_texture::unbind_unit(8);
    Upload_Scene_Projection();
    Render_Environment(global_environment());
    Setup_Drawing(false);
    Setup_Shadow_Sampling();
    Upload_Scene_Projection();
    if (simulation::region != nullptr) {
        Render_Region(*simulation::region);
    }
    gl::framebuffer::unbind();
    gl::debug_marker("rendermode::reflections end");
}

// Draws the cab, then the player's vehicle, into the pick target. Without a ready simulation or a
// player cab it returns early, leaving the previous image and lists untouched.
void opengl33_renderer::Draw_Pick_Controls_Pass(viewport_config &) {
    if (!simulation::is_ready || simulation::player_cab == nullptr) {
        return;
    }
    gl::debug_marker("rendermode::pickcontrols");
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, pick_target_size, pick_target_size);
    targets.pick_fb->clear_buffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    targets.pick_fb->bind();
    // Cleared together with the image, so that lists and pixels describe the same pass.
    picked_controls.clear();
    picked_surfaces.clear();
    Setup_Matrices();
    Setup_Drawing(false);
    Upload_Scene_Projection();
    auto *vehicle = simulation::player_vehicle();
    Render_Cab(vehicle, 0.f, false);
    if (vehicle != nullptr) {
        Render_Vehicle(vehicle);
    }
    gl::framebuffer::unbind();
    gl::debug_marker("rendermode::pickcontrols end");
}

// The scenery counterpart of the control pass. Both share one framebuffer, so whichever ran last
// owns its contents, and a result has to be read before the other pass runs.
void opengl33_renderer::Draw_Pick_Scenery_Pass(viewport_config &) {
    if (!simulation::is_ready) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, pick_target_size, pick_target_size);
    targets.pick_fb->clear_buffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    targets.pick_fb->bind();
    picked_nodes.clear();
    Setup_Matrices();
    Setup_Drawing(false);
    Upload_Scene_Projection();
    if (simulation::region != nullptr) {
        Render_Region(*simulation::region);
    }
    gl::framebuffer::unbind();
}
