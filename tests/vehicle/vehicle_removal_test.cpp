// Removal of the consists that left the track: off their tracks, away from the player, without cabs and head-lights.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/track.h"
#include "vehicle_support.h"

namespace {

using vehicle_test::bare_vehicle;
using vehicle_test::vehicle_fixture;

class removal_test : public vehicle_fixture {
protected:
    // A train of vehicles on z, in registry order; vehicle i's leading end is coupled to i + 1.
    std::vector<TDynamicObject *> train(std::vector<std::string> const &names, std::vector<int> const &directions)
    {
        lay_line({"z:400"});
        std::vector<TDynamicObject *> vehicles;
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto vehicle = bare_vehicle(names[i]);
            vehicle->Direction = directions[i];
            vehicle->PlaceOnTrack(track("z"), 350.0 - 20.0 * static_cast<double>(i), false);
            vehicles.push_back(vehicle.get());
            simulation::vehicles().insert(std::move(vehicle), names[i]);
        }
        for (std::size_t i = 0; i + 1 < vehicles.size(); ++i) {
            // each vehicle's rear faces the next one: end 0 for Direction 1, end 1 for a turned one
            int const rear = vehicles[i]->Direction ^ 1;
            int const front = vehicles[i + 1]->Direction;
            vehicles[i]->Physics->Couplers[rear].CouplingBits = 1;
            vehicles[i]->Physics->Neighbours[rear].Vehicle = vehicles[i + 1];
            vehicles[i + 1]->Physics->Couplers[front].CouplingBits = 1;
            vehicles[i + 1]->Physics->Neighbours[front].Vehicle = vehicles[i];
        }
        return vehicles;
    }
};

TEST_F(removal_test, nothing_happens_while_the_flag_is_clear)
{
    auto const vehicles = train({"a"}, {1});
    vehicles[0]->OnTrack = false;
    EXPECT_FALSE(simulation::vehicles().erase_disabled());
    EXPECT_EQ(vehicles[0]->Track, track("z"));
}

TEST_F(removal_test, the_whole_consist_of_a_derailed_vehicle_leaves_with_its_cabs_and_lights)
{
    // the fourth one is turned round
    auto const vehicles = train({"a", "b", "c", "d", "e", "alone"}, {1, 1, 1, 0, 1, 1});
    // "alone" is not coupled to e
    vehicles[4]->Physics->Couplers[0].CouplingBits = 0;
    vehicles[5]->Physics->Couplers[1].CouplingBits = 0;
    simulation::headlights.insert(vehicles[0]);
    simulation::headlights.insert(vehicles[5]);
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(vehicles[4]);
    simulation::player_cab = cab.get();
    simulation::cab_registry.insert(std::move(cab), "e");
    simulation::cab_registry.insert(std::make_unique<TDriverCab>(), "alone");

    vehicles[2]->OnTrack = false;
    simulation::vehicles_left_track = true;
    EXPECT_TRUE(simulation::vehicles().erase_disabled());
    EXPECT_FALSE(simulation::vehicles_left_track);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(vehicles[i]->OnTrack) << i;
        EXPECT_EQ(vehicles[i]->Track, nullptr) << i;
    }
    ASSERT_EQ(track("z")->VehicleList.size(), 1u);
    EXPECT_EQ(track("z")->VehicleList.front(), vehicles[5]);
    EXPECT_TRUE(vehicles[5]->OnTrack);
    EXPECT_EQ(simulation::player_cab, nullptr);
    EXPECT_EQ(simulation::cab_registry.find("e"), nullptr);
    EXPECT_NE(simulation::cab_registry.find("alone"), nullptr);
    ASSERT_EQ(simulation::headlights.entries.size(), 2u);
    EXPECT_EQ(simulation::headlights.entries[0].owner, vehicles[5]);
    EXPECT_EQ(simulation::vehicles().size(), 6u); // they stay registered
    EXPECT_EQ(simulation::vehicles().find("c"), vehicles[2]);

    // a second pass finds nothing left to take
    simulation::vehicles_left_track = true;
    EXPECT_TRUE(simulation::vehicles().erase_disabled());
    EXPECT_EQ(track("z")->VehicleList.size(), 1u);
}

TEST_F(removal_test, a_ring_of_couplings_is_walked_once)
{
    auto const vehicles = train({"a", "b"}, {1, 1});
    // b's free end coupled back to a's free end
    vehicles[1]->Physics->Couplers[0].CouplingBits = 1;
    vehicles[1]->Physics->Neighbours[0].Vehicle = vehicles[0];
    vehicles[0]->Physics->Couplers[1].CouplingBits = 1;
    vehicles[0]->Physics->Neighbours[1].Vehicle = vehicles[1];
    vehicles[0]->OnTrack = false;
    simulation::vehicles_left_track = true;
    EXPECT_TRUE(simulation::vehicles().erase_disabled());
    EXPECT_FALSE(vehicles[1]->OnTrack);
    EXPECT_TRUE(track("z")->VehicleList.empty());
}

} // namespace
