// TDynamicObject stand-in: construction and the release of the owned physics.
#include "vehicle/dynamic_object.h"

#include "physics/vehicle_physics.h"

TDynamicObject::TDynamicObject() = default;
TDynamicObject::~TDynamicObject() = default;
