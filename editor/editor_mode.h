// The scenery editor: a free camera over the stopped scenery, node picks, drags, the node bank and the export.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "application/application_mode.h"
#include "application/view_camera.h"
#include "core/camera_state.h"
#include "editor/editor_keyboard.h"

// Declares a mode of the application that takes key, pointer and button events and keeps one
// picked scenery node, a camera of its own and a GUI layer. Picks are split in two, queue_pick to
// ask and answer_pick to receive the node, with pick_pending_ readable from outside through
// pick_pending(). The picked node and the GUI layer are handed out by accessors, so callers see
// the mode's own state and not a copy.
class editor_ui;
namespace scene {
class basic_node;
}

class editor_mode : public application_mode {
public:
    editor_mode();
    ~editor_mode() override;

    bool init() override;
    bool update() override;
    void enter() override;
    void exit() override;
    void on_key(int key, int scancode, int action, int mods) override;
    void on_cursor_pos(double x, double y) override;
    void on_mouse_button(int button, int action, int mods) override;
    void poll_devices() override;

    scene::basic_node *picked_node() const { return picked_; }
    bool pick_pending() const { return pick_pending_; }
    view_camera &camera() { return camera_; }
    // Dereferences gui_ without a check, so gui_ must hold a layer when this is called.
    editor_ui &gui_layer() { return *gui_; }

private:
    void queue_pick(bool selects_only);
    void answer_pick(scene::basic_node *node, int bank_mode, bool selects_only);
    void select(scene::basic_node *node);
    void unpick();
    void drag(double dx, double dy);
    void delete_picked();
    void leave_vehicle();

    camera_state saved_camera_;
    bool saved_free_fly_ = false;
    bool saved_mouse_control_ = true;
    editorkeyboard_input keyboard_;
    view_camera camera_;
    double last_x_ = 0.0;
    double last_y_ = 0.0;
    // Eight slots, so a button number must be below 8 before it indexes this array.
    std::array<bool, 8> buttons_{};
    bool looking_ = false;
    double accumulator_ = 0.0;
    scene::basic_node *picked_ = nullptr; // not owned
    bool pick_pending_ = false;
    // Picks queued before the last exit answer nothing.
    std::uint64_t entry_ = 0;
    bool first_update_done_ = false;
    std::shared_ptr<editor_ui> gui_;
};
