// Train-line commands: how far a command travels, turned vehicles, the pending slot and the
// dispatcher's entries.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "physics/brake.h"
#include "physics/vehicle_physics.h"
#include "controls_fixtures.h"

namespace {

using physics_test::command_train;
using physics_test::make_command_train;

// Four coupled vehicles each compare their lights with one expected flag, so a command that stops
// too early or travels too far both fail. Range 0 stays in A, range 1 follows joints with the unit
// bit, and range 2 needs only the control line.
TEST(TrainLineCommands, RangeDecidesWhichVehiclesReceiveTheCommand) {
    struct row {
        int range;
        std::array<bool, 4> lit; // A, B, C, D
    };
    // B and C are coupled to A with the unit bit, D only with the control line.
    std::vector<row> const rows{
        {0, {true, false, false, false}},
        {1, {true, true, true, false}},
        {2, {true, true, true, true}},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.range);
        // A new train for each row keeps lights lit by one range from hiding a failure in the
        // next.
        auto train = make_command_train();
        train.a().ActiveCab = 1;
        EXPECT_TRUE(train.a().SetCompartmentLights(true, r.range));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(train[i].CompartmentLightsOn, r.lit[i]) << train[i].Name;
        }
    }
}

// Value2 carries the direction of travel along the train and changes sign at each turned joint.
// A's cab 1 therefore becomes 1 x -1 = -1 in the turned B, and 1 again in C and D, which face the
// same way as A.
TEST(TrainLineCommands, TurnedVehicleReceivesNegatedValue2AndPassesItOnThroughItsFront) {
    auto train = make_command_train();
    train.a().OccupiedCab = 1;
    ASSERT_TRUE(train.a().ActivateCab(false));
    // "CabActivisation" sets each receiver's cab from value1 x value2.
    EXPECT_EQ(train.a().ActiveCab, 1);
    EXPECT_EQ(train.b().ActiveCab, -1);
    EXPECT_EQ(train.c().ActiveCab, 1);
    EXPECT_EQ(train.d().ActiveCab, 1);
    EXPECT_TRUE(train.a().CabActivated);
    // Receivers take over the active cab's direction but not the activated state, which stays with
    // the vehicle whose cab was switched on.
    EXPECT_FALSE(train.b().CabActivated);

    // A door permit for the cab's right-hand side (A's side 1) lands on the same side of the
    // track in every vehicle: side 0 of the turned one.
    EXPECT_TRUE(train.a().SetDoorPermit(1, true, 2));
    // Side numbers belong to each vehicle's own frame. B is turned, so the side of the track that
    // A calls 1 is its side 0. The opposite side is checked too, since a permit on both sides
    // would otherwise pass.
    std::array<int, 4> const permitted_side{1, 0, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        int const side = permitted_side[i];
        EXPECT_TRUE(train[i].Doors[side].Permit) << train[i].Name;
        EXPECT_FALSE(train[i].Doors[1 - side].Permit) << train[i].Name;
    }
}

// A command that no entry handles is kept in the receiver's slot with its values and coupling
// mask, and the sender gets false. It does not travel past B, so C's slot stays empty.
TEST(TrainLineCommands, UnknownCommandStaysPendingInTheFirstReceiver) {
    auto train = make_command_train();
    EXPECT_FALSE(train.a().SendToNeighbour("NoSuchCommand", 3.0, 1.0, 4));
    EXPECT_EQ(train.b().PendingCommand, "NoSuchCommand");
    EXPECT_EQ(train.b().PendingValue1, 3.0);
    // The slot holds value2 as B sees it: sent as 1.0, stored as -1.0 because B is turned.
    EXPECT_EQ(train.b().PendingValue2, -1.0);
    EXPECT_EQ(train.b().PendingCouplingMask, 4);
    EXPECT_TRUE(train.c().PendingCommand.empty());

    // The same command again is already pending there: reported as handled, nothing re-run.
    EXPECT_TRUE(train.a().SendToNeighbour("NoSuchCommand", 3.0, 1.0, 4));
    // -0.0 counts as >= 0 and goes to the rear as well.
    EXPECT_FALSE(train.a().SendToNeighbour("NoSuchCommand", 4.0, -0.0, 4));
    // Value1 changed from 3 to 4, so this was not taken as the command already pending but
    // replaced it. The new value in B also proves that -0.0 went out through A's rear, the end
    // that faces B.
    EXPECT_EQ(train.b().PendingValue1, 4.0);
}

// A direction of zero has no sign to turn: negated, it still counts as >= 0 and would leave the
// turned B by its rear, straight back to A. The load command waiting in A's slot is the detector,
// since a command bouncing back would overwrite it.
TEST(TrainLineCommands, WithoutActiveCabACommandDoesNotBounceBackFromATurnedNeighbour) {
    auto train = make_command_train();
    glm::dvec3 const location{5.0, 6.0, 0.0};
    train.a().QueueExternalCommand("Load=coal", 12.0, 0.0, location);
    // False means the load command is still pending, which the slot checks at the end rely on.
    ASSERT_FALSE(train.a().RunPendingCommand());
    // Stale states that a received "CabActivisation" and "Direction" clear.
    for (std::size_t i = 1; i < 4; ++i) {
        // Without these stale values the final checks would pass even if the commands never
        // reached B, C and D.
        train[i].CabActivated = true;
        train[i].ReverserPos = 1;
    }

    // This is the case under test: with an active cab the direction would have a sign and B could
    // turn it properly.
    ASSERT_EQ(train.a().ActiveCab, 0);
    ASSERT_TRUE(train.a().ActivateCab(false));

    EXPECT_TRUE(train.a().CabActivated) << "A carried out its own command again";
    EXPECT_EQ(train.a().PendingCommand, "Load=coal");
    EXPECT_EQ(train.a().PendingValue1, 12.0);
    EXPECT_EQ(train.a().PendingLocation, location);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(train[i].CabActivated) << train[i].Name;
        EXPECT_EQ(train[i].ReverserPos, 0) << train[i].Name;
        EXPECT_TRUE(train[i].PendingCommand.empty()) << train[i].Name;
    }
}

// Queueing only fills the slot; the command runs and spreads when the slot is processed. The
// battery command reaches D over a bare mechanical coupler, so it does not depend on the control
// line as the lights do.
TEST(TrainLineCommands, QueuedCommandRunsInTheNextStepPassesAnyJointAndWakesTheVehicle) {
    auto train = make_command_train();
    // Only the mechanical coupler between C and D.
    physics_test::join(train.c(), 1, train.d(), 0, coupling::mechanical);
    // A sleeping vehicle with idle time on its clock shows that carrying out a command both wakes
    // it and restarts the count.
    train.a().Awake = false;
    train.a().IdleTime = 42.0;

    train.a().QueueExternalCommand("BatterySwitch", 1.0, 1.0, glm::dvec3{0.0});
    EXPECT_FALSE(train.a().Battery) << "queueing executes nothing";
    EXPECT_TRUE(train.a().RunPendingCommand());

    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(train[i].Battery) << train[i].Name;
    }
    // A handled command must free the slot, or the next step would run it again.
    EXPECT_TRUE(train.a().PendingCommand.empty());
    EXPECT_TRUE(train.a().Awake);
    EXPECT_EQ(train.a().IdleTime, 0.0);
}

// C stands in the middle of the train, so sending only in the direction of its active cab would
// miss vehicles on one side. The battery must come on in D behind it and, through B, in A ahead of
// it.
TEST(TrainLineCommands, SetBatteryWithTheRearCabActiveReachesBothNeighbours) {
    auto train = make_command_train();
    train.c().OccupiedCab = -1;
    train.c().ActiveCab = -1;
    EXPECT_TRUE(train.c().SetBattery(true, 2));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(train[i].Battery) << train[i].Name;
    }
}

TEST(TrainLineCommands, DeactivatingACabWithDoorFlagPermitsBothSidesAlongTheTrain) {
    auto train = make_command_train();
    auto &a = train.a();
    a.OccupiedCab = 1;
    // This bit makes switching the cab off also give the door permits checked below.
    a.InactiveCabFlag = 0x10;
    ASSERT_TRUE(a.ActivateCab(false));

    ASSERT_TRUE(a.DeactivateCab(false));
    EXPECT_EQ(a.ActiveCab, 0);
    EXPECT_FALSE(a.CabActivated);
    EXPECT_NE(a.SoundFlags & 0x10000, 0);
    // Each receiver gets one "DoorPermit" per side.
    for (std::size_t i = 0; i < 4; ++i) {
        // Both sides are permitted everywhere, so the side swap in the turned B makes no
        // difference to the result.
        EXPECT_TRUE(train[i].Doors[0].Permit) << train[i].Name;
        EXPECT_TRUE(train[i].Doors[1].Permit) << train[i].Name;
    }
    EXPECT_NE(train.b().SoundFlags & 0x10000, 0);
    // Switching off travels as well: B held -1 while A's cab was active and must be back at 0.
    EXPECT_EQ(train.b().ActiveCab, 0);
}

// Commands sent from A to B (and on to C); C is set up to show whether B passed them on.
TEST(TrainLineCommands, DispatcherEntries) {
    // One row is one command sent from A. The setup prepares B and C, the result is what the
    // sender gets back, and the check reads what each receiver did. Differing setups in B and C
    // separate "ignored here" from "not passed on".
    struct row {
        std::string name;
        double value1;
        bool result;
        std::function<void(command_train &)> setup;
        std::function<void(command_train &)> check;
    };
    std::vector<row> const rows{
        {"MainCtrl", 3.0, true, [](command_train &t) { t.b().MCPN = 4; t.c().MCPN = 4; },
            [](command_train &t) {
                // Position 3 is within the limit of 4 in both vehicles, so both take it.
                EXPECT_EQ(t.b().MainCtrlPos, 3);
                EXPECT_EQ(t.c().MainCtrlPos, 3);
            }},
        {"MainCtrl", 7.0, true, [](command_train &t) { t.b().MCPN = 4; t.c().MCPN = 10; },
            [](command_train &t) {
                // Each receiver tests the position against its own MCPN. B refuses 7 with a limit
                // of 4 and keeps 0, while C has a limit of 10 and follows.
                EXPECT_EQ(t.b().MainCtrlPos, 0) << "above MCPN";
                EXPECT_EQ(t.c().MainCtrlPos, 7) << "still passed on";
            }},
        {"CompressorPreset", 7.9, true, [](command_train &t) { t.b().CompressorListSize = 3; t.c().CompressorListSize = 9; },
            [](command_train &t) {
                // An excessive preset is limited, not ignored as a controller position is: 7.9
                // loses its fraction and becomes 7 in C, while B stops at its list size of 3.
                EXPECT_EQ(t.b().CompressorListPos, 3);
                EXPECT_EQ(t.c().CompressorListPos, 7);
            }},
        {"SpringBrakeActivate", 1.0, true, [](command_train &t) { t.c().BatteryCircuitOn = true; },
            [](command_train &t) {
                // C has power and could obey, so its released brake shows that the command ended
                // in B. It still counts as handled and leaves no pending entry.
                EXPECT_FALSE(t.b().SpringBrakeActive) << "no low-voltage power";
                EXPECT_FALSE(t.c().SpringBrakeActive) << "not passed on without power";
                EXPECT_TRUE(t.b().PendingCommand.empty());
            }},
        {"SpringBrakeActivate", 1.0, true, [](command_train &t) { t.b().PowerCircuitOn = true; t.c().BatteryCircuitOn = true; },
            [](command_train &t) {
                // Either circuit is enough: B is supplied by the power circuit, C by the battery
                // circuit.
                EXPECT_TRUE(t.b().SpringBrakeActive);
                EXPECT_TRUE(t.c().SpringBrakeActive);
            }},
        {"BrakeDelay", 8.0, false, [](command_train &t) { t.c().Brake->AllowedDelayModes = 15; },
            [](command_train &t) {
                // The sender gets false because B refuses, even though C, whose allowed modes of
                // 15 include 8, accepts. Passing on does not depend on B's own success.
                EXPECT_EQ(t.b().BrakeDelayMode, 2) << "refused by B's valve";
                EXPECT_EQ(t.b().PendingCommand, "BrakeDelay") << "stays pending";
                EXPECT_EQ(t.c().BrakeDelayMode, 8) << "passed on all the same";
                EXPECT_EQ(t.c().Brake->DelayMode, 8);
            }},
        {"Direction", -1.0, true, [](command_train &t) { t.c().ActiveCab = 1; },
            [](command_train &t) {
                EXPECT_EQ(t.c().ReverserPos, -1);
                EXPECT_EQ(t.c().TravelDirection, -1);
            }},
        {"MinCurrentSwitch", 1.0, true,
            [](command_train &t) {
                for (auto *v : {&t.b(), &t.c()}) {
                    v->EngineType = 3;
                    v->IminLo = 300;
                    v->IminHi = 450;
                    // Both start at the low setting, so a change to 450 is visible.
                    v->NotchCurrent = 300;
                }
            },
            [](command_train &t) {
                EXPECT_EQ(t.b().NotchCurrent, 450);
                EXPECT_EQ(t.c().NotchCurrent, 300) << "sent on only by a vehicle with an active cab";
            }},
        {"EIMIC", 0.25, true, [](command_train &) {},
            [](command_train &t) { EXPECT_EQ(t.c().EimicPosition, 0.25); }},
        {"WaterPumpSwitch", 1.0, true, [](command_train &t) { t.b().WaterPump.StartType = 5; },
            [](command_train &t) {
                // B's start type makes it ignore the switch, yet it still relays the command to C.
                EXPECT_FALSE(t.b().WaterPump.SwitchOn) << "battery start";
                EXPECT_TRUE(t.c().WaterPump.SwitchOn);
            }},
        {"FuelPumpSwitchOff", 1.0, true, [](command_train &t) { t.b().FuelPump.StartType = 2; },
            [](command_train &t) {
                EXPECT_FALSE(t.b().FuelPump.SwitchOff) << "automatic start";
                EXPECT_TRUE(t.c().FuelPump.SwitchOff);
            }},
        {"WaterCircuitsLinkSwitch", 1.0, true, [](command_train &t) { t.c().WaterAuxCircuit = true; },
            [](command_train &t) {
                EXPECT_FALSE(t.b().WaterCircuitsLink) << "no auxiliary circuit";
                EXPECT_TRUE(t.c().WaterCircuitsLink);
            }},
        {"MotorBlowersRearSwitch", 1.0, true, [](command_train &t) { t.b().MotorBlowers[1].StartType = 2; t.c().MotorBlowers[1].StartType = 3; },
            [](command_train &t) {
                // Index 1 is the rear blower set. Start type 2 ignores the switch and start type 3
                // obeys it.
                EXPECT_FALSE(t.b().MotorBlowers[1].SwitchOn);
                EXPECT_TRUE(t.c().MotorBlowers[1].SwitchOn);
            }},
        {"HeatingSwitch", 0.5, true, [](command_train &) {},
            [](command_train &t) { EXPECT_TRUE(t.c().HeatingOn) << "positive, not on"; }},
        {"DoorLock", 0.5, true, [](command_train &) {},
            [](command_train &t) { EXPECT_FALSE(t.c().DoorLockOn) << "on means exactly 1"; }},
        {"DoorStep", 1.0, true, [](command_train &) {},
            [](command_train &t) { EXPECT_TRUE(t.c().DoorStepOn); }},
        {"DepartureSignal", 1.0, true, [](command_train &) {},
            [](command_train &t) { EXPECT_TRUE(t.c().DepartureSignalOn); }},
        {"PantAllDown", 1.0, true, [](command_train &) {},
            [](command_train &t) { EXPECT_TRUE(t.c().PantsAllDown); }},
        {"SetDamage", 9.0, true, [](command_train &t) { t.b().Damage = 9 | 0x40; },
            [](command_train &t) {
                // Value1 is the bit mask and the sign of value2 chooses between setting and
                // clearing. B starts with 0x49, and clearing the bits of 9 leaves 0x40.
                EXPECT_EQ(t.b().Damage, 0x40) << "value2 arrives as -1 at the turned B: clears";
                EXPECT_EQ(t.c().Damage, 0) << "not passed on";
            }},
        {"RelayReset", 4.0, true,
            [](command_train &t) {
                for (auto *v : {&t.b(), &t.c()}) {
                    v->EngineType = 3;
                    v->ReverserPos = 1;
                    v->MotorOverloadTripped = true;
                }
                t.c().BatteryCircuitOn = true;
            },
            [](command_train &t) {
                // Unlike the spring brake command, this one passes through an unpowered vehicle: B
                // keeps its tripped relay while C, which has battery power, resets.
                EXPECT_TRUE(t.b().MotorOverloadTripped) << "no low-voltage power";
                EXPECT_FALSE(t.c().MotorOverloadTripped);
                // Both bits of 9 must be set, so testing for a non-zero result would not be
                // enough.
                EXPECT_EQ(t.c().SoundFlags & 9, 9);
            }},
        {"CabSignal", 1.0, true,
            [](command_train &t) {
                t.b().SafetySystem.CabSignal = true;
                t.b().SafetySystem.Powered = true;
                // C is made just as ready to raise the alarm as B, so its silence can only mean
                // that the command was not relayed.
                t.c().SafetySystem.CabSignal = true;
                t.c().SafetySystem.Powered = true;
            },
            [](command_train &t) {
                EXPECT_TRUE(t.b().SafetySystem.Alarm);
                EXPECT_FALSE(t.c().SafetySystem.Alarm) << "not passed on";
            }},
        {"SpeedCntrl", 42.5, true, [](command_train &t) { t.b().SpeedCtrl = true; t.c().EngineType = 4; },
            [](command_train &t) {
                EXPECT_EQ(t.b().SpeedCtrlValue, 43.0) << "halves away from zero";
                EXPECT_EQ(t.c().SpeedCtrlValue, 43.0);
            }},
        {"Brake", 2.7, true, [](command_train &) {},
            [](command_train &t) {
                // The demand drops its fraction, 2.7 to 2, where the speed setting above rounds
                // 42.5 to 43.
                EXPECT_EQ(t.c().EpBrakeDemand, 2);
                EXPECT_TRUE(t.c().EpBrakeActive);
                EXPECT_FALSE(t.c().EpBrakeInhibit);
            }},
        {"MainCtrl", -1.0, true, [](command_train &t) { t.b().MCPN = 4; t.b().MainCtrlPos = 2; t.c().MCPN = 4; t.c().MainCtrlPos = 2; },
            [](command_train &t) {
                // An out-of-range value is handled without effect but still relayed; both
                // controllers keep position 2.
                EXPECT_EQ(t.b().MainCtrlPos, 2) << "no negative position";
                EXPECT_EQ(t.c().MainCtrlPos, 2);
                EXPECT_TRUE(t.c().PendingCommand.empty()) << "passed on and handled";
            }},
        {"Direction", 5.0, true, [](command_train &t) { t.c().ActiveCab = 1; t.c().ReverserPos = 1; t.c().TravelDirection = 1; },
            [](command_train &t) {
                EXPECT_EQ(t.c().ReverserPos, 1) << "outside -1..1";
                EXPECT_EQ(t.c().TravelDirection, 1);
            }},
        {"MainCtrl", std::numeric_limits<double>::quiet_NaN(), true, [](command_train &t) { t.b().MCPN = 4; t.b().MainCtrlPos = 2; },
            [](command_train &t) {
                // A value that is not a number is treated more strictly than one out of range: B
                // consumes it, changes nothing and does not relay it.
                EXPECT_EQ(t.b().MainCtrlPos, 2);
                EXPECT_TRUE(t.b().PendingCommand.empty()) << "handled without effect";
                EXPECT_TRUE(t.c().PendingCommand.empty()) << "not passed on";
            }},
        {"Direction", std::numeric_limits<double>::infinity(), true, [](command_train &) {},
            [](command_train &t) { EXPECT_TRUE(t.c().PendingCommand.empty()); }},
    };
    for (auto const &r : rows) {
        // Several rows share a command name, so the value is needed to tell them apart in a
        // failure message.
        SCOPED_TRACE(r.name + " " + std::to_string(r.value1));
        // Each row needs empty slots and untouched state, because a command identical to a pending
        // one is reported as handled without running.
        auto train = make_command_train();
        r.setup(train);
        // Value2 of 1.0 sends the command out through A's rear to B.
        EXPECT_EQ(train.a().SendToNeighbour(r.name, r.value1, 1.0, 4), r.result);
        r.check(train);
    }
}

// Sanding stops at B even with range 2, which takes other commands along the whole train.
TEST(TrainLineCommands, SandboxReachesOnlyTheNextVehicle) {
    auto train = make_command_train();
    train.a().ActiveCab = 1;
    for (std::size_t i = 0; i < 4; ++i) {
        // Every vehicle gets sand and a set reverser, so C and D stay dry because the command
        // stops, not because they lack something.
        train[i].SandLeft = 100.0;
        train[i].ReverserPos = 1;
    }
    train.a().SetSandbox(true, 2);
    EXPECT_TRUE(train.a().Sanding);
    EXPECT_TRUE(train.b().Sanding);
    EXPECT_FALSE(train.c().Sanding);
    EXPECT_FALSE(train.d().Sanding);
}

TEST(TrainLineCommands, DoorCloseLandsOnTheSameTrackSideOfTheTurnedVehicle) {
    auto train = make_command_train();
    train.a().ActiveCab = 1;
    for (std::size_t i = 0; i < 4; ++i) {
        // Each vehicle needs remote closing enabled and battery power of its own; one without them
        // could fail for reasons unrelated to the side.
        train[i].CloseCtrl = 1;
        train[i].BatteryCircuitOn = true;
    }
    EXPECT_TRUE(train.a().CommandDoors(1, false, 2));
    std::array<int, 4> const closed_side{1, 0, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        int const side = closed_side[i];
        EXPECT_TRUE(train[i].Doors[side].RemoteClose) << train[i].Name;
        EXPECT_FALSE(train[i].Doors[1 - side].RemoteClose) << train[i].Name;
    }
}

// Each row gives a vehicle type, the pantograph commanded and the one expected at the receiver.
// Type 1 keeps the index across the joint, while type 0 turns 0 into 1 and 1 into 0.
TEST(TrainLineCommands, PantValveBetweenTwoEztCarsKeepsThePantographIndex) {
    struct row {
        int type;
        int pantograph;
        int raised_at_receiver;
    };
    // Between two cars of other types the joint's control line swaps front and rear.
    std::vector<row> const rows{{1, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}};
    for (auto const &r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " " + std::to_string(r.pantograph));
        physics_test::vehicle_def def;
        def.type = r.type;
        auto sender = physics_test::make_vehicle(def);
        auto receiver = physics_test::make_vehicle(def);
        for (auto *v : {sender.get(), receiver.get()}) {
            v->EnginePowerSource.SourceType = 5;
            v->EnginePowerSource.CollectorParameters.CollectorsNo = 2;
        }
        // End 1 meets end 0, so both vehicles face the same way. Any swap therefore comes from the
        // joint and not from a turned vehicle.
        physics_test::join(*sender, 1, *receiver, 0, physics_test::control_coupled);
        sender->ActiveCab = 1;
        receiver->ActiveCab = 1;
        EXPECT_TRUE(sender->CommandPantograph(r.pantograph, 1, 2));
        // The swap applies only at the receiver; the sender raises the pantograph it was asked
        // for.
        EXPECT_TRUE(sender->Pantographs[r.pantograph].RaiseRequest);
        EXPECT_TRUE(receiver->Pantographs[r.raised_at_receiver].RaiseRequest);
        EXPECT_FALSE(receiver->Pantographs[1 - r.raised_at_receiver].RaiseRequest);
    }
}

// The load command stays in the slot across many calls. It waits for standstill and distance, then
// moves cargo as the exchange timer allows, and returns true only when the whole amount has been
// moved.
TEST(TrainLineCommands, LoadWaitsForStandstillWithinRangeAndMovesAtTheLoadingRate) {
    physics_test::vehicle_def def;
    auto wagon = physics_test::make_vehicle(def);
    wagon->LoadAccepted.push_back({"coal", 0.f});
    wagon->MaxLoad = 50.f;
    wagon->LoadSpeed = 2.f;
    wagon->SpeedKmh = 5.0;
    wagon->Position = {0.0, 0.0, 0.0};
    // The command spells the cargo with a capital letter, but the wagon accepts and later stores
    // "coal", so matching ignores case.
    wagon->QueueExternalCommand("Load=Coal", 20.0, 0.0, glm::dvec3{20.0, 0.0, 0.0});
    EXPECT_FALSE(wagon->RunPendingCommand()) << "moving";
    wagon->SpeedKmh = 0.0;
    EXPECT_FALSE(wagon->RunPendingCommand()) << "20 m away, 14 m long: beyond 10 m";
    wagon->PendingValue2 = 7.0;
    EXPECT_FALSE(wagon->RunPendingCommand()) << "value2 above 1 is the range";
    // Zero restores the default range of 10 m; the value of 7 would have stayed in force for the
    // next call.
    wagon->PendingValue2 = 0.0;
    wagon->PendingLocation = {10.0, 0.0, 0.0};
    EXPECT_FALSE(wagon->RunPendingCommand());
    // False alone cannot tell waiting from loading in progress. Status 2 shows that this call
    // passed the checks and began the exchange.
    EXPECT_EQ(wagon->LoadStatus, 2);
    EXPECT_EQ(wagon->LoadName, "coal");
    EXPECT_EQ(wagon->LoadAmount, 0.f) << "the first call only sets the status";
    // The systems step advances the exchange timer; 4 s at 2 per second, then 6 s more.
    wagon->LoadExchangeTimer = 4.0;
    EXPECT_FALSE(wagon->RunPendingCommand());
    EXPECT_FLOAT_EQ(wagon->LoadAmount, 8.f);
    // Value1 counts down the amount still to move: 4 s x 2 = 8 loaded, 20 - 8 = 12 left. The next
    // 6 s move exactly those 12, which completes the load and empties the slot.
    EXPECT_DOUBLE_EQ(wagon->PendingValue1, 12.0);
    wagon->LoadExchangeTimer = 6.0;
    EXPECT_TRUE(wagon->RunPendingCommand());
    EXPECT_FLOAT_EQ(wagon->LoadAmount, 20.f);
    EXPECT_EQ(wagon->LoadStatus, 4);
    EXPECT_TRUE(wagon->PendingCommand.empty());
}

// With nothing aboard, the unload command neither finishes nor starts an exchange: it remains in
// the slot and the status stays 0.
TEST(TrainLineCommands, UnloadingAnEmptyWagonStaysPendingWithoutEffect) {
    physics_test::vehicle_def def;
    auto wagon = physics_test::make_vehicle(def);
    wagon->MaxLoad = 50.f;
    wagon->LoadSpeed = 2.f;
    // The wagon's own position is given as the location, so distance cannot be what holds the
    // command back.
    wagon->QueueExternalCommand("UnLoad=coal", 20.0, 0.0, wagon->Position);
    EXPECT_FALSE(wagon->RunPendingCommand());
    EXPECT_EQ(wagon->PendingCommand, "UnLoad=coal");
    EXPECT_EQ(wagon->LoadStatus, 0);
    EXPECT_EQ(wagon->LoadAmount, 0.f);
}

// B takes the first command and sets its flag. While that flag is set a repeat is not handled, so
// the sender gets false and the command stays in B's slot.
TEST(TrainLineCommands, EmergencyBrakeCommandIsTakenOnceAndNeverPassedOn) {
    auto train = make_command_train();
    for (auto *v : {&train.b(), &train.c()}) {
        // C gets the same brake set-up as B, so its clear flag shows that the command stopped at
        // B.
        v->BrakeSystem = 1;
        v->BCPN = 6;
    }
    EXPECT_TRUE(train.a().SendToNeighbour("Emergency_brake", 1.0, 1.0, 4));
    EXPECT_TRUE(train.b().EmergencyBrakeFlag);
    EXPECT_FALSE(train.c().EmergencyBrakeFlag);
    train.a().SendToNeighbour("MainCtrl", 0.0, 1.0, 4); // something else in between
    EXPECT_FALSE(train.a().SendToNeighbour("Emergency_brake", 1.0, 1.0, 4));
    EXPECT_EQ(train.b().PendingCommand, "Emergency_brake");
    EXPECT_TRUE(train.c().PendingCommand.empty());
    // Released only at a standstill.
    train.b().Velocity = 1.0;
    // The release is refused while the vehicle moves and reports false; the same call succeeds
    // once Velocity is exactly 0.
    EXPECT_FALSE(train.b().SetEmergencyBrake(false));
    train.b().Velocity = 0.0;
    EXPECT_TRUE(train.b().SetEmergencyBrake(false));
    EXPECT_FALSE(train.b().EmergencyBrakeFlag);
}

} // namespace
