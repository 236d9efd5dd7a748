// End to end: the demo world's locomotive and wagon read from content, checked, and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "fiz_support.h"

namespace {

using fiz_test::fiz_files;

// Holds one comparison as two doubles, so that counts, codes, floats and doubles can share a
// table. Integer members are cast with double() because braces reject an implicit int-to-double
// conversion of a non-constant value. The name is what a failure prints.
struct field_row {
    char const *name;
    double actual;
    double expected;
};

void expect_fields(std::vector<field_row> const &rows) {
    for (auto const &row : rows) {
        // The tolerance is relative above 1 and absolute below it: 80000 may be off by 8e-5, while
        // an expected 0 still allows 1e-9. Without the floor of 1.0 an expected 0 would demand an
        // exact match. A failed row does not stop the loop, so one run reports all the wrong
        // fields.
        EXPECT_NEAR(row.actual, row.expected, 1e-9 * std::max(1.0, std::abs(row.expected))) << row.name;
    }
}

// Points at the content directory of the source tree, not at test fixtures, so editing the demo
// vehicles there means updating the expected tables below.
std::filesystem::path content() { return std::filesystem::path(ZQ_SOURCE_DIR) / "content"; }

class FizDemoVehicles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object per test, so this is shared by the reads within one
    // test but not between tests.
    fiz_files files_{content()};

    // Takes the type without its extension and returns the result even when an expectation fails,
    // since EXPECT only records the failure.
    fiz_test::read_result read(char const *type) {
        auto result = files_.read("dynamic/demo/", type);
        EXPECT_TRUE(result.ok) << type;
        EXPECT_TRUE(fiz_test::has_line(result.log, std::string("LOAD FIZ FROM ") + type + ".fiz"));
        EXPECT_TRUE(fiz_test::has_line(result.log, "CERROR: 0, SUCCES: true"));
        // Counting by prefix makes a complaint about any key in the demo files fail here, whatever
        // its wording after the prefix.
        EXPECT_EQ(fiz_test::count_starting(result.log, "Bad vehicle: "), 0u);
        EXPECT_EQ(fiz_test::count_starting(result.log, "Read "), 0u);
        return result;
    }

    // CheckParameters true, with its lines in order.
    void expect_checked(TVehiclePhysics &vehicle, std::string const &valve_line) {
        // Remembers where the log ends now, so that only lines added by the CheckParameters call
        // can satisfy the search.
        auto const before = files_.log_lines().size();
        EXPECT_TRUE(vehicle.CheckParameters(false));
        auto const lines = files_.log_lines();
        std::vector<std::string> wanted{"check locomotive parameters...", valve_line, "Braked"};
        auto at = lines.begin() + static_cast<std::ptrdiff_t>(before);
        for (auto const &line : wanted) {
            // Resumes from the last match, which enforces order but lets other lines stand in
            // between. Once a line is not found, the position stays at the end and the lines
            // wanted after it are reported too.
            at = std::find(at, lines.end(), line);
            EXPECT_NE(at, lines.end()) << line;
        }
    }
};

TEST_F(FizDemoVehicles, LocomotiveReadsAsWritten) {
    auto const loco = read("demo_loco");
    auto const &v = *loco.vehicle;
    auto const &collector = v.EnginePowerSource.CollectorParameters;
    // The expected values are in the units of the fields, not of the file: 2400 rev/min becomes
    // 2400 / 60 = 40 per second and 60 kN becomes 60000 N. Some have no key of their own and
    // follow from another field, such as AwareMinSpeed, a tenth of Vmax: 0.1 x 125 = 12.5.
    expect_fields({
        {"Category", double(v.Category), 1},
        {"M", v.M, 80000},
        {"Vmax", v.Vmax, 125},
        {"PWR", v.PWR, 2000},
        {"SandCap", double(v.SandCap), 400},
        {"L", v.L, 16.5},
        {"Floor (H above 2 m)", v.Floor, 0},
        {"NPoweredAxles", double(v.NPoweredAxles), 4},
        {"NAxles", double(v.NAxles), 4},
        {"AIM = 1.25^4 x 118 x 4", v.AIM, 1152.34375},
        {"Mred = 1.25^2 x 472 x 4", v.Mred, 2950},
        {"BearingType", double(v.BearingType), 1},
        {"EngineType", double(v.EngineType), 3},
        {"nmax 2400 rev/min", v.nmax, 40},
        {"TransRatio 79/18", v.TransRatio, 4.388888888888889},
        {"TransEff", v.TransEff, 0.96},
        {"Volt", v.Volt, 3000},
        {"MotorParams[1].P3", v.MotorParams[1].P3, 176},
        {"MotorParams[1].Flag", double(v.MotorParams[1].Flag), 1},
        {"BrakeValve", double(v.BrakeValve), 19},
        {"BrakeSubsystem", double(v.BrakeSubsystem), 5},
        {"PistonAreaFactor 100 pi 0.2^2", v.PistonAreaFactor, 4.0 * std::numbers::pi},
        {"TBF 60 kN", v.TBF, 60000},
        {"MaxLBP from MaxBP", v.MaxLBP, 3.8},
        {"BM P10-Bg", double(v.BM), 2},
        {"PipePressHigh", v.PipePressHigh, 5},
        {"PipePressRange", v.PipePressRange, 1.5},
        {"MaxCP_B from MaxCP", v.MaxCP_B, 8},
        {"CompressorPower Main", double(v.CompressorPower), 0},
        {"front kB 4000 kN/m", v.Couplers[0].kB, 4.0e6},
        {"rear kB", v.Couplers[1].kB, 4.0e6},
        {"front FmaxC 1500 kN", v.Couplers[0].FmaxC, 1.5e6},
        {"rear FmaxC", v.Couplers[1].FmaxC, 1.5e6},
        {"AllowedFlag", double(v.Couplers[1].AllowedFlag), 39},
        {"BrakeDelays GPR", double(v.BrakeDelays), 7},
        {"BrakeHandle FV4a", double(v.BrakeHandle), 2},
        {"LocBrakeHandle FD1", double(v.LocBrakeHandle), 9},
        {"MCPN", double(v.MCPN), 20},
        {"SCPN", double(v.SCPN), 5},
        {"AutoRelay optional", double(v.AutoRelay), 2},
        {"SCDDelay from SCDelay", v.SCDDelay, 0.4},
        {"brake-pressure row 0", v.BrakePressureTable.at(0).PipePressure, 5},
        {"RListSize", double(v.RListSize), 20},
        {"RList[1].MainPos", double(v.RList[1].MainPos), 1},
        {"RList[1].R", v.RList[1].R, 19.3},
        {"RList[1].ParallelGroups", double(v.RList[1].ParallelGroups), 1},
        {"RList[1].SeriesMotors", double(v.RList[1].SeriesMotors), 4},
        {"NotchCurrent from IminLo", double(v.NotchCurrent), 380},
        {"OverloadCurrent from ImaxLo", double(v.OverloadCurrent), 500},
        {"EnginePowerSource kind", double(v.EnginePowerSource.SourceType), 5},
        {"CollectorsNo", double(collector.CollectorsNo), 2},
        {"collector MaxVoltage", collector.MaxVoltage, 4000},
        {"record MaxVoltage", v.EnginePowerSource.MaxVoltage, 4000},
        {"MinV half of it", collector.MinV, 2000},
        {"InsetV 0.6 of it", collector.InsetV, 2400},
        {"LMaxVoltage", v.LMaxVoltage, 110},
        {"AwareActive", double(v.SafetySystem.AwareActive), 1},
        {"CabSignal", double(v.SafetySystem.CabSignal), 1},
        {"AwareMinSpeed from Vmax", v.SafetySystem.AwareMinSpeed, 12.5},
        {"AwareDelay", v.SafetySystem.AwareDelay, 30},
    });
    EXPECT_EQ(v.Axle, "Bo'Bo'");
    EXPECT_EQ(v.Couplers[0].ControlType, "EP");
    // Runs last because it takes the vehicle as non-const: the comparisons above then see the
    // fields as reading left them.
    expect_checked(*loco.vehicle, "XBT NESt3, ESt3, ESt3AL2, ESt4");
}

TEST_F(FizDemoVehicles, WagonReadsAsWritten) {
    auto const wagon = read("demo_wagon");
    auto const &v = *wagon.vehicle;
    // Has to be an ASSERT, since the lines below index both entries and a shorter list would be
    // read out of bounds.
    ASSERT_EQ(v.LoadAccepted.size(), 2u);
    EXPECT_EQ(v.LoadAccepted[0].Name, "coal");
    EXPECT_EQ(v.LoadAccepted[0].MinOffset, 0.2f);
    EXPECT_EQ(v.LoadAccepted[1].Name, "gravel");
    EXPECT_EQ(v.LoadAccepted[1].MinOffset, 0.4f);
    EXPECT_EQ(v.LoadQ, "tonns");
    // D and Dt are compared with 0.92f because the float lies about 1.7e-8 from the double 0.92,
    // more than the 1e-9 allowed here.
    expect_fields({
        {"Category", double(v.Category), 1},
        {"M", v.M, 22000},
        {"Vmax", v.Vmax, 100},
        {"PWR", v.PWR, 0},
        {"MaxLoad", v.MaxLoad, 58},
        {"LoadSpeed", v.LoadSpeed, 10},
        {"UnLoadSpeed", v.UnLoadSpeed, 8},
        {"L", v.L, 14},
        {"D", v.D, 0.92f},
        {"Dt from D", v.Dt, 0.92f},
        {"NPoweredAxles", double(v.NPoweredAxles), 0},
        {"NAxles", double(v.NAxles), 4},
        {"LoadFlag", double(v.LoadFlag), 1},
        {"BrakeValve KE", double(v.BrakeValve), 15},
        {"BrakeSubsystem", double(v.BrakeSubsystem), 6},
        {"TareMaxBP", v.TareMaxBP, 1.2},
        {"MedMaxBP", v.MedMaxBP, 2.5},
        {"BrakeCylVolume pi 0.2^2 0.15", v.BrakeCylVolume, 0.006 * std::numbers::pi},
        {"Vv", v.Vv, 0},
        {"BrakeSystem", double(v.BrakeSystem), 1},
        {"BCPN", double(v.BCPN), 0},
        {"BrakeDelays GP", double(v.BrakeDelays), 3},
        {"BrakeDelayMode (GP is no single mode)", double(v.BrakeDelayMode), 0},
        {"LocalBrake ManualBrake", double(v.LocalBrake), 1},
        {"AllowedFlag", double(v.Couplers[0].AllowedFlag), 35},
        {"rear kB 3000 kN/m", v.Couplers[1].kB, 3.0e6},
        {"EngineType", double(v.EngineType), 0},
    });
    // "HiPP" left out: 5 +- 0.01 from the simulation engine
    EXPECT_NEAR(v.PipePressHigh, 5.0, 0.01);
    expect_checked(*wagon.vehicle, "XBT WKE");
}

TEST_F(FizDemoVehicles, NothingOfOneReadLeaksIntoTheNext) {
    // Keeps the text, not the vehicle: the temporary result lives until the end of this statement,
    // and the string outlasts it.
    auto const first = fiz_test::fields_text(*read("demo_loco").vehicle);
    read("demo_wagon");
    EXPECT_EQ(fiz_test::fields_text(*read("demo_loco").vehicle), first);

    // Puts the fixture in the directory of the demo vehicles, so that the same files_ object reads
    // it between two reads of the locomotive.
    files_.write("dynamic/demo/open_rlist.fiz",
        test_support::read_file(std::filesystem::path(ZQ_TEST_DIR) / "fixtures" / "open_rlist.fiz"));
    // Goes past the fixture's read() on purpose of scope: only ok is required here, with no demand
    // on the log lines.
    auto const open = files_.read("dynamic/demo/", "open_rlist");
    ASSERT_TRUE(open.ok);
    // Proves that this file's own rows reached the table. The locomotive has 19.3 in the same
    // place, so a leftover 3.0 would show in the last comparison.
    EXPECT_EQ(open.vehicle->RList[1].R, 3.0);
    EXPECT_EQ(fiz_test::fields_text(*read("demo_loco").vehicle), first);
}

} // namespace
