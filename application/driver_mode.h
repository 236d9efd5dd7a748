// The driving mode: steps the simulation, flies or seats the camera, carries out its own keys and routes input.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "application/application_mode.h"
#include "application/driver_keyboard.h"
#include "application/view_camera.h"
#include "input/gamepad_controls.h"
#include "input/mouse_controls.h"

class driver_ui;
class basic_event;
class TDynamicObject;
class TDriverCab;
class uart_link;
class motiontelemetry;
class PoKeys;

class driver_mode : public application_mode {
public:
    // One call of the simulation step: n sub-steps of sub_step seconds each.
    struct step_call {
        double sub_step = 0.0;
        int count = 0;
    };

    // What one external view keeps, so that returning to it with the same owner resumes it.
    struct view_slot {
        TDynamicObject *owner = nullptr; // not owned
        glm::dvec3 offset{0.0};
        double pitch = 0.0;
        double yaw = 0.0;
        double roll = 0.0;
    };

    driver_mode();
    ~driver_mode() override;

    bool init() override;
    bool update() override;
    void enter() override;
    void on_key(int key, int scancode, int action, int mods) override;
    void on_cursor_pos(double x, double y) override;
    void on_mouse_button(int button, int action, int mods) override;
    void on_scroll(double xoffset, double yoffset) override;
    void poll_devices() override;
    bool is_command_processor() const override { return true; }

    // true: picking mode, the cursor shown where it was; false: mouse look, the cursor hidden at (0, 0).
    void set_cursor_visible(bool visible);

    // The per-frame camera step with the real delta; ends with the shared camera record refreshed.
    void update_camera(double dt);
    // Seats the main camera in the player's cab; nothing in free fly or without a player cab.
    void place_camera_in_cab();
    // A press or repeat nobody consumed: the key's log line and the mode's own keys.
    void on_command_key(int key);
    // Between the player's cab and the free camera.
    void toggle_free_fly();
    // The next of the four views around the player's train.
    void cycle_external_view();
    // Beside the cab (stepping out) or the distant view of the vehicle.
    void place_camera_outside(bool beside_cab);

    // The simulation step calls for a delta d: sub-steps of at most 0.01 s (at most 100 of
    // them), in calls of 5 with "fullphysics" on.
    static std::vector<step_call> plan_simulation_step(double d, bool full_physics);
    // The key's printable name, or its fallback-table name; empty for other keys.
    static std::string key_name(int key);

    // The key texts of two commands, "] [" between them when both are bound.
    std::string binding_text_of_pair(command_pair commands) const;
    // The commands that usually work a "set" command; (-1, -1) when it has none.
    static command_pair fallback_pair(command_id command);
    // The tooltip of a cab control: its label, then its keys in brackets when any is bound.
    std::string control_tooltip(std::string const &label, std::string const &control_name) const;

    driver_ui &gui_layer() { return *gui_; }
    driverkeyboard_input &keyboard() { return keyboard_; }
    mouse_controls &mouse() { return mouse_; }
    gamepad_controls &gamepad() { return gamepad_; }

    view_camera &main_camera() { return camera_; }
    view_camera &debug_camera() { return debug_camera_; }
    std::string const &pending_switch() const { return pending_switch_; }
    int external_view() const { return external_view_index_; }
    // The mirror view beside the cab: ctrl with the left or right arrow, seated in the player's cab.
    bool side_view_requested() const;
    view_slot const &external_view_slot(int index) const { return view_slots_[index & 3]; }
    // The last vehicle the free camera looked at; not owned, dropped once it is off the track.
    TDynamicObject *watched_vehicle = nullptr;

private:
    // The numbered steps of one update.
    void refresh_frame_state();
    void step_simulation(double d);
    void run_simulation_steps(double d);
    void run_shake_ticks();
    void take_pending_switch();
    void keep_camera_with_cab();
    void run_real_time_ticks();
    void rebuild_tooltip();
    void finish_frame();
    void mark_started(bool stepped);
    void count_frame();

    // Parts of the camera step.
    void look_with_mouse();
    void advance_cameras(bool side_view);
    void place_side_view();
    void follow_owner();
    void publish_camera();
    void watch_nearest_vehicle();

    // Parts of the keys.
    void run_digit_key(int digit);
    void use_camera_preset(int digit);
    void enter_nearest_vehicle();
    void set_time_speed();
    void run_f7();

    std::shared_ptr<driver_ui> gui_;
    gamepad_controls gamepad_;
    mouse_controls mouse_;
    std::unique_ptr<PoKeys> console_;             // outlives the links below
    std::unique_ptr<uart_link> uart_;             // when "uart" is on
    std::unique_ptr<motiontelemetry> telemetry_; // when "motiontelemetry" is configured
    driverkeyboard_input keyboard_;
    std::array<basic_event *, 10> key_events_{}; // "keyctrl00" .. "keyctrl09"; null when missing
    view_camera camera_;
    view_camera debug_camera_;
    std::array<view_slot, 4> view_slots_{};
    int external_view_index_ = 0;
    bool external_view_flag_ = true;
    double real_time_accumulator_ = 0.0;
    double simulation_accumulator_ = 0.02; // the first update runs one shake tick at once
    int reported_pause_ = 0;
    std::string pending_switch_;
    // Where the cursor was when mouse look hid it.
    double saved_cursor_x_ = 0.0;
    double saved_cursor_y_ = 0.0;
    bool first_update_done_ = false;
    std::uint64_t frame_count_ = 0; // updates since the mode was entered
};
