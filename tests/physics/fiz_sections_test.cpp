// Vehicle physics file sections: keys, defaults, derived fields and the order effects between sections.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "fiz_support.h"

namespace {

using fiz_test::fiz_files;
using fiz_test::read_result;

using fiz_test::run_cases;

// Counts in the program log, so a value reported on both logs still counts once.
std::size_t bad(read_result const &r) { return fiz_test::bad_vehicle_lines(r); }

// Cases do not influence one another, since run_cases reads each text into a new vehicle. Within
// one text the lines do act on each other, and several cases depend on that.
TEST(FizSections, VehicleBody) {
    run_cases({
        {"param defaults", "Param. M=40000 Vmax=120 Category=train\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                // The mass is taken as given, in contrast to keys elsewhere in this file whose
                // value is multiplied or divided on reading.
                EXPECT_EQ(v.M, 40000.0);
                EXPECT_EQ(v.Mred, 0.0);
                EXPECT_EQ(v.PWR, 0.0);
                EXPECT_EQ(v.Type, 0);
                // The lower-case spelling is the one that matches; the next case shows "Train"
                // falling through to 0.
                EXPECT_EQ(v.Category, 1);
                // Matches by prefix, so a complaint about any other unknown item would fail the
                // case as well.
                EXPECT_EQ(fiz_test::count_starting(r.log, "Unknown"), 0u);
            }},
        {"unknown category on both logs", "Param. Category=Train Type=EZT\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                // Category names are compared with case, so "Train" finds no match and leaves 0.
                // The read still succeeds, and the Type key on the same line is still taken.
                EXPECT_EQ(v.Category, 0);
                EXPECT_EQ(v.Type, 1);
                EXPECT_TRUE(fiz_test::has_line(r.log, "Unknown vehicle category: \"Train\"."));
                EXPECT_TRUE(fiz_test::has_line(r.errors, "Unknown vehicle category: \"Train\"."));
                // Exactly one line means that the category was reported once and that Type=EZT
                // raised no complaint of its own.
                EXPECT_EQ(fiz_test::count_starting(r.log, "Unknown"), 1u);
            }},
        {"wheels recompute the reduced mass", "Param. Mred=500 Category=airplane,\nWheels: D=1.0 Axle=Bo'Bo'\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // The value in the text ends in a comma, which must not keep the name from
                // matching.
                EXPECT_EQ(v.Category, 8);
                // No AIM is given, so it is derived; a diameter of 1.0 yields 472.
                EXPECT_EQ(v.AIM, 472.0);
                // The Mred=500 of the Param. line is overwritten when the Wheels: line is read: 4
                // * 472 = 1888.
                EXPECT_EQ(v.Mred, 1888.0);
                EXPECT_EQ(v.BearingType, 0);
            }},
        {"wheel diameters", "Wheels: D=0.9 Dl=1.1 AIM=5 Axle=2'Co BearingType=Roll\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Dt has no key here and takes the value of D. The comparison is exact, so the
                // literal needs its f: 0.9f widened to double is not equal to 0.9.
                EXPECT_EQ(v.Dt, 0.9f);
                EXPECT_EQ(v.Dl, 1.1f);
                // A given AIM is kept and the derivation from the diameter does not run.
                EXPECT_EQ(v.AIM, 5.0);
                // In 2'Co the digit stands for two unpowered axles and the letter C for three
                // powered ones, giving 3 powered out of 5.
                EXPECT_EQ(v.NPoweredAxles, 3);
                EXPECT_EQ(v.NAxles, 5);
                EXPECT_EQ(v.BearingType, 1);
            }},
        {"low vehicle floor", "Dimensions: H=1.1\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Without a Floor key this low vehicle gets its own height as floor level, 1.1.
                // The next case shows that a given Floor wins.
                EXPECT_EQ(v.Floor, 1.1f);
                EXPECT_EQ(v.Cx, 0.3);
            }},
        {"given floor", "Dimensions: H=4.2 Floor=1.2\n",
            [](TVehiclePhysics const &v, read_result const &) { EXPECT_EQ(v.Floor, 1.2f); }},
        {"load offsets", "Load: LoadAccepted=Coal,ore,wood, LoadMinOffset=0.5,x,0.9 MaxLoad=40 LoadQ=tonns\n"
                         "Load: LoadAccepted=sand\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                // Three names from the first line plus one from the second: a repeated Load: line
                // appends to the list. The assertion stops the check here on a wrong size, because
                // the indexing below would run past the end.
                ASSERT_EQ(v.LoadAccepted.size(), 4u);
                // Load names are stored in lower case, whatever the file uses.
                EXPECT_EQ(v.LoadAccepted[0].Name, "coal");
                EXPECT_EQ(v.LoadAccepted[0].MinOffset, 0.5f);
                // The second offset is "x", which is no number, so ore repeats the 0.5 of the
                // entry before it. The third offset still belongs to the third name, so a bad
                // element does not shift the ones after it.
                EXPECT_EQ(v.LoadAccepted[1].MinOffset, 0.5f);
                EXPECT_EQ(v.LoadAccepted[2].MinOffset, 0.9f);
                EXPECT_EQ(v.LoadAccepted[3].Name, "sand");
                // The second line has no LoadMinOffset and starts again from 0; the 0.9 that ended
                // the first line is not carried over.
                EXPECT_EQ(v.LoadAccepted[3].MinOffset, 0.f);
                // The second line has no MaxLoad either, and the 40 from the first line stays.
                EXPECT_EQ(v.MaxLoad, 40.f);
                EXPECT_EQ(bad(r), 1u);
                // The message quotes the offending value, its key, the file and the line. Together
                // with the count above, this shows that it reaches both logs.
                EXPECT_TRUE(fiz_test::has_line(r.errors, "Bad vehicle: value \"x\" of key \"LoadMinOffset\" is not a "
                                                         "number in file \"dynamic/t/x.fiz\" (line 1)"));
            }},
        {"no accepted load reads nothing", "Load: MaxLoad=40\n",
            [](TVehiclePhysics const &v, read_result const &) { EXPECT_EQ(v.MaxLoad, 0.f); }},
        {"light supply", "Light: Light=Generator LGeneratorEngine=Main LGeneratorMaxRPM=1800 LMaxVoltage=110 "
                         "AlterLight=Accu AlterLCap=40 Volt=24\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.LightPowerSource.SourceType, 3);
                EXPECT_TRUE(v.LightPowerSource.GeneratorEngine);
                // The file gives revolutions per minute and the field holds revolutions per
                // second: 1800 / 60 = 30.
                EXPECT_EQ(v.LightPowerSource.GeneratorMaxRPM, 30.0);
                EXPECT_EQ(v.LightPowerSource.MaxVoltage, 110.0); // "L" + "MaxVoltage"
                // The same key also fills the vehicle's own field and the nominal one, so a single
                // LMaxVoltage sets three values.
                EXPECT_EQ(v.LMaxVoltage, 110.0);
                EXPECT_EQ(v.LMaxVoltageNominal, 110.f);
                EXPECT_EQ(v.AlterLightPowerSource.SourceType, 4);
                // The key is put together in the same way for the alternative source: "AlterL" +
                // "Cap".
                EXPECT_EQ(v.AlterLightPowerSource.Cap, 40.0);
                EXPECT_EQ(v.Volt, 24.0);
            }},
        {"hints and turbo", "AI: Pantstate=2 IdlePantUp=no LocalBrakeAccFactor=1.2\nTurboPos: TurboPos=3\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.Pantstate, 2);
                // The flag is given explicitly as "no"; the other hints on the line are plain
                // numbers.
                EXPECT_FALSE(v.IdlePantUp);
                EXPECT_EQ(v.LocalBrakeAccFactor, 1.2);
                EXPECT_EQ(v.TurboPos, 3);
            }},
    });
}

// Couplers are numbered from 1 in the file and from 0 in the array: BuffCoupl1. writes
// Couplers[0], BuffCoupl2. writes Couplers[1], and BuffCoupl. without a number writes both.
TEST(FizSections, CouplersAndDoors) {
    run_cases({
        {"both couplers in thousands", "BuffCoupl. CType=Screw kB=300 FmaxB=850\nBuffCoupl1. CType=Screw\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // BuffCoupl. turns 300 into 300 * 1000 = 300000 on both ends. BuffCoupl1. then
                // gives no kB but has type Screw, so the stored value is scaled once more, to
                // 300000000.
                EXPECT_EQ(v.Couplers[0].kB, 300000000.0); // read again: multiplied again
                // End 1 is not touched by the second line and shows the result of a single
                // scaling.
                EXPECT_EQ(v.Couplers[1].kB, 300000.0);
                EXPECT_EQ(v.Couplers[1].FmaxB, 850000.0);
                EXPECT_EQ(v.Couplers[1].CType, 4);
            }},
        {"articulated end 1", "BuffCoupl2. CType=Articulated kB=1\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Articulated brings its own stiffness: the kB=1 in the text has no influence on
                // the result.
                EXPECT_EQ(v.Couplers[1].kB, 9200000.0);
                // Compares with a default-constructed coupler instead of a literal, so the check
                // states "untouched" and survives a change of the default.
                EXPECT_EQ(v.Couplers[0].kB, TCouplerState{}.kB);
            }},
        {"case-sensitive type", "BuffCoupl1. CType=screw kB=7 AllowedFlag=-3\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Type names are compared with case. "screw" gives type 0, and the scaling by a
                // thousand that Screw brings does not happen, so kB stays 7.
                EXPECT_EQ(v.Couplers[0].CType, 0);
                EXPECT_EQ(v.Couplers[0].kB, 7.0);
                // A negative flag is stored as its magnitude plus 128: -3 becomes 3 + 128 = 131.
                EXPECT_EQ(v.Couplers[0].AllowedFlag, 131);
            }},
        {"bare from engine and mass", "Param. M=50000\nEngine: EngineType=Dumb Ftmax=100000\nBuffCoupl. CType=Bare\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Bare derives its values from the traction force and the mass, which are read on
                // the lines before it. Here that is 100000 / 0.05 + 60 * 50000 = 2000000 + 3000000
                // = 5000000.
                EXPECT_EQ(v.Couplers[1].kB, 100000.0 / 0.05 + 60.0 * 50000.0);
                // In numbers, 200000 + 5000000 = 5200000.
                EXPECT_EQ(v.Couplers[1].FmaxC, 2.0 * 100000.0 + 100.0 * 50000.0);
                EXPECT_EQ(v.Couplers[1].beta, 0.3);
            }},
        {"saturated allowed flag", "BuffCoupl. AllowedFlag=-99999999999\n",
            [](TVehiclePhysics const &v, read_result const &) { EXPECT_EQ(v.Couplers[0].AllowedFlag, 128); }},
        {"driver-controlled doors", "Doors: OpenCtrl=DriverCtrl DoorMaxShiftL=0.6 DoorMaxShiftR=0.7 PlatformOpenMethod=Shift\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.OpenCtrl, 1);
                // No voltage is given, yet the field ends up at 24.
                EXPECT_EQ(v.DoorVoltage, 24.f);
                EXPECT_EQ(v.CloseCtrl, 0);
                // Again a value without a key in the text; a later case sets the method with Plug
                // and gets 4.
                EXPECT_EQ(v.DoorOpenMethod, 2);
                // Both shifts end up in one field, and the right-hand value, 0.7, is the one that
                // remains.
                EXPECT_EQ(v.DoorMaxShift, 0.7f);
                EXPECT_EQ(v.PlatformOpenMethod, 1);
            }},
        {"permit preset clamped", "Doors: DoorPermitList=1|2|3 DoorPermitListDefault=5\n",
            [](TVehiclePhysics const &v, read_result const &) { EXPECT_EQ(v.DoorPermitListDefault, 2); }},
        {"permit preset below 1", "Doors: DoorPermitList=1|2|3 DoorPermitListDefault=0\n",
            [](TVehiclePhysics const &v, read_result const &) { EXPECT_EQ(v.DoorPermitListDefault, 0); }},
        {"permit element not a number", "Doors: DoorPermitList=1|x|3 DoorOpenMethod=Plug\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                // The element that is not a number is dropped, not stored as 0, so the list closes
                // up to two entries.
                EXPECT_EQ(v.DoorPermitList, (std::vector<int>{1, 3}));
                // With a list but no default, the preset is index 0. The neighbouring cases fix
                // the rest: 5 on a list of three is limited to the last index, 2, a default of 0
                // stays 0, and without a list the preset is -1 even if a default is given.
                EXPECT_EQ(v.DoorPermitListDefault, 0);
                EXPECT_EQ(v.DoorOpenMethod, 4);
                EXPECT_EQ(bad(r), 1u);
            }},
        {"no permit list", "Doors: DoorPermitListDefault=2\n",
            [](TVehiclePhysics const &v, read_result const &) { EXPECT_EQ(v.DoorPermitListDefault, -1); }},
    });
}

// Many brake fields are derived while the Brake: line is read, from keys on that line, from
// fallbacks and, for the releaser lock, from the engine already known. Several cases therefore fix
// the order of lines as well as the values.
TEST(FizSections, Brakes) {
    run_cases({
        {"no cylinders without a pressure", "Brake: MaxBP=0 BCN=4 BCR=0.2\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // With MaxBP=0 the cylinder keys are not taken over: BCN=4 and BCR=0.2 are in the
                // text, but the fields stay 0 and no piston area is computed.
                EXPECT_EQ(v.BCN, 0);
                EXPECT_EQ(v.BCR, 0.0);
                EXPECT_EQ(v.PistonAreaFactor, 0.0);
            }},
        {"cylinder derivations", "Brake: MaxBP=0.38 BCN=2 BCR=0.2 BCD=0.1 TBF=20 AirLeakRate=50 HiPP=3 MinCP=5 MaxCP=6\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // The radius of 0.2 enters squared: 100 * pi * 0.04 = 4 * pi. The tolerance
                // absorbs rounding in the products with pi.
                EXPECT_NEAR(v.PistonAreaFactor, 4.0 * std::numbers::pi, 1e-12);
                // Area times stroke times number of cylinders: pi * 0.04 * 0.1 * 2 = 0.008 * pi.
                EXPECT_NEAR(v.BrakeCylVolume, 0.008 * std::numbers::pi, 1e-15);
                // MaxLBP is missing and falls back to MaxBP.
                EXPECT_EQ(v.MaxLBP, 0.38);
                EXPECT_EQ(v.BRE, 1.0);
                EXPECT_EQ(v.RM, 1.0);
                EXPECT_EQ(v.RV, 55.0);
                EXPECT_EQ(v.BM, 0);
                // TBF is written in thousands in the file, so 20 becomes 20000.
                EXPECT_EQ(v.TBF, 20000.0);
                // AirLeakRate is written in hundredths, so 50 becomes 0.5.
                EXPECT_EQ(v.AirLeakRate, 0.5);
                // LoPP is not given. It would be 3.5, as in the next case, but may not lie above
                // HiPP, so it is lowered to 3 and the range below becomes 0, not negative.
                EXPECT_EQ(v.LoPP, 3.0);
                EXPECT_EQ(v.PipePressRange, 0.0);
                // Without the _B keys the second pair of pressures copies the first, and the flag
                // checked below stays false.
                EXPECT_EQ(v.MinCP_B, 5.0);
                EXPECT_EQ(v.MaxCP_B, 6.0);
                EXPECT_FALSE(v.CompressorSecondPressures);
                EXPECT_EQ(v.BrakeValve, 29); // no name
                EXPECT_EQ(v.CompressorPower, 1);
            }},
        {"valve names", "Brake: BrakeValve=XESt5 HiPP=8\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.BrakeValve, 19);
                EXPECT_EQ(v.BrakeSubsystem, 5);
                EXPECT_EQ(v.LoPP, 3.5);
                // The upper pipe pressure follows HiPP.
                EXPECT_EQ(v.PipePressHigh, 8.0);
            }},
        {"second compressor pair", "Brake: MinCP=5 MaxCP=6 MinCP_B=7 CompressorPower=Coupler2\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.MinCPFirst, 5.0);
                // MaxCP_B is missing and takes MaxCP. One of the two _B keys is enough to set the
                // flag for a second pair.
                EXPECT_EQ(v.MaxCP_B, 6.0);
                EXPECT_TRUE(v.CompressorSecondPressures);
                EXPECT_EQ(v.CompressorPower, 5);
            }},
        {"releaser lock follows the engine in force",
            "Brake: BrakeValve=ESt3AL2\nEngine: EngineType=DieselEngine\nBrake: BrakeValve=w\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_TRUE(v.ReleaserPowerPosLock); // the second line came after the engine
                // The second Brake: line replaces the valve, and "w" is not a known name, so the
                // result is the same 29 as for no name at all.
                EXPECT_EQ(v.BrakeValve, 29);
            }},
        {"brake before engine", "Brake: BrakeValve=ESt3AL2\nEngine: EngineType=DieselEngine\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // When this Brake: line was read no diesel engine was known, and the later Engine:
                // line does not go back to set the lock.
                EXPECT_FALSE(v.ReleaserPowerPosLock);
                EXPECT_EQ(v.BrakeValve, 22);
            }},
        {"blending defaults", "Param. Vmax=120\nBlending:\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // An empty Blending: line is enough to take both speeds from the Vmax read before
                // it.
                EXPECT_EQ(v.MED_Vmax, 120.0);
                EXPECT_EQ(v.MED_Vref, 120.0);
                EXPECT_EQ(v.MED_Vmin, 0.0);
                EXPECT_EQ(v.MED_amax, 9.81);
            }},
        {"blending takes Vmax to six digits", "Param. Vmax=123.4567891\nBlending: MED_Vmin=10\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // The default taken from Vmax keeps six significant digits: 123.4567891 arrives as
                // 123.457. An exact comparison with Vmax would fail.
                EXPECT_EQ(v.MED_Vmax, 123.457);
                EXPECT_EQ(v.MED_Vmin, 10.0);
            }},
        {"spring brake", "SpringBrake: MBF=5 ValvePNBArea=0.1\nSpringBrake: Volume=2\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Stops the check when no cylinder was created; the next line dereferences the
                // pointer.
                ASSERT_NE(v.SpringBrakeCylinder, nullptr);
                // The volume comes from the second line, while the values checked next come from
                // the first: a repeated SpringBrake: line keeps what it does not mention.
                EXPECT_EQ(v.SpringBrakeCylinder->Capacity, 2.0);
                EXPECT_EQ(v.SpringBrakeMBF, 5.0);
                // MBF on a SpringBrake: line has a field of its own, and the one that belongs to
                // Brake: must stay untouched.
                EXPECT_EQ(v.MBF, 0.0);
                // Follows from ValvePNBArea=0.1 on the first line and is not cleared by the
                // second, which has no such key.
                EXPECT_TRUE(v.ValvePNBFitted);
                EXPECT_TRUE(v.SpringBrakeLatch);
                EXPECT_FALSE(v.SpringBrakeActive);
            }},
    });
}

// Reading a Brake: line consumes two numbers from the shared simulation engine, even if the line
// is empty. Everything that draws later depends on this count, so a draw more or less would change
// the course of a seeded simulation.
TEST(FizSections, BrakeDrawsTwiceFromTheSimulationEngine) {
    fiz_files files;
    // Has to be a reference: a copy would not see the draws made during the read.
    auto &engine = global_settings().simulation_random_engine;
    files.read_text("Brake: HiPP=5\nBrake:\n");
    // This is a draw too, the fifth since seeding if the two lines took four.
    auto const after_two_lines = engine();
    // Goes back to the seed set by the fiz_files constructor, so both sequences start at the same
    // point.
    physics_test::reset_simulation(5489u);
    for (int i = 0; i < 4; ++i) {
        // Skips the four numbers that the two lines are expected to take.
        engine();
    }
    // Equal values mean that both runs stand at the same place in the sequence.
    EXPECT_EQ(after_two_lines, engine());
}

// Gives the Cntrl. and Brake: keys in one read and checks their fields in one pass. The plain
// numbers mostly count upwards, so a value stored in the wrong field shows up as the number of
// another key.
TEST(FizSections, EveryKeyLandsInItsOwnField) {
    fiz_files files;
    auto const r = files.read_text(
        "Param. Type=ezt\n"
        "Cntrl. BrakeSystem=ElectroPneumatic BCPN=5 BDelay1=11 BDelay2=12 BDelay3=13 BDelay4=14 BrakeDelays=P "
        "BrakeOpModes=PNEP BrakeHandle=MHZ_EN57 HAO=yes HMO=Yes HGDP1=15 HGDP2=16 OMP=17 OPD=18 LocBrakeHandle=Knorr "
        "MaxBPMass=19 ASB=Manual LocalBrake=HydraulicBrake ManualBrake=yes DynamicBrake=Reversal DBAM=20 MCPN=21 "
        "SCPN=22 SCIM=23 DirChangeMaxPos=24 AutoRelay=YES CoupledCtrl=yes Camshaft=yes EIMCtrlType=7 "
        "LocalBrakeTraxx=yes EIMCtrlAddZeros=yes EIMCtrlEmergency=yes ScndS=yes IniCDelay=25 SCDelay=26 "
        "SCDDelay=27 FSCircuit=Yes BackwardsBranchesAllowed=28 AutomaticCabActivation=no InactiveCabFlag=29 SBD=30 "
        "ReleaseParkingBySpringBrake=yes ReleaseParkingBySpringBrakeWhenDoorIsOpen=yes SpringBrakeCutsOffDrive=no "
        "SpringBrakeDriveEmergencyVel=31 MainInitTime=32 MainStart=Disabled BatteryStart=Mixed "
        "ConverterStart=Converter ConverterStartDelay=33 ConverterOverloadWhenMainIsOff=no CompressorStart=Battery "
        "PantCompressorStart=Direction PantAutoValve=no PantEPValveStart=Manual PantEPValveSpring=no "
        "PantValveStart=Automatic PantValveSpring=no PantValveSolenoid=no FuelStart=Mixed OilStart=Converter "
        "WaterStart=Battery MotorBlowersStart=Direction CompartmentLightsStart=Manual GroundRelayStart=Mixed "
        "ConverterOverloadRelayStart=Automatic\n"
        "Brake: BrakeValve=EP2 NBpA=4 MBF=41 Size=42 TBF=43 MaxBP=4.4 BCN=3 MaxLBP=4.5 TareMaxBP=4.6 MedMaxBP=4.7 "
        "MaxASBP=4.8 BCR=0.3 BCD=0.31 BCS=0.32 BSA=0.33 BRE=0.34 BCM=0.35 BCMlo=0.36 BCMHi=0.37 BVV=0.38 BM=Cosid "
        "RM=0.39 RV=0.4 HiPP=5.1 LoPP=3.6 Vv=0.41 MinCP=0.42 MaxCP=0.43 MinCP_B=0.44 MaxCP_B=0.45 "
        "CompressorTankValve=yes CompressorSpeed=0.46 MinEVP=0.47 MaxEVP=0.48 EVArea=0.49 UBB1=51 UBB2=52 UBB3=53 "
        "LPOn=0.54 LPOff=0.55 HandlePipeUnlockPos=56 EmergencyCutsOffHandle=yes CompressorPower=Engine "
        "AirLeakRate=57 ReleaserPowerPosLock=yes\n");
    // The tables below have nothing to compare if the read failed, so the test ends here.
    ASSERT_TRUE(r.ok);
    // Makes sure that no value was refused as malformed.
    EXPECT_EQ(fiz_test::bad_vehicle_lines(r), 0u);
    // Refers into r, which owns the vehicle and has to outlive both tables.
    auto const &v = *r.vehicle;
    // An entry holds the key, the value read and the value expected; flags and integers become
    // double so that one loop can compare them all. Some values differ from the text on purpose:
    // MaxBPMass=19 is stored as 19000 and EIMCtrlType=7 is limited to 3. The start kinds run from
    // Disabled 0 through Manual, Automatic, Mixed, Converter and Battery to Direction 6.
    std::vector<std::pair<char const *, std::pair<double, double>>> const cntrl{
        {"BrakeSystem", {v.BrakeSystem, 2}}, {"BCPN", {v.BCPN, 5}}, {"BDelay1", {v.BDelay1, 11}},
        {"BDelay2", {v.BDelay2, 12}}, {"BDelay3", {v.BDelay3, 13}}, {"BDelay4", {v.BDelay4, 14}},
        {"BrakeDelays", {v.BrakeDelays, 2}}, {"BrakeDelayMode", {v.BrakeDelayMode, 2}},
        {"BrakeOpModes", {v.BrakeOpModes, 7}}, {"BrakeHandle", {v.BrakeHandle, 15}}, {"HAO", {v.HAO, 1}},
        {"HMO", {v.HMO, 1}}, {"HGDP1", {v.HGDP1, 15}}, {"HGDP2", {v.HGDP2, 16}}, {"OMP", {v.OMP, 17}},
        {"OPD", {v.OPD, 18}}, {"LocBrakeHandle", {v.LocBrakeHandle, 8}}, {"MaxBPMass", {v.MaxBPMass, 19000}},
        {"ASB", {v.ASB, 1}}, {"LocalBrake", {v.LocalBrake, 3}}, {"ManualBrake", {v.ManualBrake, 1}},
        {"DynamicBrake", {v.DynamicBrake, 4}}, {"DBAM", {v.DBAM, 20}}, {"MCPN", {v.MCPN, 21}},
        {"SCPN", {v.SCPN, 22}}, {"SCIM", {v.SCIM, 23}}, {"DirChangeMaxPos", {v.DirChangeMaxPos, 24}},
        {"AutoRelay", {v.AutoRelay, 1}}, {"CoupledCtrl", {v.CoupledCtrl, 1}}, {"Camshaft", {v.Camshaft, 1}},
        {"EIMCtrlType", {v.EIMCtrlType, 3}}, {"LocalBrakeTraxx", {v.LocalBrakeTraxx, 1}},
        {"EIMCtrlAddZeros", {v.EIMCtrlAddZeros, 1}}, {"EIMCtrlEmergency", {v.EIMCtrlEmergency, 1}},
        {"ScndS", {v.ScndS, 1}}, {"IniCDelay", {v.IniCDelay, 25}}, {"SCDelay", {v.SCDelay, 26}},
        {"SCDDelay", {v.SCDDelay, 27}}, {"FSCircuit", {v.FSCircuit, 1}},
        {"BackwardsBranchesAllowed", {v.BackwardsBranchesAllowed, 28}},
        {"AutomaticCabActivation", {v.AutomaticCabActivation, 0}}, {"InactiveCabFlag", {v.InactiveCabFlag, 29}},
        {"SBD", {v.SBD, 30}}, {"ReleaseParkingBySpringBrake", {v.ReleaseParkingBySpringBrake, 1}},
        {"ReleaseParkingBySpringBrakeWhenDoorIsOpen", {v.ReleaseParkingBySpringBrakeWhenDoorIsOpen, 1}},
        {"SpringBrakeCutsOffDrive", {v.SpringBrakeCutsOffDrive, 0}},
        {"SpringBrakeDriveEmergencyVel", {v.SpringBrakeDriveEmergencyVel, 31}},
        {"MainInitTime", {v.MainInitTime, 32}}, {"MainStart", {v.MainStart, 0}}, {"BatteryStart", {v.BatteryStart, 3}},
        {"ConverterStart", {v.ConverterStart, 4}}, {"ConverterStartDelay", {v.ConverterStartDelay, 33}},
        {"ConverterOverloadWhenMainIsOff", {v.ConverterOverloadWhenMainIsOff, 0}},
        {"CompressorStart", {v.CompressorStart, 5}}, {"PantCompressorStart", {v.PantCompressorStart, 6}},
        {"PantAutoValve", {v.PantAutoValve, 0}}, {"PantEPValveStart", {v.PantEPValveStart, 1}},
        {"PantEPValveSpring", {v.PantEPValveSpring, 0}}, {"PantValveStart", {v.Pantographs[1].StartType, 2}},
        {"PantValveSpring", {v.Pantographs[0].ValveSpring, 0}},
        {"PantValveSolenoid", {v.Pantographs[1].ValveSolenoid, 0}}, {"FuelStart", {v.FuelPump.StartType, 3}},
        {"OilStart", {v.OilPump.StartType, 4}}, {"WaterStart", {v.WaterPump.StartType, 5}},
        {"MotorBlowersStart", {v.MotorBlowers[1].StartType, 6}},
        {"CompartmentLightsStart", {v.CompartmentLightsStart, 1}}, {"GroundRelayStart", {v.GroundRelayStart, 3}},
        {"ConverterOverloadRelayStart", {v.ConverterOverloadRelayStart, 2}},
    };
    // Besides the keys themselves, this table covers fields without a key of that name, such as
    // BrakeSubsystem, LoadFlag, PipePressHigh and MinCPFirst. Two values are scaled: TBF=43
    // becomes 43000 and AirLeakRate=57 becomes 0.57.
    std::vector<std::pair<char const *, std::pair<double, double>>> const brake{
        {"BrakeValve", {v.BrakeValve, 24}}, {"BrakeSubsystem", {v.BrakeSubsystem, 5}}, {"NBpA", {v.NBpA, 4}},
        {"MBF", {v.MBF, 41}}, {"Size", {v.BrakeValveSize, 42}}, {"TBF", {v.TBF, 43000}}, {"MaxBP", {v.MaxBP, 4.4}},
        {"BCN", {v.BCN, 3}}, {"MaxLBP", {v.MaxLBP, 4.5}}, {"TareMaxBP", {v.TareMaxBP, 4.6}},
        {"MedMaxBP", {v.MedMaxBP, 4.7}}, {"MaxASBP", {v.MaxASBP, 4.8}}, {"BCR", {v.BCR, 0.3}},
        {"BCD", {v.BCD, 0.31}}, {"BCS", {v.BCS, 0.32}}, {"BSA", {v.BSA, 0.33}}, {"BRE", {v.BRE, 0.34}},
        {"BCM", {v.BCM, 0.35}}, {"BCMlo", {v.BCMlo, 0.36}}, {"BCMHi", {v.BCMHi, 0.37}}, {"LoadFlag", {v.LoadFlag, 1}},
        {"BVV", {v.BVV, 0.38}}, {"BM", {v.BM, 12}}, {"RM", {v.RM, 0.39}}, {"RV", {v.RV, 0.4}},
        {"HiPP", {v.HiPP, 5.1}}, {"PipePressHigh", {v.PipePressHigh, 5.1}}, {"LoPP", {v.LoPP, 3.6}},
        {"Vv", {v.Vv, 0.41}}, {"MinCP", {v.MinCP, 0.42}}, {"MaxCP", {v.MaxCP, 0.43}}, {"MinCP_B", {v.MinCP_B, 0.44}},
        {"MaxCP_B", {v.MaxCP_B, 0.45}}, {"MinCPFirst", {v.MinCPFirst, 0.42}}, {"MaxCPFirst", {v.MaxCPFirst, 0.43}},
        {"CompressorTankValve", {v.CompressorTankValve, 1}}, {"CompressorSpeed", {v.CompressorSpeed, 0.46}},
        {"MinEVP", {v.MinEVP, 0.47}}, {"MaxEVP", {v.MaxEVP, 0.48}}, {"EVArea", {v.EVArea, 0.49}},
        {"UBB1", {v.UBB1, 51}}, {"UBB2", {v.UBB2, 52}}, {"UBB3", {v.UBB3, 53}}, {"LPOn", {v.LPOn, 0.54}},
        {"LPOff", {v.LPOff, 0.55}}, {"HandlePipeUnlockPos", {v.HandlePipeUnlockPos, 56}},
        {"EmergencyCutsOffHandle", {v.EmergencyCutsOffHandle, 1}}, {"CompressorPower", {v.CompressorPower, 3}},
        {"AirLeakRate", {v.AirLeakRate, 0.57}}, {"ReleaserPowerPosLock", {v.ReleaserPowerPosLock, 1}},
    };
    // Goes through pointers, so the tables are not copied.
    for (auto const *table : {&cntrl, &brake}) {
        for (auto const &[key, values] : *table) {
            // The tolerance is relative, which leaves room for fields kept as float. Where 0 is
            // expected it is 0 too, and the value has to match exactly.
            EXPECT_NEAR(values.first, values.second, 1e-5 * std::abs(values.second)) << key;
        }
    }
    // 5.1 - 3.6 is not exactly 1.5 in binary, hence the small tolerance.
    EXPECT_NEAR(v.PipePressRange, 1.5, 1e-12);
}

} // namespace
