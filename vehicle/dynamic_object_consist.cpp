// TDynamicObject consist operations: coupling kind by kind, uncoupling, adapters and the walks along a consist.
#include "vehicle/dynamic_object.h"

void TDynamicObject::Couple(TDynamicObject *, int) {}
void TDynamicObject::CoupleAll(int) {}
int TDynamicObject::Uncouple(int) { return 0; }
int TDynamicObject::TryUncouple(int) { return 0; }
bool TDynamicObject::AttachCouplerAdapter(int, bool) { return false; }
bool TDynamicObject::RemoveCouplerAdapter(int) { return false; }
void TDynamicObject::RefreshCouplers() {}
int TDynamicObject::RefreshHoseState(int, int) { return 0; }
int TDynamicObject::SetDirection(int) { return 0; }
TDynamicObject *TDynamicObject::CoupledFront(int) const { return nullptr; }
TDynamicObject *TDynamicObject::CoupledRear(int) const { return nullptr; }
TDynamicObject *TDynamicObject::Neighbour(int &) const { return nullptr; }
TDynamicObject *TDynamicObject::ConsistEnd(int, int) { return nullptr; }
TDynamicObject *TDynamicObject::ConsistEndFrom(int &, int) { return nullptr; }
bool TDynamicObject::IsCoupledWith(TDynamicObject const *, int) const { return false; }
TDynamicObject *TDynamicObject::FindPoweredVehicle() { return this; }
TDynamicObject *TDynamicObject::FindControlledUnit() { return nullptr; }
