// The cab's life: binding to the movers, initialisation, the change of cab end and the move into another vehicle.
#include <memory>

#include <gtest/gtest.h>

#include "cab/cab_registry.h"
#include "cab/driver_cab.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"
#include "gfx/gfx_renderer.h"
#include "vehicle/dynamic_object.h"
#include "cab_definition_support.h"
#include "cab_fixture.h"

namespace {

using cab_lifecycle = cab_test::cab_fixture;

TEST_F(cab_lifecycle, binding_takes_the_four_movers_by_role)
{
    // The head car is driven from but has no power, so the occupied mover and the controlling one
    // differ. The same role checks on a pair of locomotives follow below, where both are the front
    // vehicle's own.
    auto const unit = two_car_unit();
    auto cab = bound_cab(unit.head);
    EXPECT_EQ(cab->Vehicle(), unit.head);
    EXPECT_EQ(cab->occupied_mover, unit.head->Physics.get());
    EXPECT_EQ(cab->controlling_mover(), unit.motor->Physics.get());
    EXPECT_EQ(cab->unit_mover, unit.motor->Physics.get());
    EXPECT_EQ(cab->second_mover, nullptr); // the control car itself has no power

    auto const pair = coupled_locomotives();
    auto front = bound_cab(pair.front);
    EXPECT_EQ(front->controlling_mover(), pair.front->Physics.get());
    EXPECT_EQ(front->unit_mover, pair.front->Physics.get());
    EXPECT_EQ(front->second_mover, pair.rear->Physics.get());
    auto rear = bound_cab(pair.rear);
    EXPECT_EQ(rear->second_mover, pair.front->Physics.get()); // through its front coupler

    // With nothing coupled there is no neighbour to supply a second mover.
    auto *single = vehicle("single", "cabloco", 200.0);
    EXPECT_EQ(bound_cab(single)->second_mover, nullptr);

    // Binding to null is allowed and clears the vehicle and its movers, so no pointer to the
    // former vehicle stays behind.
    front->BindVehicle(nullptr);
    EXPECT_EQ(front->Vehicle(), nullptr);
    EXPECT_EQ(front->occupied_mover, nullptr);
    EXPECT_EQ(front->controlling_mover(), nullptr);
}

// The vehicle's driver drives by hand: the cab changes ends and walks along with it.
void drive_by_hand(TDynamicObject *vehicle) { vehicle->Driver->AIControlled = false; }

TEST_F(cab_lifecycle, init_makes_the_driver_the_occupied_cab_asks_for_and_takes_that_end)
{
    // OccupiedCab counts 1, 0, -1 from front to rear, while active_cab is an index into ends; the
    // rear cab's -1 therefore becomes 2.
    struct row {
        int occupied;
        bool driving; // "1" and "2" drive, "p" rides along
        int active;
    };
    for (auto const r : {row{0, false, 0}, row{-1, true, 2}, row{1, true, 1}}) {
        SCOPED_TRACE(r.occupied);
        // Each pass gets a name and a place of its own: 200, 100 and 300 for the cabs 0, -1 and 1.
        auto *loco = vehicle("loco" + std::to_string(r.occupied), "cabloco", 200.0 + 100.0 * r.occupied);
        // Must come before Init, which works out both the new driver's role and the active end
        // from it.
        loco->Physics->OccupiedCab = r.occupied;
        auto cab = std::make_unique<TDriverCab>();
        ASSERT_TRUE(cab->Init(loco, false));
        ASSERT_NE(loco->Driver, nullptr);
        EXPECT_EQ(loco->Driver->is_driving(), r.driving);
        EXPECT_EQ(cab->active_cab, r.active);
        EXPECT_EQ(cab->Vehicle(), loco);
        EXPECT_TRUE(loco->PlayerCabPresent);
        EXPECT_FALSE(loco->CabViewActive); // a new driver drives by itself
        EXPECT_TRUE(cab->started);
    }

    // a driver who drives by hand sits in the cab's view at once
    auto *own = vehicle("own", "cabloco", 700.0, "1");
    // The vehicle needs a driver already, which the "1" above gives it, and the flag has to be
    // cleared before Init, since Init decides from it whether the cab view becomes active.
    drive_by_hand(own);
    auto cab = std::make_unique<TDriverCab>();
    ASSERT_TRUE(cab->Init(own, false));
    EXPECT_TRUE(own->CabViewActive);
    EXPECT_EQ(cab->ends[1].low, glm::dvec3(-0.6, 1.2, 7.4)); // the fixture's front cab
}

TEST_F(cab_lifecycle, init_leaves_the_world_texture_limit_in_force)
{
    // A type with an empty definition sends Init through a cab without sections. Its result is not
    // checked in the loop, because the texture limit has to be back in force either way.
    write_type("nosections", "");
    for (char const *type : {"cabloco", "nosections"}) {
        SCOPED_TRACE(type);
        auto &settings = global_settings();
        // Three different values tell the outcomes apart: 1024 is the world limit, 512 the one for
        // cabs, and 4096 a value that Init has to replace.
        settings.maxtexturesize = 1024;
        settings.maxcabtexturesize = 512;
        settings.current_max_texture_size = 4096;
        // The first letter of the type serves only to give the two vehicles different places.
        auto *loco = vehicle(std::string("loco_") + type, type, type[0] == 'c' ? 300.0 : 600.0, "1");
        auto cab = std::make_unique<TDriverCab>();
        cab->Init(loco, false);
        EXPECT_EQ(settings.current_max_texture_size, 1024);
    }
}

TEST_F(cab_lifecycle, cab_change_under_ai_moves_only_the_occupied_cab)
{
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = std::make_unique<TDriverCab>();
    ASSERT_TRUE(cab->Init(loco, false));
    ASSERT_TRUE(loco->Driver->AIControlled);
    auto const angles = cab->viewer_angles;

    // False does not mean that nothing moved: it is also returned when only OccupiedCab changes,
    // as in the next call, where 1 becomes 0 while the cab stays at end 1.
    EXPECT_FALSE(cab->CabChange(+1)); // no cab beyond the front one
    EXPECT_EQ(loco->Physics->OccupiedCab, 1);
    EXPECT_FALSE(cab->CabChange(-1));
    EXPECT_EQ(loco->Physics->OccupiedCab, 0);
    EXPECT_EQ(cab->active_cab, 1); // no definition read
    EXPECT_EQ(cab->viewer_angles, angles);
}

TEST_F(cab_lifecycle, cab_change_by_hand_walks_through_the_ends)
{
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = std::make_unique<TDriverCab>();
    ASSERT_TRUE(cab->Init(loco, false));
    // Done after Init, which needs no manual driver; from here on CabChange reads the definition
    // of the new end and moves the cab along.
    drive_by_hand(loco);

    // One step goes to the middle section and the next to the rear, so OccupiedCab runs 1, 0, -1
    // while active_cab runs 1, 0, 2.
    ASSERT_TRUE(cab->CabChange(-1));
    EXPECT_EQ(cab->active_cab, 0);
    EXPECT_EQ(loco->Physics->OccupiedCab, 0);
    ASSERT_TRUE(cab->CabChange(-1));
    EXPECT_EQ(cab->active_cab, 2);
    EXPECT_EQ(loco->Physics->OccupiedCab, -1);
    // Reaching the rear cab also turns the driver's direction of travel round.
    EXPECT_EQ(loco->Driver->TravelDirection, -1);
    EXPECT_EQ(cab->ActiveEnd().low, glm::dvec3(-0.6, 1.2, -7.4));

    EXPECT_FALSE(cab->CabChange(-1)); // past the rear cab
    EXPECT_EQ(cab->active_cab, 2);
    EXPECT_EQ(loco->Physics->OccupiedCab, -1);
}

TEST_F(cab_lifecycle, failed_cab_change_keeps_the_cab_at_its_end)
{
    // no middle section: the way from cab 1 to cab 0 fails at the definition
    write_type("nomiddle", "cab1definition: -0.6 1.2 7.4 0.6 3.2 6.2\n"
                           "driver1angle: 0 10\n"
                           "cab1model: cab.t3d\n"
                           "mainctrl: mainctrl rot 45 0 0\n"
                           "pyscreen: screen_none dynamic/cab/screen.py\n"
                           "pyscreen: screen dynamic/cab/screen.py\n"
                           "cab2definition: -0.6 1.2 -7.4 0.6 3.2 -6.2\n");
    write_file(std::string(vehicle_directory) + "screen.py", "");
    // Has to be in place before Init, since the screens are made while the definition is read.
    global_renderer() = std::make_unique<cab_test::screen_test_renderer>(); // screens it can show
    auto *loco = vehicle("loco", "nomiddle", 500.0, "1");
    auto cab = std::make_unique<TDriverCab>();
    ASSERT_TRUE(cab->Init(loco, false));
    drive_by_hand(loco);
    // Makes ActiveCab 1 as well, so that the check after the failed change covers both cab numbers
    // of the mover.
    loco->Physics->ActivateCab(true);
    ASSERT_EQ(cab->screens.size(), 2u);
    auto *const lever = submodel(loco->CabModel, "mainctrl");
    // The control name, the screen count and the viewer angles are recorded beforehand, because
    // reading another definition is what would replace them.
    auto const name = cab->ControlNameOf(lever);
    ASSERT_EQ(name, "mainctrl:");
    auto const screens = cab->screens.size();
    auto const angles = cab->viewer_angles;

    // A failed change has to leave the whole cab as it was: the mover's two cab numbers, the
    // active end, the control names, the screens, the view and the end's box. Clearing any of them
    // before the new section is known to exist would break this.
    EXPECT_FALSE(cab->CabChange(-1));
    EXPECT_EQ(loco->Physics->OccupiedCab, 1);
    EXPECT_EQ(loco->Physics->ActiveCab, 1);
    EXPECT_EQ(cab->active_cab, 1);
    EXPECT_EQ(cab->ControlNameOf(lever), name);
    EXPECT_EQ(cab->screens.size(), screens);
    EXPECT_EQ(cab->viewer_angles, angles);
    EXPECT_EQ(cab->ActiveEnd().low, glm::dvec3(-0.6, 1.2, 7.4));
}

TEST_F(cab_lifecycle, moving_on_leaves_the_vehicle_driverless_and_files_the_cab_under_the_new_one)
{
    for (bool const flying : {false, true}) {
        SCOPED_TRACE(flying);
        free_fly = flying;
        // Both passes run in the same fixture, so the second pair needs names and a place of its
        // own; the registry is keyed by name.
        std::string const suffix = flying ? "_flying" : "";
        auto const pair = coupled_locomotives("front" + suffix, "rear" + suffix, "1", flying ? 800.0 : 400.0);
        drive_by_hand(pair.front);
        auto cab = std::make_unique<TDriverCab>();
        ASSERT_TRUE(cab->Init(pair.front, false));
        // The controller and the viewer offset start away from their rest values, so that the
        // resets checked after the move are real changes.
        pair.front->Physics->MainCtrlPos = 3;
        pair.front->SetViewerOffset({0.3, 1.9, 6.9});
        // The registry takes over the unique_ptr, so the test keeps a plain pointer, which is
        // valid as long as the registry holds the cab.
        auto *raw = cab.get();
        simulation::cab_registry.insert(std::move(cab), pair.front->Name);
        simulation::player_cab = raw;

        // The move re-files the same cab object: the old name finds nothing, the new one finds
        // raw, and player_cab still points to it.
        raw->MoveToVehicle(pair.rear);
        auto &left = *pair.front;
        EXPECT_EQ(left.Physics->OccupiedCab, 0);
        EXPECT_EQ(left.Physics->MainCtrlPos, left.Physics->MainCtrlNeutralPosition());
        EXPECT_FALSE(left.PlayerCabPresent);
        EXPECT_TRUE(left.AIMark);
        EXPECT_FALSE(left.CabViewActive);
        EXPECT_EQ(left.ViewerOffset, glm::dvec3(0.0));
        EXPECT_EQ(left.Driver, nullptr);

        EXPECT_EQ(raw->Vehicle(), pair.rear);
        EXPECT_EQ(raw->occupied_mover, pair.rear->Physics.get());
        ASSERT_NE(pair.rear->Driver, nullptr);
        EXPECT_FALSE(pair.rear->AIMark);
        EXPECT_TRUE(pair.rear->PlayerCabPresent);
        // The cab view opens in the new vehicle only when the player is not flying freely.
        EXPECT_EQ(pair.rear->CabViewActive, !flying);
        EXPECT_FALSE(raw->remove_me);
        EXPECT_EQ(simulation::cab_registry.find(pair.front->Name), nullptr);
        EXPECT_EQ(simulation::cab_registry.find(pair.rear->Name), raw);
        EXPECT_EQ(simulation::player_cab, raw);
        // Cleared so that the global pointer does not carry over into the next pass or the next
        // test.
        simulation::player_cab = nullptr;
    }
}

} // namespace
