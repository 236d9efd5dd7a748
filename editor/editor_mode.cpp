// The editor's entry and exit, its paused frame, and the keys, picks and drags that edit the scenery.
#include "editor/editor_mode.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <GLFW/glfw3.h>

#include "application/application.h"
#include "application/modifier_states.h"
#include "audio/openal_renderer.h"
#include "core/command_bus.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/timer.h"
#include "editor/editor_ui.h"
#include "editor/node_operations.h"
#include "gfx/gfx_renderer.h"
#include "input/pokeys.h"
#include "physics/vehicle_physics.h"
#include "scene/scene_node.h"
#include "scene/world_region.h"
#include "simulation/clock_angles.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "vehicle/anim_model.h"
#include "vehicle/dynamic_object.h"

namespace {

// Runs the scenery editor as a mode that borrows the global camera, mouse and fly settings: enter
// saves them and exit puts them back. A mouse press queues a pick with the renderer, whose answer
// arrives through a callback and may select, copy or insert a node. The selected node is then
// changed by drags or the delete key. Input goes to the editor's panels first, and what they take
// does not reach the scenery. The pending flag and the entry counter decide whether a late answer
// still counts.
constexpr double tick_length = 0.02;
constexpr int max_ticks = 100000; // a huge delta drops the rest instead of stalling the frame
constexpr double drag_degrees_per_pixel = 0.25;
constexpr double drag_metres_per_pixel = 0.01;
constexpr double eye_height = 1.6;
constexpr double clearance = 1.25; // beyond the vehicle's end
constexpr command_id command_viewturn = 127;

std::string spawned_name() {
    char number[64];
    // Gives names such as "editor_4217.250000"; the random number makes a clash unlikely but does
    // not rule it out.
    std::snprintf(number, sizeof(number), "%f", random_uniform(0.0, 100000.0));
    return std::string("editor_") + number;
}

void set_cursor(int mode) { global_application().set_cursor_mode(mode); }

} // namespace

// The same object is held twice: as the mode's general interface and, with its own type, for the
// panels used here.
editor_mode::editor_mode() : gui_(std::make_shared<editor_ui>()) { user_interface = gui_; }

editor_mode::~editor_mode() = default;

bool editor_mode::init() { return keyboard_.init(); }

void editor_mode::enter() {
    auto &settings = global_settings();
    // The three values have to be saved before anything below changes them.
    saved_camera_ = settings.camera;
    saved_free_fly_ = free_fly;
    saved_mouse_control_ = settings.mouse_control_active;
    // Must come before leave_vehicle, which reads the owner from this copy. The saved camera keeps
    // its owner, so exit can return to the vehicle.
    static_cast<camera_state &>(camera_) = settings.camera;
    if (!free_fly) {
        leave_vehicle();
        free_fly = true;
    }
    settings.mouse_control_active = true;
    settings.editor_active = true;
    set_cursor(GLFW_CURSOR_NORMAL);
    // the pointer moved while another mode had the window: a drag counts from where it is now
    last_x_ = settings.cursor_position.x;
    last_y_ = settings.cursor_position.y;
}

// Out past the end of the active cab, at eye height, looking back at the vehicle.
void editor_mode::leave_vehicle() {
    auto const *vehicle = camera_.owner;
    // Without an owner the camera stays where it is.
    if (vehicle == nullptr) {
        return;
    }
    auto const &f = vehicle->AxisFront;
    // A negative active cab turns the offset round, so the camera leaves by that end.
    double const s = vehicle->Physics != nullptr && vehicle->Physics->ActiveCab < 0 ? -1.0 : 1.0;
    double const length = vehicle->Physics != nullptr ? vehicle->Physics->L : 0.0;
    // The offset starts from the camera's place in the cab: with a length of 20 it moves 21.25
    // along the axis. The height is taken from the vehicle instead, so it does not depend on how
    // high the cab camera was.
    camera_.position = {camera_.position.x + f.x * s * length + f.x * s * clearance,
                        vehicle->Position.y + f.y * s * length + eye_height,
                        camera_.position.z + f.z * s * length + f.z * s * clearance};
    camera_.owner = nullptr;
    camera_.target = vehicle->Position;
    // Comes last because it needs both the new position and the target.
    camera_.face_target();
}

void editor_mode::exit() {
    auto &settings = global_settings();
    // a pick answered later must not select a node in the driving mode, nor keep one for re-entry
    unpick();
    // Makes the entry number held by queued picks out of date, so their answers are dropped.
    ++entry_;
    settings.editor_active = false;
    settings.mouse_control_active = saved_mouse_control_;
    free_fly = saved_free_fly_;
    settings.camera = saved_camera_;
    if (settings.mouse_control_active) {
        set_cursor(GLFW_CURSOR_NORMAL);
    } else {
        set_cursor(GLFW_CURSOR_DISABLED);
        global_application().set_cursor_pos(0, 0);
    }
}

bool editor_mode::update() {
    auto &settings = global_settings();
    // Has to run first, since the tick count and the frame's delta below both come from the timer.
    timer_update(true);
    simulation::update_clock_angles();
    global_environment().update();

    accumulator_ += timer_real_delta();
    // A frame of 0.05 s runs two ticks and leaves 0.01 s for the next frame.
    for (int tick = 0; accumulator_ >= tick_length; ++tick) {
        if (tick == max_ticks) {
            // Keeps only the part below one tick, so the backlog does not carry over.
            accumulator_ = std::fmod(accumulator_, tick_length);
            break;
        }
        PoKeys::Poll();
        gui_->update();
        // Damping runs per fixed tick, so the camera slows at the same rate at any frame rate; the
        // movement itself is applied once per frame below.
        damp_velocity(camera_.velocity);
        accumulator_ -= tick_length;
    }

    double const real_delta = timer_real_delta();
    camera_.advance();
    // Publishes the moved camera before the sounds and the renderer are updated.
    settings.camera = camera_;
    if (simulation::region != nullptr) {
        simulation::region->refresh_sounds_near_camera();
    }
    // A pause stops time for the audio only; the renderer still gets the real delta.
    global_audio().update(settings.pause_flags != 0 ? 0.0 : real_delta);
    if (auto &renderer = global_renderer()) {
        renderer->Tick(real_delta);
    }
    if (!first_update_done_) {
        first_update_done_ = true;
        simulation::is_ready = true;
    }
    return true;
}

void editor_mode::on_key(int key, int, int action, int mods) {
    auto &settings = global_settings();
    // Stored before the key is handled, because the shortcuts below and the drags read these flags
    // from the settings.
    bool const modified = store_modifier_states(mods);
    if (!modified && gui_->on_key(key, action)) {
        return;
    }
    // Releases must reach the keyboard as well, so that a held movement key can end; they go no
    // further than this.
    if (keyboard_.on_key_event(key, action) || action == GLFW_RELEASE) {
        return;
    }
    bool const ctrl_shift = settings.ctrl_pressed && settings.shift_pressed;
    switch (key) {
    case GLFW_KEY_DELETE:
        delete_picked();
        break;
    case GLFW_KEY_F11:
        // Key repeat is ignored, so holding the key does not leave or export again.
        if (action != GLFW_PRESS) {
            break;
        }
        // The plain key leaves the editor and Ctrl with Shift exports; with just one of the two
        // nothing happens.
        if (!settings.ctrl_pressed && !settings.shift_pressed) {
            global_application().leave_mode();
        } else if (ctrl_shift) {
            simulation::global_state().export_scenery(settings.sceneryfile);
        }
        break;
    case GLFW_KEY_F12:
        if (ctrl_shift) {
            debug_mode = !debug_mode;
        }
        break;
    default:
        break;
    }
}

void editor_mode::delete_picked() {
    // Only models can be deleted; another kind of node, or no pick, gives null here.
    auto *const model = dynamic_cast<TAnimModel *>(picked_);
    if (model == nullptr) {
        return;
    }
    // The pick and the panels must let go of the node before it is removed, or they would keep a
    // pointer to it.
    unpick();
    set_cursor(GLFW_CURSOR_NORMAL);
    gui_->properties.update(nullptr);
    simulation::global_state().remove_model(model);
}

void editor_mode::on_cursor_pos(double x, double y) {
    double const dx = x - last_x_;
    double const dy = y - last_y_;
    // Stored even when a panel takes the event, so the next drag does not start with a jump.
    last_x_ = x;
    last_y_ = y;
    if (gui_->on_cursor_pos(x, y)) {
        return;
    }
    if (looking_) {
        glm::vec3 location{0.f};
        global_command_bus().post(command_viewturn, dx, dy, GLFW_PRESS, 0, location);
    }
    if (buttons_[GLFW_MOUSE_BUTTON_LEFT] && picked_ != nullptr) {
        drag(dx, dy);
    }
}

void editor_mode::drag(double dx, double dy) {
    auto const &settings = global_settings();
    if (settings.alt_pressed) {
        glm::dvec3 angles{0.0};
        // Alt with Ctrl and Shift turns about z, with Ctrl about x, and alone about y; Alt with
        // Shift does nothing. 40 pixels make 10 degrees.
        if (settings.ctrl_pressed && settings.shift_pressed) {
            angles.z = dx * drag_degrees_per_pixel;
        } else if (settings.ctrl_pressed) {
            angles.x = dy * drag_degrees_per_pixel;
        } else if (!settings.shift_pressed) {
            angles.y = dx * drag_degrees_per_pixel;
        } else {
            return;
        }
        editor::rotate(*picked_, angles, 0.0);
    } else if (settings.shift_pressed) {
        // Screen y grows downwards, so the sign is reversed: 50 pixels up raise the node by 0.5.
        editor::raise(*picked_, -dy * drag_metres_per_pixel);
    } else {
        // Uses the point under the pointer and not the distance moved, so errors do not add up
        // over a drag.
        editor::move(*picked_, editor::pointer_world_position(), settings.ctrl_pressed);
    }
}

void editor_mode::on_mouse_button(int button, int action, int) {
    if (gui_->on_mouse_button(button, action)) {
        return;
    }
    // Guards the array against button numbers it has no place for.
    if (button >= 0 && button < static_cast<int>(buttons_.size())) {
        buttons_[static_cast<std::size_t>(button)] = action != GLFW_RELEASE;
    }
    if (button == GLFW_MOUSE_BUTTON_RIGHT) {
        looking_ = action != GLFW_RELEASE;
    }
    if (button != GLFW_MOUSE_BUTTON_LEFT && button != GLFW_MOUSE_BUTTON_RIGHT) {
        return;
    }
    if (action == GLFW_PRESS) {
        queue_pick(button == GLFW_MOUSE_BUTTON_RIGHT);
    } else if (action == GLFW_RELEASE && picked_ != nullptr) {
        // Brings back the cursor that select hid for the drag.
        set_cursor(GLFW_CURSOR_NORMAL);
    }
}

void editor_mode::queue_pick(bool selects_only) {
    // The old selection goes at once, before the answer is known, so a drag cannot move the
    // previous node meanwhile.
    unpick();
    auto &renderer = global_renderer();
    if (!renderer) {
        return;
    }
    // The mode is fixed at the press; switching it before the answer comes does not change what
    // the press does.
    int const bank_mode = gui_->bank.mode;
    pick_pending_ = true;
    renderer->Queue_Node_Pick([this, bank_mode, selects_only, entry = entry_](scene::basic_node *node) {
        // Answers from an earlier stay in the editor are ignored.
        if (entry == entry_) {
            answer_pick(node, bank_mode, selects_only);
        }
    });
}

void editor_mode::answer_pick(scene::basic_node *node, int bank_mode, bool selects_only) {
    if (bank_mode == nodebank_panel::modify) {
        // unpick clears this flag, so a pick withdrawn before its answer selects nothing.
        if (pick_pending_) {
            select(node);
        }
    } else if (selects_only) {
        // a right press only selects
    } else if (bank_mode == nodebank_panel::copy_to_bank) {
        // Copies the model as text and leaves the selection empty; other nodes are ignored.
        if (auto const *model = dynamic_cast<TAnimModel const *>(node)) {
            std::string text;
            model->export_text_to_string(text);
            gui_->bank.add(text);
        }
    } else if (bank_mode == nodebank_panel::insert_from_bank && gui_->bank.selected) {
        auto *const model =
            simulation::global_state().spawn_model(*gui_->bank.selected, spawned_name(), editor::pointer_world_position());
        // The model is inserted even if the pick was withdrawn; only selecting it depends on the
        // flag.
        if (pick_pending_ && model != nullptr) {
            select(model);
        }
    }
    pick_pending_ = false;
}

void editor_mode::select(scene::basic_node *node) {
    picked_ = node;
    gui_->set_node(node);
    // Null clears the selection and leaves the cursor visible.
    if (node != nullptr) {
        set_cursor(GLFW_CURSOR_DISABLED);
    }
}

void editor_mode::unpick() {
    // Does not touch the cursor; delete_picked and exit set it themselves.
    picked_ = nullptr;
    pick_pending_ = false;
    gui_->set_node(nullptr);
}

void editor_mode::poll_devices() { keyboard_.poll_movement(); }
