// Door mechanics: no doors, the opening time, the permit, the speed lock, loading and the step
// of a multiple unit.
#include <gtest/gtest.h>

#include <memory>

#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "physics_fixtures.h"

namespace {

// Drives StepDoors in 10 ms steps on a coach set up by hand and checks how requests, permit, speed
// and loading state turn into door and step-plate movement. Each test raises a request flag or
// changes a condition, then lets seconds_until step the vehicle until the door reaches the wanted
// state. The same helper with a predicate that never holds serves as a plain wait, which is how
// the tests show that nothing moves.
constexpr double step = 0.01; // s

// A coach with remote doors on 24 V, a 0.8 m door travel and a step plate.
std::unique_ptr<TVehiclePhysics> make_coach() {
    auto coach = physics_test::make_vehicle();
    coach->OpenCtrl = 1;
    coach->CloseCtrl = 1;
    coach->DoorVoltage = 24.f;
    coach->BatteryCircuitOn = true; // stands in for the power-line step
    coach->DoorMaxShift = 0.8f;
    coach->OpenSpeed = 0.4f;
    coach->CloseSpeed = 0.4f;
    coach->DoorOpenDelay = 0.5f;
    coach->DoorCloseDelay = 0.5f;
    coach->PlatformMaxShift = 0.3f;
    coach->PlatformSpeed = 2.f;
    return coach;
}

// Seconds until the predicate holds, at most limit.
template <typename Predicate>
double seconds_until(TVehiclePhysics &vehicle, double limit, Predicate holds) {
    // Time comes from the step index, so rounding errors do not add up. The predicate is first
    // tested after one step, which makes a success positive and lets callers check for a result
    // above 0.
    for (int i = 1; i * step <= limit; ++i) {
        vehicle.StepDoors(step);
        if (holds()) {
            return i * step;
        }
    }
    return -1.0;
}

TEST(Doors, WithoutDoorTravelNothingMoves) {
    auto coach = make_coach();
    coach->DoorMaxShift = 0.f;
    coach->Doors[0].RemoteOpen = true;
    seconds_until(*coach, 5.0, [] { return false; });
    EXPECT_FALSE(coach->Doors[0].IsOpening);
    EXPECT_EQ(coach->Doors[0].Position, 0.f);
    EXPECT_TRUE(coach->Doors[0].RemoteOpen) << "not even the requests are touched";
}

TEST(Doors, RemoteOpeningTakesTheDelayAndTheTravel) {
    auto coach = make_coach();
    coach->Doors[1].RemoteOpen = true;
    auto const &door = coach->Doors[1];
    double const open = seconds_until(*coach, 10.0, [&] { return door.Position >= coach->DoorMaxShift; });
    // 0.5 s of delay plus 0.8 m at 0.4 m/s makes 2.5 s, with 0.02 s allowed either way.
    EXPECT_NEAR(open, 0.5 + 0.8 / 0.4, 2 * step); // the delay is passed within one step
    EXPECT_EQ(coach->Doors[0].Position, 0.f);
    // The wait ended on the position alone; one more step lets the open state and the end of the
    // request show.
    coach->StepDoors(step);
    EXPECT_TRUE(door.IsOpen);
    EXPECT_FALSE(door.RemoteOpen) << "the request ends once open";
}

TEST(Doors, WithdrawnPermitClosesTheDoorAndPullsTheStepIn) {
    auto coach = make_coach();
    coach->DoorNeedPermit = true;
    coach->DoorStepOn = true;
    auto &door = coach->Doors[0];
    door.RemoteOpen = true;
    seconds_until(*coach, 5.0, [] { return false; });
    EXPECT_FALSE(door.IsOpening) << "no permit, no opening";
    EXPECT_EQ(door.Position, 0.f);

    door.Permit = true;
    // Raised again so that the opening does not depend on whether the refused request is still
    // standing.
    door.RemoteOpen = true;
    ASSERT_GT(seconds_until(*coach, 10.0, [&] { return door.IsOpen; }), 0.0);
    EXPECT_EQ(door.StepPosition, 1.f);

    door.Permit = false;
    ASSERT_GT(seconds_until(*coach, 10.0, [&] { return door.IsClosed; }), 0.0);
    EXPECT_EQ(door.Position, 0.f);
    EXPECT_EQ(door.StepPosition, 0.f);
}

TEST(Doors, SpeedLockKeepsThemShut) {
    auto coach = make_coach();
    coach->DoorBlocked = true;
    coach->DoorLockOn = true;
    coach->SpeedKmh = 10.0;
    coach->Doors[0].RemoteOpen = true;
    seconds_until(*coach, 5.0, [] { return false; });
    EXPECT_TRUE(coach->DoorsLocked);
    EXPECT_EQ(coach->Doors[0].Position, 0.f);
    EXPECT_FALSE(coach->Doors[0].IsOpening);
}

TEST(Doors, StayOpenWhileLoadingThenCloseByTheirTimer) {
    auto coach = make_coach();
    coach->OpenCtrl = 4; // passengers may open too
    coach->DoorStayOpen = 3.f;
    auto &door = coach->Doors[0];
    door.LocalOpen = true;
    ASSERT_GT(seconds_until(*coach, 10.0, [&] { return door.IsOpen; }), 0.0);
    coach->LoadStatus = 2;
    // 20 s is well past the 3 s stay-open time, so a timer running during loading would have
    // closed the door.
    seconds_until(*coach, 20.0, [] { return false; });
    EXPECT_TRUE(door.IsOpen) << "loading holds the doors open";
    coach->LoadStatus = 4;
    // Asking for more than 3 s also fails on the -1 of a door that never closes.
    EXPECT_GT(seconds_until(*coach, 20.0, [&] { return door.IsClosed; }), 3.0);
}

TEST(Doors, MultipleUnitKeepsItsStepOutUntilTheDoorIsShut) {
    auto car = make_coach();
    car->Type = train_type::ezt;
    car->DoorStepOn = true;
    auto &door = car->Doors[0];
    door.RemoteOpen = true;
    ASSERT_GT(seconds_until(*car, 10.0, [&] { return door.IsOpen; }), 0.0);
    door.RemoteClose = true;
    // The plate is told to go in at the same moment as the door is told to close, which puts the
    // two in competition.
    car->DoorStepOn = false;
    // The check sits inside the predicate and so runs after every step; a plate that leaves its
    // end position early fails even if the final state is right.
    seconds_until(*car, 10.0, [&] {
        EXPECT_TRUE(door.Position <= 0.f || door.StepPosition == 1.f) << "step in before the door shut";
        return door.IsClosed;
    });
    EXPECT_TRUE(door.IsClosed);
}

} // namespace
