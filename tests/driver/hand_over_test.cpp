// Consist state bytes, the hand-over to the cab at the other end, and track occupancy.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver/driver_hints.h"
#include "driver_fixture.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "scene/track.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::consist_entry;
using driver_test::driver_fixture;

// Sets trains on a line of two tracks and checks what a driver reads from its consist, how it
// changes ends, how it works the doors and when it finds a track occupied. For a change of ends
// turn_round makes the wanted direction differ from the travel direction, and ReleaseControls then
// acts on the difference: it moves the driver to the far vehicle if that has a cab, and otherwise
// keeps it and switches cabs. In either case the consist as seen from the new end has to be
// checked again.
class hand_over : public driver_fixture {
protected:
    hand_over() { lay_line({"a:1000", "b:200"}); }
    // A driver wanting to go the other way, as a Change_direction order leaves it.
    static void turn_round(TAutoDriver &driver)
    {
        // The two values must have opposite signs, as it is their difference that asks for the
        // change of ends.
        driver.TravelDirection = 1;
        driver.wanted_direction = -1;
    }
};

TEST_F(hand_over, the_main_switch_byte_comes_from_every_vehicle_the_others_from_the_walked_one)
{
    auto const train = consist({{"l1", "core_loco"}, {"l2", "core_loco"}, {"l3", "core_loco"}}, "a", 900.0, 7);
    auto &driver = driver_of(train[0]);
    train[0]->Physics->LineBreakerClosed = true;
    train[1]->Physics->LineBreakerClosed = true;
    // Both faults sit on the third vehicle while the second is the one passed in. The open breaker
    // is found all the same, the tripped relay is not.
    train[2]->Physics->LineBreakerClosed = false; // the far end's main switch is off
    train[2]->Physics->ConverterOverloadTripped = true;
    driver.UpdateConsistState(train[1], 1);
    EXPECT_TRUE(driver.main_switch_off);
    EXPECT_FALSE(driver.converter_relay_tripped) << "only the walked vehicle's relay counts";
    EXPECT_TRUE(driver.compressor_fitted);

    driver.main_switch_off = false;
    // Now the third vehicle itself is passed in, and its relay counts.
    driver.UpdateConsistState(train[2], -1);
    EXPECT_TRUE(driver.converter_relay_tripped);
}

TEST_F(hand_over, one_cab_vehicle_keeps_the_driver_but_resets_and_turns_the_cab)
{
    auto const train = consist({{"loco", "core_loco"}, {"w1", "core_wagon"}}, "a", 900.0, 3);
    auto *loco = train[0];
    auto &driver = driver_of(loco);
    auto &physics = *loco->Physics;
    // Starts from a cab in use with the reverser forward, so that the later change of ActiveCab
    // from 1 to -1 is the work of ReleaseControls.
    physics.ActivateCab(true);
    ASSERT_EQ(physics.ActiveCab, 1);
    ASSERT_TRUE(physics.ReverserForward());
    turn_round(driver);
    // Wiped on purpose: the count of 2 at the end can then come only from a new consist check.
    driver.vehicle_count = 0;
    driver.ReleaseControls();
    EXPECT_EQ(loco->Driver.get(), &driver) << "no cab at the other end: the driver stays";
    EXPECT_EQ(physics.MainCtrlPos, 0);
    EXPECT_EQ(physics.ActiveCab, -1) << "the cab for the new direction is active";
    EXPECT_EQ(driver.vehicle_count, 2) << "the consist was checked again";
}

TEST_F(hand_over, a_heavy_consist_sets_the_diesels_overload_relay_high)
{
    std::vector<consist_entry> entries{{"loco", "core_loco"}};
    for (int i = 0; i < 9; ++i) {
        entries.push_back({"w" + std::to_string(i), "core_wagon_r"});
    }
    auto const train = consist(entries, "a", 900.0, 3);
    auto &driver = driver_of(train[0]);
    driver.CheckConsist(0);
    // Makes sure the nine wagons really bring the mass over the limit, so that a lighter wagon
    // type fails here and not at the relay.
    ASSERT_GT(driver.consist_mass, 224000.0);
    driver.PowerMover->EngineType = engine_type::diesel_engine;
    // Starts low, so that the high setting below must come from ReleaseControls.
    driver.PowerMover->MaxCurrentSwitchOn = false;
    turn_round(driver);
    driver.ReleaseControls();
    EXPECT_TRUE(driver.PowerMover->MaxCurrentSwitchOn);
}

TEST_F(hand_over, the_driver_walks_to_the_cab_at_the_far_end)
{
    auto const train = consist({{"front", "core_loco"}, {"rear", "core_loco"}}, "a", 900.0, 7);
    auto *front = train[0];
    auto *rear = train[1];
    ASSERT_EQ(rear->Driver, nullptr);
    // A plain pointer, because ownership moves from front to rear during the call and
    // front->Driver is null afterwards. The driver object itself stays the same, so the pointer
    // remains valid.
    auto *driver = front->Driver.get();
    front->Physics->ActivateCab(true);
    turn_round(*driver);
    driver->ReleaseControls();
    EXPECT_EQ(rear->Driver.get(), driver);
    EXPECT_EQ(front->Driver, nullptr) << "the far vehicle's former driver: none";
    // The vehicle and its physics record have to change together; a driver left with the old Mover
    // would work the controls of the front locomotive.
    EXPECT_EQ(driver->Vehicle, rear);
    EXPECT_EQ(driver->Mover, rear->Physics.get());
    EXPECT_EQ(rear->Physics->ActiveCab, -1);
    // The front locomotive no longer has a driver of its own but still belongs to the train, so it
    // refers to the one now sitting at the rear.
    EXPECT_EQ(front->ControllingDriver, driver);
    driver->CheckConsist(0); // nothing left points at the old place
    EXPECT_EQ(driver->vehicle_count, 2);
}

TEST_F(hand_over, doors_open_through_hints_and_closed_doors_end_the_departure)
{
    auto *loco = vehicle("loco", "core_loco", "a", 100.0, "headdriver");
    auto &driver = driver_of(loco);
    driver.AIControlled = false; // hints are only queued
    // With a permit required, opening takes two hints, the permit and the opening itself, both for
    // the requested side alone.
    loco->Physics->DoorNeedPermit = true;
    loco->Physics->OpenCtrl = 1;
    driver.OperateDoors(true, 1);
    EXPECT_TRUE(driver.HasHint(hint_door_permit_right_on));
    EXPECT_TRUE(driver.HasHint(hint_doors_right_open));
    EXPECT_FALSE(driver.HasHint(hint_doors_left_open));

    // Set by hand so that its clearing shows. The opening above merely queued hints, so the doors
    // are still shut: the closing call has nothing to ask for and ends the departure state at
    // once.
    driver.Flags |= driver_flag::departure_pending;
    driver.OperateDoors(false, 3); // nothing open, nothing permitted
    EXPECT_EQ(driver.Flags & driver_flag::departure_pending, 0);
    EXPECT_FALSE(driver.HasHint(hint_doors_right_close));
}

TEST_F(hand_over, track_occupancy_within_a_distance)
{
    auto *own = vehicle("own", "core_wagon", "a", 100.0);
    auto *other = vehicle("other", "core_wagon", "b", 60.0); // front axle about 55 m into b
    auto const *b = track("b");
    ASSERT_EQ(other->Track, b);
    // Taken from the vehicle, since the rows below test 1 m to either side of the limit and the
    // rough 55 m would be too coarse.
    double const front_axle = other->AxleFront.Distance;
    struct row {
        double distance;
        bool expected;
    };
    // Track b is 200 m long. With the axle at 55 m there are 145 m ahead of it, so 146 counts as
    // occupied and 144 does not. A negative distance measures from the other end, where the room
    // is 55 m: -56 is occupied, -54 is not. Zero asks about the whole track.
    row const rows[] = {
        {0.0, true},                             // any other vehicle on it
        {200.0 - front_axle + 1.0, true},        // room ahead of it is below the distance
        {200.0 - front_axle - 1.0, false},
        {-(front_axle + 1.0), true},             // behind: the room is its position
        {-(front_axle - 1.0), false},
    };
    TAutoDriver const driver{false, nullptr, false};
    for (auto const &r : rows) {
        EXPECT_EQ(driver.TrackOccupiedWithin(own, b, r.distance), r.expected) << r.distance;
    }
    EXPECT_FALSE(driver.TrackOccupiedWithin(other, b, 0.0)) << "its own vehicle does not count";
}

} // namespace
