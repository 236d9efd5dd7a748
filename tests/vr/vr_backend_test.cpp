// The OpenVR back-end against the simulated headset: start-up, the failed back-end, hidden areas, poses,
// controller models and textures, actions operating cab controls, events, submission and the registry.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_catalog.h"
#include "core/settings.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "resources/material.h"
#include "resources/model3d.h"
#include "resources/submodel.h"
#include "resources/texture.h"
#include "tests/core/test_support.h"
#include "tests/input/input_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/vr/simulated_headset.h"
#include "vr/vr_backend_registry.h"
#include "vr/vr_openvr.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace vr_test;
using test_support::take_posted;

// Drives the back-end one poll() at a time against a headset_state and checks what it leaves in
// the settings, the models, the command queue and the runtime's records. The vr_backend fixture
// swaps in a renderer that holds control picks until a test resolves them, and puts the old
// renderer and settings back afterwards. Tests fill the state first, then call start(), since
// start-up already reads from it. The vr_actions fixture goes further and hands over a back-end
// that has been polled once, with a controller in slot 1; its tests change an action, poll,
// resolve the pick and read the posted packets.
constexpr char const *failed_line = "failed to init openvr!";

// Keeps the control picks until the test resolves them; "internal_src:" materials get a placeholder
// texture of their own, as the real texture cache gives them.
class vr_test_renderer : public null_renderer {
public:
    // Handles from here up belong to this renderer and lower ones go to null_renderer, so the two
    // ranges must not meet.
    static constexpr material_ref first_own = 100000;

    void Queue_Control_Pick(control_pick_callback callback) override { picks.push_back(std::move(callback)); }
    material_ref Lookup_Material(std::string const &name, bool load_now) override {
        if (!name.starts_with("internal_src:")) {
            return null_renderer::Lookup_Material(name, load_now);
        }
        // Each lookup makes a new texture and material, even for a name seen before. The deque and
        // the unique_ptrs keep references to earlier ones valid as more are added.
        auto &texture = *textures.emplace_back(std::make_unique<opengl_texture>());
        texture.name = name;
        texture.is_placeholder = true;
        auto &material = own_materials.emplace_back(this);
        material.name = name;
        // Texture handles count from 1: the first texture is stored as 1 and Texture_Data takes
        // the 1 off again. Material handles start at first_own itself, hence the -1 in the return
        // below.
        material.textures[0] = static_cast<texture_ref>(textures.size());
        return first_own + static_cast<material_ref>(own_materials.size()) - 1;
    }
    opengl_material const &Material_Data(material_ref material) const override {
        return material >= first_own ? own_materials.at(static_cast<std::size_t>(material - first_own))
                                     : null_renderer::Material_Data(material);
    }
    opengl_texture &Texture_Data(texture_ref texture) override { return *textures.at(texture - 1); }

    // Answers every queued pick with this part.
    void resolve(TSubModel const *picked, glm::vec2 position = {0.25f, 0.75f}) {
        // The queue is emptied before the callbacks run, so a callback that queues another pick
        // doesn't disturb the loop. clear() puts the moved-from vector in a known state.
        auto queued = std::move(picks);
        picks.clear();
        for (auto &pick : queued) {
            pick(picked, position);
        }
    }

    std::vector<control_pick_callback> picks;
    std::deque<opengl_material> own_materials;
    std::vector<std::unique_ptr<opengl_texture>> textures;
};

// Holds a back-end together with the world it works on: the simulated headset, a renderer, and a
// cab bound to a vehicle as the player's. The back-end is built by start(), not by SetUp(), so
// that a test can prepare the headset first.
class vr_backend : public ::testing::Test {
protected:
    void SetUp() override {
        auto renderer = std::make_unique<vr_test_renderer>();
        // The plain pointer is taken before ownership moves to the global renderer, and is good
        // until TearDown replaces that renderer.
        renderer_ = renderer.get();
        saved_renderer_ = std::move(global_renderer());
        global_renderer() = std::move(renderer);
        vehicle_.Physics = std::make_unique<TVehiclePhysics>(0.0, "test", "car", 1);
        cab_->BindVehicle(&vehicle_);
        simulation::player_cab = cab_.get();
        // Drains packets left in the shared queue, so a test counts its own.
        take_posted();
    }
    void TearDown() override {
        // The back-end goes first, while the renderer, the cab and the settings it was started
        // with are still in place.
        backend.reset();
        take_posted();
        simulation::player_cab = nullptr;
        global_renderer() = std::move(saved_renderer_);
        global_settings() = saved_settings_;
    }

    vr_openvr &start() {
        // An earlier back-end is destroyed only after the new one is built, and both would write
        // to the same state. Tests that start several therefore reset the old one themselves.
        backend = std::make_unique<vr_openvr>(std::make_unique<simulated_headset>(headset));
        return *backend;
    }
    // A controller at index 1 in the left hand, of one component that loads at once.
    void add_controller(std::uint32_t device = 1) {
        // No components are registered here, so unless a test adds some to model_components the
        // whole "wand" model is what gets loaded.
        headset.devices[device].kind = rt::device_class::controller;
        headset.devices[device].role = rt::controller_role::left_hand;
        headset.devices[device].render_model = "wand";
        headset.place(device, {0.f, 0.f, 0.f});
        headset.render_models["wand"] = {box_model(glm::vec3(0.02f), -1)};
    }
    // The primary or secondary action goes down or up at this device's origin.
    void action(bool primary, bool down, std::uint64_t origin = 31) {
        auto &data = primary ? headset.primary : headset.secondary;
        // The braces are evaluated before the assignment, so changed compares the old state with
        // the new: pressing an action that is already down reports no change. Origin 31 leads to
        // slot 1 in vr_actions.
        data = {down, data.state != down, origin};
    }
    std::vector<command_packet> posted() {
        auto packets = take_posted();
        // Packets with a negative command are dropped, so the counts in the tests cover real
        // commands. The call also empties the queue.
        std::erase_if(packets, [](command_packet const &packet) { return packet.command < 0; });
        return packets;
    }
    // The cab finds a control's name by the part's address. The unique_ptrs in parts_ keep that
    // address fixed while further parts are added.
    TSubModel *part_named(std::string const &control) {
        auto &part = parts_.emplace_back(std::make_unique<TSubModel>());
        cab_->control_names[part.get()] = control;
        return part.get();
    }

    // Declared before the back-end, whose simulated headset holds a reference to it.
    headset_state headset;
    std::unique_ptr<vr_openvr> backend;
    vr_test_renderer *renderer_ = nullptr;
    TDynamicObject vehicle_;
    std::unique_ptr<TDriverCab> cab_ = std::make_unique<TDriverCab>();
    std::vector<std::unique_ptr<TSubModel>> parts_;

private:
    // Copied when the fixture is constructed, before SetUp. Polling writes the head pose into the
    // global settings, which would otherwise leak into later tests.
    sim_settings const saved_settings_ = global_settings();
    std::unique_ptr<gfx_renderer> saved_renderer_;
};

// Start-up can fail at two points, and the runtime is shut down only if it had been initialised.
// After either failure the calls must still give harmless answers: size 0, a default projection,
// no masks, no models and the code 1 for a submission.
TEST_F(vr_backend, a_runtime_that_fails_to_start_leaves_a_back_end_without_a_headset) {
    struct case_row {
        char const *name;
        int init_result;
        bool interface_valid;
        std::vector<std::string> calls; // the runtime calls up to and after destruction
    };
    for (auto const &row : {case_row{"init fails", 108, true, {"init"}},
                            case_row{"old system interface", 0, false, {"init", "interface:IVRSystem_022", "shutdown"}}}) {
        SCOPED_TRACE(row.name);
        // A fresh state for each row, so the calls of the previous row don't count in this one.
        headset = {};
        headset.init_result = row.init_result;
        headset.interface_valid = row.interface_valid;
        test_support::log_capture log;
        auto &vr = start();
        EXPECT_EQ(log.count(failed_line), 1U);
        EXPECT_EQ(vr.system, nullptr);
        EXPECT_EQ(vr.eye_target_size(), glm::uvec2(0));
        // The default projection is an image plane one unit ahead, reaching from -1 to 1, with the
        // eye at the origin; both eyes share it.
        auto const left = vr.eye_projection(false);
        EXPECT_EQ(left, (vr_interface::projection_record{glm::vec3(-1.f, -1.f, -1.f), glm::vec3(1.f, -1.f, -1.f),
                                                          glm::vec3(-1.f, 1.f, -1.f), glm::vec3(0.f)}));
        EXPECT_EQ(vr.eye_projection(true), left);
        EXPECT_EQ(vr.eye_mask_mesh(0), nullptr);
        EXPECT_EQ(vr.eye_mask_mesh(1), nullptr);
        vr.poll();
        vr.hand_off_frame();
        EXPECT_EQ(vr.submit_eye_texture(false, 5), 1);
        EXPECT_TRUE(vr.controller_models().empty());
        EXPECT_EQ(vr.pointer_transform(), glm::mat4(1.f));
        // Destroyed before the comparison, so that a shut-down call made by the destructor is in
        // the list.
        backend.reset();
        EXPECT_EQ(headset.calls, row.calls) << "no runtime call after the failure, one shut-down at most";
        EXPECT_EQ(headset.handoffs, 0);
        EXPECT_TRUE(headset.submitted.empty());
    }
}

TEST_F(vr_backend, without_an_installed_runtime_the_registered_back_end_fails_to_start) {
    // With no maker the back-end gets no runtime at all, yet the registry still returns an object
    // of the right type that has logged its failure.
    installed_vr_runtime_maker() = nullptr;
    test_support::log_capture log;
    auto made = vr_backend_registry::create_backend("openvr");
    ASSERT_NE(dynamic_cast<vr_openvr *>(made.get()), nullptr);
    EXPECT_EQ(log.count(failed_line), 1U);
    EXPECT_EQ(made->eye_target_size(), glm::uvec2(0));
}

TEST_F(vr_backend, start_up_sits_seated_finds_both_hands_and_the_shipped_manifest_and_shuts_down_once) {
    // The manifest path is built from the current directory, so this must be in place before
    // start(). Without the shipped file the headset knows no action names and would answer 0 for
    // the handles checked below.
    test_support::working_directory content(std::filesystem::path(ZQ_SOURCE_DIR) / "content");
    auto &vr = start();
    ASSERT_NE(vr.system, nullptr);
    EXPECT_EQ(headset.count("seated"), 1);
    EXPECT_EQ(vr.left_hand_source, simulated_headset::left_hand);
    EXPECT_EQ(vr.right_hand_source, simulated_headset::right_hand);
    EXPECT_EQ(headset.manifest_path,
              (std::filesystem::absolute(std::filesystem::current_path()) / "openvrconfig/openvr_actions.json").string());
    EXPECT_EQ(vr.action_set, simulated_headset::main_set);
    EXPECT_EQ(vr.primary_action, simulated_headset::primary_action);
    EXPECT_EQ(vr.secondary_action, simulated_headset::secondary_action);
    EXPECT_EQ(vr.eye_target_size(), glm::uvec2(128, 128));
    // Checked on both sides of the reset, which ties the one shut-down to the destructor rather
    // than to start-up.
    EXPECT_EQ(headset.count("shutdown"), 0);
    backend.reset();
    EXPECT_EQ(headset.count("shutdown"), 1);
}

TEST_F(vr_backend, eye_projections_are_the_image_plane_corners_through_the_eye_to_head_transform) {
    // Four different values, so that a swapped edge shows up. The left eye is 0.064 / 2 = 0.032 to
    // the left: its lower left corner lands at x = -1.2 - 0.032 = -1.232 and its lower right one
    // at 0.8 - 0.032 = 0.768.
    headset.tangents = {-1.2f, 0.8f, -0.9f, 1.1f};
    auto &vr = start();
    auto const left = vr.eye_projection(false);
    // the runtime's top tangent is the lower edge's
    EXPECT_EQ(left[0], glm::vec3(-1.2f - 0.032f, -0.9f, -1.f));
    EXPECT_EQ(left[1], glm::vec3(0.8f - 0.032f, -0.9f, -1.f));
    EXPECT_EQ(left[2], glm::vec3(-1.2f - 0.032f, 1.1f, -1.f));
    // The fourth entry is the eye's own position, not a corner.
    EXPECT_EQ(left[3], glm::vec3(-0.032f, 0.f, 0.f));
    EXPECT_EQ(vr.eye_projection(true)[3], glm::vec3(0.032f, 0.f, 0.f));
}

TEST_F(vr_backend, hidden_areas_become_one_root_of_their_triangle_corners) {
    // Two triangles that share two corners. The mesh must keep six vertices, repeated ones
    // included, because it is drawn without indices (index_count is 0).
    headset.hidden_area[0] = {{-1.f, -1.f}, {0.f, -1.f}, {0.f, 1.f}, {-1.f, -1.f}, {0.f, 1.f}, {-1.f, 1.f}};
    auto &vr = start();
    ASSERT_NE(vr.eye_mask_mesh(0), nullptr);
    EXPECT_EQ(vr.eye_mask_mesh(1), nullptr) << "no triangles, no model";
    auto const *root = vr.eye_mask_mesh(0)->root;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "__root");
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->next, nullptr);
    EXPECT_EQ(root->child, nullptr);
    EXPECT_EQ(root->index_count, 0);
    auto const &vertices = root->GeometryVertices();
    ASSERT_EQ(vertices.size(), 6U);
    for (std::size_t corner = 0; corner < 6; ++corner) {
        EXPECT_EQ(vertices[corner].position, glm::vec3(headset.hidden_area[0][corner], 0.f));
        EXPECT_EQ(vertices[corner].normal, glm::vec3(0.f));
        EXPECT_EQ(vertices[corner].texture, glm::vec2(0.f));
    }
    EXPECT_NE(vr.eye_mask_mesh(0)->flags & model_flags::prepared, 0U);
}

// Slot 0 drives the head offset and rotation in the global settings. The controller sits in slot 3
// to show that any gap between the slots is left alone, and losing its connection is enough to
// drop it at the next poll.
TEST_F(vr_backend, the_display_pose_is_the_head_tracking_and_a_disconnected_device_empties_its_slot) {
    headset.add_display();
    auto const turn = glm::mat3(glm::rotate(glm::mat4(1.f), 0.3f, glm::vec3(0.f, 1.f, 0.f)));
    headset.place(0, {0.1f, 1.2f, -0.3f}, turn);
    add_controller(3);
    auto &vr = start();
    vr.poll();
    EXPECT_EQ(global_settings().head_offset, glm::vec3(0.1f, 1.2f, -0.3f));
    EXPECT_EQ(global_settings().head_rotation, turn);
    EXPECT_TRUE(vr.controllers[3]);
    // No action has been pressed yet, so the pointer is still slot 0 and its position is the
    // head's.
    EXPECT_EQ(vr.pointer_transform()[3], glm::vec4(0.1f, 1.2f, -0.3f, 1.f)) << "the display points until a press";
    headset.devices[3].pose.connected = false;
    vr.poll();
    EXPECT_FALSE(vr.controllers[3]);
}

TEST_F(vr_backend, controller_components_load_last_first_over_frames_and_the_model_is_ready_when_all_are_in) {
    headset.add_display();
    add_controller(1);
    auto &components = headset.model_components["wand"];
    for (auto const *name : {"body", "trigger", "grip"}) {
        components.push_back({name, std::string("wand_") + name, {}});
        // Each part answers loading once, so the first poll gets nothing and the second gets all
        // three.
        headset.render_models[std::string("wand_") + name] = {box_model(glm::vec3(0.01f), -1), 1};
    }
    components[1].state.is_static = true;
    auto &vr = start();
    vr.poll();
    ASSERT_TRUE(vr.controllers[1]);
    auto &controller = *vr.controllers[1];
    // The entries are component numbers: 0 is the body, 1 the trigger and 2 the grip. Work starts
    // from the back, which gives the order grip, trigger, body in model_loads.
    EXPECT_EQ(controller.pending_components, (std::vector<std::int32_t>{0, 1, 2})) << "all still loading";
    EXPECT_EQ(controller.hand_source, simulated_headset::left_hand);
    EXPECT_TRUE(vr.controller_models().empty());
    EXPECT_EQ(controller.model->flags & model_flags::prepared, 0U);
    vr.poll();
    // Three requests per poll over two polls: the first three answered loading and the last three
    // ready.
    EXPECT_EQ(headset.model_loads, (std::vector<std::string>{"wand_grip", "wand_trigger", "wand_body", "wand_grip",
                                                             "wand_trigger", "wand_body"}));
    EXPECT_TRUE(controller.pending_components.empty());
    EXPECT_NE(controller.model->flags & model_flags::prepared, 0U);
    // One release for each of the three models that came in; the loading answers have nothing to
    // free.
    EXPECT_EQ(headset.models_freed, 3);
    EXPECT_EQ(vr.controller_models(), (std::vector<TModel3d *>{controller.model.get()}));
    auto *model = controller.model.get();
    for (auto const *name : {"__pointer", "body", "trigger", "grip"}) {
        auto const *part = model->FindSubModel(name);
        ASSERT_NE(part, nullptr) << name;
        ASSERT_NE(part->parent, nullptr) << name;
        EXPECT_EQ(part->parent->name, "__root") << name;
    }
    EXPECT_EQ(model->FindSubModel("__pointer")->GeometryVertices().size(), 6U);
    // Twelve triangles of three indices each.
    EXPECT_EQ(model->FindSubModel("grip")->index_count, 36);
    // the static trigger does not follow the runtime's component state
    EXPECT_EQ(controller.animated_components,
              (std::vector<TSubModel *>{model->FindSubModel("grip"), model->FindSubModel("body")}));

    // the runtime draws the controllers itself: none here
    headset.drawing_controllers = true;
    // This affects only the list handed out: the controller keeps its slot and its loaded model.
    vr.poll();
    EXPECT_TRUE(vr.controller_models().empty());
}

// Without a known hand the components are ignored, and without components there is nothing to
// split, so both cases load "wand" as one piece. A component that names no render model is skipped
// and must not keep the controller waiting.
TEST_F(vr_backend, pieces_come_from_the_whole_model_without_a_hand_or_components_and_need_a_render_model) {
    struct case_row {
        char const *name;
        rt::controller_role role;
        std::vector<simulated_component> components;
        std::vector<std::string> pieces; // the parts under "__root" besides the pointer
    };
    for (auto const &row :
         {case_row{"neither hand", rt::controller_role::invalid, {{"body", "wand_body", {}}}, {"wand"}},
          case_row{"no components", rt::controller_role::right_hand, {}, {"wand"}},
          case_row{"a component without a model", rt::controller_role::left_hand,
                   {{"body", "wand_body", {}}, {"status", "", {}}}, {"body"}}}) {
        SCOPED_TRACE(row.name);
        headset = {};
        headset.add_display();
        add_controller(2);
        // Overrides the left hand that add_controller sets.
        headset.devices[2].role = row.role;
        headset.model_components["wand"] = row.components;
        headset.render_models["wand_body"] = {box_model(glm::vec3(0.01f), -1)};
        auto &vr = start();
        vr.poll();
        ASSERT_TRUE(vr.controllers[2]);
        EXPECT_TRUE(vr.controllers[2]->pending_components.empty());
        std::vector<std::string> pieces;
        // Walks the root's children through their next links, so the order of the parts matters as
        // well as their names.
        for (auto const *part = vr.controllers[2]->model->root->child; part != nullptr; part = part->next) {
            if (part->name != "__pointer") {
                pieces.push_back(part->name);
            }
        }
        EXPECT_EQ(pieces, row.pieces);
        // Ends this back-end before the next row overwrites the state it reads from.
        backend.reset();
    }
}

// The root is placed relative to the head: (0.25, 0.75, -0.5) less the head's (0, 1, 0) gives
// (0.25, -0.25, -0.5). The head has no rotation here, so the controller's own comes through
// unchanged. These values are exact in binary, which allows a plain comparison.
TEST_F(vr_backend, the_root_follows_the_controller_from_the_head_and_animated_parts_their_state) {
    headset.add_display();
    headset.place(0, {0.f, 1.f, 0.f});
    add_controller(1);
    headset.model_components["wand"] = {{"trigger", "wand_trigger", {}}};
    headset.render_models["wand_trigger"] = {box_model(glm::vec3(0.01f), -1)};
    // A reference into the headset's map: a later change through it is what the next poll reads,
    // with no reload.
    auto &state = headset.model_components["wand"][0].state;
    state.visible = false;
    // Column 3 is the translation, here 0.02 towards -z.
    state.tracking_to_component_render_model[3] = glm::vec3(0.f, 0.f, -0.02f);
    auto const turn = glm::mat3(glm::rotate(glm::mat4(1.f), 0.5f, glm::vec3(1.f, 0.f, 0.f)));
    headset.place(1, {0.25f, 0.75f, -0.5f}, turn);
    auto &vr = start();
    vr.poll();
    auto *model = vr.controllers[1]->model.get();
    glm::mat4 expected(turn);
    expected[3] = glm::vec4(0.25f, -0.25f, -0.5f, 1.f);
    EXPECT_EQ(*model->root->matrix, expected);
    auto *trigger = model->FindSubModel("trigger");
    EXPECT_EQ(trigger->visible, 0);
    glm::mat4 shifted(1.f);
    shifted[3] = glm::vec4(0.f, 0.f, -0.02f, 1.f);
    EXPECT_EQ(*trigger->matrix, shifted);
    // Shows that the component state is read again at each poll and not just when the part loads.
    state.visible = true;
    vr.poll();
    EXPECT_EQ(trigger->visible, 1);
}

// Texture 7 needs one more poll and texture 8 has a format the back-end refuses. Parts load from
// the back, so the trigger queues 8 before the body queues 7. The queue too is worked from the
// back: 7 (loading) and 8 (refused) in the first poll, then 7 again in the second.
TEST_F(vr_backend, textures_are_named_after_their_id_and_take_rgba_pictures_only) {
    headset.add_display();
    add_controller(1);
    headset.model_components["wand"] = {{"body", "wand_body", {}}, {"trigger", "wand_trigger", {}}};
    headset.render_models["wand_body"] = {box_model(glm::vec3(0.01f), 7)};
    headset.render_models["wand_trigger"] = {box_model(glm::vec3(0.01f), 8)};
    headset.textures[7] = {square_texture(10, 20, 30), 1};
    headset.textures[8] = {square_texture(1, 2, 3)};
    headset.textures[8].data.format = 1;
    test_support::log_capture log;
    auto &vr = start();
    vr.poll();
    auto *model = vr.controllers[1]->model.get();
    auto *body = model->FindSubModel("body");
    auto *trigger = model->FindSubModel("trigger");
    EXPECT_EQ(body->material_name, "internal_src:OPENVR7");
    EXPECT_EQ(trigger->material_name, "internal_src:OPENVR8");
    EXPECT_EQ(log.count("openvr texture format 1 not supported"), 1U);
    EXPECT_EQ(vr.controllers[1]->pending_textures.size(), 1U) << "texture 7 still loading";
    vr.poll();
    EXPECT_TRUE(vr.controllers[1]->pending_textures.empty());
    // Follows the part's material to its first texture slot, the same path by which the picture
    // reaches the part.
    auto const &picture = renderer_->Texture_Data(renderer_->Material_Data(body->material).textures[0]);
    EXPECT_FALSE(picture.is_placeholder);
    EXPECT_EQ(picture.width, 4);
    EXPECT_EQ(picture.pixels, square_texture(10, 20, 30).pixels);
    EXPECT_TRUE(renderer_->Texture_Data(renderer_->Material_Data(trigger->material).textures[0]).is_placeholder);
    EXPECT_EQ(headset.texture_loads, (std::vector<std::int32_t>{7, 8, 7})) << "last queued first";
    // The refused texture is freed as well, although its pixels were never used.
    EXPECT_EQ(headset.textures_freed, 2);
    // A further poll shows that a refused texture leaves the queue and is not asked for again.
    vr.poll();
    EXPECT_EQ(log.count("openvr texture format 1 not supported"), 1U) << "once";
}

// Adds a display, a left-hand controller and the manifest to the base fixture, and polls once so
// that the controller exists before a test presses anything. TearDown is inherited.
class vr_actions : public vr_backend {
protected:
    void SetUp() override {
        // Must come first: it installs the renderer that the back-end's materials and picks go to.
        vr_backend::SetUp();
        headset.add_display();
        add_controller(1);
        headset.origin_devices[31] = 1;
        headset.origin_devices[32] = 40; // outside the 16 slots
        // the actions come from the shipped manifest
        test_support::working_directory content(std::filesystem::path(ZQ_SOURCE_DIR) / "content");
        // Started while the working directory still points at the content; it changes back when
        // SetUp returns.
        start().poll();
    }
    void frame() { backend->poll(); }
    command_id id(char const *name) { return find_command_id(name); }
};

// A press doesn't post at once. The poll queues a pick, and the command goes out when the renderer
// answers with a part. The command then stays held until neither action is down, so letting go of
// one of two posts nothing.
TEST_F(vr_actions, a_press_picks_along_its_controller_and_posts_the_row_command_until_both_are_released) {
    auto *lever = part_named("mainctrl:");
    action(true, true);
    frame();
    ASSERT_EQ(renderer_->picks.size(), 1U);
    // The press moved the pointer from the display to the device that its origin, 31, leads to.
    EXPECT_EQ(backend->pointer_device, 1U);
    EXPECT_EQ(backend->pointer_transform(), glm::mat4(headset.devices[1].pose.device_to_absolute));
    renderer_->resolve(lever);
    auto packets = posted();
    ASSERT_EQ(packets.size(), 1U);
    EXPECT_EQ(packets[0].command, id("mastercontrollerincrease"));
    EXPECT_EQ(packets[0].action, command_action::press);
    // Set on the packet even though no position or value came with the press.
    EXPECT_EQ(packets[0].param1, 0.0);
    // Remembered so that the release can name the same command, whatever is under the pointer by
    // then.
    EXPECT_EQ(backend->held_command, id("mastercontrollerincrease"));

    // a second action while one is held queues nothing; the release waits for both
    action(false, true);
    frame();
    EXPECT_TRUE(renderer_->picks.empty());
    action(true, false);
    frame();
    EXPECT_TRUE(posted().empty());
    action(false, false);
    frame();
    packets = posted();
    ASSERT_EQ(packets.size(), 1U);
    EXPECT_EQ(packets[0].command, id("mastercontrollerincrease"));
    EXPECT_EQ(packets[0].action, command_action::release);
    EXPECT_EQ(backend->held_command, -1);

    // the secondary action takes the second command
    action(false, true);
    frame();
    renderer_->resolve(lever);
    // Same lever, other button: the secondary action takes the second command of the control's
    // row, where the primary took the first.
    packets = posted();
    ASSERT_EQ(packets.size(), 1U);
    EXPECT_EQ(packets[0].command, id("mastercontrollerdecrease"));
}

// A control may have one command, as "tempomat_sw:" does; the primary action posts it and the
// secondary has nothing to post. An unknown control or an empty pick gives the same result, with
// held_command left at -1.
TEST_F(vr_actions, picks_that_name_no_command_post_nothing_and_hold_nothing) {
    struct case_row {
        char const *name;
        char const *control; // null: nothing picked
        bool primary;
        char const *posted;  // null: nothing
    };
    for (auto const &row : {case_row{"primary, no second command", "tempomat_sw:", true, "tempomattoggle"},
                            case_row{"secondary, no second command", "tempomat_sw:", false, nullptr},
                            case_row{"a control the table lacks", "gauge:", true, nullptr},
                            case_row{"nothing picked", nullptr, true, nullptr}}) {
        SCOPED_TRACE(row.name);
        action(row.primary, true);
        frame();
        // The pick is queued in every row, since the press comes before anything is known about
        // the part.
        ASSERT_EQ(renderer_->picks.size(), 1U);
        renderer_->resolve(row.control != nullptr ? part_named(row.control) : nullptr);
        auto const packets = posted();
        ASSERT_EQ(packets.size(), row.posted != nullptr ? 1U : 0U);
        if (row.posted != nullptr) {
            EXPECT_EQ(packets[0].command, id(row.posted));
        }
        EXPECT_EQ(backend->held_command, row.posted != nullptr ? id(row.posted) : -1);
        action(row.primary, false);
        frame();
        // Throws away the release packet of the row that posted a command, so the next row starts
        // with an empty queue.
        posted();
        EXPECT_TRUE(renderer_->picks.empty()) << "a release queues no pick";
    }
}

// Origin 32 leads to slot 40, past the 16 slots, so the pointer stays on the display, yet the pick
// is still queued. A part with a screen_touches list receives the pick's position there instead of
// a command.
TEST_F(vr_actions, a_screen_gets_the_pick_position_and_an_origin_outside_the_slots_keeps_the_pointer) {
    auto *screen = part_named("");
    screen->screen_touches = std::make_shared<std::vector<glm::vec2>>();
    action(true, true, 32);
    frame();
    EXPECT_EQ(backend->pointer_device, 0U);
    renderer_->resolve(screen, {0.25f, 0.75f});
    EXPECT_EQ(*screen->screen_touches, (std::vector<glm::vec2>{{0.25f, 0.75f}}));
    EXPECT_TRUE(posted().empty());
}

// The renderer still holds the callback when the back-end is destroyed, as a late pick result
// could. The answer must then do nothing, even for a lever that would otherwise give a command.
TEST_F(vr_actions, a_pick_answered_after_the_back_end_is_gone_does_nothing) {
    action(true, true);
    frame();
    backend.reset();
    renderer_->resolve(part_named("mainctrl:"));
    EXPECT_TRUE(posted().empty());
}

// The back-end posts one press and one release; the repeats between them come from the bus, which
// treats the command as held from the delivery of the press to that of the release.
TEST_F(vr_actions, a_held_brake_repeats_through_the_bus_until_released) {
    auto &bus = global_command_bus();
    action(true, true);
    frame();
    renderer_->resolve(part_named("brakectrl:"));
    command_recipient target = 0;
    // Stands in for the step that hands posted packets to their recipients, and remembers the
    // recipient so that its queue can be read below.
    auto deliver = [&bus, &target] {
        for (auto &[recipient, queue] : bus.take_pending()) {
            for (auto const &packet : queue) {
                bus.push_one(packet, recipient);
                target = recipient;
            }
        }
    };
    deliver();
    ASSERT_NE(target, 0U) << "the press reached the player's vehicle";
    auto count_repeats = [&bus, &target, this] {
        bus.repeat_held();
        int repeats = 0;
        command_packet packet;
        // Reads the queue until it is empty. The press still waiting in it at the first count is
        // passed over, because only repeats of this command add 1.
        while (bus.poll(packet, target)) {
            repeats += packet.command == id("trainbrakeincrease") && packet.action == command_action::repeat;
        }
        return repeats;
    };
    EXPECT_EQ(count_repeats(), 1);
    EXPECT_EQ(count_repeats(), 1);
    action(true, false);
    frame();
    // The release counts only once it is delivered; until then the bus would go on repeating.
    deliver();
    EXPECT_EQ(count_repeats(), 0);
}

TEST_F(vr_backend, the_quit_event_is_acknowledged_and_submissions_forward_the_runtime_code) {
    auto &vr = start();
    // The quit event sits between two others, so the poll must carry on past it: the queue ends up
    // empty and just one event is acknowledged.
    headset.events = {5, vr_runtime_types::event_quit, 9};
    vr.poll();
    EXPECT_EQ(headset.acknowledged_quits, 1);
    EXPECT_TRUE(headset.events.empty());
    // Uses take_posted rather than posted(), which would hide packets with a negative command.
    EXPECT_TRUE(take_posted().empty()) << "a forced quit posts no command";
    headset.submit_result = 105;
    // Reading pictures back is off by default, so the texture name 42 needs no GL texture behind
    // it.
    EXPECT_EQ(vr.submit_eye_texture(true, 42), 105);
    ASSERT_EQ(headset.submitted.size(), 1U);
    EXPECT_TRUE(headset.submitted[0].right_eye);
    EXPECT_EQ(headset.submitted[0].texture.gl_name, 42U);
    EXPECT_EQ(headset.submitted[0].texture.type, rt::texture_type::opengl);
    EXPECT_EQ(headset.submitted[0].texture.space, rt::colour_space::gamma);
    vr.hand_off_frame();
    EXPECT_EQ(headset.handoffs, 1);
}

// Needs no fixture, since nothing is started. The address comparison shows that repeated calls
// reach the same map, which registrations rely on. An unknown name gives null and one log line
// rather than an exception.
TEST(vr_registry, openvr_is_registered_in_the_one_map_and_an_unknown_name_is_reported) {
    auto &map = vr_backend_registry::backends();
    EXPECT_EQ(&map, &vr_backend_registry::backends());
    EXPECT_EQ(map.max_load_factor(), 1.f);
    EXPECT_GE(map.bucket_count(), 8U);
    EXPECT_EQ(map.count("openvr"), 1U);
    test_support::log_capture log;
    EXPECT_EQ(vr_backend_registry::create_backend("nope"), nullptr);
    EXPECT_EQ(log.count("vr backend \"nope\" not found!"), 1U);
}

} // namespace
