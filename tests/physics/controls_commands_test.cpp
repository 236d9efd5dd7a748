// Train-line commands: how far a command travels, turned vehicles, the pending slot and the
// dispatcher's entries.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "physics/brake.h"
#include "physics/vehicle_physics.h"
#include "controls_fixtures.h"

namespace {

using physics_test::command_train;
using physics_test::make_command_train;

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
        auto train = make_command_train();
        train.a().ActiveCab = 1;
        EXPECT_TRUE(train.a().SetCompartmentLights(true, r.range));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(train[i].CompartmentLightsOn, r.lit[i]) << train[i].Name;
        }
    }
}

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
    EXPECT_FALSE(train.b().CabActivated);

    // A door permit for the cab's right-hand side (A's side 1) lands on the same side of the
    // track in every vehicle: side 0 of the turned one.
    EXPECT_TRUE(train.a().SetDoorPermit(1, true, 2));
    std::array<int, 4> const permitted_side{1, 0, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        int const side = permitted_side[i];
        EXPECT_TRUE(train[i].Doors[side].Permit) << train[i].Name;
        EXPECT_FALSE(train[i].Doors[1 - side].Permit) << train[i].Name;
    }
}

TEST(TrainLineCommands, UnknownCommandStaysPendingInTheFirstReceiver) {
    auto train = make_command_train();
    EXPECT_FALSE(train.a().SendToNeighbour("NoSuchCommand", 3.0, 1.0, 4));
    EXPECT_EQ(train.b().PendingCommand, "NoSuchCommand");
    EXPECT_EQ(train.b().PendingValue1, 3.0);
    EXPECT_EQ(train.b().PendingValue2, -1.0);
    EXPECT_EQ(train.b().PendingCouplingMask, 4);
    EXPECT_TRUE(train.c().PendingCommand.empty());

    // The same command again is already pending there: reported as handled, nothing re-run.
    EXPECT_TRUE(train.a().SendToNeighbour("NoSuchCommand", 3.0, 1.0, 4));
    // -0.0 counts as >= 0 and goes to the rear as well.
    EXPECT_FALSE(train.a().SendToNeighbour("NoSuchCommand", 4.0, -0.0, 4));
    EXPECT_EQ(train.b().PendingValue1, 4.0);
}

TEST(TrainLineCommands, WithoutActiveCabACommandDoesNotBounceBackFromATurnedNeighbour) {
    auto train = make_command_train();
    glm::dvec3 const location{5.0, 6.0, 0.0};
    train.a().QueueExternalCommand("Load=coal", 12.0, 0.0, location);
    ASSERT_FALSE(train.a().RunPendingCommand());
    // Stale states that a received "CabActivisation" and "Direction" clear.
    for (std::size_t i = 1; i < 4; ++i) {
        train[i].CabActivated = true;
        train[i].ReverserPos = 1;
    }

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

TEST(TrainLineCommands, QueuedCommandRunsInTheNextStepPassesAnyJointAndWakesTheVehicle) {
    auto train = make_command_train();
    // Only the mechanical coupler between C and D.
    physics_test::join(train.c(), 1, train.d(), 0, coupling::mechanical);
    train.a().Awake = false;
    train.a().IdleTime = 42.0;

    train.a().QueueExternalCommand("BatterySwitch", 1.0, 1.0, glm::dvec3{0.0});
    EXPECT_FALSE(train.a().Battery) << "queueing executes nothing";
    EXPECT_TRUE(train.a().RunPendingCommand());

    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(train[i].Battery) << train[i].Name;
    }
    EXPECT_TRUE(train.a().PendingCommand.empty());
    EXPECT_TRUE(train.a().Awake);
    EXPECT_EQ(train.a().IdleTime, 0.0);
}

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
    a.InactiveCabFlag = 0x10;
    ASSERT_TRUE(a.ActivateCab(false));

    ASSERT_TRUE(a.DeactivateCab(false));
    EXPECT_EQ(a.ActiveCab, 0);
    EXPECT_FALSE(a.CabActivated);
    EXPECT_NE(a.SoundFlags & 0x10000, 0);
    // Each receiver gets one "DoorPermit" per side.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(train[i].Doors[0].Permit) << train[i].Name;
        EXPECT_TRUE(train[i].Doors[1].Permit) << train[i].Name;
    }
    EXPECT_NE(train.b().SoundFlags & 0x10000, 0);
    EXPECT_EQ(train.b().ActiveCab, 0);
}

// Commands sent from A to B (and on to C); C is set up to show whether B passed them on.
TEST(TrainLineCommands, DispatcherEntries) {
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
                EXPECT_EQ(t.b().MainCtrlPos, 3);
                EXPECT_EQ(t.c().MainCtrlPos, 3);
            }},
        {"MainCtrl", 7.0, true, [](command_train &t) { t.b().MCPN = 4; t.c().MCPN = 10; },
            [](command_train &t) {
                EXPECT_EQ(t.b().MainCtrlPos, 0) << "above MCPN";
                EXPECT_EQ(t.c().MainCtrlPos, 7) << "still passed on";
            }},
        {"CompressorPreset", 7.9, true, [](command_train &t) { t.b().CompressorListSize = 3; t.c().CompressorListSize = 9; },
            [](command_train &t) {
                EXPECT_EQ(t.b().CompressorListPos, 3);
                EXPECT_EQ(t.c().CompressorListPos, 7);
            }},
        {"SpringBrakeActivate", 1.0, true, [](command_train &t) { t.c().BatteryCircuitOn = true; },
            [](command_train &t) {
                EXPECT_FALSE(t.b().SpringBrakeActive) << "no low-voltage power";
                EXPECT_FALSE(t.c().SpringBrakeActive) << "not passed on without power";
                EXPECT_TRUE(t.b().PendingCommand.empty());
            }},
        {"SpringBrakeActivate", 1.0, true, [](command_train &t) { t.b().PowerCircuitOn = true; t.c().BatteryCircuitOn = true; },
            [](command_train &t) {
                EXPECT_TRUE(t.b().SpringBrakeActive);
                EXPECT_TRUE(t.c().SpringBrakeActive);
            }},
        {"BrakeDelay", 8.0, false, [](command_train &t) { t.c().Brake->AllowedDelayModes = 15; },
            [](command_train &t) {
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
                    v->NotchCurrent = 300;
                }
            },
            [](command_train &t) {
                EXPECT_EQ(t.b().NotchCurrent, 450);
                EXPECT_EQ(t.c().NotchCurrent, 300) << "sent on only by a vehicle with an active cab";
            }},
    };
    for (auto const &r : rows) {
        SCOPED_TRACE(r.name + " " + std::to_string(r.value1));
        auto train = make_command_train();
        r.setup(train);
        EXPECT_EQ(train.a().SendToNeighbour(r.name, r.value1, 1.0, 4), r.result);
        r.check(train);
    }
}

} // namespace
