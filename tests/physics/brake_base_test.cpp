// The valve base TBrake and the handle base TDriverHandle as the vehicle uses them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <typeinfo>

#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/friction_materials.h"
#include "physics/pneumatics.h"

namespace {

// MaxBP 3.8, BCR 0.2 m, BCD 0.1 m, BVV 80, two cylinders, delays G|P, material Disk1+Mg.
TBrake make_brake(int delays = brake_delay::G | brake_delay::P, int material = 137)
{
    // The default material 137 is 128 + 9; the friction test below uses 9 alone for Disk1.
    return TBrake(3.8, 0.2, 0.1, 80.0, 2, delays, material, 4, 2);
}

TEST(BrakeBase, ConstructorSizesTheValve)
{
    const TBrake brake = make_brake();
    // Stroke 0.1 x 2 cylinders x 0.2 squared x pi x 1000 gives about 25.13 litres.
    EXPECT_NEAR(brake.Cylinder->Capacity, 0.1 * 2 * 0.04 * std::numbers::pi * 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(brake.AuxReservoir->Capacity, 80.0);
    EXPECT_DOUBLE_EQ(brake.ValveChamber->Capacity, 0.25);
    // 80 x 0.0128 = 1.024, so this orifice grows with the auxiliary reservoir's volume.
    EXPECT_DOUBLE_EQ(brake.AuxOrifice, 80.0 * 0.0128);
    // The same cylinder dimensions without pi, scaled by MaxBP over 4.2: 0.008 x 210.88 x 3.8 /
    // 4.2 is about 1.526.
    EXPECT_NEAR(brake.CylinderOrifice, 2 * 0.04 * 0.1 * 210.88 * 3.8 / 4.2, 1e-12);
    EXPECT_DOUBLE_EQ(brake.MaxBP, 3.8);
    EXPECT_EQ(brake.AllowedDelayModes, 3);
    EXPECT_EQ(brake.DelayMode, brake_delay::P);
    EXPECT_EQ(brake.Status, 0);
    EXPECT_EQ(brake.SoundFlags, 0);
    EXPECT_DOUBLE_EQ(brake.BrakeCylinderPressure(), 0.0);
    EXPECT_DOUBLE_EQ(brake.AuxiliaryReservoirPressure(), 0.0);
    EXPECT_DOUBLE_EQ(brake.ValveChamberPressure(), 0.0);
    // An ASSERT, because typeid on a dereferenced null pointer throws instead of giving a type to
    // compare.
    ASSERT_NE(brake.Material, nullptr);
    EXPECT_EQ(typeid(*brake.Material), typeid(TDisk1)); // the 0x80 bit does not pick it
}

// Puts known pressures in, calls the setters and flow methods a hundred times and expects the same
// pressures out: the base stores air but moves none between pipe, reservoirs and cylinder.
TEST(BrakeBase, KeepsItsPressuresAndExchangesNoAir)
{
    TBrake brake = make_brake();
    // the parameter check's set-up sequence
    brake.SetLoadData(0.0, 3.8, 0.0);
    brake.SetRapidFactor(1.0);
    brake.SetAntiSlipPressure(1.2);
    brake.SetRapidThreshold(55.0);
    // The first value ends up in the valve chamber, the auxiliary reservoir and the control
    // reading, and the fourth in the cylinder. The 5.2 and the 3.5 show up in none of the values
    // checked here.
    brake.InitPressures(5.0, 5.2, 3.5, 4.0, brake_delay::G);
    EXPECT_DOUBLE_EQ(brake.MaxASBP, 1.2);
    EXPECT_DOUBLE_EQ(brake.RV, 55.0);
    EXPECT_EQ(brake.DelayMode, brake_delay::G);
    EXPECT_DOUBLE_EQ(brake.ValveChamberPressure(), 5.0);
    EXPECT_DOUBLE_EQ(brake.AuxiliaryReservoirPressure(), 5.0);
    EXPECT_DOUBLE_EQ(brake.GetControlReservoirPressure(), 5.0);
    // the cylinder holds capacity x 4.0, which reads 3.0
    EXPECT_DOUBLE_EQ(brake.Cylinder->Amount, brake.Cylinder->Capacity * 4.0);
    // The reading is one less than amount over capacity here, as in the next test, where 2.5 reads
    // 1.5; an empty cylinder reads 0.0, not -1.0.
    EXPECT_NEAR(brake.BrakeCylinderPressure(), 3.0, 1e-12);

    for (int step = 0; step < 100; ++step) {
        brake.SetLocalBrakePressure(2.0);
        brake.SetLoadMass(40000.0);
        brake.SetEPInput(1.0);
        brake.SetDynamicShare(0.5);
        // The pipe pressure alternates between 5.0 on even steps and 0.0 on odd ones, so neither a
        // full nor an empty pipe may draw a flow from the base.
        EXPECT_EQ(brake.GetPipeFlow(step % 2 ? 0.0 : 5.0, 0.01, 80.0), 0.0);
        EXPECT_EQ(brake.GetMainPipeFlow(8.0, 0.01), 0.0);
        EXPECT_EQ(brake.GetDynamicBrakePressure(), 0.0);
    }
    EXPECT_NEAR(brake.BrakeCylinderPressure(), 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(brake.AuxiliaryReservoirPressure(), 5.0);
    EXPECT_DOUBLE_EQ(brake.ValveChamberPressure(), 5.0);
    EXPECT_EQ(brake.GetStatus(), 0);
}

// Air queued with AddFlow changes no pressure until GetPipeFlow runs. The auxiliary then goes from
// 400 to 392, which over 80 is 4.9, and the valve chamber from 1.25 to 1.0, which over 0.25 is
// 4.0.
TEST(BrakeBase, StepAppliesPendingFlows)
{
    TBrake brake = make_brake();
    brake.InitPressures(5.0, 5.0, 3.5, 0.0, brake_delay::P);
    brake.AuxReservoir->AddFlow(-8.0);
    brake.ValveChamber->AddFlow(-0.25);
    brake.Cylinder->AddFlow(brake.Cylinder->Capacity * 2.5);
    // Still the old value: the queued -8.0 has not been applied yet.
    EXPECT_DOUBLE_EQ(brake.AuxiliaryReservoirPressure(), 5.0);
    brake.GetPipeFlow(5.0, 0.01, 0.0);
    EXPECT_DOUBLE_EQ(brake.AuxiliaryReservoirPressure(), 4.9);
    EXPECT_DOUBLE_EQ(brake.ValveChamberPressure(), 4.0);
    EXPECT_NEAR(brake.BrakeCylinderPressure(), 1.5, 1e-12);
    // The queue is cleared once applied; otherwise the next step would take the same 8.0 again.
    EXPECT_EQ(brake.AuxReservoir->PendingFlow, 0.0);
}

TEST(BrakeBase, LeakAndEmptying)
{
    TBrake brake = make_brake();
    brake.InitPressures(5.0, 5.0, 3.5, 4.0, brake_delay::P);
    brake.ApplyLeak(0.1);
    // the auxiliary loses 5 x 0.1 of its 400, the valve chamber 5 x 0.1 x 0.01 of its 1.25
    EXPECT_DOUBLE_EQ(brake.AuxReservoir->Amount, 399.5);
    // 5.0 in a capacity of 0.25 is an amount of 1.25, and the leak takes 0.005 of it.
    EXPECT_DOUBLE_EQ(brake.ValveChamber->Amount, 1.245);

    // Queued on purpose before the emptying: if only the amounts were cleared, the step at the end
    // would bring this air back.
    brake.AuxReservoir->AddFlow(3.0);
    brake.ValveChamber->AddFlow(1.0);
    brake.EmptyReservoirs();
    EXPECT_EQ(brake.AuxReservoir->Amount, 0.0);
    EXPECT_EQ(brake.AuxReservoir->PendingFlow, 0.0);
    EXPECT_EQ(brake.ValveChamber->Amount, 0.0);
    EXPECT_EQ(brake.ValveChamber->PendingFlow, 0.0);
    EXPECT_NEAR(brake.BrakeCylinderPressure(), 3.0, 1e-12); // the cylinder is not emptied
    // A further step confirms that nothing is left to flow into the emptied reservoir.
    brake.GetPipeFlow(5.0, 0.01, 0.0);
    EXPECT_EQ(brake.AuxiliaryReservoirPressure(), 0.0);
}

// A change is accepted when every bit asked for is allowed and the mode differs from the one in
// force. So P is refused as no change, and R with Mg is refused although R alone is allowed.
TEST(BrakeBase, DelayModeAcceptsOnlyAllowedChanges)
{
    struct Case { int mode; bool accepted; int after; };
    // allowed G|P|R, in force P
    const Case cases[] = {
        {brake_delay::G, true, brake_delay::G},
        {brake_delay::P, false, brake_delay::P},
        {brake_delay::Mg, false, brake_delay::P},
        {brake_delay::R | brake_delay::Mg, false, brake_delay::P},
        {brake_delay::G | brake_delay::R, true, brake_delay::G | brake_delay::R},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // A new valve for each case, since an accepted mode would become the starting point of the
        // next.
        TBrake brake = make_brake(brake_delay::G | brake_delay::P | brake_delay::R);
        EXPECT_EQ(brake.SetDelayMode(c.mode), c.accepted);
        EXPECT_EQ(brake.DelayMode, c.after);
    }
}

TEST(BrakeBase, StatusBits)
{
    struct Case { int code; int bits; };
    // The code's low bit maps to 0x40 and its second bit to 0x20, so the order is reversed and
    // code 3 sets both.
    const Case cases[] = {{0, 0}, {1, 0x40}, {2, 0x20}, {3, 0x60}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        TBrake brake = make_brake();
        // Both anti-slip bits start set, so codes 0, 1 and 2 must also clear what they do not
        // name, while braking and cut_off have to survive.
        brake.Status = brake_status::braking | brake_status::cut_off | 0x60;
        brake.SetAntiSlipBits(c.code);
        EXPECT_EQ(brake.GetStatus(), brake_status::braking | brake_status::cut_off | c.bits);
    }

    TBrake brake = make_brake();
    brake.Status = brake_status::braking;
    brake.SetReleaser(true);
    EXPECT_TRUE(brake.ReleaserActive());
    // Releasing adds its own bit and later removes just that one; the braking bit stays
    // throughout.
    EXPECT_EQ(brake.GetStatus(), brake_status::braking | brake_status::releaser);
    brake.SetReleaser(false);
    EXPECT_FALSE(brake.ReleaserActive());
    EXPECT_EQ(brake.GetStatus(), brake_status::braking);

    brake.SoundFlags = brake_sound::quick_service;
    EXPECT_EQ(brake.TakeSoundFlags(), brake_sound::quick_service);
    // Taking the flags also clears them, so each sound is handed out once.
    EXPECT_EQ(brake.TakeSoundFlags(), 0);

    brake.SetUniversalFunctions(0x11);
    EXPECT_EQ(brake.UniversalFunctions, 0x11);
}

TEST(BrakeBase, FrictionCoefficientTakesSpeedThenForce)
{
    // FR513 depends on the speed only, Disk1 on the force only
    const TBrake fr513 = make_brake(brake_delay::P, 11);
    // The speed is the first argument. Each material ignores one of the two, so swapped arguments
    // would change these results.
    EXPECT_NEAR(fr513.FrictionCoefficient(100.0, 5.0), 0.219, 1e-12);
    const TBrake disk = make_brake(brake_delay::P, 9);
    EXPECT_NEAR(disk.FrictionCoefficient(100.0, 0.0), 0.2375, 1e-12);
    // With the speed at 0 and a force of 30, Disk1 gives exactly 0, which the test compares
    // without a tolerance.
    EXPECT_EQ(disk.FrictionCoefficient(0.0, 30.0), 0.0);
}

// The base handle answers every query with zero or false and ignores its configuration; derived
// handles override what they need.
TEST(DriverHandleBase, NoActionAndAllZeroTable)
{
    TDriverHandle handle;
    EXPECT_EQ(handle.EmergencyPosition, 6);
    // Both flags are raised first so that InitHandle can be seen to clear them.
    handle.UsesPneumaticSteps = true;
    handle.UsesEPSteps = true;
    // Asks for both options, yet the base leaves HAO and HMO off.
    handle.ConfigureHandle(true, true, 0.5, 0.5, 2.0, 0.1);
    EXPECT_FALSE(handle.HAO);
    EXPECT_FALSE(handle.HMO);
    handle.InitHandle(5.0);
    EXPECT_FALSE(handle.UsesPneumaticSteps);
    EXPECT_FALSE(handle.UsesEPSteps);
    handle.AdjustReduction(0.3);

    // Runs from a position below zero up to the emergency position 6, all without flow.
    for (double position : {-2.0, 0.0, 1.0, 6.0})
        EXPECT_EQ(handle.GetPipeFlow(position, 5.0, 8.0, 0.01), 0.0);
    for (int index = 0; index < 12; ++index)
        EXPECT_EQ(handle.PositionTable(index), 0.0) << index;
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(handle.SoundLevel(index), 0.0) << index;
    EXPECT_EQ(handle.GetControlPressure(), 0.0);
    EXPECT_EQ(handle.GetEDBrakeDemand(4.0), 0.0);
    EXPECT_EQ(handle.GetEPBrakeDemand(), 0.0);
    EXPECT_EQ(handle.GetRegulatedPressure(), 0.0);

    // These two settings are stored, unlike the configuration above.
    handle.SetOverloadButton(true);
    handle.SetUniversalFunctions(handle_functions::charging_button);
    EXPECT_TRUE(handle.OverloadButton);
    EXPECT_EQ(handle.UniversalFunctions, handle_functions::charging_button);
}

} // namespace
