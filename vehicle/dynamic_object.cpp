// TDynamicObject stand-in: ownership, cursor moves and the driver links the track network uses.
#include "vehicle/dynamic_object.h"

#include "core/logs.h"
#include "driver/auto_driver.h"
#include "physics/vehicle_physics.h"

TDynamicObject::TDynamicObject() = default;
TDynamicObject::~TDynamicObject() = default;

bool TDynamicObject::Move(double distance)
{
    // The cursor leading in the direction of travel is primary and moves first.
    bool const forward = distance >= 0.0;
    TTrackCursor &leading = forward ? AxleFront : AxleRear;
    TTrackCursor &trailing = forward ? AxleRear : AxleFront;
    bool ok = leading.Move(distance, true);
    ok = trailing.Move(distance, false) && ok;
    Position = 0.5 * (AxleFront.Position + AxleRear.Position);
    EndPoints = {AxleFront.Position, AxleRear.Position};
    return ok;
}

void TDynamicObject::SetOverheadState(float overhead)
{
    if (ControllingDriver == nullptr) {
        return;
    }
    auto &masks = ControllingDriver->VehicleMasks;
    if (overhead < 0.f) {
        masks[0] &= ~DriverMaskBit;
        masks[1] &= ~DriverMaskBit;
    } else if (overhead == 0.f) {
        masks[0] |= DriverMaskBit;
        masks[1] &= ~DriverMaskBit;
    } else {
        masks[0] |= DriverMaskBit;
        masks[1] |= DriverMaskBit;
    }
}

int TDynamicObject::DriverRouteChoice(TTrack const *track) const
{
    return Driver != nullptr ? Driver->RouteChoice(track) : 0;
}

void TDynamicObject::RadioStop() { write_log_str("Radio stop: " + Name, log_types::generic); }

void TDynamicObject::UpdateSounds() { write_log_str("Vehicle sounds: " + Name, log_types::generic); }

glm::dvec3 TDynamicObject::local_to_world(glm::dvec3 const &point) const
{
    auto const &m = ModelMatrix;
    return {m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12] + Position.x,
            m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13] + Position.y,
            m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14] + Position.z};
}

void TDynamicObject::ViewShakeAngles(double &roll_angle, double &pitch_angle) const
{
    roll_angle = 0.0;
    pitch_angle = 0.0;
}
