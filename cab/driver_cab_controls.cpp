// TDriverCab's driving-control operations the handlers share: master controller set, train brake handle, acting speed.
#include "cab/driver_cab.h"

#include <algorithm>

#include "cab/cab_handler_patterns.h"
#include "physics/vehicle_physics.h"
#include "vehicle/dynamic_object.h"

namespace {

constexpr int sounding_handle = 5; // the handle type whose service positions click
constexpr int train_category = 1;

// With CoupledCtrl set, both controllers count as one scale, so MainCtrlPos 5 and ScndCtrlPos 2
// give 7. Without it ScndCtrlPos is left out, here and in last_position alike.
int summed_position(TVehiclePhysics const &mover) {
    return mover.MainCtrlPos + (mover.CoupledCtrl ? mover.ScndCtrlPos : 0);
}

// The floor of 0 keeps the upper bound of the later std::clamp from dropping below its lower
// bound, which std::clamp does not permit.
int last_position(TVehiclePhysics const &mover) {
    return std::max(0, mover.MCPN + (mover.CoupledCtrl ? mover.SCPN : 0));
}

// One notch toward the target; false when refused, or when a reported step moved nothing.
bool notch_toward(TVehiclePhysics &mover, int target) {
    int const before = summed_position(mover);
    bool const moved = before > target ? mover.MainControllerDown(1) : mover.MainControllerUp(1);
    return moved && summed_position(mover) != before;
}

bool in_service_range(int position) {
    return position >= 1 && position <= 4;
}

bool handle_clicks(TVehiclePhysics const &occupied, TVehiclePhysics const &controlling) {
    return controlling.Category == train_category && occupied.BrakeHandle == sounding_handle
        && occupied.OccupiedCab != 0 && controlling.ActiveCab != 0 && controlling.Battery;
}

} // namespace

void TDriverCab::SetMasterControllerPosition(double position) {
    auto *mover = controlling_mover();
    if (mover == nullptr) {
        return;
    }
    int const last = last_position(*mover);
    int const target = std::clamp(cab_handlers::integer_part(position), 0, last);
    // Stored before any notch is taken, so it keeps the wanted position even when the controller
    // stops short of it.
    requested_controller_position = target;
    // each direction ends at its first refused notch; the bound guards a controller that never arrives
    for (int step = 0; step <= last && summed_position(*mover) > target; ++step) {
        if (!notch_toward(*mover, target)) {
            break;
        }
    }
    // Does nothing after a refused downward step, as the position is then still above the target.
    // It runs after the first loop only if a downward step went past the target.
    for (int step = 0; step <= last && summed_position(*mover) < target; ++step) {
        if (!notch_toward(*mover, target)) {
            break;
        }
    }
}

void TDriverCab::SetTrainBrakePosition(double position) {
    auto *controlling = controlling_mover();
    if (occupied_mover == nullptr || controlling == nullptr) {
        return;
    }
    auto &occupied = *occupied_mover;
    // Compared in whole hundredths: a move from 1.231 to 1.234 gives 123 both times and stays
    // silent. Both old values must be read before SetBrakeHandlePosition changes them.
    int const old_hundredths = cab_handlers::integer_part(occupied.BrakeHandlePosReal * 100.0);
    int const old_position = occupied.BrakeHandlePos;
    occupied.SetBrakeHandlePosition(position);
    bool const moved = cab_handlers::integer_part(occupied.BrakeHandlePosReal * 100.0) != old_hundredths;
    // Either side of the move is enough: 0 to 1 and 4 to 5 click, 5 to 6 does not.
    bool const in_range = in_service_range(old_position) || in_service_range(occupied.BrakeHandlePos);
    if (moved && in_range && handle_clicks(occupied, *controlling)) {
        if (auto *sound = cab_handlers::fallback(*this, cab_handlers::fallback_sound::pneumatic)) {
            sound->play(0);
        }
    }
}

void TDriverCab::SetBrakeActingSpeed(TDynamicObject &vehicle, int bits) {
    // The order of the tests matters: SetBrakeDelay runs for whichever vehicle is passed, while
    // the switches below move only for the occupied one, and only when the setting was accepted.
    if (vehicle.Physics == nullptr || !vehicle.Physics->SetBrakeDelay(bits) || &vehicle != occupied_vehicle) {
        return;
    }
    using cab_handlers::fallback_sound;
    bool const rapid = (bits & 4) != 0;
    // Bit 4 puts the switch at 2 whatever the other bits are; otherwise 1 gives 0 and 2 gives 1.
    cab_handlers::move(*this, brakeprofile_sw, rapid ? 2.f : static_cast<float>(bits - 1), fallback_sound::controller);
    cab_handlers::move(*this, brakeprofileg_sw, bits == 1 ? 1.f : 0.f);
    cab_handlers::move(*this, brakeprofiler_sw, rapid ? 1.f : 0.f);
}
