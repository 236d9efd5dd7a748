// End to end: whole legacy frames of the demo world in process (640 x 480): the frame's statistics, a scenery pick
// of the station track under the train, control picks in the cab, cube-map redraws by camera jumps, a clean
// tear-down. In store mode the cab case writes the click points of the legacy cab e2e case.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/legacy/opengl_renderer.h"
#include "resources/submodel.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/driving_e2e_support.h"
#include "vehicle/dynamic_object.h"

namespace {

opengl_renderer &renderer() { return static_cast<opengl_renderer &>(*global_renderer()); }

// The window point where the last colour pass showed a world point.
glm::vec2 window_point(glm::dvec3 const &world) {
    auto const &pass = renderer().colour_pass;
    return test_support::window_point(pass.projection, pass.modelview, pass.camera, world);
}

class legacy_demo_frame : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override {
        driving_e2e_fixture::SetUp();
        add_lines("\nwidth 640\nheight 480\nfpslimit 0\ngfxrenderer legacy\nshadowtune 512 0 100 0\n"
                  "gfx.reflections.framerate 0.0033\n");
    }
    void add_lines(std::string const &lines) { std::ofstream(scratch.path() / "zq41.ini", std::ios::app) << lines; }
    // The control under the window point, through the tick's resolution.
    TSubModel const *control_at(glm::vec2 point) {
        global_settings().cursor_position = point;
        auto const picked = pick_control(10);
        EXPECT_TRUE(picked.has_value());
        return picked.value_or(nullptr);
    }
};

TEST_F(legacy_demo_frame, the_demo_world_draws_picks_its_track_and_redraws_reflections_on_long_jumps) {
    start({"-s", "demo.scn", "-v", "ghostview"});
    take_preset(2);
    ASSERT_TRUE(frames(10));
    global_renderer()->Tick(1.0);
    EXPECT_EQ(global_settings().last_gl_error, "");
    EXPECT_GE(renderer().colour_pass.counters.vehicles, 3U) << "the demo train";
    ASSERT_NE(renderer().shadow_colour, glm::vec4(1.f)) << "the demo runs by day";
    // the demo's tracks have a shadow factor of 0.2, below the 0.35 that casts: no paths in the shadow map
    EXPECT_GT(renderer().colour_pass.counters.paths, 0U);
    EXPECT_GT(renderer().shadow_pass.counters.shapes + renderer().shadow_pass.counters.models, 0U);
    EXPECT_GT(renderer().shadow_pass.counters.vehicles, 0U);
    auto const &statistics = global_renderer()->Statistics_Text();
    EXPECT_EQ(statistics.rfind("triangles: ", 0), 0U);
    EXPECT_NE(statistics.substr(11, 7), "      0") << statistics;

    // the station track under the locomotive, picked at its middle
    auto const *loco = simulation::vehicles().find("demo_loco");
    ASSERT_NE(loco, nullptr);
    auto *track = loco->AxleFront.Track;
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->Segment, nullptr);
    free_fly = true;
    debug_mode = true;
    global_settings().mouse_control_active = true;
    global_settings().cursor_position = window_point(track->Segment->PointAt(0.5));
    auto const picked = pick_node(10);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, static_cast<scene::basic_node *>(track));
    debug_mode = false;

    // the first ready frame drew the cube map; within the 303 s interval only camera jumps redraw it
    EXPECT_FALSE(renderer().reflection_needs_update);
    auto const drawn_at = renderer().reflection_position;
    auto &presets = global_settings().free_camera_positions;
    presets[3] = drawn_at + glm::dvec3(1000.0, 0.0, 0.0);
    presets[4] = presets[3] + glm::dvec3(999.0, 0.0, 0.0);
    auto &angles = global_settings().free_camera_angles;
    angles[3] = angles[4] = angles[2];
    take_preset(3);
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(renderer().reflection_position, presets[3]) << "1000 m away";
    take_preset(4);
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(renderer().reflection_position, presets[3]) << "999 m further";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

class legacy_demo_frame_cab : public legacy_demo_frame, public ::testing::WithParamInterface<bool> {};

TEST_P(legacy_demo_frame_cab, picks_at_the_master_controller_and_the_reverser_key_resolve_to_them) {
    // still needles: no physics step in the frames before the picks
    add_lines(std::string(GetParam() ? "usevbo yes\n" : "usevbo no\n") + "deltaoverride 1000000\n");
    start({"-s", "demo.scn", "-v", "demo_loco"});
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    ASSERT_TRUE(frames(5));
    auto const *cab = simulation::player_cab;
    auto const *vehicle = simulation::player_vehicle();
    glm::vec2 key_point{};
    for (auto const &[name, part] : {std::pair{"mainctrl:", cab->mainctrl.SubModel}, std::pair{"dirkey:", cab->dirkey.SubModel}}) {
        ASSERT_NE(part, nullptr) << name;
        auto const centre = part->GeometryCentre(std::numeric_limits<float>::max());
        auto const point = window_point(test_support::world_point(*vehicle, centre));
        auto const *picked = control_at(point);
        EXPECT_EQ(picked, part) << name;
        EXPECT_EQ(cab->ControlNameOf(picked), name);
        if (std::string(name) == "dirkey:") {
            key_point = point;
        }
    }
    EXPECT_EQ(global_settings().last_gl_error, "");
    if (std::getenv("E2E_STORE_REFERENCES") == nullptr || !GetParam()) {
        return;
    }
    // a point of the desk's face: a part without a control name, from the top of the desk down, from the middle out
    glm::vec2 desk{-1.f};
    for (float y = 290.f; y < 470.f && desk.x < 0.f; y += 20.f) {
        for (float x : {320.f, 300.f, 340.f, 280.f, 360.f, 260.f, 380.f}) {
            auto const *part = control_at({x, y});
            if (part != nullptr && cab->ControlNameOf(part).empty()) {
                desk = {x, y};
                break;
            }
        }
    }
    ASSERT_GE(desk.x, 0.f) << "no bare desk point";
    auto const file = std::filesystem::path(ZQ_SOURCE_DIR) / "tests" / "application" / "e2e" / "reference" /
                      "legacy_cab.click";
    std::ofstream(file) << "dirkey: " << static_cast<int>(key_point.x) << " " << static_cast<int>(key_point.y)
                        << "\ndesk: " << static_cast<int>(desk.x) << " " << static_cast<int>(desk.y) << "\n";
}

INSTANTIATE_TEST_SUITE_P(vertex_buffers, legacy_demo_frame_cab, ::testing::Bool(),
                         [](auto const &info) { return info.param ? std::string("vbo") : std::string("display_lists"); });

} // namespace
