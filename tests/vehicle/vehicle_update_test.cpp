// The per-step vehicle update: early exits, track shape and parameters, supply and lost power, joints, wheels, pantographs, messages, walks.
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/number_text.h"
#include "driver/auto_driver.h"
#include "tests/support/hand_coupling.h"
#include "update_support.h"

namespace {

using vehicle_test::update_fixture;

// Drives single steps of a vehicle's Update on a 400 m straight track and checks what each step
// leaves in the vehicle, its physics, the log and the player cab. A test makes el or coach, writes
// the starting state straight into the fields, calls Update and reads the result. The class keeps
// these two and takes them off the track when it is destroyed. Vehicles a test makes as locals die
// earlier, at the end of the test body, so the test itself must take them off the track.
class update_test : public update_fixture {
protected:
    update_test() { lay_line({"a:400"}); }
    ~update_test() override
    {
        // This body runs before the two members and the base fixture's world are destroyed, so
        // vehicle and track both still exist here. A pointer is null when the test made no such
        // vehicle, and a vehicle whose Track is null is skipped.
        for (auto *vehicle : {el.get(), coach.get()}) {
            if (vehicle != nullptr && vehicle->Track != nullptr) {
                vehicle->Track->RemoveVehicle(vehicle);
            }
        }
    }
    void make_el(double offset = 100.0, double velocity = 0.0) { el = make("el1", "el", "a", offset, velocity); }
    void make_coach(double offset = 150.0, double velocity = 0.0)
    {
        coach = make("coach1", "coach", "a", offset, velocity);
    }
    // Low-voltage power and a raised front pantograph, as the cab leaves them.
    static void power_up(TVehiclePhysics &physics)
    {
        // Written directly to the fields, so that the next update starts powered whatever the
        // previous one did to them.
        physics.Battery = true;
        physics.Pantographs[0].Raised = true;
        physics.LineBreakerClosed = true;
    }
    // Counts matching lines, not matches within a line. The log keeps growing until it is cleared,
    // so a later count includes earlier reports.
    int lines_with(std::string const &text) const
    {
        int count = 0;
        for (auto const &line : log.lines()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // As members of the derived class they are destroyed before the base fixture's world with its
    // tracks.
    std::unique_ptr<TDynamicObject> el;
    std::unique_ptr<TDynamicObject> coach;
};

TEST_F(update_test, early_exits_leave_the_vehicle_untouched)
{
    struct row {
        char const *name;
        double step;
        bool awake;
        bool player;
        bool on_track;
        bool result;
        bool updated;
    };
    // Only the missing track gives false: a zero step and a sleeping vehicle are skipped but still
    // count as success. The player's presence keeps a sleeping vehicle updating.
    for (auto const &r : std::vector<row>{{"step 0", 0.0, true, false, true, true, false},
                                          {"asleep", 0.1, false, false, true, true, false},
                                          {"asleep with the player", 0.1, false, true, true, true, true},
                                          {"off the track", 0.1, true, false, false, false, false}}) {
        // Each row needs a new coach, because TrackShape.Length starts at 0 and becomes 1 in a
        // full update. That change is the sign that the step got past the early exits, and a
        // reused coach would carry it over.
        make_coach();
        coach->Physics->Awake = r.awake;
        coach->PlayerCabPresent = r.player;
        coach->OnTrack = r.on_track;
        EXPECT_EQ(coach->Update(0.05, r.step), r.result) << r.name;
        EXPECT_EQ(coach->TrackShape.Length, r.updated ? 1.0 : 0.0) << r.name;
        coach->Track->RemoveVehicle(coach.get());
        coach.reset();
    }
    make_coach();
    // Kept so it can be put back at the end: the fixture's destructor skips a vehicle without a
    // Track and would leave this one on the track's list.
    auto *const track = coach->Track;
    coach->Track = nullptr;
    EXPECT_FALSE(coach->Update(0.05, 0.1));
    EXPECT_EQ(coach->TrackShape.Length, 0.0);
    coach->Track = track;
}

TEST_F(update_test, the_heading_difference_gives_a_signed_radius)
{
    make_coach();
    double const bd = coach->Physics->Bd;
    struct row {
        double difference;
        double radius;
    };
    // A difference of 0.1 gives about -10.004 times Bd, since 0.5 / sin(0.05) is 10.004. Two pi
    // less 0.1 must count as -0.1: its plain half-angle sine has the same size, but without the
    // wrap the radius would get the wrong sign. Differences as large as 20000 give 0, the same as
    // no difference.
    for (auto const &r : std::vector<row>{{0.0, 0.0},
                                          {20000.0, 0.0},
                                          {-20000.0, 0.0},
                                          {0.1, bd * -0.5 / std::sin(0.05)},
                                          {-0.1, bd * 0.5 / std::sin(0.05)},
                                          {2.0 * std::numbers::pi - 0.1, bd * 0.5 / std::sin(0.05)}}) {
        // The base of 0.3 on both axles shows that only front minus rear matters, not the heading
        // itself.
        coach->AxleRear.Angles.z = 0.3;
        coach->AxleFront.Angles.z = 0.3 + r.difference;
        ASSERT_TRUE(coach->Update(0.05, 0.1));
        EXPECT_NEAR(coach->TrackShape.Radius, r.radius, 1e-6) << r.difference;
    }
    EXPECT_EQ(coach->TrackShape.Length, 1.0);
}

TEST_F(update_test, friction_takes_the_setting_and_the_weather)
{
    make_coach();
    global_settings().friction = 2.f;
    for (float weather : {1.f, 0.85f, 0.75f}) {
        global_settings().weather_friction = weather;
        ASSERT_TRUE(coach->Update(0.05, 0.1));
        // The three factors multiply: with the setting at 2 and the weather at 0.75, the result is
        // 1.5 times the track's own friction.
        EXPECT_NEAR(coach->TrackParams.Friction, track("a")->Friction() * 2.0 * weather, 1e-6) << weather;
    }
    EXPECT_EQ(coach->TrackParams.QualityFlag, 20);
    // The f suffix matters: the nearest float is about 1.43499994, too far from the double 1.435
    // for EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(coach->TrackParams.Width, 1.435f);
}

TEST_F(update_test, a_short_wire_gap_keeps_the_voltage_and_a_long_one_reports_lost_power_at_every_update)
{
    make_el(100.0, 36.0);
    auto &physics = *el->Physics;
    physics.PantographVoltage = 2900.0;
    // Speed and power are set anew before each step, so all steps start moving and powered. A
    // failed ASSERT_TRUE in here leaves only the lambda, not the test.
    auto const update = [&](double step) {
        power_up(physics);
        physics.SpeedKmh = 36.0;
        ASSERT_TRUE(el->Update(step, step));
    };
    // 0.15 s without a wire still passes on the 2900 V the pantographs had. The next 0.1 s brings
    // the gap to 0.25 s, which is past the limit, and the voltage drops to 0.
    update(0.15);
    EXPECT_EQ(physics.WireParams.Voltage, 2900.0);
    EXPECT_EQ(lines_with("lost power"), 0);
    auto const where = el->Position; // the report gives the place before the move
    update(0.1);
    EXPECT_EQ(physics.WireParams.Voltage, 0.0);
    EXPECT_EQ(physics.PantographVoltage, 0.0);
    EXPECT_EQ(physics.WireParams.MaxCurrent, 7500.0);
    EXPECT_EQ(physics.WireParams.Resistivity, 0.3);
    EXPECT_EQ(lines_with("Bad traction: el1 lost power for 0.25 sec. at " + format_location(where)), 1);
    // The time runs on from 0.25 to 0.35 s and gives a second line, so the report is repeated for
    // as long as the gap lasts.
    update(0.1);
    EXPECT_EQ(lines_with("Bad traction: el1 lost power for 0.35 sec. at "), 1);

    // standing: no report
    physics.Velocity = 0.0;
    power_up(physics);
    physics.SpeedKmh = 0.0;
    ASSERT_TRUE(el->Update(0.1, 0.1));
    // The two lines are those from the moving steps; this step adds none, although the power is
    // still lost.
    EXPECT_EQ(lines_with("lost power"), 2);
}

TEST_F(update_test, supply_without_a_live_wire)
{
    // a vehicle without a collector gets 0.95 of its source's voltage
    make_coach();
    coach->Physics->EnginePowerSource.MaxVoltage = 600.0;
    ASSERT_TRUE(coach->Update(0.05, 0.1));
    // 600 V times 0.95 is 570 V.
    EXPECT_DOUBLE_EQ(coach->Physics->WireParams.Voltage, 570.0);

    // without live traction a head at 1.2 m needs no wire
    global_settings().livetraction = false;
    make_el();
    auto &physics = *el->Physics;
    pantograph(*el, 0).Height = 1.25;
    ASSERT_TRUE(el->Update(0.05, 0.1));
    EXPECT_DOUBLE_EQ(physics.Pantographs[0].Voltage, 2850.0);
    EXPECT_EQ(physics.Pantographs[1].Voltage, 0.0) << "the rear head stays low";
    // The wire voltage is read after a further update, which starts with the head's voltage
    // already set.
    ASSERT_TRUE(el->Update(0.05, 0.1));
    EXPECT_DOUBLE_EQ(physics.WireParams.Voltage, 2850.0);
    // Supply without a wire counts as power, so no gap time builds up.
    EXPECT_EQ(el->LostPowerTime, 0.0);
}

TEST_F(update_test, no_battery_and_no_converter_open_the_line_breaker)
{
    make_el();
    auto &physics = *el->Physics;
    // Closed by hand with neither battery nor converter running; a single update must open it and
    // flag the trip. This is why the wire gap test powers up before each step.
    physics.LineBreakerClosed = true;
    ASSERT_TRUE(el->Update(0.05, 0.1));
    EXPECT_FALSE(physics.LineBreakerClosed);
    EXPECT_TRUE(physics.MainSwitchTripped);
}

TEST_F(update_test, axles_crossing_rail_joints_jolt_and_alternate_on_a_switch)
{
    make_coach(150.0, 36.0);
    auto &physics = *coach->Physics;
    ASSERT_EQ(coach->WheelClatter.size(), 2u);
    auto *const track = coach->Track;
    // Set before the first update, after which the joint spacing of 25 m is in place for the
    // distances used below.
    track->DamageFlags = 1;
    ASSERT_TRUE(coach->Update(0.01, 0.01));
    ASSERT_EQ(coach->JointSpacing, 25.0);
    double const v = physics.SpeedKmh;
    // For illustration, a Vmax of 100 at 36 km/h gives 0.25 * (68 - 36) * 0.05 = 0.4 for each
    // axle.
    double const jolt = 0.25 * (std::min(0.68 * physics.Vmax - v, physics.Vmax) * 0.05);
    // At 0.68 of Vmax or faster the formula gives zero or less, and the checks below would prove
    // nothing.
    ASSERT_GT(jolt, 0.0);

    // both axles just before a joint: one step takes both over it
    physics.JoltAccumulators = {};
    for (auto &clatter : coach->WheelClatter) {
        // At 36 km/h a 0.01 s step covers 0.1 m, so 24.95 becomes 25.05 and wraps at the 25 m
        // joint to about 0.05.
        clatter.Distance = 24.95;
    }
    ASSERT_TRUE(coach->Update(0.01, 0.01));
    for (auto const &clatter : coach->WheelClatter) {
        EXPECT_GT(clatter.Distance, 0.0);
        EXPECT_LT(clatter.Distance, 0.1);
    }
    EXPECT_NEAR(physics.JoltAccumulators[3], 2.0 * jolt, 1e-6);
    EXPECT_EQ(physics.JoltAccumulators[0], 0.0) << "no lateral jolt off a switch";

    // on a switch: axle 0 pushes one way, axle 1 the other
    track->Kind = track_kind::switchtrack;
    physics.JoltAccumulators = {};
    coach->WheelClatter[0].Distance = 24.95;
    // Axle 1 stands far from its joint, so this step shows the push of axle 0 alone.
    coach->WheelClatter[1].Distance = 10.0;
    ASSERT_TRUE(coach->Update(0.01, 0.01));
    EXPECT_NEAR(physics.JoltAccumulators[0], -std::min(jolt, 2.0), 1e-9);
    EXPECT_NEAR(physics.JoltAccumulators[1], -std::min(jolt, 2.0), 1e-9);
    // The accumulators are not cleared here, so the push of axle 1 lands on top of that of axle 0.
    // The sideways parts cancel to 0 while entry 3 adds up to two jolts.
    coach->WheelClatter[1].Distance = 24.95;
    ASSERT_TRUE(coach->Update(0.01, 0.01));
    track->Kind = track_kind::normal;
    EXPECT_NEAR(physics.JoltAccumulators[0], 0.0, 1e-9);
    EXPECT_NEAR(physics.JoltAccumulators[2], 0.0, 1e-9);
    EXPECT_NEAR(physics.JoltAccumulators[3], 2.0 * jolt, 1e-6);
}

TEST_F(update_test, wheels_turn_by_their_diameters_and_wrap)
{
    make_coach(150.0, 36.0);
    auto &physics = *coach->Physics;
    coach->WheelAngles = {359.0, 10.0, 10.0};
    physics.Dt = 0.f; // no trailing wheels: they stand
    ASSERT_TRUE(coach->Update(0.01, 0.01));
    // The factor is 360 / pi, which turns distance over diameter into degrees. With Dl at 1, a
    // move of 0.1 m turns the wheel 11.46 degrees, so 359 wraps to about 10.46.
    double const turn = 114.59155902616465 * physics.Velocity * 0.01 / physics.Dl;
    EXPECT_NEAR(coach->WheelAngles[0], std::fmod(359.0 + turn, 360.0), 1e-9);
    EXPECT_NEAR(coach->WheelAngles[1], std::fmod(10.0 + 0.01 * physics.WheelRevs * 360.0, 360.0), 1e-9);
    EXPECT_EQ(coach->WheelAngles[2], 10.0);
    for (double angle : coach->WheelAngles) {
        EXPECT_GE(angle, 0.0);
        EXPECT_LT(angle, 360.0);
    }
}

TEST_F(update_test, pantograph_arms_rise_to_the_wire_and_fold_back)
{
    make_el();
    auto &physics = *el->Physics;
    auto &head = pantograph(*el, 0);
    head.WireHeight = 1.8;
    physics.SetBattery(true, 0);
    physics.Pantographs[0].RaiseRequest = true;
    // The loop is bounded, so a pantograph that never rises fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 20 && !physics.Pantographs[0].Raised; ++i) {
        ASSERT_TRUE(el->Update(0.05, 0.1));
    }
    ASSERT_TRUE(physics.Pantographs[0].Raised);
    // The pressure must be above this before the rise of a single step is measured.
    ASSERT_GT(physics.PantographPressure, 2.45);
    double const angle = head.LowerArmAngle;
    ASSERT_TRUE(el->Update(0.05, 0.1));
    // The rise is in proportion to pressure and step: a pressure of 5 would give 5 * 0.015 * 0.1 =
    // 0.0075 in this step.
    EXPECT_NEAR(el->PantographRise, physics.PantographPressure * 0.015 * 0.1, 1e-12);
    EXPECT_NEAR(head.LowerArmAngle, angle + el->PantographRise, 1e-12);
    // 400 steps of 0.1 s give the arm 40 s to reach the wire at 1.8 and stay there.
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(el->Update(0.05, 0.1));
    }
    EXPECT_NEAR(head.Height, 1.8, 0.01);
    EXPECT_EQ(pantograph(*el, 1).LowerArmAngle, pantograph(*el, 1).RestAngle) << "the lowered one stays down";

    // no battery and no converter: no rise, the arm sinks
    physics.SetBattery(false, 0);
    double const up = head.LowerArmAngle;
    ASSERT_TRUE(el->Update(0.05, 0.1));
    EXPECT_EQ(el->PantographRise, 0.0);
    EXPECT_NEAR(head.LowerArmAngle, up - 0.015, 1e-12);

    // geometry whose ratio passes 1 still gives a height
    head.LowerArmLength = 3.0;
    head.UpperArmLength = 1.0;
    head.LowerArmAngle = 0.5;
    ASSERT_TRUE(el->Update(0.05, 0.1));
    // An inverse sine or cosine of a ratio above 1 is NaN, which would stay in the arm's state, so
    // both results must be finite.
    EXPECT_TRUE(finite(head.Height));
    EXPECT_TRUE(finite(head.UpperArmAngle));
}

TEST_F(update_test, mirrors_open_over_a_released_door_side_and_fold_when_moving)
{
    make_coach();
    auto &physics = *coach->Physics;
    physics.ActiveCab = 1;
    physics.Doors[1].Permit = true;
    ASSERT_TRUE(coach->Update(0.05, 0.25));
    // The mirror travels its full range in one second, so a 0.25 s step moves it by 0.25.
    EXPECT_DOUBLE_EQ(coach->MirrorPositions[0], 0.25) << "the left mirror over the right side's release";
    EXPECT_EQ(coach->MirrorPositions[1], 0.0);
    // Six more steps would reach 1.75; the position must stop at 1.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(coach->Update(0.05, 0.25));
    }
    EXPECT_EQ(coach->MirrorPositions[0], 1.0);
    physics.MirrorsHeld = true;
    ASSERT_TRUE(coach->Update(0.05, 0.25));
    EXPECT_DOUBLE_EQ(coach->MirrorPositions[0], 0.75);
    physics.MirrorsHeld = false;
    physics.ActiveCab = 0;
    // From 0.75, six steps down would give -0.75; the position must stop at 0.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(coach->Update(0.05, 0.25));
    }
    EXPECT_EQ(coach->MirrorPositions[0], 0.0);
}

TEST_F(update_test, derailment_reasons_are_reported_once)
{
    make_coach();
    struct row {
        int cause;
        char const *text;
    };
    for (auto const &r : std::vector<row>{{1, "Bad driving: coach1 derailed due to end of track"},
                                          {2, "Bad driving: coach1 derailed due to too high speed"},
                                          {3, "Bad dynamic: coach1 derailed due to track width"},
                                          {4, "Bad dynamic: coach1 derailed due to wrong track type"},
                                          {5, nullptr}}) {
        // Cleared for each row so that the counts cover this cause alone.
        log.clear();
        coach->Physics->DerailCause = r.cause;
        ASSERT_TRUE(coach->Update(0.05, 0.1));
        // The first update reports the cause and resets it to 0; the second shows that nothing is
        // reported again. Cause 5 has no text but is reset as well.
        ASSERT_TRUE(coach->Update(0.05, 0.1));
        EXPECT_EQ(coach->Physics->DerailCause, 0);
        EXPECT_EQ(lines_with("derailed"), r.text != nullptr ? 1 : 0) << r.cause;
        if (r.text != nullptr) {
            EXPECT_EQ(lines_with(r.text), 1) << r.text;
        }
    }
}

TEST_F(update_test, average_brake_pipe_pressure_weighs_the_vehicles_behind_by_length)
{
    make_el(100.0);
    make_coach(118.0);
    el->Physics->BrakePipePressure = 5.0;
    coach->Physics->BrakePipePressure = 3.0;
    EXPECT_EQ(el->AverageBrakePipePressure(), 5.f) << "alone: its own pressure";
    test_support::couple_by_hand(*el, 0, *coach, 1, 3);
    auto extra = make("coach2", "coach", "a", 139.0);
    extra->Physics->BrakePipePressure = 4.0;
    test_support::couple_by_hand(*coach, 0, *extra, 1, 3);
    // The vehicle asked is left out once others are joined by air: (20 * 3 + 20 * 4) / 40 is 3.5,
    // without the 5.0 of el.
    EXPECT_FLOAT_EQ(el->AverageBrakePipePressure(), (20.f * 3.f + 20.f * 4.f) / 40.f);
    // a mechanical coupling alone carries no air
    coach->Physics->Couplers[0].CouplingBits = 1;
    // The walk now stops at coach, leaving 20 * 3 / 20 = 3.
    EXPECT_FLOAT_EQ(el->AverageBrakePipePressure(), 3.f);
    // a ring still ends
    test_support::couple_by_hand(*extra, 0, *el, 1, 3);
    // Restores the air link to close the ring; the walk must notice that it is back at its start,
    // or it would never return.
    coach->Physics->Couplers[0].CouplingBits = 3;
    EXPECT_TRUE(finite(el->AverageBrakePipePressure()));
    extra->Track->RemoveVehicle(extra.get());
}

TEST_F(update_test, a_raised_pantograph_raises_the_whole_unit)
{
    make_el(100.0);
    auto second = make("el2", "el", "a", 117.0);
    test_support::couple_by_hand(*el, 0, *second, 1, 5);
    // Only one pantograph of the other vehicle is up, yet all four in the unit must get a raise
    // request.
    second->Physics->Pantographs[1].Raised = true;
    el->Physics->PantographSyncRequest = true;
    ASSERT_TRUE(el->Update(0.05, 0.1));
    EXPECT_FALSE(el->Physics->PantographSyncRequest);
    for (auto *vehicle : {el.get(), second.get()}) {
        for (auto const &record : vehicle->Physics->Pantographs) {
            EXPECT_TRUE(record.RaiseRequest) << vehicle->Name;
        }
    }
    // a ring of two still ends
    test_support::couple_by_hand(*second, 0, *el, 1, 5);
    // Returning at all is the check here.
    el->SyncPantographs();
    second->Track->RemoveVehicle(second.get());
}

TEST_F(update_test, the_cargo_model_follows_a_load_change)
{
    make_coach();
    auto &physics = *coach->Physics;
    physics.LoadStatus = 4 | 2;
    coach->UpdateCargoModel();
    // The bit 4 is used up by the call, while 2 stays: 6 becomes 2.
    EXPECT_EQ(physics.LoadStatus, 2);
    physics.CargoModelPending = true;
    coach->UpdateCargoModel();
    EXPECT_FALSE(physics.CargoModelPending);
    EXPECT_EQ(global_settings().textures_directory, "textures/");
}

TEST_F(update_test, distance_goes_to_the_driver_and_the_player_cab)
{
    make_coach(150.0, 36.0);
    coach->Driver = std::make_unique<TAutoDriver>(false, coach.get(), true);
    // A factor of -1 makes the driver's distance count down, while the cab's counter still grows
    // by the same length.
    coach->Driver->DirectionFactor = -1;
    auto cab = std::make_unique<TDriverCab>();
    cab->BindVehicle(coach.get());
    simulation::player_cab = cab.get();
    coach->Physics->Battery = true; // the counter runs only while powered
    coach->Physics->OccupiedCab = 1;
    auto const before = coach->Position;
    ASSERT_TRUE(coach->Update(0.01, 0.01));
    double const moved = glm::length(coach->Position - before);
    EXPECT_GT(moved, 0.0);
    EXPECT_NEAR(cab->distance_counter, moved, 1e-5); // a float counter
    EXPECT_NEAR(coach->Driver->TravelledDistance, -moved, 1e-9);
    EXPECT_EQ(coach->Physics->PendingMove, 0.0);
    // The cab is a local that dies before the fixture's destructor runs, so the global pointer is
    // cleared here to keep it from dangling.
    simulation::player_cab = nullptr;
}

} // namespace
