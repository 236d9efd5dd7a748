// TDynamicObject's cab view shake: the viewer's head on a spring, excited by the engine, hunting, joints and kicks.
#include "vehicle/dynamic_object.h"

void TDynamicObject::UpdateViewShake(double) {}

void TDynamicObject::ViewShakeAngles(double &roll_angle, double &pitch_angle) const
{
    roll_angle = 0.0;
    pitch_angle = 0.0;
}

void TDynamicObject::SetViewerOffset(glm::dvec3 const &offset) { ViewerOffset = offset; }
