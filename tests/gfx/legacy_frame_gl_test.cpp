// The legacy frame on a 2.1 compatibility window: pass set-up, the order of the passes, the cube-map schedule,
// the not-ready frame, fog, the texts and the tick.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "application/view_camera.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/geometry_bank.h"
#include "gfx/legacy/opengl_renderer.h"
#include "legacy_gl_support.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/texture_cache.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_test::side;
using mode = opengl_renderer::rendermode;

// Near and far planes of a perspective projection.
glm::vec2 planes(glm::mat4 const &p) { return {p[3][2] / (p[2][2] - 1.f), p[3][2] / (p[2][2] + 1.f)}; }

// What the view looks along (the negated third row of the rotation).
glm::vec3 forward(glm::mat4 const &view) { return -glm::vec3(view[0][2], view[1][2], view[2][2]); }
// A glm matrix is indexed by column and then row, so this collects the second row: the world
// direction that appears as up in the view.
glm::vec3 up(glm::mat4 const &view) { return glm::vec3(view[0][1], view[1][1], view[2][1]); }

// Catches both infinities and NaN, which a light view can produce when its direction is parallel
// to its up vector.
bool finite(glm::mat4 const &m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) {
                return false;
            }
        }
    }
    return true;
}

// A failure is reported at these lines and not at the caller's, so the text has to tell which
// check it was.
void near_vec(glm::vec3 const &actual, glm::vec3 const &expected, char const *what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class legacy_frame : public legacy_test::renderer_test {
protected:
    void SetUp() override {
        renderer_test::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto &environment = global_environment();
        // The values are read before flat_environment overwrites them, so that TearDown can put
        // back what other tests in the process expect.
        saved_sun = environment.sun.apparent_elevation;
        saved_moon = environment.moon.apparent_elevation;
        saved_clouds = environment.clouds;
        saved_stars = environment.stars.stars;
        ASSERT_TRUE(start());
        simulation::is_ready = true;
        auto &settings = global_settings();
        // The two cameras stand far apart, so a test can tell from the position alone which of
        // them a pass took.
        settings.camera.position = {10.0, 2.0, 30.0};
        settings.debug_camera.position = {-500.0, 50.0, 0.0};
        flat_environment(30.f);
        // Time stands still unless a test moves `now`, which makes the interval checks exact. The
        // function refers to this fixture and must not be called after it is gone.
        renderer->clock = [this] { return now; };
    }
    void TearDown() override {
        simulation::is_ready = false;
        // The global pointer is cleared before its cab is destroyed, and the cab goes before the
        // vehicle because it was bound to the vehicle's raw pointer.
        simulation::player_cab = nullptr;
        debug_camera_active = false;
        free_fly = false;
        cab.reset();
        vehicle.reset();
        auto &environment = global_environment();
        environment.sun.apparent_elevation = saved_sun;
        environment.moon.apparent_elevation = saved_moon;
        environment.clouds = saved_clouds;
        environment.stars.stars = saved_stars;
        renderer_test::TearDown();
    }
    // Flat light, the sun at the elevation, no fog or overcast.
    static void flat_environment(float sun_elevation) {
        auto &settings = global_settings();
        // Full ambient light with black diffuse and specular light makes the lit colour
        // independent of the direction a surface faces.
        settings.daylight.ambient = {1.f, 1.f, 1.f, 1.f};
        settings.daylight.diffuse = settings.daylight.specular = {0.f, 0.f, 0.f, 1.f};
        settings.daylight.direction = glm::normalize(glm::vec3(0.3f, -1.f, 0.2f));
        // A fog end of 0 means no fog, not fog at the eye; the fog test below relies on the same
        // meaning.
        settings.fog_end = 0.f;
        settings.overcast = 0.f;
        auto &environment = global_environment();
        environment.sun.apparent_elevation = sun_elevation;
        environment.moon.apparent_elevation = -10.0;
        environment.clouds = nullptr;
        environment.stars.stars = nullptr;
    }
    // The player in the cab of a vehicle of the length.
    void board(double length) {
        vehicle = std::make_unique<TDynamicObject>();
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        // The length is what the cab shadow range falls back to when its setting is 0.
        vehicle->Physics->L = length;
        vehicle->ModelMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        cab = std::make_unique<TDriverCab>();
        cab->BindVehicle(vehicle.get());
        // The global gets a plain pointer; the fixture keeps the ownership and a later call of
        // this method would replace both objects.
        simulation::player_cab = cab.get();
    }
    opengl_renderer::renderpass_config set_up(mode pass_mode, float znear = 0.f, float zfar = 1.f) {
        // Each call fills a new config, so nothing carries over from an earlier pass. The default
        // planes 0 and 1 are fractions and mean the whole draw range.
        opengl_renderer::renderpass_config config;
        renderer->Setup_Pass(config, pass_mode, znear, zfar);
        return config;
    }

    // The time the renderer's clock returns, in the same unit as the reflection interval.
    double now = 0.0;
    double saved_sun = 0.0;
    double saved_moon = 0.0;
    TModel3d *saved_clouds = nullptr;
    TModel3d *saved_stars = nullptr;
    std::unique_ptr<TDynamicObject> vehicle;
    std::unique_ptr<TDriverCab> cab;
};

TEST_F(legacy_frame, pass_setup_ranges_planes_and_the_kept_fog_end) {
    auto &settings = global_settings();
    settings.basedrawrange = 2500.f;
    settings.draw_range_factor = 1.f;
    renderer->fog_range = 0.f;
    struct row {
        mode pass_mode;
        float range;
    };
    // With a base range of 2500, a factor of 1 and no fog, the colour and reflection passes get
    // the full range, scenery picking half of it and control picking a fixed 50.
    for (auto const &[pass_mode, range] : {row{mode::color, 2500.f}, row{mode::shadows, settings.shadow_range},
                                           row{mode::reflections, 2500.f}, row{mode::pickcontrols, 50.f},
                                           row{mode::pickscenery, 1250.f}}) {
        EXPECT_FLOAT_EQ(set_up(pass_mode).draw_range, range) << pass_mode;
    }
    // A fog range of 900 is raised to 2000 and one of 5000 is cut back to 2500, so fog can shorten
    // the range only between those two limits. The 0 used above counts as no fog, not as a range
    // of nothing.
    renderer->fog_range = 900.f;
    EXPECT_FLOAT_EQ(set_up(mode::color).draw_range, 2000.f) << "the floor";
    renderer->fog_range = 5000.f;
    EXPECT_FLOAT_EQ(set_up(mode::color).draw_range, 2500.f);
    // fog switched off forgets its end
    renderer->current_pass.draw_mode = mode::color;
    // Setup_Drawing goes by the mode of the current pass, so that is set first. The reset to 0
    // also gives the checks below the full 2500 again.
    renderer->Setup_Drawing(false);
    EXPECT_EQ(renderer->fog_range, 0.f);

    settings.view_scale = 2.f;
    // A near fraction of 0 still gives a usable near plane, 0.2 at this view scale. The far plane
    // is read loosely because p[2][2] is about -1.00016: adding 1 leaves about -0.00016, and one
    // float step of 1.2e-7 in that is worth nearly 2 m at 2500.
    auto const whole = planes(set_up(mode::color, 0.f, 1.f).projection);
    EXPECT_NEAR(whole.x, 0.2f, 1e-4f);
    EXPECT_NEAR(whole.y, 2500.f, 2.5f) << "read back through float precision";
    // A far value of exactly 1 is the whole range, while 1.5 is taken as a distance of 1.5.
    EXPECT_NEAR(planes(set_up(mode::color, 0.f, 1.5f).projection).y, 1.5f, 1e-4f) << "above 1: metres";
    settings.view_scale = 1.f;
    settings.basedrawrange = 2000.f;
    // 0.5 x 2000 = 1000. The view scale is back at 1 by now, so it has no part in the result.
    EXPECT_NEAR(planes(set_up(mode::color, 0.5f, 1.f).projection).x, 1000.f, 0.1f) << "a fraction of the far plane";
}

TEST_F(legacy_frame, cab_shadows_fit_the_cab_range) {
    board(20.0);
    struct row {
        int setting;
        float range, half;
    };
    // The vehicle is 20 long. Setting 0 takes that length as the range, 3 is raised to 5 and 200
    // is cut to 100. The half width is half the range but not more than half the vehicle: 10, 2.5,
    // and 10 instead of 50.
    for (auto const &[setting, range, half] : {row{0, 20.f, 10.f}, row{3, 5.f, 2.5f}, row{200, 100.f, 10.f}}) {
        global_settings().gfx_shadows_cab_range = setting;
        auto const config = set_up(mode::cabshadows);
        EXPECT_FLOAT_EQ(config.draw_range, range) << setting;
        // In an orthographic projection the first diagonal element is 1 / half width, so its
        // inverse gives the half width back.
        EXPECT_NEAR(1.f / config.projection[0][0], half, 1e-4f) << setting;
        EXPECT_EQ(config.camera, global_settings().camera.position);
    }
}

TEST_F(legacy_frame, the_shadow_projection_puts_the_world_origin_on_a_texel_and_ignores_small_moves) {
    auto &settings = global_settings();
    settings.camera.position = {37.3, 4.0, -61.7};
    renderer->sun_direction = glm::normalize(glm::vec3(0.4f, -0.8f, 0.3f));
    // The modelview works on positions relative to the pass camera, so the camera is taken off
    // first. Doubles keep rounding well below the thousandth of a texel that is checked.
    auto const world_to_clip = [](opengl_renderer::renderpass_config const &config) {
        return glm::dmat4(config.projection) * glm::dmat4(config.modelview) *
               glm::translate(glm::dmat4(1.0), -config.camera);
    };
    auto const first = set_up(mode::shadows);
    // Clip space is 2 wide across the map, so one clip unit is half the map size in texels: on a
    // map of 2048, clip 0.25 lies 256 texels from the middle.
    auto const half = 0.5 * renderer->shadow_map_size;
    auto const origin = world_to_clip(first) * glm::dvec4(0.0, 0.0, 0.0, 1.0);
    EXPECT_NEAR(origin.x * half, std::round(origin.x * half), 1e-3);
    EXPECT_NEAR(origin.y * half, std::round(origin.y * half), 1e-3);
    // 0.3 texel sideways along the light view's x: world points move by whole texels or not at all
    auto const texel = 2.0 / (first.projection[0][0] * renderer->shadow_map_size);
    // The first row of the modelview is the light's own x axis in world space, so the move shifts
    // the shadow map purely sideways.
    auto const right = glm::dvec3(first.modelview[0][0], first.modelview[1][0], first.modelview[2][0]);
    settings.camera.position += 0.3 * texel * right;
    auto const moved = set_up(mode::shadows);
    // One point is the origin the grid is tied to, the other lies near the camera. A shift by a
    // fraction of a texel between the two set-ups would make shadow edges crawl as the camera
    // moves, so the differences must be whole numbers.
    for (auto const &point : {glm::dvec4(0.0, 0.0, 0.0, 1.0), glm::dvec4(40.0, 3.0, -60.0, 1.0)}) {
        auto const a = world_to_clip(first) * point;
        auto const b = world_to_clip(moved) * point;
        auto const dx = (a.x - b.x) * half;
        auto const dy = (a.y - b.y) * half;
        EXPECT_NEAR(dx, std::round(dx), 1e-3);
        EXPECT_NEAR(dy, std::round(dy), 1e-3);
    }
}

TEST_F(legacy_frame, light_views_flatten_a_low_sun_and_stay_finite_overhead) {
    // The cab shadow pass measures itself by the vehicle, so one is needed before its set-up.
    board(20.0);
    // The normalised y is about -0.05, flatter than the -0.2 limit. Only y is replaced and the
    // vector is normalised again, so the sun keeps its compass direction.
    renderer->sun_direction = glm::normalize(glm::vec3(1.f, -0.05f, 0.f));
    near_vec(forward(set_up(mode::shadows).modelview), glm::normalize(glm::vec3(renderer->sun_direction.x, -0.2f, 0.f)),
             "flattened to the minimum angle");
    // Straight down is parallel to the world's up axis. A look-at built with that axis would
    // normalise a zero cross product and give NaN, so the light view needs another up vector here.
    renderer->sun_direction = {0.f, -1.f, 0.f};
    for (auto const pass_mode : {mode::shadows, mode::cabshadows}) {
        auto const config = set_up(pass_mode);
        EXPECT_TRUE(finite(config.projection) && finite(config.modelview)) << pass_mode;
        near_vec(forward(config.modelview), {0.f, -1.f, 0.f}, "straight down");
    }
}

TEST_F(legacy_frame, cube_faces_look_along_the_axes_and_picks_use_the_main_camera) {
    struct row {
        glm::vec3 axis, up;
    };
    // The order is that of the GL cube-map faces: +x, -x, +y, -y, +z, -z. Face images are stored
    // with their t axis downwards, which is why the four side faces have -y as up.
    row const faces[] = {{{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                         {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}}};
    for (int face = 0; face < 6; ++face) {
        renderer->cube_face = face;
        auto const config = set_up(mode::reflections);
        near_vec(forward(config.modelview), faces[face].axis, "axis");
        near_vec(up(config.modelview), faces[face].up, "up");
        // The scale is 1 / tan(half the angle), and tan(45 degrees) is 1.
        EXPECT_FLOAT_EQ(config.projection[0][0], 1.f) << "90 degrees";
        EXPECT_FLOAT_EQ(config.projection[1][1], 1.f) << "aspect 1";
    }
    debug_camera_active = true;
    // The debug camera moves what is drawn, but not the point from which controls and scenery are
    // picked.
    EXPECT_EQ(set_up(mode::color).camera, global_settings().debug_camera.position);
    for (auto const pass_mode : {mode::pickcontrols, mode::pickscenery}) {
        EXPECT_EQ(set_up(pass_mode).camera, global_settings().camera.position) << pass_mode;
    }
}

// The passes a frame draws, read from the framebuffers it binds and the cube faces it attaches.
class legacy_frame_passes : public legacy_frame {
protected:
    // GL entry points are plain function pointers without room for user data, so the hooks find
    // the list and the renderer through these static members. Both must be set before the hooks
    // are installed.
    static inline std::vector<int> *events = nullptr;
    static inline opengl_renderer *observed = nullptr;
    static void record_bind(GLenum target, GLuint framebuffer) {
        // Binding 0 is a return to the window and is not recorded. The reflection target is noted
        // as 40, which frame() drops because its faces are counted when they are attached; another
        // framebuffer gives 0 and would show up as an unexpected pass.
        if (framebuffer != 0) {
            auto const &r = *observed;
            events->push_back(framebuffer == r.cab_shadow_target.framebuffer ? mode::cabshadows
                              : framebuffer == r.shadow_target.framebuffer  ? mode::shadows
                              : framebuffer == r.reflection_target.framebuffer ? 40
                                                                              : 0);
        }
        real_bind(target, framebuffer);
    }
    static void record_attach(GLenum target, GLenum attachment, GLenum texture_target, GLuint texture, GLint level) {
        // The six face targets are consecutive values, so a range check finds them. Attachments of
        // ordinary textures are passed on unrecorded.
        if (texture_target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && texture_target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z) {
            events->push_back(mode::reflections);
        }
        real_attach(target, attachment, texture_target, texture, level);
    }
    static inline decltype(glad_glBindFramebuffer) real_bind = nullptr;
    static inline decltype(glad_glFramebufferTexture2D) real_attach = nullptr;

    // The passes of one frame: 2, 3, 4 per face.
    std::vector<int> frame() {
        std::vector<int> seen;
        events = &seen;
        observed = renderer;
        // The real functions are saved before the pointers are replaced, because the hooks call
        // them. The core and EXT names are both redirected so that a pass is seen whichever one
        // the renderer calls.
        real_bind = glad_glBindFramebuffer;
        real_attach = glad_glFramebufferTexture2D;
        auto const saved_ext_bind = glad_glBindFramebufferEXT;
        auto const saved_ext_attach = glad_glFramebufferTexture2DEXT;
        glad_glBindFramebuffer = glad_glBindFramebufferEXT = &record_bind;
        glad_glFramebufferTexture2D = glad_glFramebufferTexture2DEXT = &record_attach;
        renderer->Render_Frame();
        // The pointers go back before the function returns, since the hooks write into a local
        // list that ends with this call.
        glad_glBindFramebuffer = real_bind;
        glad_glFramebufferTexture2D = real_attach;
        glad_glBindFramebufferEXT = saved_ext_bind;
        glad_glFramebufferTexture2DEXT = saved_ext_attach;
        std::vector<int> passes;
        for (auto const event : seen) {
            if (event != 40) {
                passes.push_back(event);
            }
        }
        return passes;
    }
    static std::vector<int> with_faces(std::vector<int> passes) {
        // One entry for each cube face, placed after the shadow passes because that is the order
        // expected of a frame.
        passes.insert(passes.end(), 6, mode::reflections);
        return passes;
    }
};

TEST_F(legacy_frame_passes, shadows_run_while_the_last_shadow_colour_is_not_white) {
    // With a missing target its framebuffer would be 0 and its pass would go unrecorded, so the
    // comparisons below would mean nothing.
    ASSERT_NE(renderer->reflection_target.texture, 0U);
    ASSERT_NE(renderer->shadow_target.framebuffer, 0U);
    board(20.0);
    vehicle->CabViewActive = true;
    // the zero-filled first frame runs them; the cube map is due at the first ready frame
    renderer->shadow_colour = glm::vec4(0.f);
    EXPECT_EQ(frame(), with_faces({mode::cabshadows, mode::shadows}));
    EXPECT_EQ(renderer->shadow_colour, glm::vec4(0.25f, 0.3f, 0.35f, 1.f)) << "set by the sky of that frame";
    free_fly = true;
    EXPECT_EQ(frame(), std::vector<int>{mode::shadows}) << "no cab shadows in free fly";
    free_fly = false;
    simulation::player_cab = nullptr;
    EXPECT_EQ(frame(), std::vector<int>{mode::shadows}) << "none without a cab";
    // At -7 degrees the first frame still goes by the old colour and only ends with white; the
    // frame after it is the first that skips the shadows.
    flat_environment(-7.f);
    frame();
    EXPECT_EQ(renderer->shadow_colour, glm::vec4(1.f));
    EXPECT_TRUE(frame().empty()) << "a white shadow colour skips both";
    flat_environment(30.f);
    // This frame brings back a colour that is not white, so the empty list that follows can only
    // come from the wireframe setting.
    frame();
    global_settings().wireframe = true;
    EXPECT_TRUE(frame().empty());
    // The query writes two values, front and back, so the array needs room for both.
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL) << "filled again after the pass";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_frame_passes, the_cube_map_is_drawn_first_then_by_interval_or_a_long_jump) {
    // Without shadows the length of the list is the number of cube faces drawn.
    global_settings().shadows = false;
    global_settings().reflection_interval = 0.1;
    auto const faces = [this] { return static_cast<int>(frame().size()); };
    EXPECT_EQ(faces(), 6) << "the first ready frame";
    EXPECT_EQ(faces(), 0);
    // The clock has not moved, so only the distance can cause this redraw. The next step of 999 is
    // measured from the place of the last drawing and stays just under the limit of 1000.
    global_settings().camera.position.x += 1000.0;
    EXPECT_EQ(faces(), 6);
    global_settings().camera.position.x += 999.0;
    EXPECT_EQ(faces(), 0);
    now += 0.1;
    EXPECT_EQ(faces(), 6) << "the interval passed";
    // a file value 0 stores an infinite interval: never again, also not after a jump
    global_settings().reflection_interval = std::numeric_limits<double>::infinity();
    // The flag still forces one drawing under an infinite interval. After it neither a long wait
    // nor a jump of 5000 brings another.
    renderer->reflection_needs_update = true;
    EXPECT_EQ(faces(), 6);
    now += 1e6;
    global_settings().camera.position.x += 5000.0;
    EXPECT_EQ(faces(), 0);
}

TEST_F(legacy_frame, before_the_scene_is_ready_the_frame_is_the_clear_colour) {
    for (bool const ready : {false, true}) {
        simulation::is_ready = ready;
        // The second round is ready but skips rendering, so both rounds must end at the same bare
        // clear colour by different ways.
        global_settings().gfx_skiprendering = ready;
        renderer->Render_Frame();
        legacy_test::expect_colour(pixel(side / 2, side / 2), {0.2f, 0.4f, 0.33333334f});
        EXPECT_EQ(renderer->colour_pass.draw_mode, mode::color);
        EXPECT_EQ(renderer->shadow_pass.draw_mode, mode::none) << "no pass but the colour pass";
    }
}

TEST_F(legacy_frame, fog_thickens_with_overcast_and_pick_modes_draw_flat) {
    auto &settings = global_settings();
    settings.fog_end = 3000.f;
    settings.overcast = 1.5f;
    renderer->current_pass.draw_mode = mode::color;
    renderer->Setup_Drawing(true);
    GLfloat density = 0.f;
    glGetFloatv(GL_FOG_DENSITY, &density);
    // The density comes out as three times 1 / 3000, so this overcast thickens the fog beyond what
    // the fog end alone would give.
    EXPECT_FLOAT_EQ(density, 0.001f);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    settings.fog_end = 0.f;
    // The argument asks for fog, but a fog end of 0 wins and the state left on by the call above
    // is turned off.
    renderer->Setup_Drawing(true);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    for (auto const pass_mode : {mode::pickcontrols, mode::pickscenery}) {
        renderer->current_pass.draw_mode = pass_mode;
        renderer->Setup_Drawing(true);
        GLint function = 0;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
        // GL_ALWAYS lets a fragment through whatever its alpha, so the alpha test cannot remove
        // parts of what is drawn for picking.
        EXPECT_EQ(function, GL_ALWAYS);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
    }
}

TEST_F(legacy_frame, present_writes_the_texts_of_the_saved_passes) {
    global_settings().shadows = false;
    // The texts are written at present from the passes the frame saved, so a frame has to be
    // rendered first.
    renderer->Render_Frame();
    renderer->Present_Frame();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with these words.
    EXPECT_EQ(renderer->Timing_Text().rfind("cpu frame total: ", 0), 0U);
    EXPECT_EQ(renderer->Timing_Text().find(" shadows: "), std::string::npos);
    EXPECT_EQ(renderer->Statistics_Text().rfind("triangles: ", 0), 0U);
    EXPECT_NE(renderer->Statistics_Text().find("particles: "), std::string::npos);
}

TEST_F(legacy_frame, the_tick_steps_once_a_second_and_reports_the_first_gl_error) {
    global_settings().targetfps = 0.f;
    global_settings().fpsaverage = 0.f;
    stopwatch_table()[stopwatch::gfx_total].average = 400.f; // 20 ms a frame
    // An unknown capability raises GL_INVALID_ENUM, which is 1280. GL keeps the error until it is
    // read, so it waits through the first two ticks.
    glEnable(0xFFFF);
    // Two ticks add up to 0.8 and do nothing yet. The third reaches 1.2 and runs the step, with
    // 1000 / 20 ms = 50 frames a second; the elapsed time then restarts at 0 and the extra 0.2 is
    // not carried over.
    renderer->Tick(0.4);
    renderer->Tick(0.4);
    EXPECT_TRUE(global_settings().last_gl_error.empty());
    EXPECT_EQ(renderer->Current_Fps(), 0.f);
    renderer->Tick(0.4);
    EXPECT_EQ(global_settings().last_gl_error, "1280 ()");
    EXPECT_FLOAT_EQ(renderer->Current_Fps(), 50.f);
    EXPECT_EQ(renderer->elapsed, 0.0);
    // a ready scene's tick brought the dome's buffers up to date
    EXPECT_NE(renderer->sky.colours, 0U);
    EXPECT_FALSE(global_environment().dome.colours_changed);
    // in debug mode the once-a-second step adds the texture memory report to the timing text
    renderer->Present_Frame();
    // The plain text is copied before the tick, since the report is appended to the renderer's own
    // text. Elapsed time is 0 here, so one tick of 1.0 is enough to reach the step.
    auto const plain_text = renderer->Timing_Text();
    debug_mode = true;
    renderer->Tick(1.0);
    debug_mode = false;
    EXPECT_EQ(renderer->Timing_Text(), plain_text + renderer->textures->memory_report());
}

TEST_F(legacy_frame, resource_sweeps_run_once_a_second_with_a_ready_simulation_and_their_setting) {
    // Keeps the ticks from running pick passes of their own.
    global_settings().mouse_control_active = false;
    auto const chunk = renderer->Add_Geometry(gfx::vertex_list(3), renderer->Make_Geometry_Bank(), GL_TRIANGLES);
    // draws and binds stamp the time of the last sweep: a sweep moves the stamp on
    auto const use = [&] {
        renderer->banks->draw_chunk(chunk, 0);
        renderer->Use_Texture(renderer->smoke_texture);
        return std::pair{renderer->banks->last_use(chunk), renderer->textures->last_use(renderer->smoke_texture)};
    };
    struct row {
        bool ready;
        bool sweep;
        double delta;
        bool swept;
    };
    auto previous = use();
    // The first three rows each miss one condition: a ready simulation, the setting, a full
    // second. The 0.4 stays on the counter, so the fourth row steps at 1.4 and sweeps; the last
    // reaches its second with neither of the other two.
    for (auto const &entry : {row{false, true, 1.0, false}, row{true, false, 1.0, false}, row{true, true, 0.4, false},
                              row{true, true, 1.0, true}, row{false, false, 1.0, false}}) {
        SCOPED_TRACE(testing::Message() << "ready " << entry.ready << ", sweep " << entry.sweep << ", tick "
                                        << entry.delta);
        simulation::is_ready = entry.ready;
        global_settings().gfx_resource_sweep = entry.sweep;
        renderer->Tick(entry.delta);
        auto const stamps = use();
        EXPECT_EQ(stamps.first > previous.first, entry.swept) << "geometry";
        EXPECT_EQ(stamps.second > previous.second, entry.swept) << "textures";
        // Each row is compared with the one before it, so a sweep counts only for the row it
        // happened in.
        previous = stamps;
    }
}

TEST_F(legacy_frame, a_changed_season_reloads_the_variant_materials_once_a_second_after_the_first_is_kept) {
    auto &settings = global_settings();
    settings.mouse_control_active = false;
    settings.update_item_materials = true;
    settings.season = "summer:";
    tree->write_texture_file("dry.tga", legacy_test::white_tga(4));
    tree->write_texture_file("wet.tga", legacy_test::white_tga(4));
    // Summer has no block of its own here and takes the texture at the top, while winter would
    // take the other one.
    tree->write_texture_file("wall.mat", "texture1: dry\nwinter: {\n texture1: wet\n}\n");
    auto const wall = renderer->Lookup_Material("wall", true);
    ASSERT_NE(wall, 0);
    // Goes through the handle again at each call, so it shows what a reload put behind the same
    // handle.
    auto const slot_1 = [&] { return renderer->Texture_Data(renderer->Material_Data(wall).textures[0]).name; };
    ASSERT_EQ(slot_1(), "textures/dry");
    // the first season seen is only remembered
    settings.season = "winter:";
    renderer->Tick(1.0);
    EXPECT_EQ(slot_1(), "textures/dry");
    settings.season = "summer:";
    // The two textures change places in the file. Back in summer a reload must give wet, whereas
    // keeping the old material, or still choosing the winter block, would give dry.
    tree->write_texture_file("wall.mat", "texture1: wet\nwinter: {\n texture1: dry\n}\n");
    renderer->Tick(0.5);
    EXPECT_EQ(slot_1(), "textures/dry") << "not before the second is up";
    renderer->Tick(0.5);
    EXPECT_EQ(slot_1(), "textures/wet");
    // without "Update Item Materials" a change is left alone
    settings.update_item_materials = false;
    settings.season = "autumn:";
    // The file would now give dry, so a reload that ignored the setting could be seen.
    tree->write_texture_file("wall.mat", "texture1: dry\nwinter: {\n texture1: wet\n}\n");
    renderer->Tick(1.0);
    EXPECT_EQ(slot_1(), "textures/wet");
}

TEST_F(legacy_frame, closed_pick_gates_answer_every_waiting_caller_with_none) {
    auto &settings = global_settings();
    int controls = 0;
    int nodes = 0;
    auto const queue = [&] {
        // The comparison adds 1 only for an answer of null, so these counters would not move for a
        // real pick. The callbacks refer to locals of this test and have to be answered before it
        // ends.
        renderer->Queue_Control_Pick([&](TSubModel const *picked, glm::vec2) { controls += picked == nullptr; });
        renderer->Queue_Node_Pick([&](scene::basic_node *picked) { nodes += picked == nullptr; });
    };
    settings.mouse_control_active = false;
    queue();
    // Picks are answered at the next tick, however short; they do not wait for the once-a-second
    // step.
    renderer->Tick(0.01);
    EXPECT_EQ(controls, 1);
    EXPECT_EQ(nodes, 1);
    // open: free fly in debug mode answers nodes from a pick pass; controls stay closed in free fly
    settings.mouse_control_active = true;
    free_fly = true;
    debug_mode = true;
    queue();
    renderer->Tick(0.01);
    // Debug mode is global and not reset by TearDown, so it is cleared before the checks; free fly
    // is reset there.
    debug_mode = false;
    EXPECT_EQ(controls, 2);
    EXPECT_EQ(nodes, 2) << "nothing under the pointer";
    EXPECT_EQ(renderer->Last_Picked_Control(), nullptr);
    EXPECT_EQ(renderer->Last_Picked_Node(), nullptr);
    // Nothing was queued since the last tick, so a counter that moved now would mean an answered
    // caller had stayed in the queue.
    renderer->Tick(0.01);
    EXPECT_EQ(controls, 2) << "each answered once";
}

} // namespace
