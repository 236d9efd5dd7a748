// TDynamicObject: the unit's electrodynamic brake blending and its brake log.
#include "vehicle/dynamic_object.h"

void TDynamicObject::BlendElectrodynamicBrake(double) {}
