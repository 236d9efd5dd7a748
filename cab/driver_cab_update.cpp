// TDriverCab's step: held line-breaker switch, door timers, command dispatch, cab end and controller stepping.
#include "cab/driver_cab.h"

#include <string>

#include "cab/cab_door_sides.h"
#include "core/command_bus.h"
#include "core/command_catalog.h"
#include "core/logs.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Advances a cab by one time step. Update works on two movers: the line breaker and master
// controller belong to the controlling one, the door timers and alerter to the occupied one. What
// must last between steps, such as timers, the breaker state and the requested position, lives in
// the cab itself. Door and reverser flags are copied in before commands are dispatched, and the
// controller is stepped after, so a handler sees fresh flags and its request can take effect in
// the same step.
constexpr float held_above = 0.95f;
constexpr float controller_step_interval = 0.5f; // s
constexpr double alerter_blink_half_period = 0.15; // s on, then as long off

bool stands_held(TCabGauge const &gauge) {
    return gauge.GetValue() > held_above;
}

// Needs a sub-model too, so the value of a gauge that the cab model lacks does not count as a held
// switch.
bool exists_held(TCabGauge const &gauge) {
    return gauge.SubModel != nullptr && stands_held(gauge);
}

// Without a closing switch of its own, the cab's commands hold a hidden one.
bool hidden_switch_held(TDriverCab const &cab) {
    return cab.main_sw.SubModel == nullptr && cab.main_on_bt.SubModel == nullptr
        && stands_held(cab.line_breaker_hidden);
}

// The line breaker's own interlocks, short of the supply and controller checks the closing itself makes.
bool main_switch_close_allowed(TVehiclePhysics const &mover) {
    // A tripped converter overload blocks closing only while ConverterOverloadWhenMainIsOff is
    // false; with both set, that term lets the closing through. IdleTime must exceed SCDelay,
    // equality is not enough.
    return mover.MainInitTimer <= 0.0 && !(mover.ConverterOverloadTripped && !mover.ConverterOverloadWhenMainIsOff)
        && mover.GroundRelayClosed && mover.PowerVoltageOk && mover.PowerVoltageHighOk
        && mover.IdleTime > mover.SCDelay && (mover.Damage & damage::derailed) == 0 && (mover.FailureFlags & 1) == 0;
}

// -1 is the rear cab, number 2.
int cab_number_of(int occupied_cab) {
    return occupied_cab < 0 ? 2 : occupied_cab;
}

bool ai_drives(TDynamicObject const *vehicle) {
    return vehicle != nullptr && vehicle->Driver != nullptr && vehicle->Driver->AIControlled;
}

// The scale in which requested positions are compared: main 10 and secondary 2 give 12 with
// CoupledCtrl, 10 without it.
int summed_controller_position(TVehiclePhysics const &mover) {
    return mover.MainCtrlPos + (mover.CoupledCtrl ? mover.ScndCtrlPos : 0);
}

void close_by_held_switch(TDriverCab &cab, TVehiclePhysics &mover, double dt) {
    // line_breaker_state is 0 for open, 1 for closed and 2 for held long enough and due to close.
    // State 1 survives an open breaker while a start is pending, because an accepted SetMainSwitch
    // sets it at once.
    if (cab.line_breaker_state == 0 && mover.LineBreakerClosed) {
        cab.line_breaker_state = 1;
    } else if (cab.line_breaker_state == 1 && !mover.LineBreakerClosed && !mover.MainSwitchStartPending) {
        cab.line_breaker_state = 0;
    }
    bool const closing_held = exists_held(cab.main_sw) || exists_held(cab.main_on_bt) || stands_held(cab.ignitionkey)
        || hidden_switch_held(cab);
    if (!closing_held) {
        // Letting go loses the time gathered. A switch held while closing is not allowed neither
        // gains nor loses time.
        cab.held_switch_timer = 0.f;
    } else if (main_switch_close_allowed(mover)) {
        cab.held_switch_timer += static_cast<float>(dt);
    }
    // Runs after the counting, so the off button wins when both are held.
    if (stands_held(cab.main_off_bt)) {
        cab.held_switch_timer = 0.f;
    }
    // The comparison is strict: with MainInitTime 1.0 and steps of 0.25 s, the fourth step reaches
    // 1.0 and waits, and the fifth, at 1.25, moves on to state 2.
    if (cab.line_breaker_state == 0 && mover.MainInitTime < cab.held_switch_timer) {
        cab.line_breaker_state = 2;
    }
    // an engine-type-3 vehicle with a closing button closes on the button's release instead
    bool const closes_on_release =
        cab.main_on_bt.SubModel != nullptr && mover.EngineType == engine_type::electric_series_motor;
    // A refusal returns the state to 0 but leaves the timer, so a switch still held tries again on
    // the next step.
    if (cab.line_breaker_state == 2 && !closes_on_release) {
        cab.line_breaker_state = mover.SetMainSwitch(true, 2) ? 1 : 0;
    }
}

void run_door_timers(TDriverCab &cab, TVehiclePhysics &mover, double dt) {
    for (int side = 0; side < 2; ++side) {
        auto &timer = cab.door_timers[static_cast<std::size_t>(side)];
        // A negative timer is idle, so the door command goes out once, on the step that crosses
        // zero. From 0.25 with steps of 0.1 s the timer reads 0.15, 0.05, then -0.05 and fires.
        if (timer < 0.f) {
            continue;
        }
        timer -= static_cast<float>(dt);
        if (timer < 0.f) {
            mover.CommandDoors(side, true, 2);
        }
    }
}

void take_door_and_reverser_flags(TDriverCab &cab) {
    auto const &occupied = *cab.occupied_mover;
    // Without a driver the door fields keep their last values; only the reverser flags below are
    // refreshed.
    if (cab.occupied_vehicle->Driver != nullptr) {
        auto const &driver = *cab.occupied_vehicle->Driver;
        int const seen_from = occupied.OccupiedCab;
        cab.door_permit_left = occupied.Doors[cab_doors::record(seen_from, cab_doors::side::left)].Permit;
        cab.door_permit_right = occupied.Doors[cab_doors::record(seen_from, cab_doors::side::right)].Permit;
        cab.doors_permitted = cab.door_permit_left || cab.door_permit_right;
        cab.doors_open = occupied.Doors[0].IsOpen || occupied.Doors[1].IsOpen;
        cab.door_requests = driver.DoorPermitRequests;
    }
    int const reverser = cab.controlling_mover()->ReverserPos;
    cab.reverser_forward = reverser > 0;
    cab.reverser_neutral = reverser == 0;
    cab.reverser_backward = reverser < 0;
}

// An AI driver walks between the ends by itself; the cab follows with that end's definition.
void follow_cab_end(TDriverCab &cab) {
    auto const &occupied = *cab.occupied_mover;
    int const end = cab_number_of(occupied.OccupiedCab);
    // Compares the mapped number, so OccupiedCab -1 matches an active_cab of 2 and nothing is
    // loaded again. For a human driver only the number is updated here.
    if (ai_drives(cab.occupied_vehicle) && end != cab.active_cab) {
        cab.LoadCabDefinition(occupied.OccupiedCab, occupied.TypeName + ".mmd");
    }
    cab.active_cab = end;
}

bool steps_by_itself(TVehiclePhysics const &mover) {
    return (mover.Type & (train_type::ep05 | train_type::et40)) != 0 || mover.Camshaft;
}

void step_master_controller(TDriverCab &cab, TVehiclePhysics &mover, double dt) {
    if (ai_drives(cab.occupied_vehicle)) {
        cab.requested_controller_position = -1; // the driver's own moves stand when it hands back
        return;
    }
    // Returns before the countdown, so a pause or a held controller freezes the timer instead of
    // letting steps pile up.
    if (!steps_by_itself(mover) || cab.master_controller_held
        || global_settings().pause_flags != 0) {
        return;
    }
    cab.master_controller_step_timer -= static_cast<float>(dt);
    if (cab.master_controller_step_timer >= 0.f) {
        return;
    }
    // Restarts at the full interval and drops any overshoot, so a long frame still moves one notch
    // at most.
    cab.master_controller_step_timer = controller_step_interval;
    // a set command that a refused notch cut short goes on here, one notch at a time
    int const requested = cab.requested_controller_position;
    int const present = summed_controller_position(mover);
    // Reaching the target clears the request; otherwise a later move by hand would be pulled back
    // to it.
    if (requested < 0 || requested == present) {
        cab.requested_controller_position = -1;
        return;
    }
    if (requested < present) {
        mover.MainControllerDown(1);
    } else {
        mover.MainControllerUp(1);
    }
}

void step_alerter_blink(TDriverCab &cab, TVehiclePhysics const &occupied, double dt) {
    if (!occupied.SafetySystem.AlerterTimedOut()) {
        cab.alerter_blink_phase = 0.0;
        return;
    }
    // The phase climbs to 0.15, jumps to -0.15 and climbs again, so its sign tells the two halves
    // apart. Steps of 0.1 s give 0.1, then -0.15, -0.05 and 0.05.
    cab.alerter_blink_phase += dt;
    if (cab.alerter_blink_phase > alerter_blink_half_period) {
        cab.alerter_blink_phase = -alerter_blink_half_period;
    }
}

} // namespace

bool TDriverCab::Update(double dt) {
    auto *controlling = controlling_mover();
    // The helpers below dereference these pointers unchecked. A cab without them skips the whole
    // step, command dispatch included, and still returns true.
    if (occupied_vehicle == nullptr || occupied_mover == nullptr || controlling == nullptr) {
        return true;
    }
    step_alerter_blink(*this, *occupied_mover, dt);
    close_by_held_switch(*this, *controlling, dt);
    run_door_timers(*this, *occupied_mover, dt);
    take_door_and_reverser_flags(*this);
    DispatchCommands(CommandHandlers());
    follow_cab_end(*this);
    step_master_controller(*this, *controlling, dt);
    UpdateInstruments(dt);
    if (simulation::player_cab == this) {
        UpdateFeedbackGauges();
    }
    if (simulation::player_cab == this && !free_fly) {
        UpdateScreens(dt);
    }
    UpdateCabSounds(dt);
    return true;
}

void TDriverCab::DispatchCommands(handler_table const &handlers) {
    command_packet packet;
    // a handler may move the cab to another vehicle, and with it its id: ask afresh every time
    while (global_command_bus().poll(packet, recipient_kind::vehicle | NetworkId())) {
        // The number indexes the handler table, so it must be checked first. A packet skipped here
        // has already left the queue.
        if (packet.command < 0 || packet.command >= command_count) {
            continue;
        }
        auto const handler = handlers[static_cast<std::size_t>(packet.command)];
        if (handler == nullptr) {
            continue;
        }
        // Releases and repeats stay out of the log; a held command would otherwise add a line for
        // each repeat.
        if (packet.action == command_action::press) {
            auto const *info = find_command(packet.command);
            std::string const name = info != nullptr ? std::string(info->name) : std::string();
            std::string const &mover = occupied_mover != nullptr ? occupied_mover->Name : vehicle_name;
            write_log_str(mover + " received command: [" + name + "]", log_types::generic);
        }
        handler(*this, packet);
    }
}
