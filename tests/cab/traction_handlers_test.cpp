// The traction commands: master and joint controller, second controller and cruise switch, reverser.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "driver/auto_driver.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using traction_handlers = cab_test::cab_fixture;
using cab_test::click;
using cab_test::press;
using cab_test::release;
using cab_test::repeat;
using cab_test::step;

// Non-finite parameters behave differently from huge finite ones in the tests below: nan and the
// infinities leave a controller where it stands, while 1e300 saturates to the last position.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A controller that steps by one notch each way with nothing in the way: ten positions, at six.
TVehiclePhysics &plain_controller(TDynamicObject &vehicle, int positions = 10, int at = 6) {
    // The reference aliases the vehicle's own physics, so a test can alter the mover between
    // commands and read the outcome from it.
    auto &mover = *vehicle.Physics;
    mover.EngineType = engine_type::dumb;
    mover.MCPN = positions;
    mover.MainCtrlPos = at;
    mover.ActiveCab = 1;
    return mover;
}

// Each row starts at position 6 of 10, so an expected 6 means the command changed nothing.
// Fractions are cut towards zero (3.7 gives 3, -0.5 gives 0), and finite values outside 0 to 10
// land on the nearer end.
TEST_F(traction_handlers, master_controller_set_steps_to_the_saturated_integer_part) {
    struct row {
        double value;
        int expected;
    };
    for (auto const [value, expected] : {row{3.7, 3}, row{-0.5, 0}, row{1e300, 10}, row{-1e300, 0}, row{9.99, 9},
                                          row{nan, 6}, row{inf, 6}, row{-inf, 6}}) {
        // Several rows expect the same position, so the value is added to the name to keep the
        // vehicles apart. Rows with equal results share the third argument, for example 100 + 40 *
        // 6 = 340 for nan and both infinities.
        auto *loco = vehicle("loco" + std::to_string(expected) + std::to_string(value), "cabloco", 100.0 + 40.0 * expected, "1");
        auto cab = person_cab(loco);
        auto &mover = plain_controller(*loco);
        press(*cab, commands::mastercontrollerset, {.param1 = value});
        EXPECT_EQ(mover.MainCtrlPos, expected) << value;
    }
}

// A set command keeps its target after a refusal. With the reverser neutral the first notch is
// refused and the controller stays at 0, but the target 3 survives and Update moves on towards it
// once a direction is chosen.
TEST_F(traction_handlers, refused_notch_ends_the_set_and_a_self_stepping_controller_goes_on_later) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics; // series motors: no notch up while the reverser is neutral
    mover.ActiveCab = 1;
    mover.ReverserPos = 0;
    mover.Type = train_type::ep05;
    click(*cab, commands::mastercontrollerset, {.param1 = 3.0});
    EXPECT_EQ(mover.MainCtrlPos, 0);
    EXPECT_FALSE(cab->master_controller_held);
    // The next step has to wait out this delay: the update of 0.4 leaves about 0.1, and the first
    // one of 0.51 then runs it out.
    EXPECT_FLOAT_EQ(cab->master_controller_step_timer, 0.5f);

    mover.ReverserPos = 1;
    cab->Update(0.4); // the held-control delay has not run out yet
    EXPECT_EQ(mover.MainCtrlPos, 0);
    // Each update of 0.51 is just longer than the 0.5 delay and so brings one notch. The fourth
    // pass stays at 3 because the target has been reached.
    for (int expected : {1, 2, 3, 3}) {
        cab->Update(0.51);
        EXPECT_EQ(mover.MainCtrlPos, expected);
    }
    // moving the lever itself drops the request: nothing pulls the controller back up
    press(*cab, commands::mastercontrollerdecrease);
    release(*cab, commands::mastercontrollerdecrease);
    // Six passes would be more than enough to climb from 2 back to 3, so a controller still at 2
    // shows that the decrease cleared the old target.
    step(*cab, 6, 0.51);
    EXPECT_EQ(mover.MainCtrlPos, 2);

    // nor does a request left over from before an automatic driver took the controls
    mover.ReverserPos = 0;
    // The neutral reverser refuses the first notch towards 4, so the position stays at 2 and only
    // the request is left behind.
    press(*cab, commands::mastercontrollerset, {.param1 = 4.0});
    release(*cab, commands::mastercontrollerset, {.param1 = 4.0});
    mover.ReverserPos = 1;
    loco->Driver->AIControlled = true;
    mover.OccupiedCab = 1;
    // This one update under the automatic driver discards the request. Without it the four later
    // passes, run with a valid direction, would have time to lift the controller from 2 to 4.
    cab->Update(0.6);
    loco->Driver->AIControlled = false;
    step(*cab, 4, 0.51);
    EXPECT_EQ(mover.MainCtrlPos, 2);
}

// The lever runs from 0 to 1 with neutral in the middle. Below 0.5 the distance to the middle
// becomes brake, (0.5 - 0.25) / 0.5 = 0.5, with the controller at 0. Above it the distance becomes
// power, (0.75 - 0.5) / 0.5 * 10 = 5 notches, with the brake at 0.
TEST_F(traction_handlers, joint_controller_splits_its_range_between_brake_and_power) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = plain_controller(*loco, 10, 3);
    fit(cab->jointctrl, 1, 0.f, "jointctrl");

    press(*cab, commands::jointcontrollerset, {.param1 = 0.25});
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 0.5);
    EXPECT_EQ(mover.MainCtrlPos, 0); // back to neutral

    press(*cab, commands::jointcontrollerset, {.param1 = 0.75});
    EXPECT_EQ(mover.MainCtrlPos, 5);
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 0.0);
    EXPECT_TRUE(cab->master_controller_held);

    // nan leaves notch 5 from the previous command in place, while the huge finite values that
    // follow are clamped to full power, then to full brake.
    press(*cab, commands::jointcontrollerset, {.param1 = nan});
    EXPECT_EQ(mover.MainCtrlPos, 5);
    press(*cab, commands::jointcontrollerset, {.param1 = 1e300});
    EXPECT_EQ(mover.MainCtrlPos, 10);
    press(*cab, commands::jointcontrollerset, {.param1 = -1e300});
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 1.0);
    EXPECT_EQ(mover.MainCtrlPos, 0);
}

// One lever serves both controls, so an increase first takes off brake and adds power only once
// the brake is at 0. A decrease runs the same path backwards.
TEST_F(traction_handlers, master_controller_on_a_joint_lever_works_the_brake_part_first) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = plain_controller(*loco, 10, 0);
    fit(cab->jointctrl, 1, 0.f, "jointctrl");
    mover.IndependentBrakePos = 0.3;

    press(*cab, commands::mastercontrollerincrease);
    EXPECT_NEAR(mover.IndependentBrakePos, 0.2, 1e-12); // amount 1 on a joint lever
    EXPECT_EQ(mover.MainCtrlPos, 0);

    mover.IndependentBrakePos = 0.0;
    repeat(*cab, commands::mastercontrollerincrease);
    EXPECT_EQ(mover.MainCtrlPos, 1);
    // at no power the decrease goes into the brake part
    press(*cab, commands::mastercontrollerdecrease);
    // The first decrease takes the notch from 1 to 0; this second one finds no power left and
    // raises the brake from 0.0 to 0.1.
    press(*cab, commands::mastercontrollerdecrease);
    EXPECT_EQ(mover.MainCtrlPos, 0);
    EXPECT_NEAR(mover.IndependentBrakePos, 0.1, 1e-12);
}

// The cab sits in the head car, yet controller commands go to the mover that controlling_mover
// returns, here the motor car. Brake commands stay with the car that holds the cab.
TEST_F(traction_handlers, controllers_of_a_unit_move_the_motor_car_and_the_brake_the_control_car) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &head = *unit.head->Physics;
    auto &motor = plain_controller(*unit.motor, 4, 0);
    motor.ReverserPos = 1; // a unit car's controller needs a direction
    // The test stops here if another mover is being controlled, since the position checks below
    // would then prove nothing.
    ASSERT_EQ(cab->controlling_mover(), &motor);

    press(*cab, commands::mastercontrollerincrease);
    EXPECT_EQ(motor.MainCtrlPos, 1);
    EXPECT_EQ(head.MainCtrlPos, 0);
    press(*cab, commands::mastercontrollerdecreasefast);
    EXPECT_EQ(motor.MainCtrlPos, 0);

    head.SetBrakeHandlePosition(0.0);
    press(*cab, commands::trainbrakefirstservice);
    EXPECT_DOUBLE_EQ(head.BrakeHandlePosReal, 1.0);
}

TEST_F(traction_handlers, second_controller_buttons_follow_their_interaction_type) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.ActiveCab = 1;
    // The expected positions below rest on a range of 0 to 2.
    ASSERT_EQ(mover.SCPN, 2);

    // a plain lever steps on press and on repeat
    fit(cab->scndctrl, 1, 0.f, "scndctrl");
    press(*cab, commands::secondcontrollerincrease);
    repeat(*cab, commands::secondcontrollerincrease);
    EXPECT_EQ(mover.ScndCtrlPos, 2);

    // a push button steps on press only, shows 1 while held and rests at 0 (push-toggle: 0.5)
    for (int const type : {2, 3}) {
        // The position carries over between passes: type 2 goes from 2 to 1 and type 3 from 1 to
        // 0. For type 2, a repeat that also stepped would show up as 0.
        fit(cab->scndctrl, type, 0.f, "scndctrl");
        press(*cab, commands::secondcontrollerdecrease);
        repeat(*cab, commands::secondcontrollerdecrease);
        EXPECT_EQ(mover.ScndCtrlPos, type == 2 ? 1 : 0) << type;
        EXPECT_FLOAT_EQ(cab->scndctrl.GetDesiredValue(), 1.f);
        release(*cab, commands::secondcontrollerdecrease);
        EXPECT_FLOAT_EQ(cab->scndctrl.GetDesiredValue(), type == 3 ? 0.5f : 0.f);
    }

    press(*cab, commands::secondcontrollerincreasefast);
    EXPECT_EQ(mover.ScndCtrlPos, 2);
    // Non-finite values leave position 2 alone; -inf is the telling case, because clamping it
    // would give 0 as -1e300 does below.
    for (double const bad : {nan, inf, -inf}) {
        press(*cab, commands::secondcontrollerset, {.param1 = bad});
        EXPECT_EQ(mover.ScndCtrlPos, 2);
    }
    press(*cab, commands::secondcontrollerset, {.param1 = -1e300});
    EXPECT_EQ(mover.ScndCtrlPos, 0);
    press(*cab, commands::secondcontrollerset, {.param1 = 1e300});
    EXPECT_EQ(mover.ScndCtrlPos, 2);
    press(*cab, commands::secondcontrollerset, {.param1 = 1.9});
    EXPECT_EQ(mover.ScndCtrlPos, 1);
}

// The toggle goes by the secondary controller's position: from 0 a press moves it to 1, and from 1
// or 2 it brings it back to 0.
TEST_F(traction_handlers, cruise_switch_toggles_the_secondary_controller) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.ActiveCab = 1;
    fit(cab->tempomat_sw);

    press(*cab, commands::tempomattoggle);
    EXPECT_EQ(mover.ScndCtrlPos, 1);
    EXPECT_FLOAT_EQ(cab->tempomat_sw.GetDesiredValue(), 1.f);
    // Holding the switch must not toggle again, or the controller would flip back to 0 here.
    repeat(*cab, commands::tempomattoggle);
    EXPECT_EQ(mover.ScndCtrlPos, 1);
    press(*cab, commands::tempomattoggle);
    EXPECT_EQ(mover.ScndCtrlPos, 0);
    EXPECT_FLOAT_EQ(cab->tempomat_sw.GetDesiredValue(), 0.f);

    // a spring-return cruise switch follows the secondary button while the secondary is low
    fit(cab->tempomat_sw, 2);
    press(*cab, commands::secondcontrollerincrease);
    EXPECT_EQ(mover.ScndCtrlPos, 1);
    EXPECT_FLOAT_EQ(cab->tempomat_sw.GetDesiredValue(), 1.f);
    release(*cab, commands::secondcontrollerincrease);
    EXPECT_FLOAT_EQ(cab->tempomat_sw.GetDesiredValue(), 0.f);
    mover.ScndCtrlPos = 0;

    // spring-return: the off direction moves its own switch, and both come back on release
    fit(cab->tempomat_sw, 2);
    fit(cab->tempomatoff_sw, 2, 0.f, "switch2");
    // Starting above 0 makes the next press take the off direction, and starting at 2 shows that
    // one press goes all the way to 0.
    mover.ScndCtrlPos = 2;
    press(*cab, commands::tempomattoggle);
    EXPECT_EQ(mover.ScndCtrlPos, 0);
    EXPECT_FLOAT_EQ(cab->tempomatoff_sw.GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->tempomat_sw.GetDesiredValue(), 0.f);
    release(*cab, commands::tempomattoggle);
    EXPECT_FLOAT_EQ(cab->tempomatoff_sw.GetDesiredValue(), 0.f);
}

// A reverser command given with the controller above its limit is refused as a whole: neither the
// direction nor the cab's button moves.
TEST_F(traction_handlers, reverser_commands_need_the_controller_at_rest) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.ActiveCab = 1;
    mover.ReverserPos = 0;
    fit(cab->dirforward_bt, 1, 0.f, "button1");

    mover.MainCtrlPos = 1; // above DirChangeMaxPos 0
    for (command_id const id : {commands::reverserforward, commands::reverserincrease, commands::reverserforwardhigh}) {
        press(*cab, id);
        EXPECT_EQ(mover.ReverserPos, 0) << id;
        EXPECT_FLOAT_EQ(cab->dirforward_bt.GetDesiredValue(), 0.f) << id;
    }

    mover.MainCtrlPos = 0;
    press(*cab, commands::reverserforward);
    EXPECT_EQ(mover.ReverserPos, 1);
    EXPECT_FLOAT_EQ(cab->dirforward_bt.GetDesiredValue(), 1.f);
    release(*cab, commands::reverserforward);
    EXPECT_FLOAT_EQ(cab->dirforward_bt.GetDesiredValue(), 0.f);

    press(*cab, commands::reverserneutral);
    EXPECT_EQ(mover.ReverserPos, 0);
    press(*cab, commands::reverserbackward);
    EXPECT_EQ(mover.ReverserPos, -1);
    // Increase and decrease are relative steps, so from -1 an increase stops at neutral instead of
    // going on to forward.
    press(*cab, commands::reverserincrease);
    EXPECT_EQ(mover.ReverserPos, 0);
    press(*cab, commands::reverserdecrease);
    EXPECT_EQ(mover.ReverserPos, -1);
}

// From -1 the reverser has to reach 1 first, and the further push forward is what switches
// NotchCurrent. Starting from IminLo makes that last step visible, since the position alone would
// be 1 either way.
TEST_F(traction_handlers, reverser_forward_high_ends_with_one_more_forward_step) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.ActiveCab = 1;
    mover.Type = train_type::ezt; // a pushed-on ezt reverser selects the high overload current
    mover.ReverserPos = -1;
    mover.NotchCurrent = mover.IminLo;

    press(*cab, commands::reverserforwardhigh);
    EXPECT_EQ(mover.ReverserPos, 1);
    EXPECT_EQ(mover.NotchCurrent, mover.IminHi);
}

} // namespace
