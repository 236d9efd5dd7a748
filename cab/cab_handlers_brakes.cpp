// The brake command handlers: train, independent, manual, spring and EP brakes, sanding, alarm chain.
#include <algorithm>
#include <array>

#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

using namespace cab_handlers;

namespace {

// train brake handle types (`BrakeHandle`)
constexpr int continuous_handle = 2; // moves continuously while held
// Compared with the occupied vehicle's BrakeHandle in wheelspin_brake_activate. With another
// handle type the button still moves but the brake is not applied.
constexpr int st113_handle = 12;     // the EP wheel-spin brake works through it
constexpr std::array returning_handles{6, 15, 17}; // leave over-charging when let go

// Increases are refused for this kind, while a position above 0 may still be lowered.
constexpr int hand_brake_only = 1; // `LocalBrake`: the lever cannot move this brake
constexpr int manual_brake_kind = 1;
constexpr int ep_wheelspin_equipment = 2; // `ASB`
// Given as it is, without brakespeed or the packet's rate, so the fast commands do not depend on
// how long a key is held.
constexpr double independent_brake_fast = 10.0; // an amount of 10 goes to the end
constexpr double independent_brake_joint = 1.0;
constexpr double base_pressure_step = 0.01;
// The two limits are not symmetric, and they bound BrakeHandleAdjust, where a lower number stands
// for a higher base pressure.
constexpr double base_pressure_lowest = -1.5;
constexpr double base_pressure_highest = 2.0;
constexpr int highest_quiet_feedback = 2; // "feedbackmode" above this keeps the handle where the desk put it
constexpr int ezt = train_type::ezt;

// The mover of the vehicle the packet points at; null when there is none.
TVehiclePhysics *picked_mover(TDriverCab const &cab, command_packet const &packet) {
    // The packet's free_fly flag and location decide which vehicle is meant. The result is a
    // borrowed pointer into that vehicle, so it is used within the handler and not kept.
    auto *vehicle = cab.VehicleAtPoint(packet.free_fly, packet.location);
    return vehicle != nullptr ? vehicle->Physics.get() : nullptr;
}

// ---------------------------------------------------------------- independent brake

double independent_brake_amount(TDriverCab const &cab, command_packet const &packet) {
    // On a joint controller each packet moves the brake by one fixed amount, whatever the speed
    // setting.
    if (joint_controller(cab)) {
        return independent_brake_joint;
    }
    // Scaled by the packet's rate, so a held key moves the brake evenly. With a brakespeed of 3
    // and a rate_delta of 0.02 the amount is 3 * 0.02 * 10 = 0.6.
    return global_settings().brakespeed * rate_delta(packet) * 10.0;
}

void independent_brake_up(TDriverCab &cab, command_packet const &packet, double amount) {
    if (!pressed_or_repeated(packet) || cab.occupied_mover->LocalBrake == hand_brake_only) {
        return;
    }
    // One lever serves both power and brake here, so power has to come off first. While the main
    // controller still gives power, the same packet is passed on as a decrease of the master
    // controller and no brake is applied; the amount is then ignored, even for the fast command.
    if (joint_controller(cab) && !cab.controlling_mover()->MainCtrlNoPower()) {
        run_handler(commands::mastercontrollerdecrease, cab, packet);
        return;
    }
    cab.occupied_mover->IncreaseIndependentBrake(amount);
    // Set only when the joint lever has really moved the brake. The path through the master
    // controller handler has returned by now.
    if (joint_controller(cab)) {
        cab.master_controller_held = true;
    }
}

void independent_brake_down(TDriverCab &cab, command_packet const &packet, double amount) {
    if (!pressed_or_repeated(packet)) {
        return;
    }
    auto &occupied = *cab.occupied_mover;
    // Written as a negated comparison so that a position that is not a number stops here as well,
    // as a zero one does.
    if (occupied.LocalBrake == hand_brake_only && !(occupied.IndependentBrakePos > 0.0)) {
        return;
    }
    // The reverse of the way up: the brake comes off first, and only at exactly 0 does the joint
    // lever go on to add power. Any remainder, however small, is still taken off as brake.
    if (joint_controller(cab) && occupied.IndependentBrakePos == 0.0) {
        run_handler(commands::mastercontrollerincrease, cab, packet);
        return;
    }
    occupied.DecreaseIndependentBrake(amount);
}

void independent_brake_increase(TDriverCab &cab, command_packet const &packet) {
    independent_brake_up(cab, packet, independent_brake_amount(cab, packet));
}

void independent_brake_increase_fast(TDriverCab &cab, command_packet const &packet) {
    independent_brake_up(cab, packet, independent_brake_fast);
}

void independent_brake_decrease(TDriverCab &cab, command_packet const &packet) {
    independent_brake_down(cab, packet, independent_brake_amount(cab, packet));
}

void independent_brake_decrease_fast(TDriverCab &cab, command_packet const &packet) {
    independent_brake_down(cab, packet, independent_brake_fast);
}

void independent_brake_set(TDriverCab &cab, command_packet const &packet) {
    // The finite check has to come before the clamp, because std::clamp hands a NaN back
    // unchanged. Afterwards 1.4 becomes 1.0 and -0.2 becomes 0.0. Neither the LocalBrake kind nor
    // the joint controller is considered here.
    if (pressed_or_repeated(packet) && finite_parameter(packet)) {
        cab.occupied_mover->IndependentBrakePos = std::clamp(packet.param1, 0.0, 1.0);
    }
}

bool bail_off_in_cab(TDriverCab const &cab) {
    // The type and engine are taken from the controlling vehicle but BCPN from the occupied one,
    // and these can be two different vehicles.
    auto const &controlling = *cab.controlling_mover();
    int const engine = controlling.EngineType;
    bool const electric = engine == engine_type::electric_series_motor
        || engine == engine_type::electric_induction_motor || engine == engine_type::diesel_electric;
    return controlling.Type != ezt && electric && cab.occupied_mover->BCPN >= 1;
}

void independent_brake_bail_off(TDriverCab &cab, command_packet const &packet) {
    // Repeats are dropped, so below this line anything that is not a press is the release, and on
    // covers both cases.
    if (repeated(packet)) {
        return;
    }
    bool const on = pressed(packet);
    // Outside the cab the releaser of the vehicle pointed at is worked and no cab button moves.
    // The return applies even when no vehicle is found, so the packet never falls through to the
    // occupied one.
    if (packet.free_fly) {
        auto *mover = picked_mover(cab, packet);
        if (mover != nullptr && mover->Brake != nullptr) {
            mover->SetBrakeReleaser(on ? 1 : 0);
        }
        return;
    }
    // Tested on the release as well as on the press, so both must find the same conditions for the
    // button and the releaser to return.
    if (!bail_off_in_cab(cab)) {
        return;
    }
    move(cab, cab.releaser_bt, on ? 1.f : 0.f);
    cab.occupied_mover->SetBrakeReleaser(on ? 1 : 0);
}

void universal_brake_button(TDriverCab &cab, command_packet const &packet, TCabGauge &button, int key) {
    // The key is set by the press and cleared by the release. A repeat would otherwise count as
    // not pressed and let the key go while the button is still held.
    if (repeated(packet)) {
        return;
    }
    bool const on = pressed(packet);
    move(cab, button, on ? 1.f : 0.f);
    cab.occupied_mover->SetUniversalBrakeKey(key, on ? 1.0 : 0.0);
}

void universal_brake_button1(TDriverCab &cab, command_packet const &packet) {
    universal_brake_button(cab, packet, cab.universalbrake1_bt, 0);
}

void universal_brake_button2(TDriverCab &cab, command_packet const &packet) {
    // Keys count from 0 while the buttons count from 1, so button 2 works key 1.
    universal_brake_button(cab, packet, cab.universalbrake2_bt, 1);
}

void universal_brake_button3(TDriverCab &cab, command_packet const &packet) {
    universal_brake_button(cab, packet, cab.universalbrake3_bt, 2);
}

// ---------------------------------------------------------------- train brake handle

double handle_position(TDriverCab const &cab) {
    return cab.occupied_mover->BrakeHandlePosReal;
}

// Letting go of an over-charging handle: some types spring back from -1 to the running position.
void leave_over_charging(TDriverCab &cab) {
    auto const &occupied = *cab.occupied_mover;
    bool const returns = std::find(returning_handles.begin(), returning_handles.end(), occupied.BrakeHandle)
        != returning_handles.end();
    // Handle type 6 at -1 goes back to 0 when feedbackmode is 2, but stays at -1 when it is 3.
    // Type 12 is not in the list and stays in either case.
    if (occupied.BrakeHandlePos == -1 && returns && global_settings().feedbackmode <= highest_quiet_feedback) {
        cab.SetTrainBrakePosition(0.0);
    }
}

void train_brake_step(TDriverCab &cab, command_packet const &packet, double sign) {
    auto &occupied = *cab.occupied_mover;
    // The two kinds of handle answer to opposite phases. A continuous one ignores the press and
    // moves on repeats; the others take one brakestep for each press and ignore repeats.
    if (occupied.BrakeHandle == continuous_handle) {
        if (repeated(packet)) {
            // Multiplying by BCPN makes the speed a share of the handle's range, so a handle with
            // more positions covers more of them in the same time.
            occupied.StepBrakeHandle(sign * global_settings().brakespeed * rate_delta(packet) * occupied.BCPN);
        }
    } else if (pressed(packet)) {
        // Starts from the real-valued position, so a fractional brakestep adds up: from 2.0 with a
        // step of 0.5, one increase gives 2.5 and the next 3.0.
        cab.SetTrainBrakePosition(handle_position(cab) + sign * global_settings().brakestep);
    }
}

void train_brake_increase(TDriverCab &cab, command_packet const &packet) {
    train_brake_step(cab, packet, 1.0);
}

void train_brake_decrease(TDriverCab &cab, command_packet const &packet) {
    // Lowering can end in over-charging, so letting go may have to spring the handle back. The
    // increase handler needs no such branch, and a release passes through train_brake_step without
    // effect.
    if (released(packet)) {
        leave_over_charging(cab);
        return;
    }
    train_brake_step(cab, packet, -1.0);
}

void train_brake_charging(TDriverCab &cab, command_packet const &packet) {
    if (released(packet)) {
        leave_over_charging(cab);
    } else {
        // Sent on the press and on every repeat, which holds the handle at -1 until the release
        // decides whether it springs back.
        cab.SetTrainBrakePosition(-1.0);
    }
}

void train_brake_set(TDriverCab &cab, command_packet const &packet) {
    // Looked at before the parameter, so a release needs no valid value and still lets the handle
    // spring back.
    if (released(packet)) {
        leave_over_charging(cab);
        return;
    }
    auto const &handle = cab.occupied_mover->TrainHandle;
    if (!finite_parameter(packet) || handle == nullptr) {
        return;
    }
    // The parameter is a share of the handle's travel, not a position. Values outside 0 to 1 are
    // pulled to the nearer end.
    double const share = std::clamp(packet.param1, 0.0, 1.0);
    // The name handle_position also belongs to the function above. Before :: C++ looks up only
    // namespaces and types, so the two uses do not clash.
    double const lowest = handle->PositionTable(handle_position::minimum);
    double const highest = handle->PositionTable(handle_position::maximum);
    // Blends between the two ends of the handle's own table. For a table from -1 to 5, a share of
    // 0 gives -1, 0.5 gives -0.5 + 2.5 = 2, and 1 gives 5.
    cab.SetTrainBrakePosition(lowest * (1.0 - share) + highest * share);
}

template <typename Position>
void train_brake_to(TDriverCab &cab, command_packet const &packet, Position &&position) {
    // The position function runs only on a press and gets the occupied vehicle, so each target is
    // worked out from that vehicle's current values.
    if (pressed(packet)) {
        cab.SetTrainBrakePosition(position(*cab.occupied_mover));
    }
}

void train_brake_release(TDriverCab &cab, command_packet const &packet) {
    train_brake_to(cab, packet, [](TVehiclePhysics const &) { return 0.0; });
}

void train_brake_first_service(TDriverCab &cab, command_packet const &packet) {
    train_brake_to(cab, packet, [](TVehiclePhysics const &) { return 1.0; });
}

void train_brake_service(TDriverCab &cab, command_packet const &packet) {
    // Half of BCPN, with one position more on a continuous handle. A BCPN of 6 gives 3, or 4 when
    // the handle is continuous.
    train_brake_to(cab, packet, [](TVehiclePhysics const &mover) {
        return static_cast<double>(mover.BCPN / 2 + (mover.BrakeHandle == continuous_handle ? 1 : 0));
    });
}

void train_brake_full_service(TDriverCab &cab, command_packet const &packet) {
    // Stops one position below BCPN: 5 for a BCPN of 6.
    train_brake_to(cab, packet, [](TVehiclePhysics const &mover) { return mover.BCPN - 1.0; });
}

void train_brake_table_entry(TDriverCab &cab, command_packet const &packet, int entry) {
    auto const &handle = cab.occupied_mover->TrainHandle;
    // The neutral and emergency positions come from the handle's own table instead of fixed
    // numbers, so without a handle object the command does nothing.
    if (pressed(packet) && handle != nullptr) {
        cab.SetTrainBrakePosition(handle->PositionTable(entry));
    }
}

void train_brake_handle_off(TDriverCab &cab, command_packet const &packet) {
    train_brake_table_entry(cab, packet, handle_position::neutral);
}

void train_brake_emergency(TDriverCab &cab, command_packet const &packet) {
    train_brake_table_entry(cab, packet, handle_position::emergency);
}

void train_brake_base_pressure(TDriverCab &cab, command_packet const &packet, double sign) {
    if (!pressed_or_repeated(packet)) {
        return;
    }
    auto &occupied = *cab.occupied_mover;
    // Only the continuous handle keeps its base pressure apart from its position. From an
    // adjustment of 0.0 one increase gives -0.01, and the clamp holds it between -1.5 and 2.0.
    if (occupied.BrakeHandle == continuous_handle) {
        // a higher base pressure is a smaller reduction
        occupied.BrakeHandleAdjust = std::clamp(occupied.BrakeHandleAdjust - sign * base_pressure_step,
                                                base_pressure_lowest, base_pressure_highest);
    } else {
        // Other handles are moved themselves by 0.01, so this changes the brake position and is
        // not recorded in BrakeHandleAdjust.
        occupied.StepBrakeHandle(sign * base_pressure_step);
    }
}

void train_brake_base_pressure_increase(TDriverCab &cab, command_packet const &packet) {
    train_brake_base_pressure(cab, packet, 1.0);
}

void train_brake_base_pressure_decrease(TDriverCab &cab, command_packet const &packet) {
    train_brake_base_pressure(cab, packet, -1.0);
}

void train_brake_base_pressure_reset(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        // Clears the adjustment alone. Steps made on a handle that is not continuous went into its
        // position and are not undone by this.
        cab.occupied_mover->BrakeHandleAdjust = 0.0;
    }
}

void train_brake_operation_toggle(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet)) {
        return;
    }
    auto *mover = picked_mover(cab, packet);
    if (mover != nullptr && mover->Brake != nullptr) {
        // The exclusive or flips the cut-off bit and leaves the other status bits as they are, so
        // a second press restores the former status.
        mover->Brake->Status ^= brake_status::cut_off;
    }
}

int log2_of(int mode) {
    // Counts how often the mode can be halved before it reaches 1: 1 gives 0, 2 gives 1 and 8
    // gives 3. Zero and negative values skip the loop and also give 0.
    int bit = 0;
    while (mode > 1) {
        mode >>= 1;
        ++bit;
    }
    return bit;
}

void train_brake_operation_mode(TDriverCab &cab, command_packet const &packet, bool up) {
    if (!pressed(packet)) {
        return;
    }
    auto &occupied = *cab.occupied_mover;
    // The mode is a single bit, and the shifts are made on an unsigned copy so that moving a bit
    // into the top place is well defined.
    unsigned const mode = static_cast<unsigned>(occupied.BrakeOpMode);
    unsigned const next = up ? (mode << 1) : (mode >> 1);
    // The next bit must be among those the vehicle offers. Going down from 1 gives 0, which
    // matches no bit and is refused. A gap is not jumped: with 1 and 4 offered, going up from 1
    // tries 2 and stops. The upper bound keeps the value within a positive int for the cast below.
    if ((next & static_cast<unsigned>(occupied.BrakeOpModes)) == 0 || next > 0x40000000u) {
        return;
    }
    occupied.BrakeOpMode = static_cast<int>(next);
    // The switch shows the bit's number, not its value, so its positions lie one apart: mode 4 is
    // shown at 2 and mode 8 at 3.
    move(cab, cab.brakeopmode_sw, static_cast<float>(log2_of(occupied.BrakeOpMode)), fallback_sound::controller);
}

void train_brake_operation_mode_increase(TDriverCab &cab, command_packet const &packet) {
    train_brake_operation_mode(cab, packet, true);
}

void train_brake_operation_mode_decrease(TDriverCab &cab, command_packet const &packet) {
    train_brake_operation_mode(cab, packet, false);
}

// ---------------------------------------------------------------- per-vehicle brake settings

void manual_brake(TDriverCab &cab, command_packet const &packet, bool up) {
    if (!pressed_or_repeated(packet)) {
        return;
    }
    auto *mover = picked_mover(cab, packet);
    // Either sign of a manual brake is enough, the LocalBrake kind or the separate ManualBrake
    // flag. The brake moves one step for the press and one for each repeat.
    if (mover == nullptr || (mover->LocalBrake != manual_brake_kind && !mover->ManualBrake)) {
        return;
    }
    if (up) {
        mover->IncreaseManualBrake(1);
    } else {
        mover->DecreaseManualBrake(1);
    }
}

void manual_brake_increase(TDriverCab &cab, command_packet const &packet) {
    manual_brake(cab, packet, true);
}

void manual_brake_decrease(TDriverCab &cab, command_packet const &packet) {
    manual_brake(cab, packet, false);
}

template <typename Bits>
void acting_speed(TDriverCab &cab, command_packet const &packet, Bits &&bits) {
    if (!pressed(packet)) {
        return;
    }
    auto *vehicle = cab.VehicleAtPoint(packet.free_fly, packet.location);
    if (vehicle != nullptr) {
        // The callable turns the present delay mode into the wanted one, and SetBrakeActingSpeed
        // applies it. The vehicle itself is fetched instead of picked_mover's result because that
        // call takes the vehicle.
        cab.SetBrakeActingSpeed(*vehicle, bits(vehicle->Physics->BrakeDelayMode));
    }
}

void acting_speed_increase(TDriverCab &cab, command_packet const &packet) {
    acting_speed(cab, packet, [](int b) {
        // Mg is the top of the scale. Once its bit is set the mode is returned as it is.
        if ((b & brake_delay::Mg) != 0) {
            return b;
        }
        // Doubling moves on to the next bit as long as the mode is below R. From there Mg is added
        // beside the present bit, not in place of it, so that taking it off again leads back to
        // the same mode.
        return b < brake_delay::R ? b * 2 : b | brake_delay::Mg;
    });
}

void acting_speed_decrease(TDriverCab &cab, command_packet const &packet) {
    acting_speed(cab, packet, [](int b) {
        // G is the bottom of the scale. Without this stop the halving below would shift its bit
        // away.
        if (b == brake_delay::G) {
            return b;
        }
        // Below Mg the mode is halved to the next lower bit. From Mg upward only the Mg bit is
        // removed: R with Mg becomes plain R.
        return b < brake_delay::Mg ? b >> 1 : b ^ brake_delay::Mg;
    });
}

void acting_speed_cargo(TDriverCab &cab, command_packet const &packet) {
    // The present mode is ignored and replaced as a whole, so an Mg bit set before is dropped. The
    // passenger and rapid commands do the same.
    acting_speed(cab, packet, [](int) { return brake_delay::G; });
}

void acting_speed_passenger(TDriverCab &cab, command_packet const &packet) {
    acting_speed(cab, packet, [](int) { return brake_delay::P; });
}

void acting_speed_rapid(TDriverCab &cab, command_packet const &packet) {
    acting_speed(cab, packet, [](int) { return brake_delay::R; });
}

void load_compensation(TDriverCab &cab, command_packet const &packet, bool up) {
    // Works only from outside the cab, on the vehicle pointed at. From inside it the command has
    // no effect.
    if (!pressed(packet) || !packet.free_fly) {
        return;
    }
    if (auto *mover = picked_mover(cab, packet)) {
        if (up) {
            mover->IncreaseBrakeLoadSetting();
        } else {
            mover->DecreaseBrakeLoadSetting();
        }
    }
}

void load_compensation_increase(TDriverCab &cab, command_packet const &packet) {
    load_compensation(cab, packet, true);
}

void load_compensation_decrease(TDriverCab &cab, command_packet const &packet) {
    load_compensation(cab, packet, false);
}

// ---------------------------------------------------------------- EP brake, wheel-spin brake, sanding

void play_ep_brake_sound(TDriverCab &cab) {
    // The cab may have no such sound, in which case the switching stays silent.
    if (auto *sound = fallback(cab, fallback_sound::pneumatic)) {
        sound->play(0);
    }
}

void ep_brake_control_toggle(TDriverCab &cab, command_packet const &packet) {
    if (repeated(packet)) {
        return;
    }
    auto &button = cab.epbrake_bt;
    // The type is read as bits. Bit 2 marks a button that returns when let go, bit 1 one whose
    // press can also switch off. Both may be set, giving a push button that toggles.
    int const type = button.Type();
    if (released(packet)) {
        if ((type & 2) != 0) {
            move(cab, button, 0.f);
        }
        return;
    }
    auto &occupied = *cab.occupied_mover;
    // Switching off is tried first, so with bit 1 a press alternates between the two states. With
    // bit 2 alone a press can only switch on, and with neither bit the control is left unchanged.
    if ((type & 1) != 0 && occupied.EpBrakeControlOn) {
        occupied.SetEpBrakeControl(false);
    } else if (((type & 1) != 0 || (type & 2) != 0) && occupied.SetEpBrakeControl(true)) {
        play_ep_brake_sound(cab);
    }
    // Read after the change, so a latching button shows what the vehicle really has and stays at 0
    // when switching on was refused. A returning button shows the press whatever the outcome.
    move(cab, button, (type & 2) == 0 ? (occupied.EpBrakeControlOn ? 1.f : 0.f) : 1.f);
}

void wheelspin_brake_activate(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.antislip_bt, packet, missing::wheelspin_brake) || repeated(packet)) {
        return;
    }
    auto &occupied = *cab.occupied_mover;
    bool const on = pressed(packet);
    // With other equipment the button only moves. This comes before the release branch, so
    // SetEpWheelspinBrake is never called for such a vehicle.
    if (occupied.ASB != ep_wheelspin_equipment) {
        move(cab, cab.antislip_bt, on ? 1.f : 0.f);
        return;
    }
    // The release always sends 0, without asking for the handle type or the EP control. Otherwise
    // the brake could stay applied if the EP control were switched off while the button is held.
    if (!on) {
        move(cab, cab.antislip_bt, 0.f);
        occupied.SetEpWheelspinBrake(0);
        return;
    }
    move(cab, cab.antislip_bt, 1.f, fallback_sound::pneumatic);
    // The handle type belongs to the occupied vehicle and the EP control state to the controlling
    // one; both must fit before the brake is applied.
    if (occupied.BrakeHandle == st113_handle && cab.controlling_mover()->EpBrakeControlOn) {
        occupied.SetEpWheelspinBrake(1);
    }
}

void sandbox_activate(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.sand_bt, packet, missing::sandbox)) {
        return;
    }
    if (pressed(packet)) {
        move(cab, cab.sand_bt, 1.f);
        // Sanding lasts as long as the press: the request made here is withdrawn by the release
        // below, and repeats send nothing.
        cab.controlling_mover()->SetSandButton(true, cab_range);
    } else if (released(packet)) {
        move_quietly(cab.sand_bt, 0.f);
        cab.controlling_mover()->SetSandButton(false, cab_range);
    }
}

// ---------------------------------------------------------------- automatic sanding, alarm chain

void set_auto_sandbox(TDriverCab &cab, bool allowed) {
    cab.controlling_mover()->SetAutoSandbox(allowed);
    // The gauge takes the state read back after the call, not the requested value, so a request
    // the vehicle did not follow is not shown as done.
    move(cab, cab.autosandallow_sw, cab.controlling_mover()->AutoSandAllowed ? 1.f : 0.f);
}

void auto_sandbox_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_auto_sandbox(cab, !cab.controlling_mover()->AutoSandAllowed);
    }
}

void auto_sandbox_activate(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_auto_sandbox(cab, true);
    }
}

void auto_sandbox_deactivate(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_auto_sandbox(cab, false);
    }
}

void set_alarm_chain(TDriverCab &cab, bool pulled) {
    cab.controlling_mover()->SetAlarmChain(pulled);
    // Shown from the vehicle's own flag after the call, as with automatic sanding. All three alarm
    // chain handlers come through here, so the chain in the cab follows the vehicle.
    move(cab, cab.alarmchain, cab.controlling_mover()->AlarmChainPulled ? 1.f : 0.f, fallback_sound::controller);
}

void alarm_chain_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_alarm_chain(cab, !cab.controlling_mover()->AlarmChainPulled);
    }
}

void alarm_chain_enable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_alarm_chain(cab, true);
    }
}

void alarm_chain_disable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_alarm_chain(cab, false);
    }
}

// ---------------------------------------------------------------- spring brake

void spring_brake_enable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        // The brake changes on the press alone. The opposite button is put to 0 along with it, so
        // the two never both show pressed.
        cab.occupied_mover->SetSpringBrake(true);
        move(cab, cab.springbrakeon_bt, 1.f);
        move(cab, cab.springbrakeoff_bt, 0.f);
    } else if (released(packet)) {
        move(cab, cab.springbrakeon_bt, 0.f);
    }
}

void spring_brake_disable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        cab.occupied_mover->SetSpringBrake(false);
        move(cab, cab.springbrakeoff_bt, 1.f);
        move(cab, cab.springbrakeon_bt, 0.f);
    } else if (released(packet)) {
        move(cab, cab.springbrakeoff_bt, 0.f);
    }
}

void spring_brake_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        (cab.occupied_mover->SpringBrakeActive ? spring_brake_disable : spring_brake_enable)(cab, packet);
    } else if (released(packet)) {
        // By the release the press may have changed SpringBrakeActive, so it no longer tells which
        // button was used. Putting both to 0 avoids having to know.
        move(cab, cab.springbrakeon_bt, 0.f);
        move(cab, cab.springbrakeoff_bt, 0.f);
    }
}

void spring_brake_shut_off_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        // The shut-off is a flag of its own on the occupied vehicle. It is written directly, moves
        // no gauge and leaves the on and off command state untouched.
        cab.occupied_mover->SpringBrakeShutOff = !cab.occupied_mover->SpringBrakeShutOff;
    }
}

void spring_brake_shut_off_enable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        cab.occupied_mover->SpringBrakeShutOff = true;
    }
}

void spring_brake_shut_off_disable(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        cab.occupied_mover->SpringBrakeShutOff = false;
    }
}

void spring_brake_release(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet)) {
        return;
    }
    // Acts on the vehicle the packet points at, unlike the other spring brake handlers, which use
    // the occupied one. With no vehicle there nothing happens.
    if (auto *mover = picked_mover(cab, packet)) {
        mover->UnlockSpringBrake();
    }
}

void braking_indicator_toggle(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.signalling_sw, packet, missing::braking_indicator) || !pressed(packet)) {
        return;
    }
    auto &controlling = *cab.controlling_mover();
    // In other vehicle types the switch does not even move, although the cab has one.
    if (controlling.Type != ezt) {
        return;
    }
    controlling.Signalling = !controlling.Signalling;
    move(cab, cab.signalling_sw, controlling.Signalling ? 1.f : 0.f);
}

// The array's size is deduced from its rows, so adding a command means adding one row. A handler
// without one cannot be reached from outside, as they all have internal linkage.
constexpr std::array entries{
    cab_handler_entry{commands::independentbrakeincrease, independent_brake_increase},
    cab_handler_entry{commands::independentbrakeincreasefast, independent_brake_increase_fast},
    cab_handler_entry{commands::independentbrakedecrease, independent_brake_decrease},
    cab_handler_entry{commands::independentbrakedecreasefast, independent_brake_decrease_fast},
    cab_handler_entry{commands::independentbrakeset, independent_brake_set},
    cab_handler_entry{commands::independentbrakebailoff, independent_brake_bail_off},
    cab_handler_entry{commands::universalbrakebutton1, universal_brake_button1},
    cab_handler_entry{commands::universalbrakebutton2, universal_brake_button2},
    cab_handler_entry{commands::universalbrakebutton3, universal_brake_button3},
    cab_handler_entry{commands::trainbrakeincrease, train_brake_increase},
    cab_handler_entry{commands::trainbrakedecrease, train_brake_decrease},
    cab_handler_entry{commands::trainbrakeset, train_brake_set},
    cab_handler_entry{commands::trainbrakecharging, train_brake_charging},
    cab_handler_entry{commands::trainbrakerelease, train_brake_release},
    cab_handler_entry{commands::trainbrakefirstservice, train_brake_first_service},
    cab_handler_entry{commands::trainbrakeservice, train_brake_service},
    cab_handler_entry{commands::trainbrakefullservice, train_brake_full_service},
    cab_handler_entry{commands::trainbrakehandleoff, train_brake_handle_off},
    cab_handler_entry{commands::trainbrakeemergency, train_brake_emergency},
    cab_handler_entry{commands::trainbrakebasepressureincrease, train_brake_base_pressure_increase},
    cab_handler_entry{commands::trainbrakebasepressuredecrease, train_brake_base_pressure_decrease},
    cab_handler_entry{commands::trainbrakebasepressurereset, train_brake_base_pressure_reset},
    cab_handler_entry{commands::trainbrakeoperationtoggle, train_brake_operation_toggle},
    cab_handler_entry{commands::trainbrakeoperationmodeincrease, train_brake_operation_mode_increase},
    cab_handler_entry{commands::trainbrakeoperationmodedecrease, train_brake_operation_mode_decrease},
    cab_handler_entry{commands::manualbrakeincrease, manual_brake_increase},
    cab_handler_entry{commands::manualbrakedecrease, manual_brake_decrease},
    cab_handler_entry{commands::brakeactingspeedincrease, acting_speed_increase},
    cab_handler_entry{commands::brakeactingspeeddecrease, acting_speed_decrease},
    cab_handler_entry{commands::brakeactingspeedsetcargo, acting_speed_cargo},
    cab_handler_entry{commands::brakeactingspeedsetpassenger, acting_speed_passenger},
    cab_handler_entry{commands::brakeactingspeedsetrapid, acting_speed_rapid},
    cab_handler_entry{commands::brakeloadcompensationincrease, load_compensation_increase},
    cab_handler_entry{commands::brakeloadcompensationdecrease, load_compensation_decrease},
    cab_handler_entry{commands::epbrakecontroltoggle, ep_brake_control_toggle},
    cab_handler_entry{commands::wheelspinbrakeactivate, wheelspin_brake_activate},
    cab_handler_entry{commands::sandboxactivate, sandbox_activate},
    cab_handler_entry{commands::autosandboxtoggle, auto_sandbox_toggle},
    cab_handler_entry{commands::autosandboxactivate, auto_sandbox_activate},
    cab_handler_entry{commands::autosandboxdeactivate, auto_sandbox_deactivate},
    cab_handler_entry{commands::alarmchaintoggle, alarm_chain_toggle},
    cab_handler_entry{commands::alarmchainenable, alarm_chain_enable},
    cab_handler_entry{commands::alarmchaindisable, alarm_chain_disable},
    cab_handler_entry{commands::springbraketoggle, spring_brake_toggle},
    cab_handler_entry{commands::springbrakeenable, spring_brake_enable},
    cab_handler_entry{commands::springbrakedisable, spring_brake_disable},
    cab_handler_entry{commands::springbrakeshutofftoggle, spring_brake_shut_off_toggle},
    cab_handler_entry{commands::springbrakeshutoffenable, spring_brake_shut_off_enable},
    cab_handler_entry{commands::springbrakeshutoffdisable, spring_brake_shut_off_disable},
    cab_handler_entry{commands::springbrakerelease, spring_brake_release},
    cab_handler_entry{commands::mubrakingindicatortoggle, braking_indicator_toggle},
};

} // namespace

cab_handler_family brake_handlers() {
    // Returned from static storage, so the family may refer to the rows without copying them.
    return entries;
}
