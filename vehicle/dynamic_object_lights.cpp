// TDynamicObject lights: end lights of one vehicle and of a consist, the cab and passenger-section lights.
#include "vehicle/dynamic_object.h"

void TDynamicObject::SetLights(int, int) {}
void TDynamicObject::UpdateConsistLights() {}
bool TDynamicObject::TestLights(int, int) const { return false; }
void TDynamicObject::SetCabLightLevel(int, float) {}
void TDynamicObject::UpdatePassengerLights() {}
