// Traction and auxiliary controls: the main controller's walk to a running notch, the secondary
// controller and the "et42" braking notch, the reverser, the line-breaker interlocks, relay resets,
// the auxiliary switches and the cruise-control and manual-brake set points.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "controls_fixtures.h"

namespace {

using physics_test::join;
using physics_test::make_series_motor_vehicle;
using physics_test::make_vehicle;
using physics_test::vehicle_def;

// A series-motor vehicle with the given resistances in rows 1.., forward, cab active, and a
// control-coupled neighbour behind it that shows what was sent.
struct series_pair {
    // The couplers hold plain pointers to each other's vehicle, so both owners are kept together
    // and live equally long.
    std::unique_ptr<TVehiclePhysics> motor;
    std::unique_ptr<TVehiclePhysics> receiver;
};

series_pair make_series_pair(std::vector<double> const &resistances) {
    series_pair pair{make_series_motor_vehicle(), make_vehicle()};
    auto &motor = *pair.motor;
    motor.MCPN = static_cast<int>(resistances.size());
    // Row 0 keeps the fixture's resistance and the list fills the rows from 1, so {5.0, 3.0, 0.0,
    // 2.0, 0.0} gives an MCPN of 5 with running notches at 3 and 5.
    for (std::size_t row = 0; row < resistances.size(); ++row) {
        motor.RList[row + 1].R = resistances[row];
        // The fixture filled only rows 0 to 4, so a list of five values needs the group count set
        // for row 5 here.
        motor.RList[row + 1].ParallelGroups = 1;
    }
    motor.ReverserPos = 1;
    // The receiver's limits are no lower than those the tests give the motor, so every position
    // sent lies within them.
    pair.receiver->MCPN = motor.MCPN;
    pair.receiver->SCPN = 3;
    join(motor, 1, *pair.receiver, 0, physics_test::control_coupled);
    // Returning the pair can move only the owning pointers. The vehicles keep their heap
    // addresses, so the partner pointers made by join stay valid.
    return pair;
}

TEST(MainControllerUp, SeriesMotorWalksToTheNextRunningNotch) {
    // The walk passes notch 1 (5.0) and notch 2 (3.0) and stops at 3, the first without
    // resistance. It returns false although the position changed, so a caller must compare
    // positions instead of trusting the result.
    auto pair = make_series_pair({5.0, 3.0, 0.0, 2.0, 0.0});
    EXPECT_FALSE(pair.motor->MainControllerUp(5)) << "the walk itself reports no change";
    EXPECT_EQ(pair.motor->MainCtrlPos, 3);
    EXPECT_EQ(pair.receiver->MainCtrlPos, 3) << "each step sent its position";

    // A count of 1 moves a single notch and does report the change, even though notch 4 has a
    // resistance of 2.0.
    EXPECT_TRUE(pair.motor->MainControllerUp(1));
    EXPECT_EQ(pair.motor->MainCtrlPos, 4);

    // The same table and count leave an et40 at 0, so the vehicle type alone switches the walk
    // off.
    auto et40 = make_series_pair({5.0, 3.0, 0.0, 2.0, 0.0});
    et40.motor->Type = train_type::et40;
    EXPECT_FALSE(et40.motor->MainControllerUp(5));
    EXPECT_EQ(et40.motor->MainCtrlPos, 0);
}

TEST(MainControllerUp, TableWithoutRunningNotchStopsAtTheTopAndDoesNotHang) {
    // No row holds 0.0, so the search for a running notch can end only at MCPN, which is 3 here.
    auto pair = make_series_pair({5.0, 4.0, 3.0});
    EXPECT_FALSE(pair.motor->MainControllerUp(5));
    EXPECT_EQ(pair.motor->MainCtrlPos, 3);
    EXPECT_FALSE(pair.motor->MainControllerUp(5)) << "at MCPN nothing changes";
    EXPECT_EQ(pair.motor->MainCtrlPos, 3);
}

TEST(MainControllerUp, CoupledControllerRaisesTheSecondaryAtTheTop) {
    auto pair = make_series_pair({0.0, 0.0});
    pair.motor->CoupledCtrl = true;
    pair.motor->SCPN = 2;
    // Writing the field directly sends nothing, so the 2 found at the receiver below comes from
    // the step itself, which sends the main position along with the secondary one.
    pair.motor->MainCtrlPos = 2;
    EXPECT_TRUE(pair.motor->MainControllerUp(1));
    EXPECT_EQ(pair.motor->MainCtrlPos, 2);
    EXPECT_EQ(pair.motor->ScndCtrlPos, 1);
    EXPECT_EQ(pair.receiver->MainCtrlPos, 2);
    EXPECT_EQ(pair.receiver->ScndCtrlPos, 1);
}

// The steps build on each other: the first enters the braking notch from position 0, the second
// leaves it, and only the third reaches field step 1.
TEST(SecondaryController, Et42HandleEngagesAndReleasesTheDynamicBrake) {
    auto pair = make_series_pair({0.0, 0.0});
    auto &motor = *pair.motor;
    motor.Type = train_type::et42;
    motor.DynamicBrake = 2;
    motor.SCPN = 2;
    motor.ImaxLo = 400; // an "et42" on its high overload setting takes no field step
    motor.ImaxHi = 500;
    motor.OverloadCurrent = 400;
    EXPECT_TRUE(motor.SecondaryControllerDown(1));
    EXPECT_TRUE(motor.DynamicBrakeActive);
    EXPECT_TRUE(pair.receiver->DynamicBrakeActive) << "written into the control-coupled neighbour";
    // The braking notch is not stored as a position. ScndCtrlPos stays at 0 and the display value
    // of -1 comes from the dynamic brake being active, so code that reads ScndCtrlPos alone cannot
    // see the notch.
    EXPECT_EQ(motor.ScndCtrlDisplayPosition(), -1);
    EXPECT_EQ(motor.ScndCtrlPos, 0);

    EXPECT_TRUE(motor.SecondaryControllerUp(1));
    EXPECT_FALSE(motor.DynamicBrakeActive);
    EXPECT_FALSE(pair.receiver->DynamicBrakeActive);
    EXPECT_EQ(motor.ScndCtrlPos, 0) << "leaving the notch is the whole step";
    EXPECT_EQ(motor.ScndCtrlDisplayPosition(), 0);

    EXPECT_TRUE(motor.SecondaryControllerUp(1));
    EXPECT_EQ(motor.ScndCtrlPos, 1);
    EXPECT_EQ(pair.receiver->ScndCtrlPos, 1);
}

TEST(Reverser, RefusedAboveTheChangePositionAndWithoutCabOnlyWithTheFlag) {
    struct row {
        char const *name;
        int main_ctrl;
        int active_cab;
        int inactive_cab_flag;
        bool moves;
    };
    // The change position itself still permits a move: 1 passes with DirChangeMaxPos at 1, and 2
    // does not. Flag 0x80 matters only without an active cab, as the last row shows.
    std::vector<row> const rows{
        {"at the change position", 1, 1, 0, true},
        {"above it", 2, 1, 0, false},
        {"no cab, no flag", 0, 0, 0, true},
        {"no cab, flag 0x80", 0, 0, 0x80, false},
        {"cab active, flag 0x80", 0, 1, 0x80, true},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        auto vehicle = make_series_motor_vehicle();
        vehicle->DirChangeMaxPos = 1;
        vehicle->MainCtrlPos = r.main_ctrl;
        vehicle->ActiveCab = r.active_cab;
        vehicle->InactiveCabFlag = r.inactive_cab_flag;
        EXPECT_EQ(vehicle->ReverserForward(), r.moves);
        EXPECT_EQ(vehicle->ReverserPos, r.moves ? 1 : 0);
        // Backward is one step down, from 1 to 0 and not straight to -1. In the refused rows both
        // calls leave the reverser at 0.
        EXPECT_EQ(vehicle->ReverserBackward(), r.moves);
        EXPECT_EQ(vehicle->ReverserPos, 0);
    }
}

// A series-motor vehicle whose line breaker may close: 3000 V on the pantograph.
std::unique_ptr<TVehiclePhysics> make_closable_series_motor() {
    auto vehicle = make_series_motor_vehicle();
    vehicle->EnginePowerSource.SourceType = power_source_kind::current_collector;
    // The voltage row sets exactly half of this value, 1500 V, and is refused, so the breaker
    // needs more than half.
    vehicle->EnginePowerSource.MaxVoltage = 3000.0;
    vehicle->PantographVoltage = 3000.0;
    // The idle time must be greater than SCDelay. Here 2.0 exceeds 1.0, and the row that makes
    // them equal is refused.
    vehicle->SCDelay = 1.0;
    vehicle->IdleTime = 2.0;
    // The row with NotchPos at 1 relies on this flag to make the vehicle one with a camshaft.
    vehicle->Camshaft = true;
    return vehicle;
}

// Each row spoils one condition of a vehicle that could otherwise close its breaker. The closing
// part proves that the unspoiled vehicle does close, without which a refusal could have some other
// cause. A new interlock therefore needs its good value in make_closable_series_motor and its bad
// value in a row.
TEST(SwitchMain, EachInterlockKeepsTheLineBreakerOpen) {
    struct row {
        char const *name;
        std::function<void(TVehiclePhysics &)> setup;
    };
    std::vector<row> const rows{
        {"half the voltage", [](TVehiclePhysics &v) { v.PantographVoltage = 1500.0; }},
        {"secondary controller", [](TVehiclePhysics &v) { v.ScndCtrlPos = 1; }},
        {"initialisation timer", [](TVehiclePhysics &v) { v.MainInitTimer = 0.5; }},
        {"ground relay open", [](TVehiclePhysics &v) { v.GroundRelayClosed = false; }},
        {"switching delay", [](TVehiclePhysics &v) { v.IdleTime = v.SCDelay; }},
        {"camshaft in a power position", [](TVehiclePhysics &v) { v.NotchPos = 1; }},
        {"derailed", [](TVehiclePhysics &v) { v.Damage = damage::derailed; }},
        {"held open", [](TVehiclePhysics &v) { v.FailureFlags = 1; }},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        auto vehicle = make_closable_series_motor();
        r.setup(*vehicle);
        EXPECT_FALSE(vehicle->SetMainSwitch(true, 0));
        EXPECT_FALSE(vehicle->LineBreakerClosed);
    }
    auto vehicle = make_closable_series_motor();
    EXPECT_TRUE(vehicle->SetMainSwitch(true, 0));
    EXPECT_TRUE(vehicle->LineBreakerClosed);
    // Closing restarts the idle time. As 0.0 is not above SCDelay, another closing has to wait
    // again.
    EXPECT_EQ(vehicle->IdleTime, 0.0);
}

TEST(SwitchMain, DieselOnlyRequestsTheEngineStartAndOpeningKeepsSwitchedPumps) {
    vehicle_def def;
    def.engine_type = engine_type::diesel_electric;
    def.mcpn = 4;
    auto diesel = make_vehicle(def);
    diesel->BatteryCircuitOn = true;
    diesel->IdleTime = 1.0;
    diesel->MainInitTime = 2.0;
    // True means here that the request was accepted, not that the breaker closed, so the pending
    // flag and the breaker are checked separately.
    EXPECT_TRUE(diesel->SetMainSwitch(true, 2));
    EXPECT_TRUE(diesel->MainSwitchStartPending);
    EXPECT_FALSE(diesel->LineBreakerClosed);

    diesel->LineBreakerClosed = true; // as the engine start leaves it
    // Both pumps run, but only the water pump has its switch on. Opening the breaker stops the one
    // that has no switch holding it.
    diesel->FuelPump.Active = true;
    diesel->WaterPump.Active = true;
    diesel->WaterPump.SwitchOn = true;
    diesel->SwitchMain(false);
    EXPECT_FALSE(diesel->LineBreakerClosed);
    EXPECT_FALSE(diesel->FuelPump.Active);
    EXPECT_TRUE(diesel->WaterPump.Active);
}

TEST(ResetRelays, SendsTheResetEvenWhenNothingWasReset) {
    auto vehicle = make_series_motor_vehicle();
    auto neighbour = make_series_motor_vehicle();
    join(*vehicle, 1, *neighbour, 0, physics_test::control_coupled);
    vehicle->ReverserPos = 1;
    neighbour->ReverserPos = 1;
    neighbour->MotorOverloadTripped = true;
    neighbour->BatteryCircuitOn = true;
    // The result speaks only for the vehicle called. Nothing was tripped there, hence false, yet
    // the neighbour's relay is reset by the command sent on.
    EXPECT_FALSE(vehicle->ResetRelays(4, 2));
    EXPECT_FALSE(neighbour->MotorOverloadTripped);
    // Masking with 9 and comparing with 9 requires both bits, 1 and 8, and ignores other sounds.
    EXPECT_EQ(neighbour->SoundFlags & 9, 9);

    // The relay stays tripped through the three refusals that follow, so the final call has
    // something to reset and each refusal has its own cause: power, mask, button number.
    vehicle->TripMotorOverloadRelay();
    EXPECT_TRUE(vehicle->MotorOverloadTripped);
    EXPECT_TRUE(vehicle->MotorOverloadIndication);
    EXPECT_FALSE(vehicle->ResetUniversalRelay(0, 0)) << "no low-voltage power";
    vehicle->BatteryCircuitOn = true;
    EXPECT_FALSE(vehicle->ResetUniversalRelay(0, 0)) << "button without a mask";
    EXPECT_FALSE(vehicle->ResetUniversalRelay(3, 0)) << "no such button";
    // Button 0 takes its mask from RelayResetButton1, and 4 is the relay bit passed to ResetRelays
    // above.
    vehicle->RelayResetButton1 = 4;
    EXPECT_TRUE(vehicle->ResetUniversalRelay(0, 0));
    EXPECT_FALSE(vehicle->MotorOverloadTripped);
}

TEST(InUnit, TrailerShowsItsPoweredNeighboursTheLaterEndWinning) {
    auto front = make_series_motor_vehicle();
    auto trailer = make_vehicle();
    auto rear = make_series_motor_vehicle();
    join(*front, 1, *trailer, 0, physics_test::control_coupled);
    join(*trailer, 1, *rear, 0, physics_test::control_coupled);
    front->MotorOverloadTripped = true;
    // The ends are not combined with "or": the rear vehicle is read last and its false replaces
    // the front's true. The reversed case below gives true for the same reason.
    EXPECT_FALSE(trailer->MotorOverloadTrippedInUnit());
    rear->MotorOverloadTripped = true;
    front->MotorOverloadTripped = false;
    EXPECT_TRUE(trailer->MotorOverloadTrippedInUnit());
    rear->LineContactorsClosed = true;
    EXPECT_TRUE(trailer->LineContactorsClosedInUnit());
    EXPECT_FALSE(front->LineContactorsClosedInUnit()) << "a powered vehicle reads only itself";
}

// The auxiliary switches, with a neighbour that shows what was sent.
struct switch_pair {
    std::unique_ptr<TVehiclePhysics> sender = make_vehicle();
    std::unique_ptr<TVehiclePhysics> receiver = make_vehicle();
    // Only the sender gets an active cab. The body runs after both member initialisers, so join
    // already has two vehicles to connect.
    switch_pair() {
        sender->ActiveCab = 1;
        join(*sender, 1, *receiver, 0, physics_test::control_coupled);
    }
};

TEST(AuxiliaryControls, ConditionsDecideWhatChangesAndWhatIsSent) {
    {
        switch_pair pair;
        pair.sender->FuelPump.StartType = start_mode::automatic;
        EXPECT_FALSE(pair.sender->SetFuelPump(true, 2));
        EXPECT_FALSE(pair.sender->FuelPump.SwitchOn);
        EXPECT_FALSE(pair.receiver->FuelPump.SwitchOn) << "nothing sent";
    }
    // Start types 1 and 3 accept the manual switch, while 0, 2 and 4 refuse it and send nothing.
    for (int start : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(start);
        switch_pair pair;
        pair.sender->MotorBlowers[0].StartType = start;
        bool const acts = start == 1 || start == 3;
        EXPECT_EQ(pair.sender->SetMotorBlowers(true, 0, 2), acts);
        EXPECT_EQ(pair.receiver->MotorBlowers[0].SwitchOn, acts);
    }
    {
        switch_pair pair;
        EXPECT_FALSE(pair.sender->SetMotorBlowers(true, 2, 0)) << "no third blower";
    }
    {
        switch_pair pair;
        // Sand and reverser are set on the receiver too, because each vehicle judges the sent
        // command by its own state.
        pair.receiver->SandLeft = 10.0;
        pair.receiver->ReverserPos = 1;
        pair.sender->ReverserPos = 1;
        EXPECT_FALSE(pair.sender->SetSandbox(true, 2)) << "no sand";
        EXPECT_TRUE(pair.receiver->Sanding) << "sent all the same";
        // Sand is supplied before the reverser goes to 0, so the reverser is the only cause of the
        // next refusal.
        pair.sender->SandLeft = 10.0;
        pair.sender->ReverserPos = 0;
        EXPECT_FALSE(pair.sender->SetSandbox(true, 0)) << "reverser at 0";
        pair.sender->ReverserPos = 1;
        EXPECT_TRUE(pair.sender->SetSandbox(true, 0));
        pair.sender->SandLeft = 0.0;
        pair.sender->ReverserPos = 0;
        EXPECT_TRUE(pair.sender->SetSandbox(false, 0)) << "off always works";
        EXPECT_FALSE(pair.sender->Sanding);
    }
    {
        switch_pair pair;
        // The receiver is switched on directly and so differs from the sender. Only a real change
        // on the sender sends a command, so it takes on and then off to clear the receiver.
        pair.receiver->DepartureSignalOn = true;
        EXPECT_FALSE(pair.sender->SetDepartureSignal(false, 2));
        EXPECT_TRUE(pair.receiver->DepartureSignalOn) << "unchanged: nothing sent";
        EXPECT_TRUE(pair.sender->SetDepartureSignal(true, 2));
        EXPECT_TRUE(pair.sender->SetDepartureSignal(false, 2));
        EXPECT_FALSE(pair.receiver->DepartureSignalOn);
    }
    {
        switch_pair pair;
        pair.receiver->OpenCtrl = 1;
        pair.receiver->BatteryCircuitOn = true;
        EXPECT_FALSE(pair.sender->CommandDoors(1, true, 2)) << "no low-voltage power";
        EXPECT_FALSE(pair.sender->Doors[1].RemoteOpen);
        EXPECT_TRUE(pair.receiver->Doors[1].RemoteOpen) << "sent all the same";
        // With 0 as the last argument the command sets LocalOpen, not RemoteOpen, and works
        // although this vehicle still has no low-voltage power.
        EXPECT_TRUE(pair.sender->CommandDoors(0, true, 0));
        EXPECT_TRUE(pair.sender->Doors[0].LocalOpen);
        EXPECT_FALSE(pair.sender->CommandDoors(2, true, 0));
    }
}

TEST(CruiseControl, StepsToMultiplesOfTheStepWithinTheLimits) {
    struct row {
        char const *name;
        double from;
        double step;
        bool increase;
        double to;
    };
    // The target is the next multiple strictly beyond the present value: 47 goes up to 50, but 50
    // goes on to 55, and both 50 and 47 go down to 45. A step of 0 has no multiples and must leave
    // the value alone.
    std::vector<row> const rows{
        {"up from 47", 47.0, 5.0, true, 50.0},
        {"up from 50", 50.0, 5.0, true, 55.0},
        {"down from 50", 50.0, 5.0, false, 45.0},
        {"down from 47", 47.0, 5.0, false, 45.0},
        {"up at the top", 120.0, 5.0, true, 120.0},
        {"down at the bottom", 0.0, 5.0, false, 0.0},
        {"no step, up", 47.0, 0.0, true, 47.0},
        {"no step, down", 47.0, 0.0, false, 47.0},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name);
        auto vehicle = make_vehicle();
        vehicle->SpeedCtrl = true;
        vehicle->ScndCtrlPos = 1;
        vehicle->SpeedCtrlValue = r.from;
        vehicle->VelStep = r.step;
        bool const changed = r.increase ? vehicle->SpeedControlIncrease() : vehicle->SpeedControlDecrease();
        EXPECT_EQ(vehicle->SpeedCtrlValue, r.to);
        EXPECT_EQ(changed, r.to != r.from);
    }
    auto vehicle = make_vehicle();
    vehicle->SpeedCtrl = true;
    vehicle->ScndCtrlPos = 1;
    vehicle->SpeedCtrlValue = 47.0;
    EXPECT_FALSE(vehicle->SelectSpeedControlPreset(10));
    EXPECT_FALSE(vehicle->SelectSpeedControlPreset(-1));
    EXPECT_EQ(vehicle->SpeedCtrlValue, 47.0);
    // Preset 9 is the last valid index and holds 30 + 10 x 9 = 120, which is also the upper limit
    // in the table above.
    EXPECT_TRUE(vehicle->SelectSpeedControlPreset(9));
    EXPECT_EQ(vehicle->SpeedCtrlValue, 120.0);
}

TEST(BrakeControls, ManualBrakeStopsAtItsEndsAndTheWheelspinBrakeReportsNoChange) {
    auto vehicle = make_vehicle();
    vehicle->HandBrakePos = 15;
    // 15 + 50 is cut to 20, and the call returns true because the brake did move. Only a call that
    // starts at the end reports false.
    EXPECT_TRUE(vehicle->IncreaseManualBrake(50));
    EXPECT_EQ(vehicle->HandBrakePos, 20);
    EXPECT_FALSE(vehicle->IncreaseManualBrake(1));
    EXPECT_TRUE(vehicle->DecreaseManualBrake(50));
    EXPECT_EQ(vehicle->HandBrakePos, 0);
    EXPECT_FALSE(vehicle->DecreaseManualBrake(1));

    vehicle->BrakeHandle = 12;
    vehicle->OccupiedCab = 1;
    // False comes back for applying and for releasing alike, so the result says nothing about
    // whether the brake acted.
    EXPECT_FALSE(vehicle->SetEpWheelspinBrake(1));
    EXPECT_FALSE(vehicle->SetEpWheelspinBrake(0));

    // Only 0.05 of travel is left, so the step must land exactly on 1.0 and not beyond it.
    vehicle->IndependentBrakePos = 0.95;
    EXPECT_TRUE(vehicle->IncreaseIndependentBrake(1.0));
    EXPECT_EQ(vehicle->IndependentBrakePos, 1.0);
    EXPECT_FALSE(vehicle->IncreaseIndependentBrake(1.0));
}

} // namespace
