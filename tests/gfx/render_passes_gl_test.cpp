// The modern renderer's frames on a hidden 256 x 256 window: pass order, reflection refreshes, cascades, flat scenery and lights.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "application/application.h"
#include "application/view_camera.h"
#include "cab/driver_cab.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "core/timer.h"
#include "gfx/pick_pixels.h"
#include "gfx/gfx_renderer.h"
#include "gfx/transform_stacks.h"
#include "gl/debug_marker.h"
#include "gl/framebuffer.h"
#include "gl/ubo.h"
#include "gl/vao.h"
#include "gl_gfx_support.h"
#include "scene_builders.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "scene/headlights.h"
#include "scene/shape_node.h"
#include "scene/traction.h"
#include "scene/world_region.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "resources/texture.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"
#include "vr/vr_backend_registry.h"

namespace {

constexpr int side = 256;
constexpr int modelview_stack = 0x1700; // GL_MODELVIEW

// colour = param[0], no light and no fog: the expected pixels are the shapes' diffuse colours
constexpr char const *flat_shader = "#include <common>\n#param (color, 0, 0, 4, diffuse)\n"
                                    "layout(location = 0) out vec4 out_color;\n"
                                    "#if MOTIONBLUR_ENABLED\nlayout(location = 1) out vec4 out_motion;\n#endif\n"
                                    "void main() { out_color = FBOUT(param[0]);\n"
                                    "#if MOTIONBLUR_ENABLED\nout_motion = vec4(0.0);\n#endif\n}\n";

using gfx_test::quad;

// An uncompressed TGA of the side whose left half has alpha 0 and right half 160 (where linear and nearest
// filtering cross 0.5 apart); 24 bits: no alpha at all.
std::string half_holed_tga(int size, int bits) {
    // The header is 18 zero bytes into which only the needed fields are written; image type 2 is
    // the uncompressed true-colour kind.
    std::string file(18, '\0');
    file[2] = 2;
    // Width and height are 16-bit fields of which only the low byte is written here, so the size
    // must stay below 256. The tests use 8.
    file[12] = static_cast<char>(size);
    file[14] = static_cast<char>(size);
    file[16] = static_cast<char>(bits);
    // The descriptor states how many alpha bits a pixel has. It has to agree with the pixel loop
    // below, which appends a fourth byte for 32 bits only.
    file[17] = bits == 32 ? 8 : 0;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            file += std::string(3, '\x80');
            if (bits == 32) {
                file += column < size / 2 ? '\0' : '\xa0';
            }
        }
    }
    return file;
}

// A quad in the x-y plane whose u runs from 0 at its left edge to 1 at its right one.
scene::shape_node textured_quad(glm::dvec3 const &centre, float half, material_ref material) {
    scene::shape_node shape;
    // Two triangles whose corners serve as texture coordinate and, mapped from 0..1 to -1..1 and
    // scaled by half, as position. With half = 0.5, u = 0.25 lies 0.25 m left of the centre.
    glm::vec2 const corners[] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    for (auto const &uv : corners) {
        glm::dvec3 const offset((uv.x * 2.f - 1.f) * half, (uv.y * 2.f - 1.f) * half, 0.0);
        shape.vertices.push_back({centre + offset, {0.f, 0.f, 1.f}, uv});
    }
    // The mean equals the given centre: the two corners that occur twice lie opposite each other
    // and balance. add_shape picks the section by this value.
    shape.centre = scene::vertex_mean(shape.vertices);
    // The largest double keeps the maximum range from ever excluding the shape, so what a test
    // sees depends on the pass and not on this limit.
    shape.range_max_squared = std::numeric_limits<double>::max();
    shape.diffuse = glm::vec4(1.f);
    shape.material = material;
    return shape;
}

class render_passes : public test_support::gl_test {
protected:
    void SetUp() override {
        open_window({.width = side, .height = side});
        // open_window reports a skip or a fatal failure through the test's state and then just
        // returns, so without this check the setup would go on with no context.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gfx_test::use_plain_square_target(side);
        // The settings are global, so the values that decide what a pass draws are put back to a
        // plain scene for each test: no fog, no overcast, and the camera at the origin, from where
        // the expected pixels are worked out.
        auto &settings = global_settings();
        settings.gfx_bloom_layers = 1; // the passes end in the bloom's target; it adds nothing
        settings.gfx_bloom_mix = 0.f;
        settings.gfx_smoke = false;
        settings.fog_end = 0.f;
        settings.overcast = 0.f;
        settings.camera = {};
        tree = std::make_unique<gfx_test::shader_tree>();
        // The shader and the material are written before start(), which looks the material up. A
        // material's "shader: flat" stands for the file mat_flat.frag.
        tree->write_shader("mat_flat.frag", flat_shader);
        tree->write_texture_file("flat.mat", "shader: flat\n");
        // The pass names arrive here in the order the renderer sets its markers, and most checks
        // of pass order and pass counts read this list. The lambda holds this, so TearDown takes
        // the sink away first.
        gl::set_marker_sink([this](std::string_view name) { markers.emplace_back(name); });
    }
    void TearDown() override {
        gl::set_marker_sink({});
        // The global pointer is cleared before its region is destroyed, so that nothing can reach
        // a dead region through it. The renderer goes next, while the window and its context still
        // exist, because its destructor has GL objects to delete.
        simulation::region = nullptr;
        region.reset();
        // renderer is set only by start(). A test that destroys the renderer itself must also set
        // this pointer to null, or the reset would be followed by a check that has nothing to
        // judge.
        if (renderer != nullptr) {
            global_renderer().reset();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after destruction";
        }
        simulation::is_ready = false;
        simulation::player_cab = nullptr;
        free_fly = false;
        global_environment().sun.apparent_elevation = 0.0;
        tree.reset();
        gl_test::TearDown();
    }
    // On the harness's window, or on a window of the application's list (which extra windows share).
    void start(GLFWwindow *main_window = nullptr) {
        // The renderer is owned by the global slot, and the member is a plain view of it for
        // access to the modern renderer's own fields. The slot is filled before Startup runs.
        global_renderer() = std::make_unique<opengl33_renderer>();
        renderer = static_cast<opengl33_renderer *>(global_renderer().get());
        ASSERT_TRUE(renderer->Startup(main_window != nullptr ? main_window : window->get()));
        // 0 is the answer for a material that was not found. The ASSERT ends start() but not the
        // calling test, so a caller that depends on it wraps the call in ASSERT_NO_FATAL_FAILURE.
        flat = renderer->Lookup_Material("flat", true);
        ASSERT_NE(flat, 0);
        region = std::make_unique<scene::world_region>();
        simulation::region = region.get();
        // Set last, once region and renderer are in place: before that a frame draws neither
        // shadows nor scenery.
        simulation::is_ready = true;
    }
    // The section is found from the shape's centre, and only then is the shape moved into it, so
    // whoever builds a shape has to fill in the centre first.
    void add_shape(scene::shape_node shape) { region->section_at(shape.centre).insert_shape(std::move(shape)); }
    // Counts since the last markers.clear(). A test that draws several frames without clearing
    // therefore sees their sum.
    std::size_t count(std::string const &name) const { return std::count(markers.begin(), markers.end(), name); }
    // Filters the markers but keeps their order and their repeats, so a comparison with an
    // expected list also catches a pass that ran twice.
    std::vector<std::string> only(std::vector<std::string> const &names) const {
        std::vector<std::string> kept;
        for (auto const &marker : markers) {
            if (std::find(names.begin(), names.end(), marker) != names.end()) {
                kept.push_back(marker);
            }
        }
        return kept;
    }
    // A material whose program samples the environment cube, as a reflective one would.
    void sample_environment_map() {
        // The sampler's name is what matters, as envmap is one of the names with a fixed unit. The
        // lookup below loads the program, and from then on the renderer has a reason to draw the
        // reflection map.
        tree->write_shader("mat_envmap.frag", "#include <common>\nuniform samplerCube envmap;\n"
                                              "layout(location = 0) out vec4 out_color;\n"
                                              "#if MOTIONBLUR_ENABLED\nlayout(location = 1) out vec4 out_motion;\n#endif\n"
                                              "void main() { out_color = FBOUT(texture(envmap, vec3(0.0, 0.0, -1.0)));\n"
                                              "#if MOTIONBLUR_ENABLED\nout_motion = vec4(0.0);\n#endif\n}\n");
        tree->write_texture_file("envmap.mat", "shader: envmap\n");
        ASSERT_NE(renderer->Lookup_Material("envmap", true), 0);
    }
    // The scene's linear colour at the window's centre: bloom with mix 0 leaves it in the main target.
    glm::vec4 scene_centre() {
        // Starts at -1, which no drawn colour here equals, so a read that failed cannot pass for
        // black. The float read also keeps values as they are, without rounding them to bytes.
        glm::vec4 pixel(-1.f);
        renderer->viewports.front()->main_fb->bind();
        glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_FLOAT, &pixel[0]);
        gl::framebuffer::unbind();
        return pixel;
    }

    std::unique_ptr<gfx_test::shader_tree> tree;
    opengl33_renderer *renderer = nullptr; // owned by global_renderer()
    std::unique_ptr<scene::world_region> region;
    material_ref flat = 0;
    std::vector<std::string> markers;
};

TEST_F(render_passes, the_cab_goes_before_the_world_in_dry_weather_and_after_it_in_rain) {
    // This list does two jobs: it is the filter for the markers and also the expected order in dry
    // weather. The rows put the limit just above an overcast of 1: 1.0 still counts as dry, 1.01
    // as rain.
    std::vector<std::string> const names{"render environment", "render opaque cab", "render opaque region",
                                         "render translucent region", "render translucent cab"};
    struct row {
        float overcast;
        std::vector<std::string> expected;
    };
    row const rows[] = {
        {1.f, names},
        {1.01f,
         {"render environment", "render opaque region", "render translucent region", "render opaque cab",
          "render translucent cab"}},
    };
    start();
    auto cab = std::make_unique<TDriverCab>();
    // The global is a borrowed pointer to a cab that belongs to this test's body; TearDown sets it
    // back to null.
    simulation::player_cab = cab.get();
    for (auto const &[overcast, expected] : rows) {
        global_settings().overcast = overcast;
        markers.clear();
        ASSERT_TRUE(renderer->Render_Frame());
        EXPECT_EQ(only(names), expected) << overcast;
    }
    // Free fly leaves the cab in place and only changes the view. Both cab passes must vanish
    // while the region is still drawn once.
    free_fly = true;
    markers.clear();
    renderer->Render_Frame();
    EXPECT_EQ(count("render opaque cab") + count("render translucent cab"), 0U);
    EXPECT_EQ(count("render opaque region"), 1U);

    // what every frame leaves behind
    GLint value = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    // Asks for indexed binding point 0, the one the scene block of every linked program refers to.
    // Another buffer left there would feed wrong data to the next frame.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &value);
    EXPECT_EQ(static_cast<GLuint>(value), renderer->scene_ubo->id);
    EXPECT_EQ(glfwGetCurrentContext(), window->get());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One API at a time: this case loads the GLES entry points of its own window.
TEST_F(render_passes, a_gles_frame_draws_the_scenery_without_errors) {
    // Replaces the desktop window that SetUp opened. The setting for GLES is changed before
    // start(), so the renderer is built for this context from the beginning.
    open_window({.gles = true, .major = 3, .minor = 0, .width = side, .height = side});
    ASSERT_FALSE(HasFatalFailure());
    global_settings().gfx_usegles = true;
    global_settings().gfx_shadowmap_enabled = true;
    start();
    add_shape(quad({0.0, 0.0, -10.0}, 2.f, {0.5f, 0.25f, 0.125f, 1.f}, flat, false));
    renderer->Render_Frame();
    renderer->Render_Frame();
    EXPECT_EQ(renderer->frame_statistics[0].shapes, 1U);
    // Two frames give two markers, one shadow pass for each frame.
    EXPECT_EQ(count("rendermode::shadows"), 2U);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(render_passes, nothing_is_drawn_before_the_simulation_is_ready_or_with_rendering_skipped) {
    global_settings().gfx_shadowmap_enabled = true;
    start();
    add_shape(quad({0.0, 0.0, -10.0}, 5.f, {1.f, 1.f, 1.f, 1.f}, flat, false));
    // The two reasons are tested one at a time: first not ready with rendering allowed, then ready
    // with rendering skipped. Each must be enough alone.
    for (bool const ready : {false, true}) {
        simulation::is_ready = ready;
        global_settings().gfx_skiprendering = ready;
        markers.clear();
        renderer->Render_Frame();
        EXPECT_EQ(count("rendermode::shadows"), 0U) << ready;
        EXPECT_EQ(count("render opaque region"), 0U) << ready;
        // Read from the window itself and not from a scene target. Opaque black shows that the
        // frame was still cleared, although nothing was drawn into it.
        std::array<std::uint8_t, 4> pixel{};
        glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 0, 0, 255})) << ready;
    }
}

TEST_F(render_passes, a_flat_shape_shows_its_colour_in_the_scene_target) {
    start();
    add_shape(quad({0.0, 0.0, -10.0}, 2.f, {0.5f, 0.25f, 0.125f, 1.f}, flat, false));
    renderer->Render_Frame();
    auto const pixel = scene_centre();
    EXPECT_NEAR(pixel.r, 0.5f, 1e-3f);
    EXPECT_NEAR(pixel.g, 0.25f, 1e-3f);
    EXPECT_NEAR(pixel.b, 0.125f, 1e-3f);
    // Entry 0 of the frame statistics belongs to the colour pass; the entries from 1 on belong to
    // the shadow cascades.
    EXPECT_EQ(renderer->frame_statistics[0].shapes, 1U);
    EXPECT_EQ(renderer->collected_sections, 1U);

    // the quad covers the middle only: the corner shows the sky
    glm::vec4 corner(-1.f);
    renderer->viewports.front()->main_fb->bind();
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_FLOAT, &corner[0]);
    gl::framebuffer::unbind();
    // The three channel differences are added up, so the corner passes if any channel is clearly
    // away from the quad's colour. The sky's exact colour does not matter.
    EXPECT_GT(std::abs(corner.r - 0.5f) + std::abs(corner.g - 0.25f) + std::abs(corner.b - 0.125f), 0.01f);
    EXPECT_TRUE(global_settings().last_gl_error.empty()) << global_settings().last_gl_error;
}

TEST_F(render_passes, the_editor_resolves_the_pointer_over_the_ground_in_the_colour_pass) {
    start();
    add_shape(quad({0.0, 0.0, -10.0}, 20.f, {0.5f, 0.5f, 0.5f, 1.f}, flat, false));
    // The pointer is at the window's centre and the camera looks along -z, so the ray meets the
    // wall at (0, 0, -10).
    global_settings().cursor_position = {side / 2.f, side / 2.f};
    // the depth read answers a frame after its request
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(renderer->Render_Frame());
        glFinish();
    }
    EXPECT_EQ(renderer->Pointer_World_Position(), glm::dvec3(0.0)) << "not in the editor";

    global_settings().editor_active = true;
    // The origin doubles as "no answer yet". The loop ends as soon as another position shows up
    // and gives up after 20 frames; glFinish lets the pending depth read complete between frames.
    for (int frame = 0; frame < 20 && renderer->Pointer_World_Position() == glm::dvec3(0.0); ++frame) {
        ASSERT_TRUE(renderer->Render_Frame());
        glFinish();
    }
    auto const pointer = renderer->Pointer_World_Position();
    EXPECT_NEAR(pointer.x, 0.0, 0.1);
    EXPECT_NEAR(pointer.y, 0.0, 0.1);
    EXPECT_NEAR(pointer.z, -10.0, 0.01);
}

TEST_F(render_passes, translucent_cells_blend_from_the_farthest_to_the_nearest) {
    start();
    // the camera in the middle of a cell, the red quad in the next cell beyond the blue one
    global_settings().camera.position = {125.0, 0.0, 125.0};
    // An opaque black wall behind both quads, so the sky adds nothing to the blend.
    add_shape(quad({125.0, 0.0, -200.0}, 300.f, {0.f, 0.f, 0.f, 1.f}, flat, false));
    add_shape(quad({125.0, 0.0, -60.0}, 100.f, {1.f, 0.f, 0.f, 0.5f}, flat, true));
    add_shape(quad({125.0, 0.0, 100.0}, 20.f, {0.f, 0.f, 1.f, 0.5f}, flat, true));
    renderer->Render_Frame();
    auto const pixel = scene_centre();
    // Red over black gives 0.5 red; blue over that halves it to 0.25 and adds 0.5 blue. The
    // opposite order would give 0.5 red and 0.25 blue, so the values prove the order of the cells.
    EXPECT_NEAR(pixel.r, 0.25f, 1e-3f);
    EXPECT_NEAR(pixel.g, 0.f, 1e-3f);
    EXPECT_NEAR(pixel.b, 0.5f, 1e-3f);
    EXPECT_EQ(renderer->visible_cells.size(), 2U);
}

TEST_F(render_passes, reflections_refresh_at_start_and_after_a_long_camera_jump) {
    global_settings().gfx_envmap_enabled = true;
    start();
    ASSERT_NO_FATAL_FAILURE(sample_environment_map());
    struct row {
        double jump;
        std::size_t faces;
    };
    // The rows build on each other. The first frame fills the map, standing still does nothing,
    // 1000 m refreshes it, and the last jump is measured from there: 999 m is just too short. A
    // refresh draws the six faces of the cube.
    for (auto const &[jump, faces] : {row{0.0, 6}, row{0.0, 0}, row{1000.0, 6}, row{999.0, 0}}) {
        global_settings().camera.position.x += jump;
        markers.clear();
        renderer->Render_Frame();
        EXPECT_EQ(count("rendermode::reflections"), faces) << jump;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(render_passes, an_interval_of_zero_never_refreshes_and_a_timed_one_does) {
    global_settings().gfx_envmap_enabled = true;
    // With 0 not even the first map is drawn, and the jump of 5000 m, well over the 1000 m that
    // refresh it otherwise, changes nothing.
    global_settings().reflection_interval = 0.0;
    start();
    ASSERT_NO_FATAL_FAILURE(sample_environment_map());
    renderer->Render_Frame();
    global_settings().camera.position.x += 5000.0;
    renderer->Render_Frame();
    EXPECT_EQ(count("rendermode::reflections"), 0U);
    // An infinite interval never comes due by time, yet the first map is still owed. The second
    // frame stands still and adds no faces.
    global_settings().reflection_interval = std::numeric_limits<double>::infinity();
    markers.clear();
    renderer->Render_Frame();
    renderer->Render_Frame();
    EXPECT_EQ(count("rendermode::reflections"), 6U) << "the first map only";
}

TEST_F(render_passes, the_reflection_map_is_drawn_only_once_a_material_samples_it) {
    global_settings().gfx_envmap_enabled = true;
    start();
    add_shape(quad({0.0, 0.0, -10.0}, 5.f, {1.f, 1.f, 1.f, 1.f}, flat, false));
    renderer->Render_Frame();
    // The jump alone would be enough for a refresh, so a count of 0 after it can only come from
    // the cube having no reader.
    global_settings().camera.position.x += 5000.0;
    renderer->Render_Frame();
    EXPECT_EQ(count("rendermode::reflections"), 0U) << "no program samples the cube";
    ASSERT_NO_FATAL_FAILURE(sample_environment_map());
    markers.clear();
    renderer->Render_Frame();
    renderer->Render_Frame();
    EXPECT_EQ(count("rendermode::reflections"), 6U) << "the first map, once one does";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(render_passes, wires_marked_not_drawn_are_left_out) {
    start();
    TTraction wire(scene::node_header{});
    // The wire's end points are world positions, while the vertices of its geometry are relative
    // to location: -1 and 1 on x around (0, 0, -10).
    wire.location = {0.0, 0.0, -10.0};
    wire.Point1 = {-1.0, 0.0, -10.0};
    wire.Point2 = {1.0, 0.0, -10.0};
    gfx::vertex_list line(2);
    line[0].position = {-1.f, 0.f, 0.f};
    line[1].position = {1.f, 0.f, 0.f};
    wire.Geometry = renderer->Add_Geometry(line, renderer->Make_Geometry_Bank(), GL_LINES);
    struct row {
        unsigned flags;
        unsigned drawn;
        char const *what;
    };
    // Bit 0x80 alone decides. 0x01 changes nothing, whether it stands by itself or beside 0x80, so
    // a plain test for any damage would fail the second row.
    for (auto const &[flags, drawn, what] : {row{0x00u, 1u, "sound"}, row{0x01u, 1u, "worn"},
                                             row{0x80u, 0u, "not drawn"}, row{0x81u, 0u, "worn, not drawn"}}) {
        wire.DamageFlags = flags;
        // The wire is drawn without a whole frame, so the mode, the pass and the empty statistics
        // that a frame would set up are provided here for each row. Without the reset the counts
        // of the rows would add up.
        renderer->current_mode = rendermode::color;
        renderer->Prepare_Pass(*renderer->viewports.front(), renderer->current_pass, rendermode::color);
        renderer->statistics = {};
        renderer->Render_Alpha_Traction(wire);
        EXPECT_EQ(renderer->statistics.traction, drawn) << what;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(render_passes, cascades_draw_by_day_and_stop_once_the_shadow_colour_turned_white) {
    global_settings().gfx_shadowmap_enabled = true;
    start();
    add_shape(quad({0.0, 0.0, -10.0}, 5.f, {1.f, 1.f, 1.f, 1.f}, flat, false));
    global_environment().sun.apparent_elevation = 30.0;
    // The light must point downwards for the day's cascades. The slant on x and z makes the
    // light's view differ from a plain look from above.
    global_settings().daylight.direction = glm::normalize(glm::vec3(0.3f, -1.f, 0.2f));
    renderer->Render_Frame();
    renderer->Render_Frame();
    EXPECT_EQ(count("rendermode::shadows"), 2U);
    EXPECT_GT(renderer->frame_statistics[1].shapes, 0U) << "cascade 0 draws the shape by day";
    // the first night frame still tests the day's colour; the second draws nothing
    global_environment().sun.apparent_elevation = -7.0;
    renderer->Render_Frame();
    renderer->Render_Frame();
    // Cascades 0 to 2 sit in entries 1 to 3. Both counts are checked, since a draw call without a
    // shape would show in the second one only.
    for (std::size_t cascade = 1; cascade <= 3; ++cascade) {
        EXPECT_EQ(renderer->frame_statistics[cascade].shapes, 0U) << cascade;
        EXPECT_EQ(renderer->frame_statistics[cascade].drawcalls, 0U) << cascade;
    }
    EXPECT_EQ(renderer->shadow_colour, glm::vec4(1.f));
    // the cascades meet the colour pass: its view-space origin is the camera, inside cascade 0's map
    auto const lit = renderer->scene_ubs.lightview[0] * glm::vec4(0.f, 0.f, 0.f, 1.f);
    // lightview leads from view space to the coordinates of the shadow map, where the map covers 0
    // to 1. A camera outside that range would mean that the two passes disagree about the space
    // they share.
    EXPECT_GE(lit.x / lit.w, 0.f);
    EXPECT_LE(lit.x / lit.w, 1.f);
    EXPECT_GE(lit.y / lit.w, 0.f);
    EXPECT_LE(lit.y / lit.w, 1.f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The shadow pass samples alpha-tested textures through its own samplers: the depth must be what the
// textures' own sampling state gives, the holes must stay holes, and no sampler may outlive the pass.
TEST_F(render_passes, alpha_tested_shadows_keep_their_holes_through_the_shadow_samplers) {
    auto &settings = global_settings();
    settings.gfx_shadowmap_enabled = true;
    // Both the size and the shadow switch are set before start(), as the renderer builds its
    // shadow targets from them. 512 keeps the full read of the layer small.
    settings.shadow_map_size = 512;
    // The two pictures differ in the alpha channel alone. The 24-bit one is the control: a quad
    // that casts no shadow for another reason would show up there too.
    tree->write_texture_file("holed.tga", half_holed_tga(8, 32));
    tree->write_texture_file("solid.tga", half_holed_tga(8, 24));
    tree->write_texture_file("holed.mat", "shader: flat\ntexture1: holed\n");
    tree->write_texture_file("solid.mat", "shader: flat\ntexture1: solid\n");
    start();
    auto const holed = renderer->Lookup_Material("holed", true);
    auto const solid = renderer->Lookup_Material("solid", true);
    // Each quad is 1 m wide, so they span -1.3 to -0.3 and 0.3 to 1.3 on x. The gap keeps one
    // shadow from covering the texels sampled for the other.
    glm::dvec3 const holed_centre(-0.8, 0.0, -4.0);
    glm::dvec3 const solid_centre(0.8, 0.0, -4.0);
    add_shape(textured_quad(holed_centre, 0.5f, holed));
    add_shape(textured_quad(solid_centre, 0.5f, solid));
    global_environment().sun.apparent_elevation = 30.0;
    // The light comes from above and behind the viewer and has no x part, so it falls on the front
    // of both quads and their shadows stay side by side. The vector already has length 1: 0.36 +
    // 0.64.
    settings.daylight.direction = glm::normalize(glm::vec3(0.f, -0.6f, -0.8f));
    auto const size = static_cast<int>(settings.shadow_map_size);
    // Reads the whole first layer of the shadow texture through a framebuffer made for the
    // purpose. Only the read binding is touched, and it is put back afterwards, so the renderer's
    // own record of its targets stays true.
    auto const cascade_0 = [&] {
        std::vector<float> depth(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        GLuint reader = 0;
        glGenFramebuffers(1, &reader);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, reader);
        glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                  static_cast<GLuint>(renderer->targets.shadow_tex->id), 0, 0);
        // The temporary framebuffer has a depth attachment only. Without this its read buffer
        // would name a colour attachment that does not exist, which can make it incomplete.
        glReadBuffer(GL_NONE);
        glReadPixels(0, 0, size, size, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &reader);
        return depth;
    };
    renderer->Render_Frame();
    auto const sampled = cascade_0();
    // The sampler binding belongs to the active texture unit, so unit 0 is selected before asking.
    // 0 means that no sampler object overrides the texture's own state.
    opengl_texture::select_unit(0);
    GLint sampler = -1;
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    EXPECT_EQ(sampler, 0) << "the colour pass samples with the textures' own state";
    ASSERT_GT(renderer->frame_statistics[1].shapes, 0U);

    // the depth at a world point, through the cascade's own shadow coordinates
    auto const depth_at = [&](std::vector<float> const &depth, glm::dvec3 const &point) {
        // The same path as in the colour pass: the point is first taken relative to the camera, in
        // doubles, and then only rotated into view space, which is what lightview expects.
        auto const view = glm::mat4(glm::mat3(renderer->colour_pass.view)) *
                          glm::vec4(glm::vec3(point - renderer->colour_pass.camera), 1.f);
        auto coordinates = renderer->scene_ubs.lightview[0] * view;
        coordinates /= coordinates.w;
        // A coordinate of 0.5 on a 512 map is texel 256. The clamp keeps a value of exactly 1 on
        // the last texel instead of one past the end.
        auto const x = std::clamp(static_cast<int>(coordinates.x * static_cast<float>(size)), 0, size - 1);
        auto const y = std::clamp(static_cast<int>(coordinates.y * static_cast<float>(size)), 0, size - 1);
        return depth[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
    };
    // The clear depth is read from GL, because it depends on the direction of the depth range in
    // use. A texel that still holds it was not covered by any caster.
    float cleared = 0.f;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &cleared);
    EXPECT_EQ(depth_at(sampled, holed_centre - glm::dvec3(0.25, 0.0, 0.0)), cleared) << "the hole casts nothing";
    // A quarter metre to the right is u = 0.75, where alpha is 160 / 255, about 0.63, and passes a
    // test at 0.5. The same step to the left is u = 0.25 with alpha 0.
    EXPECT_NE(depth_at(sampled, holed_centre + glm::dvec3(0.25, 0.0, 0.0)), cleared);
    EXPECT_NE(depth_at(sampled, solid_centre - glm::dvec3(0.25, 0.0, 0.0)), cleared);
    EXPECT_NE(depth_at(sampled, solid_centre + glm::dvec3(0.25, 0.0, 0.0)), cleared);

    {
        // the same frame with the textures' own sampling state
        gfx_test::replaced<glad_glBindSampler> none([](GLuint, GLuint) {});
        // Calls that would bind a sampler do nothing inside this block, so the textures' own state
        // applies. The replacement ends with the block, before anything else binds samplers.
        renderer->Render_Frame();
    }
    // An exact comparison of all 262144 texels. EXPECT_TRUE on the result keeps them out of the
    // message when it fails.
    EXPECT_TRUE(cascade_0() == sampled) << "the samplers change no shadow texel";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(render_passes, the_matrices_carry_the_pass_projection_and_the_view_rotation_only) {
    start();
    auto &camera = global_settings().camera;
    // A position far from the origin makes a translation that slipped into the matrix obvious. The
    // yaw and pitch give the rotation something to carry.
    camera.position = {1000.0, 20.0, -3000.0};
    camera.yaw = 0.5;
    camera.pitch = -0.1;
    renderer->Prepare_Pass(*renderer->viewports.front(), renderer->current_pass, rendermode::color);
    renderer->Setup_Matrices();
    auto const &stacks = gfx::global_transform_stacks();
    // 0x1701 is the key of the projection stack, as 0x1700 is that of the modelview one.
    EXPECT_EQ(stacks.top(0x1701), renderer->current_pass.projection);
    auto const &modelview = stacks.top(0x1700);
    // The last column has to be that of a pure rotation. Positions are made relative to the camera
    // before they get here, so a translation in the matrix would move everything twice.
    EXPECT_EQ(modelview[3], glm::vec4(0.f, 0.f, 0.f, 1.f));
    view_camera reference;
    // Copies only the base part, the camera's state, into a full view camera, whose matrix then
    // serves as the reference. Its translation is ignored below: the loops compare the 3 x 3
    // rotation only.
    static_cast<camera_state &>(reference) = camera;
    glm::dmat4 view(1.0);
    reference.write_view_matrix(view);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(modelview[column][row], view[column][row], 1e-6) << column << row;
        }
    }
    EXPECT_EQ(renderer->current_pass.camera, camera.position);
    // the colour range never drops below 2000 m
    global_settings().basedrawrange = 500.f;
    // The pass is prepared again because the range is worked out there; changing the setting alone
    // leaves the old pass as it was.
    renderer->Prepare_Pass(*renderer->viewports.front(), renderer->current_pass, rendermode::color);
    EXPECT_FLOAT_EQ(renderer->current_pass.draw_range, 2000.f);
}

// The light block as the GPU holds it.
gl_blocks::light_block uploaded_lights(gl::ubo const &block) {
    gl_blocks::light_block lights;
    // The buffer is bound directly, past the renderer's record of what is bound. The record has to
    // be dropped before returning, or a later bind could be skipped as already done.
    glBindBuffer(GL_UNIFORM_BUFFER, block.id);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(lights), &lights);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    gl::forget_context_bindings();
    return lights;
}

simulation::headlight_entry headlight(double distance, float intensity) {
    simulation::headlight_entry entry;
    // Lights stand on the x axis and shine away from the origin, so with the camera at 0 the
    // distance is simply x.
    entry.position = {distance, 0.0, 0.0};
    entry.direction = {1.f, 0.f, 0.f};
    entry.intensity = intensity;
    entry.lamp_count = 2;
    return entry;
}

TEST_F(render_passes, head_lights_take_the_slots_nearest_and_strongest_first) {
    start();
    simulation::headlight_list list;
    // sorted: the far one first (1002001 / 1000), then 150 m x 3, then 100 m x 1
    list.entries = {headlight(100.0, 1.f), headlight(150.0, 3.f), headlight(1001.0, 1000.f), headlight(10.0, 0.f)};
    // The test sets the pass by hand: with the camera at the origin and no rotation, the uploaded
    // view-space positions equal the world positions and can be compared directly.
    renderer->current_pass.camera = glm::dvec3(0.0);
    renderer->current_pass.view = glm::mat4(1.f);
    renderer->Update_Lights(list);
    auto const lights = uploaded_lights(*renderer->light_ubo);
    // The sun plus two head lights. The light at 1001 m sorts first by its strength but is still
    // left out, and the dark one at 10 m does not count either; neither leaves a gap in the block.
    EXPECT_EQ(lights.lights_count, 3U);
    EXPECT_EQ(lights.lights[1].pos, glm::vec3(150.f, 0.f, 0.f)) << "the skipped one leaves its slot";
    EXPECT_EQ(lights.lights[2].pos, glm::vec3(100.f, 0.f, 0.f));
    EXPECT_EQ(lights.lights[1].type, 3U);
    // The tuning values are stored for a scale of 10, so the linear term is divided by 10 and the
    // quadratic one by its square, 100.
    EXPECT_FLOAT_EQ(lights.lights[1].linear, renderer->headlights.falloff_linear / 10.f);
    EXPECT_FLOAT_EQ(lights.lights[1].quadratic, renderer->headlights.falloff_quadratic / 100.f);
    // Slot 0 is the sun's and has a type of its own, which is why head lights start at slot 1.
    EXPECT_EQ(lights.lights[0].type, 2U);
    EXPECT_EQ(lights.lights[0].intensity, 1.f);
    EXPECT_EQ(lights.lights[0].ambient, 0.f);
    EXPECT_EQ(list.entries[0].position.x, 100.0) << "the shared list keeps its order";
    EXPECT_EQ(list.entries[2].position.x, 1001.0);

    // an edit of the tuning window reaches the next upload
    renderer->headlights.in_cutoff = 1.25f;
    // The tuning values are copied into the block during an update, so the edit shows only after
    // this second call.
    renderer->Update_Lights(list);
    EXPECT_EQ(uploaded_lights(*renderer->light_ubo).lights[1].in_cutoff, 1.25f);

    // the level scales the sun's ambient and uploads the whole block at once
    renderer->sun_light.ambient = {0.4f, 0.2f, 0.1f, 1.f};
    renderer->Set_Light_Level(0.5f);
    EXPECT_EQ(uploaded_lights(*renderer->light_ubo).ambient, glm::vec3(0.2f, 0.1f, 0.05f));
}

TEST_F(render_passes, without_dynamic_lights_only_the_sun_is_written) {
    global_settings().dynamiclights = 0;
    start();
    simulation::headlight_list list;
    // Near and lit, so this light would take a slot if dynamic lights were on. The count of 1 is
    // therefore the setting's doing.
    list.entries = {headlight(10.0, 1.f)};
    renderer->Update_Lights(list);
    EXPECT_EQ(uploaded_lights(*renderer->light_ubo).lights_count, 1U);
}

// A vehicle whose body is one flat quad of 2 x 2 m facing +z; its radius is 1 m.
// A headset of the tests: square 90-degree eyes of 128 x 128 whose left half is hidden, and the
// eye pictures it was handed, in order.
struct masked_vr : vr_interface {
    // Static, because the renderer gets its headset from the registry's factory and the test holds
    // no pointer to that object. The list also outlives the headset, so a test has to clear it
    // before use.
    static inline std::vector<std::pair<bool, std::uint32_t>> submitted;
    projection_record eye_projection(bool) override {
        // Lower left, lower right and upper left corner of the eye's picture. With 0.5 to each
        // side at a distance of 0.5, each half angle is 45 degrees, which makes the 90.
        return {glm::vec3(-0.5f, -0.5f, -0.5f), glm::vec3(0.5f, -0.5f, -0.5f), glm::vec3(-0.5f, 0.5f, -0.5f),
                glm::vec3(0.f)};
    }
    TModel3d *eye_mask_mesh(int) override {
        // Built at the first request and kept, so both eyes get the same model. The headset owns
        // it and callers only borrow the pointer.
        if (!mask) {
            gfx::vertex_list corners;
            // Two triangles over x from -1 to 0 and the full height, which is the left half of a
            // picture that runs from -1 to 1.
            for (auto const &point : {glm::vec2(-1.f, -1.f), glm::vec2(0.f, -1.f), glm::vec2(0.f, 1.f),
                                      glm::vec2(-1.f, -1.f), glm::vec2(0.f, 1.f), glm::vec2(-1.f, 1.f)}) {
                gfx::mesh_vertex vertex;
                vertex.position = glm::vec3(point, 0.f);
                corners.push_back(vertex);
            }
            mask = std::make_unique<TModel3d>();
            mask->AddSubModelFromMesh("__root", "none", corners, {});
            mask->PrepareForUse();
        }
        return mask.get();
    }
    glm::uvec2 eye_target_size() override { return {128, 128}; }
    void poll() override {}
    int submit_eye_texture(bool right_eye, std::uint32_t texture) override {
        submitted.emplace_back(right_eye, texture);
        return 0;
    }
    std::vector<TModel3d *> controller_models() override { return {}; }
    glm::mat4 pointer_transform() override { return glm::mat4(1.f); }
    void hand_off_frame() override {}
    std::unique_ptr<TModel3d> mask;
};

TEST_F(render_passes, a_headset_gets_both_eyes_with_their_hidden_areas_and_the_window_a_copy) {
    // Registered under its name before start(), since the renderer looks for the backend named in
    // the settings while it starts. One viewport for each eye follows from that.
    vr_backend_registry::add("testvr", [] { return std::make_unique<masked_vr>(); });
    auto &settings = global_settings();
    settings.vr_enabled = true;
    settings.vr_backend = "testvr";
    masked_vr::submitted.clear();
    start();
    ASSERT_EQ(renderer->viewports.size(), 2U);
    add_shape(quad({0.0, 0.0, -10.0}, 50.f, {1.f, 0.f, 0.f, 1.f}, flat, false));
    renderer->Render_Frame();
    ASSERT_EQ(masked_vr::submitted.size(), 2U);
    EXPECT_FALSE(masked_vr::submitted[0].first);
    EXPECT_TRUE(masked_vr::submitted[1].first);
    for (std::size_t eye = 0; eye < 2; ++eye) {
        auto &viewport = *renderer->viewports[eye];
        ASSERT_TRUE(viewport.backbuffer_fb);
        EXPECT_EQ(masked_vr::submitted[eye].second, static_cast<std::uint32_t>(viewport.backbuffer_tex->id));
        viewport.backbuffer_fb->bind();
        std::array<std::uint8_t, 4> hidden{}, seen{};
        // An eye is 128 pixels wide, so x = 32 lies in the middle of the masked left half and x =
        // 96 in the middle of the open right one.
        glReadPixels(32, 64, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, hidden.data());
        glReadPixels(96, 64, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, seen.data());
        EXPECT_EQ(hidden[0], 0) << "the hidden half keeps the clear colour, eye " << eye;
        EXPECT_GT(seen[0], 100) << "the seen half shows the red wall (tone-mapped), eye " << eye;
    }
    gl::framebuffer::unbind();
    // the window shows the first eye's picture over its whole size
    std::array<std::uint8_t, 4> left{}, right{};
    // The window is twice as wide as an eye picture, so a quarter and three quarters of it, 64 and
    // 192, show the eye's pixels 32 and 96. Reading follows the unbind, which makes the window the
    // source again.
    glReadPixels(side / 4, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left.data());
    glReadPixels(3 * side / 4, side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right.data());
    EXPECT_EQ(left[0], 0);
    EXPECT_GT(right[0], 100);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The renderer, and with it the headset, is destroyed while the backend is still registered.
    // The null pointer tells TearDown that there is nothing left to destroy.
    global_renderer().reset();
    renderer = nullptr;
    settings.vr_enabled = false;
    vr_backend_registry::remove("testvr");
}

class vehicle_drawing : public render_passes {
protected:
    void SetUp() override {
        render_passes::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        start();
        model = std::make_unique<TModel3d>();
        model->flags = 0x10101010;
        model->root = quad_part(flat);
        // The vehicle only borrows the model, which the fixture owns. TearDown therefore takes the
        // pointer out before the model is destroyed.
        vehicle.Model = model.get();
        vehicle.ReplaceableSkins.RenderFlags = 0x30300030; // no translucent skins
        vehicle.ModelMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        // The radius used for culling is half the diagonal of the box. A cube with this edge has
        // the diagonal edge * sqrt(3) = 2 m, hence a radius of 1 m.
        auto const edge = 2.0 / std::sqrt(3.0);
        vehicle.Physics->W = vehicle.Physics->L = vehicle.Physics->H = edge;
    }
    void TearDown() override {
        vehicle.Model = nullptr;
        model.reset();
        render_passes::TearDown();
    }
    // An opaque 2 x 2 m square in the model's x-y plane, green where the material shows the diffuse colour.
    TSubModel *quad_part(material_ref material) {
        // Returned as a plain pointer: the part becomes the root of a model, and the model owns it
        // from then on.
        auto *part = new TSubModel();
        part->type = submodel_kind::mesh;
        part->flags = 0x10101010;
        part->material = material;
        part->diffuse = {0.f, 1.f, 0.f, 1.f};
        gfx::vertex_list quad(4);
        // The order is that of a triangle strip: lower left, lower right, upper left, upper right.
        // Going round the edge instead would leave a part of the square open.
        glm::vec2 const corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i) {
            quad[static_cast<std::size_t>(i)].position = glm::vec3(corners[i], 0.f);
        }
        part->geometry = renderer->Add_Geometry(quad, renderer->Make_Geometry_Bank(), GL_TRIANGLE_STRIP);
        return part;
    }
    // A colour (or other) pass from the origin looking down -z, without drawing the frame.
    void prepare(rendermode mode) {
        renderer->current_mode = mode;
        // The matrices come from the pass, so the pass is prepared first. Clearing the statistics
        // last means that they count just what the test draws afterwards.
        renderer->Prepare_Pass(*renderer->viewports.front(), renderer->current_pass, mode);
        renderer->Setup_Matrices();
        renderer->statistics = {};
    }
    // Places the vehicle straight ahead, or behind the camera for a negative distance, and checks
    // that the return value and the vehicle count tell the same story.
    bool drawn_at(double distance, rendermode mode = rendermode::color) {
        vehicle.Position = {0.0, 0.0, -distance};
        prepare(mode);
        auto const drawn = renderer->Render_Vehicle(&vehicle);
        EXPECT_EQ(renderer->statistics.vehicles, drawn ? 1U : 0U);
        return drawn;
    }

    std::unique_ptr<TModel3d> model;
    TDynamicObject vehicle;
};

TEST_F(vehicle_drawing, range_and_size_cull_and_a_culled_vehicle_shows_no_windows) {
    EXPECT_TRUE(drawn_at(10.0));
    EXPECT_TRUE(renderer->Render_Alpha_Vehicle(&vehicle));
    // 1 m at 400 m: 1 / 160000 is below the size limit
    EXPECT_FALSE(drawn_at(400.0));
    // The windows follow the outcome of the body's own call just before, so the order of the two
    // calls is part of what is tested.
    EXPECT_FALSE(renderer->Render_Alpha_Vehicle(&vehicle)) << "no windows without the body";
    global_settings().view_scale = 2.f; // zoomed, it is big enough again
    EXPECT_TRUE(drawn_at(400.0));
    global_settings().view_scale = 1.f;
    auto const range = renderer->current_pass.draw_range;
    // With edges of 4000 m the radius is about 3464 m, so the size limit cannot be what rejects
    // the vehicle. It is the distance of its centre that lies past the range.
    vehicle.Physics->W = vehicle.Physics->L = vehicle.Physics->H = 4000.0;
    EXPECT_FALSE(drawn_at(range + 300.0));
    EXPECT_FALSE(renderer->Render_Alpha_Vehicle(&vehicle));
}

TEST_F(vehicle_drawing, a_vehicle_without_skins_draws_its_body) {
    vehicle.ReplaceableSkins = TReplaceableSkins{}; // a scenery entry with the skin "none"
    EXPECT_TRUE(drawn_at(10.0));
    EXPECT_EQ(renderer->statistics.submodels, 1U);
}

TEST_F(vehicle_drawing, a_reflection_face_reaches_250_metres) {
    // Large enough, with a radius of about 87 m, to stay clear of the size limit. The pair 240 and
    // 260 then encloses the limit of the range alone.
    vehicle.Physics->W = vehicle.Physics->L = vehicle.Physics->H = 100.0;
    // A reflection pass looks along one face of the cube, so the face must be chosen before the
    // pass is prepared; another one would have the vehicle outside its view.
    renderer->environment_face = 5; // looking down -z
    EXPECT_TRUE(drawn_at(240.0, rendermode::reflections));
    EXPECT_FALSE(drawn_at(260.0, rendermode::reflections));
}

TEST_F(vehicle_drawing, the_camera_vehicle_is_drawn_only_with_the_cab_and_then_without_culling) {
    global_settings().camera.owner = &vehicle;
    global_settings().camera.target = {0.0, 0.0, -1.0}; // a seated camera looks at its target
    global_settings().rendercab = false;
    // In front of the camera and well within range, so only the ownership and the cab setting can
    // keep it out.
    EXPECT_FALSE(drawn_at(10.0));
    EXPECT_FALSE(renderer->Render_Alpha_Vehicle(&vehicle));
    global_settings().rendercab = true;
    EXPECT_TRUE(drawn_at(-10.0)) << "its centre behind the camera";
    free_fly = true;
    // The same place as above, which was accepted for a seated camera. Only the free-fly flag has
    // changed.
    EXPECT_FALSE(drawn_at(-10.0)) << "in free fly it is culled like any other";
    // The vehicle belongs to the fixture and the settings live on, so the pointer must not stay
    // behind.
    global_settings().camera.owner = nullptr;
}

TEST_F(vehicle_drawing, the_body_is_drawn_in_its_place) {
    auto &viewport = *renderer->viewports.front();
    // The target is bound and cleared by hand, because only the vehicle is drawn and not a frame.
    // The black clear makes the corner pixel below a fixed value.
    viewport.msaa_fb->bind();
    glViewport(0, 0, side, side);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vehicle.Position = {0.0, 0.0, -5.0};
    prepare(rendermode::color);
    // The projection reaches the shaders through the scene block, which a full frame would fill.
    // It is copied after prepare(), which has just computed it, and uploaded before the drawing
    // setup.
    renderer->scene_ubs.projection = renderer->current_pass.projection;
    renderer->scene_ubo->upload_range(&renderer->scene_ubs, 0, sizeof(renderer->scene_ubs));
    renderer->Setup_Drawing(false);
    // the vehicle block's motion is its own frame displacement; a vehicle riding with the camera nets none
    vehicle.FrameDisplacement = {1.0, 0.0, 0.0};
    // Set to a known matrix while the vehicle has a displacement, so that a motion left in the
    // block after the call would show as a difference.
    renderer->model_ubs.future = glm::mat4(1.f);
    ASSERT_TRUE(renderer->Render_Vehicle(&vehicle));
    EXPECT_EQ(renderer->model_ubs.future, glm::mat4(1.f)) << "restored after the vehicle";
    glm::vec4 pixel(-1.f);
    viewport.msaa_fb->bind();
    glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_FLOAT, &pixel[0]);
    EXPECT_EQ(pixel, glm::vec4(0.f, 1.f, 0.f, 1.f));
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_FLOAT, &pixel[0]);
    EXPECT_EQ(pixel, glm::vec4(0.f, 0.f, 0.f, 1.f));
    gl::framebuffer::unbind();
}

TEST_F(vehicle_drawing, a_scenery_pick_lists_the_instance_under_its_colour) {
    scene::node_header header;
    header.name = "picked";
    TAnimModel culled(header);
    TAnimModel instance(header);
    // Both instances share one model and differ only in their place. The loop variable hides the
    // fixture's member, hence this->model.
    for (auto *model : {&culled, &instance}) {
        model->Model = this->model.get();
        model->render_flags = 0x10101010;
        model->bounding_radius = 1.5f;
    }
    culled.location = {0.0, 0.0, 30.0}; // behind the camera
    instance.location = {0.0, 0.0, -5.0};
    // The culled instance is added first: if it used up an index, the visible one would come out
    // as 2 instead of 1.
    region->add_model(&culled);
    region->add_model(&instance);
    glClearColor(0.f, 0.f, 0.f, 0.f); // as a colour pass leaves it for the picks of the tick
    renderer->Draw_Viewport_Pass(*renderer->viewports.front(), rendermode::pickscenery);
    // the culled instance leaves its index to the next one
    ASSERT_EQ(renderer->picked_nodes.size(), 1U);
    EXPECT_EQ(renderer->picked_nodes[0], &instance);
    std::array<std::uint8_t, 3> centre{};
    std::array<std::uint8_t, 3> corner{};
    renderer->targets.pick_fb->bind();
    glReadPixels(512, 512, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre.data());
    glReadPixels(4, 4, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner.data());
    gl::framebuffer::unbind();
    // The index is written as a colour with its low byte in blue, so 1 reads as (0, 0, 1). Indices
    // start at 1, which leaves 0 for the background, and picked_nodes[0] belongs to index 1.
    EXPECT_EQ(centre, (std::array<std::uint8_t, 3>{0, 0, 1}));
    EXPECT_EQ(corner, (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(gfx::decode_node_pick({centre[0], centre[1], centre[2], 255}, renderer->picked_nodes.size()), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The region refers to two instances that live in this test's body, so it is destroyed here
    // while they still exist. release() then gives up the fixture's pointer without deleting it
    // again, and the null global leaves TearDown nothing to do.
    delete simulation::region;
    region.release();
    simulation::region = nullptr;
}

TEST_F(vehicle_drawing, the_consist_interior_walk_ends_in_a_ring) {
    TDynamicObject other;
    other.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 0);
    other.ModelMatrix = vehicle.ModelMatrix;
    other.ReplaceableSkins.RenderFlags = vehicle.ReplaceableSkins.RenderFlags;
    // Both cars borrow the same interior model and stand in the same visible place, so culling
    // cannot change the number of draws.
    for (auto *car : {&vehicle, &other}) {
        car->InteriorModel = model.get();
        car->Position = {0.0, 0.0, -5.0};
    }
    // each the other's front neighbour, coupled for interiors at both ends
    for (auto [car, next] : {std::pair{&vehicle, &other}, std::pair{&other, &vehicle}}) {
        // Both ends of a car lead to the other car, and the end it is met at is the opposite one.
        // Followed blindly, the walk would pass between the two for ever.
        for (int end = 0; end < 2; ++end) {
            car->Physics->Couplers[static_cast<std::size_t>(end)].CouplingBits = 128;
            car->Physics->Neighbours[static_cast<std::size_t>(end)].Vehicle = next;
            car->Physics->Neighbours[static_cast<std::size_t>(end)].VehicleEnd = 1 - end;
        }
    }
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(&vehicle);
    simulation::player_cab = cab.get();
    prepare(rendermode::color);
    // Created after the setup, so it sees only the draws of the walk. The interior is a single
    // part, which makes one draw call equal to one interior.
    gfx_test::counted<glad_glDrawArrays> draws;
    renderer->Render_Consist_Interiors(false);
    EXPECT_EQ(draws.count(), 2) << "each interior once";
    // The pointers are removed before the model's owner lets it go, and the local car would
    // otherwise end its life still holding one.
    for (auto *car : {&vehicle, &other}) {
        car->InteriorModel = nullptr;
    }
    simulation::player_cab = nullptr;
}

TEST_F(vehicle_drawing, the_cab_is_drawn_in_cab_view_and_its_lamp_adds_to_the_ambient_light) {
    // colour = the light block's ambient term, so the pixel shows what the cab lamp added
    tree->write_shader("mat_ambient.frag", "#include <common>\n"
                                           "layout(location = 0) out vec4 out_color;\n"
                                           "#if MOTIONBLUR_ENABLED\nlayout(location = 1) out vec4 out_motion;\n#endif\n"
                                           "void main() { out_color = FBOUT(vec4(ambient, 1.0));\n"
                                           "#if MOTIONBLUR_ENABLED\nout_motion = vec4(0.0);\n#endif\n}\n");
    tree->write_texture_file("ambient.mat", "shader: ambient\n");
    auto const ambient_material = renderer->Lookup_Material("ambient", true);
    ASSERT_NE(ambient_material, 0);
    // A model of its own and not the body's: a cab that is the same model as the body is refused,
    // as the first row below shows.
    TModel3d cab_model;
    cab_model.flags = model->flags;
    cab_model.root = quad_part(ambient_material);
    vehicle.Position = {0.0, 0.0, -5.0};
    struct row {
        TModel3d *cab;
        bool cab_view;
        bool fly;
        bool result;
        char const *what;
    };
    // The result does not say whether something was drawn: without a cab model it is true, and
    // still no part is counted. The other rows each break one condition and return false.
    for (auto const &[cab, cab_view, fly, result, what] : {
             row{model.get(), true, false, false, "the cab is the body"},
             row{nullptr, true, false, true, "no cab model: nothing to draw"},
             row{&cab_model, false, false, false, "not in cab view"},
             row{&cab_model, true, true, false, "free fly"},
         }) {
        vehicle.CabModel = cab;
        vehicle.CabViewActive = cab_view;
        free_fly = fly;
        prepare(rendermode::color);
        EXPECT_EQ(renderer->Render_Cab(&vehicle, 1.f, false), result) << what;
        EXPECT_EQ(renderer->statistics.submodels, 0U) << what;
    }
    free_fly = false;
    vehicle.CabModel = &cab_model;
    vehicle.CabViewActive = true;
    global_settings().light_level = 1.0;
    auto &viewport = *renderer->viewports.front();
    viewport.msaa_fb->bind();
    glViewport(0, 0, side, side);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    prepare(rendermode::color);
    renderer->scene_ubs.projection = renderer->current_pass.projection;
    renderer->scene_ubo->upload_range(&renderer->scene_ubs, 0, sizeof(renderer->scene_ubs));
    renderer->Setup_Drawing(false);
    // The sun's ambient is set to black and uploaded, so that whatever light the pixel shows was
    // added for the cab.
    renderer->sun_light.ambient = glm::vec4(0.f);
    renderer->Set_Light_Level(1.f);
    ASSERT_TRUE(renderer->Render_Cab(&vehicle, 1.f, false));
    EXPECT_EQ(renderer->statistics.submodels, 1U);
    // The lamp's share is meant for the cab alone. Left in the block, it would brighten everything
    // drawn after it.
    EXPECT_EQ(renderer->light_ubs.ambient, glm::vec3(0.f)) << "restored after the cab";
    glm::vec4 pixel(-1.f);
    viewport.msaa_fb->bind();
    glReadPixels(side / 2, side / 2, 1, 1, GL_RGBA, GL_FLOAT, &pixel[0]);
    gl::framebuffer::unbind();
    // the default cab light colour times 1.25 - 1.0 in full daylight
    EXPECT_NEAR(pixel.r, 0.225f, 1e-3f);
    // The factor is 1.25 - 1.0 = 0.25, so the red of 0.225 above stands for a lamp red of 0.9;
    // green and blue are scaled by the same quarter.
    EXPECT_NEAR(pixel.g, 0.19058824f, 1e-3f);
    EXPECT_NEAR(pixel.b, 0.15529411f, 1e-3f);
    vehicle.CabModel = nullptr;
}

// The rain leans into the relative wind (by the player's speed when aboard), rolls with the vehicle,
// and turns by a yaw drawn from the cosmetic engine only in running rain.
TEST_F(vehicle_drawing, precipitation_leans_into_the_wind_rolls_with_the_vehicle_and_turns_only_in_rain) {
    auto &settings = global_settings();
    auto &environment = global_environment();
    // Above 1, where precipitation is drawn; the kind comes from the weather setting in each row.
    settings.overcast = 1.5f;
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(&vehicle);
    vehicle.AxisFront = {1.0, 0.0, 0.0};
    vehicle.AxleFront.Angles.x = 0.1; // roll, radians
    vehicle.AxleRear.Angles.x = 0.3;
    vehicle.Physics->SpeedKmh = 100.0;
    // Speed and velocity are set apart on purpose. If the lean followed the velocity, the rows
    // aboard would expect 0 instead of 0.2 * 100 = 20 degrees.
    vehicle.Physics->Velocity = 0.0; // the lean follows the shown speed
    glm::vec3 const lean_axis{0.f, 0.f, -1.f}; // (v.z, 0, -v.x) of the wind (1, 0, 0)
    glm::vec3 const roll_axis{1.f, 0.f, 0.f};
    // The roll is the mean of both axles: (0.1 + 0.3) / 2 = 0.2 radians, about 11.5 degrees.
    float const roll = glm::degrees(0.2f);
    struct row {
        char const *what;
        char const *weather;
        bool aboard;
        bool paused;
        glm::vec3 wind;
        float lean;      // degrees about lean_axis
        float rolled;    // degrees about roll_axis
        bool yaw_drawn;
    };
    row const rows[] = {
        {"free fly: 5 x the wind", "snow:", false, false, {2.f, 0.f, 0.f}, 5.f, 0.f, false},
        {"strong wind, free fly: capped", "snow:", false, false, {20.f, 0.f, 0.f}, 45.f, 0.f, false},
        {"aboard: 0.2 x 100 km/h, then the roll", "snow:", true, false, {2.f, 0.f, 0.f}, 20.f, roll, false},
        {"aboard without wind: the roll only", "snow:", true, false, {0.f, 0.f, 0.f}, 0.f, roll, false},
        {"rain: a new yaw", "rain:", true, false, {2.f, 0.f, 0.f}, 20.f, roll, true},
        {"rain while paused: no yaw", "rain:", true, true, {2.f, 0.f, 0.f}, 20.f, roll, false},
    };
    for (auto const &[what, weather, aboard, paused, wind, lean, rolled, yaw_drawn] : rows) {
        SCOPED_TRACE(what);
        settings.weather = weather;
        settings.pause_flags = paused ? 1 : 0;
        simulation::player_cab = aboard ? cab.get() : nullptr;
        free_fly = !aboard;
        environment.wind.vector = wind;
        // Put back for each row, so the offset gathered by one row does not enter the next.
        environment.precipitation.movement_offset = glm::dvec3(0.0);
        prepare(rendermode::color);
        // Taken before the call: it serves to strip the view from the result and to check
        // afterwards that the stack is as it was.
        auto const base = gfx::global_transform_stacks().top(modelview_stack);
        auto const simulation_before = settings.simulation_random_engine;
        // A copy of the engine, so the test can foresee the next number without using it up. When
        // no yaw is due the copy is not advanced, and the later comparison then proves that the
        // renderer took no number either.
        auto cosmetic_copy = settings.cosmetic_random_engine;
        // advanced by the one draw the frame may take
        float const yaw = yaw_drawn ? static_cast<float>(static_cast<double>(cosmetic_copy()) / 4294967295.0 * 360.0)
                                    : 0.f;
        renderer->Render_Precipitation();
        // Each glm::rotate multiplies from the right, so the vertices are turned by the yaw first,
        // then rolled, then leaned. Another order gives another matrix as soon as two of the
        // angles are not 0.
        auto expected = glm::mat4(1.f);
        if (lean != 0.f) {
            expected = glm::rotate(expected, glm::radians(lean), lean_axis);
        }
        if (rolled != 0.f) {
            expected = glm::rotate(expected, glm::radians(rolled), roll_axis);
        }
        expected = glm::rotate(expected, glm::radians(yaw), glm::vec3(0.f, 1.f, 0.f));
        // The block holds view times model. Multiplying by the inverse of the view leaves the
        // model part, which is compared in full, so an unexpected shift would show as well.
        auto const turned = glm::inverse(base) * renderer->model_ubs.modelview;
        for (int column = 0; column < 4; ++column) {
            for (int element = 0; element < 4; ++element) {
                EXPECT_NEAR(turned[column][element], expected[column][element], 1e-4f) << column << ", " << element;
            }
        }
        EXPECT_EQ(settings.simulation_random_engine, simulation_before) << "the world's draws stay in step";
        EXPECT_EQ(settings.cosmetic_random_engine, cosmetic_copy) << "one cosmetic draw in running rain";
        EXPECT_EQ(gfx::global_transform_stacks().top(modelview_stack), base) << "popped";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Pause flags and wind are global and would reach later tests. The cab is a local of this
    // test, so its pointer goes too.
    settings.pause_flags = 0;
    environment.wind.vector = glm::vec3(0.f);
    simulation::player_cab = nullptr;
}

// A sign model whose text node has the glyphs "x" (red), "1" (green) and "2" (blue): translucent 1.6 m
// squares, each moving the pen 2 m along x. Two instances of it show their own texts.
class text_drawing : public render_passes {
protected:
    void SetUp() override {
        render_passes::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        start();
        text = new TSubModel();
        text->type = submodel_kind::text;
        text->flags = 0x00200000; // translucent children
        text->name = "text";
        // The glyphs are the text node's children, linked through next. Their order here matches
        // the full text, which is why a second text with a gap is needed to show that each one is
        // found by its character.
        text->child = glyph('x', {1.f, 0.f, 0.f, 1.f});
        text->child->next = glyph('1', {0.f, 1.f, 0.f, 1.f});
        text->child->next->next = glyph('2', {0.f, 0.f, 1.f, 1.f});
        model.flags = 0x00200000;
        model.root = text;
        for (auto *sign : {&upper, &lower}) {
            sign->Model = &model;
            sign->render_flags = model.flags;
            // Has to cover the whole text and not one glyph: the last glyph ends 6.8 m to the
            // right of the sign's location, and a smaller radius could have the sign culled.
            sign->bounding_radius = 8.f;
        }
        // the glyphs land at x = -2, 0 and 2 m, 10 m ahead
        upper.location = {-4.0, 1.5, -10.0};
        // The glyphs reach 0.8 m up and down, so the two texts cover 0.7 to 2.3 m and -2.3 to -0.7
        // m. A row of pixels through one of them cannot touch the other.
        lower.location = {-4.0, -1.5, -10.0};
        region->add_model(&upper);
        region->add_model(&lower);
    }
    void TearDown() override {
        simulation::region = nullptr;
        region.reset();
        render_passes::TearDown();
    }
    TSubModel *glyph(char character, glm::vec4 const &colour) {
        auto *node = new TSubModel();
        node->type = submodel_kind::mesh;
        node->flags = submodel_flags::translucent | submodel_flags::transformed; // no siblings, as loaded
        // The character is carried by the name alone, as its first letter; no other field of the
        // node tells which glyph it is.
        node->name = std::string(1, character) + "_glyph";
        node->material = flat;
        node->diffuse = colour;
        // The shift is both the glyph's place and the step of the pen. From the sign's x of -4 the
        // first glyph lands at -4 + 2 = -2, the second at 0 and the third at 2.
        node->OwnMatrix() = glm::translate(glm::mat4(1.f), glm::vec3(2.f, 0.f, 0.f));
        gfx::vertex_list square(4);
        glm::vec2 const corners[] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {-0.8f, 0.8f}, {0.8f, 0.8f}};
        for (std::size_t i = 0; i < 4; ++i) {
            square[i].position = glm::vec3(corners[i], 0.f);
        }
        node->geometry = renderer->Add_Geometry(square, renderer->Make_Geometry_Bank(), GL_TRIANGLE_STRIP);
        return node;
    }
    // The glyph colours along the main target's row through a world height, left to right, one
    // letter per glyph ("r", "g", "b"); and the letter at the window's centre ('-' for none).
    std::pair<std::string, char> glyphs_at(double height) {
        auto const &pass = renderer->colour_pass;
        // Projects a point at the glyphs' depth, 10 m ahead, to find its row: clip y from -1..1
        // becomes 0..1 and then a pixel. The point is used as a view position, so this holds for a
        // camera at the origin only.
        auto const clip = pass.projection * pass.view * glm::vec4(0.f, static_cast<float>(height), -10.f, 1.f);
        auto const row = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * side);
        std::vector<glm::vec4> pixels(side);
        renderer->viewports.front()->main_fb->bind();
        glReadPixels(0, row, side, 1, GL_RGBA, GL_FLOAT, pixels.data());
        gl::framebuffer::unbind();
        auto const letter = [](glm::vec4 const &pixel) {
            for (auto const &[colour, name] : {std::pair{glm::vec3(1.f, 0.f, 0.f), 'r'}, std::pair{glm::vec3(0.f, 1.f, 0.f), 'g'},
                                               std::pair{glm::vec3(0.f, 0.f, 1.f), 'b'}}) {
                if (glm::length(glm::vec3(pixel) - colour) < 1e-3f) {
                    return name;
                }
            }
            return '-';
        };
        // A letter is added where a run of its colour begins. The glyphs are 1.6 m wide and 2 m
        // apart, so background lies between them and ends each run; a wide glyph still counts
        // once.
        std::string seen;
        char previous = '-';
        for (auto const &pixel : pixels) {
            auto const name = letter(pixel);
            if (name != '-' && name != previous) {
                seen += name;
            }
            previous = name;
        }
        return {seen, letter(pixels[side / 2])};
    }

    TModel3d model;
    TSubModel *text = nullptr; // owned by the model
    TAnimModel upper{scene::node_header{}};
    TAnimModel lower{scene::node_header{}};
};

TEST_F(text_drawing, each_instance_shows_its_own_text_from_the_first_character_and_a_missing_glyph_does_not_advance) {
    upper.DisplayText = "x12";
    lower.DisplayText = "x?2";
    renderer->Render_Frame();
    EXPECT_EQ(glyphs_at(1.5), std::pair(std::string("rgb"), 'g')) << "x, 1, 2 in that order, the pen advanced each time";
    EXPECT_EQ(glyphs_at(-1.5), std::pair(std::string("rb"), 'b')) << "no glyph for '?': the 2 takes its place";
    // The address is kept to show later that the next frame uses the same table and does not build
    // another.
    auto const *table = text->glyph_table.get();
    ASSERT_NE(table, nullptr);

    // Only one of the two instances changes its text. The other has to look as before, although
    // both share the text node.
    upper.DisplayText.clear();
    renderer->Render_Frame();
    EXPECT_EQ(glyphs_at(1.5), std::pair(std::string(), '-')) << "an empty text draws no glyph";
    EXPECT_EQ(glyphs_at(-1.5), std::pair(std::string("rb"), 'b'));
    EXPECT_EQ(text->glyph_table.get(), table) << "the table is built once";
    EXPECT_TRUE(global_settings().last_gl_error.empty()) << global_settings().last_gl_error;
}

// The material stages as shipped, with the plain diffuse colour: the velocity comes from vertex.vert.
constexpr char const *moving_shader = "#include <common>\n#include <material_common.glsl>\n"
                                      "#param (color, 0, 0, 4, diffuse)\n"
                                      "void main() { write_outputs(param[0]); }\n";

using picture = std::vector<std::uint8_t>;

// The picture rule of the e2e references (RGBA pixels): 99.5 % of the pixels with every colour channel
// within 8/255, none beyond 64/255.
::testing::AssertionResult same_picture(picture const &a, picture const &b) {
    // Pictures of different sizes are refused before the loop, which indexes both by the length of
    // the first.
    if (a.size() != b.size()) {
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    }
    std::size_t const count = a.size() / 4;
    std::size_t close = 0;
    int largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int pixel_largest = 0;
        // Runs over red, green and blue and leaves out alpha. A pixel is judged by its worst
        // channel, so one bad channel is enough to make it count as different.
        for (std::size_t c = 0; c < 3; ++c) {
            pixel_largest = std::max(pixel_largest, std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])));
        }
        close += pixel_largest <= 8 ? 1 : 0;
        largest = std::max(largest, pixel_largest);
    }
    // The 99.5 % is tested in whole numbers: of 65536 pixels at least 65209 must be close, so 327
    // may differ. Even those few may not differ by more than 64.
    if (close * 1000 < count * 995 || largest > 64) {
        return ::testing::AssertionFailure() << close * 100.0 / count << " % within 8/255, largest " << largest;
    }
    return ::testing::AssertionSuccess();
}

// A frame of the shipped pipeline: the camera seated in a vehicle, frames 50 ms of real time apart;
// the picture is the main target's, before tone mapping (bloom with mix 0 adds nothing).
class frame_pictures : public render_passes {
protected:
    void SetUp() override {
        render_passes::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        tree->write_shader("mat_moving.frag", moving_shader);
        tree->write_texture_file("moving.mat", "shader: moving\n");
        // Time comes from the fixture's counter at 1000 counts per second, so a step of 50 is 50
        // ms whatever the machine does. The restart follows, so that the clock begins from this
        // source.
        global_frame_clock().set_counter_source([this] { return counter; }, [] { return std::int64_t{1000}; });
        global_frame_clock().restart(false, 1.0);
        auto &settings = global_settings();
        // The camera sits in the vehicle, whose frame displacement thus becomes the view's motion.
        // With the cab switched off the vehicle itself is not drawn and cannot cover the scene.
        settings.rendercab = false;
        settings.camera.owner = &vehicle;
        settings.camera.target = {0.0, 0.0, -1.0};
    }
    void TearDown() override {
        // The camera holds a pointer to the fixture's vehicle and the clock a lambda with the
        // fixture's this. Both are replaced by fresh values before the fixture goes away.
        global_settings().camera = {};
        global_frame_clock() = frame_clock{};
        render_passes::TearDown();
    }
    // A fresh renderer over a grey wall with a white 4 x 4 m square 10 m ahead.
    void start_scene() {
        // On a second call the old scene and renderer go first, the global region pointer before
        // its region. A new renderer is needed because the blur setting is changed between two
        // calls.
        if (renderer != nullptr) {
            simulation::region = nullptr;
            region.reset();
            global_renderer().reset();
        }
        start();
        auto const moving = renderer->Lookup_Material("moving", true);
        // The wall is 80 m wide at 10.5 m, so it fills the view, and it stands half a metre behind
        // the square. The picture thus has just two colours as long as nothing is blurred.
        add_shape(quad({0.0, 0.0, -10.5}, 40.f, {0.25f, 0.25f, 0.25f, 1.f}, moving, false));
        add_shape(quad({0.0, 0.0, -10.0}, 2.f, {1.f, 1.f, 1.f, 1.f}, moving, false));
    }
    picture frame() {
        // Time moves on before the frame is drawn, so the renderer finds a frame length of 50 ms
        // and not 0.
        counter += 50;
        global_frame_clock().update(false, 1.0);
        EXPECT_TRUE(renderer->Render_Frame());
        picture pixels(side * side * 4);
        renderer->viewports.front()->main_fb->bind();
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl::framebuffer::unbind();
        return pixels;
    }
    // Red values strictly between the wall's and the square's along the centre row or column: the blur.
    static int blurred_pixels(picture const &pixels, bool along_row) {
        int count = 0;
        for (int i = 0; i < side; ++i) {
            int const x = along_row ? i : side / 2;
            int const y = along_row ? side / 2 : i;
            int const red = pixels[static_cast<std::size_t>((y * side + x) * 4)];
            // The wall's red is 0.25 * 255, about 64, and the square's 255. A margin of 8 on both
            // sides, 72 and 247, keeps rounding from counting as blur.
            count += red > 72 && red < 247 ? 1 : 0;
        }
        return count;
    }

    TDynamicObject vehicle;
    std::int64_t counter = 0;
};

TEST_F(frame_pictures, a_still_view_looks_the_same_with_motion_blur_as_without) {
    auto &settings = global_settings();
    settings.gfx_postfx_motionblur_shutter = 20.f; // a blur of the whole frame's motion
    start_scene();
    // The reference is drawn with the blur off. That it holds no pixel between the two colours
    // also shows that the edges are hard to begin with.
    auto const sharp = frame();
    EXPECT_EQ(blurred_pixels(sharp, true), 0);
    settings.gfx_postfx_motionblur_enabled = true;
    start_scene();
    // Two frames, since the first has no drawn frame before it to take motion from and the second
    // does.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(same_picture(frame(), sharp)) << "frame " << pass;
    }
    EXPECT_TRUE(settings.last_gl_error.empty()) << settings.last_gl_error;
}

// The camera's vehicle moves 1 m sideways a frame: the square's sides smear, its top and bottom stay
// sharp, and a longer shutter smears further.
TEST_F(frame_pictures, a_sideways_camera_blurs_along_its_motion_by_the_shutter) {
    auto &settings = global_settings();
    settings.gfx_postfx_motionblur_enabled = true;
    // Set once and not changed by anything here, so each frame sees the same 1 m of sideways
    // motion.
    vehicle.FrameDisplacement = {1.0, 0.0, 0.0};
    start_scene();
    std::vector<int> widths;
    // With frames of 50 ms, 20 * 0.05 = 1 stands for the whole motion of a frame and 10 for half
    // of it. All three use the same scene, so only the shutter can change the width.
    for (float const shutter : {0.f, 10.f, 20.f}) {
        SCOPED_TRACE(shutter);
        settings.gfx_postfx_motionblur_shutter = shutter;
        auto const pixels = frame();
        widths.push_back(blurred_pixels(pixels, true));
        // Along the column the square's top and bottom edges run with the motion, so a smear there
        // would mean a wrong direction.
        EXPECT_EQ(blurred_pixels(pixels, false), 0) << "across the motion";
    }
    EXPECT_EQ(widths[0], 0) << "a shutter of 0 takes no blur";
    EXPECT_GT(widths[1], 8);
    // The margin of 8 pixels asks for a clearly longer smear; a difference of one or two pixels
    // would not tell the two shutters apart.
    EXPECT_GT(widths[2], widths[1] + 8);
    EXPECT_TRUE(settings.last_gl_error.empty()) << settings.last_gl_error;
}

// Rain without its picture draws nothing over the scene, and its error line is written once; with
// the generated picture the rain shows.
TEST_F(frame_pictures, rain_without_its_picture_leaves_the_scene_as_it_is) {
    auto &settings = global_settings();
    settings.weather = "rain:";
    settings.overcast = 1.f;
    settings.light_level = 1.0; // the rain's tint: half daylight, half white
    start_scene();
    // At an overcast of exactly 1 no rain is drawn yet, which makes this frame the reference for
    // the ones below.
    auto const dry = frame();
    auto const rain = tree->path() / "textures" / "fx" / "rain_medium.png";
    ASSERT_TRUE(std::filesystem::exists(rain)) << "made by scripts/make-demo-textures";
    std::filesystem::remove(rain);
    // The resolver remembers where it found files. Without clearing it, the removed picture could
    // still be reported as present.
    clear_file_resolver_cache();
    test_support::log_capture log;
    // Three frames ask for the same picture under slightly different overcasts. One log line in
    // total shows that the failed search is remembered and not repeated for each frame.
    for (float const overcast : {1.5f, 1.6f, 1.7f}) {
        settings.overcast = overcast;
        EXPECT_TRUE(same_picture(frame(), dry)) << overcast;
    }
    EXPECT_EQ(log.count("Bad file: failed to locate texture file \"fx/rain_medium\""), 1U);

    settings.overcast = 1.2f; // the light rain's picture is there
    EXPECT_FALSE(same_picture(frame(), dry));
    EXPECT_TRUE(settings.last_gl_error.empty()) << settings.last_gl_error;
}

// Extra windows share the objects of the application's first window: here the renderer's main one.
class extra_viewport_passes : public render_passes {
protected:
    void SetUp() override {
        render_passes::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // the settings reader turns arrays off when it meets an extra viewport
        gl::vao::use_vao = false;
        main_window = global_application().get_window(-1, false, side, side, nullptr, true, true);
        ASSERT_NE(main_window, nullptr) << test_support::glfw_failure("the application's main window");
        // The window opened by the base SetUp was current until now. The GL calls that follow have
        // to go to the window the renderer will run on.
        glfwMakeContextCurrent(main_window);
    }
    void TearDown() override {
        if (renderer != nullptr) {
            // The renderer is destroyed here while its window still exists, as the shut-down below
            // takes the window and its context away. The null pointer keeps the base TearDown from
            // doing it again.
            global_renderer().reset();
            renderer = nullptr;
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after destruction";
        }
        simulation::region = nullptr; // the fixture owns it, not the shut-down
        // destroys the application's windows and ends GLFW
        global_application().shut_down();
        // The flag is static and would carry over into other tests. It gets back the value that
        // was saved before SetUp changed it.
        gl::vao::use_vao = saved_use_vao;
        render_passes::TearDown();
    }
    static extraviewport_config side_window(std::string name) {
        extraviewport_config config;
        config.name = std::move(name);
        config.width = 128;
        config.height = 96;
        config.draw_range = 1.f;
        // Three corners of a screen 2 m ahead, lower left, lower right and upper left, each as x,
        // y, z, followed by a last point at the origin. It is 2 m wide and high.
        config.screen = {-1.f, -1.f, -2.f, 1.f, -1.f, -2.f, -1.f, 1.f, -2.f, 0.f, 0.f, 0.f};
        return config;
    }

    GLFWwindow *main_window = nullptr;
    // Initialised when the fixture is constructed, which is before SetUp runs, so it holds the
    // value from outside this test.
    bool const saved_use_vao = gl::vao::use_vao;
};

TEST_F(extra_viewport_passes, each_extra_window_gets_one_colour_pass_and_only_the_main_one_shadows_and_reflections) {
    auto &settings = global_settings();
    settings.gfx_shadowmap_enabled = true;
    settings.gfx_envmap_enabled = true;
    global_environment().sun.apparent_elevation = 30.0;
    settings.daylight.direction = glm::normalize(glm::vec3(0.3f, -1.f, 0.2f));
    ASSERT_NO_FATAL_FAILURE(start(main_window));
    add_shape(quad({0.0, 0.0, -10.0}, 5.f, {1.f, 1.f, 1.f, 1.f}, flat, false));
    // Registered after the main window's viewport exists, so the extra ones take places 1 and 2 in
    // the list and the loops below can rely on that.
    ASSERT_TRUE(renderer->Register_Viewport(side_window("left")));
    ASSERT_TRUE(renderer->Register_Viewport(side_window("right")));
    ASSERT_EQ(renderer->viewports.size(), 3U);
    ASSERT_NO_FATAL_FAILURE(sample_environment_map());
    // Loading the material and registering the windows may have set markers. After this the list
    // holds exactly one frame.
    markers.clear();
    ASSERT_TRUE(renderer->Render_Frame());

    // the markers of each viewport's colour pass, in viewport order
    std::vector<std::vector<std::string>> passes;
    for (auto const &marker : markers) {
        // A colour marker opens a new list, and what follows goes into it until the next one.
        // Shadow and reflection passes that a viewport starts within its colour pass are thus
        // credited to that viewport, and markers before the first one are dropped.
        if (marker == "rendermode::color") {
            passes.emplace_back();
        }
        if (!passes.empty()) {
            passes.back().push_back(marker);
        }
    }
    ASSERT_EQ(passes.size(), 3U) << "one colour pass per viewport";
    auto const has = [](std::vector<std::string> const &pass, char const *name) {
        return std::count(pass.begin(), pass.end(), name);
    };
    // The main viewport comes first. It does the shared work once, and the extra windows reuse its
    // shadow map and reflection cube.
    EXPECT_EQ(has(passes[0], "rendermode::shadows"), 1);
    EXPECT_EQ(has(passes[0], "rendermode::reflections"), 6) << "the first map";
    for (std::size_t extra = 1; extra < 3; ++extra) {
        SCOPED_TRACE(extra);
        EXPECT_EQ(has(passes[extra], "rendermode::shadows"), 0);
        EXPECT_EQ(has(passes[extra], "rendermode::reflections"), 0);
        EXPECT_EQ(has(passes[extra], "render opaque region"), 1) << "the scene is drawn";
    }
    // Drawing the extra windows makes their contexts current in turn, so the frame has to end by
    // going back to the main one.
    EXPECT_EQ(glfwGetCurrentContext(), main_window);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
