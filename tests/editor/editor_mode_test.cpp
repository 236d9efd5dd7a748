// The editor mode with a renderer that keeps its picks: entry and exit, keys, and what a pick's answer does.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "application/application.h"
#include "application/ui_layer.h"
#include "core/command_bus.h"
#include "editor/editor_mode.h"
#include "editor/editor_ui.h"
#include "editor_test_support.h"
#include "gfx/null_renderer.h"
#include "physics/vehicle_physics.h"
#include "tests/core/test_support.h"
#include "vehicle/dynamic_object.h"

namespace {

// Collects pick requests instead of answering them, so a test decides when each pick completes and
// with which node. It stands in the global renderer slot, so the editor reaches it as it would any
// other renderer.
class pick_renderer : public null_renderer {
public:
    void Queue_Node_Pick(node_pick_callback callback) override { node_picks.push_back(std::move(callback)); }
    glm::dvec3 Pointer_World_Position() const override { return pointer; }

    // Answers the oldest queued pick.
    void answer(scene::basic_node *node) {
        // The assertion returns from this helper only. The calling test runs on with the failure
        // recorded, so an answer without a queued pick fails the test but does not end it.
        ASSERT_FALSE(node_picks.empty());
        // The callback is moved out and its slot erased before the call, so one that queues
        // another pick can grow the vector without disturbing the callback that is running.
        auto callback = std::move(node_picks.front());
        node_picks.erase(node_picks.begin());
        callback(node);
    }

    std::vector<node_pick_callback> node_picks;
    glm::dvec3 pointer{0.0};
};

// A mode that does nothing. The factory returns it for every index but the editor's, so the editor
// has something to be entered over and to fall back to.
class below_mode : public application_mode {
public:
    bool init() override { return true; }
    bool update() override { return true; }
    void enter() override {}
};

// Runs the real editor mode inside the global application, with the renderer and the mode factory
// swapped for test ones. Those are process-wide, so whatever SetUp replaces TearDown has to put
// back, or later tests would inherit it.
class editor_mode_test : public editor_test::scenery {
protected:
    void SetUp() override {
        editor_test::scenery::SetUp();
        working_ = std::make_unique<test_support::working_directory>(scratch_.path());
        // The old renderer is kept for TearDown. The raw pointer taken next is only a typed view:
        // the global slot owns the object.
        previous_renderer_ = std::exchange(global_renderer(), std::make_unique<pick_renderer>());
        renderer = static_cast<pick_renderer *>(global_renderer().get());
        editor = std::make_shared<editor_mode>();
        // Each request for the editor gets the same shared object, so the tests can inspect
        // through the fixture the very mode the application runs. The lambda captures this, so the
        // factory must not outlive the fixture.
        global_application().set_mode_factory([this](int index) -> std::shared_ptr<application_mode> {
            if (index == mode_index::editor) {
                return editor;
            }
            return std::make_shared<below_mode>();
        });
        global_command_bus().take_pending();
        debug_mode = false;
        // Tests start with a free camera. The one that enters from a vehicle switches this off
        // before calling enter().
        free_fly = true;
    }
    // The order matters: the modes are shut down while the renderer and the editor still exist,
    // and the factory that captures this fixture is replaced before the fixture goes away.
    void TearDown() override {
        global_application().shut_down();
        global_application().set_mode_factory(make_application_mode);
        // This destroys the pick_renderer together with any callbacks left unanswered, while the
        // fixture still holds the editor. The renderer member dangles from here on.
        global_renderer() = std::move(previous_renderer_);
        editor.reset();
        debug_mode = false;
        free_fly = false;
        working_.reset();
        editor_test::scenery::TearDown();
    }
    // The driver mode goes in first, so that leave_mode() has a mode to return to when the editor
    // is left.
    void enter() {
        ASSERT_TRUE(global_application().enter_mode(mode_index::driver));
        ASSERT_TRUE(global_application().enter_mode(mode_index::editor));
    }
    void key(int key, int action = GLFW_PRESS, int mods = 0) { editor->on_key(key, 0, action, mods); }
    void left(int action) { editor->on_mouse_button(GLFW_MOUSE_BUTTON_LEFT, action, 0); }
    // Comparing addresses is enough, because the factory hands out this one editor object.
    bool editor_on_top() const { return global_application().top_mode() == editor.get(); }

    // Declared before working_, so it is destroyed after it even if TearDown does not get to reset
    // working_.
    test_support::scratch_directory scratch_;
    std::unique_ptr<test_support::working_directory> working_;
    std::unique_ptr<gfx_renderer> previous_renderer_;
    pick_renderer *renderer = nullptr;
    // The fixture's own reference keeps the editor alive after leave_mode(), which lets the tests
    // read its state and deliver late answers.
    std::shared_ptr<editor_mode> editor;
};

// Starts seated: the camera belongs to the vehicle and free flight is off. Entry must drop the
// owner and move the camera from (0, 3, 8) to (0, 1.6, 29.25); exit must bring back the owner, the
// position and the flags.
TEST_F(editor_mode_test, entry_from_a_vehicle_steps_outside_and_exit_restores_everything) {
    TDynamicObject vehicle;
    vehicle.Physics = std::make_unique<TVehiclePhysics>(0.0, "", "v", 1);
    vehicle.Physics->L = 20.0;
    vehicle.Physics->ActiveCab = 1;
    auto &settings = global_settings();
    settings.camera.position = {0.0, 3.0, 8.0};
    settings.camera.owner = &vehicle;
    settings.mouse_control_active = false;
    free_fly = false;
    // A copy, unlike the settings reference above, so it still holds the old position after the
    // editor has changed the live camera.
    auto const saved = settings.camera;
    enter();
    EXPECT_EQ(editor->camera().position, glm::dvec3(0.0, 1.6, 29.25));
    EXPECT_EQ(editor->camera().owner, nullptr);
    EXPECT_TRUE(free_fly);
    EXPECT_TRUE(settings.editor_active);
    EXPECT_TRUE(settings.mouse_control_active);
    EXPECT_TRUE(ui_layer::cursor_enabled);

    global_application().leave_mode();
    EXPECT_FALSE(settings.editor_active);
    EXPECT_FALSE(free_fly);
    EXPECT_FALSE(settings.mouse_control_active);
    EXPECT_FALSE(ui_layer::cursor_enabled);
    EXPECT_EQ(settings.camera.position, saved.position);
    EXPECT_EQ(settings.camera.owner, &vehicle);
}

// With free flight already on there is no vehicle to step out of, so entry takes over the camera
// position unchanged.
TEST_F(editor_mode_test, a_free_camera_stays_where_it_is) {
    global_settings().camera.position = {5.0, 1.0, -3.0};
    enter();
    EXPECT_EQ(editor->camera().position, glm::dvec3(5.0, 1.0, -3.0));
    EXPECT_TRUE(free_fly);
}

TEST_F(editor_mode_test, keys_delete_models_only_and_f11_leaves_or_exports) {
    auto *model = add_model("crate", {0.0, 0.0, 10.0});
    auto *cell = add_cell("cell1", {5.0, 0.0, 5.0});
    enter();
    left(GLFW_PRESS);
    renderer->answer(cell);
    ASSERT_EQ(editor->picked_node(), cell);
    // A memory cell can be picked but not deleted, so the pick survives the key.
    key(GLFW_KEY_DELETE);
    EXPECT_EQ(editor->picked_node(), cell);

    left(GLFW_PRESS);
    renderer->answer(model);
    ASSERT_EQ(editor->picked_node(), model);
    key(GLFW_KEY_LEFT); // bound: the camera's, not the editor's
    // Releasing the key deletes nothing, while the repeat two lines below does: a press is not the
    // only action that counts.
    key(GLFW_KEY_DELETE, GLFW_RELEASE);
    EXPECT_EQ(simulation::model_registry.find("crate"), model);
    key(GLFW_KEY_DELETE, GLFW_REPEAT);
    // The lookup goes by name, because the model pointer must not be relied on once the model has
    // been deleted.
    EXPECT_EQ(simulation::model_registry.find("crate"), nullptr);
    EXPECT_EQ(editor->picked_node(), nullptr);
    // No button release was sent after the last press, so it is the key handling that brings the
    // cursor back.
    EXPECT_TRUE(ui_layer::cursor_enabled);

    // Neither Shift+F11 nor a repeated F11 leaves the editor. Ignoring the repeat matters because
    // a held key would otherwise count as a request to leave.
    key(GLFW_KEY_F11, GLFW_PRESS, GLFW_MOD_SHIFT);
    key(GLFW_KEY_F11, GLFW_REPEAT);
    EXPECT_TRUE(editor_on_top());
    // The export name derives from this one: edit.scn gives edit_export.scm in the scenery
    // directory, which the test creates beforehand.
    global_settings().sceneryfile = "edit.scn";
    std::filesystem::create_directory(scratch_.path() / "scenery");
    key(GLFW_KEY_F11, GLFW_PRESS, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL);
    EXPECT_TRUE(editor_on_top());
    EXPECT_TRUE(std::filesystem::exists(scratch_.path() / "scenery" / "edit_export.scm"));

    // Ctrl+Shift+F12 flips the flag on a press and on a repeat alike: false to true, then back to
    // false. With Shift alone it stays false, where a flip would have made it true.
    key(GLFW_KEY_F12, GLFW_PRESS, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL);
    EXPECT_TRUE(debug_mode);
    key(GLFW_KEY_F12, GLFW_REPEAT, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL);
    EXPECT_FALSE(debug_mode);
    key(GLFW_KEY_F12, GLFW_PRESS, GLFW_MOD_SHIFT);
    EXPECT_FALSE(debug_mode);

    key(GLFW_KEY_F11);
    EXPECT_FALSE(editor_on_top());
}

TEST_F(editor_mode_test, select_mode_takes_an_answer_only_while_pending_and_release_shows_the_cursor) {
    auto *model = add_model("crate", {0.0, 0.0, 10.0});
    enter();
    left(GLFW_PRESS);
    EXPECT_TRUE(editor->pick_pending());
    renderer->answer(model);
    EXPECT_EQ(editor->picked_node(), model);
    EXPECT_FALSE(editor->pick_pending());
    EXPECT_FALSE(ui_layer::cursor_enabled);
    left(GLFW_RELEASE);
    EXPECT_TRUE(ui_layer::cursor_enabled);

    // Letting go of the button does not cancel the pick. The answer that comes after the release
    // still counts, and a null one leaves nothing picked, although the model was picked before.
    left(GLFW_PRESS);
    left(GLFW_RELEASE);
    renderer->answer(nullptr);
    EXPECT_EQ(editor->picked_node(), nullptr);
    EXPECT_FALSE(editor->pick_pending());

    // deleting cancels the pending pick: its late answer selects nothing
    left(GLFW_PRESS);
    renderer->answer(model);
    left(GLFW_PRESS);
    key(GLFW_KEY_DELETE);
    EXPECT_TRUE(editor->picked_node() == nullptr);
}

// The pointer position stored in the settings has to be the start of the first drag, as no
// movement event reaches the editor between entry and the drag.
TEST_F(editor_mode_test, a_drag_counts_from_where_the_pointer_was_on_entry) {
    auto *model = add_model("crate", {0.0, 0.0, 10.0});
    global_settings().cursor_position = {320.f, 240.f}; // moved there while driving
    enter();
    left(GLFW_PRESS);
    renderer->answer(model);
    // on_cursor_pos() carries no modifiers, so the editor learns from this key event that the drag
    // is to change the height.
    key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS, GLFW_MOD_SHIFT);
    // The pointer goes from 240 to 230, which is 10 up, and the model rises by 0.1. Counting from
    // zero instead would give a move of 230 the other way.
    editor->on_cursor_pos(320.0, 230.0);
    EXPECT_DOUBLE_EQ(model->location.y, 0.1);
}

TEST_F(editor_mode_test, bank_modes_copy_models_insert_templates_and_right_presses_only_select) {
    auto *model = add_model("crate", {0.0, 0.0, 10.0});
    model->ModelName = "crate";
    auto *cell = add_cell("cell1", {5.0, 0.0, 5.0});
    enter();
    auto &bank = editor->gui_layer().bank;

    bank.mode = nodebank_panel::copy_to_bank;
    // A right press only selects, even in copy mode, so the answered model must not reach the
    // bank.
    editor->on_mouse_button(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
    renderer->answer(model);
    EXPECT_TRUE(bank.entries.empty());
    left(GLFW_PRESS);
    // Only models can be copied, so a memory cell leaves the bank empty.
    renderer->answer(cell);
    EXPECT_TRUE(bank.entries.empty());
    left(GLFW_PRESS);
    renderer->answer(model);
    ASSERT_EQ(bank.entries.size(), 1u);
    EXPECT_EQ(bank.entries[0].label, "crate");
    EXPECT_EQ(editor->picked_node(), nullptr);

    bank.mode = nodebank_panel::insert_from_bank;
    bank.selected = bank.entries[0].text;
    global_settings().camera.position = {100.0, 0.0, 100.0};
    // The pointer position is relative to the camera: (100, 0, 100) plus (1, 0, 2) gives the (101,
    // 0, 102) expected below.
    renderer->pointer = {1.0, 0.0, 2.0};
    left(GLFW_PRESS);
    left(GLFW_PRESS); // the first answer finds nothing pending any more
    // Inserting needs no node under the pointer, so null answers do. Both answers insert, which is
    // why two models are expected.
    renderer->answer(nullptr);
    renderer->answer(nullptr);
    std::vector<TAnimModel *> spawned;
    for (std::size_t slot = 0; slot < simulation::model_registry.size(); ++slot) {
        auto *each = simulation::model_registry.at(slot);
        // Registry slots can be empty, hence the null check. Calling rfind with position 0 tests
        // for a prefix, as a match can then start only at the first character.
        if (each != nullptr && each->name.rfind("editor_", 0) == 0) {
            spawned.push_back(each);
        }
    }
    ASSERT_EQ(spawned.size(), 2u);
    for (auto const *each : spawned) {
        EXPECT_EQ(each->location, glm::dvec3(101.0, 0.0, 102.0));
        // Skips the seven characters of "editor_", leaving the number.
        auto const number = each->name.substr(7);
        // The point and six decimals make 7: for 12.345678 the size is 9 and the point is at 2.
        EXPECT_EQ(number.size() - number.find('.'), 7u) << each->name;
        EXPECT_LE(std::stod(number), 100000.0);
    }
}

// A pick can outlive the editor session that asked for it. The late answer must neither insert a
// template nor select a node, so both modes are tried.
TEST_F(editor_mode_test, an_answer_after_exit_does_nothing) {
    auto *model = add_model("crate", {0.0, 0.0, 10.0});
    enter();
    auto &bank = editor->gui_layer().bank;
    bank.add("node -1 0 t model 0 0 0 0 none none endmodel");
    bank.mode = nodebank_panel::insert_from_bank;
    bank.selected = bank.entries[0].text;
    left(GLFW_PRESS);
    global_application().leave_mode();
    // Taken after leaving and before the answer, so a difference can only come from the late
    // callback.
    auto const models = simulation::model_registry.size();
    renderer->answer(model);
    EXPECT_EQ(simulation::model_registry.size(), models);
    EXPECT_EQ(editor->picked_node(), nullptr);
    EXPECT_FALSE(editor->pick_pending());

    // The bank belongs to the same editor object, so it can be switched between two sessions.
    bank.mode = nodebank_panel::modify;
    ASSERT_TRUE(global_application().enter_mode(mode_index::editor));
    left(GLFW_PRESS);
    global_application().leave_mode();
    renderer->answer(model);
    EXPECT_EQ(editor->picked_node(), nullptr);
    EXPECT_TRUE(ui_layer::cursor_enabled);
}

} // namespace
