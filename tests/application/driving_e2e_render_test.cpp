// End to end: the demo world in process on a small hidden window: the frame's statistics, a scenery
// pick of the station track under the train, a control pick in the cab, reflection refreshes by
// camera jumps, a clean tear-down.
#include <algorithm>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "core/file_resolver.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gl/debug_marker.h"
#include "gl/framebuffer.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "opengl33renderer/viewport_config.h"
#include "resources/submodel.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "simulation/vehicle_registry.h"
#include "tests/application/colour_pass_support.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

using colour_pass::window_point;

// Draws the demo on a 320 x 240 window and checks the renderer through its statistics, its picks,
// its debug markers and the pixels of its scene framebuffer. SetUp adds the settings before a case
// calls start, and installs a marker sink that counts reflection faces as they are drawn. Cases
// run some frames after each change of camera or light, because window points, statistics and
// pixels all describe what was drawn last.
class driving_e2e_render : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override
    {
        driving_e2e_fixture::SetUp();
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\nwidth 320\nheight 240\nfpslimit 0\ngfx.shadowmap.enabled yes\ngfx.envmap.enabled yes\n";
        // The comparison adds 1 for each marker of that name and 0 for others, so one full refresh
        // of the cube counts 6.
        gl::set_marker_sink([this](std::string_view name) { reflection_faces += name == "rendermode::reflections"; });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it is taken out before the base class tears
        // the application down.
        gl::set_marker_sink({});
        driving_e2e_fixture::TearDown();
    }

    static opengl33_renderer &renderer() { return colour_pass::renderer(); }

    // A material whose program samples the reflection cube: the demo's own do not, so nothing
    // would draw the cube.
    void sample_environment_map()
    {
        std::ofstream(scratch.path() / "shaders" / "mat_envmap.frag")
            << "#include <common>\n#include <material_common.glsl>\nuniform samplerCube envmap;\n"
               "void main() { write_outputs(texture(envmap, normalize(f_normal))); }\n";
        std::ofstream(scratch.path() / "textures" / "envmap.mat") << "shader: envmap\n";
        // The resolver may remember names from before these files were written; clearing its cache
        // lets the lookup below find them. The renderer must exist by then, so this helper is
        // called after start.
        clear_file_resolver_cache();
        ASSERT_NE(renderer().Lookup_Material("envmap", true), 0);
    }

    // The mean linear brightness of the scene before tone mapping, over the whole window.
    static float scene_brightness()
    {
        auto const &viewport = *renderer().viewports.front();
        std::vector<glm::vec4> pixels(static_cast<std::size_t>(viewport.width * viewport.height));
        viewport.main_fb->bind();
        // Reading floats keeps values above 1, which bytes would clip.
        glReadPixels(0, 0, viewport.width, viewport.height, GL_RGBA, GL_FLOAT, pixels.data());
        gl::framebuffer::unbind();
        float sum = 0.f;
        for (auto const &pixel : pixels) {
            sum += pixel.r + pixel.g + pixel.b;
        }
        // The divisor counts channels, not pixels: 320 x 240 pixels give 230400, and a single
        // pixel of 0.3, 0.6 and 0.9 has a mean of 0.6.
        return sum / static_cast<float>(3 * pixels.size());
    }

    int reflection_faces = 0;
};

TEST_F(driving_e2e_render, the_demo_world_draws_picks_its_track_and_refreshes_reflections_on_long_jumps)
{
    start({"-s", "demo.scn", "-v", "ghostview"});
    ASSERT_NO_FATAL_FAILURE(sample_environment_map());
    take_preset(2);
    ASSERT_TRUE(frames(10));
    EXPECT_EQ(global_settings().last_gl_error, "");

    auto const &statistics = renderer().frame_statistics;
    EXPECT_GE(statistics[0].vehicles, 3U) << "the demo train in the colour pass";
    ASSERT_NE(renderer().shadow_colour, glm::vec4(1.f)) << "the demo runs by day";
    unsigned paths = 0;
    unsigned vehicles = 0;
    // The three shadow cascades are summed, since a single one may have nothing to draw.
    for (std::size_t cascade = 1; cascade <= 3; ++cascade) {
        paths += statistics[cascade].paths;
        vehicles += statistics[cascade].vehicles;
    }
    EXPECT_GT(paths, 0U);
    EXPECT_GT(vehicles, 0U);

    // the station track under the locomotive, picked at its middle
    auto const *loco = simulation::vehicles().find("demo_loco");
    ASSERT_NE(loco, nullptr);
    auto *track = loco->AxleFront.Track;
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->Segment, nullptr);
    // The projection uses the matrices of the last colour pass, so the frames drawn above with
    // preset 2 are what make this point match the picture.
    global_settings().cursor_position = window_point(track->Segment->PointAt(0.5));
    auto const picked = pick_node(30);
    ASSERT_TRUE(picked.has_value());
    // The cast makes both sides pointers to the same base class before their addresses are
    // compared.
    EXPECT_EQ(*picked, static_cast<scene::basic_node *>(track));

    // only camera jumps refresh the reflections from here on
    global_settings().reflection_interval = std::numeric_limits<double>::infinity();
    // the jumps count from where the map was last drawn
    auto &presets = global_settings().free_camera_positions;
    presets[3] = renderer().environment_refresh_camera + glm::dvec3(1000.0, 0.0, 0.0);
    // The second jump is measured from the first, where the map has just been redrawn. From the
    // original place it is 1999 m away, so a renderer that didn't move its reference point would
    // refresh again and fail the count of 0.
    presets[4] = presets[3] + glm::dvec3(999.0, 0.0, 0.0);
    auto &angles = global_settings().free_camera_angles;
    // Both presets look the way preset 2 does, so the jumps differ in position only.
    angles[3] = angles[4] = angles[2];
    reflection_faces = 0;
    take_preset(3);
    // A single frame must draw all six faces; the quiet jump below gets two, so that a late
    // refresh would show.
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(reflection_faces, 6) << "1000 m away";
    reflection_faces = 0;
    take_preset(4);
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(reflection_faces, 0) << "999 m further";
    EXPECT_EQ(global_settings().last_gl_error, "");
}

TEST_F(driving_e2e_render, a_pick_at_the_master_controller_in_the_cab_resolves_to_it)
{
    start({"-s", "demo.scn", "-v", "demo_loco"});
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    ASSERT_TRUE(frames(5));
    auto const *cab = simulation::player_cab;
    auto const *lever = cab->mainctrl.SubModel;
    ASSERT_NE(lever, nullptr);
    auto const *vehicle = simulation::player_vehicle();
    auto const centre = lever->GeometryCentre(std::numeric_limits<float>::max());
    // The lever's centre goes from model space to the world and then to the window, using the
    // camera of the frames just drawn.
    global_settings().cursor_position = window_point(colour_pass::world_point(*vehicle, centre));
    // the pointer rests there first, as before a click: a read still in flight (the hover pick) would answer
    ASSERT_TRUE(frames(5));
    auto const picked = pick_control(30);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, lever);
    EXPECT_EQ(cab->ControlNameOf(*picked), "mainctrl:");
    EXPECT_EQ(global_settings().last_gl_error, "");
}

TEST_F(driving_e2e_render, the_cab_light_switched_on_at_night_brightens_the_cab)
{
    start({"-s", "demo.scn", "-v", "demo_loco"});
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    auto const &settings = global_settings();
    post(find_command_id("setdatetime"), 172.0, 60.0);
    ASSERT_TRUE(run_until([&settings] { return settings.period == "night:"; }, 10)) << settings.period;
    ASSERT_TRUE(frames(3));
    auto const *vehicle = simulation::player_vehicle();
    // The level must start at 0, or the dark reading would already contain some cab light.
    ASSERT_EQ(vehicle->CabLightLevel, 0.f);
    auto const dark = scene_brightness();

    post(find_command_id("interiorlightenable"), 0.0);
    ASSERT_TRUE(run_until([vehicle] { return vehicle->CabLightLevel > 0.f; }, 30)) << "the cab writes its level";
    // The level is written before the picture shows it, so some frames are drawn before the second
    // reading.
    ASSERT_TRUE(frames(3));
    auto const lit = scene_brightness();
    // The fixed 0.01 matters when the night picture is almost black: at 0 the factor alone would
    // accept any light at all, while at 0.02 the lit mean must exceed 0.04.
    EXPECT_GT(lit, 1.5f * dark + 0.01f) << "dark " << dark << ", lit " << lit;
    EXPECT_EQ(global_settings().last_gl_error, "");
}

} // namespace
