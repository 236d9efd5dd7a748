// The driver's device pass: automatic brake handle, cruise control, universal brake keys and gears.
#include "driver/auto_driver.h"

#include <algorithm>
#include <cmath>

#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"

namespace {

// Turns the driver's wishes, chiefly brake_wanted and the wanted velocities, into movements of the
// vehicle's controls. UpdateControls runs the pass in order: the automatic brake handle, then the
// cruise control set point, then the universal brake keys. Setting a speed, shifting gears and
// releasing the independent brake are separate entry points. Loops that step a controller stop at
// the first refused step and at repeat_limit, so a control that does not reach its goal cannot
// hang the program.
constexpr int repeat_limit = 64;
constexpr double pressure_step = 0.1; // MPa of pipe pressure per full brake step
constexpr int fv4a_handle_kind = 2;

// Needs a TrainHandle; UpdateControls tests for one before it calls SetAutomaticBrakeHandle.
double table_position(TVehiclePhysics &physics, int index) { return physics.TrainHandle->PositionTable(index); }

// Handles 15 to 17 step through their service positions by the wanted level.
double stepped_handle_position(TVehiclePhysics &physics, double level)
{
    // Levels 0, -1 and -2 are exact markers for running, charging and neutral, not amounts of
    // braking, so they are taken out before the formula.
    if (level == 0.0) {
        return table_position(physics, handle_position::running);
    }
    if (level == -1.0) {
        return table_position(physics, handle_position::charging);
    }
    if (level == -2.0) {
        return table_position(physics, handle_position::neutral);
    }
    // the service range ends in positions 9 (full service) and 10 of these ten-position handles
    if (level > 4.5) {
        return 10.0;
    }
    if (level > 3.7) {
        return 9.0;
    }
    // Level 1 gives 0.3 / 0.15 = 2 and level 2 gives 4.67, rounded to 5. At 3.7 the result is 9.2,
    // rounded to 9, so it joins the fixed positions above without a gap.
    return std::round((0.4 * level - 0.1) / 0.15);
}

} // namespace

// Highest speed in km/h from which the next limit can still be met: v² = next² + 2·|D|·s, where
// 25.92 is 2 · 3.6² for metres and m/s². With next 40, D -0.5 and 500 m of room, that is the root
// of 1600 + 6480, about 90. A negative wanted_velocity sets no upper bound here.
double TAutoDriver::BrakingCurveVelocity() const
{
    double const deceleration = std::min(BrakeDeceleration, -0.05); // a braking curve needs D < 0
    // min_approach is kept in hand before the limit. Inside it the room is 0 and the result is the
    // next speed itself.
    double const room = std::max(0.0, next_velocity_distance - min_approach);
    double const next = std::max(next_velocity, 0.0);
    double const allowed = std::sqrt(next * next - 25.92 * deceleration * room);
    return wanted_velocity >= 0.0 ? std::min(wanted_velocity, allowed) : allowed;
}

void TAutoDriver::UpdateControls()
{
    if (!AIControlled || Mover == nullptr || Mover->ActiveCab == 0) {
        return;
    }
    // A brake test also drives the handle, whatever kind of brake control is in use.
    if ((brake_control_kind == 1 || brake_test_mark != 0) && Mover->TrainHandle != nullptr) {
        SetAutomaticBrakeHandle();
    }
    FollowCruiseControl();
    SendUniversalBrakeKeys();
}

void TAutoDriver::SetAutomaticBrakeHandle()
{
    auto &mover = *Mover;
    if (mover.BrakeHandle >= 15 && mover.BrakeHandle <= 17) {
        mover.SetBrakeHandlePosition(stepped_handle_position(mover, brake_wanted));
        return;
    }
    // the FV4a's lever runs over the same scale as the wanted level; its control pressure is only the
    // overcharge timer, so following it would never leave the running position
    if (mover.BrakeHandle == fv4a_handle_kind) {
        mover.SetBrakeHandlePosition(brake_wanted);
        return;
    }
    int position = handle_position::running;
    if (brake_wanted > 0.0) {
        // the pipe pressure the wanted step asks for, against what the handle holds now
        double const target = mover.HiPP - brake_wanted * 0.25 * pressure_step;
        // A wanted level of 4 puts the target 0.1 below HiPP. A handle still holding HiPP is then
        // 0.1 too high and goes to full service. Once it is within 0.05 of the target it rests in
        // neutral, and the dead band keeps it from swinging between braking and releasing.
        double const difference = mover.TrainHandle->GetControlPressure() - target;
        position = difference > 0.05 ? handle_position::full_service
                                     : (difference < -0.05 ? handle_position::running : handle_position::neutral);
    } else if (brake_wanted == -1.0) {
        position = handle_position::charging;
    } else if (brake_wanted == -2.0) {
        position = handle_position::neutral;
    }
    // The position chosen above is a name, which the handle's own table turns into a lever
    // position for this type.
    mover.SetBrakeHandlePosition(table_position(mover, position));
}

void TAutoDriver::FollowCruiseControl()
{
    if (PowerMover == nullptr || PowerMover->EngineType != engine_type::electric_induction_motor ||
        !PowerMover->SpeedCtrl) {
        return;
    }
    auto &power = *PowerMover;
    int const mode = power.ScndCtrlPos;
    if (mode < 2 || mode > 4) {
        return;
    }
    // Near the next limit the set point follows the braking curve, so it sinks as the distance
    // shrinks instead of dropping at the limit.
    bool const next_near =
        next_velocity >= 0.0 && next_velocity_distance <= std::max(50.0, slow_down_distance);
    double const target = next_near ? BrakingCurveVelocity() : std::max(wanted_velocity, 0.0);
    double set_point = target;
    if (mode == 4) {
        // this mode's set point moves on a 10 km/h grid
        set_point = power.SpeedCtrlValue;
        // One grid step per call. From 60 with a target of 85 it goes to 70 and 80 and stays, as
        // 90 would exceed the target. If the target falls to 55, it goes down to 50. The 0.1
        // absorbs rounding when the target lies on the grid.
        if (set_point + 10.0 <= target + 0.1) {
            set_point += 10.0;
        } else if (set_point > target + 0.1) {
            set_point = std::max(0.0, set_point - 10.0);
        }
    }
    // The command is sent on a change, not on every pass.
    if (set_point != power.SpeedCtrlValue) {
        power.ExecuteCommand("SpeedCntrl", set_point, power.ActiveCab, coupling::control);
    }
}

void TAutoDriver::SendUniversalBrakeKeys()
{
    if (brake_wanted == -1.0) {
        universal_brake_keys |= handle_functions::overcharge_button | handle_functions::charging_button;
    } else {
        // Just these two bits are cleared, so other functions requested in universal_brake_keys
        // stay pressed.
        universal_brake_keys &= ~(handle_functions::overcharge_button | handle_functions::charging_button);
    }
    auto &mover = *Mover;
    int const masks[3] = {mover.UBB1, mover.UBB2, mover.UBB3};
    for (int key = 0; key < 3; ++key) {
        // A key may carry several functions in its mask and counts as pressed if any of them is
        // wanted. Comparing with the present state sends changes alone.
        bool const pressed = (universal_brake_keys & masks[key]) != 0;
        if (pressed != mover.UniversalKeys[static_cast<std::size_t>(key)]) {
            mover.SetUniversalBrakeKey(key, pressed ? 1.0 : 0.0);
        }
    }
}

void TAutoDriver::SetSpeedControl(double velocity)
{
    if (PowerMover == nullptr || !PowerMover->SpeedCtrl) {
        return;
    }
    auto &power = *PowerMover;
    if (power.EngineType == engine_type::diesel_engine) {
        if (velocity < 0.1) {
            power.SecondaryControllerDown(2);
            velocity = 0.0;
        } else if (power.ScndCtrlPos == 0) {
            power.SecondaryControllerUp(1);
        }
    } else if (power.SCPN > 1 && power.Vmax > 0.0) {
        // Spreads the speed over the controller positions. With Vmax 120 and 12 positions, 61 km/h
        // gives 60 / 120 · 12 + 1 = 7, while 0 gives 0.9, cut to 0. Both loops do their work in
        // the condition.
        int const wanted = static_cast<int>((velocity - 1.0) / power.Vmax * power.SCPN + 1.0);
        for (int step = 0; step < repeat_limit && power.ScndCtrlPos < wanted && power.SecondaryControllerUp(1);
             ++step) {
        }
        for (int step = 0; step < repeat_limit && power.ScndCtrlPos > wanted && power.SecondaryControllerDown(1);
             ++step) {
        }
    } else if (power.SCPN == 1) {
        power.SecondaryControllerUp(1);
    }
    power.ExecuteCommand("SpeedCntrl", velocity, power.ActiveCab, coupling::control);
    // the unit's full power is what a set point may need
    for (int step = 0; step < repeat_limit && power.SpeedCtrlPowerLimit < power.MaxPwr &&
                       power.SpeedControlPowerIncrease();
         ++step) {
    }
}

void TAutoDriver::ShiftGears()
{
    // A negative action_clock means that the driver is still pausing after an earlier action, such
    // as the last gear change.
    if (PowerMover == nullptr || PowerMover->EngineType != engine_type::diesel_engine || PowerMover->SCPN <= 0 ||
        action_clock < 0.0) {
        return;
    }
    // an automatic gear is shifted by the vehicle's own gearbox
    if (!PowerMover->MotorParams[static_cast<std::size_t>(std::clamp(PowerMover->ScndCtrlPos, 0, 10))].Flag) {
        ShiftDieselGear();
    }
}

void TAutoDriver::ShiftDieselGear()
{
    auto &power = *PowerMover;
    auto const ratio = [&power](int gear) {
        return power.MotorParams[static_cast<std::size_t>(std::clamp(gear, 0, 10))].P1;
    };
    auto const &row = power.MotorParams[static_cast<std::size_t>(std::clamp(power.ScndCtrlPos, 0, 10))];
    double const velocity = power.SpeedKmh;
    int const before = power.ScndCtrlPos;
    // P0 of the current gear is the speed for shifting up and P3 the one for shifting down. With
    // P0 at 30 the shift comes above 30.75 km/h.
    if (power.ScndCtrlPos < power.SCPN && row.P0 > 0.0 && velocity > row.P0 + 0.75) {
        // The main controller is lowered before the gear is moved, and the loop then passes over
        // gears whose ratio is 0.
        power.MainControllerDown(2);
        for (int step = 0; step < repeat_limit && power.SecondaryControllerUp(1) && ratio(power.ScndCtrlPos) == 0.0;
             ++step) {
        }
    } else if (power.ScndCtrlPos > 1 && velocity < row.P3) {
        power.MainControllerDown(2);
        for (int step = 0; step < repeat_limit && power.SecondaryControllerDown(1) && ratio(power.ScndCtrlPos) == 0.0;
             ++step) {
        }
    }
    // The pause starts if the gear really changed. After a refused shift the next call may try
    // again at once.
    if (power.ScndCtrlPos != before) {
        action_clock = -5.0;
    }
}

void TAutoDriver::ReleaseIndependentBrake()
{
    if (Mover != nullptr) {
        Mover->DecreaseIndependentBrake(10);
    }
}
