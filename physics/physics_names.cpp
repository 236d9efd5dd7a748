// Name tables of the vehicle physics file as pure decoders, and the axle-arrangement count.
#include "physics/physics_names.h"

#include <array>
#include <limits>
#include <utility>

#include "core/logs.h"
#include "core/utilities.h"

namespace {

using name_value = std::pair<std::string_view, int>;

// Turns the text values of a vehicle physics file into the numbers the simulation works with. Most
// decoders pass a fixed table and a fallback to find_value, which compares whole strings in table
// order and returns the fallback when nothing matches. Some lower-case the text first, and a few
// use direct comparisons instead of a table. No state is kept between calls; the one side effect
// is the error report for an unknown category.
template <std::size_t N>
int find_value(std::array<name_value, N> const &table, std::string_view text, int missing) {
    for (auto const &[name, value] : table) {
        if (name == text) {
            return value;
        }
    }
    return missing;
}

constexpr std::array<name_value, 5> categories{{
    {"train", 1}, {"road", 2}, {"unimog", 3}, {"ship", 4}, {"airplane,", 8},
}};

// The values are separate bits, so several types can be tested with one mask; "181" and "182"
// share one. Keys must stay in lower case, because the text is lowered before the search and a
// capital letter here could not match.
constexpr std::array<name_value, 11> train_types{{
    {"ezt", 1}, {"et41", 2}, {"et42", 4}, {"pseudodiesel", 8}, {"et22", 16}, {"sn61", 32},
    {"ep05", 64}, {"et40", 128}, {"181", 256}, {"182", 256}, {"dmu", 512},
}};

// "DumbDE" is a second name for 7, so the number alone does not tell which name the file used.
constexpr std::array<name_value, 9> engine_types{{
    {"Dumb", 1}, {"WheelsDriven", 2}, {"ElectricSeriesMotor", 3}, {"ElectricInductionMotor", 4},
    {"DieselEngine", 5}, {"SteamEngine", 6}, {"DieselElectric", 7}, {"DumbDE", 7}, {"Main", 8},
}};

constexpr std::array<name_value, 5> coupler_types{{
    {"Articulated", 1}, {"Bare", 2}, {"Chain", 3}, {"Screw", 4}, {"Automatic", 5},
}};

// The numbers run from 1 to 28 without gaps. 0 is left to mean not found and 29 to stand for an
// unrecognised valve, so a new entry must avoid both.
constexpr std::array<name_value, 28> brake_valves{{
    {"W", 1}, {"W_Lu_VI", 2}, {"W_Lu_L", 3}, {"W_Lu_XR", 4}, {"K", 5}, {"Kg", 6}, {"Kp", 7},
    {"Kss", 8}, {"Kkg", 9}, {"Kkp", 10}, {"Kks", 11}, {"Hikg1", 12}, {"Hikss", 13},
    {"Hikp1", 14}, {"KE", 15}, {"SW", 16}, {"EStED", 17}, {"NESt3", 18}, {"ESt3", 19},
    {"LSt", 20}, {"ESt4", 21}, {"ESt3AL2", 22}, {"EP1", 23}, {"EP2", 24}, {"M483", 25},
    {"CV1_L_TR", 26}, {"CV1", 27}, {"CV1_R", 28},
}};

constexpr std::array<name_value, 13> brake_handles{{
    {"Westinghouse", 1}, {"FV4a", 2}, {"M394", 3}, {"FVE408", 5}, {"FVel6", 6}, {"D2", 7},
    {"Knorr", 8}, {"test", 11}, {"St113", 12}, {"MHZ_EN57", 15}, {"MHZ_K5P", 16},
    {"MHZ_K8P", 17}, {"MHZ_6P", 18},
}};

// Names found in both handle tables have the same number, as "Knorr" is 8 in each, so a handle
// number means one thing whichever table it came from.
constexpr std::array<name_value, 3> local_brake_handles{{
    {"FD1", 9}, {"Knorr", 8}, {"Westinghouse", 1},
}};

constexpr std::array<name_value, 2> brake_systems{{{"Pneumatic", 1}, {"ElectroPneumatic", 2}}};

constexpr std::array<name_value, 3> local_brakes{{
    {"ManualBrake", 1}, {"PneumaticBrake", 2}, {"HydraulicBrake", 3},
}};

constexpr std::array<name_value, 4> dynamic_brakes{{
    {"Passive", 1}, {"Switch", 2}, {"Reversal", 4}, {"Automatic", 8},
}};

// Each mode contains the bits of the one before: 3 is 1+2, 7 adds 4 and 15 adds 8.
constexpr std::array<name_value, 3> brake_op_modes{{{"PN", 3}, {"PNEP", 7}, {"PNEPMED", 15}}};

// Combined names are sums of bits: G is 1, P is 2, R is 4 and Mg is 8, so "PR+Mg" is 2+4+8 = 14.
constexpr std::array<name_value, 8> brake_delays{{
    {"G", 1}, {"P", 2}, {"GP", 3}, {"R", 4}, {"PR", 6}, {"GPR", 7}, {"PR+Mg", 14}, {"GPR+Mg", 15},
}};

constexpr std::array<name_value, 3> brake_delay_modes{{{"R", 4}, {"P", 2}, {"G", 1}}};

// The "+Mg" entry is its plain material with 128 added: 9+128 = 137.
constexpr std::array<name_value, 10> brake_materials{{
    {"P10-Bgu", 1}, {"P10-Bg", 2}, {"Disk1", 9}, {"Disk1+Mg", 137}, {"Disk2", 10},
    {"FR513", 11}, {"Cosid", 12}, {"P10yBg", 15}, {"P10yBgu", 16}, {"FR510", 17},
}};

// 0 is a real mode here, so the caller supplies the value for unknown text instead of sharing 0
// with "Disabled".
constexpr std::array<name_value, 7> start_modes{{
    {"Disabled", 0}, {"Manual", 1}, {"Automatic", 2}, {"Mixed", 3}, {"Converter", 4},
    {"Battery", 5}, {"Direction", 6},
}};

constexpr std::array<name_value, 9> power_source_kinds{{
    {"Internal", 1}, {"Transducer", 2}, {"Generator", 3}, {"Accu", 4}, {"Accumulator", 4},
    {"CurrentCollector", 5}, {"PowerCable", 6}, {"Heater", 7}, {"Main", 8},
}};

constexpr std::array<name_value, 4> power_transfers{{
    {"BioPower", 1}, {"MechPower", 2}, {"ElectricPower", 3}, {"SteamPower", 4},
}};

constexpr std::array<name_value, 4> door_open_methods{{
    {"Shift", 1}, {"Rotate", 2}, {"Fold", 3}, {"Plug", 4},
}};

// "Main" takes 0 and no entry uses 1, which lets the decoder return 1 for unknown text without
// confusing the two.
constexpr std::array<name_value, 5> compressor_powers{{
    {"Main", 0}, {"Converter", 2}, {"Engine", 3}, {"Coupler1", 4}, {"Coupler2", 5},
}};

constexpr std::array<name_value, 5> door_controls{{
    {"Passenger", 0}, {"DriverCtrl", 1}, {"AutomaticCtrl", 2}, {"Conductor", 3}, {"Mixed", 4},
}};

} // namespace

int decode_category(std::string_view text) {
    // 0 can serve as the not-found mark because no category in the table has that value.
    int const category = find_value(categories, text, 0);
    if (category == 0) {
        report_error("Unknown vehicle category: \"" + std::string(text) + "\".", log_types::generic);
    }
    return category;
}

int decode_train_type(std::string_view text) { return find_value(train_types, to_lower_copy(text), 0); }

int decode_engine_type(std::string_view text) { return find_value(engine_types, text, 0); }

int decode_coupler_type(std::string_view text) { return find_value(coupler_types, text, 0); }

// The exact search has to come first: "ESt4" is 21 and "ESt3AL2" is 22, yet both contain "ESt" and
// would otherwise become 19. An unlisted "ESt" name does become 19.
int decode_brake_valve(std::string_view text) {
    int const valve = find_value(brake_valves, text, 0);
    if (valve != 0) {
        return valve;
    }
    return contains_text(text, "ESt") ? 19 : 29;
}

// Valves without a case, such as 5 to 14 and the fallback 29, belong to family 0. A new valve
// number lands there too until it gets a case.
int decode_brake_subsystem(int valve) {
    if (valve >= 1 && valve <= 4) {
        return 1;
    }
    switch (valve) {
    case 15:
        return 6;
    case 17:
    case 20:
        return 7;
    case 19:
    case 21:
    case 22:
    case 23:
    case 24:
        return 5;
    case 26:
    case 27:
        return 9;
    default:
        return 0;
    }
}

int decode_brake_handle(std::string_view text) { return find_value(brake_handles, text, 0); }

int decode_local_brake_handle(std::string_view text) { return find_value(local_brake_handles, text, 0); }

int decode_brake_system(std::string_view text) { return find_value(brake_systems, text, 0); }

int decode_local_brake(std::string_view text) { return find_value(local_brakes, text, 0); }

int decode_dynamic_brake(std::string_view text) { return find_value(dynamic_brakes, text, 0); }

int decode_brake_op_modes(std::string_view text) { return find_value(brake_op_modes, text, 0); }

int decode_brake_delays(std::string_view text) { return find_value(brake_delays, text, 0); }

int decode_brake_delay_mode(std::string_view text) { return find_value(brake_delay_modes, text, 0); }

std::optional<int> decode_anti_slip(std::string_view text, bool has_handle_positions) {
    std::string const lower = to_lower_copy(text);
    if (lower == "yes") {
        return 128;
    }
    // Without handle positions these two words fall through to the empty result, just like unknown
    // text. An empty optional differs from 0, so the caller can tell "no value" from a decoded
    // one.
    if (has_handle_positions) {
        if (lower == "manual") {
            return 1;
        }
        if (lower == "automatic") {
            return 2;
        }
    }
    return std::nullopt;
}

int decode_brake_material(std::string_view text) { return find_value(brake_materials, text, 0); }

int decode_start_mode(std::string_view text, int fallback) { return find_value(start_modes, text, fallback); }

int decode_compressor_power(std::string_view text) { return find_value(compressor_powers, text, 1); }

int decode_door_control(std::string_view text) { return find_value(door_controls, text, 0); }

int decode_power_source_kind(std::string_view text) { return find_value(power_source_kinds, text, 0); }

int decode_power_transfer(std::string_view text) { return find_value(power_transfers, text, 0); }

int decode_auto_relay(std::string_view text) {
    std::string const lower = to_lower_copy(text);
    if (lower == "optional") {
        return 2;
    }
    return lower == "yes" ? 1 : 0;
}

int decode_resistor_vent(std::string_view text) {
    std::string const lower = to_lower_copy(text);
    if (lower == "automatic") {
        return 2;
    }
    return lower == "yes" ? 1 : 0;
}

int decode_field_shunt_circuit(std::string_view text) { return to_lower_copy(text) == "yes" ? 1 : 0; }

// Unknown text gives the same 2 as "Rotate".
int decode_door_open_method(std::string_view text) { return find_value(door_open_methods, text, 2); }

int decode_bearing_type(std::string_view text) { return text == "Roll" ? 1 : 0; }

int decode_allowed_flag(int value) {
    if (value >= 0) {
        return value;
    }
    // -INT_MIN does not exist; such a value carries no meaningful bits anyway
    int const bits = value == std::numeric_limits<int>::min() ? 0 : -value;
    // For example, -3 becomes 3 with 128 added, 131, while a plain 3 stays 3; the extra bit is
    // what keeps the two apart.
    return bits | 0x80;
}

// Letters and digits add up independently of their order: "1'C1'" gives 3 powered axles and 2
// unpowered, 5 in total, and "Bo'Bo'" gives 4 and 4. An empty arrangement gives zeros.
axle_counts count_axles(std::string_view arrangement) {
    axle_counts counts;
    int unpowered = 0;
    for (char const c : arrangement) {
        if (c >= 'A' && c <= 'Z') {
            // 'A' has the character code 65, so subtracting 64 makes it 1 and 'C' 3.
            counts.powered += c - 64;
        } else if (c >= '1' && c <= '9') {
            unpowered += c - 48;
        }
    }
    counts.total = counts.powered + unpowered;
    return counts;
}
