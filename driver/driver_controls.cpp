// The driver's control steps: train brake, traction, reverser, wheel-spin brake and end lights.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "driver/auto_driver.h"
#include "driver/handle_positions.h"
#include "physics/brake.h"
#include "physics/driver_handle.h"
#include "physics/physics_types.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

// Both writers, StepBrakeWanted and SetBrakeWanted, clamp to this range, so a request of 7.0 is
// stored as 6.0.
constexpr double brake_wanted_min = -2.0;
constexpr double brake_wanted_max = 6.0;
// Matched with ==, so only a MED_amax holding exactly this value selects the plain independent
// brake steps.
constexpr double no_ed_brake = 9.81; // MED_amax without an electro-dynamic brake
constexpr int controller_step_limit = 64; // bounds every "repeat until no change"
constexpr int fv4a_handle_kind = 2;
constexpr int mhz_ep_handle_kind = 15;

double named_position(TVehiclePhysics const &physics, int index)
{
    // Without a handle each index yields 0.0, so a difference between two named positions is then
    // 0.0 as well.
    return physics.TrainHandle != nullptr ? physics.TrainHandle->PositionTable(index) : 0.0;
}

// Sets the handle; true when it moved.
bool move_handle(TVehiclePhysics &physics, double position)
{
    double const before = physics.BrakeHandlePosReal;
    physics.SetBrakeHandlePosition(position);
    // Compares the handle's real position, not the requested one: a request for the place where it
    // already stands gives false.
    return physics.BrakeHandlePosReal != before;
}

int combined_controller_kind(TVehiclePhysics const &physics) { return physics.EIMCtrlType; }

// The smallest positive pipe pressure step of the handle's pressure table.
double lowest_pipe_step(TVehiclePhysics const &physics)
{
    // 0.0 doubles as "nothing found yet" and as the result for a table without a usable row.
    // IncreaseBrake then leaves a positive brake_pipe_step alone, because twice the step is never
    // <= 0.
    double lowest = 0.0;
    for (auto const &[position, row] : physics.BrakePressureTable) {
        if (position > 0 && row.PipePressure > 0.0 && (lowest == 0.0 || row.PipePressure < lowest)) {
            lowest = row.PipePressure;
        }
    }
    return lowest;
}

// The line contactors close only with the controller on its first notch: the next notch waits until
// they have closed and the relay has reached the controller's position.
bool notching_relay_caught_up(TVehiclePhysics const &power)
{
    if (power.MainCtrlPos <= 0) {
        return true;
    }
    // The clamp comes before the cast, since a negative NotchPos would otherwise turn into a huge
    // index.
    auto const &row = power.RList[static_cast<std::size_t>(std::clamp(power.NotchPos, 0, 64))];
    return power.LineContactorsClosed && row.MainPos >= power.MainCtrlPos;
}

} // namespace

// Returns a multiplier of at least 1 for the wanted deceleration. With limit -1, wanted -0.5,
// offset 0, gain 0.01, 100 km/h, brake_delay 1 and brake_wanted 1 it is 1 + 0.01 * 100 / 2 * 0.5 =
// 1.25. Below a brake_wanted of 0.5 the gain is half as large again, giving 1.375.
double TAutoDriver::BrakeEffortFactor() const
{
    double const limit = deceleration_limit;
    double const wanted = wanted_acceleration;
    if (limit == 0.0 || wanted >= 0.0 || brake_delay <= brake_threshold || Mover == nullptr) {
        return 1.0;
    }
    double const gain = brake_gain * (brake_wanted < 0.5 ? 1.5 : 1.0);
    double const factor =
        1.0 + gain * Mover->SpeedKmh / (std::max(0.0, brake_delay) + 1.0) * ((wanted - brake_offset) / limit);
    // A division by a very small limit can overflow; an infinite factor would demand full braking
    // at once, so it falls back to 1.
    return std::isfinite(factor) ? std::max(1.0, factor) : 1.0;
}

// The result tells whether there is room left in the step's direction, not whether the level
// changed: 5.5 plus 1.0 stores 6.0 and returns false. A step of zero is answered by the
// release-side test.
bool TAutoDriver::StepBrakeWanted(double step)
{
    double const target = brake_wanted + step;
    if (target != brake_wanted) {
        brake_wanted = std::clamp(target, brake_wanted_min, brake_wanted_max);
    }
    // The release side stops at -1: -2 is only ever set on purpose.
    return step > 0.0 ? brake_wanted < brake_wanted_max : brake_wanted > -1.0;
}

// Returns the level when it already matches and -2.0 after a write, so the result is not the new
// level. Read brake_wanted for that.
double TAutoDriver::SetBrakeWanted(double value)
{
    if (value == brake_wanted) {
        return brake_wanted;
    }
    brake_wanted = std::clamp(value, brake_wanted_min, brake_wanted_max);
    return -2.0;
}

void TAutoDriver::UpdateBrakeAndController()
{
    // A human driver's handle and controller are left alone, as are those of a vehicle with no
    // occupied cab.
    if (!AIControlled || Mover == nullptr || PowerMover == nullptr || PowerMover->OccupiedCab == 0) {
        return;
    }
    auto &mover = *Mover;
    int kind = brake_control_kind;
    if (kind == 2) {
        if (!has_named_positions(mover)) {
            // A kind 2 brake without named positions gets no handle movement from this method.
            kind = 0;
        } else if (brake_test_mark != 0) {
            kind = 1;
        } else {
            // Position 9 is the resting place for kind 2. DecreaseBrake and IncreaseBrake move
            // such a handle to 8 or 10, and the next call here brings it back unless a brake test
            // is on.
            move_handle(mover, named_position(mover, 9));
        }
    }
    // For kind 1 this is where the level takes effect on the handle: the brake steps only change
    // brake_wanted, and its sign picks position 5 or 3 here. A brake test sends the other kinds
    // the same way.
    if ((kind == 1 || brake_test_mark != 0) && has_named_positions(mover)) {
        move_handle(mover, named_position(mover, brake_wanted > 0.0 ? 5 : 3));
    }
    switch (combined_controller_kind(mover)) {
    case 1:
        // Returns a kind 1 controller to rest after a step: 4 and 6, left by DecreaseTraction and
        // IncreaseTraction, become 5, while 0 and 2, left by the secondary brake steps, become 1.
        // Position 3 stays.
        if (mover.MainCtrlPos >= 4) {
            mover.MainCtrlPos = 5;
        } else if (mover.MainCtrlPos < 3) {
            mover.MainCtrlPos = 1;
        }
        break;
    case 2:
        // A level of exactly zero leaves the controller where it is.
        if (brake_wanted > 0.0) {
            mover.MainCtrlPos = 3;
        } else if (brake_wanted < 0.0) {
            mover.MainCtrlPos = 2;
        }
        break;
    default:
        break;
    }
    if (mover.EngineType == engine_type::electric_induction_motor && mover.ScndCtrlPos > 1 && mover.SpeedCtrl &&
        mover.ScndCtrlPos == 4) {
        mover.ScndCtrlPos = 2;
    }
}

// Mover must not be null; DecreaseBrake checks it before calling. The result comes from comparing
// positions before and after, so it is false when everything already stood at its target.
bool TAutoDriver::SecondaryReleaseStep()
{
    auto &mover = *Mover;
    int const before_main = mover.MainCtrlPos;
    double const before_independent = mover.IndependentBrakePos;
    switch (combined_controller_kind(mover)) {
    case 1:
        // The maximum only lifts a controller out of the lower positions and leaves one standing
        // higher untouched. SecondaryApplyStep mirrors this with a minimum.
        mover.MainCtrlPos = std::max(mover.MainCtrlPos, 2);
        break;
    case 2:
        mover.MainCtrlPos = std::max(mover.MainCtrlPos, 3);
        break;
    case 3:
        mover.MainCtrlPos = mover.MCPN;
        break;
    default:
        if (mover.MED_amax == no_ed_brake) {
            mover.DecreaseIndependentBrake(1);
        } else if (mover.MED_amax > 0.0) {
            // At standstill, without a wish to accelerate, the demand counts as zero and the
            // independent brake goes to 0. When moving, a factor of 1, a wanted -0.5 and a
            // MED_amax of 2 give 0.25. A positive wanted acceleration is clamped to 0.
            double const wanted = (mover.SpeedKmh > 0.05 || wanted_acceleration > 0.0) ? wanted_acceleration : 0.0;
            mover.IndependentBrakePos = std::clamp(-mover.LocalBrakeAccFactor * wanted / mover.MED_amax, 0.0, 1.0);
        }
        break;
    }
    return mover.MainCtrlPos != before_main || mover.IndependentBrakePos != before_independent;
}

// Needs a non-null Mover, which IncreaseBrake has checked. Controllers of kind 1 and 2 are capped
// at 0 and 1, while the default case works out an independent brake position from the wanted
// deceleration.
bool TAutoDriver::SecondaryApplyStep()
{
    auto &mover = *Mover;
    int const before_main = mover.MainCtrlPos;
    double const before_independent = mover.IndependentBrakePos;
    switch (combined_controller_kind(mover)) {
    case 2:
        mover.MainCtrlPos = std::min(mover.MainCtrlPos, 1);
        break;
    case 1:
        mover.MainCtrlPos = std::min(mover.MainCtrlPos, 0);
        break;
    case 3:
        if (mover.IntegratedLocBrake) {
            mover.IncreaseIndependentBrake(1);
        } else {
            mover.MainCtrlPos = std::min(mover.MainCtrlPos, 0);
        }
        break;
    default:
        // The test for zero also protects the two divisions by brake_step_up below.
        if (mover.MED_amax == no_ed_brake || brake_step_up == 0.0) {
            mover.IncreaseIndependentBrake(1);
        } else {
            double const a = wanted_acceleration;
            // The first term rules gentle braking and the second, steeper one takes over for
            // harder braking. With factor 1 and brake_step_up 2, a = -1 gives max(0.5, 0.1) = 0.5,
            // and a = -1.8 gives max(0.9, 0.98) = 0.98.
            double position = std::max(-mover.LocalBrakeAccFactor * a / brake_step_up, -2.2 * a / brake_step_up - 1.0);
            position = std::clamp(position, 0.0, 1.0);
            if (mover.BrakeActiveFlag) {
                position *= 0.9;
            }
            mover.IndependentBrakePos = position;
        }
        break;
    }
    return mover.MainCtrlPos != before_main || mover.IndependentBrakePos != before_independent;
}

// The kind-2 handle between the end of the service range and the lap position.
double TAutoDriver::BlendedHandlePosition() const
{
    auto const &mover = *Mover;
    // The smaller value sets the deceleration that counts as a full share. With MED_amax 3,
    // brake_delay 0.1 and brake_threshold 0.8 it is 2.0, so a wanted -1 at factor 1 gives share
    // 0.5, halfway between positions 8 and 10.
    double const divisor = std::min(mover.MED_amax, 12.0 * brake_delay + brake_threshold);
    double share = 0.0;
    if (divisor > 0.0) {
        share = std::clamp(-wanted_acceleration / divisor * mover.LocalBrakeAccFactor, 0.0, 1.0);
    } else {
        share = wanted_acceleration < 0.0 ? 1.0 : 0.0;
    }
    // std::clamp lets a NaN through, so this has to be tested after the clamp.
    if (!std::isfinite(share)) {
        share = wanted_acceleration < 0.0 ? 1.0 : 0.0;
    }
    return (1.0 - share) * named_position(mover, 8) + share * named_position(mover, 10);
}

int TAutoDriver::ManualBrakeSteps() const
{
    return static_cast<int>(std::floor(std::abs(wanted_acceleration) + 0.5)) + 1;
}

bool TAutoDriver::DecreaseBrake()
{
    if (Mover == nullptr) {
        return false;
    }
    auto &mover = *Mover;
    // During a brake test a kind 2 brake is worked through brake_wanted like kind 1, matching
    // UpdateBrakeAndController.
    int const kind = brake_control_kind == 2 && brake_test_mark != 0 ? 1 : brake_control_kind;
    if (kind == 0) {
        return mover.LocalBrake == 1 ? mover.DecreaseManualBrake(ManualBrakeSteps())
                                     : mover.DecreaseIndependentBrake(ManualBrakeSteps());
    }
    if (kind == 2) {
        bool changed = false;
        if (mover.EngineType == engine_type::electric_induction_motor) {
            // This handle kind is stepped back no further than named position 3; IncreaseBrake
            // stops it at position 6.
            if (mover.BrakeHandle == mhz_ep_handle_kind && mover.BrakeHandlePosReal > named_position(mover, 3)) {
                changed = mover.StepBrakeHandle(-1.0);
            } else if (mover.BrakeHandle != mhz_ep_handle_kind) {
                changed = SecondaryReleaseStep();
            }
        } else if (has_named_positions(mover)) {
            changed = move_handle(mover, named_position(mover, 8));
            if (std::abs(named_position(mover, 8) - named_position(mover, 9)) < 0.1) {
                mover.SetEpWheelspinBrake(1);
            }
        } else {
            changed = move_handle(mover, BlendedHandlePosition());
        }
        // The independent brake is eased only when the main means reported no change, so one call
        // does not release both.
        return changed || mover.DecreaseIndependentBrake(2);
    }
    // The smaller reserve lets a dmu release earlier. With brake_wanted 1, brake_delay 0.25,
    // brake_threshold 0.2, a wanted -0.5 and an effort factor of 1, the test gives 0.5 - 0.95 =
    // -0.45 and releases; with reserve 1.0 it gives 0.5 - 0.2 = 0.3 and holds.
    double const reserve = mover.Type == train_type::dmu ? 0.25 : 1.0;
    bool const release_allowed =
        (brake_delay == 0.0 && brake_threshold == 0.0) ||
        BrakeEffortFactor() * -wanted_acceleration - ((brake_wanted - reserve) * 4.0 * brake_delay + brake_threshold) <
            0.0;
    if (release_allowed && brake_wanted > 0.0) {
        bool const room = StepBrakeWanted(-0.25);
        // Below 0.74 the valve would only hover in its release range.
        if (brake_wanted < 0.74 && brake_wanted != 0.0) {
            // So 0.9 goes to 0.65 and then straight to 0. A step that lands below zero, such as
            // 0.1 to -0.15, is brought back to 0 too.
            brake_wanted = 0.0;
        }
        if (room) {
            return true;
        }
    }
    return mover.DecreaseIndependentBrake(2) || SecondaryReleaseStep();
}

bool TAutoDriver::IncreaseBrake()
{
    if (Mover == nullptr) {
        return false;
    }
    auto &mover = *Mover;
    int const kind = brake_control_kind == 2 && brake_test_mark != 0 ? 1 : brake_control_kind;
    if (kind == 0) {
        return mover.LocalBrake == 1 ? mover.IncreaseManualBrake(ManualBrakeSteps())
                                     : mover.IncreaseIndependentBrake(ManualBrakeSteps());
    }
    if (kind == 2) {
        double const lowest = lowest_pipe_step(mover);
        // Bounded: the step only grows to the pipe's lowest step.
        for (int doubling = 0; doubling < 32 && brake_pipe_step > 0.0 && 2.0 * brake_pipe_step <= lowest; ++doubling) {
            brake_pipe_step *= 2.0;
        }
        if (mover.EngineType == engine_type::electric_induction_motor) {
            if (mover.BrakeHandle == mhz_ep_handle_kind) {
                return mover.BrakeHandlePosReal < named_position(mover, 6) && mover.StepBrakeHandle(1.0);
            }
            return SecondaryApplyStep();
        }
        if (has_named_positions(mover)) {
            move_handle(mover, named_position(mover, 10));
            if (std::abs(named_position(mover, 8) - named_position(mover, 9)) < 0.1) {
                mover.SetEpWheelspinBrake(1);
            }
            // Reported without looking at whether the handle moved, so a caller must not repeat
            // until false here.
            return true;
        }
        return move_handle(mover, BlendedHandlePosition());
    }
    if (mover.BrakeHandle != 1) {
        // A step of 5 becomes 2.5 and then 1.25.
        for (int halving = 0; halving < 32 && brake_pipe_step > 2.0; ++halving) {
            brake_pipe_step *= 0.5;
        }
    }
    double const before = brake_wanted;
    double const a = wanted_acceleration;
    // At a level of exactly 5 the ordinary steps stop, and the last one to 6 needs a wanted
    // deceleration above 1.5.
    if (brake_wanted + 1.0 != brake_wanted_max) {
        // Demand left over after what the present level is reckoned to give. DecreaseBrake uses
        // the same formula and releases below 0, while here braking grows above brake_delay. With
        // the reserve of 1.0 the level is held in between, which keeps it from swinging back and
        // forth.
        double const margin =
            BrakeEffortFactor() * -a - ((brake_wanted - 1.0) * 4.0 * brake_delay + brake_threshold);
        if (margin > brake_delay) {
            if (brake_wanted < 0.1) {
                // Both step fields are added to the level here, whatever their names suggest: this
                // one for the first application, brake_step_down for further ones.
                StepBrakeWanted(brake_step_up);
            } else {
                StepBrakeWanted(brake_step_down);
                if (margin > 2.0 * brake_delay && brake_wanted + brake_step_down <= 5.0) {
                    StepBrakeWanted(brake_step_down);
                }
            }
        }
    } else if (a < -1.5) {
        StepBrakeWanted(1.0);
    }
    // An active releaser would work against the application, so it is switched off once braking is
    // wanted.
    if (brake_wanted > 0.0 && mover.Brake != nullptr && mover.Brake->ReleaserActive()) {
        mover.SetBrakeReleaser(0);
    }
    return brake_wanted != before;
}

// True means a step was made and another call may do more; SetReverser repeats on it. The cases
// that can act and still return false therefore end such a loop after one pass.
bool TAutoDriver::DecreaseTraction(bool to_zero)
{
    if (Mover == nullptr || PowerMover == nullptr) {
        return false;
    }
    auto &power = *PowerMover;
    int const power_position = power.MainCtrlPowerPosition();
    auto main_down = [&power](int count) {
        // The power position can be 0 with the controller still off zero, so one step is forced.
        // At zero the lambda returns false.
        if (count <= 0 && power.MainCtrlPos > 0) {
            count = 1;
        }
        return count > 0 && power.MainControllerDown(count);
    };
    switch (Mover->EngineType) {
    case engine_type::none:
        // IncreaseTraction sets this same bit for a vehicle without an engine of its own.
        Flags &= ~0x1000;
        if (to_zero && power.MCPN > 0) {
            main_down(std::min(power_position, 2));
        }
        return false;
    case engine_type::dumb:
    case engine_type::diesel_electric:
        // The secondary controller comes down first, and the main one moves only when that fails.
        // A power position of 6 asks for min(5, 6) = 5 steps and a position of 2 for 2.
        return power.SecondaryControllerDown(2) ||
               main_down(std::min(power_position / 2 + 2, power_position));
    case engine_type::wheels_driven: {
        if (power.ActiveCab == 0) {
            power.ActivateCab(true);
        }
        // A demand of 0.8 rounds to 1 and gives 6 steps; the least is 3.
        int const steps = static_cast<int>(std::floor(std::abs(wanted_acceleration) + 0.5)) * 3 + 3;
        if (power.TravelDirection < 0) {
            power.MainControllerUp(steps);
        } else {
            power.MainControllerDown(steps);
        }
        return false;
    }
    case engine_type::electric_series_motor:
        return power.SecondaryControllerDown(2) || main_down(std::min(power_position, 2));
    case engine_type::electric_induction_motor:
        switch (combined_controller_kind(power)) {
        case 0:
            return power.MainControllerDown(1);
        case 1:
            if (power.MainCtrlPos >= 5) {
                // The next call finds 4 and returns false, so repeated calls end.
                power.MainCtrlPos = 4;
                return true;
            }
            return false;
        case 2:
            if (wanted_acceleration > 0.0 && power.SpeedCtrlActive) {
                return power.SpeedControlPowerDecrease();
            }
            if (power.MainCtrlPos >= 3) {
                power.MainCtrlPos = 2;
                return true;
            }
            return false;
        default:
            return power.MainControllerDown(1);
        }
    case engine_type::diesel_engine: {
        bool changed = false;
        if (combined_controller_kind(power) <= 0) {
            // Without to_zero the loop stops at power position 1 and keeps the lowest power step;
            // with it the loop goes on to 0.
            for (int step = 0; step < controller_step_limit && power_position > 0 &&
                               power.MainCtrlPowerPosition() > (to_zero ? 0 : 1) && power.MainControllerDown(1);
                 ++step) {
                changed = true;
            }
        } else {
            member_counter = 0;
        }
        if (to_zero) {
            power.SpeedCtrlValue = 0.0;
            // The call stands left of || so that it runs even when the main controller has already
            // moved.
            changed = power.SecondaryControllerDown(2) || changed;
        }
        return changed;
    }
    default:
        return main_down(std::min(power_position, 2));
    }
}

bool TAutoDriver::IncreaseTraction()
{
    if (Mover == nullptr || PowerMover == nullptr) {
        return false;
    }
    auto &power = *PowerMover;
    switch (Mover->EngineType) {
    case engine_type::none:
        if (power.MCPN > 0) {
            Flags |= 0x1000;
        }
        return false;
    case engine_type::wheels_driven: {
        int const steps = static_cast<int>(std::floor(std::abs(wanted_acceleration) + 0.5)) * 3 + 3;
        if (power.TravelDirection > 0) {
            power.MainControllerUp(steps);
        } else {
            power.MainControllerDown(steps);
        }
        return false;
    }
    case engine_type::dumb:
    case engine_type::diesel_electric:
        return !traction_blocked && power.MainControllerUp(1);
    case engine_type::electric_series_motor:
        return !traction_blocked && SeriesMotorStep();
    case engine_type::electric_induction_motor: {
        FollowSpeedControl();
        int const kind = combined_controller_kind(power);
        // A controller short of its raising position is put there in one go; one already there
        // falls through to an ordinary step.
        if ((kind == 1 && power.MainCtrlPos < 6) || (kind == 2 && power.MainCtrlPos < 4)) {
            power.MainCtrlPos = kind == 1 ? 6 : 4;
            return true;
        }
        return power.MainControllerUp(1);
    }
    case engine_type::diesel_engine:
        FollowSpeedControl();
        if (combined_controller_kind(power) > 0) {
            member_counter = (power.SpeedKmh > 0.0 || brake_wanted > 0.0) ? 100 : 1;
            if (!power.SpeedCtrlActive) {
                RemoveHint(hint_line_breaker_close);
                RemoveHint(hint_converter_on);
                RemoveHint(hint_compressor_on);
            }
        }
        return power.MainControllerUp(1);
    default:
        return power.MainControllerUp(1);
    }
}

// The cruise control takes a wanted velocity on its grid; otherwise it is reset.
void TAutoDriver::FollowSpeedControl()
{
    auto &power = *PowerMover;
    // Only whole multiples count: with a VelStep of 10 a wanted 60 is taken, while 65 leaves a
    // remainder of 5 and resets the control.
    bool const on_grid = power.SpeedCtrl && power.VelStep > 0.0 && wanted_velocity > 0.0 &&
                         std::fmod(wanted_velocity, power.VelStep) == 0.0;
    if (on_grid) {
        SetSpeedControl(wanted_velocity);
    } else {
        SetSpeedControl(0.0);
        power.SecondaryControllerDown(2);
    }
}

// Series motors: raise the controller while the current stays under the relay's limit, then
// work the field shunt.
bool TAutoDriver::SeriesMotorStep()
{
    auto &power = *PowerMover;
    double const relay_limit = power.OverloadRelayHighSelected() ? power.ImaxHi : power.ImaxLo;
    // The 10 % margin keeps the current clear of the relay: a limit of 500 stops further steps
    // from 450 up. A limit of zero or less counts as no limit.
    bool const current_allows = relay_limit <= 0.0 || std::abs(power.MotorCurrent) < 0.9 * relay_limit;
    if (!current_allows) {
        return false;
    }
    if (power.MainCtrlPos < power.MCPN) {
        // below this speed the next step would draw more than the relay allows
        if (power.SpeedKmh < MotorCurrentVelocity(true) || !notching_relay_caught_up(power)) {
            return false;
        }
        return power.MainControllerUp(1);
    }
    // Reached only with the main controller at its top position, so the field is not weakened
    // while notches remain.
    return power.SecondaryControllerUp(1);
}

void TAutoDriver::SetReverser(bool forward)
{
    if (Mover == nullptr) {
        return;
    }
    // Traction is taken off before the reverser moves; the bound ends the loop even if a
    // controller keeps reporting steps.
    for (int step = 0; step < controller_step_limit && DecreaseTraction(true); ++step) {
    }
    auto &mover = *Mover;
    mover.MainCtrlPos = std::min(mover.MainCtrlPos, std::max(mover.MCPN, 0));
    for (int step = 0; step < 4; ++step) {
        // Forward aims for 1 and backward for -1, passing through 0. A refused step ends the loop,
        // and pending_reverser is cleared only after one that succeeded.
        bool const wants_step = forward ? mover.ReverserPos < 1 : mover.ReverserPos >= 0;
        if (!wants_step || !(forward ? mover.ReverserForward() : mover.ReverserBackward())) {
            break;
        }
        pending_reverser = 0;
    }
    if (mover.Type == train_type::sn61) {
        // Taking traction off can leave this type below its neutral position, so the controller is
        // raised to it again.
        for (int step = 0; step < controller_step_limit && mover.MainCtrlPos < mover.MainCtrlNeutralPosition() &&
                           mover.MainControllerUp(1);
             ++step) {
        }
    }
}

int TAutoDriver::TakeDirection(int wanted, TVehiclePhysics &physics)
{
    if (physics.SpeedKmh < 0.5) {
        // Turns a direction along the vehicle into one seen from the cab: wanted 1 from cab -1
        // gives -1, so the reverser goes backward.
        int const reverser = wanted * physics.OccupiedCab;
        if (reverser == -1) {
            SetReverser(false);
        } else if (reverser == 1) {
            SetReverser(true);
        }
        if (wanted == 0) {
            direction_change_velocity = -1;
        }
    } else {
        // Still rolling: the limit of 0 asks for a stop before the reverser is touched.
        direction_change_velocity = 0;
    }
    // With the reverser in neutral and the limit at -1 this holds even at standstill, so the
    // vehicle is braked there too.
    if (physics.ReverserPos == 0 && physics.SpeedKmh > direction_change_velocity) {
        IncreaseBrake();
    }
    if (physics.ReverserPos == wanted * physics.OccupiedCab) {
        direction_change_velocity = -1;
    }
    if (PowerMover != nullptr && PowerMover->Type == train_type::ezt && PowerMover->ReverserPos > 0) {
        PowerMover->ReverserForward();
    }
    return static_cast<int>(direction_change_velocity);
}

void TAutoDriver::StartDirectionHints()
{
    if (Mover == nullptr) {
        return;
    }
    if (wanted_direction == 0) {
        // At standstill the occupied cab decides; when moving, the sign of the velocity does, so
        // the hint agrees with the actual motion.
        if (Mover->SpeedKmh < 0.05) {
            wanted_direction = Mover->OccupiedCab;
        } else {
            wanted_direction = Mover->Velocity >= 0.0 ? 1 : -1;
        }
    }
    SetHint(hint_master_position);
    SetHint(wanted_direction > 0 ? hint_reverser_forward : hint_reverser_backward);
}

void TAutoDriver::EpWheelspinBrakeStep(double value)
{
    if (Mover == nullptr || !has_named_positions(*Mover)) {
        return;
    }
    double const hold = named_position(*Mover, 9);
    // The difference is signed, so values below the hold position also switch the brake off, and
    // the handle stays where it is.
    if (value - hold < 0.1) {
        Mover->SetEpWheelspinBrake(0);
    } else {
        move_handle(*Mover, value);
    }
}

void TAutoDriver::SetLightsBothEnds(int front, int rear)
{
    if (FirstVehicle != nullptr) {
        FirstVehicle->SetLights(front, -1);
    }
    if (LastVehicle != nullptr) {
        LastVehicle->SetLights(-1, rear);
    }
}

// Finds the speed in km/h at which the motor current on the chosen notch has fallen to 0.9 of the
// relay limit. SeriesMotorStep waits for the next notch's speed before moving up.
double TAutoDriver::MotorCurrentVelocity(bool next_position) const
{
    if (PowerMover == nullptr) {
        return 0.0;
    }
    auto const &power = *PowerMover;
    int const last = static_cast<int>(power.RList.size()) - 1;
    // Needs a non-empty RList. On the last row, asking for the next position gives that same row.
    auto const &row = power.RList[static_cast<std::size_t>(std::clamp(power.MainCtrlPos + (next_position ? 1 : 0), 0, last))];
    auto const &field = power.MotorParams[static_cast<std::size_t>(std::clamp(power.ScndNotchPos, 0, 10))];
    double const limit = power.OverloadRelayHighSelected() ? power.ImaxHi : power.ImaxLo;
    double const current = 0.9 * limit;
    // induced volts per motor revolution per second at that current, as the motor characteristic gives them
    double const saturation = current + field.P4;
    // The flux rises with the current and levels off: P3 20, P4 150, P5 0 and 450 A give 20 * 450
    // / 600 = 15.
    double const flux = saturation > 0.0 ? field.P3 * (current / saturation - field.P5) : 0.0;
    double const induced = row.SeriesMotors * flux;
    if (induced <= 0.0 || current <= 0.0 || power.TransRatio <= 0.0) {
        return 0.0; // no back voltage to wait for: the step is never held by the velocity
    }
    double const resistance = row.SeriesMotors * power.WindingRes + power.CircuitRes + row.R;
    // What the resistances leave of the supply must be balanced by the induced voltage. At 3000 V,
    // 4 ohms and 450 A, 1200 V remain; with 100 V per revolution per second that is 12 revolutions
    // per second.
    double const revolutions = (std::abs(power.SupplyVoltage) - resistance * current) / induced;
    // A supply below the resistive drop gives a negative value and so speed 0. Otherwise 12
    // revolutions per second with D 1.2 and TransRatio 4 make about 40.7 km/h.
    return std::max(0.0, revolutions) * power.D * std::numbers::pi * 3.6 / power.TransRatio;
}
