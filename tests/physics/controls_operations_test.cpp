// Driver controls: the train brake handle, the main controller, the muscle drive, brake delay,
// damaged motors and the brake-load setting.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics/brake.h"
#include "physics/vehicle_physics.h"
#include "controls_fixtures.h"

namespace {

using physics_test::fv4a_positions_handle;
using physics_test::make_vehicle;
using physics_test::vehicle_def;

// The fixture handle supplies the position table while BrakeHandle alone selects the type, so a
// test can change the type and keep the table. BCPN equals the table's second entry, 6, and lies
// above every position the tests set.
std::unique_ptr<TVehiclePhysics> make_cab_vehicle(int brake_handle) {
    auto vehicle = make_vehicle();
    vehicle->TrainHandle = std::make_shared<fv4a_positions_handle>();
    vehicle->BrakeHandle = brake_handle;
    vehicle->BCPN = 6;
    return vehicle;
}

TEST(BrakeHandle, PressedBelowItsLowestPositionStopsAtTheHandlesBottomPosition) {
    struct row {
        int brake_handle;
        int bottom;
    };
    // 2 is the FV4a type; 3 stands for any other type with the same position table.
    for (auto const r : std::vector<row>{{2, -2}, {3, -1}}) {
        SCOPED_TRACE(r.brake_handle);
        auto vehicle = make_cab_vehicle(r.brake_handle);
        // Raising the handle to 3 first makes the next call a real descent through several
        // positions. A fresh type 2 handle already stands at -2 and would show nothing.
        vehicle->SetBrakeHandlePosition(3.0);
        ASSERT_EQ(vehicle->BrakeHandlePos, 3);

        vehicle->SetBrakeHandlePosition(-10.0);
        EXPECT_EQ(vehicle->BrakeHandleLever, -2.0) << "clamped to the handle's minimum";
        EXPECT_EQ(vehicle->BrakeHandlePosReal, -2.0);
        EXPECT_EQ(vehicle->BrakeHandlePos, r.bottom);
        // At the bottom a further step reports false and moves nothing. For type 3 this holds at
        // -1, although the lever and the real position already read -2.0.
        EXPECT_FALSE(vehicle->StepBrakeHandle(-1.0));
        EXPECT_EQ(vehicle->BrakeHandlePos, r.bottom);
    }
}

TEST(BrakeHandle, WalksOneStepAtATimeAndIgnoresTheLeverPositionItAlreadyHas) {
    auto vehicle = make_cab_vehicle(2);
    ASSERT_EQ(vehicle->BrakeHandlePos, -2);
    ASSERT_EQ(vehicle->BrakeHandleLever, -2.0) << "a fresh lever stands at the integer position";
    vehicle->SetBrakeHandlePosition(0.0);
    EXPECT_EQ(vehicle->BrakeHandlePos, 0) << "a fresh handle moves to 0";
    // A second, untouched vehicle is needed because the first has already moved. Loading the row
    // of position -2 would set PipePressure to -1.0, so 0.0 proves that the call returned before
    // touching the row.
    auto const unmoved = make_cab_vehicle(2);
    unmoved->SetBrakeHandlePosition(-2.0);
    EXPECT_EQ(unmoved->BrakeHandleRow.PipePressure, 0.0) << "same lever position: not even the row is loaded";

    vehicle->SetBrakeHandlePosition(-2.0);
    ASSERT_EQ(vehicle->BrakeHandleRow.PipePressure, -1.0) << "the default row of position -2";
    // The two table rows and the pipe get three different pressures, so the checks below can tell
    // which source each result came from.
    vehicle->BrakePressureTable[-1].PipePressure = 5.0;
    vehicle->BrakePressureTable[1].PipePressure = 3.5;
    vehicle->BrakePipePressure = 4.2;

    // Passing position -1 on the way up holds the pipe at its present pressure.
    vehicle->SetBrakeHandlePosition(1.5);
    // The walk from -2 to 1.5 passes -1, 0 and 1. The integer position drops the fraction and
    // BrakeHandlePosReal keeps it. The target stays at the 4.2 taken from the pipe, not the 5.0 of
    // row -1, while the loaded row is that of the last position.
    EXPECT_EQ(vehicle->BrakeHandlePos, 1);
    EXPECT_EQ(vehicle->BrakeHandlePosReal, 1.5);
    EXPECT_DOUBLE_EQ(vehicle->PipeTargetPressure, 4.2);
    EXPECT_EQ(vehicle->BrakeHandleRow.PipePressure, 3.5);
    EXPECT_TRUE(vehicle->StepBrakeHandle(1.0)) << "further up is possible below BCPN";
}

// A count of 1 lowers by one notch, whatever its resistance. A count of 2 walks on until it meets
// a notch without resistance or reaches 0: from 4 it passes 3 (1.0) and stops at 2, and from 2 it
// passes 1 (2.0) and ends at 0.
TEST(MainController, DownOnASeriesMotorVehicle) {
    struct row {
        int start;
        int count;
        int expected;
    };
    // Positions 2 and 4 are the running notches (no resistance).
    std::vector<row> const rows{
        {4, 1, 3},
        {4, 2, 2},
        {3, 2, 2},
        {2, 2, 0},
        {1, 2, 0},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " count " << r.count);
        auto vehicle = physics_test::make_series_motor_vehicle();
        auto trailer = make_vehicle();
        trailer->MCPN = 4;
        // The trailer starts level with the motor vehicle, so it can reach the expected position
        // only through the command sent over the coupling.
        trailer->MainCtrlPos = r.start;
        physics_test::join(*vehicle, 1, *trailer, 0, physics_test::control_coupled);
        vehicle->MainCtrlPos = r.start;

        EXPECT_TRUE(vehicle->MainControllerDown(r.count));
        EXPECT_EQ(vehicle->MainCtrlPos, r.expected);
        EXPECT_EQ(trailer->MainCtrlPos, r.expected) << "\"MainCtrl\" sent";
    }

    auto vehicle = physics_test::make_series_motor_vehicle();
    EXPECT_FALSE(vehicle->MainControllerDown(2)) << "at position 0 nothing lowers";
    EXPECT_EQ(vehicle->MainCtrlPos, 0);
    // Position 4 leaves room to lower, so the missing active cab is the only reason left for the
    // refusal.
    vehicle->MainCtrlPos = 4;
    vehicle->ActiveCab = 0;
    EXPECT_FALSE(vehicle->MainControllerDown(1)) << "no active cab";
    EXPECT_EQ(vehicle->MainCtrlPos, 4);
}

TEST(MainController, RepeatedLoweringOfADumbVehicleStopsAtZero) {
    vehicle_def def;
    def.engine_type = 1;
    def.mcpn = 10;
    auto vehicle = make_vehicle(def);
    vehicle->ActiveCab = 1;
    vehicle->MainCtrlPos = 3;
    // The count of 10 exceeds the 3 notches available, and the position must end at 0 instead of
    // going negative.
    EXPECT_TRUE(vehicle->MainControllerDown(10));
    EXPECT_EQ(vehicle->MainCtrlPos, 0);
}

std::unique_ptr<TVehiclePhysics> make_muscle_driven(int active_cab) {
    vehicle_def def;
    def.engine_type = 2;
    def.ftmax = 500.0;
    def.power = 1.0; // kW
    auto vehicle = make_vehicle(def);
    vehicle->EnginePowerSource.SourceType = 1; // internal
    vehicle->EnginePowerSource.PowerType = 1;  // muscle power
    vehicle->ActiveCab = active_cab;
    return vehicle;
}

// At standstill the power limit would be 1000 x 1 kW / 0.1 m/s = 10000 N, so the 500 N of ftmax
// decides. Each push of 1.0 adds 1.0 to the effort. Push 1001 starts with 1000 used and still
// works, and the next starts with 1001 and is refused, so the effort is tested before the push is
// added.
TEST(PushDrive, GivesItsForceUntilTheEffortIsUsedUp) {
    auto vehicle = make_muscle_driven(-1);
    for (int push = 1; push <= 1001; ++push) {
        ASSERT_TRUE(vehicle->PushDrive(1.0)) << push;
        ASSERT_EQ(vehicle->PushForce, 500.0);
    }
    EXPECT_EQ(vehicle->EffortUsed, 1001.0);
    EXPECT_FALSE(vehicle->PushDrive(1.0));
    EXPECT_EQ(vehicle->PushForce, 0.0);
    // The push sets the reverser to the active cab's sign, here -1, and the direction is the
    // product of both: -1 x -1 = 1.
    EXPECT_EQ(vehicle->ReverserPos, -1);
    EXPECT_EQ(vehicle->TravelDirection, 1) << "ActiveCab squared";
}

TEST(PushDrive, IsLimitedByPowerWhenMovingAndNeedsMusclePower) {
    auto vehicle = make_muscle_driven(1);
    // The negative speed shows that the power limit uses the magnitude. The resulting 100 N lies
    // below the 500 N maximum, and the argument 2.0 doubles it.
    vehicle->Velocity = -9.9;
    ASSERT_TRUE(vehicle->PushDrive(2.0));
    // 1000 x 1 kW / (9.9 + 0.1) m/s = 100 N per unit
    EXPECT_DOUBLE_EQ(vehicle->PushForce, 200.0);

    auto engine_driven = make_muscle_driven(1);
    engine_driven->EnginePowerSource.PowerType = 2;
    EXPECT_FALSE(engine_driven->PushDrive(1.0));
    EXPECT_EQ(engine_driven->PushForce, 0.0);
    EXPECT_EQ(engine_driven->EffortUsed, 0.0);
}

// A mode is a set of bits, and all of them must be allowed: 5 (4 + 1) passes, while 12 (8 + 4) is
// refused because of its 8. Mode 2 is refused for another reason, as it is already set.
TEST(BrakeDelay, OnlyModesTheValveAllowsAreTakenAndSentOn) {
    struct row {
        int mode;
        bool accepted;
        int mode_after;
    };
    // The valve allows G, P and R (7) and starts in P.
    std::vector<row> const rows{{4, true, 4}, {1, true, 1}, {5, true, 5}, {8, false, 2}, {12, false, 2}, {2, false, 2}};
    for (auto const &r : rows) {
        SCOPED_TRACE(r.mode);
        auto vehicle = make_vehicle();
        auto wagon = make_vehicle();
        physics_test::join(*vehicle, 1, *wagon, 0, physics_test::control_coupled);
        vehicle->ActiveCab = 1;
        // The bit is set beforehand because an accepted change clears it and a refused one must
        // leave it alone.
        vehicle->Brake->Status |= brake_status::antislip_add;

        EXPECT_EQ(vehicle->SetBrakeDelay(r.mode), r.accepted);
        EXPECT_EQ(vehicle->BrakeDelayMode, r.mode_after);
        EXPECT_EQ(vehicle->Brake->DelayMode, r.mode_after);
        EXPECT_EQ((vehicle->Brake->Status & brake_status::antislip_add) != 0, !r.accepted);
        EXPECT_EQ(wagon->BrakeDelayMode, r.mode_after) << "sent only when accepted";
    }
}

TEST(CutOutDamagedMotors, HalvesThePoweredAxlesOfADamagedSeriesMotorVehicleWithoutActiveCab) {
    struct row {
        int engine_type;
        int active_cab;
        int damage;
        bool acts;
    };
    // The first row meets all three conditions and each later row breaks one: the cab, the damage
    // bit 0x20, the engine type. Only bit 0x20 is cleared, so 0x80 survives the cut-out.
    std::vector<row> const rows{
        {3, 0, 0x20 | 0x80, true},
        {3, 1, 0x20, false},
        {3, 0, 0x80, false},
        {1, 0, 0x20, false},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(testing::Message() << r.engine_type << " cab " << r.active_cab << " damage " << r.damage);
        auto vehicle = physics_test::make_series_motor_vehicle();
        vehicle->EngineType = r.engine_type;
        vehicle->ActiveCab = r.active_cab;
        vehicle->Damage = r.damage;
        ASSERT_EQ(vehicle->NPoweredAxles, 4);

        EXPECT_EQ(vehicle->CutOutDamagedMotors(), r.acts);
        EXPECT_EQ(vehicle->NPoweredAxles, r.acts ? 2 : 4);
        EXPECT_EQ(vehicle->Damage, r.acts ? 0x80 : r.damage);
    }
    // Halving is an integer division, so 3 powered axles become 1.
    auto three_axles = physics_test::make_series_motor_vehicle();
    three_axles->ActiveCab = 0;
    three_axles->NPoweredAxles = 3;
    three_axles->Damage = 0x20;
    EXPECT_TRUE(three_axles->CutOutDamagedMotors());
    EXPECT_EQ(three_axles->NPoweredAxles, 1);
}

// With MedMaxBP at 0 the middle flag 2 is skipped and the setting jumps between 1 and 3; above 0
// it goes through 2. BCM follows the direction and not the flag reached: an increase that acts
// gives 1.6 even at flag 2, and a decrease that acts gives 0.8 there. Flag 0 cannot be raised, and
// a MaxBPMass of 2.0 blocks both directions.
TEST(BrakeLoadSetting, StepsBetweenItsEnds) {
    struct row {
        bool increase;
        int flag;
        double med_max_bp;
        double max_bp_mass;
        bool acts;
        int flag_after;
        double bcm_after;
    };
    // BCM starts at 1.0; the low setting gives 0.8 and the high one 1.6.
    std::vector<row> const rows{
        {true, 1, 0.0, 1.0, true, 3, 1.6},
        {true, 1, 2.5, 1.0, true, 2, 1.6},
        {true, 2, 2.5, 1.0, true, 3, 1.6},
        {true, 3, 2.5, 1.0, false, 3, 1.0},
        {true, 0, 2.5, 1.0, false, 0, 1.0},
        {true, 1, 2.5, 2.0, false, 1, 1.0},
        {false, 3, 0.0, 1.0, true, 1, 0.8},
        {false, 3, 2.5, 1.0, true, 2, 0.8},
        {false, 2, 2.5, 1.0, true, 1, 0.8},
        {false, 1, 2.5, 1.0, false, 1, 1.0},
        {false, 3, 2.5, 2.0, false, 3, 1.0},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(testing::Message() << (r.increase ? "increase from " : "decrease from ") << r.flag
                                        << " MedMaxBP " << r.med_max_bp << " MaxBPMass " << r.max_bp_mass);
        auto vehicle = make_vehicle();
        vehicle->LoadFlag = r.flag;
        vehicle->MedMaxBP = r.med_max_bp;
        vehicle->MaxBPMass = r.max_bp_mass;
        vehicle->BCMlo = 0.8;
        vehicle->BCMHi = 1.6;
        bool const acted = r.increase ? vehicle->IncreaseBrakeLoadSetting() : vehicle->DecreaseBrakeLoadSetting();
        EXPECT_EQ(acted, r.acts);
        EXPECT_EQ(vehicle->LoadFlag, r.flag_after);
        EXPECT_EQ(vehicle->BCM, r.bcm_after);
    }
}

} // namespace
