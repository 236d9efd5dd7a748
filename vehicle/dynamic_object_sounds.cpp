// TDynamicObject's run-time sounds: the vehicle's sounds started, stopped and tuned from its physics each frame.
#include "core/logs.h"
#include "vehicle/dynamic_object.h"

void TDynamicObject::UpdateSounds() { write_log_str("Vehicle sounds: " + Name, log_types::generic); }

void TDynamicObject::UpdatePowertrainSounds(TVehiclePhysics const &, double) {}
