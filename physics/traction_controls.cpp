// Traction controls of TVehiclePhysics: raising the main controller, the secondary controller
// with the dynamic-brake switch, the reverser, the line breaker with its interlocks, the overload
// relay with the reset buttons, and the controller predicates.
#include "physics/vehicle_physics.h"

#include <algorithm>
#include <string>

#include "core/utilities.h"
#include "physics/physics_types.h"

namespace {

constexpr int relay_click_sound = 9;
constexpr int et42_dynamic_brake_limit = 20;
// When this bit of InactiveCabFlag is set, the reverser cannot be moved while no cab is active.
constexpr int reverser_needs_cab = 0x80;
constexpr double powered_threshold_kw = 0.01;

namespace reset_bit {
// These bits are combined into the mask of ResetRelays and travel on in the "RelayReset" command,
// so the receiving vehicles must read them the same way. A mask of 5 covers the ground relay and
// the motor overload.
constexpr int ground_relay = 1;
constexpr int motor_overload = 4;
constexpr int converter_overload = 8;
} // namespace reset_bit

// A bit of FailureFlags. Besides holding the breaker open it blocks the resets that need
// controls_at_rest.
constexpr int failure_breaker_held_open = 1;

TResistorRow const &resistor_row(TVehiclePhysics const &vehicle, int position) {
    // Positions off either end use the nearest row. The table needs at least one row, or there is
    // nothing to refer to.
    return vehicle.RList[std::clamp(position, 0, static_cast<int>(vehicle.RList.size()) - 1)];
}

// The meaning of a position depends on the controller kind: kinds 1 and 2 give no power at 0 to 3,
// kind 3 up to and including its neutral, and the others at 0 and below.
bool no_power_position(TVehiclePhysics const &vehicle, int position, bool resistor) {
    switch (vehicle.EIMCtrlType) {
    case 1:
    case 2:
        return position < 4;
    case 3:
        return position <= vehicle.UniCtrlNeutral;
    default:
        return resistor ? position < 1 : position <= 0;
    }
}

bool is_powered(TVehiclePhysics const &vehicle) {
    return vehicle.PWR > powered_threshold_kw;
}

// This vehicle's value when it is powered, else that of a powered control-coupled neighbour;
// end 0 is read first and the later end wins.
template <typename Read>
bool in_unit(TVehiclePhysics const &vehicle, Read read) {
    if (is_powered(vehicle)) {
        return read(vehicle);
    }
    // Stays false when neither this vehicle nor a control-coupled neighbour is powered.
    bool result = false;
    for (auto const &coupler : vehicle.Couplers) {
        if (coupler.Partner != nullptr && (coupler.CouplingBits & coupling::control) != 0
            && is_powered(*coupler.Partner)) {
            result = read(*coupler.Partner);
        }
    }
    return result;
}

// Both positions are sent even if one handle moved, since a main step can also move the secondary
// handle.
void send_controller_positions(TVehiclePhysics &vehicle) {
    vehicle.SendToNeighbour("MainCtrl", vehicle.MainCtrlPos, vehicle.ActiveCab, coupling::train_mask);
    vehicle.SendToNeighbour("ScndCtrl", vehicle.ScndCtrlPos, vehicle.ActiveCab, coupling::train_mask);
}

void send_direction(TVehiclePhysics &vehicle) {
    vehicle.SendToNeighbour("Direction", vehicle.ReverserPos, vehicle.ActiveCab, coupling::train_mask);
}

bool low_voltage_powered(TVehiclePhysics const &vehicle) {
    return vehicle.BatteryCircuitOn || vehicle.PowerCircuitOn;
}

bool is_ezt_without_induction(TVehiclePhysics const &vehicle) {
    return vehicle.Type == train_type::ezt && vehicle.EngineType != engine_type::electric_induction_motor;
}

// One position up for a series motor; false where an "et42" refuses the step.
bool series_motor_step(TVehiclePhysics &vehicle) {
    // The step is taken first and withdrawn if refused, because the checks below look at the new
    // position.
    ++vehicle.MainCtrlPos;
    if (vehicle.Type != train_type::et42) {
        return true;
    }
    // With the high overload setting an et42 may not enter a row with more than one parallel
    // group.
    if (vehicle.OverloadCurrent == vehicle.ImaxHi && resistor_row(vehicle, vehicle.MainCtrlPos).ParallelGroups > 1) {
        --vehicle.MainCtrlPos;
        return false;
    }
    if (vehicle.DynamicBrakeActive && vehicle.MainCtrlPos > et42_dynamic_brake_limit) {
        // At position 20 the step reaches 21 and is put back to 20, so braking never goes beyond
        // the limit.
        vehicle.MainCtrlPos = et42_dynamic_brake_limit;
        return false;
    }
    return true;
}

// Up to the next running notch. Each step sends its own commands; the walk stops as soon as a
// step changes nothing, so a table whose rows all have resistance cannot hang it.
void series_motor_to_running_notch(TVehiclePhysics &vehicle) {
    do {
        int const before = vehicle.MainCtrlPos;
        // With a count of 1 this comes back through series_motor_step and not through this walk,
        // so the recursion is one level deep. At least one step is tried, which is how the handle
        // leaves a running notch it already stands on.
        vehicle.MainControllerUp(1);
        if (vehicle.MainCtrlPos == before) {
            return;
        }
    } while (resistor_row(vehicle, vehicle.MainCtrlPos).R > 0.0);
}

// One step of the general engine types, with the cruise-control hand-back.
void general_step(TVehiclePhysics &vehicle) {
    ++vehicle.MainCtrlPos;
    // The comparison uses the position after the step. SecondaryControllerUp sets NotchPos equal
    // to MainCtrlPos when this kind of cruise control starts, so moving the handle away from it
    // ends the cruise control.
    if (vehicle.EIMCtrlType == 0 && (vehicle.SpeedCtrlATOF & 1) != 0 && vehicle.NotchPos != vehicle.MainCtrlPos) {
        vehicle.SecondaryControllerDown(2);
        // Cleared here as well, because SecondaryControllerDown refuses when the secondary handle
        // is already at 0 and would leave it set.
        vehicle.SpeedCtrlActive = false;
    }
}

void reset_notch_timer_after_main_up(TVehiclePhysics &vehicle) {
    // With NotchHold only the step to position 1 can restart the timer, and only after IniCDelay.
    // Otherwise any step does so once SCDelay has passed; steps made sooner leave the running
    // delay alone.
    if (vehicle.NotchHold) {
        if (vehicle.NotchTimer >= vehicle.IniCDelay && vehicle.MainCtrlPos == 1) {
            vehicle.NotchTimer = 0.0;
        }
    } else if (vehicle.NotchTimer > vehicle.SCDelay) {
        vehicle.NotchTimer = 0.0;
    }
}

// The controller moves below the maximum; false when the engine type refuses.
bool main_controller_below_maximum(TVehiclePhysics &vehicle, int count) {
    switch (vehicle.EngineType) {
    case engine_type::wheels_driven:
        return vehicle.PushDrive(count);
    case engine_type::electric_series_motor:
        if (vehicle.ReverserPos == 0) {
            return false;
        }
        if (count <= 1) {
            return series_motor_step(vehicle);
        }
        if (vehicle.Type != train_type::et40) {
            series_motor_to_running_notch(vehicle);
        }
        // The inner steps have already sent their positions and handled the timer, so the caller
        // must not do it again. False here therefore does not mean that the handle stayed where it
        // was.
        return false;
    case engine_type::diesel_engine:
        if (count <= 1) {
            ++vehicle.MainCtrlPos;
        } else {
            // A count above 1 runs up to the last position, whatever the number. The walk also
            // ends if a step is refused.
            while (vehicle.MainCtrlPos < vehicle.MCPN && vehicle.MainControllerUp(1)) {
            }
        }
        vehicle.CompressorAllow = vehicle.MainCtrlPowerPosition() > 0;
        return true;
    case engine_type::steam_engine:
        return false;
    default:
        // This relies on the order of the engine_type values: kinds placed after main are refused,
        // so a new kind must be put on the proper side.
        if (vehicle.EngineType > engine_type::main) {
            return false;
        }
        general_step(vehicle);
        // A larger count is one step after another; each further step sends its own commands.
        for (int step = 1; step < count; ++step) {
            // A count of 3 is one step above and two here. If a later step is refused, the ones
            // already made remain.
            if (!vehicle.MainControllerUp(1)) {
                return false;
            }
        }
        return true;
    }
}

bool line_breaker_supply(TVehiclePhysics const &vehicle) {
    switch (vehicle.EngineType) {
    case engine_type::dumb:
    case engine_type::diesel_engine:
    case engine_type::diesel_electric:
        return vehicle.BatteryCircuitOn;
    case engine_type::electric_series_motor:
    case engine_type::electric_induction_motor:
        // The voltage must exceed half the maximum: with 3600 V, exactly 1800 V is not enough.
        return vehicle.TractionVoltage() > 0.5 * vehicle.EnginePowerSource.MaxVoltage;
    default:
        return true;
    }
}

bool line_breaker_may_close(TVehiclePhysics const &vehicle) {
    // IdleTime is zeroed each time SwitchMain opens or closes the breaker, so requiring it to
    // exceed SCDelay prevents closing right after opening. The converter overload does not block
    // when ConverterOverloadWhenMainIsOff is set, because step_converter trips that relay while
    // the breaker is open and the breaker could then never close.
    return line_breaker_supply(vehicle)
        && (vehicle.ScndCtrlPos == 0 || vehicle.EngineType == engine_type::electric_induction_motor)
        && vehicle.MainInitTimer <= 0.0
        && !(vehicle.ConverterOverloadTripped && !vehicle.ConverterOverloadWhenMainIsOff)
        && vehicle.GroundRelayClosed && vehicle.PowerVoltageOk && vehicle.PowerVoltageHighOk
        && vehicle.IdleTime > vehicle.SCDelay
        && (!vehicle.Camshaft || vehicle.ResistorPosNoPower())
        && (vehicle.Damage & damage::derailed) == 0 && (vehicle.FailureFlags & failure_breaker_held_open) == 0;
}

bool controls_at_rest(TVehiclePhysics const &vehicle) {
    // The reverser must be out of neutral; a vehicle with its reverser at 0 cannot reset its
    // traction relays.
    return vehicle.MainCtrlNoPower() && vehicle.ScndCtrlPos == 0 && vehicle.ReverserPos != 0
        && (vehicle.FailureFlags & failure_breaker_held_open) == 0;
}

bool has_traction_relays(TVehiclePhysics const &vehicle) {
    return vehicle.EngineType == engine_type::electric_series_motor || vehicle.EngineType == engine_type::diesel_electric;
}

} // namespace

// ---------------------------------------------------------------- main controller

bool TVehiclePhysics::MainControllerUp(int count) {
    // Without an active cab nothing moves. An et22 must first return its secondary controller to
    // 0, and an ezt must have a direction selected.
    if (MCPN <= 0 || ActiveCab == 0 || (Type == train_type::et22 && ScndCtrlPos != 0)
        || (Type == train_type::ezt && ReverserPos == 0)) {
        return false;
    }
    if (MainCtrlPos < MCPN) {
        if (!main_controller_below_maximum(*this, count)) {
            return false;
        }
    } else if (CoupledCtrl && ScndCtrlPos < SCPN) {
        // With coupled controllers the main handle goes on into the secondary positions once it
        // has reached MCPN.
        ++ScndCtrlPos;
    } else {
        return false;
    }
    // Reached only for a step not yet announced; walks that return false have sent their own
    // commands.
    send_controller_positions(*this);
    reset_notch_timer_after_main_up(*this);
    return true;
}

// ---------------------------------------------------------------- secondary controller

bool TVehiclePhysics::SecondaryControllerUp(int count) {
    bool const et42 = Type == train_type::et42;
    // On an et42 the braking notch lies below secondary position 0. The first move up only
    // switches the dynamic brake off and leaves ScndCtrlPos at 0.
    if (et42 && DynamicBrakeActive && ActiveCab != 0 && MainCtrlNoPower() && ScndCtrlPos == 0) {
        // The handle leaves its braking notch.
        if (!SetDynamicBrakeSwitch(false)) {
            return false;
        }
    } else {
        if (SCPN <= 0 || ActiveCab == 0) {
            return false;
        }
        // The et42 refuses secondary positions with the high overload setting, or with the dynamic
        // brake on while the main controller gives power.
        if (et42 && (OverloadCurrent == ImaxHi || (DynamicBrakeActive && MainCtrlPowerPosition() > 0))) {
            return false;
        }
        // Coupled controllers are raised only through MainControllerUp, so that the main handle is
        // always at its end first.
        if (ScndCtrlPos >= SCPN || CoupledCtrl) {
            return false;
        }
        if (EngineType == engine_type::diesel_electric
            && (MainCtrlPowerPosition() <= 0 || NotchingRelayOn || ShuntModeOn || !LineBreakerClosed)) {
            return false;
        }
        // A count above 1 goes straight to the last position; the number itself has no further
        // effect.
        ScndCtrlPos = count > 1 ? SCPN : ScndCtrlPos + 1;
        send_controller_positions(*this);
    }
    if (NotchTimer > SCDelay) {
        NotchTimer = 0.0;
    }
    if (EngineType == engine_type::electric_induction_motor && SCPN == 1 && MainCtrlPos > 0) {
        // With a single secondary position on an induction drive the handle acts as the
        // cruise-control switch, and the present speed becomes the set speed.
        SpeedCtrlValue = SpeedKmh;
        if (EIMCtrlType == 0 && (SpeedCtrlATOF & 1) != 0) {
            // This is the reference that general_step later compares with the main controller.
            NotchPos = MainCtrlPos;
        }
        SpeedCtrlActive = true;
    } else if (EngineType == engine_type::diesel_engine && SpeedCtrl && ScndCtrlPos == 1) {
        SpeedCtrlValue = static_cast<double>(saturated_int(SpeedKmh + 0.5));
        SpeedCtrlActive = true;
    }
    return true;
}

bool TVehiclePhysics::SecondaryControllerDown(int count) {
    // Only a single step may enter the braking notch. A larger count falls through to the other
    // branch, which refuses at position 0, so a quick return to zero does not start braking.
    if (Type == train_type::et42 && MainCtrlNoPower() && ActiveCab != 0 && ScndCtrlPos == 0 && !DynamicBrakeActive
        && count == 1) {
        // The handle moves into its braking notch.
        if (!SetDynamicBrakeSwitch(true)) {
            return false;
        }
    } else {
        if (SCPN <= 0 || ActiveCab == 0 || ScndCtrlPos <= 0 || CoupledCtrl
            || (EngineType == engine_type::diesel_electric && NotchingRelayOn)) {
            return false;
        }
        ScndCtrlPos = count > 1 ? 0 : ScndCtrlPos - 1;
        send_controller_positions(*this);
    }
    if (NotchTimer > SCDDelay) {
        NotchTimer = 0.0;
    }
    // The position is the one after the move: a diesel keeps its cruise control until the handle
    // is back at 0, while an induction drive loses it on any successful step down.
    bool const cruise_off = (EngineType == engine_type::electric_induction_motor && SCPN == 1)
        || (EngineType == engine_type::diesel_engine && SpeedCtrl && ScndCtrlPos == 0);
    if (cruise_off) {
        SpeedCtrlValue = 0.0;
        SpeedCtrlActive = false;
        if (OverrideManual) {
            SpeedCtrlPower = 0.0;
        }
    }
    return true;
}

bool TVehiclePhysics::SetDynamicBrakeSwitch(bool state) {
    constexpr int switch_kind = 2;
    // Only vehicles whose DynamicBrake equals 2 have this switch, and it cannot be moved while the
    // main controller gives power.
    if (DynamicBrake != switch_kind || !MainCtrlNoPower()) {
        return false;
    }
    DynamicBrakeActive = state;
    // Written straight into the control-coupled neighbours; no command is sent.
    for (auto const &coupler : Couplers) {
        if (coupler.Partner != nullptr && (coupler.CouplingBits & coupling::control) != 0) {
            // Reaches the two direct neighbours only; nothing carries the state further along the
            // train.
            coupler.Partner->DynamicBrakeActive = state;
        }
    }
    return true;
}

// ---------------------------------------------------------------- reverser

bool TVehiclePhysics::ReverserForward() {
    if (MainCtrlPos > DirChangeMaxPos) {
        return false;
    }
    // Each call moves one place, so going from -1 to 1 takes two calls with neutral in between.
    if (MCPN > 0 && ReverserPos < 1 && (ActiveCab != 0 || (InactiveCabFlag & reverser_needs_cab) == 0)) {
        ++ReverserPos;
        // The cab turns the handle direction into a travel direction: position 1 with ActiveCab at
        // -1 gives -1. It is worked out before the command is sent.
        TravelDirection = ReverserPos * ActiveCab;
        send_direction(*this);
        return true;
    }
    // Pushed on in forward, an "ezt" reverser selects the high overload-relay current.
    if (ReverserPos >= 1 && is_ezt_without_induction(*this) && MainCtrlNoPower()) {
        return SelectOverloadRelayCurrent(true);
    }
    return false;
}

bool TVehiclePhysics::ReverserBackward() {
    if (MainCtrlPos > DirChangeMaxPos) {
        return false;
    }
    // Leaving the high overload setting uses up the call and the reverser stays in forward. Only
    // if that selection fails does the handle go on to move back.
    if (is_ezt_without_induction(*this) && ReverserPos == 1 && MainCtrlPos == 0 && SelectOverloadRelayCurrent(false)) {
        return true;
    }
    if (MCPN <= 0 || ReverserPos < 0 || (ActiveCab == 0 && (InactiveCabFlag & reverser_needs_cab) != 0)) {
        return false;
    }
    if (EngineType == engine_type::wheels_driven) {
        --ActiveCab;
    }
    --ReverserPos;
    TravelDirection = ReverserPos * ActiveCab;
    send_direction(*this);
    return true;
}

// ---------------------------------------------------------------- line breaker and relays

void TVehiclePhysics::SwitchMain(bool state) {
    // A request for the present state does nothing, so IdleTime is not restarted and the closing
    // delay is not extended.
    if (state == LineBreakerClosed || MCPN == 0) {
        return;
    }
    if (state) {
        if (!line_breaker_may_close(*this)) {
            return;
        }
        // For the diesels LineBreakerClosed stays false here; only the pending mark is set, and a
        // later stage closes it.
        if (EngineType == engine_type::diesel_engine || EngineType == engine_type::diesel_electric) {
            // The engine start itself is run by the systems step.
            MainSwitchStartPending = true;
            return;
        }
        LineBreakerClosed = true;
        IdleTime = 0.0;
        return;
    }
    // Opening has no interlocks. A pump goes on running only if its own switch is on.
    FuelPump.Active = FuelPump.Active && FuelPump.SwitchOn;
    WaterPump.Active = WaterPump.Active && WaterPump.SwitchOn;
    LineBreakerClosed = false;
    IdleTime = 0.0;
}

void TVehiclePhysics::TripMotorOverloadRelay() {
    // A relay already tripped returns early, so the sound is not flagged again at every overload
    // check.
    if (MotorOverloadTripped) {
        return;
    }
    MotorOverloadTripped = true;
    // ResetRelays clears MotorOverloadTripped but leaves this indication set.
    MotorOverloadIndication = true;
    change_flags(SoundFlags, relay_click_sound);
}

bool TVehiclePhysics::ResetRelays(int mask, int range) {
    bool const powered = low_voltage_powered(*this);
    bool result = false;
    // The ground relay is reset by hand only for the manual and mixed kinds.
    if ((mask & reset_bit::ground_relay) != 0 && has_traction_relays(*this)
        && (GroundRelayStart == start_mode::manual || GroundRelayStart == start_mode::mixed) && controls_at_rest(*this)) {
        // The result is taken before the state changes; in the opposite order a successful reset
        // would go unnoticed. Without low voltage the relay keeps its state and the result stays
        // false.
        result = result || (!GroundRelayClosed && powered);
        GroundRelayClosed = GroundRelayClosed || powered;
    }
    if ((mask & reset_bit::motor_overload) != 0 && has_traction_relays(*this) && controls_at_rest(*this)) {
        result = result || (MotorOverloadTripped && powered);
        MotorOverloadTripped = MotorOverloadTripped && !powered;
    }
    // The converter relay asks for the converter to be switched off first but does not need the
    // controls at rest.
    if ((mask & reset_bit::converter_overload) != 0 && ConverterOverloadRelayStart == start_mode::manual && !ConverterAllow) {
        result = result || (ConverterOverloadTripped && powered);
        ConverterOverloadTripped = ConverterOverloadTripped && !powered;
    }
    if (result) {
        change_flags(SoundFlags, relay_click_sound);
    }
    // Sent even if nothing was reset here, so a cab on a vehicle without traction relays can still
    // reset those of its neighbours. The return value speaks for this vehicle only.
    SendByRange("RelayReset", mask, ActiveCab, range);
    return result;
}

bool TVehiclePhysics::ResetMotorOverloadRelay(int range) {
    return ResetRelays(reset_bit::ground_relay | reset_bit::motor_overload, range);
}

bool TVehiclePhysics::ResetUniversalRelay(int button, int range) {
    // Without low voltage the button sends nothing, unlike ResetMotorOverloadRelay, which passes
    // its command on regardless.
    if (button < 0 || button > 2 || !low_voltage_powered(*this)) {
        return false;
    }
    int const masks[] = {RelayResetButton1, RelayResetButton2, RelayResetButton3};
    // An empty mask means that the button has no relay assigned.
    if (masks[button] == 0) {
        return false;
    }
    return ResetRelays(masks[button], range);
}

// ---------------------------------------------------------------- predicates

bool TVehiclePhysics::CanChangeDirection() const {
    // Uses the same limit as ReverserForward and ReverserBackward, so it answers false exactly
    // where they refuse at once.
    return MainCtrlPos <= DirChangeMaxPos;
}

bool TVehiclePhysics::MainCtrlAtMaximum() const {
    return MainCtrlPos == MCPN;
}

bool TVehiclePhysics::ResistorPosNoPower() const {
    // Judged by NotchPos and not by the controller handle, which matters while the two differ;
    // line_breaker_may_close asks for it on camshaft vehicles.
    return no_power_position(*this, NotchPos, true);
}

bool TVehiclePhysics::ScndCtrlAtMaximum() const {
    // With SpeedCtrl the handle counts as being at its maximum and at zero at the same time, so
    // this and ScndCtrlAtZero can both be true.
    return ScndCtrlPos == SCPN || SpeedCtrl;
}

bool TVehiclePhysics::ScndCtrlAtZero() const {
    return ScndCtrlPos == 0 || SpeedCtrl;
}

bool TVehiclePhysics::OverloadRelayHighSelected() const {
    // False for a vehicle whose two settings do not differ upwards, since there is nothing to
    // select.
    return ImaxLo < ImaxHi && ImaxLo < OverloadCurrent;
}

int TVehiclePhysics::ScndCtrlDisplayPosition() const {
    if (Type == train_type::et42 && DynamicBrakeActive && ScndCtrlPos == 0) {
        // Stands for the et42 braking notch. Only the display shows -1; ScndCtrlPos itself remains
        // 0.
        return -1;
    }
    return ScndCtrlPos;
}

bool TVehiclePhysics::MotorOverloadTrippedInUnit() const {
    // An unpowered driving trailer shows the state of its motor car this way.
    return in_unit(*this, [](TVehiclePhysics const &v) { return v.MotorOverloadTripped; });
}

bool TVehiclePhysics::LineContactorsClosedInUnit() const {
    return in_unit(*this, [](TVehiclePhysics const &v) { return v.LineContactorsClosed; });
}
