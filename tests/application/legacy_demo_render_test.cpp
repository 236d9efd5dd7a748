// End to end: the demo world in process on the legacy renderer: one opaque region pass from camera preset 2
// matches its reference picture through vertex buffers, display lists and the basic configuration; a scenery
// pick finds the station track under the train and a control pick pass leaves the target black.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "application/view_camera.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gl/capabilities.h"
#include "gfx/legacy/legacy_gl_state.h"
#include "gfx/legacy/opengl_renderer.h"
#include "scene/segment.h"
#include "scene/track.h"
#include "scene/world_region.h"
#include "simulation/vehicle_registry.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/support/gl_window.h"
#include "tests/support/png_compare.h"
#include "vehicle/dynamic_object.h"

namespace {

namespace fs = std::filesystem;
using mode = opengl_renderer::rendermode;

// Draws the demo world with the legacy renderer in single, hand-made passes and judges them by the
// pixels read back. The picture cases compare the window with one shared reference, while the pick
// case decodes a pixel of the picking framebuffer into a place in the renderer's node list. The
// drawing cases start the demo first, then call pass() to refill the renderer's one current_pass
// record, clear the target and call Render_Region. Counters and matrices are read from that same
// record afterwards, so they must be used before the next pass() wipes them.
constexpr int width = 320;
constexpr int height = 240;
constexpr int pick_size = 1024; // the picking framebuffer's side

class legacy_demo_render : public test_support::driving_e2e_fixture {
protected:
    // The cast is unchecked: it holds only once the demo has started with a profile that selects
    // this renderer.
    static opengl_renderer &renderer() { return static_cast<opengl_renderer &>(*global_renderer()); }

    // The demo from camera preset 2 with the given lines added to the profile.
    void start_demo(std::string const &lines)
    {
        // The size must equal the constants above, which the read-back and the projection use. The
        // caller's lines come last, so a case can name another gfxrenderer after this one.
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\nwidth 320\nheight 240\nfpslimit 0\ngfxrenderer legacy\n" << lines;
        ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", "ghostview"}));
        take_preset(2);
        // The condition never holds, so the run goes on to its limit; what counts is that the
        // program has not ended by then.
        ASSERT_TRUE(run_until([] { return false; }, 5) || !ended);
        ASSERT_NE(simulation::region, nullptr);
    }
    // The pass record as the frame's set-up fills it for the colour camera, then the state every pass starts from.
    void pass(mode pass_mode, int side_x, int side_y)
    {
        auto &settings = global_settings();
        auto &record = renderer().current_pass;
        // Starts from an empty record, so counters from the demo's own frames or an earlier pass
        // cannot satisfy a later check.
        record = {};
        record.draw_mode = pass_mode;
        record.camera = record.viewer = settings.camera.position;
        view_camera camera;
        static_cast<camera_state &>(camera) = settings.camera;
        glm::dmat4 view(1.0);
        camera.write_view_matrix(view);
        // Keeping only the 3x3 part drops the translation. The camera's position stays in
        // record.camera in double precision, and window_point takes the two separately.
        record.modelview = glm::mat4(glm::mat3(view));
        // The aspect is the window's 4:3 even for the square pick target. The pick image is
        // therefore the window's view stretched, and a window point maps onto it by scaling each
        // axis. Without the cast, 320 / 240 would be the integer 1.
        record.projection =
            glm::perspective(glm::radians(settings.fieldofview), static_cast<float>(width) / height, 0.1f, 2500.f);
        // Built from both matrices, so it has to follow them.
        record.volume.build(record.projection, record.modelview);
        record.draw_range = 2000.f;
        glViewport(0, 0, side_x, side_y);
        renderer().Setup_Matrices();
        renderer().Setup_Drawing(false);
        // picks draw flat colours: a texture would darken them into other indices
        renderer().Setup_Units(pass_mode == mode::color, false, false);
        legacy_gl::forget_colour();
    }
    // A fixed sun, so that the picture does not follow the environment's clock.
    void fixed_sun()
    {
        auto &sun = renderer().sun;
        sun.ambient = {0.2f, 0.2f, 0.2f, 1.f};
        sun.diffuse = {0.8f, 0.8f, 0.8f, 1.f};
        sun.specular = {0.f, 0.f, 0.f, 0.f};
        // The vector in the brackets points down, the way the light travels; negated it points
        // towards the sun, about (-0.30, 0.81, -0.51), as GL expects of a directional light.
        sun.position = -glm::normalize(glm::vec3(0.3f, -0.8f, 0.5f));
        sun.directional = true;
        sun.apply_colours();
        // Fixed-function GL transforms a light's position by the modelview matrix current at the
        // call, so pass() must have set the matrices before this.
        sun.apply_position();
        glDisable(GL_FOG);
    }
    // The window's back buffer, top row first.
    static test_support::rgba_picture read_window()
    {
        test_support::rgba_picture picture;
        picture.width = width;
        picture.height = height;
        picture.format = "RGBA";
        std::vector<unsigned char> rows(static_cast<std::size_t>(width * height * 4));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        picture.rgba.resize(rows.size());
        auto const stride = static_cast<std::size_t>(width * 4);
        // GL hands over the bottom row first, so the rows are turned over: with 1280 bytes a row,
        // picture row 0 comes from source row 239, at byte 305920.
        for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
            std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - row) * stride), stride,
                        picture.rgba.begin() + static_cast<std::ptrdiff_t>(row * stride));
        }
        // The framebuffer's alpha is no part of the picture; forcing it opaque keeps it out of
        // both the stored file and the comparison.
        for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
            picture.rgba[i] = 255;
        }
        return picture;
    }
    // The opaque region pass against reference/NAME.png; store mode (scripts/update-gfx-references) writes it.
    void expect_region_picture(char const *name)
    {
        pass(mode::color, width, height);
        // Shows wherever nothing is drawn, as 51, 102, 85 in bytes, so it is part of the reference
        // picture.
        glClearColor(0.2f, 0.4f, 0.33333334f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Comes after pass(), whose set-up would otherwise have the last word on the light and fog
        // state.
        fixed_sun();
        renderer().Render_Region(*simulation::region);
        // Checked before the store branch too, so a picture without the train or the tracks is
        // reported even while references are being written.
        EXPECT_GT(renderer().current_pass.counters.vehicles, 0U) << "the demo train";
        EXPECT_GT(renderer().current_pass.counters.paths, 0U);
        auto const shot = read_window();
        auto const reference = fs::path(ZQ_SOURCE_DIR) / "tests/application/e2e/reference" / (std::string(name) + ".png");
        if (std::getenv("E2E_STORE_REFERENCES") != nullptr) {
            ASSERT_TRUE(test_support::write_png(reference.c_str(), shot));
            return;
        }
        test_support::rgba_picture expected;
        ASSERT_TRUE(test_support::read_png(reference.c_str(), expected)) << reference;
        // The process id keeps test processes running side by side out of each other's directory.
        // It is created before the comparison, which is given a path inside it for the difference
        // picture.
        auto const kept = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
        fs::create_directories(kept);
        auto const match = test_support::compare_pictures(shot, expected, (kept / "difference.png").c_str());
        if (match.matched) {
            fs::remove_all(kept);
        } else {
            test_support::write_png((kept / "shot.png").c_str(), shot);
        }
        EXPECT_TRUE(match.matched) << match.summary << "; the picture and its difference kept in " << kept;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

TEST_F(legacy_demo_render, the_region_pass_through_vertex_buffers_matches_its_picture)
{
    ASSERT_NO_FATAL_FAILURE(start_demo(""));
    expect_region_picture("legacy_demo_region");
}

TEST_F(legacy_demo_render, the_region_pass_through_display_lists_matches_the_same_picture)
{
    ASSERT_NO_FATAL_FAILURE(start_demo("usevbo no\n"));
    expect_region_picture("legacy_demo_region");
}

TEST_F(legacy_demo_render, the_region_pass_in_the_basic_configuration_matches_the_same_picture)
{
    ASSERT_NO_FATAL_FAILURE(start_demo("gfxrenderer simple\n"));
    // Shows that the added line really changed the configuration; otherwise the picture could
    // match without testing it.
    EXPECT_EQ(renderer().diffuse_unit, 0);
    expect_region_picture("legacy_demo_region");
}

TEST_F(legacy_demo_render, a_scenery_pick_reads_the_station_track_and_a_control_pick_leaves_the_target_black)
{
    ASSERT_NO_FATAL_FAILURE(start_demo(""));
    auto const *loco = simulation::vehicles().find("demo_loco");
    ASSERT_NE(loco, nullptr);
    auto *track = loco->AxleFront.Track;
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->Segment, nullptr);
    auto &target = renderer().pick_target;
    ASSERT_NE(target.framebuffer, 0U);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);

    pass(mode::pickscenery, pick_size, pick_size);
    // Black stands for no node: listed nodes are coloured from 1 upwards.
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A pixel's colour is a place in this list, so entries from an earlier pass would shift the
    // numbers.
    renderer().picked_nodes.clear();
    renderer().Render_Region(*simulation::region);
    auto const &record = renderer().current_pass;
    auto const point = test_support::window_point(record.projection, record.modelview, record.camera, track->Segment->PointAt(0.5));
    // Scales from window to pick target and turns y over, since GL counts rows from the bottom. A
    // window point of (160, 60) becomes x = 160 / 320 * 1024 = 512 and y = (1 - 0.25) * 1024 =
    // 768.
    int const x = static_cast<int>(point.x / width * pick_size);
    int const y = static_cast<int>((1.f - point.y / height) * pick_size);
    std::array<std::uint8_t, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    // Red is the high byte: a pixel of 1, 2, 3 gives 65536 + 512 + 3 = 66051.
    auto const index = (std::size_t{pixel[0]} << 16) | (std::size_t{pixel[1]} << 8) | pixel[2];
    auto const &listed = renderer().picked_nodes;
    auto const position = std::find(listed.begin(), listed.end(), static_cast<scene::basic_node *>(track));
    ASSERT_NE(position, listed.end()) << "the track is listed";
    // The first listed node has colour 1, hence the added one. The assertion above must come
    // first, as a missing track would yield the list's length plus one.
    EXPECT_EQ(index, static_cast<std::size_t>(position - listed.begin()) + 1) << "at " << x << ", " << y;

    // Reuses the target, the black clear colour and the same x and y. The track just found there
    // must now leave the pixel at the clear colour.
    pass(mode::pickcontrols, pick_size, pick_size);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer().Render_Region(*simulation::region);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_demo_render, start_up_reads_the_flags_of_its_own_context_after_a_gles_one)
{
    {
        // The inner scope destroys this window before the demo makes its own.
        test_support::gl_window gles({.gles = true, .major = 3, .minor = 0});
        ASSERT_NE(gles.get(), nullptr) << gles.failure();
        // Sets the starting point: the flag is false here, so the true expected after start-up can
        // only come from a fresh reading.
        ASSERT_FALSE(gl::capabilities().framebuffer_objects) << "no desktop framebuffers on GLES";
    }
    ASSERT_NO_FATAL_FAILURE(start_demo(""));
    EXPECT_TRUE(gl::capabilities().framebuffer_objects);
    EXPECT_NE(renderer().pick_target.framebuffer, 0U);
}

} // namespace
