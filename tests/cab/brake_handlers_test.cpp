// The brake commands: train and independent brake, per-vehicle settings, EP and spring brakes, sanding, alarm chain.
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cab/driver_cab.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "physics/brake.h"
#include "physics/brake_handles.h"
#include "physics/physics_types.h"
#include "physics/pneumatics.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"
#include "cab_fixture.h"

namespace {

using brake_handlers = cab_test::cab_fixture;
using cab_test::click;
using cab_test::press;
using cab_test::release;
using cab_test::repeat;
using cab_test::repeat_held;

// Values that no range check by comparison alone handles: NaN compares false with everything. The
// set and rate commands below must ignore them rather than clamp them.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int fv4a = 2;

// The fixture locomotive's handle (FV4a, six positions, table -2..6) at the running position.
TVehiclePhysics &handle_at_running(TDynamicObject &vehicle) {
    // Returns the vehicle's live physics object, not a copy, so later changes to it act on the
    // vehicle that the cab drives.
    auto &mover = *vehicle.Physics;
    mover.SetBrakeHandlePosition(0.0);
    return mover;
}

// On the continuous handle a press alone moves nothing and each held repeat adds travel; on other
// handles the press moves one brakestep and the repeats are ignored.
TEST_F(brake_handlers, continuous_handle_moves_on_repeats_and_others_by_steps_on_presses) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = handle_at_running(*loco);
    ASSERT_EQ(mover.BrakeHandle, fv4a);
    ASSERT_EQ(mover.BCPN, 6);
    global_settings().brakespeed = 3.0;
    global_settings().brakestep = 1.0;

    // the bus repeats a held brake command every frame, with the frame's 0.02 s
    press(*cab, commands::trainbrakeincrease);
    EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 0.0);
    repeat_held(*cab);
    EXPECT_NEAR(mover.BrakeHandlePosReal, 0.36, 1e-9); // 3 x 0.02 s x 6 positions
    release(*cab, commands::trainbrakeincrease);
    press(*cab, commands::trainbrakedecrease);
    repeat_held(*cab);
    repeat_held(*cab);
    release(*cab, commands::trainbrakedecrease);
    // Starting from 0.36, two held repeats take off 0.72. The result is below zero, which is
    // allowed because this handle's table starts at -2.
    EXPECT_NEAR(mover.BrakeHandlePosReal, -0.36, 1e-9);

    // The type number and the handle object are separate fields and are changed together. The
    // position is then put back to 0, since it was left at -0.36.
    mover.BrakeHandle = 3;
    mover.TrainHandle = std::make_shared<TM394>();
    handle_at_running(*loco);
    press(*cab, commands::trainbrakeincrease);
    EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 1.0);
    repeat_held(*cab);
    EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 1.0);
    release(*cab, commands::trainbrakeincrease);
    press(*cab, commands::trainbrakedecrease);
    release(*cab, commands::trainbrakedecrease);
    EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 0.0);
}

// First service is 1 and full service 5 on both types. On the FV4a, whose table reaches 6, this
// shows that full service stops one short of the table's end.
TEST_F(brake_handlers, service_positions_follow_the_position_count_and_handle_type) {
    struct row {
        int type;
        double first, service, full;
    };
    // BCPN 6: half is 3, plus 1 on the continuous handle
    for (auto const [type, first, service, full] : {row{3, 1, 3, 5}, row{fv4a, 1, 4, 5}}) {
        // Name and place depend on the type, so both vehicles can stand in the scene at once: type
        // 3 at 450, type 2 at 400.
        auto *loco = vehicle("loco" + std::to_string(type), "cabloco", 300.0 + 50.0 * type, "1");
        auto cab = person_cab(loco);
        auto &mover = *loco->Physics;
        mover.BrakeHandle = type;
        if (type == 3) {
            mover.TrainHandle = std::make_shared<TM394>(); // table up to 5
        }
        press(*cab, commands::trainbrakefirstservice);
        EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, first) << type;
        press(*cab, commands::trainbrakeservice);
        EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, service) << type;
        press(*cab, commands::trainbrakefullservice);
        EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, full) << type;
        press(*cab, commands::trainbrakerelease);
        EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 0.0) << type;
        press(*cab, commands::trainbrakeemergency);
        // Emergency and handle-off come from entries 7 and 4 of the handle's own table. They
        // differ between handles, so the test asks the handle rather than writing numbers down.
        EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, mover.TrainHandle->PositionTable(7)) << type;
        press(*cab, commands::trainbrakehandleoff);
        EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, mover.TrainHandle->PositionTable(4)) << type;
    }
}

// Charging puts the handle at -1. With feedback mode 0 the release brings it back to 0; with mode
// 3 a physical desk holds the handle, and moving it back in software would put the two out of
// step.
TEST_F(brake_handlers, over_charging_handle_returns_on_release_unless_the_desk_holds_it) {
    for (int const feedback : {0, 3}) {
        auto *loco = vehicle("loco" + std::to_string(feedback), "cabloco", 300.0 + 100.0 * feedback, "1");
        auto cab = person_cab(loco);
        auto &mover = handle_at_running(*loco);
        mover.BrakeHandle = 6;
        global_settings().feedbackmode = feedback;
        press(*cab, commands::trainbrakecharging);
        EXPECT_EQ(mover.BrakeHandlePos, -1);
        release(*cab, commands::trainbrakecharging);
        EXPECT_EQ(mover.BrakeHandlePos, feedback == 0 ? 0 : -1) << feedback;
    }
}

// The parameter is a fraction of the table's span: -2 + 0.5 x (6 - -2) = 2. Finite values outside
// 0 to 1 are clamped to the ends of the table, while NaN and infinities leave the handle where it
// was.
TEST_F(brake_handlers, train_brake_set_maps_its_parameter_over_the_handle_table) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = handle_at_running(*loco);
    press(*cab, commands::trainbrakeset, {.param1 = 0.5}); // table -2..6
    EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 2.0);
    for (double const bad : {nan, inf, -inf}) {
        repeat(*cab, commands::trainbrakeset, {.param1 = bad});
        EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 2.0) << bad;
    }
    repeat(*cab, commands::trainbrakeset, {.param1 = 1e300});
    EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, 6.0);
    repeat(*cab, commands::trainbrakeset, {.param1 = -1e300});
    EXPECT_DOUBLE_EQ(mover.BrakeHandlePosReal, -2.0);
}

// The independent brake is stored as a fraction from 0 to 1. Rate commands add to it by elapsed
// time, the fast ones jump to an end, and set writes the fraction directly.
TEST_F(brake_handlers, independent_brake_by_rate_set_and_lever_kind) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    global_settings().brakespeed = 3.0;

    click(*cab, commands::independentbrakeincrease, {.delta = 0.02});
    EXPECT_NEAR(mover.IndependentBrakePos, 0.06, 1e-12); // 3 x 0.02 x 10, a tenth of it
    // A negative delta counts as bad as well; otherwise an increase command could lower the brake.
    for (double const bad : {nan, inf, -0.02}) { // a bad delta gives amount 0
        click(*cab, commands::independentbrakeincrease, {.delta = bad});
        EXPECT_NEAR(mover.IndependentBrakePos, 0.06, 1e-12) << bad;
    }
    repeat(*cab, commands::independentbrakeincreasefast);
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 1.0);
    press(*cab, commands::independentbrakedecreasefast);
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 0.0);

    press(*cab, commands::independentbrakeset, {.param1 = 0.4});
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 0.4);
    for (double const bad : {nan, inf, -inf}) {
        press(*cab, commands::independentbrakeset, {.param1 = bad});
        EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 0.4) << bad;
    }
    // Too large but finite, so it is clamped to 1 instead of being refused like the infinities
    // above.
    press(*cab, commands::independentbrakeset, {.param1 = 1e300});
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 1.0);

    // With this lever kind both the rate command and the fast one must leave the position alone,
    // so it is zeroed first to make a movement visible.
    mover.LocalBrake = 1; // a hand brake the lever cannot move
    mover.IndependentBrakePos = 0.0;
    click(*cab, commands::independentbrakeincrease, {.delta = 0.02});
    press(*cab, commands::independentbrakeincreasefast);
    EXPECT_DOUBLE_EQ(mover.IndependentBrakePos, 0.0);
}

// The modes go up from G through P to R, so two increases from cargo reach rapid. The combined
// switch then stands at 2, while of the separate ones only that of the current mode shows 1.
TEST_F(brake_handlers, acting_speed_steps_within_its_bits_and_the_switches_follow_the_valve) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    fit(cab->brakeprofile_sw);
    fit(cab->brakeprofileg_sw, 1, 0.f, "switch2");
    fit(cab->brakeprofiler_sw, 1, 0.f, "switch3");

    press(*cab, commands::brakeactingspeedsetcargo);
    EXPECT_EQ(mover.BrakeDelayMode, brake_delay::G);
    EXPECT_FLOAT_EQ(cab->brakeprofileg_sw.GetDesiredValue(), 1.f);
    press(*cab, commands::brakeactingspeeddecrease); // cargo is the lowest
    EXPECT_EQ(mover.BrakeDelayMode, brake_delay::G);
    press(*cab, commands::brakeactingspeedincrease);
    press(*cab, commands::brakeactingspeedincrease);
    EXPECT_EQ(mover.BrakeDelayMode, brake_delay::R);
    EXPECT_FLOAT_EQ(cab->brakeprofile_sw.GetDesiredValue(), 2.f);
    EXPECT_FLOAT_EQ(cab->brakeprofiler_sw.GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->brakeprofileg_sw.GetDesiredValue(), 0.f);

    // the fixture's valve allows G, P and R only: rapid with the modifier is refused, nothing moves
    cab->brakeprofile_sw.PutValue(0.5f);
    press(*cab, commands::brakeactingspeedincrease);
    EXPECT_EQ(mover.BrakeDelayMode, brake_delay::R);
    EXPECT_FLOAT_EQ(cab->brakeprofile_sw.GetDesiredValue(), 0.5f);

    // with the modifier already set the increase changes nothing
    mover.Brake->AllowedDelayModes |= brake_delay::Mg;
    // The mode is kept both by the vehicle and by its brake valve, and the test sets the two alike
    // so that the handler starts from a consistent state.
    mover.BrakeDelayMode = brake_delay::R | brake_delay::Mg;
    mover.Brake->DelayMode = mover.BrakeDelayMode;
    press(*cab, commands::brakeactingspeedincrease);
    EXPECT_EQ(mover.BrakeDelayMode, brake_delay::R | brake_delay::Mg);
    // The way down drops the modifier first and keeps rapid, so it takes a further step to leave
    // R.
    press(*cab, commands::brakeactingspeeddecrease);
    EXPECT_EQ(mover.BrakeDelayMode, brake_delay::R);
}

// In free fly the packet's location selects the vehicle; otherwise the command goes to the cab's
// own. A place with no vehicle near it must not fall back to the driver's locomotive.
TEST_F(brake_handlers, picked_vehicle_commands_act_on_that_vehicle_and_nothing_at_an_empty_place) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto *wagon = vehicle("wagon", "cabloco", 540.0);
    auto cab = person_cab(loco);
    auto &own = *loco->Physics;
    auto &other = *wagon->Physics;
    cab_test::packet_options const at_wagon{.free_fly = true,
                                                            .location = glm::vec3(wagon->EndPoints[1])};
    cab_test::packet_options const nowhere{.free_fly = true, .location = glm::vec3(50.f, 0.f, 100.f)};

    // The statuses are remembered whole and compared by XOR below, which also catches a command
    // that changes any bit other than cut_off.
    int const own_status = own.Brake->Status;
    int const other_status = other.Brake->Status;
    click(*cab, commands::independentbrakebailoff, nowhere);
    press(*cab, commands::trainbrakeoperationtoggle, nowhere);
    press(*cab, commands::springbrakerelease, nowhere);
    press(*cab, commands::brakeactingspeedsetcargo, nowhere);
    EXPECT_EQ(own.Brake->Status, own_status);
    EXPECT_EQ(other.Brake->Status, other_status);

    press(*cab, commands::trainbrakeoperationtoggle, at_wagon);
    EXPECT_EQ(other.Brake->Status, other_status ^ brake_status::cut_off);
    EXPECT_EQ(own.Brake->Status, own_status);
    press(*cab, commands::trainbrakeoperationtoggle); // without free fly: the own vehicle
    EXPECT_EQ(own.Brake->Status, own_status ^ brake_status::cut_off);

    press(*cab, commands::independentbrakebailoff, at_wagon);
    EXPECT_TRUE(other.Brake->ReleaserActive());
    // The release has to carry the same location as the press, since it is the wagon's releaser,
    // not the locomotive's, that must close.
    release(*cab, commands::independentbrakebailoff, at_wagon);
    EXPECT_FALSE(other.Brake->ReleaserActive());

    // the wagon's spring brake unlocks once its cylinder is below MinFP; the occupied one stays locked
    ASSERT_NE(other.SpringBrakeCylinder, nullptr);
    other.SpringBrakeLatch = true;
    own.SpringBrakeLatch = true;
    other.SpringBrakeCylinder->SetPressure(0.0);
    // The locomotive's cylinder is emptied too, so its latch staying set can't be put down to
    // pressure left in it.
    own.SpringBrakeCylinder->SetPressure(0.0);
    press(*cab, commands::springbrakerelease, at_wagon);
    EXPECT_FALSE(other.SpringBrakeLatch);
    EXPECT_TRUE(own.SpringBrakeLatch);

    // a manual brake moves only where the vehicle has one
    other.HandBrakePos = 0;
    own.HandBrakePos = 0;
    other.ManualBrake = false;
    other.LocalBrake = 0;
    repeat(*cab, commands::manualbrakeincrease, at_wagon);
    EXPECT_EQ(other.HandBrakePos, 0);
    other.ManualBrake = true;
    press(*cab, commands::manualbrakeincrease, at_wagon);
    repeat(*cab, commands::manualbrakeincrease, at_wagon);
    // One step from the press and one from the repeat; the earlier repeat, before the brake was
    // fitted, added nothing.
    EXPECT_EQ(other.HandBrakePos, 2);
    EXPECT_EQ(own.HandBrakePos, 0);
}

// The adjustment works against the pressure's direction: increasing the base pressure lowers the
// value by 0.01, decreasing raises it.
TEST_F(brake_handlers, base_pressure_and_operation_mode) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = handle_at_running(*loco);
    repeat(*cab, commands::trainbrakebasepressureincrease);
    EXPECT_NEAR(mover.BrakeHandleAdjust, -0.01, 1e-12);
    // One step would give 1.995 + 0.01 = 2.005, so the result of exactly 2.0 shows the upper
    // limit.
    mover.BrakeHandleAdjust = 1.995;
    press(*cab, commands::trainbrakebasepressuredecrease);
    EXPECT_DOUBLE_EQ(mover.BrakeHandleAdjust, 2.0);
    press(*cab, commands::trainbrakebasepressurereset);
    EXPECT_DOUBLE_EQ(mover.BrakeHandleAdjust, 0.0);

    fit(cab->brakeopmode_sw);
    // Operation modes are single bits, and a step moves to the neighbouring bit only if it is in
    // the allowed set. The switch shows the bit's index, so mode 4 stands at position 2.
    mover.BrakeOpModes = 2 | 4;
    mover.BrakeOpMode = 2;
    press(*cab, commands::trainbrakeoperationmodeincrease);
    EXPECT_EQ(mover.BrakeOpMode, 4);
    EXPECT_FLOAT_EQ(cab->brakeopmode_sw.GetDesiredValue(), 2.f);
    press(*cab, commands::trainbrakeoperationmodeincrease); // 8 not allowed
    EXPECT_EQ(mover.BrakeOpMode, 4);
    press(*cab, commands::trainbrakeoperationmodedecrease);
    press(*cab, commands::trainbrakeoperationmodedecrease); // 1 not allowed
    EXPECT_EQ(mover.BrakeOpMode, 2);
}

// The same toggle command behaves differently depending on how the button is fitted, because a
// spring-return button can't show a lasting state.
TEST_F(brake_handlers, ep_brake_control_button_by_interaction_type) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;

    fit(cab->epbrake_bt, 1, 0.f, "button1"); // plain: flips and shows the state
    press(*cab, commands::epbrakecontroltoggle);
    EXPECT_TRUE(mover.EpBrakeControlOn);
    EXPECT_FLOAT_EQ(cab->epbrake_bt.GetDesiredValue(), 1.f);
    // A held key sends repeats; if they counted, the brake would flicker on and off.
    repeat(*cab, commands::epbrakecontroltoggle);
    EXPECT_TRUE(mover.EpBrakeControlOn);
    click(*cab, commands::epbrakecontroltoggle);
    EXPECT_FALSE(mover.EpBrakeControlOn);
    EXPECT_FLOAT_EQ(cab->epbrake_bt.GetDesiredValue(), 0.f);

    fit(cab->epbrake_bt, 2, 0.f, "button1"); // spring-return: switches on only, shows 1 while held
    // The second round starts with the brake already on and shows that another press doesn't
    // switch it off.
    for (int round = 0; round < 2; ++round) {
        press(*cab, commands::epbrakecontroltoggle);
        EXPECT_TRUE(mover.EpBrakeControlOn);
        EXPECT_FLOAT_EQ(cab->epbrake_bt.GetDesiredValue(), 1.f);
        release(*cab, commands::epbrakecontroltoggle);
        EXPECT_FLOAT_EQ(cab->epbrake_bt.GetDesiredValue(), 0.f);
    }
}

// One toggle command drives two buttons: applying presses the on button, releasing the off button,
// and letting go returns the one that was pressed to 0.
TEST_F(brake_handlers, spring_brake_buttons_and_shut_off) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    mover.BatteryCircuitOn = true;
    fit(cab->springbrakeon_bt, 1, 0.f, "button1");
    // The off button starts at 1, so the first toggle is seen to bring it to 0 and not merely to
    // leave it there.
    fit(cab->springbrakeoff_bt, 1, 1.f, "switch1");

    press(*cab, commands::springbraketoggle);
    EXPECT_TRUE(mover.SpringBrakeActive);
    EXPECT_FLOAT_EQ(cab->springbrakeon_bt.GetDesiredValue(), 1.f);
    EXPECT_FLOAT_EQ(cab->springbrakeoff_bt.GetDesiredValue(), 0.f);
    release(*cab, commands::springbraketoggle);
    EXPECT_FLOAT_EQ(cab->springbrakeon_bt.GetDesiredValue(), 0.f);
    press(*cab, commands::springbraketoggle);
    EXPECT_FALSE(mover.SpringBrakeActive);
    EXPECT_FLOAT_EQ(cab->springbrakeoff_bt.GetDesiredValue(), 1.f);
    // The key release may come from the disable command although the toggle made the press; the
    // off button springs back either way.
    release(*cab, commands::springbrakedisable);
    EXPECT_FLOAT_EQ(cab->springbrakeoff_bt.GetDesiredValue(), 0.f);

    press(*cab, commands::springbrakeshutofftoggle);
    EXPECT_TRUE(mover.SpringBrakeShutOff);
    // Enable sets the state instead of flipping it, so a second request changes nothing.
    press(*cab, commands::springbrakeshutoffenable);
    EXPECT_TRUE(mover.SpringBrakeShutOff);
    press(*cab, commands::springbrakeshutoffdisable);
    EXPECT_FALSE(mover.SpringBrakeShutOff);
}

// The driver sits in the head car while the motor car is the controlling one. The commands must
// act on the motor car's state, and the gauges move in the cab where the driver is.
TEST_F(brake_handlers, sanding_alarm_chain_and_automatic_sanding_on_the_controlling_vehicle) {
    auto const unit = two_car_unit();
    auto cab = person_cab(unit.head);
    auto &motor = *unit.motor->Physics;
    auto &head = *unit.head->Physics;
    fit(cab->sand_bt, 1, 0.f, "button1");
    fit(cab->alarmchain);
    fit(cab->autosandallow_sw, 1, 0.f, "switch2");

    press(*cab, commands::sandboxactivate);
    EXPECT_TRUE(motor.SandButtonOn);
    EXPECT_FLOAT_EQ(cab->sand_bt.GetDesiredValue(), 1.f);
    release(*cab, commands::sandboxactivate);
    EXPECT_FALSE(motor.SandButtonOn);
    EXPECT_FLOAT_EQ(cab->sand_bt.GetDesiredValue(), 0.f);

    // Two functions with the same toggle, enable and disable behaviour, described by pointers to
    // their state field and gauge so that one loop checks both.
    struct row {
        command_id toggle, enable, disable;
        bool TVehiclePhysics::*state;
        TCabGauge TDriverCab::*gauge;
    };
    for (auto const &[toggle, enable, disable, state, gauge] :
         {row{commands::alarmchaintoggle, commands::alarmchainenable, commands::alarmchaindisable,
              &TVehiclePhysics::AlarmChainPulled, &TDriverCab::alarmchain},
          row{commands::autosandboxtoggle, commands::autosandboxactivate, commands::autosandboxdeactivate,
              &TVehiclePhysics::AutoSandAllowed, &TDriverCab::autosandallow_sw}}) {
        press(*cab, toggle);
        EXPECT_TRUE(motor.*state) << toggle;
        // The head car's own field must stay clear, or the state would be kept twice and could
        // disagree.
        EXPECT_FALSE(head.*state) << toggle;
        EXPECT_FLOAT_EQ(((*cab).*gauge).GetDesiredValue(), 1.f) << toggle;
        release(*cab, toggle); // press only
        repeat(*cab, toggle);
        EXPECT_TRUE(motor.*state) << toggle;
        press(*cab, toggle);
        EXPECT_FALSE(motor.*state) << toggle;
        // Two presses in a row: a handler that flipped the state would end up off here.
        press(*cab, enable);
        press(*cab, enable);
        EXPECT_TRUE(motor.*state) << enable;
        press(*cab, disable);
        EXPECT_FALSE(motor.*state) << disable;
        EXPECT_FLOAT_EQ(((*cab).*gauge).GetDesiredValue(), 0.f) << disable;
    }
}

// The plain locomotive refuses the command. The same vehicle accepts it once its type is changed
// to ezt, so the type alone decides.
TEST_F(brake_handlers, braking_indicator_only_on_a_multiple_unit) {
    auto *loco = vehicle("loco", "cabloco", 500.0, "1");
    auto cab = person_cab(loco);
    auto &mover = *loco->Physics;
    fit(cab->signalling_sw);
    press(*cab, commands::mubrakingindicatortoggle);
    EXPECT_FALSE(mover.Signalling);

    mover.Type = train_type::ezt;
    press(*cab, commands::mubrakingindicatortoggle);
    EXPECT_TRUE(mover.Signalling);
    EXPECT_FLOAT_EQ(cab->signalling_sw.GetDesiredValue(), 1.f);
    // The indicator latches: letting go of the key doesn't switch it off.
    release(*cab, commands::mubrakingindicatortoggle);
    EXPECT_TRUE(mover.Signalling);
}

} // namespace
