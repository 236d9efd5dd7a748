// The driving mode's entry, its per-frame update in its fixed order, and the input routing.
#include "application/driver_mode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include <GLFW/glfw3.h>

#include "application/application.h"
#include "application/driver_ui.h"
#include "application/modifier_states.h"
#include "audio/openal_renderer.h"
#include "cab/cab_registry.h"
#include "core/command_bus.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/timer.h"
#include "core/translation.h"
#include "events/basic_event.h"
#include "events/event_registry.h"
#include "gfx/gfx_renderer.h"
#include "input/copydata.h"
#include "input/motiontelemetry.h"
#include "input/pokeys.h"
#include "input/uart_link.h"
#include "physics/vehicle_physics.h"
#include "resources/submodel.h"
#include "scene/headlights.h"
#include "scene/scene_node.h"
#include "scene/world_region.h"
#include "simulation/clock_angles.h"
#include "simulation/particle_registry.h"
#include "simulation/scenario_clock.h"
#include "simulation/scene_environment.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "ui/subtitle_list.h"
#include "vehicle/dynamic_object.h"

namespace {

// Runs one frame of driving: update() reads the timer, steps the simulation if time has passed,
// executes commands, runs the real-time ticks and finishes the frame, in that order. Two
// accumulators turn uneven frame times into ticks of 0.02 s, one from simulation time and one from
// real time, so the interface keeps running while the simulation stands still. Entering a vehicle
// is spread out: enter() posts a command and notes the name, and a later step moves the player
// over once the cab exists. Key and button events the GUI does not claim go to the keyboard or
// mouse object.
constexpr double sub_step_length = 0.01; // seconds of simulation per physics sub-step
constexpr int max_sub_steps = 100;       // beyond 1 s per update the sub-steps grow instead
constexpr int full_physics_batch = 5;
constexpr double tick_length = 0.02; // seconds per shake tick and per real-time tick
// A frame never runs more shake ticks than this; a huge overridden delta drops the rest.
constexpr int max_shake_ticks = 100000;
constexpr int pause_message_type = 5;
constexpr int pause_payload_kind = 3; // the value that asks for the time of day and the pause flags

constexpr command_id command_entervehicle = 332;
constexpr command_id command_aidriverdisable = 1;

} // namespace

// gui_ and the base's user_interface share one object: the first keeps the full type for this
// class, the second serves gui().
driver_mode::driver_mode() : gui_(std::make_shared<driver_ui>()), console_(std::make_unique<PoKeys>())
{
    user_interface = gui_;
    mouse_.set_cursor_mode = [](int mode) { global_application().set_cursor_mode(mode); };
    mouse_.set_cursor_pos = [](double x, double y) { global_application().set_cursor_pos(x, y); };
}

driver_mode::~driver_mode() = default;

bool driver_mode::init()
{
    bool const keyboard_ready = keyboard_.init();
    bool const mouse_ready = mouse_.init();
    if (!keyboard_ready || !mouse_ready) {
        return false;
    }
    auto const &settings = global_settings();
    if (settings.input_gamepad) {
        gamepad_.init();
    }
    if (settings.uart.enable) {
        // The pointer doubles as the on switch: poll_devices skips the link while it is null.
        // telemetry_ works the same way, also after a failed start.
        uart_ = std::make_unique<uart_link>();
        uart_->load_bindings();
    }
    if (settings.motiontelemetry.enable) {
        // a switched-off platform must not end the program: drive on without it
        try {
            telemetry_ = std::make_unique<motiontelemetry>(settings.motiontelemetry);
        } catch (std::runtime_error const &error) {
            report_error(error.what());
        }
    }
    PoKeys::Open();
    return true;
}

void driver_mode::enter()
{
    auto &settings = global_settings();
    auto const name = settings.humanctrlvehicle;
    bool const ghostview = name == "ghostview";
    TDynamicObject *vehicle = ghostview ? nullptr : simulation::vehicles().find(name);

    camera_.place(settings.free_camera_positions[0], settings.free_camera_angles[0], nullptr);
    settings.camera = camera_;
    settings.debug_camera = debug_camera_;
    free_fly = true;
    debug_camera_ = camera_;

    if (vehicle != nullptr) {
        write_log_str("Trying to enter player train, \"" + name + "\"", log_types::generic);
        glm::vec3 location{vehicle->Position};
        global_command_bus().post(command_entervehicle, 0.0, 0.0, command_action::press, 0, location, name);
        // Kept until take_pending_switch finds a cab of this name; the player starts with the free
        // camera meanwhile.
        pending_switch_ = name;
    } else if (!ghostview) {
        report_error("Bad scenario: failed to locate player train, \"" + name + "\"");
        // With this name mark_started needs no cab to set simulation_started in a run without a
        // network.
        settings.humanctrlvehicle = "ghostview";
    }

    for (int digit = 0; digit < 10; ++digit) {
        key_events_[digit] = simulation::event_registry.find_event("keyctrl0" + std::to_string(digit));
    }
    timer_restart(); // loading time never counts as a simulation step
    set_cursor_visible(settings.mousecontrol);
    frame_count_ = 0;
}

bool driver_mode::update()
{
    auto &settings = global_settings();
    timer_update(settings.pause_flags != 0);
    stopwatch_table()[stopwatch::sim_total].start = interval_timer::now();
    double const d = timer_delta();

    refresh_frame_state();
    // No step for a zero or non-finite delta; clock hands, commands and the frame's end still run.
    bool const stepped = d != 0.0 && std::isfinite(d);
    if (stepped) {
        step_simulation(d);
    }
    // Outside the stepped branch, so commands are carried out in frames without a step too, and
    // after the step in the others.
    simulation::global_state().execute_commands();
    run_real_time_ticks();
    finish_frame();
    mark_started(stepped);
    count_frame();
    return true;
}

// Splits d into equal sub-steps of at most 0.01 s, as long as 100 are enough. For d = 0.125 the
// quotient 12.5 rounds up to 13 sub-steps of about 0.0096 s: one call of 13, or with full physics
// calls of 5, 5 and 3. For d = 2 the cap gives 100 sub-steps of 0.02 s, so the time is still
// covered in full but more coarsely.
std::vector<driver_mode::step_call> driver_mode::plan_simulation_step(double d, bool full_physics)
{
    std::vector<step_call> calls;
    // Written as a negation so that NaN, which is not greater than anything, is turned away too.
    if (!(d > 0.0) || !std::isfinite(d)) {
        return calls;
    }
    int n = 1;
    if (d > sub_step_length) {
        n = static_cast<int>(std::min<double>(std::ceil(d / sub_step_length), max_sub_steps));
    }
    double const sub_step = d / n;
    if (!full_physics) {
        calls.push_back({sub_step, n});
        return calls;
    }
    for (int batch = 0; batch < n / full_physics_batch; ++batch) {
        calls.push_back({sub_step, full_physics_batch});
    }
    if (n % full_physics_batch != 0) {
        calls.push_back({sub_step, n % full_physics_batch});
    }
    return calls;
}

// Clock hands, internal cells and environment follow the clock also while paused.
void driver_mode::refresh_frame_state()
{
    simulation::update_clock_angles();
    simulation::global_state().update_internal_memcells();
    global_environment().update();
}

void driver_mode::step_simulation(double d)
{
    scenario_clock::advance(d);
    simulation_accumulator_ += d;
    run_simulation_steps(d);
    run_shake_ticks();
    // Before the camera check and the cab update, so a cab taken over now is used in the same
    // step.
    take_pending_switch();
    keep_camera_with_cab();

    // The player's vehicle is read through simulation::player_vehicle() by whoever needs it.
    simulation::cab_registry.update(d);
    simulation::event_registry.update();
    if (simulation::region != nullptr) {
        simulation::region->check_launchers_near_camera();
    }
    simulation::headlights.update();
}

void driver_mode::run_simulation_steps(double d)
{
    auto &watch = stopwatch_table()[stopwatch::sim_dynamics];
    watch.start = interval_timer::now();
    for (auto const &call : plan_simulation_step(d, global_settings().fullphysics)) {
        simulation::global_state().update(call.sub_step, call.count);
    }
    float elapsed_ms = 0.f;
    watch.finish(elapsed_ms);
}

void driver_mode::run_shake_ticks()
{
    auto const &settings = global_settings();
    // What is left below 0.02 s carries over to the next step: 0.05 s gives two ticks and leaves
    // about 0.01 s.
    for (int tick = 0; simulation_accumulator_ >= tick_length; ++tick) {
        if (tick == max_shake_ticks) {
            // Keeps only the part below one tick, or the backlog would hold up later frames as
            // well.
            simulation_accumulator_ = std::fmod(simulation_accumulator_, tick_length);
            break;
        }
        // The last sent flags are remembered, so a change is sent once and not on each tick.
        if (settings.multiplayer != 0 && settings.pause_flags != reported_pause_) {
            copydata_send_value(pause_message_type, pause_payload_kind); // the record carries the flags
            reported_pause_ = settings.pause_flags;
        }
        if (camera_.owner != nullptr) {
            camera_.owner->UpdateViewShake(tick_length);
        }
        simulation_accumulator_ -= tick_length;
    }
}

void driver_mode::take_pending_switch()
{
    if (pending_switch_.empty()) {
        return;
    }
    auto *cab = simulation::cab_registry.find(pending_switch_);
    if (cab == nullptr) {
        return; // stays pending until such a cab exists
    }
    global_settings().humanctrlvehicle = pending_switch_;
    simulation::player_cab = cab;
    toggle_free_fly();
    glm::vec3 origin{0.f};
    global_command_bus().post(command_aidriverdisable, 0.0, 0.0, command_action::press, 0, origin);
    // Emptied last: the name is what makes this method act, so the switch happens once.
    pending_switch_.clear();
}

void driver_mode::keep_camera_with_cab()
{
    if (free_fly) {
        return;
    }
    if (simulation::player_cab == nullptr) {
        toggle_free_fly(); // no cab to sit in: back to the free camera
        return;
    }
    // The camera's owner is compared with the cab's vehicle, so the camera is placed again only
    // when the two differ.
    if (simulation::player_cab->Vehicle() != camera_.owner) {
        place_camera_in_cab();
    }
}

void driver_mode::run_real_time_ticks()
{
    bool first_tick = true;
    // Runs in paused frames too. At 0.016 s a frame, starting from zero, the first frame has no
    // tick and the second, at 0.032 s, has one and keeps 0.012 s.
    for (real_time_accumulator_ += timer_real_delta(); real_time_accumulator_ >= tick_length;
         real_time_accumulator_ -= tick_length) {
        PoKeys::Poll();
        global_subtitles().update();
        gui_->update();
        damp_velocity(camera_.velocity);
        damp_velocity(debug_camera_.velocity);
        // One rebuild serves a frame with several ticks; a frame without a tick keeps the old
        // text.
        if (first_tick) {
            rebuild_tooltip();
            first_tick = false;
        }
    }
}

void driver_mode::rebuild_tooltip()
{
    auto &text = gui_->tooltip_text;
    text.clear();
    auto const &settings = global_settings();
    auto &renderer = global_renderer();
    if (!renderer) {
        return;
    }
    if (simulation::player_cab != nullptr && !free_fly) {
        if (auto const *picked = renderer->Last_Picked_Control()) {
            if (debug_mode) {
                text = picked->name;
            } else if (auto const control = simulation::player_cab->ControlNameOf(picked); !control.empty()) {
                auto const label = global_translation_table().cab_control_label(control);
                if (!label.empty()) {
                    text = control_tooltip(label, control);
                }
            }
        }
    }
    if (settings.mouse_control_active && free_fly && debug_mode) {
        if (auto const *node = renderer->Last_Picked_Node()) {
            text = node->name;
        }
    }
}

void driver_mode::finish_frame()
{
    auto const &settings = global_settings();
    double const real_delta = timer_real_delta();
    update_camera(real_delta);
    // One answer serves both the mirrors and the audio, so the two agree within a frame.
    bool const side_view = side_view_requested();
    global_environment().set_mirror_view(side_view);
    global_audio().lean_out_view = side_view;
    global_environment().advance_precipitation();
    float elapsed_ms = 0.f;
    stopwatch_table()[stopwatch::sim_total].finish(elapsed_ms);
    if (simulation::region != nullptr) {
        simulation::region->refresh_sounds_near_camera();
    }
    global_audio().update(settings.pause_flags != 0 ? 0.0 : real_delta);
    simulation::particle_registry.update();
    if (auto &renderer = global_renderer()) {
        renderer->Tick(real_delta);
    }
}

// At every power of two: whoever waits for the view to settle (a script that takes a screenshot)
// waits for a number of frames, which a slow machine draws just the same, not for a time.
void driver_mode::count_frame()
{
    ++frame_count_;
    // Frames 1, 2, 4 and 8 are logged but not 3, 5, 6 or 7; the first thousand frames write ten
    // lines.
    if (std::has_single_bit(frame_count_)) {
        write_log_str("driving mode: frame " + std::to_string(frame_count_), log_types::generic);
    }
}

void driver_mode::mark_started(bool stepped)
{
    if (!first_update_done_) {
        first_update_done_ = true;
        simulation::is_ready = true;
    }
    if (simulation_started) {
        return;
    }
    if (global_settings().networked()) {
        // The flag steers the world's step (drivers, launchers), so every peer of a lockstep run
        // sets it after the same step, the first, whatever its own seat or cab.
        simulation_started = stepped;
        return;
    }
    // Without a network the player may act once the cab reports started, or at once in
    // "ghostview". This is checked on each update until it holds, and nothing here resets the
    // flag.
    auto const *cab = simulation::player_cab;
    if ((cab != nullptr && cab->Vehicle() != nullptr && cab->started) ||
        global_settings().humanctrlvehicle == "ghostview") {
        simulation_started = true;
    }
}

void driver_mode::on_key(int key, int scancode, int action, int mods)
{
    auto &settings = global_settings();
    // Modifiers are stored first, whoever claims the key, so the state stays current. An event for
    // which this returns true skips the GUI.
    bool const modified = store_modifier_states(mods);
    if (!modified && gui_->on_key(key, action)) {
        return;
    }
    if (keyboard_.on_key_event(key, action)) {
        return;
    }
    bool const alt_key = key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT;
    // Tests for a press alone: key repeats of a held Alt would otherwise flip the cursor back and
    // forth.
    if (settings.mousecontrol && alt_key && action == GLFW_PRESS) {
        set_cursor_visible(!settings.mouse_control_active);
    }
    if (action == GLFW_RELEASE) {
        return;
    }
    on_command_key(key);
}

void driver_mode::on_cursor_pos(double x, double y)
{
    if (gui_->on_cursor_pos(x, y)) {
        return;
    }
    if (!global_settings().mouse_control_active) {
        // Mouse look: the move is taken from (0, 0).
        global_application().set_cursor_pos(0, 0);
    }
    // The same two numbers mean a position with a visible cursor and an offset in mouse look:
    // there (5, -3) is a move of 5 right and 3 up.
    mouse_.on_move(x, y);
}

void driver_mode::on_mouse_button(int button, int action, int mods)
{
    if (gui_->on_mouse_button(button, action)) {
        return;
    }
    mouse_.on_button(button, action);
}

void driver_mode::on_scroll(double xoffset, double yoffset) { mouse_.on_wheel(0.0, yoffset); }

void driver_mode::poll_devices()
{
    auto const &settings = global_settings();
    if (telemetry_) {
        telemetry_->send_due_packet();
    }
    keyboard_.poll_movement();
    if (settings.mousecontrol) {
        mouse_.repeat_held();
    }
    if (settings.input_gamepad) {
        gamepad_.read_state();
    }
    if (uart_) {
        uart_->exchange();
    }
}

void driver_mode::set_cursor_visible(bool visible)
{
    auto &settings = global_settings();
    auto &application = global_application();
    if (visible) {
        // Mode before position: while disabled, GLFW's cursor position is only virtual, so the
        // saved spot is set after the cursor is back.
        application.set_cursor_mode(GLFW_CURSOR_NORMAL);
        application.set_cursor_pos(saved_cursor_x_, saved_cursor_y_);
    } else {
        // Saved before the jump to (0, 0), or showing the cursor again would put it in the corner.
        saved_cursor_x_ = settings.cursor_position.x;
        saved_cursor_y_ = settings.cursor_position.y;
        application.set_cursor_mode(GLFW_CURSOR_DISABLED);
        application.set_cursor_pos(0, 0);
    }
    settings.mouse_control_active = visible;
}

std::string driver_mode::binding_text_of_pair(command_pair commands) const
{
    auto const first = keyboard_.binding_text(commands.first);
    auto const second = keyboard_.binding_text(commands.second);
    if (second.empty()) {
        return first;
    }
    if (first.empty()) {
        return second;
    }
    // The inner brackets fit the outer pair added by control_tooltip: texts A and B end up as
    // "label [A] [B]".
    return first + "] [" + second;
}

command_pair driver_mode::fallback_pair(command_id command)
{
    auto const &fallbacks = command_fallbacks();
    auto const found = fallbacks.find(command);
    return found == fallbacks.end() ? command_pair{-1, -1} : found->second;
}

std::string driver_mode::control_tooltip(std::string const &label, std::string const &control_name) const
{
    auto const commands = mouse_.command_pair(control_name);
    auto keys = binding_text_of_pair(commands);
    if (keys.empty()) {
        keys = binding_text_of_pair(fallback_pair(commands.first));
    }
    if (keys.empty()) {
        keys = binding_text_of_pair(fallback_pair(commands.second));
    }
    return keys.empty() ? label : label + " [" + keys + "]";
}
