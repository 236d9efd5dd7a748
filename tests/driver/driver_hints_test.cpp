// The hint dispatcher: queueing, cancelling, ignored ids and every row's action and test on the demo vehicles.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/auto_driver.h"
#include "driver/driver_hints.h"
#include "physics/vehicle_physics.h"
#include "simulation/vehicle_registry.h"
#include "tests/driver/control_fixture.h"
#include "tests/driver/driver_fixture.h"
#include "vehicle/dynamic_object.h"

namespace {

using control_test::control_fixture;

// Checks how hints given to a driver are queued, cancelled, purged and carried out. The queue
// tests set the physics state by hand, call SetHint and compare the ids left over, in queue order,
// through listed. The row tests walk tables of ids: each goes first to a human driver, where a
// snapshot of the controls must not change, and then to an AI driver, where time is stepped until
// HintDone holds. AIControlled switches between the two behaviours.
std::vector<int> listed(TAutoDriver const &driver)
{
    std::vector<int> ids;
    for (auto const &record : driver.hints) {
        ids.push_back(record.id);
    }
    return ids;
}

class driver_hints : public control_fixture {
protected:
    driver_hints() : loco(vehicle("loco")), driver(driver_of(loco)), physics(*loco->Physics) {}

    // Has to stay the first member: driver and physics are taken from it, and members are
    // initialised in the order of their declaration.
    TDynamicObject *loco;
    TAutoDriver &driver;
    TVehiclePhysics &physics;
};

TEST_F(driver_hints, a_hint_already_done_is_not_queued)
{
    // A human driver, so that the empty queue can't come from an action having been carried out.
    // The radio is on already, which satisfies the first hint, while the opposite hint still has
    // something to wait for and stays queued.
    driver.AIControlled = false;
    physics.RadioOn = true;
    driver.SetHint(hint_radio_on);
    EXPECT_TRUE(driver.hints.empty());
    driver.SetHint(hint_radio_off);
    EXPECT_EQ(listed(driver), std::vector<int>{hint_radio_off});
}

TEST_F(driver_hints, opposite_hints_cancel_each_other_for_both_kinds_of_driver)
{
    for (bool ai : {false, true}) {
        driver.AIControlled = ai;
        driver.hints.clear();
        physics.BatteryStart = 1;
        physics.Battery = true;
        // The first hint is given as a human driver's in both rounds. It then waits in the queue
        // with the battery still on, which gives the opposite hint something to cancel; the
        // round's own kind of driver is put back afterwards.
        driver.AIControlled = false;
        driver.SetHint(hint_battery_off);
        ASSERT_EQ(listed(driver), std::vector<int>{hint_battery_off}) << ai;
        driver.AIControlled = ai;
        // Switched off by hand, so that the hint to switch it on is not already done when it
        // arrives.
        physics.Battery = false;
        driver.SetHint(hint_battery_on);
        EXPECT_FALSE(driver.HasHint(hint_battery_off)) << ai;
        EXPECT_EQ(driver.HasHint(hint_battery_on), !ai) << "an AI driver switched it on at once";
    }
}

TEST_F(driver_hints, the_same_hint_again_replaces_its_value)
{
    driver.AIControlled = false;
    driver.SetHint(hint_radio_channel, 3.f);
    // Two calls leave one record: the 3 is overwritten by 7 rather than kept beside it.
    driver.SetHint(hint_radio_channel, 7.f);
    ASSERT_EQ(listed(driver), std::vector<int>{hint_radio_channel});
    EXPECT_FLOAT_EQ(driver.hints.front().value, 7.f);
    EXPECT_EQ(driver.RadioChannel, 1) << "a human driver's hint acts on nothing";
    driver.AIControlled = true;
    // Same id and value as before, so the change of RadioChannel from 1 to 7 comes from the kind
    // of driver alone. UpdateHints then finds the test holding and drops the record.
    driver.SetHint(hint_radio_channel, 7.f);
    EXPECT_EQ(driver.RadioChannel, 7);
    driver.UpdateHints();
    EXPECT_TRUE(driver.hints.empty()) << "done once the channel is tuned";
}

TEST_F(driver_hints, rowless_and_unqueued_ids)
{
    for (bool ai : {false, true}) {
        driver.AIControlled = ai;
        driver.hints.clear();
        physics.MainCtrlPos = 2; // far from every target, so that a queued test would fail
        // The negative id and the 500 must be ignored quietly as well, for both kinds of driver.
        for (int id : {14, 29, 31, 74, 88, 104, -1, 500}) {
            driver.SetHint(id, 1.f);
        }
        EXPECT_TRUE(driver.hints.empty()) << ai;
    }
}

TEST_F(driver_hints, lap_acts_for_an_ai_driver_without_queueing)
{
    // The handle starts at 0, so any other position afterwards shows that the hint moved it. The
    // exact lap position is not checked.
    physics.SetBrakeHandlePosition(0.0);
    driver.SetHint(hint_train_brake_lap);
    EXPECT_NE(physics.BrakeHandlePosReal, 0.0);
    EXPECT_TRUE(driver.hints.empty());
}

// A driver that wakes a standing train knows its direction from the cab it activated; with none its
// speed control would read the train's speed as 0 and never hold it down.
TEST_F(driver_hints, cab_activation_gives_a_standing_driver_its_direction)
{
    physics.DeactivateCab(true);
    physics.Battery = true;
    // Cleared together with the cab, so that a direction found afterwards was set while the hint
    // was handled.
    driver.TravelDirection = 0;
    driver.SetHint(hint_cab_activate);
    EXPECT_TRUE(physics.CabActivated);
    EXPECT_EQ(driver.TravelDirection, physics.ActiveCab);
    // Needed beside the comparison with ActiveCab, which would also pass if both had stayed 0.
    EXPECT_NE(driver.TravelDirection, 0);
}

TEST_F(driver_hints, engine_idle_removes_every_master_controller_hint_its_own_included)
{
    driver.AIControlled = false;
    physics.RList[0].R = 0.0; // the idle test fails at this position
    physics.RList[3].R = 0.0;
    physics.MainCtrlPos = 3;
    driver.SetHint(hint_master_neutral);
    ASSERT_EQ(listed(driver), std::vector<int>{hint_master_neutral});
    driver.SetHint(hint_engine_idle);
    driver.SetHint(hint_radio_on);
    ASSERT_EQ(listed(driver), (std::vector<int>{hint_engine_idle, hint_radio_on}));
    // A repeated idle hint doesn't keep its place. Its old record is removed with the other master
    // controller hints and a new one goes to the end, so {idle, radio on} becomes {radio on,
    // idle}.
    driver.SetHint(hint_engine_idle);
    EXPECT_EQ(listed(driver), (std::vector<int>{hint_radio_on, hint_engine_idle}));
}

TEST_F(driver_hints, purge_drops_the_done_and_keeps_the_order)
{
    driver.AIControlled = false;
    driver.SetHint(hint_radio_on);
    driver.SetHint(hint_radio_channel, 4.f);
    driver.SetHint(hint_spring_brake_on);
    // Makes the first of the three queued hints done behind the driver's back. The purge has to
    // take out that one and leave the other two in the order they were given.
    physics.RadioOn = true;
    driver.UpdateHints();
    EXPECT_EQ(listed(driver), (std::vector<int>{hint_radio_channel, hint_spring_brake_on}));
}

TEST(driver_hint_texts, rows_have_their_texts)
{
    EXPECT_STREQ(driver_hint_text(hint_battery_on), "Switch on battery");
    // The text is a printf format and comes back with its placeholder unfilled; putting the value
    // in is left to the caller.
    EXPECT_STREQ(driver_hint_text(hint_master_position), "Set master controller to position %.0f");
    EXPECT_STREQ(driver_hint_text(hint_cab_deactivate), "Deactivate cabin");
    EXPECT_STREQ(driver_hint_text(14), "");
    EXPECT_STREQ(driver_hint_text(200), "");
}

// Every row with an action, on the demo locomotive with its line breaker closed and the
// reverser forward: an AI dispatch makes the row's own test hold within a few physics steps;
// the same dispatch for a human driver moves no control of the vehicle.
struct control_snapshot {
    // Flags and positions are all widened to double, so that one vector comparison covers them. A
    // mismatch is reported by its index, which is the place in this list. A control that isn't
    // listed goes unwatched, so a hint that moves a new one needs its field added here.
    explicit control_snapshot(TVehiclePhysics const &p)
        : fields{static_cast<double>(p.Battery), static_cast<double>(p.RadioOn), static_cast<double>(p.ConverterAllow),
                 static_cast<double>(p.CompressorAllow), static_cast<double>(p.LineBreakerClosed),
                 static_cast<double>(p.SpringBrakeActive), static_cast<double>(p.HandBrakePos),
                 static_cast<double>(p.MainCtrlPos), static_cast<double>(p.ScndCtrlPos),
                 static_cast<double>(p.ReverserPos), p.BrakeHandlePosReal, p.IndependentBrakePos,
                 static_cast<double>(p.ActiveCab), static_cast<double>(p.EndLights[0]),
                 static_cast<double>(p.EndLights[1]), static_cast<double>(p.PantsRaiseRequest),
                 static_cast<double>(p.Pantographs[0].RaiseRequest), static_cast<double>(p.Pantographs[1].RaiseRequest),
                 static_cast<double>(p.Pantographs[0].LowerRequest), static_cast<double>(p.Pantographs[1].LowerRequest),
                 static_cast<double>(p.AuxCompressorOn), static_cast<double>(p.SandButtonOn),
                 static_cast<double>(p.DepartureSignalOn), static_cast<double>(p.CompartmentLightsOn),
                 static_cast<double>(p.HeatingOn), static_cast<double>(p.Doors[0].RemoteOpen),
                 static_cast<double>(p.Doors[1].RemoteOpen), static_cast<double>(p.Doors[0].Permit),
                 static_cast<double>(p.Doors[1].Permit), static_cast<double>(p.DoorLockOn),
                 static_cast<double>(p.OilPump.SwitchOn), static_cast<double>(p.FuelPump.SwitchOn),
                 static_cast<double>(p.WaterPump.SwitchOn), static_cast<double>(p.WaterPump.Breaker),
                 static_cast<double>(p.WaterHeater.Switch), static_cast<double>(p.WaterHeater.Breaker),
                 static_cast<double>(p.WaterCircuitsLink)}
    {
    }
    std::vector<double> fields;
};

class hint_rows : public control_fixture {
protected:
    hint_rows() : loco(vehicle("loco")), driver(driver_of(loco)), physics(*loco->Physics)
    {
        // a running locomotive: prepared by hand
        physics.SetBattery(true, 2);
        step(0.2);
        physics.ActivateCab(true);
        physics.ReverserForward();
        driver.TravelDirection = 1;
        driver.wanted_direction = 1;
        // Both pressures are set directly, which spares the test the time to pump them up before
        // the pantographs are commanded.
        physics.CompressorTankPressure = 8.0;
        physics.PantographPressure = 5.0;
        physics.CommandSelectedPantographs(1, 2);
        physics.CommandPantograph(0, 1, 2);
        physics.CommandPantograph(1, 1, 2);
        // Gives the pantographs three seconds after their commands before the main switch is
        // tried; the step after it gives the switch the same.
        step(3.0);
        physics.SetMainSwitch(true, 2);
        step(3.0);
    }

    // Asks the row's own test directly, so the answer doesn't depend on whether the hint is still
    // queued.
    bool holds(int id, float value) const { return driver.HintDone(id, value); }

    TDynamicObject *loco;
    TAutoDriver &driver;
    TVehiclePhysics &physics;
};

TEST_F(hint_rows, ai_actions_reach_their_tests_and_human_hints_move_nothing)
{
    struct row {
        int id;
        float value;
    };
    // Left out: the waits (no action); the engine rows (the diesel below); the doors and coupler
    // adapters (a locomotive without them); 53 and 87, whose tests read the update loop's brake
    // flag; 85, whose queued value 0 holds only at zero force; 95 and 96, lamp codes the demo
    // locomotive's lamps cannot show; 56 and 57, the direction change's own steps.
    std::vector<row> const rows{
        {0, 0},  {2, 0},  {3, 0},  {4, 5},  {9, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0}, {15, 0}, {16, 0},
        {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 0}, {27, 0},
        {28, 0}, {30, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {37, 0}, {49, 0}, {50, 0}, {51, 0}, {52, 0},
        {54, 0}, {55, 0}, {60, 0}, {61, 0}, {62, 0}, {63, 0}, {64, 0}, {73, 1}, {75, 0}, {76, 0},
        {77, 0}, {78, 0}, {79, 0}, {82, 0}, {83, 0}, {84, 0}, {86, 0}, {89, 0}, {90, 0},
        {91, 0}, {94, 0}, {97, 0}, {98, 0}, {99, 0}, {100, 0}, {101, 0}, {102, 0}, {103, 0},
        {1, 0}};
    // The rows share one locomotive, and each starts from the state the last one left. The order
    // of the table is therefore part of the test, and moving a row can change what it and its
    // followers meet.
    for (auto const &r : rows) {
        SCOPED_TRACE("hint " + std::to_string(r.id) + " " + driver_hint_text(r.id));
        driver.hints.clear();
        driver.AIControlled = false;
        // Taken right before the human driver's hint and compared right after it, with no step
        // between, so that ordinary physics can't pass for a moved control.
        control_snapshot const before(physics);
        driver.SetHint(r.id, r.value);
        EXPECT_EQ(control_snapshot(physics).fields, before.fields);

        driver.AIControlled = true;
        driver.SetHint(r.id, r.value);
        // Tested before the first step, as some actions take effect at once. Otherwise up to 300
        // steps of 0.01, or 3 seconds, are allowed, and the test has to hold just once.
        bool done = holds(r.id, r.value);
        for (int steps = 0; steps < 300 && !done; ++steps) {
            step(0.01);
            done = holds(r.id, r.value);
        }
        EXPECT_TRUE(done);
    }
}

// The engine rows on a diesel railcar (tests/driver/fixtures/control_diesel.fiz).
class diesel_hint_rows : public driver_test::driver_fixture {
protected:
    // The track has to be laid before the railcar is placed on it by name. No trainset is named,
    // so the driver's take-over isn't held back.
    diesel_hint_rows()
    {
        lay_line({"a:500"});
        railcar = vehicle("railcar", "control_diesel", "a", 300.0, "headdriver");
        railcar->Physics->SetBattery(true, 2);
        settle(0.2);
    }

    // Moves the registered vehicles on in steps of 0.01. settle(0.01) is exactly one step; for
    // longer times the rounding of the summed steps can add one.
    static void settle(double seconds)
    {
        for (double done = 0.0; done < seconds; done += 0.01) {
            simulation::vehicles().update(0.01, 1);
        }
    }

    TDynamicObject *railcar = nullptr;
};

TEST_F(diesel_hint_rows, engine_rows_reach_their_tests)
{
    auto &driver = driver_of(railcar);
    driver.BindVehicles();
    // The ids are not in numeric order: the railcar carries its state from one row to the next, as
    // the locomotive does above.
    for (int id : {5, 7, 44, 42, 40, 38, 46, 47, 39, 41, 43, 45, 8, 6}) {
        SCOPED_TRACE("hint " + std::to_string(id) + " " + driver_hint_text(id));
        driver.hints.clear();
        driver.AIControlled = false;
        control_snapshot const before(*railcar->Physics);
        driver.SetHint(id);
        EXPECT_EQ(control_snapshot(*railcar->Physics).fields, before.fields);
        driver.AIControlled = true;
        driver.SetHint(id);
        // These hints are given without a value, so their test is asked with 0.
        bool done = driver.HintDone(id, 0.f);
        for (int steps = 0; steps < 300 && !done; ++steps) {
            settle(0.01);
            done = driver.HintDone(id, 0.f);
        }
        EXPECT_TRUE(done);
    }
}

} // namespace
