// The conventions every cab command handler shares: action filter, switch and toggle patterns, fallback sounds, checks.
#pragma once

#include <string_view>

#include "cab/driver_cab.h"
#include "core/command_types.h"

namespace cab_handlers {

// Switch operations from the cab reach every vehicle joined by control couplings.
inline constexpr int cab_range = 2;

// Rest positions of spring-return controls after a release.
inline constexpr float switch_rest = 0.5f; // a two-way switch
inline constexpr float button_rest = 0.f;  // a single-purpose on or off button

inline bool pressed(command_packet const &packet) { return packet.action == command_action::press; }
inline bool released(command_packet const &packet) { return packet.action == command_action::release; }
inline bool repeated(command_packet const &packet) { return packet.action == command_action::repeat; }
// Rate-based and held controls act on press and on repeat alike.
inline bool pressed_or_repeated(command_packet const &packet) { return pressed(packet) || repeated(packet); }

// The internal-data sound a control falls back on when it has none of its own for a change.
enum class fallback_sound {
    controller,           // "ctrl:": master and joint controller, and any control not named below
    secondary_controller, // "ctrlscnd:": "scndctrl:" and the cruise-control switches
    reverser,             // "reverserkey:": the three direction buttons
    switch_,              // "switch:": two-position switches and buttons
    pneumatic,            // "pneumaticswitch:": EP brake and the brake handle
};
// Null when the cab's internal data lacks that sound, so nothing plays.
sound_source *fallback(TDriverCab &cab, fallback_sound kind);

// A control exists when its gauge has a sub-model.
bool exists(TCabGauge const &gauge);
// Moves an existing control with its own sound, else the fallback; a missing control stays.
void move(TDriverCab &cab, TCabGauge &gauge, float value, fallback_sound kind = fallback_sound::switch_);
// Moves an existing control without any fallback sound.
void move_quietly(TCabGauge &gauge, float value);
// After a release: a spring-return control (interaction type 2) goes back to its rest.
void return_spring(TCabGauge &gauge, float rest = switch_rest);

// Two-position switch: press shows on (1) or off (0) with sound and then operates the vehicle with
// that state; release lets a spring-return switch come back.
template <typename Operate>
void two_position_switch(TDriverCab &cab, command_packet const &packet, TCabGauge &gauge, bool on,
                         Operate &&operate, float rest = switch_rest)
{
    if (pressed(packet)) {
        move(cab, gauge, on ? 1.f : 0.f);
        operate(on);
    } else if (released(packet)) {
        return_spring(gauge, rest);
    }
}

// Runs another command's handler with the same packet; one without a handler does nothing.
void run_handler(command_id id, TDriverCab &cab, command_packet const &packet);
// The cab's master lever also works the independent brake ("jointctrl:").
inline bool joint_controller(TDriverCab const &cab) { return exists(cab.jointctrl); }

// Toggle: repeats are ignored; press and release go to disable while the thing is on, else to enable.
void toggle(TDriverCab &cab, command_packet const &packet, bool is_on, TDriverCab::command_handler enable,
            TDriverCab::command_handler disable);

// Essential controls: true when the control exists; otherwise a press logs the message (log type 1).
bool require_control(TCabGauge const &gauge, command_packet const &packet, std::string_view message);
// The same by keyword, for controls whose presence is the definition's (`TDriverCab::HasControl`).
bool require_control(TDriverCab const &cab, std::string_view keyword, command_packet const &packet,
                     std::string_view message);

// Packet numbers come from peers and devices, so none is trusted.
// Parameter 1 of a set command is usable only when finite.
bool finite_parameter(command_packet const &packet);
// The integer part toward zero, saturated to int (NaN 0).
int integer_part(double value);
// The packet's time delta for rate-based amounts; 0 when negative or not finite.
double rate_delta(command_packet const &packet);
// A family member's index from the packet's id; -1 when outside [first, first + count).
int family_index(command_packet const &packet, command_id first, int count);

// Fixed texts of the essential controls that are missing.
namespace missing {
inline constexpr std::string_view braking_indicator = "Braking Indicator switch is missing, or wasn't defined";
inline constexpr std::string_view current_indicator_source
    = "Current Indicator Source switch is missing, or wasn't defined";
inline constexpr std::string_view horn = "Horn button is missing, or wasn't defined";
inline constexpr std::string_view whistle = "Whistle button is missing, or wasn't defined";
inline constexpr std::string_view open_all_doors = "Open All Doors switch is missing, or wasn't defined";
inline constexpr std::string_view close_all_doors = "Close All Doors switch is missing, or wasn't defined";
inline constexpr std::string_view departure_signal = "Departure Signal button is missing, or wasn't defined";
inline constexpr std::string_view door_lock = "Door Lock switch is missing, or wasn't defined";
inline constexpr std::string_view lower_all_pantographs
    = "Lower All Pantographs switch is missing, or wasn't defined";
inline constexpr std::string_view train_heating = "Train Heating switch is missing, or wasn't defined";
inline constexpr std::string_view dim_headlights = "Dim Headlights switch is missing, or wasn't defined";
inline constexpr std::string_view motor_connectors
    = "Open Motor Power Connectors button is missing, or wasn't defined";
inline constexpr std::string_view interior_light = "Interior Light switch is missing, or wasn't defined";
inline constexpr std::string_view dim_interior_light = "Dim Interior Light switch is missing, or wasn't defined";
inline constexpr std::string_view instrument_light = "Instrument Light switch is missing, or wasn't defined";
inline constexpr std::string_view dashboard_light = "Dashboard Light switch is missing, or wasn't defined";
inline constexpr std::string_view timetable_light = "Timetable Light switch is missing, or wasn't defined";
inline constexpr std::string_view wheelspin_brake = "Wheelspin Brake button is missing, or wasn't defined";
inline constexpr std::string_view sandbox = "Sandbox activation button is missing, or wasn't defined";
inline constexpr std::string_view converter_overload_relay
    = "Converter Overload Relay Reset button is missing, or wasn't defined";
inline constexpr std::string_view motor_overload_relay
    = "Motor Overload Relay Reset button is missing, or wasn't defined";
} // namespace missing

} // namespace cab_handlers
