// A comparable record of what cab commands change: the cab's controls, lamps and flags and a mover's switches.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cab/driver_cab.h"
#include "physics/vehicle_physics.h"

namespace cab_test {

// Named values, so a failed comparison names what moved.
using state_snapshot = std::vector<std::pair<std::string, double>>;

// Appends one entry for each control and lamp that cab/cab_members.def lists, then the plain
// fields of the cab. The four macros say how an entry of the list becomes a named number, and the
// include expands the list at that point, so a control added to the list enters the snapshot
// without a change here. The table arguments go unused, because a snapshot needs just the name and
// the value.
inline void add_cab_state(state_snapshot &out, TDriverCab const &cab) {
#define ZQ_CAB_GAUGE(member, keyword, table) out.emplace_back(keyword, cab.member.GetDesiredValue());
// The loop runs over the member's own size and leaves the count argument unused. The number in the
// name is the index plus first: with first = 1, element 0 is recorded as prefix, "1", suffix.
#define ZQ_CAB_GAUGE_ARRAY(member, count, first, prefix, suffix, table)                                    \
    for (std::size_t i = 0; i < cab.member.size(); ++i) {                                                   \
        out.emplace_back(std::string(prefix) + std::to_string(i + first) + suffix,                          \
                         cab.member[i].GetDesiredValue());                                                  \
    }
// A lamp becomes exactly 1.0 or 0.0, so on and off compare without rounding.
#define ZQ_CAB_LAMP(member, keyword) out.emplace_back(keyword, cab.member.GetValue() ? 1.0 : 0.0);
#define ZQ_CAB_LAMP_ARRAY(member, count, first, prefix, suffix)                                             \
    for (std::size_t i = 0; i < cab.member.size(); ++i) {                                                   \
        out.emplace_back(std::string(prefix) + std::to_string(i + first) + suffix,                          \
                         cab.member[i].GetValue() ? 1.0 : 0.0);                                             \
    }
#include "cab/cab_members.def"
    // From here on the names are written by hand with the prefix "cab."; a new plain field of the
    // cab has to be added here to be compared.
    out.emplace_back("cab.distance_counter", cab.distance_counter);
    out.emplace_back("cab.line_breaker_state", cab.line_breaker_state);
    out.emplace_back("cab.held_switch_timer", cab.held_switch_timer);
    // One entry per timer, so a mismatch tells which of the two differs.
    out.emplace_back("cab.door_timer0", cab.door_timers[0]);
    out.emplace_back("cab.door_timer1", cab.door_timers[1]);
    out.emplace_back("cab.master_controller_step_timer", cab.master_controller_step_timer);
    out.emplace_back("cab.master_controller_held", cab.master_controller_held);
    out.emplace_back("cab.coupling_disconnect_front", cab.coupling_disconnect_front);
    out.emplace_back("cab.coupling_disconnect_rear", cab.coupling_disconnect_rear);
    out.emplace_back("cab.next_current", cab.next_current);
    out.emplace_back("cab.instrument_light", cab.instrument_light);
    out.emplace_back("cab.dashboard_light", cab.dashboard_light);
    out.emplace_back("cab.timetable_light", cab.timetable_light);
    out.emplace_back("cab.active_cab", cab.active_cab);
}

// Appends the mover's values, each named with the given name and a dot. Different names keep
// several movers apart in one snapshot: "front" and "rear" would give "front.MainCtrlPos" and
// "rear.MainCtrlPos".
inline void add_mover_state(state_snapshot &out, std::string const &name, TVehiclePhysics const &mover) {
    // The double parameter converts flags and integer positions alike; a flag arrives as 0 or 1.
    auto const add = [&](char const *field, double value) { out.emplace_back(name + "." + field, value); };
    add("OccupiedCab", mover.OccupiedCab);
    add("ActiveCab", mover.ActiveCab);
    add("CabActivated", mover.CabActivated);
    add("ReverserPos", mover.ReverserPos);
    add("MainCtrlPos", mover.MainCtrlPos);
    add("ScndCtrlPos", mover.ScndCtrlPos);
    add("NotchingRelayOn", mover.NotchingRelayOn);
    add("LineBreakerClosed", mover.LineBreakerClosed);
    add("MainSwitchStartPending", mover.MainSwitchStartPending);
    add("RadioOn", mover.RadioOn);
    add("HornBits", mover.HornBits);
    add("BrakeHandlePos", mover.BrakeHandlePos);
    add("BrakeHandlePosReal", mover.BrakeHandlePosReal);
    add("IndependentBrakePos", mover.IndependentBrakePos);
    add("HandBrakePos", mover.HandBrakePos);
    add("BrakeDelayMode", mover.BrakeDelayMode);
    add("BrakeOpMode", mover.BrakeOpMode);
    add("EpBrakeControlOn", mover.EpBrakeControlOn);
    add("UniversalKey0", mover.UniversalKeys[0]);
    add("UniversalKey1", mover.UniversalKeys[1]);
    add("UniversalKey2", mover.UniversalKeys[2]);
    add("LightsPos", mover.LightsPos);
    add("CompressorListPos", mover.CompressorListPos);
    add("EndLights0", mover.EndLights[0]);
    add("EndLights1", mover.EndLights[1]);
    add("Battery", mover.Battery);
    add("ConverterAllow", mover.ConverterAllow);
    add("CompressorAllow", mover.CompressorAllow);
    add("ConverterLocalAllowed", mover.ConverterLocalAllowed);
    add("CompartmentLightsOn", mover.CompartmentLightsOn);
    add("CompartmentLightsOffOn", mover.CompartmentLightsOffOn);
    add("MaxCurrentSwitchOn", mover.MaxCurrentSwitchOn);
    add("ShuntModeOn", mover.ShuntModeOn);
    add("MotorOverloadTripped", mover.MotorOverloadTripped);
    add("ConverterOverloadTripped", mover.ConverterOverloadTripped);
    add("DepartureSignalOn", mover.DepartureSignalOn);
    add("AlarmChainPulled", mover.AlarmChainPulled);
    add("SandButtonOn", mover.SandButtonOn);
    add("PantsValveOpen", mover.PantsValveOpen);
    add("SpringBrakeActive", mover.SpringBrakeActive);
    add("DoorsLocked", mover.DoorsLocked);
    add("DoorStepOn", mover.DoorStepOn);
    add("Velocity", mover.Velocity);
    for (int side = 0; side < 2; ++side) {
        auto const &door = mover.Doors[static_cast<std::size_t>(side)];
        // Five flags share one number, each with its own power of two, so different combinations
        // of 0 and 1 give different sums. Permit with RemoteOpen gives 1 + 8 = 9; all five give
        // 31.
        out.emplace_back(name + ".door" + std::to_string(side),
                         door.Permit + 2 * door.LocalOpen + 4 * door.LocalClose + 8 * door.RemoteOpen
                             + 16 * door.RemoteClose);
        auto const &pantograph = mover.Pantographs[static_cast<std::size_t>(side)];
        // ValveBits comes last because it may be wider than one bit: times 4 it lies above the two
        // requests. LowerRequest with ValveBits 3 gives 2 + 12 = 14.
        out.emplace_back(name + ".pantograph" + std::to_string(side),
                         pantograph.RaiseRequest + 2 * pantograph.LowerRequest + 4 * pantograph.ValveBits);
    }
    add("SafetyIdleTime", mover.SafetySystem.IdleTime);
    add("SafetyAlarm", mover.SafetySystem.Alarm);
    add("SafetyButtonPressed", mover.SafetySystem.ButtonPressed);
}

// Holds copies of the values, so a snapshot taken before a command keeps the old state while the
// cab and the mover change. Comparing two with == needs the same names in the same order and
// exactly equal doubles, with no tolerance; the cab's entries come first, then those under
// "mover".
inline state_snapshot snapshot(TDriverCab const &cab, TVehiclePhysics const &mover) {
    state_snapshot out;
    add_cab_state(out, cab);
    add_mover_state(out, "mover", mover);
    return out;
}

} // namespace cab_test
