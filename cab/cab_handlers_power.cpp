// The power supply command handlers: battery, cab activation, line breaker, converter, compressor and relays.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "cab/cab_handler_families.h"
#include "cab/cab_handler_patterns.h"
#include "cab/cab_handlers_power.h"
#include "core/command_ids.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

using namespace cab_handlers;
using namespace cab_power;

constexpr int converter_overload_bit = 8;  // of the relay-reset mask
constexpr int inactive_cab_tail_lamps = 8; // InactiveCabFlag: an inactive cab still shows its lamps

// Returns a borrowed pointer; the vehicle keeps the driver. It is null both without an occupied
// vehicle and with an empty Driver, so converter_is_on and compressor_toggle test it and fall back
// to the vehicle's own state.
TAutoDriver const *driver_of(TDriverCab const &cab) {
    return cab.occupied_vehicle != nullptr ? cab.occupied_vehicle->Driver.get() : nullptr;
}

void refresh_consist_lights(TDriverCab &cab) {
    if (cab.occupied_vehicle != nullptr) {
        cab.occupied_vehicle->UpdateConsistLights();
    }
}

// ---------------------------------------------------------------- battery

void battery_switch(TDriverCab &cab, command_packet const &packet, bool on) {
    // A press does the work and a release returns the controls; a repeated packet matches neither
    // branch, so holding the key does not switch the battery again.
    if (pressed(packet)) {
        move(cab, cab.battery_sw, shown(on));
        // Two kinds of control are served: battery_sw takes the position of the new state, while
        // the separate buttons each go to 1 for their own direction.
        move(cab, on ? cab.batteryon_sw : cab.batteryoff_sw, 1.f);
        auto &mover = occupied(cab);
        mover.SetBattery(on, cab_range);
        // The lights are refreshed when the battery goes on, and then just for a vehicle with a
        // non-empty lights list. Switching off leaves them to other code.
        if (on && mover.LightsListSize > 0) {
            refresh_consist_lights(cab);
        }
    } else if (released(packet)) {
        return_spring(cab.battery_sw);
        // a toggle's release may reach the other half of the pair: neither button stays pressed
        move_quietly(cab.batteryon_sw, button_rest);
        move_quietly(cab.batteryoff_sw, button_rest);
    }
}

void battery_enable(TDriverCab &cab, command_packet const &packet) {
    battery_switch(cab, packet, true);
}

void battery_disable(TDriverCab &cab, command_packet const &packet) {
    battery_switch(cab, packet, false);
}

void battery_toggle(TDriverCab &cab, command_packet const &packet) {
    // Battery is read anew for each packet. The press changes it, so the release is judged by the
    // new state and can take the opposite handler from the press.
    toggle(cab, packet, occupied(cab).Battery, battery_enable, battery_disable);
}

// ---------------------------------------------------------------- cab activation

bool cab_activated(TVehiclePhysics const &mover) {
    // Activation counts for this cab only: with the other cab active this gives false even though
    // CabActivated is set, and the toggle then works from "not activated".
    return mover.CabActivated && mover.OccupiedCab == mover.ActiveCab;
}

void cab_activation_switch(TDriverCab &cab, command_packet const &packet, bool on) {
    if (pressed(packet)) {
        move(cab, cab.cabactivation_sw, shown(on));
        auto &mover = occupied(cab);
        if (on) {
            mover.ActivateCab(false);
        } else {
            mover.DeactivateCab(false);
        }
        // Activation refreshes the lights in any case. Deactivation does so if bit 8 is set in the
        // flag: a value of 12 (8 + 4) refreshes, a value of 4 does not.
        if (on || (mover.InactiveCabFlag & inactive_cab_tail_lamps) != 0) {
            refresh_consist_lights(cab);
        }
    } else if (released(packet)) {
        return_spring(cab.cabactivation_sw);
    }
}

void cab_activation_enable(TDriverCab &cab, command_packet const &packet) {
    cab_activation_switch(cab, packet, true);
}

void cab_activation_disable(TDriverCab &cab, command_packet const &packet) {
    cab_activation_switch(cab, packet, false);
}

void cab_activation_toggle(TDriverCab &cab, command_packet const &packet) {
    toggle(cab, packet, cab_activated(occupied(cab)), cab_activation_enable, cab_activation_disable);
}

// ---------------------------------------------------------------- line breaker

void line_breaker_close(TDriverCab &cab, command_packet const &packet) {
    // The first fitted control is moved, in the order button, switch, hidden gauge. The press
    // never calls SetMainSwitch itself; within this handler the breaker can close only in the
    // release branch.
    if (pressed(packet)) {
        if (exists(cab.main_on_bt)) {
            move(cab, cab.main_on_bt, 1.f);
        } else if (exists(cab.main_sw)) {
            move(cab, cab.main_sw, 1.f);
        } else {
            // With neither control fitted, this gauge carries the "held" state, so the press still
            // leaves a trace until the release sets it back to 0.
            cab.line_breaker_hidden.PutValue(1.f);
        }
    } else if (released(packet)) {
        auto &mover = controlling(cab);
        // held long enough: a series-motor vehicle closes when the button is let go
        if (cab.line_breaker_state == 2 && mover.EngineType == engine_type::electric_series_motor) {
            // State 2 does not outlive the release here: an accepted command gives 1 and a refused
            // one gives 0, so the toggle can choose a direction again. Other engine types keep the
            // state they had.
            cab.line_breaker_state = mover.SetMainSwitch(true, cab_range) ? 1 : 0;
        }
        // Clearing the timer keeps the time of this hold from counting toward the next press.
        cab.held_switch_timer = 0.f;
        // All three controls are returned without asking which one the press moved.
        move_quietly(cab.main_on_bt, button_rest);
        return_spring(cab.main_sw);
        cab.line_breaker_hidden.PutValue(0.f);
    }
}

// Unlike closing, opening acts at once on the press; the release merely returns the controls. The
// order of the tests decides which control moves when several are fitted.
void line_breaker_open(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        if (exists(cab.main_off_bt)) {
            move(cab, cab.main_off_bt, 1.f);
        } else if (exists(cab.main_sw)) {
            move(cab, cab.main_sw, 0.f);
        } else if (exists(cab.main_on_bt)) {
            // a single button: pressing it again only shows the press
            move(cab, cab.main_on_bt, 1.f);
            // Leaving here skips the timer reset and SetMainSwitch, so a cab with main_on_bt alone
            // keeps its breaker state on this command.
            return;
        }
        // A cab with none of the three controls also arrives here, so the breaker can be opened
        // even though no gauge moves.
        cab.held_switch_timer = 0.f;
        auto &mover = controlling(cab);
        // A start still pending can be cancelled as well as a closed breaker opened. If neither
        // holds, SetMainSwitch is not called; if it refuses, line_breaker_state keeps its value.
        if ((mover.LineBreakerClosed || mover.MainSwitchStartPending) && mover.SetMainSwitch(false, cab_range)) {
            cab.line_breaker_state = 0;
        }
    } else if (released(packet)) {
        move_quietly(cab.main_off_bt, button_rest);
        move_quietly(cab.main_on_bt, button_rest);
        // A switch of type 1 is left at 0, the open position the press gave it; other types go to
        // their common rest position.
        move_quietly(cab.main_sw, cab.main_sw.Type() == 1 ? 0.f : switch_rest);
    }
}

void line_breaker_toggle(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        // State 0 closes and state 1 opens. In state 2 a press does nothing, because the closing
        // is still waiting for its release.
        if (cab.line_breaker_state == 0) {
            line_breaker_close(cab, packet);
        } else if (cab.line_breaker_state == 1) {
            line_breaker_open(cab, packet);
        }
    } else if (released(packet)) {
        // The state at the moment of release picks the handler. Held until the state is 2, the
        // release goes to line_breaker_close, which can complete the closing; let go with the
        // state still 0, it goes to line_breaker_open, which just returns the controls. A type 1
        // switch without main_on_bt skips both and keeps its position.
        if (exists(cab.main_on_bt) || cab.main_sw.Type() != 1) {
            if (cab.line_breaker_state != 0) {
                line_breaker_close(cab, packet);
            } else {
                line_breaker_open(cab, packet);
            }
        }
        // This stands outside the condition because the release in line_breaker_open does not
        // reset the hidden gauge, and a type 1 switch reaches neither handler.
        cab.line_breaker_hidden.PutValue(0.f);
    }
}

// ---------------------------------------------------------------- converter

bool impulse_converter_switch(TDriverCab &cab) {
    // The kind of switch is read from the occupied vehicle, while the converter commands go to the
    // controlling one; the two may differ. The match is exact, so any other text means a lasting
    // switch.
    return occupied(cab).Converter == "impulse";
}

// The toggle's decision: an impulse switch shows nothing, so the driver's or the vehicle's state
// decides; a lasting switch decides by its position, and by the vehicle's state where it is missing.
bool converter_is_on(TDriverCab &cab) {
    if (impulse_converter_switch(cab) || !exists(cab.converter_sw)) {
        auto const *driver = driver_of(cab);
        // The driver's answer has priority; ConverterAllow is used when nobody drives.
        return driver != nullptr ? driver->ConverterOn() : controlling(cab).ConverterAllow;
    }
    // The desired value is the position the gauge is heading for, so a switch still in motion
    // toward 1 already counts as on.
    return cab.converter_sw.GetDesiredValue() >= 0.5f;
}

void converter_release(TDriverCab &cab) {
    if (impulse_converter_switch(cab)) {
        move_quietly(cab.converter_sw, button_rest);
    } else {
        return_spring(cab.converter_sw);
    }
    move_quietly(cab.converteroff_sw, button_rest);
}

void converter_switch(TDriverCab &cab, command_packet const &packet, bool on) {
    if (pressed(packet)) {
        move(cab, cab.converter_sw, shown(on));
        // The separate off button moves for the off command alone; the on command is shown by
        // converter_sw.
        if (!on) {
            move(cab, cab.converteroff_sw, 1.f);
        }
        auto &mover = controlling(cab);
        // an impulse switch only starts a converter that the power circuit then holds
        if (on && impulse_converter_switch(cab) && !mover.PowerCircuitOn) {
            // The switch has already moved, so the press is visible although SetConverter is not
            // called. Example: an impulse switch pressed on with PowerCircuitOn false ends here.
            // Switching off is not held back by this test.
            return;
        }
        mover.SetConverter(on, cab_range);
    } else if (released(packet)) {
        converter_release(cab);
    }
}

void converter_enable(TDriverCab &cab, command_packet const &packet) {
    converter_switch(cab, packet, true);
}

void converter_disable(TDriverCab &cab, command_packet const &packet) {
    converter_switch(cab, packet, false);
}

void converter_toggle(TDriverCab &cab, command_packet const &packet) {
    // The release is handled before the state is looked at. The press may have changed what
    // converter_is_on returns, and the release is the same for both directions anyway.
    if (released(packet)) {
        converter_release(cab);
    } else if (pressed(packet)) {
        (converter_is_on(cab) ? converter_disable : converter_enable)(cab, packet);
    }
}

void converter_toggle_local(TDriverCab &cab, command_packet const &packet) {
    auto &mover = controlling(cab);
    // The local switch works on the press alone and needs both a fitted control and a start mode
    // other than automatic. Otherwise neither the flag nor the gauge changes.
    if (!pressed(packet) || mover.ConverterStart == start_mode::automatic || !exists(cab.converterlocal_sw)) {
        return;
    }
    mover.ConverterLocalAllowed = !mover.ConverterLocalAllowed;
    move(cab, cab.converterlocal_sw, shown(mover.ConverterLocalAllowed));
}

void converter_overload_relay_reset(TDriverCab &cab, command_packet const &packet) {
    // This gate covers press and release alike: when it fails, neither the relay nor the button is
    // touched.
    if (!require_control(cab.converterfuse_bt, packet, missing::converter_overload_relay)) {
        return;
    }
    if (pressed(packet)) {
        move(cab, cab.converterfuse_bt, 1.f);
        // ResetRelays takes a mask, so passing the single bit 8 limits the request to this one
        // relay.
        controlling(cab).ResetRelays(converter_overload_bit, cab_range);
    } else if (released(packet)) {
        move_quietly(cab.converterfuse_bt, button_rest);
    }
}

// ---------------------------------------------------------------- compressor

void compressor_switch(TDriverCab &cab, command_packet const &packet, bool on) {
    auto &mover = controlling(cab);
    // a compressor that starts by itself cannot be switched off from the cab
    if (!on && mover.CompressorStart > start_mode::manual) {
        // The comparison above depends on the order of start_mode: values after manual count as
        // starting by themselves. Switching on is let through in every mode.
        return;
    }
    if (pressed(packet)) {
        move(cab, cab.compressor_sw, shown(on));
        mover.SetCompressor(on, cab_range);
    } else if (released(packet)) {
        return_spring(cab.compressor_sw);
    }
}

void compressor_enable(TDriverCab &cab, command_packet const &packet) {
    compressor_switch(cab, packet, true);
}

void compressor_disable(TDriverCab &cab, command_packet const &packet) {
    compressor_switch(cab, packet, false);
}

void compressor_toggle(TDriverCab &cab, command_packet const &packet) {
    auto const *driver = driver_of(cab);
    // As with the converter, the driver's view comes first and the vehicle's CompressorAllow
    // replaces it when there is no driver.
    bool const on = driver != nullptr ? driver->CompressorOn() : controlling(cab).CompressorAllow;
    toggle(cab, packet, on, compressor_enable, compressor_disable);
}

void compressor_toggle_local(TDriverCab &cab, command_packet const &packet) {
    auto &mover = controlling(cab);
    // Here the order of start_mode matters too: automatic and everything after it lock the local
    // switch.
    if (!pressed(packet) || mover.CompressorStart >= start_mode::automatic || !exists(cab.compressorlocal_sw)) {
        return;
    }
    mover.CompressorLocalAllowed = !mover.CompressorLocalAllowed;
    move(cab, cab.compressorlocal_sw, shown(mover.CompressorLocalAllowed));
}

// Presets count from 1; 0 stands for no move.
void select_compressor_preset(TDriverCab &cab, int preset) {
    auto &mover = occupied(cab);
    if (preset < 1) {
        return;
    }
    mover.SetCompressorPreset(preset, cab_range);
    // The gauge is set from the position read back after the call, not from the requested preset,
    // so it shows what the vehicle holds. Presets start at 1 and the gauge at 0: position 3 shows
    // as 2.
    move(cab, cab.compressorlist_sw, static_cast<float>(mover.CompressorListPos - 1));
}

void compressor_preset_next(TDriverCab &cab, command_packet const &packet) {
    auto const &mover = occupied(cab);
    // The empty list must be turned away first: with size 0 and wrapping on, the expression below
    // would yield preset 1, which does not exist.
    if (!pressed(packet) || mover.CompressorListSize <= 0) {
        return;
    }
    int const position = mover.CompressorListPos;
    // With 4 presets, position 2 gives 3. Position 4 gives 1 when the list wraps and 0 when it
    // does not, and select_compressor_preset drops the 0.
    int const next = position < mover.CompressorListSize ? position + 1 : (mover.CompressorListWrap ? 1 : 0);
    select_compressor_preset(cab, next);
}

void compressor_preset_previous(TDriverCab &cab, command_packet const &packet) {
    auto const &mover = occupied(cab);
    if (!pressed(packet) || mover.CompressorListSize <= 0) {
        return;
    }
    int const position = mover.CompressorListPos;
    // With 4 presets, position 3 gives 2. Position 1 gives 4 when the list wraps, otherwise 0,
    // meaning no move.
    int const previous = position > 1 ? position - 1 : (mover.CompressorListWrap ? mover.CompressorListSize : 0);
    select_compressor_preset(cab, previous);
}

void compressor_preset_default(TDriverCab &cab, command_packet const &packet) {
    auto const &mover = occupied(cab);
    if (!pressed(packet) || mover.CompressorListSize <= 0) {
        return;
    }
    // std::clamp needs its lower bound not above the upper one, which the size test guarantees.
    // With 4 presets a default of 0 becomes 1 and a default of 7 becomes 4.
    select_compressor_preset(cab, std::clamp(mover.CompressorListDefault, 1, mover.CompressorListSize));
}

// ---------------------------------------------------------------- relays

void set_overload_threshold(TDriverCab &cab, bool high) {
    auto &mover = controlling(cab);
    mover.SetOverloadRelayThreshold(high);
    // The switch is drawn from MaxCurrentSwitchOn after the call instead of from the argument, so
    // a request that does not change that flag leaves the switch where it was.
    move(cab, cab.maxcurrent_sw, shown(mover.MaxCurrentSwitchOn));
}

void overload_threshold_high(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_overload_threshold(cab, true);
    }
}

void overload_threshold_low(TDriverCab &cab, command_packet const &packet) {
    if (pressed(packet)) {
        set_overload_threshold(cab, false);
    }
}

void overload_threshold_toggle(TDriverCab &cab, command_packet const &packet) {
    if (!pressed(packet)) {
        return;
    }
    auto const &mover = controlling(cab);
    // on a vehicle with shunt mode the same switch selects that mode
    bool const present = mover.ShuntModeAllowed ? mover.ShuntModeOn : mover.MaxCurrentSwitchOn;
    // The negated state is the request: with shunt mode allowed and on, the call asks for low,
    // whatever MaxCurrentSwitchOn says.
    set_overload_threshold(cab, !present);
}

void motor_overload_relay_reset(TDriverCab &cab, command_packet const &packet) {
    if (!require_control(cab.fuse_bt, packet, missing::motor_overload_relay)) {
        return;
    }
    if (pressed(packet)) {
        move(cab, cab.fuse_bt, 1.f);
        controlling(cab).ResetMotorOverloadRelay(cab_range);
    } else if (released(packet)) {
        move_quietly(cab.fuse_bt, button_rest);
    }
}

void universal_relay_reset(TDriverCab &cab, command_packet const &packet) {
    // One handler serves the three reset commands. The index, bounded by the number of buttons,
    // tells them apart; a negative one means there is no button for this packet.
    int const index = family_index(packet, commands::universalrelayreset1, static_cast<int>(cab.relayreset.size()));
    if (index < 0) {
        return;
    }
    // The cast must follow the negative test, since -1 as std::size_t would become a huge index.
    auto &button = cab.relayreset[static_cast<std::size_t>(index)];
    if (pressed(packet)) {
        move(cab, button, 1.f);
        // The same zero-based index selects the button and the relay, so both must keep the same
        // order.
        controlling(cab).ResetUniversalRelay(index, cab_range);
    } else if (released(packet)) {
        move_quietly(button, button_rest);
    }
}

constexpr cab_handler_entry entries[] = {
    {commands::batterytoggle, battery_toggle},
    {commands::batteryenable, battery_enable},
    {commands::batterydisable, battery_disable},
    {commands::cabactivationtoggle, cab_activation_toggle},
    {commands::cabactivationenable, cab_activation_enable},
    {commands::cabactivationdisable, cab_activation_disable},
    {commands::linebreakertoggle, line_breaker_toggle},
    {commands::linebreakeropen, line_breaker_open},
    {commands::linebreakerclose, line_breaker_close},
    {commands::convertertoggle, converter_toggle},
    {commands::converterenable, converter_enable},
    {commands::converterdisable, converter_disable},
    {commands::convertertogglelocal, converter_toggle_local},
    {commands::converteroverloadrelayreset, converter_overload_relay_reset},
    {commands::compressortoggle, compressor_toggle},
    {commands::compressorenable, compressor_enable},
    {commands::compressordisable, compressor_disable},
    {commands::compressortogglelocal, compressor_toggle_local},
    {commands::compressorpresetactivatenext, compressor_preset_next},
    {commands::compressorpresetactivateprevious, compressor_preset_previous},
    {commands::compressorpresetactivatedefault, compressor_preset_default},
    {commands::motoroverloadrelaythresholdtoggle, overload_threshold_toggle},
    {commands::motoroverloadrelaythresholdsetlow, overload_threshold_low},
    {commands::motoroverloadrelaythresholdsethigh, overload_threshold_high},
    {commands::motoroverloadrelayreset, motor_overload_relay_reset},
    {commands::universalrelayreset1, universal_relay_reset},
    {commands::universalrelayreset2, universal_relay_reset},
    {commands::universalrelayreset3, universal_relay_reset},
};

} // namespace

// The joined table is built on the first call and kept for the life of the program, so a result
// that merely refers to the entries stays valid after the return. Later calls do no building.
cab_handler_family power_handlers() {
    static std::vector<cab_handler_entry> const family = [] {
        // The entries of this family come first and the auxiliary ones follow, in their own order.
        std::vector<cab_handler_entry> joined(std::begin(entries), std::end(entries));
        auto const auxiliary = auxiliary_handlers();
        joined.insert(joined.end(), auxiliary.begin(), auxiliary.end());
        return joined;
    }();
    return family;
}
