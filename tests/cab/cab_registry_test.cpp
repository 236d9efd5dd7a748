// The cab registry: lookup by network id, the per-step pass with its deletions, and moves during the pass.
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/cab_registry.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

// Registers cabs by vehicle name and checks how the registry finds, updates, moves and deletes
// them. The registry owns the cabs, so the tests keep plain pointers to them, and after a removal
// they ask by name instead of using the pointer.
class cab_registry : public cab_test::cab_fixture {
protected:
    // A bound cab for the vehicle, registered under its name.
    TDriverCab *registered_cab(TDynamicObject *vehicle)
    {
        auto cab = bound_cab(vehicle);
        // The pointer is taken before the move, which leaves cab empty. It stays valid only as
        // long as the registry keeps the cab.
        auto *raw = cab.get();
        simulation::cab_registry.insert(std::move(cab), vehicle->Name);
        return raw;
    }
};

TEST_F(cab_registry, lookup_by_id_skips_zero_and_numbers_the_cabs_it_passes)
{
    auto *first = registered_cab(vehicle("a", "cabloco", 100.0));
    auto *second = registered_cab(vehicle("b", "cabloco", 300.0));
    EXPECT_EQ(simulation::cab_registry.find_by_network_id(0), nullptr);
    EXPECT_EQ(simulation::cab_registry.find_by_network_id(0x10000), nullptr); // 0 in 16 bits
    // Both lookups were turned down before any cab was visited, so no id has been given out yet.
    EXPECT_EQ(log.count_starting("net: assigning id"), 0u);

    // asking for the second one numbers the first one on the way, in registry order
    auto *const unknown = simulation::cab_registry.find_by_network_id(60000);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(second->NetworkId(), first->NetworkId() + 1);
    EXPECT_EQ(simulation::cab_registry.find_by_network_id(second->NetworkId()), second);
    // Only the low 16 bits count, so adding 0x10000 still names the same cab.
    EXPECT_EQ(simulation::cab_registry.find_by_network_id(second->NetworkId() + 0x10000), second);
}

TEST_F(cab_registry, without_networking_only_the_players_cab_survives_a_pass)
{
    struct row {
        char const *name;
        bool server;
        bool client;
        bool other_stays;
    };
    row const rows[] = {{"alone", false, false, false}, {"server", true, false, true}, {"client", false, true, true}};
    for (auto const &r : rows) {
        // The vehicles of earlier rows stay in the world, and only their cabs are dropped here.
        // The network settings are global and have to be reset as well, or the client row would
        // still run as a server.
        simulation::cab_registry.clear();
        auto &settings = global_settings();
        settings.network_server.clear();
        settings.network_client.reset();
        if (r.server) {
            settings.network_server.emplace_back("tcp", "127.0.0.1:7424");
        }
        if (r.client) {
            settings.network_client = std::make_pair(std::string("tcp"), std::string("127.0.0.1:7424"));
        }
        std::string const player = std::string("player_") + r.name;
        std::string const other = std::string("other_") + r.name;
        // The address difference gives the row's index, which works because r refers into the
        // array itself. The players' vehicles stand at 100, 400 and 700 and the others 100 further
        // on, so no two share a place.
        double const offset = 100.0 + 300.0 * static_cast<double>(&r - rows);
        simulation::player_cab = registered_cab(vehicle(player, "cabloco", offset));
        registered_cab(vehicle(other, "cabloco", offset + 100.0));

        simulation::cab_registry.update(0.02);
        EXPECT_NE(simulation::cab_registry.find(player), nullptr) << r.name;
        EXPECT_EQ(simulation::cab_registry.find(other) != nullptr, r.other_stays) << r.name;
        // A second pass must not change the outcome: a cab that is kept stays kept, and one that
        // is gone does not return.
        simulation::cab_registry.update(0.02);
        EXPECT_EQ(simulation::cab_registry.find(other) != nullptr, r.other_stays) << r.name;
        // The next round clears the registry and deletes this cab, so the global pointer is let go
        // first.
        simulation::player_cab = nullptr;
    }
}

TEST_F(cab_registry, removal_and_erasure_of_a_name)
{
    auto *cab = registered_cab(vehicle("a", "cabloco", 100.0));
    simulation::cab_registry.remove("nobody");
    EXPECT_EQ(simulation::cab_registry.erase_name("nobody"), nullptr);

    // Ownership passes to the caller here, which is why the same cab can be put back under its
    // name. After the remove further down nobody holds it, and cab must not be used again.
    auto kept = simulation::cab_registry.erase_name("a");
    EXPECT_EQ(kept.get(), cab); // handed back, not deleted
    EXPECT_EQ(simulation::cab_registry.find("a"), nullptr);
    simulation::cab_registry.insert(std::move(kept), "a");
    EXPECT_EQ(simulation::cab_registry.find("a"), cab);

    simulation::cab_registry.remove("a");
    EXPECT_EQ(simulation::cab_registry.find("a"), nullptr);
}

TEST_F(cab_registry, player_moving_into_a_vehicle_with_a_cab_takes_that_cab_over)
{
    auto const pair = coupled_locomotives("front", "rear", "1");
    pair.front->Driver->AIControlled = false;
    auto *own = registered_cab(pair.front);
    auto *theirs = registered_cab(pair.rear);
    simulation::player_cab = own;
    global_settings().network_server.emplace_back("tcp", "127.0.0.1:7424"); // keeps the other cab

    // The move switches player_cab at once, but the cab left behind is only marked with remove_me.
    // It stays in the registry until the next pass deletes it, so own can still be read up to the
    // update below.
    own->MoveToVehicle(pair.rear);
    EXPECT_EQ(simulation::player_cab, theirs);
    EXPECT_TRUE(own->remove_me);
    EXPECT_TRUE(pair.rear->PlayerCabPresent);
    EXPECT_FALSE(pair.front->PlayerCabPresent);
    EXPECT_TRUE(pair.front->AIMark);
    EXPECT_EQ(pair.front->Physics->OccupiedCab, 0);
    EXPECT_EQ(pair.front->Driver, nullptr); // the driver went along
    EXPECT_NE(pair.rear->Driver, nullptr);

    simulation::cab_registry.update(0.02);
    EXPECT_EQ(simulation::cab_registry.find("front"), nullptr);
    EXPECT_EQ(simulation::cab_registry.find("rear"), theirs);
    // The player's cab is now the one that was already in the rear vehicle, and it outlives the
    // pass.
    EXPECT_EQ(simulation::player_cab, theirs);
}

TEST_F(cab_registry, a_cab_moving_during_the_pass_is_updated_once_and_filed_under_its_new_vehicle)
{
    auto const pair = coupled_locomotives("front", "rear", "1");
    pair.front->Driver->AIControlled = false;
    // The name stands for a cab here, not for the vehicle physics. The rear vehicle has no cab of
    // its own, so this one goes along instead of being replaced.
    auto *mover = registered_cab(pair.front);
    auto *other = registered_cab(vehicle("other", "cabloco", 100.0));
    simulation::player_cab = mover;
    global_settings().network_server.emplace_back("tcp", "127.0.0.1:7424");

    std::map<TDriverCab const *, int> updates;
    auto const step = [&](TDriverCab &cab, double) {
        // The counter is raised before the comparison, so the move happens on the first call for
        // this cab and not in the second pass.
        if (++updates[&cab] == 1 && &cab == mover) {
            cab.MoveToVehicle(pair.rear); // as a command handler would, inside the pass
        }
    };
    simulation::cab_registry.update(0.02, step);
    // The move files the cab under another name while the pass is still running. A pass that
    // simply met it again under "rear" would count 2 here.
    EXPECT_EQ(updates[mover], 1);
    EXPECT_EQ(updates[other], 1);
    EXPECT_EQ(simulation::cab_registry.find("front"), nullptr);
    EXPECT_EQ(simulation::cab_registry.find("rear"), mover);
    EXPECT_EQ(mover->Vehicle(), pair.rear);
    EXPECT_EQ(simulation::player_cab, mover);

    simulation::cab_registry.update(0.02, step);
    EXPECT_EQ(updates[mover], 2);
    EXPECT_EQ(updates[other], 2);
}

} // namespace
