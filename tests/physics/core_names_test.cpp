// Name decoders of the vehicle physics file and the axle-arrangement count.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/logs.h"
#include "physics/physics_names.h"

#include "tests/support/log_capture.h"

namespace {

// A capital letter adds its place in the alphabet to both counts (A is 1, B is 2, C is 3), and a
// digit adds its value to the total only. "2'Co" gives 3 powered and 2 + 3 = 5 in total;
// "(A1A)(A1A)" gives 2 + 2 powered and 3 + 3 in total. Brackets, apostrophes and the small 'o' add
// nothing.
TEST(PhysicsNames, AxleArrangementCountsLettersAsPoweredAndDigitsAsUnpowered) {
    struct row {
        char const *text;
        int powered;
        int total;
    };
    row const rows[] = {
        {"Bo'Bo'", 4, 4},
        {"2'Co", 3, 5},
        {"1'0", 0, 1},   // the digit 0 counts nothing
        {"Co'Co'", 6, 6},
        {"2'2'", 0, 4},
        {"(A1A)(A1A)", 4, 6},
        {"bo'bo'", 0, 0}, // lower case counts nothing
        {"", 0, 0},
    };
    for (auto const &r : rows) {
        auto const counts = count_axles(r.text);
        EXPECT_EQ(counts.powered, r.powered) << r.text;
        EXPECT_EQ(counts.total, r.total) << r.text;
    }
}

// An unknown name still yields a usable number, so the log line is what sets it apart. The exact
// wording is checked, including the quotes around the name.
TEST(PhysicsNames, UnknownCategoryIsLoggedAndGivesZero) {
    test_support::log_capture capture;
    EXPECT_EQ(decode_category("airplane"), 0);
    // This has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines().back(), "Unknown vehicle category: \"airplane\".");

    // Drops the line logged above, so the final emptiness check speaks only for the three known
    // names.
    capture.clear();
    // The comma is part of the name that is matched: the same word without it was unknown above.
    EXPECT_EQ(decode_category("airplane,"), 8);
    EXPECT_EQ(decode_category("train"), 1);
    EXPECT_EQ(decode_category("ship"), 4);
    EXPECT_TRUE(capture.lines().empty());
}

// One table covers decoders that differ in two ways. Some match case exactly ("Screw" gives 4,
// "screw" gives 0) while others don't ("YES" gives 1 for the auto relay). The code for an unknown
// name also differs: the valve decoder gives 29, where the others shown with an unmatched name
// give 0.
TEST(PhysicsNames, DecoderTables) {
    using decoder = std::function<int(std::string_view)>;
    struct row {
        // Used only as a label in the failure message, since several decoders share the same
        // texts.
        char const *table;
        // A std::function lets plain functions and lambdas that supply a second argument share one
        // column.
        decoder decode;
        char const *text;
        int expected;
    };
    // Binds the second argument to 1, which is the result expected for empty text. A recognised
    // name overrides it: "Disabled" gives 0 and "Automatic" gives 2.
    auto const start_mode = [](std::string_view text) { return decode_start_mode(text, 1); };
    row const rows[] = {
        {"category", decode_category, "Train", 0},
        {"train type", decode_train_type, "EZT", 1},
        {"train type", decode_train_type, "et22", 16},
        {"train type", decode_train_type, "182", 256},
        {"train type", decode_train_type, "DMU", 512},
        {"train type", decode_train_type, "none", 0},
        {"engine", decode_engine_type, "DumbDE", 7},
        {"engine", decode_engine_type, "ElectricSeriesMotor", 3},
        {"engine", decode_engine_type, "dumb", 0},
        {"coupler", decode_coupler_type, "Automatic", 5},
        {"coupler", decode_coupler_type, "Screw", 4},
        {"coupler", decode_coupler_type, "screw", 0},
        {"valve", decode_brake_valve, "EStED", 17},
        {"valve", decode_brake_valve, "ESt3AL2", 22},
        {"valve", decode_brake_valve, "ESt4", 21},
        {"valve", decode_brake_valve, "ESt3-s216", 19},
        {"valve", decode_brake_valve, "NESt3", 18},
        {"valve", decode_brake_valve, "CV1_R", 28},
        {"valve", decode_brake_valve, "W", 1},
        {"valve", decode_brake_valve, "XYZ", 29},
        {"valve", decode_brake_valve, "est3", 29},
        {"handle", decode_brake_handle, "FV4a", 2},
        {"handle", decode_brake_handle, "MHZ_EN57", 15},
        {"handle", decode_brake_handle, "test", 11},
        {"handle", decode_brake_handle, "fv4a", 0},
        {"local handle", decode_local_brake_handle, "FD1", 9},
        {"local handle", decode_local_brake_handle, "Knorr", 8},
        {"brake delays", decode_brake_delays, "GPR+Mg", 15},
        {"brake delays", decode_brake_delays, "PR", 6},
        {"delay mode", decode_brake_delay_mode, "GP", 0},
        {"delay mode", decode_brake_delay_mode, "R", 4},
        {"op modes", decode_brake_op_modes, "PNEPMED", 15},
        {"dynamic brake", decode_dynamic_brake, "Automatic", 8},
        {"local brake", decode_local_brake, "HydraulicBrake", 3},
        {"brake system", decode_brake_system, "ElectroPneumatic", 2},
        {"start mode", start_mode, "Automatic", 2},
        {"start mode", start_mode, "Disabled", 0},
        {"start mode", [](std::string_view t) { return decode_start_mode(t, 2); }, "automatic", 2},
        {"start mode", start_mode, "", 1},
        {"power source", decode_power_source_kind, "Accu", 4},
        {"power source", decode_power_source_kind, "Accumulator", 4},
        {"power source", decode_power_source_kind, "CurrentCollector", 5},
        {"power source", decode_power_source_kind, "currentcollector", 0},
        {"power transfer", decode_power_transfer, "BioPower", 1},
        {"power transfer", decode_power_transfer, "ElectricPower", 3},
        {"material", decode_brake_material, "Disk1+Mg", 137},
        {"material", decode_brake_material, "P10-Bg", 2},
        {"material", decode_brake_material, "FR510", 17},
        {"material", decode_brake_material, "Disk3", 0},
        {"material", decode_brake_material, "", 0},
        {"auto relay", decode_auto_relay, "Optional", 2},
        {"auto relay", decode_auto_relay, "YES", 1},
        {"auto relay", decode_auto_relay, "no", 0},
        {"resistor vent", decode_resistor_vent, "Automatic", 2},
        {"field shunt", decode_field_shunt_circuit, "Yes", 1},
        {"door method", decode_door_open_method, "Plug", 4},
        {"door method", decode_door_open_method, "Slide", 2},
        {"bearing", decode_bearing_type, "Roll", 1},
        {"bearing", decode_bearing_type, "roll", 0},
    };
    for (auto const &r : rows) {
        EXPECT_EQ(r.decode(r.text), r.expected) << r.table << ": \"" << r.text << "\"";
    }
}

// The flag selects which set of names applies: "manual" is known with true and unknown with false.
// Case doesn't matter for the names that match here.
TEST(PhysicsNames, AntiSlipNamesDependOnHandlePositionsAndUnknownKeepsTheField) {
    // The result is an optional compared directly with a number. An empty one compares unequal, so
    // a name that isn't recognised fails the check without being dereferenced.
    EXPECT_EQ(decode_anti_slip("Manual", true), 1);
    EXPECT_EQ(decode_anti_slip("automatic", true), 2);
    EXPECT_EQ(decode_anti_slip("YES", false), 128);
    // No value comes back instead of 0, so the caller can tell an unknown name from a decoded one
    // and leave its field alone. "no" is treated as unknown too.
    EXPECT_FALSE(decode_anti_slip("manual", false).has_value());
    EXPECT_FALSE(decode_anti_slip("no", true).has_value());
}

// A negative number becomes its magnitude with bit 0x80 set, so -3 gives 0x03 | 0x80 = 0x83. Zero
// and positive numbers pass through unchanged.
TEST(PhysicsNames, NegativeAllowedFlagMarksTheUnitBit) {
    EXPECT_EQ(decode_allowed_flag(-3), 0x83);
    EXPECT_EQ(decode_allowed_flag(3), 3);
    EXPECT_EQ(decode_allowed_flag(0), 0);
    // The bit is already part of this magnitude. Setting it again changes nothing, whereas adding
    // 0x80 would give 0x105.
    EXPECT_EQ(decode_allowed_flag(-0x85), 0x85);
}

} // namespace
