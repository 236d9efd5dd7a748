// The traction command handlers: master, joint and second controller, cruise control, reverser.
#include <algorithm>
#include <array>

#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

using namespace cab_handlers;

namespace {

constexpr float held_delay_stepped = 2.0f; // s, after the increase, decrease and fast commands
constexpr float held_delay_set = 0.5f;     // s, after the set commands
constexpr int secondary_to_end = 2;        // a secondary step count meaning "to the end or to zero"
constexpr int push_toggle = 3;             // interaction type "pushtoggle"
constexpr int reverser_steps = 4;          // bounds a reverser walk well past -1..+1

// The test is on a bit, so types 2 and 3 both count: 3 & 2 is 2. A push toggle is therefore a
// spring-return control here.
bool spring_return(TCabGauge const &gauge) {
    return (gauge.Type() & 2) != 0;
}

// On a joint controller a value above 0 means the lever stands in its brake half, and the increase
// commands must first work that off.
double joint_brake_part(TDriverCab const &cab) {
    return cab.occupied_mover->IndependentBrakePos;
}

// Ends the hold and starts the delay, in seconds, that the caller chose: 2.0 after stepping
// commands, 0.5 after set commands.
void release_held(TDriverCab &cab, float delay) {
    cab.master_controller_held = false;
    cab.master_controller_step_timer = delay;
}

// ---------------------------------------------------------------- master controller

template <typename Step>
void master_controller(TDriverCab &cab, command_packet const &packet, Step &&step) {
    // Release is handled here for all stepping commands. Everything else, repeats included, goes
    // on to the step, so a held key keeps stepping.
    if (released(packet)) {
        release_held(cab, held_delay_stepped);
        return;
    }
    cab.requested_controller_position = -1; // the lever itself is moved now
    step();
}

void master_controller_increase(TDriverCab &cab, command_packet const &packet) {
    master_controller(cab, packet, [&] {
        // The lever has one travel for brake and power: while any brake is applied, an increase
        // takes brake off and returns without touching the main controller or the held flag.
        if (joint_controller(cab) && joint_brake_part(cab) > 0.0) {
            run_handler(commands::independentbrakedecrease, cab, packet);
            return;
        }
        cab.controlling_mover()->MainControllerUp(1);
        cab.master_controller_held = true;
    });
}

void master_controller_increase_fast(TDriverCab &cab, command_packet const &packet) {
    master_controller(cab, packet, [&] {
        if (joint_controller(cab) && joint_brake_part(cab) > 0.0) {
            run_handler(commands::independentbrakedecreasefast, cab, packet);
            return;
        }
        auto &mover = *cab.controlling_mover();
        // The whole range is asked for in one call. The lower bound of 1 still requests a step
        // where MCPN is 0.
        mover.MainControllerUp(std::max(1, mover.MCPN));
        cab.master_controller_held = true;
    });
}

void master_controller_decrease(TDriverCab &cab, command_packet const &packet) {
    master_controller(cab, packet, [&] {
        auto &mover = *cab.controlling_mover();
        // This is the mirror of the increase: power is taken off first, and once none is left the
        // same command applies the independent brake.
        if (joint_controller(cab) && mover.MainCtrlNoPower()) {
            run_handler(commands::independentbrakeincrease, cab, packet);
            return;
        }
        mover.MainControllerDown(1);
        cab.master_controller_held = true;
    });
}

void master_controller_decrease_fast(TDriverCab &cab, command_packet const &packet) {
    master_controller(cab, packet, [&] {
        auto &mover = *cab.controlling_mover();
        if (joint_controller(cab) && mover.MainCtrlNoPower()) {
            run_handler(commands::independentbrakeincreasefast, cab, packet);
            return;
        }
        int const power = mover.MainCtrlPowerPosition();
        // Going down by exactly the power position takes off the power in one call, for example 5
        // steps from position 5. At 0 or below no step is made, yet the lever still counts as
        // held.
        if (power > 0) {
            mover.MainControllerDown(power);
        }
        cab.master_controller_held = true;
    });
}

void master_controller_set(TDriverCab &cab, command_packet const &packet) {
    if (released(packet)) {
        release_held(cab, held_delay_set);
        return;
    }
    // A value that is not finite is dropped before it can reach the controller; the held flag then
    // keeps its state.
    if (!finite_parameter(packet)) {
        return;
    }
    cab.SetMasterControllerPosition(packet.param1);
    cab.master_controller_held = true;
}

int last_power_position(TVehiclePhysics const &mover) {
    // With coupled controllers the secondary positions extend the main range: MCPN 10 and SCPN 3
    // give 13, uncoupled 10.
    return mover.MCPN + (mover.CoupledCtrl ? mover.SCPN : 0);
}

void joint_controller_set(TDriverCab &cab, command_packet const &packet) {
    if (released(packet)) {
        release_held(cab, held_delay_set);
        return;
    }
    if (!finite_parameter(packet)) {
        return;
    }
    double const p = packet.param1;
    auto &controlling = *cab.controlling_mover();
    // The parameter covers the whole lever travel with neutral at 0.5; the upper half is power.
    // With 13 as the last position, 0.75 gives (1.5 - 1) * 13 = 6.5, and 0.5 gives 0. The
    // independent brake is taken off in this half.
    if (p >= 0.5) {
        cab.SetMasterControllerPosition((2.0 * p - 1.0) * last_power_position(controlling));
        cab.master_controller_held = true;
        cab.occupied_mover->IndependentBrakePos = 0.0;
        return;
    }
    // The lower half is brake, growing toward 0: 0.25 gives 0.5 and 0 gives 1. The clamp holds the
    // result at 1 for a parameter below 0.
    cab.occupied_mover->IndependentBrakePos = std::clamp(1.0 - 2.0 * p, 0.0, 1.0);
    // Power and brake must not stay applied together, so entering the brake half sends a powered
    // controller to neutral. One without power is left alone.
    if (controlling.MainCtrlPowerPosition() > 0) {
        cab.SetMasterControllerPosition(controlling.MainCtrlNeutralPosition());
    }
}

// ---------------------------------------------------------------- second controller and cruise control

TCabGauge &cruise_off_switch(TDriverCab &cab) {
    // A cab without a separate off switch uses the same switch for both directions.
    return exists(cab.tempomatoff_sw) ? cab.tempomatoff_sw : cab.tempomat_sw;
}

// A spring-return cruise-control switch follows the secondary button while the secondary is low.
void follow_cruise_switch(TDriverCab &cab, TCabGauge &cruise_switch, command_packet const &packet) {
    // The type is taken from tempomat_sw even when the off switch is the one to move. On a press
    // the position is read after the step: going from 0 to 1 moves the switch, going from 1 to 2
    // does not.
    if (!spring_return(cab.tempomat_sw) || cab.controlling_mover()->ScndCtrlPos > 1) {
        return;
    }
    move(cab, cruise_switch, pressed(packet) ? 1.f : 0.f, fallback_sound::secondary_controller);
}

template <typename Step>
void secondary_controller(TDriverCab &cab, command_packet const &packet, TCabGauge &cruise_switch, Step &&step) {
    bool const spring = spring_return(cab.scndctrl);
    if (released(packet)) {
        if (spring) {
            // A push toggle rests in the middle at 0.5, since it can be pushed both ways; a plain
            // spring control rests at 0.
            move_quietly(cab.scndctrl, cab.scndctrl.Type() == push_toggle ? 0.5f : 0.f);
        }
        follow_cruise_switch(cab, cruise_switch, packet);
        return;
    }
    // A spring-return lever makes one step per press. A lever that stays where it is put also
    // steps on repeats, so holding the key moves it on.
    if (pressed(packet) || !spring) {
        step(*cab.controlling_mover());
    }
    // Repeats end here after their step: the gauges and their sounds belong to the press alone.
    if (!pressed(packet)) {
        return;
    }
    if (spring) {
        move(cab, cab.scndctrl, 1.f, fallback_sound::secondary_controller);
    }
    follow_cruise_switch(cab, cruise_switch, packet);
}

void secondary_controller_increase(TDriverCab &cab, command_packet const &packet) {
    secondary_controller(cab, packet, cab.tempomat_sw, [](TVehiclePhysics &mover) { mover.SecondaryControllerUp(1); });
}

void secondary_controller_decrease(TDriverCab &cab, command_packet const &packet) {
    secondary_controller(cab, packet, cruise_off_switch(cab),
                         [](TVehiclePhysics &mover) { mover.SecondaryControllerDown(1); });
}

void secondary_controller_increase_fast(TDriverCab &cab, command_packet const &packet) {
    if (pressed_or_repeated(packet)) {
        cab.controlling_mover()->SecondaryControllerUp(secondary_to_end);
    }
}

void secondary_controller_decrease_fast(TDriverCab &cab, command_packet const &packet) {
    if (pressed_or_repeated(packet)) {
        cab.controlling_mover()->SecondaryControllerDown(secondary_to_end);
    }
}

void secondary_controller_set(TDriverCab &cab, command_packet const &packet) {
    if (!pressed_or_repeated(packet) || !finite_parameter(packet)) {
        return;
    }
    auto &mover = *cab.controlling_mover();
    // The upper bound is kept at 0 or more because std::clamp needs ordered bounds. With SCPN 5, a
    // parameter of 9 becomes 5 and -2 becomes 0.
    int const target = std::clamp(integer_part(packet.param1), 0, std::max(0, mover.SCPN));
    // The position before the walk is kept because a push toggle shows the direction of the
    // change, not the result.
    int const start = mover.ScndCtrlDisplayPosition();
    // each loop ends at the first refused step; the bound guards against a step that reports a move it did not make
    for (int guard = 0; guard <= mover.SCPN + 1 && mover.ScndCtrlDisplayPosition() > target; ++guard) {
        // The display position is read again before each step, so the walk follows what the
        // vehicle did. With SCPN 5 the bound allows at most 7 passes.
        if (!mover.SecondaryControllerDown(1)) {
            break;
        }
    }
    // Starting above the target, the first loop does the work and this one normally finds nothing
    // left; starting below, it is the other way round.
    for (int guard = 0; guard <= mover.SCPN + 1 && mover.ScndCtrlDisplayPosition() < target; ++guard) {
        if (!mover.SecondaryControllerUp(1)) {
            break;
        }
    }
    // For a lever without a spring this handler leaves the gauge alone.
    if (!spring_return(cab.scndctrl)) {
        return;
    }
    // For a push toggle, going from 2 to 4 shows 1 and going from 4 to 2 shows 0. A plain spring
    // control shows 1 for any target above 0.
    bool const shown = cab.scndctrl.Type() == push_toggle ? target > start : target > 0;
    move(cab, cab.scndctrl, shown ? 1.f : 0.f, fallback_sound::secondary_controller);
}

void tempomat_toggle(TDriverCab &cab, command_packet const &packet) {
    bool const spring = spring_return(cab.tempomat_sw);
    if (released(packet)) {
        if (spring) {
            move_quietly(cab.tempomat_sw, 0.f);
            move_quietly(cab.tempomatoff_sw, 0.f);
        }
        return;
    }
    if (!pressed(packet)) {
        return;
    }
    auto &mover = *cab.controlling_mover();
    // This must be read before the step, which changes ScndCtrlPos; afterwards it still tells
    // which button the driver pressed.
    bool const switching_off = mover.ScndCtrlPos > 0;
    if (switching_off) {
        // Switching off goes all the way to zero, while switching on takes a single step.
        mover.SecondaryControllerDown(secondary_to_end);
    } else {
        mover.SecondaryControllerUp(1);
    }
    if (!spring) {
        // A lasting switch shows the position reached after the step, so a refused switch-on
        // leaves it at 0.
        move(cab, cab.tempomat_sw, mover.ScndCtrlPos > 0 ? 1.f : 0.f, fallback_sound::secondary_controller);
        return;
    }
    // A spring-return control shows the press itself, on the off switch where one is fitted. The
    // release branch returns both switches, whichever was used.
    move(cab, switching_off ? cruise_off_switch(cab) : cab.tempomat_sw, 1.f, fallback_sound::secondary_controller);
}

void notching_relay_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        cab.occupied_mover->SetNotchingRelay(!cab.occupied_mover->NotchingRelayOn);
    }
}

// ---------------------------------------------------------------- reverser

bool direction_may_change(TDriverCab const &cab) {
    // The permission comes from the controlling vehicle, while the reverser that moves belongs to
    // the occupied one.
    return cab.controlling_mover()->CanChangeDirection();
}

void update_driver_cab(TDriverCab &cab) {
    // A vehicle may have no driver, and then there is nothing to update. Callers use this once the
    // reverser has reached a direction, not after a move to neutral.
    if (cab.occupied_vehicle->Driver != nullptr) {
        cab.occupied_vehicle->Driver->UpdateActiveCab();
    }
}

// Steps the reverser toward the position; true when it arrived there.
bool step_reverser_to(TVehiclePhysics &mover, int position) {
    // From -1 to +1 takes two steps, so the bound of 4 is not met in normal use; it ends the walk
    // if the position fails to change. A refused step ends it earlier.
    for (int step = 0; step < reverser_steps && mover.ReverserPos != position; ++step) {
        bool const moved = mover.ReverserPos < position ? mover.ReverserForward() : mover.ReverserBackward();
        if (!moved) {
            break;
        }
    }
    // The answer rests on the position, not on the last step: a reverser already in place gives
    // true without moving.
    return mover.ReverserPos == position;
}

void reverser_step(TDriverCab &cab, command_packet const &packet, bool forward) {
    if (!pressed(packet) || !direction_may_change(cab)) {
        return;
    }
    auto &mover = *cab.occupied_mover;
    bool const moved = forward ? mover.ReverserForward() : mover.ReverserBackward();
    // A step that ends in neutral picks no direction, so the driver's cab is left as it is.
    if (moved && mover.ReverserPos != 0) {
        update_driver_cab(cab);
    }
}

void reverser_increase(TDriverCab &cab, command_packet const &packet) {
    reverser_step(cab, packet, true);
}

void reverser_decrease(TDriverCab &cab, command_packet const &packet) {
    reverser_step(cab, packet, false);
}

void reverser_button(TDriverCab &cab, command_packet const &packet, TCabGauge &button, int direction) {
    if (repeated(packet) || !direction_may_change(cab)) {
        return;
    }
    if (released(packet)) {
        move(cab, button, 0.f, fallback_sound::reverser);
        return;
    }
    move(cab, button, 1.f, fallback_sound::reverser);
    // A direction button works from neutral only. Pressed while the reverser is in the other
    // direction, it shows the press but changes nothing; reverser_neutral has to come first.
    if (cab.occupied_mover->ReverserPos == 0 && step_reverser_to(*cab.occupied_mover, direction)) {
        update_driver_cab(cab);
    }
}

void reverser_forward(TDriverCab &cab, command_packet const &packet) {
    reverser_button(cab, packet, cab.dirforward_bt, 1);
}

void reverser_backward(TDriverCab &cab, command_packet const &packet) {
    reverser_button(cab, packet, cab.dirbackward_bt, -1);
}

void reverser_forward_high(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet) || !direction_may_change(cab)) {
        return;
    }
    auto &mover = *cab.occupied_mover;
    // The step back comes first and its result is not needed: from +1 this goes to 0, then back to
    // 1, and then takes the extra step. If 1 cannot be reached, the extra step is left out.
    mover.ReverserBackward();
    if (step_reverser_to(mover, 1)) {
        // the extra step selects the high overload-relay current on multiple units
        mover.ReverserForward();
        update_driver_cab(cab);
    }
}

void reverser_neutral(TDriverCab &cab, command_packet const &packet) {
    if (repeated(packet) || !direction_may_change(cab)) {
        return;
    }
    if (released(packet)) {
        move(cab, cab.dirneutral_bt, 0.f, fallback_sound::reverser);
        return;
    }
    move(cab, cab.dirneutral_bt, 1.f, fallback_sound::reverser);
    // Neutral chooses no direction, so neither the result of the walk nor the driver's cab matters
    // here.
    step_reverser_to(*cab.occupied_mover, 0);
}

// ---------------------------------------------------------------- speed control buttons

template <bool (TVehiclePhysics::*Operation)()>
void speed_control_button(TDriverCab &cab, command_packet const &packet, TCabGauge &button) {
    // The operation is fixed at compile time by the template argument, so one body serves four
    // buttons. Its bool result is not used: the button shows the press even if the vehicle
    // refuses.
    if (pressed(packet)) {
        (cab.occupied_mover->*Operation)();
        move(cab, button, 1.f);
    } else if (released(packet)) {
        move(cab, button, 0.f);
    }
}

void speed_control_increase(TDriverCab &cab, command_packet const &packet) {
    speed_control_button<&TVehiclePhysics::SpeedControlIncrease>(cab, packet, cab.speedinc_bt);
}

void speed_control_decrease(TDriverCab &cab, command_packet const &packet) {
    speed_control_button<&TVehiclePhysics::SpeedControlDecrease>(cab, packet, cab.speeddec_bt);
}

void speed_control_power_increase(TDriverCab &cab, command_packet const &packet) {
    speed_control_button<&TVehiclePhysics::SpeedControlPowerIncrease>(cab, packet, cab.speedctrlpowerinc_bt);
}

void speed_control_power_decrease(TDriverCab &cab, command_packet const &packet) {
    speed_control_button<&TVehiclePhysics::SpeedControlPowerDecrease>(cab, packet, cab.speedctrlpowerdec_bt);
}

void speed_control_preset(TDriverCab &cab, command_packet const &packet) {
    // One handler serves the ten preset commands; the index counts from speedcontrolbutton0 and is
    // limited by the number of buttons in the cab.
    int const button = family_index(packet, commands::speedcontrolbutton0, static_cast<int>(cab.speedbutton.size()));
    if (button < 0) {
        return;
    }
    auto &gauge = cab.speedbutton[static_cast<std::size_t>(button)];
    if (pressed(packet)) {
        cab.occupied_mover->SelectSpeedControlPreset(button);
        move(cab, gauge, 1.f);
    } else if (released(packet)) {
        move(cab, gauge, 0.f);
    }
}

// The array size is deduced from the rows, so a new command needs just its own row. Each row names
// its type because the deduction cannot work from bare braces.
constexpr std::array entries{
    cab_handler_entry{commands::jointcontrollerset, joint_controller_set},
    cab_handler_entry{commands::mastercontrollerincrease, master_controller_increase},
    cab_handler_entry{commands::mastercontrollerincreasefast, master_controller_increase_fast},
    cab_handler_entry{commands::mastercontrollerdecrease, master_controller_decrease},
    cab_handler_entry{commands::mastercontrollerdecreasefast, master_controller_decrease_fast},
    cab_handler_entry{commands::mastercontrollerset, master_controller_set},
    cab_handler_entry{commands::secondcontrollerincrease, secondary_controller_increase},
    cab_handler_entry{commands::secondcontrollerincreasefast, secondary_controller_increase_fast},
    cab_handler_entry{commands::secondcontrollerdecrease, secondary_controller_decrease},
    cab_handler_entry{commands::secondcontrollerdecreasefast, secondary_controller_decrease_fast},
    cab_handler_entry{commands::secondcontrollerset, secondary_controller_set},
    cab_handler_entry{commands::tempomattoggle, tempomat_toggle},
    cab_handler_entry{commands::notchingrelaytoggle, notching_relay_toggle},
    cab_handler_entry{commands::reverserincrease, reverser_increase},
    cab_handler_entry{commands::reverserdecrease, reverser_decrease},
    cab_handler_entry{commands::reverserforwardhigh, reverser_forward_high},
    cab_handler_entry{commands::reverserforward, reverser_forward},
    cab_handler_entry{commands::reverserneutral, reverser_neutral},
    cab_handler_entry{commands::reverserbackward, reverser_backward},
    cab_handler_entry{commands::speedcontrolincrease, speed_control_increase},
    cab_handler_entry{commands::speedcontroldecrease, speed_control_decrease},
    cab_handler_entry{commands::speedcontrolpowerincrease, speed_control_power_increase},
    cab_handler_entry{commands::speedcontrolpowerdecrease, speed_control_power_decrease},
    cab_handler_entry{commands::speedcontrolbutton0, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton1, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton2, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton3, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton4, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton5, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton6, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton7, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton8, speed_control_preset},
    cab_handler_entry{commands::speedcontrolbutton9, speed_control_preset},
};

} // namespace

// The table has static storage, so its entries remain available after this returns.
cab_handler_family traction_handlers() {
    return entries;
}
