// Legacy picking on a 2.1 compatibility window: cab controls through the pick target and the back buffer, and the
// world point under the pointer.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "cab/driver_cab.h"
#include "core/settings.h"
#include "gfx/legacy/opengl_renderer.h"
#include "legacy_gl_support.h"
#include "physics/vehicle_physics.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "simulation/state_controller.h"
#include "vehicle/dynamic_object.h"

namespace {

using legacy_test::side;
using mode = opengl_renderer::rendermode;

// The first framebuffer check of start-up (the pick target's) fails.
struct failing_first_check {
    // The counter and the saved pointers are static because GL entry points are plain function
    // pointers and cannot carry an object with them. One instance at a time can therefore be in
    // use.
    static inline int checks = 0;
    static inline decltype(glad_glCheckFramebufferStatus) real = nullptr;
    static inline decltype(glad_glCheckFramebufferStatusEXT) real_ext = nullptr;
    // Both replacements share one counter, so the first call through either entry point fails and
    // the second already reaches the driver. With checks at 0 the call returns unsupported and
    // leaves 1 behind.
    static GLenum check(GLenum target) { return checks++ == 0 ? GL_FRAMEBUFFER_UNSUPPORTED : real(target); }
    static GLenum check_ext(GLenum target) { return checks++ == 0 ? GL_FRAMEBUFFER_UNSUPPORTED : real_ext(target); }
    failing_first_check() {
        checks = 0;
        // The real pointers are read before they are overwritten below. In the other order the
        // forwarding functions would end up calling themselves.
        real = glad_glCheckFramebufferStatus;
        real_ext = glad_glCheckFramebufferStatusEXT;
        glad_glCheckFramebufferStatus = &check;
        glad_glCheckFramebufferStatusEXT = &check_ext;
    }
    ~failing_first_check() {
        glad_glCheckFramebufferStatus = real;
        glad_glCheckFramebufferStatusEXT = real_ext;
    }
};

// Fixture for picks in a cab. A test starts the renderer, calls board() and then asks pick_at()
// with a pointer from cursor_at(). board() uploads geometry through the renderer, so it has to
// come after start().
class legacy_picking : public legacy_test::renderer_test {
protected:
    void SetUp() override {
        renderer_test::SetUp();
        simulation::is_ready = true;
    }
    void TearDown() override {
        simulation::is_ready = false;
        // The global holds a plain pointer into cab, so it is cleared before the cab is freed. The
        // objects then go in order of use: the cab refers to the vehicle, and the vehicle to the
        // model.
        simulation::player_cab = nullptr;
        free_fly = false;
        cab.reset();
        vehicle.reset();
        model.reset();
        renderer_test::TearDown();
    }
    // The player's cab: three control quads side by side, 5 m in front of the camera, which looks down -z.
    void board() {
        bank = renderer->Make_Geometry_Bank();
        model = std::make_unique<TModel3d>();
        model->flags = 0x10101010;
        TSubModel *previous = nullptr;
        for (float const x : {-1.5f, 0.f, 1.5f}) {
            auto *node = new TSubModel();
            node->type = submodel_kind::mesh;
            node->flags = legacy_test::opaque_all;
            node->geometry = quad(bank, x, 0.f, 0.5f);
            (previous == nullptr ? model->root : previous->next) = node;
            // The nodes are linked from left to right, so controls[0] is the quad at x = -1.5,
            // controls[1] the middle one and controls[2] the one at x = 1.5.
            controls.push_back(node);
            previous = node;
        }
        vehicle = std::make_unique<TDynamicObject>();
        vehicle->Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        vehicle->ModelMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        vehicle->ReplaceableSkins.RenderFlags = 0x30300030;
        vehicle->Position = global_settings().camera.position + glm::dvec3(0.0, 0.0, -5.0);
        vehicle->CabModel = model.get();
        vehicle->CabViewActive = true;
        cab = std::make_unique<TDriverCab>();
        cab->BindVehicle(vehicle.get());
        simulation::player_cab = cab.get();
    }
    // The window point a point of the cab model projects to in the pick pass.
    glm::vec2 cursor_at(glm::vec3 const &local) {
        // The pass is set up by the renderer itself, so the computed pointer follows the
        // projection that the pick will use. The camera and the vehicle must be in place first.
        opengl_renderer::renderpass_config config;
        renderer->Setup_Pass(config, mode::pickcontrols);
        // Camera and vehicle are subtracted in double precision and only the small difference
        // becomes float, which keeps the result exact far from the world origin.
        auto const clip = config.projection * config.modelview *
                          glm::vec4(glm::vec3(vehicle->Position - config.camera) + local, 1.f);
        auto const ndc = glm::vec2(clip) / clip.w;
        // Pointer rows count from the top while normalised y points up, hence the flipped sign: y
        // = 1 gives row 0, y = 0 gives side / 2 and y = -1 gives side.
        return {(ndc.x * 0.5f + 0.5f) * side, (0.5f - ndc.y * 0.5f) * side};
    }
    // Queues two callbacks, resolves, and returns what each got (once each) at (0, 0).
    TSubModel const *pick_at(glm::vec2 cursor) {
        global_settings().cursor_position = cursor;
        std::vector<TSubModel const *> answers;
        for (int i = 0; i < 2; ++i) {
            renderer->Queue_Control_Pick([&answers](TSubModel const *picked, glm::vec2 position) {
                EXPECT_EQ(position, glm::vec2(0.f));
                answers.push_back(picked);
            });
        }
        renderer->Resolve_Control_Pick();
        EXPECT_EQ(answers.size(), 2U);
        EXPECT_EQ(answers.front(), answers.back());
        // Nothing is queued for this second resolve. Callbacks left in the list would run again
        // and raise the count from 2 to 4.
        renderer->Resolve_Control_Pick();
        EXPECT_EQ(answers.size(), 2U) << "the list was emptied";
        return answers.front();
    }

    gfx::geometry_ref bank;
    std::unique_ptr<TModel3d> model;
    std::vector<TSubModel *> controls;
    std::unique_ptr<TDynamicObject> vehicle;
    std::unique_ptr<TDriverCab> cab;
};

TEST_F(legacy_picking, the_control_under_the_pointer_answers_every_waiting_caller) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(renderer->framebuffers);
    board();
    EXPECT_EQ(pick_at(cursor_at({0.f, 0.f, 0.f})), controls[1]);
    EXPECT_EQ(renderer->Last_Picked_Control(), controls[1]);
    EXPECT_EQ(pick_at(cursor_at({1.5f, 0.f, 0.f})), controls[2]);
    EXPECT_EQ(pick_at({1.f, 1.f}), nullptr) << "the sky";
    EXPECT_EQ(renderer->Last_Picked_Control(), nullptr);
    // Several picks have run by now, yet the list holds just the three quads of one pass. It is
    // refilled for each pick, and the quads are in it even when the pointer is over the sky.
    EXPECT_EQ(renderer->picked_controls.size(), 3U);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(legacy_picking, without_the_pick_target_the_back_buffer_picks_the_same_control) {
    {
        // The failure must cover start() and nothing more, so the guard lives in a block of its
        // own and the real checks are back before anything is drawn.
        failing_first_check const failing;
        ASSERT_TRUE(start());
    }
    ASSERT_FALSE(renderer->framebuffers);
    board();
    EXPECT_EQ(pick_at(cursor_at({0.f, 0.f, 0.f})), controls[1]);
    EXPECT_EQ(pick_at(cursor_at({-1.5f, 0.f, 0.f})), controls[0]);
    EXPECT_EQ(pick_at({1.f, 1.f}), nullptr);
}

TEST_F(legacy_picking, an_empty_window_or_a_scene_not_ready_answers_none) {
    ASSERT_TRUE(start());
    board();
    // The pointer is worked out while the window still has its width, because cursor_at() sets up
    // a pass from the current settings.
    auto const centre = cursor_at({0.f, 0.f, 0.f});
    global_settings().width = 0;
    EXPECT_EQ(pick_at(centre), nullptr);
    // The width is put back so that readiness is the only reason left for the second empty answer.
    global_settings().width = side;
    simulation::is_ready = false;
    EXPECT_EQ(pick_at(centre), nullptr);
}

TEST_F(legacy_picking, the_tick_picks_controls_once_a_second_unasked_and_clears_them_behind_a_closed_gate) {
    ASSERT_TRUE(start());
    board();
    auto &settings = global_settings();
    settings.mouse_control_active = true;
    settings.cursor_position = cursor_at({0.f, 0.f, 0.f});
    renderer->Tick(0.5);
    EXPECT_EQ(renderer->Last_Picked_Control(), nullptr) << "nothing waits and the second is not up";
    // Two steps of 0.5 s add up to the full second, so this tick is the one that picks without a
    // waiting caller.
    renderer->Tick(0.5);
    EXPECT_EQ(renderer->Last_Picked_Control(), controls[1]);
    struct row {
        bool mouse_control;
        bool free_camera;
    };
    // The first row closes the gate by switching control picking off, the second by entering free
    // fly.
    for (auto const &[mouse_control, free_camera] : {row{false, false}, row{true, true}}) {
        renderer->Resolve_Control_Pick(); // the cab is drawn for picks only outside free fly
        ASSERT_EQ(renderer->Last_Picked_Control(), controls[1]);
        settings.mouse_control_active = mouse_control;
        free_fly = free_camera;
        // A whole second passes, so an open gate would pick controls[1] again. An empty answer
        // shows that the gate cleared it.
        renderer->Tick(1.0);
        EXPECT_EQ(renderer->Last_Picked_Control(), nullptr)
            << "control picking " << mouse_control << ", free fly " << free_camera;
    }
}

TEST_F(legacy_picking, the_pointer_unprojects_the_colour_frame_depth_relative_to_its_camera) {
    ASSERT_TRUE(start());
    auto &settings = global_settings();
    // a camera at (100, 5, 0) looking straight down at ground 2 m below
    auto &pass = renderer->current_pass;
    pass.draw_mode = mode::color;
    pass.camera = {100.0, 5.0, 0.0};
    pass.projection = glm::perspective(glm::radians(45.f), 1.f, 0.1f, 100.f);
    // The view runs along -y, so the up vector has to be another axis; with +y, lookAt would have
    // two parallel vectors and no defined result.
    pass.modelview = glm::lookAt(glm::vec3(0.f), glm::vec3(0.f, -1.f, 0.f), glm::vec3(0.f, 0.f, -1.f));
    // The pointer is resolved against this stored copy of the pass, which is why the sky case
    // below changes its camera and not that of current_pass.
    renderer->colour_pass = pass;
    glViewport(0, 0, side, side);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer->Setup_Matrices();
    renderer->Setup_Drawing(false);
    // The triangle is wound to face down, away from the camera above it, so back-face culling
    // would drop it.
    glDisable(GL_CULL_FACE);
    glBegin(GL_TRIANGLES);
    glVertex3f(-50.f, -2.f, -50.f);
    glVertex3f(50.f, -2.f, -50.f);
    glVertex3f(0.f, -2.f, 80.f);
    glEnd();
    glEnable(GL_CULL_FACE);
    settings.cursor_position = {side / 2.f, side / 2.f};
    // The pointer is in the middle, so its ray goes straight down and meets the ground at offset
    // (0, -2, 0). Added to the camera at (100, 5, 0), that makes (100, 3, 0).
    auto const world = renderer->Resolve_Pointer_Position();
    EXPECT_NEAR(world.x, 100.0, 0.01);
    EXPECT_NEAR(world.y, 3.0, 0.01);
    EXPECT_NEAR(world.z, 0.0, 0.01);
    auto const offset = renderer->Pointer_World_Position();
    EXPECT_NEAR(offset.x, 0.0, 0.01);
    EXPECT_NEAR(offset.y, -2.0, 0.01);
    EXPECT_NEAR(offset.z, 0.0, 0.01);
    // over the sky the last offset stays
    glClear(GL_DEPTH_BUFFER_BIT);
    // With the camera at the origin, world point and offset are the same numbers, so both calls
    // can be compared with the offset kept from before.
    renderer->colour_pass.camera = {0.0, 0.0, 0.0};
    EXPECT_EQ(renderer->Resolve_Pointer_Position(), offset);
    EXPECT_EQ(renderer->Pointer_World_Position(), offset);
}

} // namespace
