// The consist check on real consists: an empty one, a second driver, brake-delay plans, brake curves and the wagons' set-up.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver_fixture.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

using driver_test::consist_entry;
using driver_test::driver_fixture;

// Builds trains of fixture vehicles on one laid track, runs the driver's consist check on them and
// compares what it leaves behind in the driver and in the vehicles' physics. Index 0 of a built
// train is the locomotive with the driver under test, and higher indices are the vehicles behind
// it. The check is run either directly through CheckConsist or by making an obey_train order
// current, which adds the brake set-up. Masses, brakes, lamps and boards therefore have to be set
// before that trigger, because the expectations read the state it produces.
class consist_check : public driver_fixture {
protected:
    consist_check() { lay_line({"a:2000"}); }

    // Puts the locomotive first and names the wagons w0, w1 and so on, so loops over the built
    // train that start at 1 touch wagons only.
    static std::vector<consist_entry> loco_and(int wagons, std::string const &type)
    {
        std::vector<consist_entry> entries{{"loco", "core_loco"}};
        for (int i = 0; i < wagons; ++i) {
            entries.push_back({"w" + std::to_string(i), type});
        }
        return entries;
    }
    // Obey_train made current: its check runs the brake set-up
    static void obey_train(TAutoDriver &driver)
    {
        driver.OrderPush(driver_order::obey_train);
        driver.JumpToFirstOrder();
    }
};

TEST_F(consist_check, an_empty_consist_is_checked_after_binding_only)
{
    TAutoDriver driver{true, nullptr, false};
    // Clearing the flags first means that both bits of 0x820 (0x800 and 0x20) must come from the
    // check itself.
    driver.Flags = 0;
    EXPECT_EQ(driver.CheckConsist(0), 1);
    EXPECT_EQ(driver.Flags & 0x820, 0x820);
    EXPECT_EQ(driver.vehicle_count, 0);
    EXPECT_EQ(driver.Mover, nullptr);
}

TEST_F(consist_check, an_active_driver_elsewhere_keeps_its_train_without_an_active_cab_here)
{
    auto const train = consist({{"front", "core_loco"}, {"rear", "core_loco"}}, "a", 1000.0, 7);
    auto &front = driver_of(train[0]);
    ASSERT_TRUE(front.Primary());
    auto *rear_vehicle = train[1];
    // The second driver is attached by hand after the train is built, so the front driver is
    // already primary when the rear one runs its check.
    rear_vehicle->Driver = std::make_unique<TAutoDriver>(true, rear_vehicle, true);
    auto &rear = *rear_vehicle->Driver;
    rear_vehicle->Physics->ActiveCab = 0;
    rear.CheckConsist(0);
    EXPECT_FALSE(rear.Primary()) << "this driver stays unchecked";
    EXPECT_TRUE(front.Primary()) << "the other keeps its train";
    EXPECT_EQ(train[0]->ControllingDriver, &front);
}

TEST_F(consist_check, plan_four_gives_five_wagons_in_a_row_mode_g_then_p)
{
    auto const train = consist(loco_and(12, "core_wagon"), "a", 1900.0);
    // Twelve wagons at 60000 bring 720000 to the consist mass, set before the order because the
    // plan is chosen while the order becomes current.
    for (std::size_t i = 1; i < train.size(); ++i) {
        train[i]->Physics->TotalMass = 60000.0; // loaded: heavier than a plan-2 train
    }
    auto &driver = driver_of(train[0]);
    obey_train(driver);
    EXPECT_EQ(driver.brake_plan, 4);
    std::vector<int> modes;
    for (std::size_t i = 1; i < train.size(); ++i) {
        modes.push_back(train[i]->Physics->BrakeDelayMode);
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2}));
}

TEST_F(consist_check, wagons_offering_only_r_get_plan_twenty)
{
    auto const train = consist(loco_and(9, "core_wagon_r"), "a", 1900.0);
    auto &driver = driver_of(train[0]);
    obey_train(driver);
    EXPECT_NEAR(driver.consist_length, 241.5, 1e-9);
    EXPECT_EQ(driver.brake_plan, 20);
    for (std::size_t i = 1; i < train.size(); ++i) {
        EXPECT_EQ(train[i]->Physics->BrakeDelayMode, 4) << train[i]->Name;
    }
}

TEST_F(consist_check, brake_curves_come_from_the_block_brake_forces_and_hand_brakes_are_released)
{
    auto const train = consist(loco_and(2, "core_wagon"), "a", 1000.0);
    for (auto *vehicle : train) {
        vehicle->Physics->IncreaseManualBrake(5);
    }
    // Without a hand brake really applied here, the later check for position 0 would pass with
    // nothing released.
    ASSERT_GT(train[1]->Physics->HandBrakePos, 0);
    train[0]->Physics->EpBrakeControlOn = true;
    auto &driver = driver_of(train[0]);
    obey_train(driver);
    // a pneumatic consist is braked by the wanted level: no electro-pneumatic control
    EXPECT_EQ(driver.brake_control_kind, 1);
    EXPECT_FALSE(train[0]->Physics->EpBrakeControlOn);
    double mass = 0.0;
    for (auto *vehicle : train) {
        mass += vehicle->Physics->TotalMass;
        EXPECT_EQ(vehicle->Physics->HandBrakePos, 0) << vehicle->Name;
    }
    ASSERT_NEAR(driver.consist_mass, mass, 1e-6);
    // Half the width of one of 20 equal speed bands up to Vmax, so (2k + 1) * step is the middle
    // of band k. With a Vmax of 120 the step is 3, and the samples fall at 3, 9, 15 and so on up
    // to 117.
    double const step = train[0]->Physics->Vmax * 0.5 / 20.0;
    for (int k = 0; k < 20; ++k) {
        double f1 = 0.0;
        double f2 = 0.0;
        for (auto *vehicle : train) {
            f1 += vehicle->Physics->BlockBrakeForce(0.25, (2 * k + 1) * step);
            f2 += vehicle->Physics->BlockBrakeForce(1.0, (2 * k + 1) * step);
        }
        // The entry is the gain in summed block force from 0.25 to 1.0, divided by twelve times
        // the consist mass.
        EXPECT_NEAR(driver.brake_force_table_high[static_cast<std::size_t>(k)], (f2 - f1) / (12.0 * mass), 1e-12)
            << k;
    }
    EXPECT_GT(driver.brake_force_table_high[0], 0.0) << "a braked consist has a reserve";
}

TEST_F(consist_check, wagons_get_batteries_boards_and_dark_lamps)
{
    auto const train = consist(loco_and(2, "core_wagon"), "a", 1000.0, 3);
    auto &driver = driver_of(train[0]);
    driver.Timetable().TrainName = "ex123";
    for (auto *vehicle : train) {
        // Lamps start lit and batteries off, so the values expected below can't be leftovers of
        // the set-up.
        vehicle->Physics->EndLights = {21, 32};
        vehicle->Physics->Battery = false;
    }
    // Only the last wagon gets a board of its own, which shows that the timetable's name does not
    // overwrite one already set.
    train[2]->Destination = "somewhere";
    driver.CheckConsist(0);
    EXPECT_TRUE(train[1]->Physics->Battery) << "not joined by control couplings";
    EXPECT_EQ(train[1]->Destination, "ex123") << "a board reading none takes the timetable's";
    EXPECT_EQ(train[2]->Destination, "somewhere");
    for (auto *vehicle : train) {
        EXPECT_EQ(vehicle->Physics->EndLights, (std::array<int, 2>{0, 0})) << vehicle->Name;
        EXPECT_EQ(vehicle->ControllingDriver, &driver);
    }
    EXPECT_EQ(driver.vehicle_count, 3);
    EXPECT_EQ(driver.FirstVehicle, train[0]);
    EXPECT_EQ(driver.LastVehicle, train[2]);
}

} // namespace
