// Entering a vehicle: the simulation's "entervehicle" command creates, moves and numbers the cabs.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/cab_registry.h"
#include "cab/driver_cab.h"
#include "core/command_bus.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "simulation/state_controller.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

// Has to agree with the id in the command catalog; with another number enter() would send a
// different command.
constexpr command_id entervehicle = 332;

// The bus is global and outlives a test, so the fixture empties it before and after each one. The
// tests enter a vehicle through enter() and then look at the cab registry, the drivers and the
// log.
class enter_vehicle : public cab_test::cab_fixture {
protected:
    enter_vehicle() { global_command_bus().take_pending(); }
    // Also runs when a failed ASSERT leaves the test early, so its commands do not reach the next
    // test.
    ~enter_vehicle() override { global_command_bus().take_pending(); }

    // The command as the simulation executes it; flying: the sender's camera flies free.
    static void enter(std::string const &name, glm::vec3 location, int sender_cab = 0, bool flying = true)
    {
        command_packet packet;
        packet.command = entervehicle;
        // The network id of the cab the sender sits in; the tests leave it 0 for a sender who
        // brings no cab along.
        packet.param2 = sender_cab;
        packet.free_fly = flying;
        packet.location = location;
        packet.payload = name;
        command_batch batch;
        batch[recipient_kind::simulation].push_back(packet);
        // The batch is queued and executed within the same call, so a caller can check the result
        // as soon as enter() returns.
        global_command_bus().push_batch(batch);
        simulation::global_state().execute_commands();
    }
    // Skips null entries, so the count is that of cabs that exist.
    static std::size_t cab_count()
    {
        return static_cast<std::size_t>(std::count_if(simulation::cab_registry.begin(), simulation::cab_registry.end(),
                                                       [](auto const &cab) { return cab != nullptr; }));
    }
};

TEST_F(enter_vehicle, nothing_happens_for_ghostview_a_grounded_camera_or_an_unknown_name)
{
    auto *loco = vehicle("loco");
    glm::vec3 const at{loco->Position};
    enter("ghostview", at);
    // Differs from the successful call further down in the flying flag alone, so the flag is what
    // stops it.
    enter("loco", at, 0, false);
    enter("nowhere", at);
    EXPECT_EQ(cab_count(), 0u);
    EXPECT_EQ(log.count_starting("Failed to initialize player train"), 0u);

    // The counter-check: with a flying camera the same name and place do create a cab, so the
    // refusals above do not come from a faulty setup.
    enter("loco", at);
    auto *cab = simulation::cab_registry.find("loco");
    ASSERT_NE(cab, nullptr);
    EXPECT_EQ(cab->Vehicle(), loco);
    EXPECT_TRUE(loco->PlayerCabPresent);
}

TEST_F(enter_vehicle, the_named_vehicle_near_the_location_wins_over_the_registry)
{
    // two vehicles of one name: the registry finds the later one
    auto *near = vehicle("twin", "cabloco", 200.0);
    auto *far = vehicle("twin", "cabloco", 800.0);
    // Pins what the test rests on: a lookup by name alone gives the far vehicle, so getting the
    // near one must be due to the location.
    ASSERT_EQ(simulation::vehicles().find("twin"), far);

    // 30 m from the near vehicle, within the 50 m limit.
    enter("twin", glm::vec3(near->Position) + glm::vec3(0.f, 0.f, 30.f));
    ASSERT_NE(simulation::cab_registry.find("twin"), nullptr);
    EXPECT_EQ(simulation::cab_registry.find("twin")->Vehicle(), near);

    // Without this the name would already have a cab, and the lookup below could return the one
    // from the first entry.
    simulation::cab_registry.remove("twin");
    enter("twin", glm::vec3(near->Position) + glm::vec3(0.f, 0.f, 60.f)); // beyond 50 m: by name
    ASSERT_NE(simulation::cab_registry.find("twin"), nullptr);
    EXPECT_EQ(simulation::cab_registry.find("twin")->Vehicle(), far);
}

// Both vehicles get a cab first, entered without a sender; the third entry then comes from the
// front cab and finds the rear one taken.
TEST_F(enter_vehicle, a_vehicle_that_has_a_cab_gets_only_the_senders_move)
{
    auto const pair = coupled_locomotives("front", "rear", "1");
    enter("front", glm::vec3(pair.front->Position));
    enter("rear", glm::vec3(pair.rear->Position));
    auto *own = simulation::cab_registry.find("front");
    auto *theirs = simulation::cab_registry.find("rear");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(theirs, nullptr);
    simulation::player_cab = own;
    pair.front->Driver->AIControlled = false;
    // Sharing one driver in control is what makes the two vehicles one train for the command.
    pair.rear->ControllingDriver = pair.front->Driver.get(); // one train

    enter("rear", glm::vec3(pair.rear->Position), own->NetworkId());
    EXPECT_EQ(cab_count(), 2u); // nothing new
    // The sender's old cab is just marked here; the count of 2 above shows that it is still
    // registered after the command.
    EXPECT_TRUE(own->remove_me);
    EXPECT_EQ(simulation::player_cab, theirs);
    ASSERT_NE(pair.rear->Driver, nullptr);
    EXPECT_FALSE(pair.rear->Driver->AIControlled); // switched off, forced
}

// Unlike the case where the target already has a cab, the rear vehicle has none, so the sender's
// cab itself moves there. The second half enters a vehicle outside the train, where the cab stays
// behind.
TEST_F(enter_vehicle, the_cab_follows_into_its_own_train_and_leaves_another_train_to_the_ai)
{
    auto const pair = coupled_locomotives("front", "rear", "1");
    auto *stranger = vehicle("stranger", "cabloco", 200.0);
    enter("front", glm::vec3(pair.front->Position));
    auto *cab = simulation::cab_registry.find("front");
    ASSERT_NE(cab, nullptr);
    pair.front->Driver->AIControlled = false;
    pair.rear->ControllingDriver = pair.front->Driver.get();

    enter("rear", glm::vec3(pair.rear->Position), cab->NetworkId());
    EXPECT_EQ(simulation::cab_registry.find("front"), nullptr);
    // Comparing pointers proves that the cab was moved and not rebuilt; its registry name changes
    // with the vehicle, so "front" finds nothing any more.
    EXPECT_EQ(simulation::cab_registry.find("rear"), cab); // the same cab, filed anew
    EXPECT_EQ(cab->Vehicle(), pair.rear);
    ASSERT_NE(pair.rear->Driver, nullptr);
    EXPECT_FALSE(pair.rear->Driver->AIControlled);

    // to another train: the left driver, in charge of its consist, gets the AI; a new cab is built
    auto *driver = pair.rear->Driver.get();
    driver->Flags |= driver_flag::primary;
    enter("stranger", glm::vec3(stranger->Position), cab->NetworkId());
    EXPECT_TRUE(driver->AIControlled);
    EXPECT_TRUE(pair.rear->AIMark);
    // The old cab stays on the vehicle it was left in, and the stranger gets one of its own.
    EXPECT_EQ(cab->Vehicle(), pair.rear);
    ASSERT_NE(simulation::cab_registry.find("stranger"), nullptr);
    EXPECT_EQ(simulation::cab_registry.find("stranger")->Vehicle(), stranger);
}

TEST_F(enter_vehicle, cabs_are_numbered_in_creation_order)
{
    auto *a = vehicle("a", "cabloco", 200.0);
    auto *b = vehicle("b", "cabloco", 600.0);
    enter("a", glm::vec3(a->Position));
    enter("b", glm::vec3(b->Position));
    auto *cab_a = simulation::cab_registry.find("a");
    auto *cab_b = simulation::cab_registry.find("b");
    ASSERT_NE(cab_a, nullptr);
    ASSERT_NE(cab_b, nullptr);
    // the player's id asked before any pass, as a local post does, does not change the order
    simulation::player_cab = cab_b;
    // The later cab is asked first on purpose. Its id must still come out one above that of cab a,
    // so if a has 1, b has 2.
    auto const id_b = cab_b->NetworkId();
    EXPECT_EQ(id_b, cab_a->NetworkId() + 1);
    auto const &lines = log.lines();
    auto const line_a = std::find(lines.begin(), lines.end(),
                                  "net: assigning id " + std::to_string(cab_a->NetworkId()) + " to vehicle a");
    auto const line_b =
        std::find(lines.begin(), lines.end(), "net: assigning id " + std::to_string(id_b) + " to vehicle b");
    // std::find returns end() for a missing line. If a's line were missing, this check would fail;
    // if b's were, it would pass, which is why the next check is needed as well.
    EXPECT_LT(line_a, line_b);
    EXPECT_NE(line_b, lines.end());
}

TEST_F(enter_vehicle, a_failed_start_of_the_players_train_falls_back_to_ghostview)
{
    // a vehicle without physics can take no driver
    auto bare = std::make_unique<TDynamicObject>();
    // Named before the insert, because the pointer is empty once it has been moved into the
    // registry.
    bare->Name = "bare";
    simulation::vehicles().insert(std::move(bare), "bare");
    auto &settings = global_settings();

    // First a failure for a vehicle that is not the player's: the setting must stay as it is and
    // the log must hold no such message.
    settings.humanctrlvehicle = "someone";
    enter("bare", glm::vec3(0.f));
    EXPECT_EQ(cab_count(), 0u);
    EXPECT_EQ(settings.humanctrlvehicle, "someone");
    EXPECT_EQ(log.count_starting("Failed to initialize player train"), 0u);

    // Now the setting names the vehicle being entered, and the same failure both resets it and is
    // logged once.
    settings.humanctrlvehicle = "bare";
    enter("bare", glm::vec3(0.f));
    EXPECT_EQ(cab_count(), 0u);
    EXPECT_EQ(settings.humanctrlvehicle, "ghostview");
    EXPECT_EQ(log.count("Failed to initialize player train, \"bare\""), 1u);
}

} // namespace
