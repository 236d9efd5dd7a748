// Vehicle physics file sections of the drive: engine, power sources, circuit, switches, unit brake
// control, cruise control and the safety system.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fiz_support.h"

namespace {

using fiz_test::fiz_files;
using fiz_test::read_result;

using fiz_test::run_cases;

// Lets a case pin the exact number of complaints, so that a bad value reported twice fails as
// surely as one passed over in silence.
std::size_t bad(read_result const &r) { return fiz_test::bad_vehicle_lines(r); }

// Each case gives a name, the text of a vehicle file and a check that receives the vehicle and the
// whole read result. The cases pair normal values with missing, zero, negative and oversized ones,
// to show what the fields hold when the text is of no use.
TEST(FizEngineSection, TypesTransmissionAndGuards) {
    // Taken from a constructed vehicle instead of being written as a number, so the case without
    // nmax follows the constructor if its default changes.
    double const constructed_nmax = TVehiclePhysics(0.0, "x", "x", 0).nmax;
    run_cases({
        {"series motor", "Engine: EngineType=ElectricSeriesMotor Trans=17:74 TransEff=0.9 WindingRes=0 nmax=1200\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.TransFirst, 17);
                EXPECT_EQ(v.TransSecond, 74);
                // The ratio is the second number over the first, 74 / 17, or about 4.35.
                EXPECT_DOUBLE_EQ(v.TransRatio, 74.0 / 17.0);
                EXPECT_EQ(v.TransEff, 0.9);
                // A winding resistance of 0 in the text is replaced by 0.01, so the field does not
                // end up zero.
                EXPECT_EQ(v.WindingRes, 0.01);
                // Converted from revolutions per minute to revolutions per second: 1200 / 60 = 20.
                EXPECT_EQ(v.nmax, 20.0);
                EXPECT_EQ(v.MotorBlowers[0].Speed, v.MotorBlowers[1].Speed);
            }},
        {"series motor without nmax", "Engine: EngineType=ElectricSeriesMotor Trans=0:5\n",
            [constructed_nmax](TVehiclePhysics const &v, read_result const &) {
                // The division by 60 also happens when the key is absent, so the constructed value
                // is scaled as if it had been read.
                EXPECT_EQ(v.nmax, constructed_nmax / 60.0);
                // With Trans=0:5 the ratio would be 5 / 0; it becomes 1 instead.
                EXPECT_EQ(v.TransRatio, 1.0);
            }},
        {"transmission without a colon", "Engine: Trans=17 TransEff=0.9\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                EXPECT_TRUE(fiz_test::has_line(r.log, "Wrong transmition definition: 17"));
                EXPECT_TRUE(fiz_test::has_line(r.errors, "Wrong transmition definition: 17"));
                // Stands for the state before reading: a malformed Trans must leave both numbers
                // and the ratio as they were constructed.
                TVehiclePhysics const fresh(0.0, "x", "x", 0);
                EXPECT_EQ(v.TransFirst, fresh.TransFirst);
                EXPECT_EQ(v.TransSecond, fresh.TransSecond);
                EXPECT_EQ(v.TransRatio, fresh.TransRatio);
                // The bad Trans does not end the line, and the key after it is still read.
                EXPECT_EQ(v.TransEff, 0.9);
            }},
        {"transmission out of range", "Engine: Trans=99999999999:5\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // 99999999999 does not fit an int and is held at the largest one rather than
                // wrapping round. The ratio is then 5 over that maximum, tiny but still positive.
                EXPECT_EQ(v.TransFirst, std::numeric_limits<int>::max());
                EXPECT_EQ(v.TransRatio, 5.0 / std::numeric_limits<int>::max());
            }},
        {"induction motor", "Param. PWR=500\nEngine: EngineType=ElectricInductionMotor Pmax=400 fcfu=1.5 Flat=Yes\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Without an InvNo key there is one inverter, and the count agrees with the size
                // of the list. The two cases below keep that agreement for bad counts as well.
                EXPECT_EQ(v.InvNo, 1);
                EXPECT_EQ(v.Inverters.size(), 1u);
                // Only fcfu is given, and fcfuH takes its value from it.
                EXPECT_EQ(v.fcfuH, 1.5);
                EXPECT_EQ(v.RVentnmax, 1.0);
                EXPECT_TRUE(v.Flat);
            }},
        {"negative inverter count", "Engine: EngineType=ElectricInductionMotor InvNo=-3\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                // A count of -3 ends as an empty list with InvNo set to 0, and is reported once.
                // Code that loops up to InvNo therefore stays inside the list.
                EXPECT_EQ(v.Inverters.size(), 0u);
                EXPECT_EQ(v.InvNo, 0);
                EXPECT_EQ(bad(r), 1u);
            }},
        {"huge inverter count", "Engine: EngineType=ElectricInductionMotor InvNo=100000\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                // Limited to 64 entries, so a mistyped count cannot make the list grow to 100000.
                // InvNo is lowered along with it.
                EXPECT_EQ(v.Inverters.size(), 64u);
                EXPECT_EQ(v.InvNo, 64);
                EXPECT_EQ(bad(r), 1u);
            }},
        {"diesel engine", "Engine: EngineType=DieselEngine nmin=600 nmax=1500 ShuntMode=0.5 IsTC=yes TC_CP=0.7 "
                          "IsRetarder=yes R_MT=9 NominalCoolingPower=2470\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // 600 rev/min over 60 gives 10. The next three values follow from it, as the text
                // sets none of them: the threshold lies just below at 9.8, and the other two equal
                // nmin.
                EXPECT_EQ(v.nmin, 10.0);
                EXPECT_DOUBLE_EQ(v.nminThreshold, 9.8);
                EXPECT_EQ(v.nmin_hdrive, 10.0);
                EXPECT_EQ(v.nmin_retarder, 10.0);
                EXPECT_EQ(v.nmax, 25.0);
                // The field does not hold the number in the file: 0.5 in the text ends as 2.0
                // here.
                EXPECT_EQ(v.ShuntMode, 2.0);
                EXPECT_TRUE(v.ShuntModeAllowed);
                EXPECT_EQ(v.TC_CP, 0.7);
                EXPECT_EQ(v.R_MT, 9.0);
                EXPECT_EQ(v.EngineAIM, 1.0);
                EXPECT_EQ(v.CoolingPowerFactor, 0.5f);
            }},
        {"cooling power of 0", "Engine: EngineType=DieselEngine NominalCoolingPower=0\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                // A nominal power of 0 gives the neutral factor 1 and one complaint, where the
                // valid 2470 above gives 0.5 and none.
                EXPECT_EQ(v.CoolingPowerFactor, 1.f);
                EXPECT_EQ(bad(r), 1u);
            }},
        {"diesel-electric", "Engine: EngineType=DieselElectric Flat=yes ShuntMode=1 Vhyp=36 OilMaxPressure=0.5\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Flat=yes has no effect in this case, unlike Flat=Yes in the induction motor
                // case.
                EXPECT_FALSE(v.Flat);
                EXPECT_TRUE(v.ShuntModeAllowed);
                // The text has no Circuit: line, so these two limits stand without any current
                // being given.
                EXPECT_EQ(v.ImaxHi, 2);
                EXPECT_EQ(v.ImaxLo, 1);
                // Converted from km/h to m/s: 36 / 3.6 = 10.
                EXPECT_EQ(v.Vhyp, 10.0);
                // Neither diesel case gives this value in its text; it is 1.25 here and 1.0 for
                // the plain diesel engine.
                EXPECT_EQ(v.EngineAIM, 1.25);
                EXPECT_EQ(v.OilMaxPressure, 0.5f);
            }},
        {"an electric unit has no pressure switch", "Param. Type=ezt\nEngine: EngineType=Dumb MotorBlowersSpeed=3\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // The vehicle type from the Param. line decides this, not a key on the engine
                // line.
                EXPECT_FALSE(v.PressureSwitch);
                EXPECT_EQ(v.MotorBlowers[1].Speed, 3.f);
            }},
        {"fuel consumption with nmax 0", "DList: nmax=0 Mnmax=500 Mstand=100 NomFuelConsRate=850\nEND-DL\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // With nmax=0 the factor must still come out as an ordinary number; an infinite or
                // NaN result would fail the comparison.
                EXPECT_NEAR(v.FuelConsFactor, 2.513274, 1e-6);
            }},
    });
}

// Source names end up as number codes: these cases show 3 for Generator, 4 for Accumulator, 5 for
// CurrentCollector and 0 for no usable source. Changing the numbering breaks these expectations
// and the locomotive's.
TEST(FizPowerSections, SourcesCircuitAndSwitches) {
    run_cases({
        {"collector", "Param. PWR=1000\nPower: EnginePower=CurrentCollector CollectorsNo=2 MaxVoltage=3000\n",
            [](TVehiclePhysics const &v, read_result const &) {
                auto const &c = v.EnginePowerSource.CollectorParameters;
                EXPECT_EQ(v.EnginePowerSource.SourceType, 5);
                EXPECT_EQ(c.CollectorsNo, 2);
                // The voltage limits follow from MaxVoltage when they have no keys: 0.5 x 3000 =
                // 1500 here and 0.6 x 3000 = 1800 for InsetV.
                EXPECT_EQ(c.MinV, 1500.0);
                EXPECT_EQ(c.InsetV, 1800.0);
                // The two pressures and the layout are absent from the text, so these are the
                // values a collector gets by default.
                EXPECT_EQ(c.MinPress, 3.5);
                EXPECT_EQ(c.MaxPress, 5.0);
                EXPECT_EQ(c.PhysicalLayout, 3);
                // The collector's voltage is also carried up to the power source record that holds
                // it.
                EXPECT_EQ(v.EnginePowerSource.MaxVoltage, 3000.0);
            }},
        {"an unpowered vehicle keeps the parameters", "Power: EnginePower=CurrentCollector CollectorsNo=2 MaxVoltage=3000\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // With no PWR in the text the source is reset to 0, but the collector values
                // already read or derived stay in place.
                EXPECT_EQ(v.EnginePowerSource.SourceType, 0);
                EXPECT_EQ(v.EnginePowerSource.CollectorParameters.MinV, 1500.0);
                EXPECT_EQ(v.EnginePowerSource.CollectorParameters.InsetV, 1800.0);
                EXPECT_EQ(v.EnginePowerSource.CollectorParameters.MaxVoltage, 3000.0);
            }},
        {"physical layout", "Param. PWR=1\nPower: EnginePower=CurrentCollector CollectorsNo=2 PhysicalLayout=5 "
                            "SystemPower=Accumulator RS=Generator\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.EnginePowerSource.CollectorParameters.CollectorsNo, 2);
                EXPECT_EQ(v.SystemPowerSource.SourceType, 4);
                EXPECT_EQ(v.SystemPowerSource.RS, 3);
            }},
        {"wrong case", "Param. PWR=1\nPower: EnginePower=currentcollector PowerType=ElectricPower\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Source names must match in case. PWR=1 matters here: without it the source would
                // be 0 anyway, as in the unpowered case, and the spelling would not be tested.
                EXPECT_EQ(v.EnginePowerSource.SourceType, 0);
                EXPECT_EQ(v.EnginePowerSource.PowerType, 3);
            }},
        {"heating", "Clima: Heating=Generator HGeneratorEngine=DieselEngine HGeneratorMaxRPM=1800 HMaxVoltage=3000 "
                    "AlterHeating=PowerCable AlterHPowerTrans=SteamPower AlterHSteamPress=4\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.HeatingPowerSource.SourceType, 3);
                // Naming an engine for the generator does not set this field, although the speed
                // on the same line is read, as 1800 / 60 = 30.
                EXPECT_FALSE(v.HeatingPowerSource.GeneratorEngine);
                EXPECT_EQ(v.HeatingPowerSource.GeneratorMaxRPM, 30.0);
                EXPECT_EQ(v.HeatingPowerSource.MaxVoltage, 3000.0);
                // The alternative heating has its own key prefix and record, so its steam power
                // does not disturb the settings of the main heating.
                EXPECT_EQ(v.AlterHeatPowerSource.PowerType, 4);
                EXPECT_EQ(v.AlterHeatPowerSource.SteamPress, 4.0);
            }},
        {"a heater reads no supply limits", "Clima: Heating=Heater HMaxVoltage=3000\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // HMaxVoltage is passed over for a heater, while the generator case above reads
                // it. Comparing with a new TPowerSource avoids writing the default here.
                EXPECT_EQ(v.HeatingPowerSource.MaxVoltage, TPowerSource{}.MaxVoltage);
            }},
        {"unit relay settings", "Param. Type=ezt\nCircuit: IminLo=300 IminHi=400 ImaxLo=600\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_EQ(v.IminLo, 300);
                EXPECT_EQ(v.IminHi, 400);
                // The working currents start from the low settings, 300 and 600, even though the
                // text also gives an IminHi of 400.
                EXPECT_EQ(v.NotchCurrent, 300);
                EXPECT_EQ(v.OverloadCurrent, 600);
                EXPECT_EQ(v.TUHEX_Stages, 0);
            }},
        {"switch kinds", "Switches: Converter=Impulse RelayResetButton2=6\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // Switch kinds are stored in lower case, so Impulse and impulse compare equal
                // later on; source names, by contrast, must match as written.
                EXPECT_EQ(v.Converter, "impulse");
                EXPECT_EQ(v.PantographPresets, "0132");
                EXPECT_EQ(v.RelayResetButton2, 6);
            }},
    });
}

TEST(FizUnitSections, UnitBrakeCruiseControlAndSafety) {
    run_cases({
        {"unit brake defaults", "DCEMUED:\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // A header with no keys is valid and leaves these three at zero.
                EXPECT_EQ(v.CouplerCheck, 0);
                EXPECT_EQ(v.EP_max_Vel, 0.0);
                EXPECT_EQ(v.EP_delay, 0.0);
            }},
        {"speed buttons", "SpeedControl: SpeedButtons=40|x|80 MaxVel=140 SpeedCtrlType=Time\n",
            [](TVehiclePhysics const &v, read_result const &r) {
                TVehiclePhysics const fresh(0.0, "x", "x", 0);
                EXPECT_EQ(v.SpeedButtons[0], 40.0);
                // The x is not a number, so its slot keeps the constructed value and is reported
                // once. It still takes up a place: 80 lands in slot 2 and does not move forward.
                EXPECT_EQ(v.SpeedButtons[1], fresh.SpeedButtons[1]);
                EXPECT_EQ(v.SpeedButtons[2], 80.0);
                EXPECT_EQ(v.SpeedButtons[3], fresh.SpeedButtons[3]);
                EXPECT_EQ(v.MaxVel, 140.0);
                EXPECT_TRUE(v.SpeedCtrlTypeTime);
                EXPECT_FALSE(v.OverrideManual);
                EXPECT_EQ(bad(r), 1u);
            }},
        {"twelve buttons", "SpeedControl: SpeedButtons=1|2|3|4|5|6|7|8|9|10|11|12 SpeedCtrlType=time\n",
            [](TVehiclePhysics const &v, read_result const &) {
                // The tenth value must stay in slot 9; the surplus 11 and 12 may neither overwrite
                // nor shift it.
                EXPECT_EQ(v.SpeedButtons[9], 10.0);
                // Only Time with a capital selects this, as the case above shows; time leaves it
                // false.
                EXPECT_FALSE(v.SpeedCtrlTypeTime);
            }},
        {"an induction drive has the unit", "Engine: EngineType=ElectricInductionMotor\nCntrl. SCPN=3\n\nSpeedControl:\n",
            [](TVehiclePhysics const &v, read_result const &) { EXPECT_TRUE(v.SpeedCtrl); }},
        {"safety system", "Param. Vmax=160\nSecurity: AwareSystem=CabSignal,Sifa EmergencyBrakeWarningSignal=2\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_TRUE(v.SafetySystem.CabSignal);
                EXPECT_TRUE(v.SafetySystem.Sifa);
                // Listing other systems does not switch this one on. The names are parted by a
                // comma here and by | in the next case, and both forms are read.
                EXPECT_FALSE(v.SafetySystem.AwareActive);
                // No AwareMinSpeed is given, so it becomes a tenth of Vmax: 0.1 x 160 = 16. The
                // next case shows that an explicit 5 is kept.
                EXPECT_EQ(v.SafetySystem.AwareMinSpeed, 16.0);
                EXPECT_EQ(v.SafetySystem.EmergencyBrakeWarningSignal, 2);
            }},
        {"safety keys", "Security: AwareSystem=Active|SeparateAcknowledge AwareDelay=60 AwareMinSpeed=5 RadioStop=Yes\n",
            [](TVehiclePhysics const &v, read_result const &) {
                EXPECT_TRUE(v.SafetySystem.AwareActive);
                EXPECT_TRUE(v.SafetySystem.SeparateAcknowledge);
                EXPECT_EQ(v.SafetySystem.AwareDelay, 60.0);
                EXPECT_EQ(v.SafetySystem.AwareMinSpeed, 5.0);
                EXPECT_TRUE(v.SafetySystem.RadioStop);
            }},
    });
}

} // namespace
