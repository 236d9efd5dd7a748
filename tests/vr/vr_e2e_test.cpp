// End to end in process: the demo locomotive's cab shown in the simulated headset (eye pictures, hidden
// areas, head movement, a controller model, a controller working the master controller, the quit
// event), and the shipped build without a runtime, which runs as without VR.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "application/view_camera.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "opengl33renderer/opengl33_renderer.h"
#include "resources/model3d.h"
#include "resources/material.h"
#include "resources/submodel.h"
#include "resources/texture.h"
#include "tests/application/colour_pass_support.h"
#include "tests/support/driving_e2e_support.h"
#include "tests/support/gl_display.h"
#include "tests/vr/simulated_headset.h"
#include "vehicle/dynamic_object.h"
#include "vr/vr_openvr.h"

namespace {

using namespace vr_test;

constexpr char const *loco = "demo_loco";

// Both tests build on this fixture. Its settings ask for VR, so whether a headset appears depends
// on the runtime maker that is installed when start() runs.
class vr_e2e : public test_support::driving_e2e_fixture {
protected:
    void SetUp() override {
        ZQ_REQUIRE_DISPLAY();
        driving_e2e_fixture::SetUp();
        // Appended, so that what the base fixture wrote stays. The leading newline keeps the first
        // added setting off an unfinished last line, and the temporary stream is closed at the end
        // of the statement, before a test calls start().
        std::ofstream(scratch.path() / "zq41.ini", std::ios::app)
            << "\n" << test_support::light_render_lines << "vr.enabled yes\nvr.backend openvr\n";
    }

    static opengl33_renderer &renderer() { return colour_pass::renderer(); }
    // The closing bracket is part of the text searched for, so a longer command name that begins
    // with the same letters is not counted.
    std::size_t received(std::string const &command) const {
        return test_support::occurrences(log(), std::string(loco) + " received command: [" + command + "]");
    }
    // Where the lever's middle lies in the world.
    static glm::dvec3 lever_point() {
        // Needs a player cab, so the tests call it only after waiting for one.
        auto const *lever = simulation::player_cab->mainctrl.SubModel;
        auto const centre = lever->GeometryCentre(std::numeric_limits<float>::max());
        return colour_pass::world_point(*simulation::player_vehicle(), centre);
    }
};

// How many bytes of two pictures differ by more than a little.
std::size_t differing(std::vector<std::uint8_t> const &a, std::vector<std::uint8_t> const &b) {
    // Only the length both pictures share is compared, so an empty picture gives 0. The bytes are
    // widened to int before subtracting: 10 against 18 is not counted, 10 against 19 is.
    std::size_t count = 0;
    for (std::size_t at = 0; at < std::min(a.size(), b.size()); ++at) {
        count += std::abs(int(a[at]) - int(b[at])) > 8;
    }
    return count;
}

class vr_headset_e2e : public vr_e2e {
protected:
    void SetUp() override {
        vr_e2e::SetUp();
        headset.read_back_pictures = true;
        headset.add_display();
        // the lower-left quarter of each eye is hidden
        for (auto &mesh : headset.hidden_area) {
            // Two triangles sharing the diagonal from (-1, -1) to (0, 0) fill the square between
            // -1 and 0 on both axes.
            mesh = {{-1.f, -1.f}, {0.f, -1.f}, {0.f, 0.f}, {-1.f, -1.f}, {0.f, 0.f}, {-1.f, 0.f}};
        }
        auto &controller = headset.devices[1];
        controller.kind = rt::device_class::controller;
        controller.role = rt::controller_role::left_hand;
        // This name is the key to the parts below: it leads to the components, each component to a
        // render model, and each model to the texture numbered 7 or 8.
        controller.render_model = "zq_wand";
        headset.place(1, {0.f, 0.f, 0.f});
        headset.model_components["zq_wand"] = {{"body", "zq_wand_body", {}}, {"trigger", "zq_wand_trigger", {}}};
        headset.render_models["zq_wand_body"] = {box_model({0.02f, 0.02f, 0.08f}, 7), 1};
        headset.render_models["zq_wand_trigger"] = {box_model({0.01f, 0.01f, 0.02f}, 8), 2};
        headset.textures[7] = {square_texture(200, 40, 40)};
        headset.textures[8] = {square_texture(40, 40, 200)};
        // Makes the trigger's texture the one that is refused, while the body's stays usable. The
        // test expects one log line for it.
        headset.textures[8].data.format = 1;
        // Ties origin 31, which action() puts in its data, to device 1, the controller.
        headset.origin_devices[31] = 1;
    }

    // The cast to a reference throws if another backend is in use, and the pointer must be set,
    // which the test asserts before it comes here.
    vr_openvr &backend() { return dynamic_cast<vr_openvr &>(*renderer().vr); }
    // The controller at the head, turned so that its ray runs through the lever.
    void aim_at_lever() {
        view_camera camera;
        static_cast<camera_state &>(camera) = global_settings().camera;
        glm::dmat4 view(1.0);
        camera.write_view_matrix(view);
        // Only the rotation of the view matrix is applied, to the offset from camera to lever,
        // which gives the lever's direction as the head sees it.
        auto const direction = glm::normalize(glm::vec3(glm::dmat3(view) * (lever_point() - camera.position)));
        auto const look = glm::lookAt(glm::vec3(0.f), direction, glm::vec3(0.f, 1.f, 0.f));
        // lookAt gives the rotation from the world into the looker's space. The controller's pose
        // needs the opposite one, which for a pure rotation is the transpose. A lever straight
        // ahead at (0, 0, -1) gives the identity.
        headset.place(1, glm::vec3(0.f), glm::transpose(glm::mat3(look)));
    }
    void action(bool primary, bool down) {
        auto &data = primary ? headset.primary : headset.secondary;
        // The second value is worked out from the old state before the assignment replaces it, so
        // it is true only when the button really changes: a second press without a release gives
        // false.
        data = {down, data.state != down, 31};
    }
    // Searches from the newest submission backwards and returns a copy, so a picture kept by the
    // test is not changed by later frames. Without a left picture the result is empty.
    std::vector<std::uint8_t> left_picture() const {
        for (auto it = headset.submitted.rbegin(); it != headset.submitted.rend(); ++it) {
            if (!it->right_eye) {
                return it->rgba;
            }
        }
        return {};
    }

    // Declared before install, which takes a reference to it: members are built in this order and
    // destroyed in reverse, so the headset outlives its installation.
    headset_state headset;
    installed_headset install{headset};
};

TEST_F(vr_headset_e2e, the_cab_is_shown_in_both_eyes_and_a_controller_works_the_master_controller) {
    ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", loco}));
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    EXPECT_EQ(test_support::occurrences(log(), "using vr rendertarget: ivec2(128, 128)"), 1U);
    ASSERT_TRUE(renderer().vr);

    // eye 0, then eye 1, and one hand-off per frame
    headset.submitted.clear();
    // Cleared together with the pictures, so that frames drawn during loading do not count: three
    // frames must then give six pictures and three hand-offs.
    headset.handoffs = 0;
    ASSERT_TRUE(frames(3));
    ASSERT_EQ(headset.submitted.size(), 6U);
    for (std::size_t at = 0; at < headset.submitted.size(); ++at) {
        auto const &eye = headset.submitted[at];
        EXPECT_EQ(eye.right_eye, at % 2 == 1) << at;
        EXPECT_EQ(glm::ivec2(eye.width, eye.height), glm::ivec2(128, 128)) << at;
        EXPECT_EQ(eye.texture.space, rt::colour_space::gamma);
    }
    EXPECT_EQ(headset.handoffs, 3);

    // the hidden quarter keeps the clear colour; the eyes 64 mm apart see different pictures
    auto const &left = headset.submitted[4].rgba;
    auto const &right = headset.submitted[5].rgba;
    for (auto const *picture : {&left, &right}) {
        // Column 32 of row 32 at four bytes a pixel, byte 16512, the middle of a 64 by 64 quarter.
        auto const hidden = (32 * 128 + 32) * 4;
        EXPECT_LE((*picture)[hidden], 2);
        EXPECT_LE((*picture)[hidden + 1], 2);
        EXPECT_LE((*picture)[hidden + 2], 2);
    }
    EXPECT_GT(differing(left, right), 100U);

    // half a metre forward: the head offset and the next left picture follow
    auto const still = left_picture();
    // One frame without head movement measures how much the picture changes by itself. If 50 bytes
    // differ here, the moved picture must differ in more than 300.
    ASSERT_TRUE(frames(1));
    auto const still_again = left_picture();
    headset.place(0, {0.f, 0.f, -0.5f});
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(global_settings().head_offset, glm::vec3(0.f, 0.f, -0.5f));
    EXPECT_GT(differing(still_again, left_picture()), 4 * differing(still, still_again) + 100);
    // Back to the origin, where aim_at_lever puts the controller.
    headset.place(0, glm::vec3(0.f));

    // the controller's model: its components in, one picture format refused
    EXPECT_EQ(test_support::occurrences(log(), "openvr texture format 1 not supported"), 1U);
    auto const models = backend().controller_models();
    ASSERT_EQ(models.size(), 1U);
    for (auto const *name : {"__root", "__pointer", "body", "trigger"}) {
        EXPECT_NE(models[0]->FindSubModel(name), nullptr) << name;
    }
    auto const *body = models[0]->FindSubModel("body");
    auto const &body_texture = renderer().Texture_Data(renderer().Material_Data(body->material).textures[0]);
    EXPECT_FALSE(body_texture.is_placeholder);
    EXPECT_EQ(body_texture.width, 4);

    // aimed at the lever, the primary press and release, then the secondary
    // no once-a-second hover pick: its read, drawn before the press chose the pointer, would answer the press
    global_settings().mouse_control_active = false;
    aim_at_lever();
    ASSERT_TRUE(frames(2));
    action(true, true);
    // Waits for the log line instead of a fixed number of frames, as the command may follow the
    // press some frames later.
    ASSERT_TRUE(run_until([this] { return received("mastercontrollerincrease") == 1; }, 30)) << log();
    action(true, false);
    // The primary must have let go, with -1 as the held command, before the secondary is pressed.
    ASSERT_TRUE(run_until([this] { return backend().held_command == -1; }, 10));
    action(false, true);
    ASSERT_TRUE(run_until([this] { return received("mastercontrollerdecrease") == 1; }, 30)) << log();
    action(false, false);
    ASSERT_TRUE(frames(2));
    // Checked again at the end: neither holding the primary nor using the secondary may have sent
    // a second increase.
    EXPECT_EQ(received("mastercontrollerincrease"), 1U);
    EXPECT_EQ(global_settings().last_gl_error, "");

    headset.events.push_back(vr_runtime_types::event_quit);
    // The condition is never true, so false alone proves little. The check of ended shows that the
    // quit event stopped the program.
    EXPECT_FALSE(run_until([] { return false; }, 30));
    EXPECT_TRUE(ended);
    EXPECT_EQ(headset.acknowledged_quits, 1);
    EXPECT_EQ(global_application().exit_code(), exit_code::success);
}

TEST_F(vr_e2e, without_a_runtime_the_program_runs_without_vr_and_picks_under_the_mouse) {
    // Cleared before start(), while the settings still ask for VR, so the backend is tried and its
    // failure is logged once in each log.
    installed_vr_runtime_maker() = nullptr;
    ASSERT_NO_FATAL_FAILURE(start({"-s", "demo.scn", "-v", loco}));
    ASSERT_TRUE(run_until([] { return simulation::player_cab != nullptr; }, 60)) << log();
    ASSERT_TRUE(frames(5));
    EXPECT_EQ(test_support::occurrences(log(), "failed to init openvr!"), 1U);
    EXPECT_EQ(test_support::occurrences(test_support::read_file(scratch.path() / "errors.txt"), "failed to init openvr!"), 1U);
    EXPECT_EQ(test_support::occurrences(log(), "using vr rendertarget"), 0U);
    EXPECT_FALSE(renderer().vr);
    EXPECT_EQ(renderer().viewports.size(), 1U);

    auto const *lever = simulation::player_cab->mainctrl.SubModel;
    // Must come before lever_point(), which follows the same pointer.
    ASSERT_NE(lever, nullptr);
    // Puts the mouse on the lever's middle as projected into the window, so the pick has one right
    // answer.
    global_settings().cursor_position = colour_pass::window_point(lever_point());
    ASSERT_TRUE(frames(5));
    auto const picked = pick_control(30);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, lever);

    auto *mode = global_application().top_mode();
    // F10 followed by Y must end the program normally, which the checks below confirm.
    mode->on_key(GLFW_KEY_F10, 0, GLFW_PRESS, 0);
    mode->on_key(GLFW_KEY_F10, 0, GLFW_RELEASE, 0);
    mode->on_key(GLFW_KEY_Y, 0, GLFW_PRESS, 0);
    mode->on_key(GLFW_KEY_Y, 0, GLFW_RELEASE, 0);
    EXPECT_FALSE(run_until([] { return false; }, 30));
    EXPECT_TRUE(ended);
    EXPECT_EQ(global_application().exit_code(), exit_code::success);
}

} // namespace
