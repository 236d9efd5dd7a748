// Decoders of the vehicle physics file's named values, and the axle-arrangement count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Tables matched exactly (case-sensitive) unless the comment says the text is lower-cased first.

// "train" 1, "road" 2, "unimog" 3, "ship" 4, "airplane," 8 (with its comma); any other text is
// reported as unknown on both logs and gives 0.
int decode_category(std::string_view text);
// Lower-cased: "ezt" 1, "et41" 2, "et42" 4, "pseudodiesel" 8, "et22" 16, "sn61" 32, "ep05" 64,
// "et40" 128, "181" and "182" 256, "dmu" 512; others 0.
int decode_train_type(std::string_view text);
int decode_engine_type(std::string_view text);
int decode_coupler_type(std::string_view text);
// Valve type number; the exact names first, then any text holding "ESt" is 19, the rest 29.
int decode_brake_valve(std::string_view text);
// The valve family of a valve type number: 1-4 give 1, 15 gives 6, 17 and 20 give 7, 19 and
// 21-24 give 5, 26 and 27 give 9; others 0.
int decode_brake_subsystem(int valve);
int decode_brake_handle(std::string_view text);
int decode_local_brake_handle(std::string_view text);
int decode_brake_system(std::string_view text);
int decode_local_brake(std::string_view text);
int decode_dynamic_brake(std::string_view text);
int decode_brake_op_modes(std::string_view text);
// The allowed acting speeds as bits.
int decode_brake_delays(std::string_view text);
// The single acting speed a vehicle starts in: "G" 1, "P" 2, "R" 4; any other text 0.
int decode_brake_delay_mode(std::string_view text);
// Lower-cased; "manual" 1 and "automatic" 2 only for a vehicle with handle positions, "yes" 128.
// Nothing for any other text: the field keeps its value.
std::optional<int> decode_anti_slip(std::string_view text, bool has_handle_positions);
// "P10-Bgu" 1, "P10-Bg" 2, "Disk1" 9, "Disk1+Mg" 137, ...; others 0.
int decode_brake_material(std::string_view text);
// Start modes "Disabled" 0 .. "Direction" 6; an unknown text gives the key's own default.
int decode_start_mode(std::string_view text, int fallback = 1);
// What feeds the compressor: "Main" 0, "Converter" 2, "Engine" 3, "Coupler1" 4, "Coupler2" 5;
// others 1.
int decode_compressor_power(std::string_view text);
// Who works the doors: "Passenger" 0, "DriverCtrl" 1, "AutomaticCtrl" 2, "Conductor" 3,
// "Mixed" 4; others 0.
int decode_door_control(std::string_view text);
int decode_power_source_kind(std::string_view text);
int decode_power_transfer(std::string_view text);
// Lower-cased: "optional" 2, "yes" 1, others 0.
int decode_auto_relay(std::string_view text);
// Lower-cased: "automatic" 2, "yes" 1, others 0.
int decode_resistor_vent(std::string_view text);
// Lower-cased: "yes" 1, others 0.
int decode_field_shunt_circuit(std::string_view text);
// "Shift" 1, "Rotate" 2, "Fold" 3, "Plug" 4; others 2.
int decode_door_open_method(std::string_view text);
// "Roll" (roller bearings) 1, others 0.
int decode_bearing_type(std::string_view text);
// A negative file value N means the bits -N within a multiple unit: -N with bit 0x80 set.
int decode_allowed_flag(int value);

struct axle_counts {
    int powered = 0;
    int total = 0;
};
// Upper-case letters count as powered axles (A 1, B 2, ...), the digits 1-9 as unpowered ones;
// every other character ("o", "'", "0") counts nothing.
axle_counts count_axles(std::string_view arrangement);
