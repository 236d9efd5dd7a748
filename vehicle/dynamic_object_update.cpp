// TDynamicObject's per-step update: track and supply for the physics step, motion, joints, wheels, pantographs and what follows.
#include "vehicle/dynamic_object.h"

bool TDynamicObject::Update(double, double)
{
    return false;
}

float TDynamicObject::AverageBrakePipePressure() const
{
    return 0.f;
}

void TDynamicObject::SyncPantographs() {}

void TDynamicObject::UpdateCargoModel() {}
